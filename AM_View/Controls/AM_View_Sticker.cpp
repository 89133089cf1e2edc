// The sticker's state, parameter values, placement, drawing and script
// lines; its mouse, wheel and menus are in AM_View_StickerInput.cpp.
#include "AM_View/Controls/AM_View_Sticker.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_MultiFrameGraphic.h"
#include "AM_View/AM_PngGraphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_Pane.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// The two type lists hold one entry each, which the count of 1 in every port row states; a list
// that grows needs its count raised in the rows using it.
const uint32_t kTextTypes[] = {AM_ParamType::kTextBlock};
const uint32_t kFloatTypes[] = {AM_ParamType::kFloat};
const AM_ViewPortDefinition kPorts[] = {{0, "Text", 1, kTextTypes},
                                        {1, "Sticker Image Name", 1, kTextTypes},
                                        {2, "Sticker Position X", 1, kFloatTypes},
                                        {3, "Sticker Position Y", 1, kFloatTypes}};
const AM_SlotName kColours[] = {"Text"};
const AM_SlotName kGraphics[] = {"Sticker Background Ani", "Custom Image Missing FB"};
// Indexes into kGraphics, so the order of that list and these two numbers have to change together.
constexpr int32_t kBackground = 0;
constexpr int32_t kFallback = 1;
// A position value of exactly -1 means "no position" for that axis, so it cannot serve as a real
// coordinate; the comparisons are exact.
constexpr float kUnset = -1.0f;
// The area redrawn around the sticker on each tick.
constexpr float kTickMargin = 20.0f;

// Borrows the float descriptor for its 0 .. 1 range but passes it no field, because the flag is a
// single byte and not a float; type and field are then put in by hand.
AM_View_Property yesNo(const char* name, uint8_t* field)
{
    AM_View_Property d = floatDescriptor(name, nullptr, 0.0f, 1.0f, 0.0f, 1.0f);
    d.type = AM_PropertyType::kYesNo;
    d.value = field;
    return d;
}

// The bytes of the image name's block: the size of the text block bound to
// its port (a skin may bind one of any size), or those of an image name
// without one.
size_t imageBlockBytes(const ParamInfo* parameter)
{
    if (!parameter)
        return AM_View_Sticker::kImageNameBytes;
    // The lower bound of 1 matters to imageNameRoom(), which subtracts one: a maxValue of 0 gives
    // a block of 1 byte and room for 0 characters instead of wrapping round to a huge size.
    return static_cast<size_t>(std::clamp(parameter->maxValue, 1.0f, 65536.0f));
}

// The most characters of an image name the block holds: longer names are
// stored cut to this length.
size_t imageNameRoom(const ParamInfo* parameter)
{
    // One byte is kept back for the ending zero, so a 16-byte block takes 15 characters, provided
    // kImageNameBytes is no smaller than 16.
    return std::min<size_t>(AM_View_Sticker::kImageNameBytes, imageBlockBytes(parameter)) - 1;
}

// A number of a script line, read without the locale; 0 when there is none.
float readFloat(const char* text)
{
    float v = 0.0f;
    SScanf(text, "%f", &v);
    return v;
}

} // namespace

AM_View_Sticker::AM_View_Sticker(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    setFactory(&create);
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Sticker", static_cast<int32_t>(getId()));
    setName(name);
    // The sticker shows its own name until setText() or the text port replaces it.
    AM_STD::sprintv(displayText, "%s", getName());
    setupColoursAndGraphics(0, 4, kPorts, 0, nullptr, 1, kColours, 2, kGraphics, true);
    setWheelDriven(true);
    // Black steps in when the setup left the text colour empty; without a view manager the slot
    // can stay empty, and draw() copes with that.
    if (!getColour(0) && viewMan)
        setColour(viewMan->findColour("black"), 0);
}

AM_ViewControl* AM_View_Sticker::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Sticker(viewMan, rect);
}

