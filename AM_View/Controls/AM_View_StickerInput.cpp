// The sticker's input: text editing, dragging inside the pane, the wheel
// over the images, the image menu and the skin editor's menu.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_MultiFrameGraphic.h"
#include "AM_View/AM_PngGraphic.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/Controls/AM_View_Sticker.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace
{

// Turns the user's input on a sticker into parameter changes: typed text, a dragged position, an
// image picked by wheel or menu. Outside edit mode a gesture first updates the sticker's own state
// or a buffer, then goes out through the text, image or position port if that port is connected.
// In edit mode mouse presses and drags go to the base class instead, and finished text only
// redraws. Text entry takes two steps, since the dialog works on a buffer and the result is picked
// up later from a message. Menu choices come back as a command whose high half tells the option,
// alignment or image.
constexpr uint32_t kSecondary = 2;
constexpr uint32_t kCheckedChoice = AM_Menu::Flag::kCheckable | AM_Menu::Flag::kChecked;
// Bounds the wheel's search for a loadable image. With no image selected (-1) the search never
// meets its starting index, so if no frame loads it would bounce between the two ends for good.
constexpr int32_t kMaxWheelTries = 33;
// How far around the old bounds a drag redraws, in editor-scaled units.
constexpr float kDragMargin = 50.0f;

// The one sticker drag of the process.
struct StickerDrag
{
    // The press point and the sticker's bounds at that moment. Each drag step is worked out from
    // these two and not from the step before, so rounding errors do not add up.
    AM_Point press;
    AM_Rect start;
};
StickerDrag g_drag;

uint32_t checkedIf(bool on)
{
    return AM_Menu::Flag::kCheckable | (on ? AM_Menu::Flag::kChecked : 0u);
}

} // namespace

// ------------------------------------------------------------ the text

void AM_View_Sticker::startTextEdit()
{
    // Picks the buffer the dialog works on. It must outlive this call, because the result is read
    // from it only when kTextInputDone arrives, and receiveMessage has to pick the same buffer by
    // the same test.
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    if (textCapacity > kShortCapacity && !longText.empty())
    {
        viewMan->beginTextInput(this, static_cast<uint32_t>(textCapacity), longText.data(), nullptr,
                                true);
        return;
    }
    std::memset(editBuffer, 0, sizeof editBuffer);
    // The capacity counts the closing zero. With a textCapacity of 16 at most 15 bytes are copied,
    // and the cleared buffer supplies the terminator. A capacity of 0 is raised to 1, which gives
    // an empty text, and one above 32 that has no long buffer is cut to 32.
    const size_t capacity = static_cast<size_t>(std::clamp(textCapacity, 1, kShortCapacity));
    std::memcpy(editBuffer, displayText, strnlen(displayText, capacity - 1));
    viewMan->beginTextInput(this, static_cast<uint32_t>(capacity), editBuffer, nullptr, false);
}

void AM_View_Sticker::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    // In edit mode the dialog works directly on displayText, so on completion receiveMessage has
    // nothing to copy or send and only redraws. This way in needs neither textEditable nor a
    // connected text port.
    if ((state & AM_ControlState::kEditMode) != 0)
    {
        viewMan->beginTextInput(this, kShortCapacity, displayText, nullptr, false);
        return;
    }
    if ((modifiers & kSecondary) != 0 || !textEditable || !getParamInfo(kTextPort))
        return;
    startTextEdit();
}

