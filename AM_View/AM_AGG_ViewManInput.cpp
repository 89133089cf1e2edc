// The drawing view manager's input: double clicks and the start of drags
// that leave the editor, the in-place text field, the "Enter Text" and
// "Save Preset" dialogs, and the "Preset exists" question.
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_ProgramKeys.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/library/AM_PresetLibraryHost.h"

#include <cmath>
#include <cstring>

namespace
{

using AM_ProgramKey::kKeyBackspace;
using AM_ProgramKey::kKeyDelete;
using AM_ProgramKey::kKeyEscape;
using AM_ProgramKey::kKeyReturn;

// The one text buffer of every text input of the process.
char g_textBuffer[AM_AGG_ViewMan::kTextBufferBytes] = {};

// The longest start of text that fits bytes − 1 bytes, cut between
// characters.
// What the text dialog shows over an empty text.
constexpr const char* kEmptyTextDots = "...";

size_t fittingLength(const std::string& text, size_t bytes)
{
    if (bytes == 0)
        return 0;
    size_t n = text.size() < bytes - 1 ? text.size() : bytes - 1;
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// The bytes into the buffer, cut to fit and ended by a zero; true when cut.
bool copyCut(const std::string& text, char* buffer, size_t bytes)
{
    if (!buffer || bytes == 0)
        return !text.empty();
    const size_t n = fittingLength(text, bytes);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n < text.size();
}

// The text with every line break (CR, LF or a pair of them in either
// order) as one LF, as a target buffer stores it.
std::string withLineFeeds(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p)
    {
        if (*p == '\r' || *p == '\n')
        {
            if ((p[1] == '\r' || p[1] == '\n') && p[1] != *p)
                ++p;
            out += '\n';
        }
        else
        {
            out += *p;
        }
    }
    return out;
}

std::string trimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

uint32_t rgbaOf(const AM_Colour* colour)
{
    if (!colour)
        return 0xFFFFFFFFu;
    const auto byte = [](float v)
    { return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
    return byte(colour->getRed()) << 24 | byte(colour->getGreen()) << 16 |
           byte(colour->getBlue()) << 8 | 0xFFu;
}

// Relative brightness of a colour word (0 to 1).
float brightness(uint32_t rgba)
{
    const auto channel = [rgba](int shift) { return static_cast<float>(rgba >> shift & 0xFFu); };
    return (0.299f * channel(24) + 0.587f * channel(16) + 0.114f * channel(8)) / 255.0f;
}

// The text colour of the in-place field over a control: the control's own
// "Text" colour, else the skin's "defaultText", whichever stands out from
// the field; black or white when neither does.
uint32_t readableTextColour(const AM_ViewMan& viewMan, const AM_ViewControl& target,
                            uint32_t background)
{
    constexpr float kLeast = 0.3f; // the brightness step that stays readable
    const AM_Colour* own = nullptr;
    for (int32_t i = 0; i < target.getColourCount() && !own; ++i)
        if (const char* slot = target.getColourSlotName(i); slot && std::strcmp(slot, "Text") == 0)
            own = target.getColour(i);
    const AM_Colour* skin = viewMan.findColour("defaultText");
    for (const AM_Colour* colour : {own, skin})
        if (colour && std::fabs(brightness(rgbaOf(colour)) - brightness(background)) >= kLeast)
            return rgbaOf(colour);
    return brightness(background) > 0.5f ? 0x000000FFu : 0xFFFFFFFFu;
}

} // namespace

const char* AM_AGG_ViewMan::sharedTextBuffer()
{
    return g_textBuffer;
}

std::string AM_AGG_ViewMan::textForDialog(const char* text, size_t maxBytes)
{
    // Cut as the target stores it, so that a text that fills the target's
    // buffer is shown whole however many line breaks it has.
    std::string stored = withLineFeeds(text);
    stored.resize(fittingLength(stored, maxBytes));
    std::string out;
    for (const char c : stored)
    {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out.empty() ? std::string(kEmptyTextDots) : out;
}

void AM_AGG_ViewMan::copyCommittedText(const char* text, char* buffer, size_t bufferBytes)
{
    copyCut(withLineFeeds(text), buffer, bufferBytes);
}

bool AM_AGG_ViewMan::getDialogItemTextUtf8(AM_AGG_EditorDialog* dialog, int32_t item, char* buffer,
                                           size_t bufferBytes)
{
    AM_AGG_EditorDialog::Item* found = dialog ? dialog->findItem(item) : nullptr;
    return copyCut(found ? found->field.text : std::string(), buffer, bufferBytes);
}

void AM_AGG_ViewMan::setDialogItemTextUtf8(AM_AGG_EditorDialog* dialog, int32_t item,
                                           const char* text)
{
    if (AM_AGG_EditorDialog::Item* found = dialog ? dialog->findItem(item) : nullptr)
    {
        found->field.text = text ? text : "";
        found->field.selectedAll = true;
        found->field.edited = true;
    }
}

// ------------------------------------------------------------ pointer

bool AM_AGG_ViewMan::handleMouseDown(AM_Point& point, uint32_t modifiers)
{
    if (currentDialog)
    {
        const int32_t button = currentDialog->click(convertPoint(point));
        invalidateRect(&currentDialog->getBounds());
        if (button)
            dialogCommand(button);
        return false;
    }
    if (inPlaceOpen)
    {
        // A click into the field puts the caret after its text, as in the
        // dialog's fields, so that what is typed next is added rather than
        // replacing the whole text; a click elsewhere takes the focus from
        // the field: it commits.
        if (inPlaceRect.contains(convertPoint(point)))
        {
            inPlace.selectedAll = false;
            invalidateRect(&inPlaceRect);
            return false;
        }
        commitTextInput();
    }
    const uint64_t t = now();
    // Only two presses of the primary button make a double click: a
    // secondary press opens a menu, and a left click followed at once by a
    // right click on a knob must not reset it to its default.
    const bool primary = (modifiers & AM_Platform::Modifier::kSecondary) == 0;
    if (primary && hadPress && point == lastDownPoint && t - lastDownNs <= kDoubleClickNs)
    {
        // Both clicks must reach one control. When the first changed what
        // lies under the pointer (a box's "OK" that hid the box, a tab that
        // showed another page), the second belongs to the first and is
        // dropped: as a double click it reset the knob that came to lie
        // there to its default, as a press it answered the next box unread.
        AM_ViewControl* root = getRootPane();
        if ((root ? root->getControlInPoint(convertPoint(point), false, nullptr) : nullptr) !=
            getPressedControl())
        {
            AM_STD::log("the second click of a double click landed on another control: dropped");
            hadPress = false;
            return false;
        }
        handleDoubleClick(point, modifiers);
        // A double click that a keyboard plays as a press is tracked.
        return isTracking();
    }
    downPoint = convertPoint(point);
    downNs = t;
    lastDownPoint = point;
    lastDownNs = t;
    hadPress = primary;
    return AM_ViewMan::handleMouseDown(point, modifiers);
}

bool AM_AGG_ViewMan::handleMouseDrag(AM_Point point)
{
    const AM_Point p = convertPoint(point);
    bool started = false;
    if (sessionCore.contents.initiator)
    {
        const AM_ViewControl* root = getRootPane();
        const bool inRoot = root && root->getRect()->contains(p);
        const bool early = now() - downNs < kDragDelayNs;
        const bool near =
            std::fabs(p.x - downPoint.x) + std::fabs(p.y - downPoint.y) < kDragDistance;
        if ((!inRoot || (!early && !near)) && dragArmed)
        {
            dragArmed = 0;
            started = true;
            AM_Platform::DragSourceWindow* source = window ? window->dragSource() : nullptr;
            // The reset at the end of the drag forgets the initiator: a list
            // that started it is told afterwards, 1 when the drag ran
            // through the window's drag loop, 0 when it could not leave.
            auto* list = dynamic_cast<AM_View_PresetSelector*>(sessionCore.contents.initiator);
            if (source)
            {
                const std::string failure =
                    AM_DragDrop::SessionCoreWin::doDragDrop(sessionCore, *source);
                if (!failure.empty())
                    dragFailed(failure);
            }
            else
                sessionCore.reset();
            if (list)
                list->mouseDragDropFinished(source ? 1 : 0);
            // The drag took the pointer with its release.
            setTracking(false);
        }
    }
    AM_ViewMan::handleMouseDrag(point);
    return started;
}

void AM_AGG_ViewMan::handleMouseUp(AM_Point point)
{
    AM_ViewMan::handleMouseUp(point);
    endArmedDrag();
}

void AM_AGG_ViewMan::endArmedDrag()
{
    if (sessionCore.inWindowsDrag)
        return;
    sessionCore.reset();
    dragArmed = 0;
    dragSession.reset();
    dragData = nullptr;
}

void AM_AGG_ViewMan::resetRootView()
{
    endArmedDrag();
    AM_ViewMan::resetRootView();
}

bool AM_AGG_ViewMan::clipboardKey(AM_AGG_TextField& field, int32_t key, uint32_t modifiers)
{
    if ((modifiers & AM_Platform::Modifier::kControl) == 0)
        return false;
    switch (key)
    {
        case 'A':
        case 'a':
            // What is typed next replaces the whole text.
            field.selectedAll = !field.text.empty();
            return true;
        case 'V':
        case 'v':
            field.paste(pasteTextFromClipboard());
            return true;
        case 'C':
        case 'c':
        case 'X':
        case 'x':
        {
            // With nothing selected there is nothing to copy, and the
            // clipboard keeps what it holds. Other programs get LF line
            // breaks; the field's CR-LF pairs stay its own.
            const std::string selected = field.selection();
            if (!selected.empty() && copyTextToClipboard(withLineFeeds(selected.c_str()).c_str()) &&
                (key == 'X' || key == 'x'))
                field.removeSelection();
            return true;
        }
        default:
            return false;
    }
}

bool AM_AGG_ViewMan::handleKeyEvent(int32_t key, uint32_t modifiers)
{
    // The open field takes Control+A, C, V and X as the system's own edit
    // fields do.
    if (inPlaceOpen)
    {
        const bool edited = clipboardKey(inPlace, key, modifiers);
        if (!edited && key == kKeyReturn)
            commitTextInput();
        else if (!edited && key == kKeyEscape)
            cancelTextInput();
        else if (!edited && key == kKeyBackspace)
            inPlace.backspace();
        else if (!edited && key == kKeyDelete)
            inPlace.deleteForward();
        invalidateRect(&inPlaceRect);
        return true;
    }
    if (currentDialog)
    {
        AM_AGG_TextField* focused = currentDialog->focusedField();
        const bool edited = focused && clipboardKey(*focused, key, modifiers);
        const bool backwards = (modifiers & AM_Platform::Modifier::kShift) != 0;
        const int32_t button = edited ? 0 : currentDialog->key(key, backwards);
        invalidateRect(&currentDialog->getBounds());
        if (button)
            dialogCommand(button);
        return true;
    }
    return AM_ViewMan::handleKeyEvent(key, modifiers);
}

void AM_AGG_ViewMan::paintModalOverlays(AM_Context* target, const AM_Rect&)
{
    if (!target)
        return;
    if (inPlaceOpen)
        inPlace.paint(*target, inPlaceRect, inPlaceBackground, true);
    if (currentDialog)
        currentDialog->paint(*target);
}

// ------------------------------------------------------- text inputs

AM_Rect AM_AGG_ViewMan::dialogArea() const
{
    // The editor's rectangle holds pixels at the scale it opened at; the
    // drawing buffer has the picture's pixels at the present one.
    const float inverse = getInverseScale();
    if (context->getWidth() > 0 && context->getHeight() > 0)
        return {0.0f, 0.0f, static_cast<float>(context->getWidth()) * inverse,
                static_cast<float>(context->getHeight()) * inverse};
    const AM_Rect& opened = getEditorRect().w > 0.0f ? getEditorRect() : windowRect;
    return {0.0f, 0.0f, opened.w * inverse, opened.h * inverse};
}

void AM_AGG_ViewMan::beginTextInput(AM_ViewControl* target, uint32_t maxLength, char* text,
                                    void* cookie, bool multiLine)
{
    if (openInputs > 0)
    {
        AM_STD::log("not starting new text input, because there seems to be one other open "
                    "input window");
        return;
    }
    destroyDialog();
    currentDialog = AM_AGG_EditorDialog::create(multiLine ? AM_AGG_EditorDialog::kEnterTextMultiLine
                                                          : AM_AGG_EditorDialog::kEnterText);
    currentDialog->centreIn(dialogArea());
    setEventsBlocked(true);
    ++openInputs;
    // The length is the size of the target's buffer; the shared buffer
    // holds no more.
    if (maxLength > kTextBufferBytes)
    {
        AM_STD::log("ERROR: text input of %u bytes cut to %u", maxLength, kTextBufferBytes);
        maxLength = kTextBufferBytes;
    }
    recordTextInput(target, maxLength, text, cookie);
    // The field takes the shown text whole: with a CR LF per line break it
    // may be longer than the shared buffer that holds it stored.
    const std::string shown = textForDialog(text, maxLength);
    copyCut(shown, g_textBuffer, kTextBufferBytes);
    setDialogItemTextUtf8(currentDialog.get(), AM_AGG_EditorDialog::kNameItem, shown.c_str());
    if (AM_AGG_EditorDialog::Item* field = currentDialog->findItem(AM_AGG_EditorDialog::kNameItem))
    {
        field->field.maxBytes = maxLength > 0 ? maxLength - 1 : 0;
        field->field.breaksStoredAsLineFeed = true;
        // What the field shows so far is the target's own text (or dots).
        field->field.edited = false;
    }
    invalidateRect(&currentDialog->getBounds());
}

void AM_AGG_ViewMan::startTextInput(AM_ViewControl* target, uint32_t maxLength, char* text,
                                    void* cookie)
{
    if (getTextInputMode() != 0 || !target)
        return;
    const AM_Rect& r = *target->getRect();
    inPlaceRect = {r.x, r.y + 1.0f, r.w, r.h - 3.0f};
    inPlace.text = text ? text : "";
    inPlace.multiLine = false;
    inPlace.selectedAll = true;
    inPlaceBackground = rgbaOf(target->getColour(0));
    inPlace.textColour = readableTextColour(*this, *target, inPlaceBackground);
    if (maxLength > kTextBufferBytes)
        maxLength = kTextBufferBytes;
    inPlace.maxBytes = maxLength > 0 ? maxLength - 1 : 0;
    recordTextInput(target, maxLength, text, cookie);
    setEventsBlocked(true);
    setTextInputMode(1);
    inPlaceOpen = true;
    invalidateRect(&inPlaceRect);
}

void AM_AGG_ViewMan::closeInPlace()
{
    if (!inPlaceOpen)
        return;
    inPlaceOpen = false;
    invalidateRect(&inPlaceRect);
}

void AM_AGG_ViewMan::commitTextInput()
{
    if (!inPlaceOpen)
        return;
    copyCut(inPlace.text, g_textBuffer, kTextBufferBytes);
    abortTextInput(false);
}

void AM_AGG_ViewMan::cancelTextInput()
{
    if (inPlaceOpen)
        abortTextInput(true);
}

void AM_AGG_ViewMan::abortTextInput(bool aborted)
{
    closeInPlace();
    AM_STD::log(aborted ? "AM_AGG_ViewMan::abortTextInput" : "AM_AGG_ViewMan::commitTextInput");
    setEventsBlocked(false);
    if (!aborted && getTextInputBuffer())
    {
        const uint32_t size =
            getTextInputMaxLength() < kTextBufferBytes ? getTextInputMaxLength() : kTextBufferBytes;
        copyCommittedText(g_textBuffer, getTextInputBuffer(), size);
    }
    AM_ViewMan::abortTextInput(aborted);
}

void AM_AGG_ViewMan::destroyDialog()
{
    presetExistsAnswer = nullptr;
    if (!currentDialog)
        return;
    invalidateRect(&currentDialog->getBounds());
    currentDialog.reset();
}

void AM_AGG_ViewMan::dialogCommand(int32_t button)
{
    if (!currentDialog)
        return;
    const int32_t resource = currentDialog->getResource();
    if (resource == AM_AGG_EditorDialog::kSavePreset)
    {
        // The dialog is closed before the save, which may open the "Preset
        // exists" question in its place.
        const std::unique_ptr<AM_AGG_EditorDialog> closed = std::move(currentDialog);
        invalidateRect(&closed->getBounds());
        setEventsBlocked(false);
        if (button == AM_AGG_EditorDialog::kOk)
            finishSavePreset(*closed);
        return;
    }
    if (resource == AM_AGG_EditorDialog::kPresetExists)
    {
        const std::function<void(int32_t)> answer = std::move(presetExistsAnswer);
        setEventsBlocked(false);
        destroyDialog();
        const int32_t given =
            button == AM_AGG_EditorDialog::kBackupAndSave ? AM_PresetExists::kBackupAndSave
            : button == AM_AGG_EditorDialog::kOverwrite   ? AM_PresetExists::kOverwrite
                                                          : AM_PresetExists::kCancel;
        AM_STD::log("Preset exists: %s", given == AM_PresetExists::kBackupAndSave ? "Backup + Save"
                                         : given == AM_PresetExists::kOverwrite   ? "Overwrite"
                                                                                  : "Cancel");
        if (answer)
            answer(given);
        return;
    }
    // Each line break goes into the shared buffer as the target stores it,
    // one LF, so that the buffer holds as much text as the target does.
    // The dots shown over an empty text are no text: left as they are, the
    // text stays empty.
    if (button == AM_AGG_EditorDialog::kOk)
        if (AM_AGG_EditorDialog::Item* field =
                currentDialog->findItem(AM_AGG_EditorDialog::kNameItem))
        {
            const bool placeholder = !field->field.edited && getTextInputBuffer() &&
                                     getTextInputBuffer()[0] == 0 &&
                                     field->field.text == kEmptyTextDots;
            copyCommittedText(placeholder ? "" : field->field.text.c_str(), g_textBuffer,
                              kTextBufferBytes);
        }
    destroyDialog();
    if (openInputs > 0)
        --openInputs;
    abortTextInput(button != AM_AGG_EditorDialog::kOk);
}

// ---------------------------------------------------------- presets

void AM_AGG_ViewMan::showSavePresetDialog(const char* moduleName, const char* presetName,
                                          uint32_t maxLength)
{
    AM_ViewMan::showSavePresetDialog(moduleName, presetName, maxLength);
    destroyDialog();
    setEventsBlocked(true);
    currentDialog = AM_AGG_EditorDialog::create(AM_AGG_EditorDialog::kSavePreset);
    currentDialog->centreIn(dialogArea());
    AM_AGG_EditorDialog* dialog = currentDialog.get();
    setDialogItemTextUtf8(dialog, AM_AGG_EditorDialog::kNameItem,
                          presetName && *presetName ? presetName : "untitled");

    AM_View_Interface* provider = getViewInterface();
    const ParamInfo* metaA = provider ? provider->findParameter("PCore", "MetaA") : nullptr;
    const int32_t id = metaA ? static_cast<int32_t>(metaA->ParamID) : -1;
    AM_STD::log("PCore:MetaA is id %d", id);
    // Each field holds no more than OK reads from it, in whole characters:
    // what the dialog shows is what is saved, a loaded text longer than that
    // is not cut inside a character, and typing stops at the limit.
    const auto fill = [&](int32_t item, std::string text, size_t bufferBytes)
    {
        text.resize(fittingLength(text, bufferBytes));
        setDialogItemTextUtf8(dialog, item, text.c_str());
        if (AM_AGG_EditorDialog::Item* field = dialog->findItem(item))
            field->field.maxBytes = bufferBytes - 1;
    };
    const auto textOf = [&](int32_t index) -> std::string
    {
        const auto* value = provider && index >= 0
                                ? static_cast<const char*>(provider->getValuePointer(index))
                                : nullptr;
        return value ? std::string(value, strnlen(value, kMetaTextBytes)) : std::string();
    };
    std::string author = textOf(id);
    if (author.empty())
    {
        const char* stored = getAuthor();
        author = stored ? std::string(stored, strnlen(stored, kAuthorChars)) : std::string();
        AM_STD::log("storedAuthor %s", author.c_str());
    }
    fill(AM_AGG_EditorDialog::kAuthorItem, author, kAuthorBytes);
    fill(AM_AGG_EditorDialog::kDescriptionItem, id >= 0 ? textOf(id + 1) : std::string(),
         kMetaTextBytes);
    fill(AM_AGG_EditorDialog::kUsageItem, id >= 0 ? textOf(id + 2) : std::string(), kMetaTextBytes);
    dialog->setFocus(AM_AGG_EditorDialog::kNameItem);
    invalidateRect(&dialog->getBounds());
}

void AM_AGG_ViewMan::finishSavePreset(AM_AGG_EditorDialog& savePreset)
{
    AM_View_Interface* provider = getViewInterface();
    AM_AGG_EditorDialog* dialog = &savePreset;
    // The name buffer is as long as the dialog was opened with. The
    // provider's selection tag holds that length only when a module was
    // selected: the patch library's list is none, and the tag would be that
    // of an earlier module's save or none at all.
    const uint32_t opened = getTextInputKind();
    const uint32_t given = opened > 0 ? opened : provider ? provider->getSelectionTag() : 0;
    const uint32_t tag = given > 0 && given < kTextBufferBytes ? given : kTextBufferBytes;
    std::string name(tag, '\0');
    if (getDialogItemTextUtf8(dialog, AM_AGG_EditorDialog::kNameItem, name.data(), tag))
    {
        name.resize(std::strlen(name.c_str()));
        queueModalBox(new AM_View_SimpleMessageBox(this, "Preset name too long",
                                                   "Preset name shortened to '" + name + "'."));
    }
    name.resize(std::strlen(name.c_str()));
    char author[kAuthorBytes];
    char description[kMetaTextBytes];
    char usage[kMetaTextBytes];
    getDialogItemTextUtf8(dialog, AM_AGG_EditorDialog::kAuthorItem, author, sizeof author);
    getDialogItemTextUtf8(dialog, AM_AGG_EditorDialog::kDescriptionItem, description,
                          sizeof description);
    getDialogItemTextUtf8(dialog, AM_AGG_EditorDialog::kUsageItem, usage, sizeof usage);
    for (char& c : author)
        if (c != 0 && static_cast<unsigned char>(c) < 32)
            c = ' ';
    std::string cleanAuthor = author;
    if (cleanAuthor == "[no Author]")
        cleanAuthor.clear();
    cleanAuthor = trimBlanks(cleanAuthor);

    AM_STD::log("MetaA'%s'\n", cleanAuthor.c_str());
    AM_STD::log("MetaD'%s'\n", description);
    AM_STD::log("MetaU'%s'\n", usage);
    if (provider)
    {
        const ParamInfo* metaA = provider->findParameter("PCore", "MetaA");
        const int32_t id = metaA ? static_cast<int32_t>(metaA->ParamID) : -1;
        if (id >= 0)
        {
            provider->setParameterText(provider->getParamInfo(id, false), cleanAuthor.c_str());
            provider->setParameterText(provider->getParamInfo(id + 1, false), description);
            provider->setParameterText(provider->getParamInfo(id + 2, false), usage);
        }
    }
    setAuthor(cleanAuthor.c_str());
    if (trimBlanks(name).empty() || !provider)
        return;
    const std::string& module = provider->getSelectedModuleName();
    const char* listName = module.empty() ? "Presets" : module.c_str();
    AM_PresetListTarget* list = provider->findPresetList(listName);
    if (!list)
    {
        AM_STD::log("no preset list '%s': the preset is not saved", listName);
        return;
    }
    list->savePreset(name.c_str());
}

int32_t AM_AGG_ViewMan::askOverwritePreset(const char* presetName,
                                           std::function<void(int32_t)> later)
{
    if (currentDialog)
    {
        AM_STD::log("Preset exists: not asked while another dialog is open");
        return AM_PresetExists::kCancel;
    }
    currentDialog = AM_AGG_EditorDialog::create(AM_AGG_EditorDialog::kPresetExists);
    currentDialog->centreIn(dialogArea());
    currentDialog->setLineText(0, presetName ? presetName : "");
    presetExistsAnswer = std::move(later);
    setEventsBlocked(true);
    invalidateRect(&currentDialog->getBounds());
    return AM_PresetExists::kAnswerLater;
}

void AM_AGG_ViewMan::withdrawOverwriteQuestion()
{
    if (!currentDialog || currentDialog->getResource() != AM_AGG_EditorDialog::kPresetExists)
        return;
    AM_STD::log("Preset exists: the question is withdrawn");
    setEventsBlocked(false);
    destroyDialog();
}
