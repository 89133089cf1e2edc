// The label: its texts and ports, the properties it reads and writes, its
// mouse and key handling and the metadata text.
#include "AM_View/Controls/AM_View_Label.h"

#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace
{

// The type lists below limit what each port takes: the text port a text block, the menu port a
// menu block. The rows of kLabelPorts have to stay in the order of kTextPort and kMenuPort,
// because the code addresses the ports by those numbers.
const uint32_t kTextTypes[] = {AM_ParamType::kTextBlock};
const uint32_t kMenuTypes[] = {AM_ParamType::kMenuBlock};
const AM_ViewPortDefinition kLabelPorts[] = {{0, "Text", 1, kTextTypes},
                                             {1, "Menu", 1, kMenuTypes}};
// The position in this table is the colour's slot number: kTextColour is 1 because "Text" stands
// second. Reordering the names without changing that constant would put the default text colour
// into the background slot.
const AM_SlotName kLabelColours[] = {"LabelBackground", "Text"};
const AM_SlotName kLabelGraphics[] = {"LabelBackground"};
// Indexed by the value of textTruncation: 0 is "none", 1 is "left".
const AM_PropertyName kTruncationNames[] = {"none", "left", ""};

constexpr int32_t kTextPort = 0;
constexpr int32_t kMenuPort = 1;
constexpr int32_t kTextColour = 1;
// Upper limits for the characters read from one metadata parameter, the first for the author and
// the second for the other five.
constexpr size_t kAuthorChars = 127;
constexpr size_t kMetaChars = 511;
// The values of the label's own edit-menu entries.
constexpr int32_t kParentClickThrough = 1;
// These values travel in the upper 16 bits of a menu command and are unpacked again in
// handleMenuCommand. They have to differ from each other and from kHasShadow further down.
constexpr int32_t kMetaDisplay = 2;
// The three alignments stay consecutive and in this order, since the handler subtracts kAlignLeft
// to get the font alignment: kAlignRight gives 5 - 3 = 2.
constexpr int32_t kAlignLeft = 3;
constexpr int32_t kAlignCenter = 4;
constexpr int32_t kAlignRight = 5;

// The skin editor's change of a label's own text, typed after a double
// click in edit mode: the texts before and after, taken when it is made.
class LabelTextUndo : public AM_UndoObject
{
public:
    // Has to be constructed after the new text is in the label, because `after` is read from it
    // here; the old text can only come from the caller.
    LabelTextUndo(AM_View_Label* changed, std::string previous)
        : AM_UndoObject("label text", changed->getViewMan()), label(changed),
          before(std::move(previous)), after(changed->getText())
    {
    }
    // Answers false when both texts are equal, which tells that the step changed nothing.
    bool end() override { return before != after; }
    void undo() override { show(before); }
    void redo() override { show(after); }

private:
    void show(const std::string& shown)
    {
        // Goes through setText so that the cached line breaks and the abbreviated text are dropped
        // along with the old caption.
        label->setText(shown.c_str());
        label->invalidate();
    }

    AM_View_Label* label;
    std::string before;
    std::string after;
};
constexpr int32_t kHasShadow = 6;

// The edit menu's switch of the metadata display: the flag as a field, and
// what the label shows made to follow it after each undo and redo.
class MetaDisplayUndo : public AM_ViewControl_FieldUndo
{
public:
    // `flag` has to be the metaDisplay member of the same label: the base restores the byte behind
    // the pointer, and undo and redo then read it back through isMetaDisplay.
    MetaDisplayUndo(AM_View_Label* changed, uint8_t* flag)
        : AM_ViewControl_FieldUndo(changed, "metaDisplay", flag, sizeof *flag), label(changed)
    {
    }
    void undo() override
    {
        // The flag is restored first. The next call passes the flag's own value back in, which
        // looks idle but rebuilds the capacity and the long text that belong to it.
        AM_ViewControl_FieldUndo::undo();
        label->setMetaDisplay(label->isMetaDisplay());
    }
    void redo() override
    {
        AM_ViewControl_FieldUndo::redo();
        label->setMetaDisplay(label->isMetaDisplay());
    }

private:
    AM_View_Label* label;
};

// A number of a PROPERTY value; 0 when the text holds none.
int32_t scannedInt(const char* value)
{
    int32_t number = 0;
    SScanf(value, "%d", &number);
    return number;
}

float scannedFloat(const char* value)
{
    float number = 0.0f;
    SScanf(value, "%f", &number);
    return number;
}

// The yes/no properties the label reads and writes besides its descriptors.
struct Flag
{
    const char* name;
    // A pointer to member, so a table row names the field and `this->*flag.member` applies it to
    // the label at hand.
    uint8_t AM_View_Label::*member;
};

} // namespace

