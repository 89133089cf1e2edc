// The text field: its texts and caches, the in-place edit and its end, the
// edit menu's alignments, its script properties and its drawing.
#include "AM_View/Controls/AM_View_TextInput.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace
{

// The position of a name is its slot number, so this order must match the Colour enum in the
// header: "Text" is third and therefore kTextColour = 2. The constructor passes the count 7 by
// hand; a new slot needs all three changed together.
const AM_SlotName kFieldColours[] = {
    "Background",   "Background disabled",     "Text",        "Text disabled",
    "Text not set", "Text not set & disabled", "Cursor Color"};
const AM_SlotName kFieldGraphics[] = {"Background", "Background disabled"};
// The position of a name is the value kept in textTruncation: 0 is "none", 1 is "left". draw()
// shortens the text for any value other than 0.
const AM_PropertyName kTruncationNames[] = {"none", "left", ""};

constexpr int32_t kBackgroundGraphic = 0;
constexpr int32_t kBackgroundDisabledGraphic = 1;
constexpr uint32_t kOpaqueBlack = 0x000000FF;
constexpr float kClipHeightFactor = 1.5f;
constexpr float kAvailableFactor = 0.9f;
constexpr float kLineSpacingFactor = 1.5f;
constexpr float kMeasuredMargin = 10.0f;
// The values of the alignment entries of the edit menu: value − 3 is the
// horizontal alignment.
constexpr int32_t kAlignLeft = 3;
constexpr int32_t kAlignRight = 5;

} // namespace

// Builds the field with a name made from its id and registers create() as its factory. The slots
// are set up before the "Text" colour is looked at, because the test below depends on whether the
// setup filled that slot.
AM_View_TextInput::AM_View_TextInput(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "TextInput", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 7, kFieldColours, 2, kFieldGraphics, false);
    // A "Text" slot that found a skin default is painted in the skin's
    // black; one that found none stays empty (and draws opaque black).
    if (getColour(kTextColour) && viewMan)
        setColour(viewMan->findColour("black"), kTextColour);
}

AM_ViewControl* AM_View_TextInput::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_TextInput(viewMan, rect);
}

// Copies at most bytes - 1 bytes and ends them with a zero; a null source counts as empty text.
// With the 64-byte placeholder buffer at most 63 bytes are kept, and a two-byte character that
// would begin at the 63rd byte is left out whole. The size must be at least 1, since 0 - 1 wraps
// to a huge size_t, and the source must not overlap the buffer because memcpy does not allow that.
void AM_View_TextInput::copyCut(char* buffer, size_t bytes, const char* source)
{
    const char* from = source ? source : "";
    const size_t length = AM_STD::utf8PrefixLength(from, bytes - 1);
    std::memcpy(buffer, from, length);
    buffer[length] = 0;
}

// ------------------------------------------------------------------ texts

void AM_View_TextInput::setText(const char* newText)
{
    // draw() makes an abbreviation only while the cache is empty or when the fit changes. Without
    // this line a new text in an unchanged field would still show the old text's abbreviation.
    displayText.clear();
    copyCut(text, kTextBytes, newText);
    invalidate();
}

void AM_View_TextInput::clearText()
{
    displayText.clear();
    // Ending the text at its first byte is enough: showsPlaceholder() looks at that byte alone, so
    // the next draw shows the placeholder if there is one.
    text[0] = 0;
    invalidate();
}

void AM_View_TextInput::setPlaceholder(const char* newPlaceholder)
{
    placeholderDisplay.clear();
    copyCut(placeholder, kPlaceholderBytes, newPlaceholder);
    invalidate();
}

void AM_View_TextInput::clearPlaceholder()
{
    placeholderDisplay.clear();
    placeholder[0] = 0;
    invalidate();
}

// ------------------------------------------------------------------ input

void AM_View_TextInput::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                       void* pointer)
{
    // Its own text input carries no cookie; another (the skin editor's
    // rename) is the base's.
    if (message != AM_ViewMsg::kTextInputDone || pointer)
    {
        AM_FontControl::receiveMessage(sender, message, argument, pointer);
        return;
    }
    // The edit wrote into the buffer (or left it after a cancel); whatever
    // it left, the text ends inside the buffer.
    text[kTextBytes - 1] = 0;
    // The delegate gets the field's own buffer, not a copy, so it has to copy the text if it wants
    // to keep it past the next change. It may call setText() here, but it must not delete the
    // field, whose members are still used after the call.
    if (delegate)
        delegate->textInputEnded(this, text, argument != 0);
    displayText.clear();
    invalidate();
}