void AM_View_Sticker::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                     void* pointer)
{
    if (message == AM_ViewMsg::kTextInputDone)
    {
        // A dialog cancelled (argument 1) sends nothing: the buffer it opened
        // on may hold a text other than the parameter's (one typed in the
        // skin editor), which Cancel must not store.
        if (argument != 0 || (state & AM_ControlState::kEditMode) != 0 ||
            !getParamInfo(kTextPort) || textCapacity <= 0)
        {
            invalidate();
            return;
        }
        // The same test as in startTextEdit; if the two differed, the text would be read from a
        // buffer the dialog never wrote.
        const bool isLong = textCapacity > kShortCapacity && !longText.empty();
        // The port takes a block of exactly textCapacity bytes. It starts out zeroed and receives
        // at most textCapacity - 1 bytes, so the text is terminated and no old bytes trail behind
        // it. With a capacity of 16, a text of 20 characters is cut to 15.
        std::vector<char> block(static_cast<size_t>(textCapacity), '\0');
        const char* edited = isLong ? longText.data() : editBuffer;
        const size_t room = isLong ? longText.size() : sizeof editBuffer;
        std::memcpy(block.data(), edited,
                    std::min(strnlen(edited, room), static_cast<size_t>(textCapacity - 1)));
        if (!isLong)
            setText(block.data());
        changeAsUndoStep(kTextPort, block.data());
        return;
    }
    // A refresh is passed on to the base class as well, unlike kTextInputDone, which ends here.
    if (message == AM_ViewMsg::kRefresh)
        invalidate();
    AM_FontControl::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------------ dragging

bool AM_View_Sticker::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // The order of the tests matters: edit mode wins over everything, and the image menu opens on
    // a sticker that is not movable too. Only a plain press on a movable sticker starts a drag.
    if ((state & AM_ControlState::kEditMode) != 0)
        return AM_FontControl::mouseDown(point, modifiers);
    if ((modifiers & kSecondary) != 0)
    {
        showImageMenu(point);
        return true;
    }
    if (!movable)
        return false;
    g_drag = {point, bounds};
    invalidate();
    return true;
}

void AM_View_Sticker::sendPosition(float x, float y)
{
    // Each axis is sent on its own, so a sticker with just one position port connected still
    // stores that coordinate.
    if (getParamInfo(kXPort))
        changeParameterValue(kXPort, &x);
    if (getParamInfo(kYPort))
        changeParameterValue(kYPort, &y);
}

void AM_View_Sticker::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    if ((state & AM_ControlState::kEditMode) != 0)
    {
        AM_FontControl::mouseDrag(point, modifiers);
        return;
    }
    if (!movable)
        return;
    // Adding 0.5 before floor rounds the mouse travel to whole units: a travel of 3.6 moves the
    // sticker by 4, one of -2.5 by -2.
    float x = g_drag.start.x + std::floor(point.x - g_drag.press.x + 0.5f);
    float y = g_drag.start.y + std::floor(point.y - g_drag.press.y + 0.5f);
    const AM_ViewControl* parent = getParentControl();
    if (parent)
    {
        const AM_Rect& outer = *parent->getRect();
        // The right and bottom limits come after the left and top ones and so win when the sticker
        // is larger than its parent. With a parent at x 10 and 100 wide, a sticker 30 wide stops
        // at 10 + 100 - 30 = 80.
        x = std::max(x, outer.x);
        y = std::max(y, outer.y);
        if (x + bounds.w > outer.x + outer.w)
            x = outer.x + outer.w - bounds.w;
        if (y + bounds.h > outer.y + outer.h)
            y = outer.y + outer.h - bounds.h;
    }
    // Kept before the move, since the place the sticker leaves has to be redrawn. At scale 1, old
    // bounds at x 100 with width 20 give a redraw area from 50 to 170.
    const AM_Rect old = bounds;
    moveBy(x - bounds.x, y - bounds.y, false, false);
    if (AM_ViewMan* viewMan = getViewMan())
    {
        const float m = kDragMargin * viewMan->getScale();
        AM_Rect around{old.x - m, old.y - m, old.w + 2 * m, old.h + 2 * m};
        viewMan->invalidateRect(&around);
    }
    if (!parent)
    {
        AM_STD::log("AM_View_Sticker::mouseDrag: NOOO parent pane??? :-o?");
        sendPosition(x, y);
        return;
    }
    // The stored position is relative to the pane, so the pane's origin is taken off. Under a
    // parent of another type the absolute coordinates are sent.
    const bool inPane = dynamic_cast<const AM_View_Pane*>(parent) != nullptr;
    sendPosition(x - (inPane ? parent->getRect()->x : 0.0f),
                 y - (inPane ? parent->getRect()->y : 0.0f));
}

void AM_View_Sticker::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    if ((state & AM_ControlState::kEditMode) != 0)
        AM_FontControl::mouseUp(point, modifiers);
}

