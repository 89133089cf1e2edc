// The header: its open state and height, the triangle click, its drawing,
// its edit menu and its script properties.
#include "AM_View/Controls/AM_View_Header.h"

#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{

// The constructor passes the lengths of these two lists as plain numbers, 6 and 4; a name added
// here needs its count changed there.
const AM_SlotName kHeaderColours[] = {
    "Background", "Background disabled", "Text", "Text disabled", "Triangle", "Line"};
const AM_SlotName kHeaderGraphics[] = {"Background", "Background disabled", "Triangle enflated",
                                       "Triangle deflated"};
const AM_PropertyName kTruncationNames[] = {"none", "left", ""};
const AM_PropertyName kRenderStyleNames[] = {"none", "undeline", ""};
const AM_PropertyName kTriangleNames[] = {"none", "left", "right", ""};

constexpr uint32_t kContextBit = 2;
// Menu item numbers of the alignments, left to right without a gap: the item less kAlignLeft is
// the font alignment, 0 to 2. handleMenuCommand relies on this.
constexpr int32_t kAlignLeft = 3;
constexpr int32_t kAlignRight = 5;
constexpr float kClipHeightFactor = 1.5f;
constexpr float kTitleWidthFactor = 0.9f;
constexpr float kLineRise = 3.0f;

// A whole PROPERTY value as a number, without the locale; false (and the
// destination untouched) for anything else.
template <typename T>
bool readNumber(const char* text, T& out)
{
    const char* end = text + std::strlen(text);
    T number{};
    // from_chars stops at the first character that does not fit, so "12" is taken, while "12px"
    // fails because stop is short of the end. An empty text, a leading blank or plus sign and a
    // number out of range are refused too.
    const auto [stop, error] = std::from_chars(text, end, number);
    if (error != std::errc() || stop != end)
        return false;
    out = number;
    return true;
}

} // namespace

// Gives the header a name made from its id, such as "Header 7", registers create as its factory
// and sets up its colour and graphic slots. The text colour is replaced after that step, as it
// tests what the set-up has put there.
AM_View_Header::AM_View_Header(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    char name[32] = {};
    AM_STD::sprintv(name, "%s %d", "Header", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 6, kHeaderColours, 4, kHeaderGraphics,
                            false);
    if (getColour(kText) && viewMan)
        setColour(viewMan->findColour("black"), kText);
}

// Allocates with new and keeps no pointer, so the header belongs to whoever receives it.
AM_ViewControl* AM_View_Header::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Header(viewMan, rect);
}

// Null when there is no parent or when the parent is not a layout; callers test for it.
AM_Layout::Base* AM_View_Header::parentLayout() const
{
    return dynamic_cast<AM_Layout::Base*>(getParentControl());
}

// ------------------------------------------------------------ open state

void AM_View_Header::setCollapsed(bool on)
{
    // Reduced to 0 or 1 so that it compares directly with the stored state. Setting the state the
    // header already has ends here, without a new layout or a call to the listener.
    const uint8_t next = on ? 1 : 0;
    if (next == collapsed)
        return;
    collapsed = next;
    // The header's height depends on the state, so the parent has to place its children again. The
    // height itself is not changed here: it follows when updateHeight next runs, from
    // performLayout or draw.
    if (AM_Layout::Base* layout = parentLayout())
        layout->invalidateLayout();
    // Called after the new state is stored, so the listener finds it when it asks the header.
    if (enflateListener)
        enflateListener->enflateChanged(this);
}

// Sets the total height from the state and the content: with a header of 20 and content 150 high
// it is 170 when open and 20 when collapsed or without content. On the way it puts the content
// directly under the header at the header's width; the content's height is read and never set.
void AM_View_Header::updateHeight()
{
    AM_ViewControl* content = getContent();
    if (collapsed || !content)
    {
        bounds.h = headerHeight;
        return;
    }
    AM_Rect r = *content->getRect();
    const float x = bounds.x;
    const float y = bounds.y + headerHeight;
    // draw calls this too, so the content is touched only when its place or width differs. Without
    // the test its layout would be invalidated at each drawing.
    if (r.x != x || r.y != y || r.w != bounds.w)
    {
        r.x = x;
        r.y = y;
        r.w = bounds.w;
        content->setRectDirect(r);
        // A new width can change how the content arranges its own children, so a content that is a
        // layout is told to do it again.
        if (auto* layout = dynamic_cast<AM_Layout::Base*>(content))
            layout->invalidateLayout();
    }
    bounds.h = r.h + headerHeight;
}