// Changes the short text alone. Null counts as an empty text. While a long text block is in use,
// draw() shows longText instead.
void AM_View_Sticker::setText(const char* text)
{
    AM_STD::sprintv(displayText, "%s", text ? text : "");
    invalidate();
}

// ------------------------------------------------------------- the ports

void AM_View_Sticker::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // The base hands the parameter's present text over while it connects:
    // the capacity and the buffer that take it must be the new block's by
    // then, or the sticker would show nothing until the text next changes.
    const PortDefinition* definition = getPortDefinition(i);
    // The type is checked here as well, so that a parameter the port does not accept cannot alter
    // the capacity.
    if (i == kTextPort && parameter && definition && definition->accepts(parameter->type))
    {
        const auto capacity = static_cast<int32_t>(std::clamp(parameter->maxValue, 0.0f, 65536.0f));
        // The buffer is laid out anew when the capacity rises above the previous one. Going from
        // 1000 to 500 keeps the 1000 bytes (if 500 still counts as long), and the copy in
        // setParameterValue() is then bounded by the smaller of the two sizes.
        if (capacity > textCapacity && capacity > kShortCapacity)
            longText.assign(static_cast<size_t>(capacity), '\0');
        textCapacity = capacity;
    }
    AM_FontControl::connectParameterPort(i, parameter);
}

void AM_View_Sticker::setParameterValue(int32_t i, const void* value)
{
    AM_FontControl::setParameterValue(i, value);
    if (!value)
        return;
    // A value that points at the sticker's own longText must not be copied: the buffer is zeroed
    // before the copy, which would wipe the source. Such a call, like one with the edit buffer,
    // just redraws.
    if (i == kTextPort && value != longText.data() && value != editBuffer)
    {
        const auto* text = static_cast<const char*>(value);
        if (textCapacity > kShortCapacity && !longText.empty())
        {
            // Zeroing the whole buffer removes the tail of a longer earlier text, and with the
            // limit one below the size it also leaves an ending zero.
            std::fill(longText.begin(), longText.end(), '\0');
            const size_t limit = std::min(static_cast<size_t>(textCapacity), longText.size()) - 1;
            std::memcpy(longText.data(), text, strnlen(text, limit));
            AM_STD::log("%s new paramLongText: '%s'\n", getName(), longText.data());
        }
        else
        {
            // The block may be full without an ending zero, so the scan stops at its capacity. A
            // capacity of 16 with 16 characters copies all 16 and ends the text at index 16, as
            // long as displayText is larger than that.
            const size_t limit =
                std::min<size_t>(static_cast<size_t>(textCapacity), kDisplayBytes - 1);
            const size_t length = strnlen(text, limit);
            std::memcpy(displayText, text, length);
            displayText[length] = 0;
        }
    }
    else if (i == kImagePort)
    {
        // One byte more than the longest name, all zero, so that a name filling its block is still
        // ended.
        char name[kImageNameBytes + 1] = {};
        const size_t limit = std::min<size_t>(kImageNameBytes, imageBlockBytes(getParamInfo(i)));
        std::memcpy(name, value, strnlen(static_cast<const char*>(value), limit));
        // The second argument is the length sendImageName() cuts names to; it lets the search
        // recognise a name that may have been cut.
        selectImageByName(name, imageNameRoom(getParamInfo(i)));
    }
    else if (i == kXPort || i == kYPort)
    {
        const float v = *static_cast<const float*>(value);
        if (v != kUnset)
        {
            // Each port moves one axis; the -1 handed over for the other tells placeAt() to leave
            // it alone.
            placeAt(i == kXPort ? v : -1.0f, i == kYPort ? v : -1.0f);
            // Once placed, a position that comes later (a sound saved with a
            // larger pane, an automated value) keeps the sticker inside its
            // pane too, where it can be seen and dragged back.
            if (placed)
                keepInsidePane(false);
        }
    }
    invalidate();
}