// ---------------------------------------------------------- the images

void AM_View_Sticker::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    AM_ViewMan* viewMan = getViewMan();
    if (!getParamInfo(kImagePort) || !viewMan)
        return;
    // The image before the run: held in the wheel gesture's step already,
    // or a record that the rest of the run keeps open.
    recordParameterUndo(getParamInfo(kImagePort));
    if (!viewMan->isKeepUndoOpen())
        viewMan->setKeepUndoOpen(true);
    const int32_t n = imageCount(true);
    if (n <= 0)
        return;
    const int32_t last = std::min(n - 1, kMaxImages);
    // A wheel event moves by one image at most, however large its delta.
    int32_t step = std::clamp(delta, -1, 1);
    if (step == 0)
        return;
    int32_t index = selectedImage;
    for (int32_t tries = 0; tries < kMaxWheelTries; ++tries)
    {
        // Walks past images that fail to load and turns round at the ends. With frames 0 to 4,
        // frame 3 selected and frame 4 broken, a step up tries 4, turns back, reaches 3 and stops
        // with nothing changed.
        index = std::clamp(index + step, 0, last);
        if (index == selectedImage)
            return;
        if (AM_PngGraphic* image = imageAt(index); loads(image))
        {
            // No undo step of its own: the record made above already holds the image from before
            // the run.
            sendImageName(image->getFileName(), false);
            selectedImage = index;
            invalidate();
            return;
        }
        if (index == last && step > 0)
            step = -1;
        else if (index == 0 && step < 0)
            step = 1;
    }
}

void AM_View_Sticker::showImageMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    viewMan->beginMenu(this, point, AM_MenuType_EditMenu);
    // Capped because every item writes its text into its own row of labels, which has kMaxImages
    // rows.
    const int32_t n = std::min(imageCount(true), kMaxImages);
    AM_PngGraphic* current = imageAt(selectedImage >= 0 ? selectedImage : 0);
    for (int32_t i = 0; i < n; ++i)
    {
        AM_MultiFrameGraphic* frames = strip(false);
        AM_Graphic* frame = frames ? frames->frame(i) : nullptr;
        auto* image = dynamic_cast<AM_PngGraphic*>(frame);
        if (!image)
        {
            AM_STD::log("not a png? how did %s get here?", frame ? frame->getName() : "");
            continue;
        }
        std::string label = imageLabel(image->getFileName());
        if (!loads(image))
            label += " (Format Error)";
        // The menu item is given the text in the member array, which lives on after this method
        // returns, unlike the local string.
        AM_STD::sprintv(labels[i], "%s", label.c_str());
        // Compared by file name, so frames that share a name are all ticked. With no selection
        // yet, frame 0 counts as the current one.
        const bool ticked = current && current->getFileName() == image->getFileName();
        // The command carries the frame's index, not its place in the menu, so skipped frames do
        // not shift the others: frame 3 becomes item 12, and handleMenuCommand takes the 9 off
        // again.
        viewMan->addMenuItem(0, AM_menuCommand(kFirstImage + i, AM_EditMenuCmd_ControlSpecific),
                             labels[i], this, ticked ? kCheckedChoice : 0u, 0);
    }
    if (imageCustomizable)
    {
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        viewMan->addMenuItem(0, AM_menuCommand(kOpenCustomFolder, AM_EditMenuCmd_ControlSpecific),
                             "Open custom folder.. ", this, 0, 0);
    }
    viewMan->showMenu(this, AM_MenuType_EditMenu);
}