// Starts the label with a caption made from its id, such as "Label 12", which also becomes its
// control name. The two differ later on: setText changes the caption and leaves the name alone.
AM_View_Label::AM_View_Label(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    AM_STD::sprintv(text, "%s %d", "Label", static_cast<int32_t>(getId()));
    setName(text);
    setFactory(&create);
    // The counts have to match the tables they precede: two ports, two colours and one graphic.
    setupColoursAndGraphics(0, 2, kLabelPorts, 0, nullptr, 2, kLabelColours, 1, kLabelGraphics,
                            false);
    // Asked after the slots are set up, so a text colour that the setup has already supplied is
    // kept and black only fills an empty slot.
    if (!getColour(kTextColour) && viewMan)
        setColour(viewMan->findColour("black"), kTextColour);
    invalidate();
}

AM_ViewControl* AM_View_Label::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Label(viewMan, rect);
}

AM_View_Label::~AM_View_Label()
{
    if (longText)
        AM_FREE(longText);
}

// Picks the buffer that holds the valid text. The long block counts only while the capacity
// exceeds kShortCapacity; if it could not be allocated, the short buffer is shown instead of a
// null pointer.
const char* AM_View_Label::currentText() const
{
    return textCapacity > kShortCapacity && longText ? longText : text;
}

// Both caches are derived from the current text, so code that changes the text has to call this,
// or the label could go on drawing the old one.
void AM_View_Label::dropCaches()
{
    abbreviatedText.clear();
    lines.clear();
}

// Makes the long block at least `capacity` bytes. It only grows: a request that already fits
// returns at once and leaves the contents as they are, while a larger one frees the old block
// first, so its text is lost and has to be filled in again. If the allocation fails, longText is
// null and longTextBytes is 0, which the callers test.
void AM_View_Label::reserveLongText(int32_t capacity)
{
    if (longText && longTextBytes >= capacity)
        return;
    if (longText)
        AM_FREE(longText);
    longText = static_cast<char*>(AM_MALLOC(static_cast<size_t>(capacity)));
    longTextBytes = longText ? capacity : 0;
    if (longText)
        std::memset(longText, 0, static_cast<size_t>(capacity));
}

void AM_View_Label::setText(const char* newText)
{
    dropCaches();
    // The text is passed as an argument and not as the format, so a percent sign in a caption
    // stays a plain character. Only the short buffer is written: while the long block is the
    // current text, this does not change what currentText returns.
    AM_STD::sprintv(text, "%s", newText ? newText : "");
    invalidate();
}

// ------------------------------------------------------------------ ports