// Moves the sticker to a position counted from the pane's corner when its parent is a pane, and
// taken as it stands otherwise. With a pane at x 100 and a sticker at 90, an x of 20 aims at 120
// and moves it by 30. An axis given as -1 stays.
void AM_View_Sticker::placeAt(float x, float y)
{
    const AM_ViewControl* parent = getParentControl();
    const bool inPane = dynamic_cast<const AM_View_Pane*>(parent) != nullptr;
    AM_Rect r = bounds;
    if (x != kUnset)
        r.x = x + (inPane ? parent->getRect()->x : 0.0f);
    if (y != kUnset)
        r.y = y + (inPane ? parent->getRect()->y : 0.0f);
    moveBy(r.x - bounds.x, r.y - bounds.y, false, false);
}

// Shifts the sticker by the least distance that brings it inside its pane; with any other parent,
// or none, it does nothing.
void AM_View_Sticker::keepInsidePane(bool logBounds)
{
    const AM_ViewControl* parent = getParentControl();
    if (!dynamic_cast<const AM_View_Pane*>(parent))
        return;
    const AM_Rect& pane = *parent->getRect();
    if (logBounds)
        AM_STD::log("parentBounds %f, %f absoluteBounds %f, %f", static_cast<double>(pane.x),
                    static_cast<double>(pane.y), static_cast<double>(bounds.x),
                    static_cast<double>(bounds.y));
    float x = bounds.x;
    float y = bounds.y;
    // The far edges come first and the near edges last, so the near ones win. In a pane from 100
    // to 300, a sticker 50 wide at 280 goes to 250; one 250 wide would go to 50 and is then held
    // at 100, its left part in view.
    if (x + bounds.w > pane.x + pane.w)
        x = pane.x + pane.w - bounds.w;
    if (y + bounds.h > pane.y + pane.h)
        y = pane.y + pane.h - bounds.h;
    x = std::max(x, pane.x);
    y = std::max(y, pane.y);
    moveBy(x - bounds.x, y - bounds.y, false, false);
}

// The tick that first places a movable sticker. Once both position ports are bound it moves the
// sticker, keeps it in the pane, reveals it and stops the timer. A movable sticker lacking either
// binding goes on ticking; one that is not movable stops after this tick.
void AM_View_Sticker::timer()
{
    if (AM_ViewMan* viewMan = getViewMan())
    {
        // The margin counts on both sides: a sticker at 100 with width 50 redraws from 80 to 170.
        AM_Rect around{bounds.x - kTickMargin, bounds.y - kTickMargin, bounds.w + 2 * kTickMargin,
                       bounds.h + 2 * kTickMargin};
        viewMan->invalidateRect(&around);
    }
    if (getParamInfo(kXPort) && getParamInfo(kYPort))
    {
        const auto* x = static_cast<const float*>(getPortValuePointer(kXPort));
        const auto* y = static_cast<const float*>(getPortValuePointer(kYPort));
        // If either value is unset the sticker keeps its present position, yet it still goes on to
        // be marked as placed and shown.
        if (x && y && *x != kUnset && *y != kUnset)
        {
            placeAt(*x, *y);
            AM_STD::log("AM_View_Sticker::timer x: %f, y: %f offset", static_cast<double>(*x),
                        static_cast<double>(*y));
        }
        keepInsidePane(true);
        placed = 1;
        // Calls the base directly to reveal this sticker by its own layer mask, leaving its
        // siblings as they are.
        AM_FontControl::showForLayer(true, getLayerMask(), false);
        setTimer(false);
    }
    if (!movable)
        setTimer(false);
}

void AM_View_Sticker::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    // Edit mode is exempt, so a sticker not yet placed can still be seen there.
    if (show && movable && !placed && (state & AM_ControlState::kEditMode) == 0)
    {
        // Hidden until a tick places it: a sticker made movable or bound to
        // its position after its first tick has left the chain by then, and
        // joins it again for that tick.
        setTimer(true);
        // Hides this sticker alone. The siblings are served separately below, because they must
        // receive the caller's show value and not the false used here.
        AM_FontControl::showForLayer(false, layerBits, false);
        if (siblings)
            if (AM_ViewControl* sibling = getNextControl())
                sibling->showForLayer(show, layerBits, true);
        return;
    }
    AM_FontControl::showForLayer(show, layerBits, siblings);
}

