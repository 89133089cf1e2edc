// The tag panel: properties, scrolling, drawing and the builders of the
// headers, flows and tag buttons its owners share.
#include "AM_View/Controls/AM_View_TagPanel.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_Header.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{

// Marks the content stack in makeContent, which is rebuilt at run time and so has no place in a
// saved skin.
constexpr uint32_t kNotEditable = AM_ViewKind::kNotSaved;
// The position in the list is the property's value: 0 is left, 1 center, 2 right. The closing
// empty string lies outside the 0 to 2 range of the descriptors.
const AM_PropertyName kAlignNames[] = {"left", "center", "right", ""};
const AM_PropertyName kTriangleNames[] = {"none", "left", "right", ""};

} // namespace

// Registers for the window's ticks only if the view manager is an AM_AGG_ViewMan. With another
// kind, or null, the panel exists but is not called by the tick.
AM_View_TagPanel::AM_View_TagPanel(AM_ViewMan* viewMan, const AM_Rect& rect, const Slots& slots)
    : AM_ViewControl(viewMan, rect), slots(slots)
{
    scrollBar.step = scrollBarWidth;
    if (auto* window = dynamic_cast<AM_AGG_ViewMan*>(viewMan))
        window->addEnflateListener(this);
}

// Undoes the registration made in the constructor, so getViewMan() must still give the same
// manager here.
AM_View_TagPanel::~AM_View_TagPanel()
{
    // The tick must not reach the panel while its children go.
    if (auto* window = dynamic_cast<AM_AGG_ViewMan*>(getViewMan()))
        window->removeEnflateListener(this);
}

// False without a view manager or drawing context. In that state tagTextWidth can only return the
// margins, so buttons made then would be too narrow.
bool AM_View_TagPanel::drawingReady() const
{
    AM_ViewMan* viewMan = getViewMan();
    return viewMan && viewMan->getDrawingContext() != nullptr;
}

// Writes 14 descriptors from d[0] on and returns that count. There is no bounds check, so the
// caller's array must have room. The descriptors point at this panel's members and are valid only
// while it lives.
int32_t AM_View_TagPanel::addTagPanelProperties(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    int32_t n = 0;
    d[n++] = {kFloat, "layout line height", nullptr, &layoutLineHeight, 0, 99, 16, 1};
    d[n++] = {kFloat, "tag item spacing", nullptr, &tagItemSpacing, 0, 99, 4, 1};
    d[n++] = {kFloat, "tag item height", nullptr, &tagItemHeight, 0, 99, 14, 1};
    d[n++] = {kFloat, "tag text marginH", nullptr, &tagTextMarginH, 0, 99, 2, 1};
    d[n++] = {kFloat, "tag text marginV", nullptr, &tagTextMarginV, 0, 99, 2, 1};
    d[n++] = {kFloat, "tag font size", nullptr, &tagFontSize, 0, 99, 9, 1};
    d[n++] = {kFloat, "tag font v offset", nullptr, &tagFontVOffset, -50, 50, -2, 1};
    d[n++] = {kFloat, "tag separator line size", nullptr, &tagSeparatorLineSize, 0, 99, 1, 1};
    d[n++] = {kInteger, "tag separator line align", kAlignNames, &tagLineAlign, 0, 2, 0, 1};
    d[n++] = {kInteger, "header alignment", kAlignNames, &headerAlignment, 0, 2, 0, 1};
    d[n++] = {
        kInteger, "header triangle position", kTriangleNames, &headerTrianglePosition, 0, 2, 0, 1};
    d[n++] = {kFloat, "header font size", nullptr, &headerFontSize, 0, 99, 10, 1};
    d[n++] = {kFloat, "header font v offset", nullptr, &headerFontVOffset, -50, 50, -2, 1};
    d[n++] = {kFloat, "header line size", nullptr, &headerLineSize, 0, 99, 1, 1};
    return n;
}

// The derived class's own properties follow directly after the shared ones, and the sum tells the
// caller how many entries were filled.
int32_t AM_View_TagPanel::getPropertyDescriptors(AM_View_Property* d)
{
    const int32_t n = addTagPanelProperties(d);
    return n + addProperties(d + n);
}

// Only marks the layouts as stale and asks for a repaint; the layout itself is done at the start
// of the next paintTree. Without content only the repaint remains.
void AM_View_TagPanel::relayout()
{
    if (content)
        forEachViewControl(content,
                           [](AM_ViewControl* control)
                           {
                               if (auto* layout = dynamic_cast<AM_Layout::Base*>(control))
                                   layout->invalidateLayout();
                           });
    invalidate();
}

// ------------------------------------------------------- the delegates

void AM_View_TagPanel::doubleClick(AM_StateButton::Control* control, const AM_Point& point,
                                   uint32_t modifiers)
{
    (void)control;
    (void)point;
    (void)modifiers;
}

bool AM_View_TagPanel::mouseDown(AM_StateButton::Control* control, const AM_Point& point,
                                 uint32_t modifiers)
{
    (void)control;
    (void)point;
    (void)modifiers;
    return false;
}