void AM_View_Label::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    if (i == kTextPort && parameter)
    {
        // A text parameter's maxValue is its size in bytes, not a number to show. It decides from
        // here on which of the two buffers setParameterValue fills.
        const auto capacity = static_cast<int32_t>(parameter->maxValue);
        if (capacity > textCapacity && capacity > kShortCapacity)
            reserveLongText(capacity);
        // Also set when the new parameter is smaller. The long block then stays allocated but is
        // not used as long as the capacity is within kShortCapacity.
        textCapacity = capacity;
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_Label::setParameterValue(int32_t i, const void* value)
{
    if (i != kTextPort)
        return;
    AM_ViewControl::setParameterValue(i, value);
    // A value that points at the label's own buffer is already in place. Copying it would destroy
    // it in the long case, where the buffer is cleared before the source is read.
    if (!value || value == text || value == longText)
        return;
    dropCaches();
    const auto* source = static_cast<const char*>(value);
    if (textCapacity <= kShortCapacity)
    {
        // The parameter's bytes, kept terminated whatever they hold.
        const size_t bytes = static_cast<size_t>(std::max(textCapacity, 0));
        // The length is bounded by the parameter's size because its bytes need not end with a
        // zero. A parameter of 8 full bytes gives length 8 and the terminator goes to text[8], so
        // `text` needs one byte more than the largest short capacity.
        const size_t length = strnlen(source, bytes);
        std::memcpy(text, source, length);
        text[length] = 0;
        return;
    }
    if (!longText)
        return;
    std::memset(longText, 0, static_cast<size_t>(longTextBytes));
    // One byte is held back, and since the block was just cleared, that byte ends the text. The
    // smaller of the two sizes counts because the block can be larger than the current parameter:
    // a capacity of 300 in a block of 1000 copies at most 299 characters.
    const size_t limit = static_cast<size_t>(std::min(textCapacity, longTextBytes)) - 1;
    std::memcpy(longText, source, strnlen(source, limit));
}

// ------------------------------------------------------------ messages

void AM_View_Label::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                   void* pointer)
{
    // The label's own text inputs carry no cookie; another one (the edit
    // menu's rename) is the base's.
    if (message == AM_ViewMsg::kTextInputDone && !pointer)
    {
        // The typed text is already in the label's buffer when this message arrives, without
        // having passed through setText, so the caches have to be dropped here.
        dropCaches();
        if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        {
            if (argument == 0)
                recordTextEdit();
            invalidate();
        }
        else if (const ParamInfo* parameter = getParamInfo(kTextPort))
        {
            // The text is the sound's (a module's name): its change is a
            // step of the history, as a value typed into a knob is (of its
            // own unless a gesture's record is open); a text left as it was
            // records nothing.
            AM_ViewMan* viewMan = getViewMan();
            // Asked before recordParameterUndo: once that has run, a pending record would no
            // longer tell whether it was open before. A record opened by someone else is left for
            // its owner to end.
            const bool ownRecord = viewMan && !viewMan->getPendingUndo();
            recordParameterUndo(parameter);
            // The port call takes a float pointer for parameters of every type; for a text port it
            // is the address of the characters and is never read here as a number.
            changeParameterValue(kTextPort, reinterpret_cast<const float*>(currentText()));
            if (ownRecord)
                viewMan->endUndo();
        }
        return;
    }
    // The current preset changed: its metadata may have too.
    if (message == AM_ViewMsg::kRefresh && metaDisplay)
        updateMetaDisplay();
    AM_FontControl::receiveMessage(sender, message, argument, pointer);
}

// --------------------------------------------------------------- input

void AM_View_Label::startTextInput()
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    if (textCapacity > kShortCapacity && longText)
    {
        viewMan->beginTextInput(this, static_cast<uint32_t>(textCapacity), longText, nullptr, true);
        return;
    }
    // A parameter of fewer bytes takes no longer text (the engine refuses a
    // text that does not fit with its end), so the field holds no more and
    // the label never shows a text the sound does not have.
    const int32_t bytes =
        textCapacity > 0 ? std::min(textCapacity, kShortCapacity) : kShortCapacity;
    viewMan->beginTextInput(this, static_cast<uint32_t>(bytes), text, nullptr, false);
}

// In edit mode a double click edits the caption as part of the skin. Otherwise it edits the
// sound's text, which needs both a connected text parameter and the "user edit" property.
void AM_View_Label::mouseDoubleClick(const AM_Point&, uint32_t)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
    {
        // The whole text buffer: a shorter limit would cut a longer caption
        // as soon as the box is confirmed.
        textBeforeEdit = text;
        viewMan->beginTextInput(this, static_cast<uint32_t>(kTextBytes), text, nullptr, false);
    }
    else if (getParamInfo(kTextPort) && userEdit)
        startTextInput();
}

// Turns a finished caption edit into one undo step, or into none when the caption is the same as
// before.
void AM_View_Label::recordTextEdit()
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || textBeforeEdit == text)
        return;
    // A step of the history like every other edit of the skin, and a
    // change that the skin editor offers to save.
    viewMan->beginUndo(new LabelTextUndo(this, textBeforeEdit));
    viewMan->endUndo();
    // The new caption becomes the reference, so a second done message without another change
    // records nothing.
    textBeforeEdit = text;
}