// ----------------------------------------------------------- the images

AM_MultiFrameGraphic* AM_View_Sticker::strip(bool logWrongType) const
{
    // The result is null both for an empty slot and for a graphic of another type; just the second
    // case is logged, and on request.
    AM_Graphic* graphic = getGraphic(kBackground);
    auto* frames = dynamic_cast<AM_MultiFrameGraphic*>(graphic);
    if (graphic && !frames && logWrongType)
        AM_STD::log("that's totally the wrong graphic type (%s)!", graphic->getTypeName());
    return frames;
}

int32_t AM_View_Sticker::imageCount(bool logWrongType) const
{
    AM_MultiFrameGraphic* frames = strip(logWrongType);
    return frames ? frames->getFrameCount() : 0;
}

AM_PngGraphic* AM_View_Sticker::imageAt(int32_t i) const
{
    AM_MultiFrameGraphic* frames = strip(false);
    // A negative index, such as the -1 of no selection, gives null, as does a frame that is not a
    // PNG.
    return frames && i >= 0 ? dynamic_cast<AM_PngGraphic*>(frames->frame(i)) : nullptr;
}

bool AM_View_Sticker::loads(AM_PngGraphic* image)
{
    // loadOnce() answers false on success, hence the negation; a null image counts as one that
    // does not load.
    return image && !image->loadOnce();
}

// Tries an exact match, then a match on the beginning for a name that may have been cut, and for
// an empty name the first image that loads. Without a strip the previous selection stands.
void AM_View_Sticker::selectImageByName(const char* name, size_t cutLength)
{
    AM_MultiFrameGraphic* frames = strip(false);
    if (!frames)
        return;
    // Stays -1 when no image matches, which makes draw() paint the fallback graphic.
    selectedImage = -1;
    const int32_t n = frames->getFrameCount();
    // Exact matches are sought through the whole strip first, so an earlier image with a longer
    // name of the same beginning cannot take the place of the right one.
    for (int32_t i = 0; i < n; ++i)
        if (AM_PngGraphic* image = imageAt(i); image && image->getFileName() == name)
        {
            selectedImage = i;
            return;
        }
    // A name that fills its block may be a longer one stored cut: the first
    // image whose name begins with it is the one that was chosen.
    const size_t length = std::strlen(name);
    // With a cut length of 15, a name of 15 characters may match by its beginning, while one of 14
    // was stored whole and needs an exact match.
    if (length > 0 && length == cutLength)
    {
        for (int32_t i = 0; i < n; ++i)
            if (AM_PngGraphic* image = imageAt(i);
                image && image->getFileName().compare(0, length, name) == 0)
            {
                selectedImage = i;
                return;
            }
    }
    // A name that is given but unknown does not fall back to a default image; an empty one does.
    if (name[0] != 0)
        return;
    for (int32_t i = 0; i < n; ++i)
    {
        AM_PngGraphic* image = imageAt(i);
        // Loading is tried just for this default choice; an image picked by name is selected
        // without the test.
        if (loads(image))
        {
            selectedImage = i;
            return;
        }
        AM_STD::log(
            "Background Image %s can not be loaded, will skip this one and try next image\n",
            image ? image->getFileName().c_str() : "");
    }
}

void AM_View_Sticker::sendImageName(const std::string& fileName, bool asUndoStep)
{
    const ParamInfo* parameter = getParamInfo(kImagePort);
    if (!parameter)
        return;
    // The block the parameter takes whole, the name (at most an image
    // name's length) and zeros after it.
    std::vector<char> block(imageBlockBytes(parameter), '\0');
    // The length limit leaves at least the last byte of the block zero, so the stored name is
    // ended.
    std::copy_n(fileName.data(), std::min(fileName.size(), imageNameRoom(parameter)), block.data());
    if (asUndoStep)
        changeAsUndoStep(kImagePort, block.data());
    else
        changeParameterValue(kImagePort, reinterpret_cast<const float*>(block.data()));
}