void AM_View_TagPanel::mouseDrag(AM_StateButton::Control* control, const AM_Point& point)
{
    (void)control;
    (void)point;
}

void AM_View_TagPanel::mouseUp(AM_StateButton::Control* control, const AM_Point& point)
{
    (void)control;
    (void)point;
}

bool AM_View_TagPanel::handlePress(AM_ViewControl* control, const AM_Point& point,
                                   uint32_t modifiers, bool& result)
{
    (void)control;
    (void)point;
    (void)modifiers;
    (void)result;
    // Reports the press as not handled and leaves result unwritten.
    return false;
}

// ------------------------------------------------ scrolling and drawing

void AM_View_TagPanel::resetContentRect()
{
    // Leaves a strip for the scroll bar at the right edge: bounds 200 wide with a bar of 12 give
    // content 188 wide.
    contentRect = {bounds.x, bounds.y, bounds.w - scrollBarWidth, bounds.h};
}

void AM_View_TagPanel::updateScrollGeometry()
{
    scrollBar.frame = {bounds.x + bounds.w - scrollBarWidth, bounds.y, scrollBarWidth, bounds.h};
    // The track is inset by 2.5 on each side, hence 5 less in width and height. Its height is the
    // visible length that draw() compares the content with.
    scrollBar.track = {scrollBar.frame.x + 2.5f, scrollBar.frame.y + 2.5f, scrollBar.frame.w - 5.0f,
                       scrollBar.frame.h - 5.0f};
    scrollBar.step = scrollBarWidth;
    scrollBar.thumbDirty = 1;
}

// Lays out at once instead of waiting for a paint, so a freshly built tree has its sizes right
// away.
void AM_View_TagPanel::layoutContent()
{
    AM_ViewMan* viewMan = getViewMan();
    if (content && viewMan)
        content->performLayout(viewMan->getDrawingContext(), bounds);
}

bool AM_View_TagPanel::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    bool thumbHit = false;
    const bool moved = scrollBar.mouseDown(point, thumbHit);
    if (moved)
        invalidate();
    // Grabbing the thumb claims the click even though nothing has moved yet, because the drag that
    // follows needs it. A repaint is asked for only when the offset changed.
    return thumbHit || moved;
}

void AM_View_TagPanel::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // dragStart is set only during a thumb drag, so other drags over the panel do not scroll.
    if (scrollBar.dragStart && scrollBar.mouseDrag(point))
        invalidate();
}

void AM_View_TagPanel::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (!scrollBar.dragStart)
        return;
    // The release point counts as the last drag step and is applied before dragStart is cleared,
    // so the drag is still active while it is handled.
    const bool moved = scrollBar.mouseDrag(point);
    scrollBar.dragStart.reset();
    if (moved)
        invalidate();
}

void AM_View_TagPanel::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    // Changes the offset only; the content itself is moved by the next draw().
    if (scrollBar.mouseWheel(delta))
        invalidate();
}

// Expects content to exist; draw() has checked that before it calls.
void AM_View_TagPanel::relocateContent()
{
    content->relocate();
}

// Brings the scroll state up to date, then paints the background and the bar. The order matters:
// rectangle first, then content length and offset, and last the content's position, which depends
// on both.
void AM_View_TagPanel::draw(AM_Context* context)
{
    if (!content || !context)
        return;
    // Comparing with the stored rectangle catches any change of bounds or bar width, whoever made
    // it, without a separate resize call.
    const AM_Rect wanted{bounds.x, bounds.y, bounds.w - scrollBarWidth, bounds.h};
    if (wanted.x != contentRect.x || wanted.y != contentRect.y || wanted.w != contentRect.w ||
        wanted.h != contentRect.h)
    {
        contentRect = wanted;
        updateScrollGeometry();
        relayout();
    }
    const float height = content->getRect()->h;
    if (height != scrollBar.contentLength)
    {
        scrollBar.contentLength = height;
        scrollBar.thumbDirty = 1;
        // Keeps the end of the content from rising above the bottom of the track. With a track of
        // 100 and an offset of 200, content shrinking to 250 leaves only 50 in view, so the offset
        // becomes 150. Content of 80 gives 0.
        if (scrollBar.track.h >= height - scrollBar.offset)
            scrollBar.offset = std::max(0.0f, height - scrollBar.track.h);
    }
    // Scrolling down moves the content up: a top of 10 and an offset of 30 put it at -20. Only the
    // difference to its present position is applied, so repeated draws do not add up.
    const float y = contentRect.y - scrollBar.offset;
    if (content->getRect()->y != y)
    {
        content->moveBy(0.0f, y - content->getRect()->y, false, false);
        relocateContent();
    }
    // The background is painted for the full bounds but cut to the content area. The clip is
    // removed before the bar is drawn, since the bar lies outside that area and would otherwise
    // vanish.
    context->pushClip();
    context->intersectClipRect(contentRect);
    if (AM_Graphic* background = getGraphic(kBackgroundGraphicSlot))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Colour* fill = getColour(kBackgroundColour))
    {
        context->setPaint(fill);
        context->fillRect(contentRect);
    }
    context->popClip();
    scrollBar.draw(context, getColour(slots.scrollbarBackground), getColour(slots.scrollbarFrame),
                   getColour(slots.scrollbarHandle));
}