bool AM_View_TextInput::mouseDown(const AM_Point&, uint32_t)
{
    // The edit is given the buffer itself and its full size, the closing zero included. The null
    // last argument is the cookie by which receiveMessage() later recognises this edit as the
    // field's own.
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->startTextInput(this, static_cast<uint32_t>(kTextBytes), text, nullptr);
    return false;
}

bool AM_View_TextInput::enterValueText(int32_t key, uint32_t)
{
    return stepFontSizeByKey(key);
}

bool AM_View_TextInput::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    // The base adds its entries with open = false, so that the menu is not opened before the three
    // alignments are in it; the caller's wish is passed on at the end, to endEditMenu().
    AM_FontControl::buildContextMenu(point, false);
    const char* titles[] = {"align left", "align center", "align right"};
    // The loop index is the alignment itself: entry i carries the value 3 + i and is checked when
    // fontAlignment equals i, so at most one of the three has a check mark.
    for (int32_t i = 0; i < 3; ++i)
        viewMan->addMenuItem(
            0, AM_menuCommand(kAlignLeft + i, AM_EditMenuCmd_ControlSpecific), titles[i], this,
            AM_Menu::Flag::kCheckable | (fontAlignment == i ? AM_Menu::Flag::kChecked : 0u), 0);
    return endEditMenu(open);
}

bool AM_View_TextInput::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                          int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || entry->command == 0)
        return true;
    if (menuContext != AM_MenuType_EditMenu ||
        (entry->command & 0xFFFF) != AM_EditMenuCmd_ControlSpecific)
        return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    // The upper 16 bits carry the entry's value and the lower 16 the command. "align right"
    // arrives as 5 and becomes alignment 5 - 3 = 2. A control-specific value outside 3 to 5
    // changes nothing but still counts as handled.
    const int32_t value = entry->command >> 16;
    if (value >= kAlignLeft && value <= kAlignRight)
    {
        AM_View_EditMenu::changeSavedField(
            *this, "FontAlignment", fontAlignment,
            [this, value] { setFontAlignment(static_cast<uint32_t>(value - kAlignLeft)); });
        invalidate();
    }
    return true;
}

// ------------------------------------------------------------- properties

void AM_View_TextInput::propertyChanged(const char* name)
{
    if (!name || std::strcmp(name, "empty string replace") != 0)
        return;
    // The property table hands out the placeholder buffer itself, so the new text was written past
    // setPlaceholder(). The closing zero and the emptied cache, which that method would have seen
    // to, are made up for here.
    placeholder[kPlaceholderBytes - 1] = 0;
    placeholderDisplay.clear();
    invalidate();
}

void AM_View_TextInput::outputControl(std::string* out)
{
    AM_FontControl::outputControl(out);
    if (!out)
        return;
    // This switch is in no property table, so the base does not write it. Only the set state is
    // written; a script without the line leaves the field at its initial 0.
    if (fitTextToRect)
        AM_ScriptText::append(*out,
                              "\nPROPERTY control='%s' name='fitTextToRect' id='0' value='yes'",
                              AM_STD::quotableText(getName()).c_str());
    // A field starts truncating from the left, not at the property's
    // default: "none" is written too, or the skin read again truncates.
    static constexpr AM_InitialValue kInitialValues[] = {{"text truncation", 1.0f}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
}

void AM_View_TextInput::cloned(AM_ViewControl* copy)
{
    AM_FontControl::cloned(copy);
    if (auto* other = dynamic_cast<AM_View_TextInput*>(copy))
        other->fitTextToRect = fitTextToRect;
}

void AM_View_TextInput::setProperty(const char* name, int32_t id, const char* value)
{
    // The base sees every property first, and the names below are then handled in addition. A
    // number that SScanf cannot read leaves the field as it was. "fitTextToRect" can only be
    // switched on: any value but "yes" is ignored.
    AM_FontControl::setProperty(name, id, value);
    if (!name || !value)
        return;
    int32_t number = 0;
    float real = 0.0f;
    if (std::strcmp(name, "labeltext") == 0)
        setText(value);
    else if (std::strcmp(name, "labelTextAlignment") == 0 && SScanf(value, "%d", &number) == 1)
        setFontAlignment(static_cast<uint32_t>(number));
    else if (std::strcmp(name, "labelTextVAlignment") == 0 && SScanf(value, "%d", &number) == 1)
        setFontVAlignment(static_cast<uint32_t>(number));
    else if (std::strcmp(name, "displayTextSize") == 0 && SScanf(value, "%f", &real) == 1)
        setFontSize(real);
    else if (std::strcmp(name, "displayTextVOffset") == 0 && SScanf(value, "%f", &real) == 1)
        setFontVOffset(real);
    else if (std::strcmp(name, "fitTextToRect") == 0 && std::strcmp(value, "yes") == 0)
        fitTextToRect = 1;
}

int32_t AM_View_TextInput::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // Each part appends behind the previous one and the total is returned, so the caller's array
    // needs room for the base's entries, these two and the resize properties. The entries point at
    // the live members, and the text limit of 63 leaves one byte for the closing zero.
    int32_t n = AM_FontControl::getPropertyDescriptors(d);
    d[n++] = {kInteger, "text truncation", kTruncationNames, &textTruncation, 0, 1, 0, 1};
    d[n++] = {kText,
              "empty string replace",
              nullptr,
              placeholder,
              0,
              static_cast<float>(kPlaceholderBytes - 1),
              0,
              1,
              kPlaceholderBytes};
    return n + addProperties(d + n);
}