bool AM_View_Header::performLayout(AM_Context* context, const AM_Rect& clip)
{
    // The content goes first, because updateHeight takes over the height that this layout gives
    // it.
    if (auto* layouter = dynamic_cast<AM_Layout::ILayouter*>(getContent()))
        layouter->performLayout(context, clip);
    updateHeight();
    return true;
}

// Follows a header that was moved: the content gets a new position but keeps its width and height,
// and then passes the move on to what it holds. Unlike updateHeight it asks for no new layout.
void AM_View_Header::relocate()
{
    AM_ViewControl* content = getContent();
    if (!content)
        return;
    AM_Rect r = *content->getRect();
    r.x = bounds.x;
    r.y = bounds.y + headerHeight;
    content->setRectDirect(r);
    if (auto* layouter = dynamic_cast<AM_Layout::ILayouter*>(content))
        layouter->relocate();
}

// ------------------------------------------------------------------ text

void AM_View_Header::setText(const char* newText)
{
    // The shortened title belongs to the old text. Left in place it would go on being shown, since
    // drawTitle makes a new one only when this is empty.
    displayText.clear();
    text = newText ? newText : "";
    invalidate();
}

void AM_View_Header::clearText()
{
    displayText.clear();
    text.clear();
    invalidate();
}

// ----------------------------------------------------------------- input

bool AM_View_Header::triangleSquare(AM_Rect& square) const
{
    // A square with the header's height as its side, at one end of the header. For a header at x =
    // 0 that is 200 wide and 20 high, the right one starts at 180. Both the click and the drawing
    // use it, so the triangle reacts where it is seen. With no triangle the result is false and
    // the square stays as it was.
    if (trianglePosition == kTriangleLeft)
        square = {bounds.x, bounds.y, headerHeight, headerHeight};
    else if (trianglePosition == kTriangleRight)
        square = {bounds.x + bounds.w - headerHeight, bounds.y, headerHeight, headerHeight};
    else
        return false;
    return true;
}

bool AM_View_Header::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A press with the context bit goes to the delegate first. If the delegate takes it, its
    // result is returned and the triangle is not tried; if not, the press is treated like any
    // other.
    if ((modifiers & kContextBit) && mouseDelegate)
    {
        bool result = false;
        if (mouseDelegate->handlePress(this, point, modifiers, result))
            return result;
    }
    AM_Rect square;
    // A press beside the triangle, or on a header without one, changes nothing.
    if (!triangleSquare(square) || !square.contains(point))
        return false;
    setCollapsed(!collapsed);
    invalidate();
    // Opening or closing shifts whatever the parent places after this header, so the parent is
    // redrawn as well as the header.
    if (AM_Layout::Base* layout = parentLayout())
    {
        layout->invalidateLayout();
        layout->invalidate();
    }
    return false;
}

// The header saves its size and alignment under names of its own, which its
// property table does not list, so the font control's skin step would see
// no change in them: each change is a step over the field itself.
bool AM_View_Header::enterValueText(int32_t key, uint32_t)
{
    // Other keys, and keys in play, open no step (a step opened would close
    // the one a gesture under way keeps open).
    if ((getStateFlags() & AM_ControlState::kEditMode) == 0 || (key != '+' && key != '-'))
        return false;
    // The lambda captures nothing and reaches the header through its argument, which therefore has
    // to be an AM_View_Header. The undo object it makes covers exactly the bytes of fontSize and
    // is handed over to stepFontSizeByKey.
    return stepFontSizeByKey(key,
                             [](AM_FontControl& control) -> AM_UndoObject*
                             {
                                 auto& header = static_cast<AM_View_Header&>(control);
                                 return new AM_ViewControl_FieldUndo(&header, "font size",
                                                                     &header.fontSize,
                                                                     sizeof header.fontSize);
                             });
}