// Shows a menu that was left waiting for this label's menu parameter and reports whether there was
// one. False lets mouseDown carry on with the press.
bool AM_View_Label::popUpPendingMenu(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* parameter = getParamInfo(kMenuPort);
    AM_View_Interface::PendingMenu* held =
        provider && parameter ? provider->getPendingMenu(static_cast<int32_t>(parameter->ParamID))
                              : nullptr;
    if (!held || !held->pending || !held->menu)
        return false;
    // Cleared before the menu is shown, so one request opens one menu. The model is moved out
    // rather than copied, so the holder needs a new menu before the next request.
    held->pending = false;
    AM_Menu::Menu shown(std::move(*held->menu));
    if (getParamInfo(kTextPort) && userEdit)
    {
        // The separator only divides the label's own entry from others; an empty menu gets none
        // and starts directly with "Edit Label...".
        if (shown.getCount() > 0)
            shown.addSeparator();
        // The entry calls back into this label, so the label has to be alive when it is chosen.
        shown.addActionSimple("Edit Label...", [this] { startTextInput(); });
    }
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    viewMan->showMenuModel(shown, static_cast<int32_t>(modifiers));
    return true;
}

// Offers a press to three takers in turn: the press handler, a waiting menu, then the parent
// control. The first two are passed over in edit mode, where a press belongs to the skin editor. A
// handler that takes the press also decides the return value through `answer`, which may be false.
bool AM_View_Label::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    bool answer = false;
    if (pressHandler && (getStateFlags() & AM_ControlState::kEditMode) == 0 &&
        pressHandler->handlePress(this, point, modifiers, answer))
        return answer;
    if ((getStateFlags() & AM_ControlState::kEditMode) == 0 && popUpPendingMenu(point, modifiers))
        return true;
    if (AM_ViewControl* up = getParentControl())
        parentHasMouse = up->mouseDown(point, modifiers) ? 1 : 0;
    return parentHasMouse != 0;
}

void AM_View_Label::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    if (parentHasMouse)
        if (AM_ViewControl* up = getParentControl())
            up->mouseDrag(point, modifiers);
}

void AM_View_Label::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    if (parentHasMouse)
        if (AM_ViewControl* up = getParentControl())
            up->mouseUp(point, modifiers);
    // Cleared after the release has been passed on; clearing it earlier would keep the release
    // from the parent, which would still believe itself pressed.
    parentHasMouse = 0;
}

// A label has no value to type, so its keys go to the font size instead.
bool AM_View_Label::enterValueText(int32_t key, uint32_t)
{
    return stepFontSizeByKey(key);
}

// Moves the label's height towards the measured text height, by at most kHeightStep per tick, and
// gives the parent the same change. With a step of 10, going from 60 to 95 takes ticks of 10, 10,
// 10 and 5. The last one falls into the else branch, which stops the timer and closes the gap
// exactly.
void AM_View_Label::timer()
{
    if (!metaDisplay)
        return;
    float d = measuredHeight - bounds.h;
    if (d == 0.0f)
        return;
    if (d > kHeightStep || d < -kHeightStep)
        d = d > 0.0f ? kHeightStep : -kHeightStep;
    else
        setTimer(false);
    AM_ViewControl* up = getParentControl();
    // The parent is invalidated before and after the change, so that both the old and the new area
    // are redrawn when it shrinks or grows.
    if (up)
        up->invalidate();
    bounds.h += d;
    if (up)
    {
        // The parent changes by the same amount instead of taking over the label's height, which
        // keeps whatever margin lies between the two.
        AM_Rect r = *up->getRect();
        r.h += d;
        up->setRectDirect(r);
        up->invalidate();
    }
}

// ------------------------------------------------------- script lines

int32_t AM_View_Label::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The base fills its entries first and the label's three follow from index n, so the caller's
    // array needs room for n + 3. The entries hold pointers to this label's fields and are valid
    // only as long as it exists.
    const int32_t n = AM_FontControl::getPropertyDescriptors(d);
    d[n] = {kYesNo, "clickThrough", nullptr, &clickThrough, 0, 1, 0, 1};
    d[n + 1] = {kInteger, "text truncation", kTruncationNames, &textTruncation, 0, 1, 0, 1};
    d[n + 2] = {kYesNo, "user edit", nullptr, &userEdit, 0, 1, 1, 1};
    return n + 3;
}