// ---------------------------------------------------------------- drawing

int32_t AM_View_TextInput::textColourSlot() const
{
    const bool enabled = isValueEntryEnabled();
    const bool placeholderShown = showsPlaceholder();
    // Candidates run from the most specific to the plain text colour; -1 marks one that does not
    // apply, and an empty slot is passed over. A disabled field showing its placeholder, with only
    // slots 2 and 3 filled, tries 5, finds it empty and takes 3.
    const int32_t order[] = {!enabled && placeholderShown ? kTextNotSetDisabled : -1,
                             !enabled ? kTextDisabled : -1, placeholderShown ? kTextNotSet : -1,
                             kTextColour};
    for (int32_t slot : order)
        if (slot >= 0 && getColour(slot))
            return slot;
    return -1;
}

void AM_View_TextInput::draw(AM_Context* context)
{
    if (!context)
        return;
    context->setFont(font);
    context->setFontSize(fontSize);
    const bool enabled = isValueEntryEnabled();
    // The disabled graphic replaces the normal one only if it exists, so a skin without it keeps
    // its background. The colour below follows the same rule and is filled over the graphic.
    AM_Graphic* graphic = getGraphic(kBackgroundGraphic);
    if (!enabled && getGraphic(kBackgroundDisabledGraphic))
        graphic = getGraphic(kBackgroundDisabledGraphic);
    if (graphic)
        graphic->paintSimple(context, bounds, 1.0f);
    AM_Colour* background = getColour(kBackground);
    if (!enabled && getColour(kBackgroundDisabled))
        background = getColour(kBackgroundDisabled);
    if (background)
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    const int32_t slot = textColourSlot();
    if (slot >= 0)
        context->setPaint(getColour(slot));
    else
        context->setColour(kOpaqueBlack);
    AM_Rect r = bounds;
    const AM_Rect clip{bounds.x, bounds.y, bounds.w, bounds.h * kClipHeightFactor};
    // The width for the abbreviation is in scaled units, with a tenth held back: a field 105 wide
    // at scale 1.5 gives 157.5 * 0.9 = 141.75, cut to 141.
    const float available = std::trunc(context->getScale() * bounds.w * kAvailableFactor);
    // A layout sets the rectangle directly, and the editor's scale, the font
    // or its size may change: abbreviations made for another fit are made
    // again.
    if (const TextFit now = textFitFor(*context, bounds.w, fontSize); now != abbreviatedFor)
    {
        displayText.clear();
        placeholderDisplay.clear();
        abbreviatedFor = now;
    }
    const bool placeholderShown = showsPlaceholder();
    const char* whole = placeholderShown ? placeholder : text;
    std::string& cache = placeholderShown ? placeholderDisplay : displayText;
    // An empty cache means that no abbreviation is at hand. If it is still empty afterwards, the
    // whole text is drawn.
    if (textTruncation != 0 && cache.empty())
        context->abbreviateLeft(cache, whole, available);
    const char* shown = cache.empty() ? whole : cache.c_str();
    // The offset moves only the text. The clip was taken from the unmoved bounds and reaches half
    // a height below them, so a field 20 high lets text show down to 30.
    r.y += fontVOffset;
    context->pushClip();
    context->intersectClipRect(clip);
    // Only this branch updates measuredHeight, so getMeasuredHeight() tells the height at the last
    // fitted draw and stays 0 before one. The line spacing is a whole number: font size 9 gives
    // 13.5, cut to 13.
    if (fitTextToRect)
        measuredHeight = context->drawTextInRect(shown, r, static_cast<int>(fontAlignment),
                                                 std::trunc(fontSize * kLineSpacingFactor)) +
                         kMeasuredMargin;
    else
        context->drawText(shown, r, static_cast<int>(fontAlignment),
                          static_cast<int>(fontVAlignment));
    context->popClip();
}