bool AM_View_Header::buildContextMenu(const AM_Point& point, bool open)
{
    using AM_View_EditMenu::checkable;
    // A false result from title ends the building before any item is added.
    if (!AM_View_EditMenu::title(*this, point, open))
        return false;
    // The font control adds its items with false for open, because the menu is not complete yet;
    // the real value goes to finish once the alignment items are in.
    AM_FontControl::buildContextMenu(point, false);
    // The three item numbers run on from kAlignLeft in the order of the alignment values, and the
    // current alignment is the one given as checked.
    AM_View_EditMenu::item(*this, kAlignLeft, "align left", checkable(fontAlignment == 0));
    AM_View_EditMenu::item(*this, kAlignLeft + 1, "align center", checkable(fontAlignment == 1));
    AM_View_EditMenu::item(*this, kAlignRight, "align right", checkable(fontAlignment == 2));
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_Header::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                       int32_t entryIndex, const AM_MenuEntry* entry)
{
    // A missing entry, or one with command 0, counts as handled and changes nothing.
    if (!entry || entry->command == 0)
        return true;
    // A command holds two numbers: its kind in the low 16 bits and the item above them. "align
    // center" arrives as item 4, and 4 less kAlignLeft gives alignment 1.
    const int32_t sub = entry->command >> 16;
    if (menuContext == AM_MenuType_EditMenu &&
        (entry->command & 0xFFFF) == AM_EditMenuCmd_ControlSpecific && sub >= kAlignLeft &&
        sub <= kAlignRight)
    {
        // The alignment is set inside the callback, so the change runs under changeSavedField and
        // not before it. The lambda copies sub and uses this header directly.
        AM_View_EditMenu::changeSavedField(
            *this, "FontAlignment", fontAlignment,
            [this, sub] { setFontAlignment(static_cast<uint32_t>(sub - kAlignLeft)); });
        invalidate();
        return true;
    }
    if (menuContext == AM_MenuType_EditMenu && (entry->command & 0xFFFF) == kFontCommand &&
        sub == kFontSizeItem)
    {
        // The font control does the actual change, wrapped in changeSavedField because this header
        // saves its size under its own name. The callback returns nothing, so the result comes out
        // through this variable.
        bool handled = false;
        AM_View_EditMenu::changeSavedField(*this, "font size", fontSize,
                                           [&] {
                                               handled = AM_FontControl::handleMenuCommand(
                                                   point, menuContext, entryIndex, entry);
                                           });
        return handled;
    }
    return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// --------------------------------------------------------------- drawing

void AM_View_Header::drawTitle(AM_Context* context)
{
    // The title's strip is the header without the triangle's square, which is one headerHeight
    // wide at the side where the triangle stands.
    AM_Rect strip = {bounds.x, bounds.y, bounds.w, headerHeight};
    if (trianglePosition == kTriangleLeft)
        strip.x += headerHeight;
    else if (trianglePosition == kTriangleRight)
        strip.w -= headerHeight;
    // Copied before fontVOffset is added, so the clip does not move with the text. Its extra half
    // header height gives text that is shifted down some room below the strip.
    AM_Rect clip = strip;
    clip.h = kClipHeightFactor * headerHeight;
    // The width for abbreviating is taken in scaled units, with a tenth kept free: a strip 181
    // wide at scale 2 gives 362 * 0.9 = 325.8, so 325.
    const float available = std::floor(context->getScale() * strip.w * kTitleWidthFactor);
    // A resized header, another font size or text mode, or another editor
    // size abbreviates the title anew.
    const TextFit now = textFitFor(*context, strip.w, fontSize);
    // The shortened title is kept from one drawing to the next and is dropped here when the
    // conditions it was made for have changed. The new conditions are stored at once, so the next
    // drawing can reuse the result.
    if (now != displayTextFor)
    {
        displayText.clear();
        displayTextFor = now;
    }
    // A title no longer truncated shows whole: the shortening made while it
    // was goes with the mode.
    if (textTruncation == 0)
        displayText.clear();
    else if (displayText.empty())
        context->abbreviateLeft(displayText, text.c_str(), available);
    // An empty displayText means that no shortened form is in use, so the text is shown as it was
    // set.
    const std::string& shown = displayText.empty() ? text : displayText;
    strip.y += fontVOffset;
    // The clip is taken back after the text; otherwise it would also cut the triangle and the line
    // that draw paints next.
    context->pushClip();
    context->intersectClipRect(clip);
    context->drawText(shown.c_str(), strip, fontAlignment, fontVAlignment);
    context->popClip();
}

void AM_View_Header::draw(AM_Context* context)
{
    if (!context)
        return;
    // Must come before the background, which fills the bounds: a header opened or closed since the
    // last layout would otherwise be painted at its old height.
    updateHeight();
    // drawTitle passes this context on to fit and shorten the title, so font and size have to be
    // set before it runs.
    context->setFont(font);
    context->setFontSize(fontSize);
    const bool enabled = isValueEntryEnabled();
    AM_Graphic* background = getGraphic(kBackgroundGraphic);
    // The disabled picture is used only if there is one; otherwise a disabled header keeps the
    // ordinary one. The fill and the text colour below follow the same rule.
    if (!enabled && getGraphic(kBackgroundDisabledGraphic))
        background = getGraphic(kBackgroundDisabledGraphic);
    if (background)
        background->paintSimple(context, bounds, 1.0f);
    AM_Colour* fill = getColour(kBackground);
    if (!enabled && getColour(kBackgroundDisabled))
        fill = getColour(kBackgroundDisabled);
    // Painted after the picture, so where both are set the colour lies over it.
    if (fill)
    {
        context->setPaint(fill);
        context->fillRect(bounds);
    }
    // drawTitle sets no paint of its own and uses the one chosen here, so this has to come after
    // the fill. The fixed colour at the end keeps the title from taking over the fill's paint when
    // no text colour is set.
    if (!enabled && getColour(kTextDisabled))
        context->setPaint(getColour(kTextDisabled));
    else if (getColour(kText))
        context->setPaint(getColour(kText));
    else
        context->setColour(0x000000FFu);
    // Places the content once more, for a collapsed header too, where updateHeight returns before
    // it gets that far. Width and height stay as they are.
    if (AM_ViewControl* content = getContent())
    {
        AM_Rect r = *content->getRect();
        r.x = bounds.x;
        r.y = bounds.y + headerHeight;
        content->setRectDirect(r);
        // A LineFlow content is told to arrange itself again at each drawing, whether or not it
        // has moved.
        if (auto* flow = dynamic_cast<AM_Layout::LineFlow*>(content))
            flow->invalidateLayout();
    }
    drawTitle(context);
    AM_Rect square;
    // The picture follows the open state, the place follows trianglePosition. triangleSquare is
    // asked last and also decides whether there is a triangle at all.
    AM_Graphic* triangle = getGraphic(collapsed ? kTriangleDeflated : kTriangleEnflated);
    if (triangle && triangleSquare(square))
        triangle->paintSimple(context, square, 1.0f);
    if (AM_Colour* line = getColour(kLine))
    {
        context->setPaint(line);
        // The line lies inside the header, kLineRise above its lower edge: at y = 17 for a header
        // of 20 at the top. It is drawn last and so runs over the title and the triangle.
        const float y = bounds.y + headerHeight - kLineRise;
        context->drawLine({bounds.x, y}, {bounds.x + bounds.w, y}, 1.0f);
    }
}

// ------------------------------------------------------ script properties

void AM_View_Header::outputProperties(std::string* out)
{
    // The font control writes its part first; only then is out tested, so a null pointer reaches
    // that call as well.
    AM_FontControl::outputProperties(out);
    if (!out)
        return;
    // Names and texts stand between single quotes in the lines below, hence the call to
    // quotableText before they are put in.
    const std::string name = AM_STD::quotableText(getName());
    if (!text.empty())
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='labeltext' id='0' value='%s'",
                              name.c_str(), AM_STD::quotableText(text.c_str()).c_str());
    // A header starts truncating from the left, not at the property's
    // default: "none" is written too, or the skin read again truncates.
    static constexpr AM_InitialValue kInitialValues[] = {{"text truncation", 1.0f}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
    // The font control's descriptors, in their order: size, vertical
    // offset, alignment, vertical alignment; each under the name this
    // header reads it by.
    AM_View_Property fontDescriptors[iView_PropertyInterface::kMaxDescriptors];
    AM_FontControl::getPropertyDescriptors(fontDescriptors);
    // Matched to the descriptors by position alone, so the order must stay that of the font
    // control. setProperty compares against the same four names; a name changed here but not there
    // would no longer be read back.
    const char* const readBy[AM_FontControl::kPropertyCount] = {
        "displayTextSize", "displayTextVOffset", "labelTextAlignment", "labelTextVAlignment"};
    for (int32_t i = 0; i < AM_FontControl::kPropertyCount; ++i)
    {
        const AM_View_Property& d = fontDescriptors[i];
        // The descriptor holds an untyped pointer, so its type decides how the field is read.
        // Whole numbers pass through a float for the comparison and are turned back when written.
        const bool real = d.type == AM_PropertyType::kFloat;
        const float value = real ? *static_cast<const float*>(d.value)
                                 : static_cast<float>(*static_cast<const int32_t*>(d.value));
        // A setting at its default writes no line. Otherwise a size of 12.5 is written as '12.50'
        // and an alignment of 2 as '2'.
        if (value == d.defaultValue)
            continue;
        if (real)
            AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='%s' id='0' value='%.2f'",
                                  name.c_str(), readBy[i], value);
        else
            AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='%s' id='0' value='%d'",
                                  name.c_str(), readBy[i], static_cast<int32_t>(value));
    }
}