// Writes the label's state as script lines that setProperty can read back.
void AM_View_Label::outputControl(std::string* out)
{
    AM_FontControl::outputControl(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    // A caption is saved only when no parameter supplies the text; a connected text belongs to the
    // sound and would be stale in the skin.
    if (!getParamInfo(kTextPort))
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='labeltext' id='%d' value='%s'",
                              name.c_str(), 0, AM_STD::quotableText(text).c_str());
    const Flag flags[] = {{"parentLabel", &AM_View_Label::parentLabel},
                          {"metaDisplay", &AM_View_Label::metaDisplay},
                          {"hasShadow", &AM_View_Label::hasShadow},
                          {"clickThrough", &AM_View_Label::clickThrough},
                          {"fitTextToRect", &AM_View_Label::fitTextToRect}};
    for (const Flag& flag : flags)
        if (this->*flag.member)
            AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='%s' id='0' value='yes'",
                                  name.c_str(), flag.name);
}

void AM_View_Label::setProperty(const char* name, int32_t id, const char* value)
{
    AM_FontControl::setProperty(name, id, value);
    if (!name || !value)
        return;
    const bool yes = std::strcmp(value, "yes") == 0;
    if (std::strcmp(name, "labeltext") == 0)
    {
        // A locked label ignores the caption in the script, because a parent control writes its
        // current value text there. Direct calls of setText still work, and that is how the parent
        // updates it.
        if (!textLocked)
            setText(value);
    }
    else if (std::strcmp(name, "labelTextAlignment") == 0)
        setFontAlignment(static_cast<uint32_t>(scannedInt(value)));
    else if (std::strcmp(name, "labelTextVAlignment") == 0)
        setFontVAlignment(static_cast<uint32_t>(scannedInt(value)));
    else if (std::strcmp(name, "displayTextSize") == 0)
        setFontSize(scannedFloat(value));
    else if (std::strcmp(name, "displayTextVOffset") == 0)
        setFontVOffset(scannedFloat(value));
    else if (std::strcmp(name, "metaDisplay") == 0)
    {
        // Kept apart from the flag table below: setting the byte alone would leave the label
        // without its long buffer and without the composed text.
        if (yes)
            setMetaDisplay(true);
    }
    else
    {
        const Flag flags[] = {{"fitTextToRect", &AM_View_Label::fitTextToRect},
                              {"parentLabel", &AM_View_Label::parentLabel},
                              {"hasShadow", &AM_View_Label::hasShadow},
                              {"clickThrough", &AM_View_Label::clickThrough}};
        // A value other than "yes" leaves the flag as it is, so a line with "no" does not switch
        // one off.
        for (const Flag& flag : flags)
            if (yes && std::strcmp(name, flag.name) == 0)
                this->*flag.member = 1;
    }
}

// ------------------------------------------------------------------ clone

AM_ViewControl* AM_View_Label::clone(bool siblings, AM_ViewControl* newParent, float dx, float dy)
{
    AM_ViewControl* copy = AM_FontControl::clone(siblings, newParent, dx, dy);
    // The mark is set here and not in cloned() because it depends on the new parent: a copy made
    // without one is not marked as a parent's label.
    if (auto* label = dynamic_cast<AM_View_Label*>(copy); label && parentLabel && newParent)
        label->parentLabel = 1;
    return copy;
}

// Carries the label's own state over to the copy. The text goes through setText, which fills the
// copy's own buffer.
void AM_View_Label::cloned(AM_ViewControl* copy)
{
    AM_FontControl::cloned(copy);
    auto* other = dynamic_cast<AM_View_Label*>(copy);
    if (!other)
        return;
    other->setText(text);
    other->fitTextToRect = fitTextToRect;
    other->hasShadow = hasShadow;
    other->multiLine = multiLine;
    other->lineHeight = lineHeight;
    // The copy composes its metadata itself. Copying the flag or the longText pointer instead
    // would leave it with no text, or with a block that both destructors free.
    if (metaDisplay)
        other->setMetaDisplay(true);
}

// ----------------------------------------------------------- metadata