void AM_View_TagPanel::paintTree(AM_Context* context, const AM_Rect& dirty, bool drawControls,
                                 bool decorations, bool siblings)
{
    // Settles stale layouts before anything is painted, so that the content height is current when
    // draw() adjusts the scroll bar.
    if (content && context)
        content->performLayout(context, bounds);
    if (context)
    {
        // Scrolled content reaches beyond the panel, so the whole tree is clipped to its bounds.
        // Push and pop depend on the same test and must stay paired.
        context->pushClip();
        context->intersectClipRect(bounds);
    }
    AM_ViewControl::paintTree(context, dirty, drawControls, decorations, siblings);
    if (context)
        context->popClip();
}

// ---------------------------------------------------------------- builders

void AM_View_TagPanel::dropContent()
{
    if (!content)
        return;
    // Unlinked first, so that the parent does not keep a deleted child. Pointers a derived class
    // holds into the tree are dangling afterwards and must be cleared by it.
    content->unlink();
    delete content;
    content = nullptr;
}

// Overwrites the content pointer, so call dropContent() first when a tree exists. The content
// rectangle is reset before use because headers and flows made later take their width from it.
void AM_View_TagPanel::makeContent(float spacing)
{
    resetContentRect();
    content = new AM_Layout::Stack(getViewMan(), contentRect);
    content->addKind(kNotEditable);
    content->setSpacing(spacing);
    content->setFitToContent(true);
    addChild(content, kAllLayers, false);
}

AM_View_Header* AM_View_TagPanel::makeSectionHeader(const std::string& title)
{
    auto* header = new AM_View_Header(
        getViewMan(), {contentRect.x, contentRect.y, contentRect.w, layoutLineHeight});
    header->setStateFlags(0);
    std::string upper = title;
    // Upper-cases byte by byte. The cast to unsigned char is required, as std::toupper is
    // undefined for negative values, which a char above 127 can be.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    header->setText(upper.c_str());
    header->setColour(getColour(kHeaderBackgroundColour), AM_View_Header::kBackground);
    header->setColour(getColour(kHeaderTextColour), AM_View_Header::kText);
    header->setColour(getColour(kHeaderLineColour), AM_View_Header::kLine);
    header->setGraphic(getGraphic(slots.triangleOpenGraphic), AM_View_Header::kTriangleEnflated);
    header->setGraphic(getGraphic(slots.triangleClosedGraphic), AM_View_Header::kTriangleDeflated);
    header->setFontAlignment(static_cast<uint32_t>(headerAlignment));
    header->setFontSize(headerFontSize);
    header->setFontVOffset(headerFontVOffset);
    header->trianglePosition = headerTrianglePosition;
    // Makes the panel hear when the section is folded or opened, which changes the height of the
    // content.
    header->enflateListener = this;
    return header;
}

// Starts with no height, as the items are added later. The base name gets a suffix, so "Features"
// becomes "Features-LineFlow".
AM_Layout::LineFlow* AM_View_TagPanel::makeTagFlow(const std::string& baseName)
{
    auto* flow = new AM_Layout::LineFlow(getViewMan(), {bounds.x, bounds.y, contentRect.w, 0});
    flow->setStateFlags(0);
    flow->setName((baseName + "-LineFlow").c_str());
    flow->setItemSpacing(tagItemSpacing);
    flow->setAlignLine(static_cast<uint32_t>(tagLineAlign));
    return flow;
}

// Sets only handlers, insets and font. The inset and font size must be the ones tagTextWidth uses,
// or the text would no longer fit the button.
void AM_View_TagPanel::styleTagButton(AM_StateButton::Control& button)
{
    button.mouseHandler = this;
    button.pressHandler = this;
    button.textInsetX = tagTextMarginH;
    button.textInsetY = tagTextMarginV;
    button.setFontVOffset(tagFontVOffset);
    button.setFontSize(tagFontSize);
}

// Without a drawing context the text counts as 0 and only the two margins are returned. The
// context keeps the font size and text mode set here.
float AM_View_TagPanel::tagTextWidth(const std::string& text) const
{
    float width = 0.0f;
    AM_ViewMan* viewMan = getViewMan();
    if (AM_AGG_Context* context = viewMan ? viewMan->getDrawingContext() : nullptr)
    {
        // The button is laid out in skin units and drawn at the editor's
        // scale, so the width is taken in skin units, not in the pixels the
        // context measures. Outlines and bitmaps advance differently: a
        // button made before the window's first draw (the tag filter's, as
        // the editor opens) is measured in the mode the window draws in,
        // not in the context's initial one.
        context->setOutlineText(viewMan->isTextAntialiased());
        context->setFontSize(tagFontSize);
        // Rounded up so the text is not cut: 30.3 becomes 31, and margins of 2 make the result 35.
        width = std::ceil(context->textWidth(text));
    }
    return width + 2.0f * tagTextMarginH;
}