// Makes one parameter change a separate undo step, for a float and for a text block alike; the
// float pointer merely carries the address.
void AM_View_Sticker::changeAsUndoStep(int32_t port, const void* value)
{
    AM_ViewMan* viewMan = getViewMan();
    // A wheel gesture still open has to be closed first, or this change would fall into its undo
    // step.
    if (viewMan)
        viewMan->endOpenWheelGesture();
    // Must come before the change, while the parameter still holds the value that undo is to bring
    // back.
    recordParameterUndo(getParamInfo(port));
    changeParameterValue(port, static_cast<const float*>(value));
    if (viewMan)
        viewMan->endUndo();
}

// Turns a file name into a menu label: "skins/012_Blue_Cat.png" becomes "Blue_Cat". Without a
// slash, find_last_of() gives npos, and adding 1 wraps to 0, so the whole name is kept.
std::string AM_View_Sticker::imageLabel(const std::string& fileName)
{
    std::string label = fileName.substr(fileName.find_last_of('/') + 1);
    const size_t underscore = label.find('_');
    // Only a prefix made of digits is dropped, so "Blue_Cat" keeps its first word. An empty prefix
    // passes the test too, making "_Cat" into "Cat", while "12_" with nothing after it stays.
    if (underscore != std::string::npos && underscore + 1 < label.size() &&
        std::all_of(label.begin(), label.begin() + static_cast<ptrdiff_t>(underscore),
                    [](char c) { return c >= '0' && c <= '9'; }))
        label.erase(0, underscore + 1);
    // Cuts at the last dot, so "a.b.png" keeps "a.b".
    const size_t dot = label.find_last_of('.');
    if (dot != std::string::npos)
        label.erase(dot);
    return label;
}

// ------------------------------------------------------------- drawing