void AM_View_Label::setMetaDisplay(bool on)
{
    metaDisplay = on ? 1 : 0;
    if (on)
    {
        updateMetaDisplay();
        return;
    }
    dropCaches();
    const ParamInfo* parameter = getParamInfo(kTextPort);
    // Goes back to the parameter's size before the value is fetched, because setParameterValue
    // chooses its buffer by it. Without a parameter it becomes 0, so currentText returns the short
    // caption, which the metadata never overwrote.
    textCapacity = parameter ? static_cast<int32_t>(parameter->maxValue) : 0;
    // The metadata is wiped so that none of it shows if the parameter's value cannot be fetched.
    if (longText)
        std::memset(longText, 0, static_cast<size_t>(longTextBytes));
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (parameter && provider)
        if (const void* value = provider->getValuePointer(static_cast<int32_t>(parameter->ParamID)))
            setParameterValue(kTextPort, value);
    invalidate();
}

// Collects six metadata texts from the provider and composes them into the long block, with blank
// lines between them. If the block or one of the two anchor parameters is not available, it stops
// early and leaves no stale metadata behind.
void AM_View_Label::updateMetaDisplay()
{
    reserveLongText(kMetaCapacity);
    textCapacity = kMetaCapacity;
    dropCaches();
    if (!longText)
        return;
    std::memset(longText, 0, static_cast<size_t>(longTextBytes));
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* author = provider ? provider->findParameter("PCore", "MetaA") : nullptr;
    const ParamInfo* category = provider ? provider->findParameter("PCore", "MetaCat") : nullptr;
    if (!author || !category)
        return;
    struct Part
    {
        // Each part is found by counting from an anchor's id: description and usage have to follow
        // "MetaA" directly, features and character "MetaCat". Inserting a parameter between them
        // would show the wrong texts.
        const ParamInfo* first;
        int32_t offset;
        size_t limit;
        const char* missing;
    };
    // Fetched by id in this order; composed in another.
    const Part parts[] = {{author, 0, kAuthorChars, "Author Param is not available"},
                          {author, 1, kMetaChars, "Description Param is not available"},
                          {author, 2, kMetaChars, "Usage Param is not available"},
                          {category, 0, kMetaChars, "Category Param is not available"},
                          {category, 1, kMetaChars, "Features Param is not available"},
                          {category, 2, kMetaChars, "Character Param is not available"}};
    std::string texts[6];
    for (size_t k = 0; k < 6; ++k)
    {
        const auto index = static_cast<int32_t>(parts[k].first->ParamID) + parts[k].offset;
        const ParamInfo* info = provider->getParamInfo(index, false);
        const auto* data =
            info ? static_cast<const char*>(provider->getValuePointer(index)) : nullptr;
        if (!data)
        {
            // A missing parameter is logged and its text stays empty, so the others are still
            // shown.
            AM_STD::log("%s", parts[k].missing);
            continue;
        }
        const auto block = static_cast<size_t>(std::max(info->maxValue, 0.0f));
        // The read stops at the first zero, the part's limit or the parameter's own size,
        // whichever comes first. An author block of 64 bytes is read up to 64 characters, one of
        // 1000 bytes up to 127.
        texts[k].assign(data, strnlen(data, std::min(parts[k].limit, block)));
        if (!texts[k].empty())
        {
            // Unescaping works in place and needs a writable, terminated buffer, which the raw
            // parameter data does not promise to be.
            std::vector<char> buffer(texts[k].begin(), texts[k].end());
            buffer.push_back(0);
            texts[k] = AM_STD::unescapeInPlace(buffer.data());
        }
    }
    std::string composed;
    // Shown in the order description, usage, author, category, features, character. Empty parts
    // are skipped before the separator is added, so no gap appears for them and the text never
    // starts with blank lines.
    for (size_t k : {1, 2, 0, 3, 4, 5})
    {
        if (texts[k].empty())
            continue;
        if (!composed.empty())
            composed += "\n\n";
        composed += texts[k];
    }
    if (composed.empty())
        composed = "- no information available -";
    // The last byte of the block stays zero from the clearing above and ends the text. The cut
    // matters for full metadata: the read limits and five separators add up to 127 + 5 * 511 + 10
    // = 2692 characters.
    composed.resize(std::min(composed.size(), static_cast<size_t>(kMetaCapacity - 1)));
    std::memcpy(longText, composed.data(), composed.size());
    invalidate();
}