void AM_View_Header::cloned(AM_ViewControl* copy)
{
    AM_FontControl::cloned(copy);
    // A copy of another type gets only what the font control does. The text and the header height
    // are not among the three properties this class describes, so they are handed over here;
    // setText also clears the copy's shortened title.
    if (auto* other = dynamic_cast<AM_View_Header*>(copy))
    {
        other->setText(text.c_str());
        other->headerHeight = headerHeight;
    }
}

// Fills three entries that point straight at this header's fields, so they are valid only as long
// as the header lives. The caller's array needs room for these and for what addProperties appends
// after them.
int32_t AM_View_Header::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    d[0] = {kInteger, "text truncation", kTruncationNames, &textTruncation, 0, 1, 0, 1};
    d[1] = {kInteger, "render style", kRenderStyleNames, &renderStyle, 0, 1, 0, 1};
    d[2] = {kInteger, "triangle position", kTriangleNames, &trianglePosition, 0, 2, 0, 1};
    // Both numbers 3 stand for the entries above: the first counts them, the second says where the
    // added ones start. A further entry changes both.
    return 3 + addProperties(d + 3);
}

void AM_View_Header::setProperty(const char* name, int32_t id, const char* value)
{
    // The font control sees each property first, including the ones handled below and calls with a
    // null name or value.
    AM_FontControl::setProperty(name, id, value);
    if (!name || !value)
        return;
    int32_t number = 0;
    float real = 0.0f;
    // The value is tried both ways before the name is known: "12" is readable as either, "12.5"
    // only as a float, and a word as neither. The results count only for the names that ask for
    // them.
    const bool isInt = readNumber(value, number);
    const bool isFloat = readNumber(value, real);
    // Handled before the number checks, since a title may be any text. The shortened form is
    // cleared along with it, as in setText, but no redraw is asked for here.
    if (std::strcmp(name, "labeltext") == 0)
    {
        text = value;
        displayText.clear();
        return;
    }
    const bool wantsInt = std::strcmp(name, "labelTextAlignment") == 0 ||
                          std::strcmp(name, "labelTextVAlignment") == 0;
    const bool wantsFloat =
        std::strcmp(name, "displayTextSize") == 0 || std::strcmp(name, "displayTextVOffset") == 0;
    // A value that does not fit the named setting is logged and leaves that setting as it was, so
    // a "labelTextAlignment" of "left" or "1.5" does not become 0. Names this header does not know
    // pass through without a message.
    if ((wantsInt && !isInt) || (wantsFloat && !isFloat))
    {
        AM_STD::log("%s: unreadable %s '%s' ignored\n", getName(), name, value);
        return;
    }
    // The numbers go through the font control's setters rather than into the fields. The names are
    // the four that outputProperties writes, so a saved header is read back here.
    if (std::strcmp(name, "labelTextAlignment") == 0)
        setFontAlignment(static_cast<uint32_t>(number));
    else if (std::strcmp(name, "labelTextVAlignment") == 0)
        setFontVAlignment(static_cast<uint32_t>(number));
    else if (std::strcmp(name, "displayTextSize") == 0)
        setFontSize(real);
    else if (std::strcmp(name, "displayTextVOffset") == 0)
        setFontVOffset(real);
}