void AM_View_Sticker::openCustomFolder()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_MultiFrameGraphic* frames = strip(false);
    const std::string* images =
        viewMan ? viewMan->getScriptPath(AM_ViewMan::kImagesFolder) : nullptr;
    if (!frames || !images || images->empty())
        return;
    // The names come from skin data: the folder is opened only when it is
    // an existing directory inside the images folder.
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(*images, error);
    const fs::path wanted = fs::weakly_canonical(
        fs::path(*images) / viewMan->getGraphicFolderName(frames->getPathId()) / frames->getName(),
        error);
    if (error || !fs::is_directory(wanted, error))
    {
        AM_STD::log("AM_View_Sticker: no custom image folder %s", wanted.string().c_str());
        return;
    }
    // Paths are compared component by component, so a folder "img2" does not pass as lying inside
    // "img". The wanted folder must have at least one component beyond the root; the images folder
    // itself is refused.
    const auto [rootEnd, wantedAt] =
        std::mismatch(root.begin(), root.end(), wanted.begin(), wanted.end());
    if (rootEnd != root.end() || wantedAt == wanted.end())
    {
        AM_STD::log("AM_View_Sticker: custom image folder outside the images folder refused");
        return;
    }
    viewMan->performCommand(AM_fourCharCode("_dir"), wanted.string().c_str());
}

void AM_View_Sticker::chooseImage(int32_t i)
{
    if (i < 0 || i >= imageCount(true))
        return;
    AM_PngGraphic* image = imageAt(i);
    if (!image)
        return;
    // The menu lists broken images too, marked as format errors. Choosing one ends here, with the
    // parameter and the selection left as they were.
    if (!loads(image))
    {
        AM_STD::log("the image %s has failed to load. we should do something about it.",
                    image->getFileName().c_str());
        return;
    }
    sendImageName(image->getFileName(), true);
    selectedImage = i;
    invalidate();
}

// ------------------------------------------------------------- menus

bool AM_View_Sticker::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    addFontMenus(0);
    const auto item = [&](int32_t value, const char* title, uint32_t flags)
    {
        viewMan->addMenuItem(0, AM_menuCommand(value, AM_EditMenuCmd_ControlSpecific), title, this,
                             flags, 0);
    };
    item(kToggleMovable, "movable", checkedIf(movable != 0));
    item(kToggleTextEditable, "text editable", checkedIf(textEditable != 0));
    item(kToggleCustomizable, "show open folder", checkedIf(imageCustomizable != 0));
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    item(kAlignLeft, "align left", checkedIf(fontAlignment == 0));
    item(kAlignLeft + 1, "align center", checkedIf(fontAlignment == 1));
    item(kAlignLeft + 2, "align right", checkedIf(fontAlignment == 2));
    return endEditMenu(open);
}

bool AM_View_Sticker::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                        int32_t entryIndex, const AM_MenuEntry* entry)
{
    // Separators are added with command 0; they count as handled and do nothing.
    if (!entry || entry->command == 0)
        return true;
    if (menuContext != AM_MenuType_EditMenu ||
        (entry->command & 0xFFFF) != AM_EditMenuCmd_ControlSpecific)
        return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    const int32_t index = entry->command >> 16;
    // The options and the alignment are the inspector's properties too:
    // changed from this menu they are one step of the skin editor's undo
    // history, as they are from the inspector.
    AM_ViewMan* viewMan = getViewMan();
    // Covers items 1 to 6 only. Opening the folder changes no property, and an image choice makes
    // its own undo step in sendImageName.
    const bool skinEdit = index >= kToggleMovable && index <= kAlignLeft + 2 && viewMan;
    // Begun before the switch, so the undo object is created while the old option values are still
    // in place.
    if (skinEdit)
        viewMan->beginUndo(new AM_ViewControl_SkinUndo(this, "sticker option"));
    switch (index)
    {
        case kToggleMovable:
            movable = movable ? 0 : 1;
            break;
        case kToggleTextEditable:
            textEditable = textEditable ? 0 : 1;
            break;
        case kToggleCustomizable:
            imageCustomizable = imageCustomizable ? 0 : 1;
            break;
        case kAlignLeft:
        case kAlignLeft + 1:
        case kAlignLeft + 2:
            setFontAlignment(static_cast<uint32_t>(index - kAlignLeft));
            break;
        case kOpenCustomFolder:
            openCustomFolder();
            break;
        default:
            // Item 11, for example, chooses frame 2. A frame index beyond the strip is rejected by
            // chooseImage.
            if (index >= kFirstImage)
                chooseImage(index - kFirstImage);
            break;
    }
    if (skinEdit)
        viewMan->endUndo();
    invalidate();
    return true;
}