// ------------------------------------------------------- menus and hits

AM_ViewControl* AM_View_Label::getControlInPoint(const AM_Point& point, bool relative,
                                                 AM_ViewControl* best)
{
    AM_ViewControl* hit = AM_FontControl::getControlInPoint(point, relative, best);
    // The base decides the hit first; only a label with clickThrough set lets that result be
    // replaced.
    return clickThrough ? AM_Layout::clickThrough(this, hit) : hit;
}

bool AM_View_Label::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    // The base adds its entries to the same menu with `open` false, so that it does not open
    // before the label's entries are in; endEditMenu gets the real value.
    AM_FontControl::buildContextMenu(point, false);
    const auto checked = [](bool on)
    { return AM_Menu::Flag::kCheckable | (on ? AM_Menu::Flag::kChecked : 0u); };
    const auto item = [&](int32_t value, const char* title, uint32_t flags)
    {
        // The entry's value goes into the upper half of the command and the shared
        // control-specific code into the lower, which is how handleMenuCommand tells these entries
        // from the base's.
        viewMan->addMenuItem(0, AM_menuCommand(value, AM_EditMenuCmd_ControlSpecific), title, this,
                             flags, 0);
    };
    item(kParentClickThrough, "parentClickThrough", checked(parentHasMouse != 0));
    item(kMetaDisplay, "metaDisplay", checked(metaDisplay != 0));
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    item(kAlignLeft, "align left", checked(fontAlignment == 0));
    item(kAlignCenter, "align center", checked(fontAlignment == 1));
    item(kAlignRight, "align right", checked(fontAlignment == 2));
    item(kHasShadow, "hasShadow", checked(hasShadow != 0));
    return endEditMenu(open);
}

// A flag the skin saves, switched from the edit menu: one undo step.
void AM_View_Label::toggleSavedFlag(uint8_t& flag, const char* name)
{
    AM_ViewMan* viewMan = getViewMan();
    // The step is created before the flag changes, so that the old value can be taken from the
    // address. `flag` has to be a field of this label; without a view manager it is still
    // switched, only not recorded.
    if (viewMan)
        viewMan->beginUndo(new AM_ViewControl_FieldUndo(this, name, &flag, sizeof flag));
    flag = flag ? 0 : 1;
    if (viewMan)
        viewMan->endUndo();
}

bool AM_View_Label::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                      int32_t entryIndex, const AM_MenuEntry* entry)
{
    // A missing entry or a command of 0, as the separator has, counts as handled and changes
    // nothing.
    if (!entry || entry->command == 0)
        return true;
    // Both conditions are needed: the same numbers in another menu, or another code in the lower
    // 16 bits, do not mean the label's entries.
    if (menuContext != AM_MenuType_EditMenu ||
        (entry->command & 0xFFFF) != AM_EditMenuCmd_ControlSpecific)
        return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    switch (entry->command >> 16)
    {
        case kParentClickThrough:
            parentHasMouse = parentHasMouse ? 0 : 1;
            break;
        case kMetaDisplay:
        {
            // What the label shows follows the switch at once, as it will
            // when the saved skin is read again.
            AM_ViewMan* viewMan = getViewMan();
            if (viewMan)
                viewMan->beginUndo(new MetaDisplayUndo(this, &metaDisplay));
            // Runs inside the open undo step, which was created while the flag still had its old
            // value.
            setMetaDisplay(metaDisplay == 0);
            if (viewMan)
                viewMan->endUndo();
            break;
        }
        case kAlignLeft:
        case kAlignCenter:
        case kAlignRight:
            beginTextUndo("align");
            // Maps the commands 3, 4 and 5 to the alignments 0, 1 and 2, the same values the
            // menu's check marks compare with.
            setFontAlignment(static_cast<uint32_t>((entry->command >> 16) - kAlignLeft));
            endTextUndo();
            break;
        case kHasShadow:
            toggleSavedFlag(hasShadow, "hasShadow");
            break;
        default:
            // An unknown value is treated as handled and skips the redraw below.
            return true;
    }
    invalidate();
    return true;
}