void AM_View_Sticker::draw(AM_Context* context)
{
    if (!context)
        return;
    context->setFont(font);
    context->setFontSize(fontSize);
    AM_Graphic* background = getGraphic(kBackground);
    AM_Graphic* fallback = getGraphic(kFallback);
    if (!background || selectedImage < 0)
    {
        if (fallback)
            fallback->paint(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    }
    else
    {
        // The frame count is cached per graphic, so the complaint about a wrong type is logged
        // when the graphic changes and not on each redraw.
        if (background != lastBackground)
        {
            lastBackground = background;
            lastFrameCount = imageCount(true);
        }
        // Reached when the background is no strip or has no frames.
        if (lastFrameCount <= 0)
        {
            if (fallback)
                fallback->paint(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
            return;
        }
        // A strip with fewer images can leave the selection past its end: index 8 in a strip of 5
        // becomes 4. The parameter is told the new name, without an undo step since the user did
        // not choose it.
        if (selectedImage >= lastFrameCount)
        {
            selectedImage = lastFrameCount - 1;
            if (AM_PngGraphic* image = imageAt(selectedImage))
                sendImageName(image->getFileName(), false);
        }
        // Maps the index onto 0 .. 1, so image 2 of 5 paints at 0.5; a single image takes 0 to
        // avoid dividing by zero.
        const float at = lastFrameCount > 1 ? static_cast<float>(selectedImage) /
                                                  static_cast<float>(lastFrameCount - 1)
                                            : 0.0f;
        background->paint(context, bounds, at, 0.0f, 1.0f, nullptr, nullptr);
    }
    if (AM_Colour* paint = getColour(0))
        context->setPaint(paint);
    else
        context->setColour(0x000000FFu);
    // The offsets shift the text's rectangle without shrinking it, so text can reach outside the
    // sticker's bounds.
    const AM_Rect r{bounds.x + textOffsetX, bounds.y + textOffsetY + fontVOffset, bounds.w,
                    bounds.h};
    // The same test as in setParameterValue() picks the buffer, and the two must agree. For long
    // text the last argument is one and a half times the font size in whole units: 15 gives 22.
    if (textCapacity > kShortCapacity && !longText.empty())
        context->drawTextInRect(longText.data(), r, fontAlignment, std::trunc(1.5f * fontSize));
    else
        context->drawText(displayText, r, fontAlignment, fontVAlignment);
}

// ------------------------------------------------------- script lines

int32_t AM_View_Sticker::getPropertyDescriptors(AM_View_Property* d)
{
    // The base fills the array first and these entries follow, so the caller's array needs room
    // for five more than the base writes.
    int32_t n = AM_FontControl::getPropertyDescriptors(d);
    d[n++] = floatDescriptor("Text Offset X", &textOffsetX, -100.0f, 100.0f, 0.0f, 1.0f);
    d[n++] = floatDescriptor("Text Offset Y", &textOffsetY, -100.0f, 100.0f, 0.0f, 1.0f);
    d[n++] = yesNo("Text Editable", &textEditable);
    d[n++] = yesNo("Movable", &movable);
    d[n++] = yesNo("Image Customizable", &imageCustomizable);
    return n;
}

void AM_View_Sticker::setProperty(const char* name, int32_t id, const char* value)
{
    if (!name || !value)
        return;
    const auto is = [name](const char* key) { return std::strcmp(name, key) == 0; };
    // Can switch a flag on but never off: any value other than "YES" leaves it as it was. This
    // fits outputProperties(), which writes no line for a flag that is off.
    const auto yes = [value](uint8_t& flag)
    {
        if (std::strcmp(value, "YES") == 0)
            flag = 1;
    };
    // Text that is no number reads as 0, and numbers outside 0 .. 2 are drawn to the nearer end,
    // so "7" becomes 2.
    if (is("stickerTextAlignment"))
        setFontAlignment(static_cast<uint32_t>(std::clamp(std::atoi(value), 0, 2)));
    else if (is("stickerTextVAlignment"))
        setFontVAlignment(static_cast<uint32_t>(std::clamp(std::atoi(value), 0, 2)));
    else if (is("displayTextSize"))
        setFontSize(readFloat(value));
    else if (is("displayTextVOffset"))
        setFontVOffset(readFloat(value));
    else if (is("textOffsetX"))
        textOffsetX = readFloat(value);
    else if (is("textOffsetY"))
        textOffsetY = readFloat(value);
    else if (is("movable"))
        yes(movable);
    else if (is("textEditable"))
        yes(textEditable);
    else if (is("imageCustomizable"))
        yes(imageCustomizable);
    else
        AM_FontControl::setProperty(name, id, value);
}

// Appends script lines that setProperty() reads back, so the keys here must match the ones
// compared there.
void AM_View_Sticker::outputProperties(std::string* out)
{
    if (out)
    {
        // The name goes between single quotes in each line, so it is first put into a form that
        // can be quoted.
        const std::string name = AM_STD::quotableText(getName());
        const auto flag = [&](const char* key, uint8_t on)
        {
            if (on)
                AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='%s' id='0' value='%s'",
                                      name.c_str(), key, "YES");
        };
        const auto offset = [&](const char* key, float v)
        {
            // A zero offset is left out, so a script without the line relies on the field starting
            // at 0.
            if (v != 0.0f)
                AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='%s' id='0' value='%f'",
                                      name.c_str(), key, static_cast<double>(v));
        };
        flag("movable", movable);
        flag("textEditable", textEditable);
        flag("imageCustomizable", imageCustomizable);
        offset("textOffsetX", textOffsetX);
        offset("textOffsetY", textOffsetY);
    }
    // The font mixin writes the "font" line, then the generic lines follow.
    AM_FontControl::outputProperties(out);
}
