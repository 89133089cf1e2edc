// The preferences list: its properties, geometry, drawing, scrolling and
// mouse handling. The content (groups, names, values, choices) is in
// AM_View_PreferencesMenuGroups.cpp.
#include "AM_View/Controls/AM_View_PreferencesMenu.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "ObjectLibrary/AM_Preferences.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Lays out, draws and scrolls a list of foldable groups of preferences, and turns mouse input into
// scrolling, folding or a value popup. Each draw() first runs layout() and clampScroll(), then
// walks the groups from the top and records on its way the value cells, the expand buttons and the
// scrollbar's measures. Presses and drags are tested against those records, so they act on the
// list as it was last drawn. scrollOffset links the two sides: it is zero at the top and grows
// negative as the list moves up. The four sizes here are shared by all lists.
float AM_View_PreferencesMenu::gapYRow = 5.0f;
float AM_View_PreferencesMenu::gapXColumn = 10.0f;
float AM_View_PreferencesMenu::headerHeight = 15.0f;
// Zero until the first layout() derives it from the font size and gapYRow. It then holds the value
// of the list laid out last, so draw() runs its own layout() before it measures rows.
float AM_View_PreferencesMenu::rowHeight = 0.0f;

namespace
{

// The position of a name is its slot number, which the enum below repeats, and the constructor
// passes the count 10. A new name goes at the end, with both changed along with it; the graphics
// table follows the same rule.
const AM_SlotName kColours[] = {"Background",           "Border",           "Text",
                                "BackgroundScrollPane", "BorderScrollPane", "ScrollbarBG",
                                "ScrollbarHandle",      "HeaderTextColour", "HeaderColour",
                                "PropertyNameColour"};
enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kText = 2,
    kPaneBackground = 3,
    kPaneBorder = 4,
    kScrollbarBackground = 5,
    kScrollbarHandle = 6,
    kHeaderText = 7,
    kHeaderFill = 8,
    kPropertyName = 9,
};
const AM_SlotName kGraphics[] = {"ScrollUp", "ScrollDown", "Expand"};
enum Graphic : int32_t
{
    kScrollUp = 0,
    kScrollDown = 1,
    kExpand = 2,
};

float truncated(float v)
{
    return std::trunc(v);
}

bool inside(const AM_Rect& r, const AM_Point& p)
{
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

// The colour of the slot, else the skin's named colour.
AM_Colour* colourOr(const AM_ViewControl& control, int32_t slot, const char* fallback)
{
    if (AM_Colour* colour = control.getColour(slot))
        return colour;
    AM_ViewMan* viewMan = control.getViewMan();
    return viewMan ? viewMan->findColour(fallback) : nullptr;
}

} // namespace

AM_View_PreferencesMenu::AM_View_PreferencesMenu(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "PreferencesMenu", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 10, kColours, 3, kGraphics, false);
    layout();
}

AM_View_PreferencesMenu::~AM_View_PreferencesMenu() = default;

AM_ViewControl* AM_View_PreferencesMenu::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_PreferencesMenu(viewMan, rect);
}

// -------------------------------------------------------------- properties

int32_t AM_View_PreferencesMenu::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    static const AM_PropertyName kSwitch[] = {"Off", "On", ""};
    // The descriptor below points at this copy, refreshed on each call, so a write through it
    // leaves the class-wide headerHeight as it is.
    headerHeightProperty = headerHeight;
    // The base class fills the front of the array and its count is where this list goes on, so the
    // caller's array needs room for the base's entries and the 22 added here.
    int32_t n = AM_FontControl::getPropertyDescriptors(d);
    // After the pointer come the lowest value, the highest, the reset value and the step. A reset
    // value can differ from the starting one: propertyNameOffsetX starts at 10 and resets to 100.
    d[n++] = {kFloat, "headerWidth", nullptr, &headerWidth, 1, 400, 200, 1};
    d[n++] = {kFloat, "headerFontSize", nullptr, &headerFontSize, 10, 50, 10, 1};
    d[n++] = {kFloat, "headerHeight", nullptr, &headerHeightProperty, 10, 70, 10, 1};
    d[n++] = {kInteger, "padding", nullptr, &padding, 1, 30, 1, 1};
    d[n++] = {kInteger, "headerTextVOffset", nullptr, &headerTextVOffset, -30, 30, 0, 1};
    d[n++] = {kInteger, "nameTextAlignment", nullptr, &nameTextAlignment, 0, 2, 1, 1};
    d[n++] = {kInteger, "headerTextAlignment", nullptr, &headerTextAlignment, 0, 2, 1, 1};
    d[n++] = {kInteger, "valueTextAlignment", nullptr, &valueTextAlignment, 0, 2, 1, 1};
    // This pointer and the next lead to class-wide sizes: a write through either changes the
    // spacing of every list.
    d[n++] = {kFloat, "gapYRow", nullptr, &gapYRow, 1, 50, 10, 1};
    d[n++] = {kFloat, "gapXColumn", nullptr, &gapXColumn, 1, 100, 10, 1};
    d[n++] = {kFloat, "rowHeightFactor", nullptr, &rowHeightFactor, 1, 10, 1.2f, 0.1f};
    d[n++] = {kFloat, "propertyNameOffsetX", nullptr, &propertyNameOffsetX, 1, 300, 100, 1};
    d[n++] = {kFloat, "valueWidth", nullptr, &valueWidth, 1, 300, 100, 1};
    d[n++] = {kFloat, "propertyNameWidth", nullptr, &propertyNameWidth, 1, 300, 100, 1};
    d[n++] = {kFloat, "scrollbarOffsetX", nullptr, &scrollbarOffsetX, 1, 100, 10, 1};
    d[n++] = {kFloat, "scrollbarWidth", nullptr, &scrollbarWidth, 1, 100, 15, 1};
    d[n++] = {kFloat, "expandButtonSizeFactor", nullptr, &expandButtonSizeFactor, 0.1f, 1, 0.8f,
              0.1f};
    d[n++] = {kFloat, "scrollSpeed", nullptr, &scrollSpeed, 1, 100, 1, 1};
    d[n++] = {kInteger, "showExpandButtons", kSwitch, &showExpandButtons, 0, 1, 0, 1};
    d[n++] = {kFloat, "HLUnderscoreLength", nullptr, &underscoreLength, 0, 300, 0, 1};
    d[n++] = {kFloat, "HLUnderscoreOffsetY", nullptr, &underscoreOffsetY, -50, 50, 0, 1};
    d[n++] = {kFloat, "HLUnderscoreWidth", nullptr, &underscoreWidth, 1, 10, 2, 0.1f};
    return n;
}

void AM_View_PreferencesMenu::setProperty(const char* name, int32_t id, const char* value)
{
    if (!name || !value)
        return;
    static const char* const kListProperties[] = {"AddToGroup", "PreferenceDisplayName",
                                                  "ValueDisplayName", "AddToGroupIgnoreList",
                                                  "AddToPreferenceIgnoreList"};
    for (const char* list : kListProperties)
        if (std::strcmp(name, list) == 0)
        {
            // No layout follows, and the groups already built stay as they are until buildGroups()
            // runs again.
            readListProperty(name, value);
            return;
        }
    int32_t number = 0;
    float size = 0.0f;
    // A value that is not a number fails its test and the chain runs on, so it ends at the base
    // class under the same name. The name headerHeight is dropped at the end of the chain, which
    // leaves the class-wide height unchanged.
    if (std::strcmp(name, "displayTextAlignment") == 0 && SScanf(value, "%d", &number) == 1)
        setFontAlignment(static_cast<uint32_t>(number));
    else if (std::strcmp(name, "displayTextVAlignment") == 0 && SScanf(value, "%d", &number) == 1)
        setFontVAlignment(static_cast<uint32_t>(number));
    else if (std::strcmp(name, "displayTextSize") == 0 && SScanf(value, "%f", &size) == 1)
        displayTextSize = size;
    else if (std::strcmp(name, "headerHeight") != 0)
        AM_FontControl::setProperty(name, id, value);
    // Alignments above 2 become 2.
    nameTextAlignment = std::clamp(nameTextAlignment, 0, 2);
    headerTextAlignment = std::clamp(headerTextAlignment, 0, 2);
    valueTextAlignment = std::clamp(valueTextAlignment, 0, 2);
    layout();
    invalidate();
}

void AM_View_PreferencesMenu::outputProperties(std::string* out)
{
    if (!out)
        return;
    AM_FontControl::outputProperties(out);
    // These start at other values than their properties' defaults: the
    // defaults set in the inspector are written too, or the skin read again
    // would give the starting values.
    static constexpr AM_InitialValue kInitialValues[] = {{"propertyNameOffsetX", 10.0f},
                                                         {"scrollbarOffsetX", 0.0f},
                                                         {"expandButtonSizeFactor", 1.0f},
                                                         {"scrollSpeed", 10.0f}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
    const std::string control = getName();
    // These six are always written; the generic writer has written those
    // that differ from their reset values already.
    const struct
    {
        const char* name;
        int32_t value;
        int32_t reset;
    } always[] = {{"nameTextAlignment", nameTextAlignment, 1},
                  {"headerTextAlignment", headerTextAlignment, 1},
                  {"valueTextAlignment", valueTextAlignment, 1},
                  {"padding", padding, 1},
                  {"headerTextVOffset", headerTextVOffset, 0},
                  {"showExpandButtons", showExpandButtons, 0}};
    char line[256];
    // Taking just the values equal to their reset value avoids a second line for the same
    // property: padding 1 is written here, padding 4 was written by the base class already.
    for (const auto& item : always)
        if (item.value == item.reset)
        {
            AM_STD::sprintv(line, "\nPROPERTY control='%s' name='%s' id='0' value='%d'",
                            control.c_str(), item.name, item.value);
            *out += line;
        }
    auto write = [&](const char* name, const std::string& value)
    {
        *out +=
            "\nPROPERTY control='" + control + "' name='" + name + "' id='0' value='" + value + "'";
    };
    // The skin's definitions are written, not the groups on show, so a group that buildGroups()
    // made for an unclaimed section stays out. The order is kept, since it decides the order of
    // the groups when the lines are read again.
    for (const auto& definition : groupDefinitions)
        for (const std::string& member : definition->members)
            write("AddToGroup", member + "->" + definition->name);
    for (const DisplayName& entry : displayNames)
        write("PreferenceDisplayName", entry.key + "->" + entry.name);
    for (const ValueDisplayName& entry : valueDisplayNames)
        write("ValueDisplayName", entry.key + ":" + entry.value + "->" + entry.text);
    for (const std::string& section : groupIgnoreList)
        write("AddToGroupIgnoreList", section);
    // Once buildGroups() has run, this list also holds the built-in hidden keys, so they are
    // written along with the skin's own.
    for (const std::string& key : preferenceIgnoreList)
        write("AddToPreferenceIgnoreList", key);
}

void AM_View_PreferencesMenu::copyDisplaySettings(AM_View_PreferencesMenu& other) const
{
    other.displayInteger1 = displayInteger1;
    other.displayInteger2 = displayInteger2;
    other.displayTextSize = displayTextSize;
}

// ---------------------------------------------------------------- geometry

void AM_View_PreferencesMenu::layout()
{
    // The width follows from the parts: the starting values give 200 + 0 + 15 + 2 * 1 = 217, and
    // the result is at least 100. The height stays what it was set to.
    bounds.w = std::max(100.0f, headerWidth + scrollbarOffsetX + scrollbarWidth +
                                    2.0f * static_cast<float>(padding));
    controlHeight = bounds.h;
    scrollPane = {bounds.x + static_cast<float>(padding), bounds.y + 1.0f, headerWidth,
                  bounds.h - 2.0f};
    // The distance from row to row, gap included: font size 10 with factor 1.2 and gap 5 gives 17.
    // drawRow() uses the 12 without the gap for the cell itself.
    rowHeight = rowHeightFactor * rowFontSize() + gapYRow;
}

int32_t AM_View_PreferencesMenu::contentHeight() const
{
    // Each term is cut to a whole number, much as draw() truncates its positions. One open group
    // of three rows with gap 5, header 15 and row height 17 gives 5 + 20 + 51 + 2 = 78.
    int32_t height = static_cast<int32_t>(gapYRow);
    for (const auto& group : groups)
    {
        height += static_cast<int32_t>(headerHeight + gapYRow);
        if (group->expanded)
            height += static_cast<int32_t>(static_cast<float>(group->rows.size()) * rowHeight);
        height += static_cast<int32_t>(gapYRow / 2.0f);
    }
    return height;
}

void AM_View_PreferencesMenu::clampScroll()
{
    if (scrollOffset > 0.0f)
        scrollOffset = 0.0f;
    // The list may move up by the part that does not fit: content 400 in a pane of 198 allows down
    // to -202. Content that fits gives 0, which holds the list at the top.
    const float lowest = -std::max(0.0f, static_cast<float>(contentHeight()) - scrollPane.h);
    if (scrollOffset < lowest)
        scrollOffset = lowest;
}

// ----------------------------------------------------------------- drawing

void AM_View_PreferencesMenu::drawHeader(AM_Context* context, PreferencesMenuGroup& group, float x,
                                         float y, float w)
{
    AM_Colour* text = colourOr(*this, kHeaderText, "black");
    AM_Colour* fill = colourOr(*this, kHeaderFill, "white");
    AM_Colour* border = colourOr(*this, kBorder, "black");
    const float X = bounds.x, Y = bounds.y;
    context->pushClip();
    context->setFontSize(headerFontSize);
    // The half-unit inset centres a one-wide frame line so that it covers one full unit: a header
    // at 1 with width 200 is framed exactly from 1 to 201.
    const AM_Rect r{X + x + 0.5f, Y + y + 0.5f, w - 1.0f, headerHeight - 1.0f};
    if (fill)
    {
        context->setPaint(fill);
        context->fillRect({r.x + 0.5f, r.y + 0.5f, r.w - 1.0f, r.h - 1.0f});
    }
    if (border)
    {
        context->setPaint(border);
        context->frameRect(r, 1.0f);
    }
    AM_Rect box{X + x, Y + y + static_cast<float>(headerTextVOffset), w, headerHeight};
    if (headerTextAlignment == 0)
        box.x += headerFontSize / 2.0f;
    if (text)
        context->setPaint(text);
    context->setFont(getFont());
    context->drawText(group.name.c_str(), box, headerTextAlignment, 1);
    if (underscoreLength > 0.0f)
        context->drawLine({box.x, r.y + r.h + underscoreOffsetY},
                          {box.x + underscoreLength, r.y + r.h + underscoreOffsetY},
                          underscoreWidth);
    context->popClip();
    if (showExpandButtons != 0)
    {
        // The button is a square centred in the header's height at its right end: height 15 and
        // factor 0.8 give a side of 12 and a margin of 1.5.
        const float s = headerHeight * expandButtonSizeFactor;
        const float m = (headerHeight - s) / 2.0f;
        // Kept in window coordinates for mouseDown(), which tests the unconverted point against
        // it.
        group.expandButton = {X + x + w - headerHeight + m, Y + y + m, s, s};
        if (text)
            context->setPaint(text);
        context->frameRect(
            {group.expandButton.x + 0.5f, group.expandButton.y + 0.5f, s - 1.0f, s - 1.0f}, 1.0f);
        if (AM_Graphic* expand = getGraphic(kExpand))
            expand->paintSimple(context, group.expandButton, 1.0f);
    }
}

void AM_View_PreferencesMenu::drawRow(AM_Context* context, AM_PrefRec& record, float y, bool advice)
{
    const float X = bounds.x, Y = bounds.y, size = rowFontSize();
    context->setFontSize(size);
    context->setFont(getFont());
    std::string name = shownName(record);
    if (advice)
        name = "* " + name;
    AM_Rect nameBox{X + static_cast<float>(padding) + propertyNameOffsetX, Y + y + getFontVOffset(),
                    propertyNameWidth, size * 1.1f};
    if (nameTextAlignment == 0)
        nameBox.x += size / 2.0f;
    if (AM_Colour* colour = colourOr(*this, kPropertyName, "white"))
        context->setPaint(colour);
    context->drawText(name.c_str(), nameBox, nameTextAlignment, 1);
    AM_ViewMan* viewMan = getViewMan();
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0 && viewMan)
        if (AM_Colour* red = viewMan->findColour("red"))
        {
            context->pushClip();
            context->setPaint(red);
            context->frameRect({X + static_cast<float>(padding) + propertyNameOffsetX + 0.5f,
                                Y + y + 0.5f, propertyNameWidth - 1.0f,
                                rowHeightFactor * size - 1.0f},
                               1.0f);
            context->popClip();
        }
    // Other records get their name alone: with no cell recorded for them, a click on the row opens
    // nothing.
    if (record.ui.displayKind != 2 || !record.ui.options || record.ui.optionCount == 0)
        return;
    // Counted from the control's left edge: offset 10, name width 100, column gap 10 and padding 1
    // put the value at 121.
    const float x =
        propertyNameOffsetX + propertyNameWidth + gapXColumn + static_cast<float>(padding);
    const AM_Rect r{X + x + 0.5f, Y + y + 0.5f, valueWidth - 1.0f, rowHeightFactor * size - 1.0f};
    if (AM_Colour* background = getColour(kBackground))
    {
        context->setPaint(background);
        context->fillRect({r.x + 0.5f, r.y + 0.5f, r.w - 1.0f, r.h - 1.0f});
    }
    if (AM_Colour* border = colourOr(*this, kBorder, "black"))
    {
        context->setPaint(border);
        context->frameRect(r, 1.0f);
    }
    AM_Rect valueBox{X + x, Y + y + getFontVOffset(), valueWidth, size * 1.1f};
    if (valueTextAlignment == 0)
        valueBox.x += size / 2.0f;
    if (AM_Colour* text = colourOr(*this, kText, "red"))
        context->setPaint(text);
    context->drawText(valueText(record).c_str(), valueBox, valueTextAlignment, 1);
    // Kept relative to the control and one unit larger on each side than the drawn cell. The
    // record is pointed to, not owned, so a cell must not be used after the store has dropped its
    // record.
    valueCells.push_back(
        {{x - 1.0f, y - 1.0f, valueWidth + 2.0f, rowHeightFactor * size + 2.0f}, &record});
}

void AM_View_PreferencesMenu::drawScrollbar(AM_Context* context, float x, float y)
{
    const float X = bounds.x, Y = bounds.y, w = scrollbarWidth, H = controlHeight;
    AM_Colour* border = colourOr(*this, kBorder, "black");
    const AM_Rect up{X + x + 0.5f, Y + y + 0.5f, w - 1.0f, w - 1.0f};
    if (border)
    {
        context->setPaint(border);
        context->frameRect(up, 1.0f);
    }
    if (AM_Graphic* graphic = getGraphic(kScrollUp))
        graphic->paintSimple(context, up, 1.0f);
    // The track leaves 1.2 button widths free at either end: width 15 and height 200 put it at 18
    // with a length of 164. mouseDown() and mouseDrag() read both values relative to the control.
    trackTop = y + 1.2f * w;
    trackHeight = H - 2.4f * w;
    const AM_Rect track{X + x + 1.0f, Y + trackTop + 1.0f, w - 2.0f, trackHeight - 2.0f};
    if (AM_Colour* background = getColour(kScrollbarBackground))
    {
        context->setPaint(background);
        context->fillRect(track);
    }
    if (border)
    {
        context->setPaint(border);
        context->frameRect(track, 1.0f);
    }
    const AM_Rect area{track.x + 0.15f * w, track.y + 0.15f * w, track.w - 0.3f * w,
                       track.h - 0.3f * w};
    const auto content = static_cast<float>(contentHeight());
    const float fraction = content > 0.0f ? scrollPane.h / content : 1.0f;
    // The handle is as long as the visible share of the content, with two bar widths as the least.
    // The limit to the area is applied last and wins when the track is shorter than that.
    handleHeight = std::min(std::max(fraction * area.h, 2.0f * w), area.h);
    // A content that fits the pane (or exactly fills it) keeps the handle at
    // the top rather than dividing by zero.
    const float overflow = content - scrollPane.h;
    // An offset of -101 with an overflow of 202 puts the handle halfway along its free way, area.h
    // - handleHeight. Unlike trackTop, the result is a window coordinate.
    handleTop =
        overflow > 0.0f ? area.y + (-scrollOffset / overflow) * (area.h - handleHeight) : area.y;
    if (AM_Colour* handle = getColour(kScrollbarHandle))
        context->setPaint(handle);
    else if (border)
        context->setPaint(border);
    context->fillRect({area.x + 0.5f, handleTop + 0.5f, area.w - 1.0f, handleHeight - 1.0f});
    downButtonTop = H - w;
    const AM_Rect down{X + x + 0.5f, Y + H + y - w + 0.5f, w - 1.0f, w - 1.0f};
    if (border)
    {
        context->setPaint(border);
        context->frameRect(down, 1.0f);
    }
    if (AM_Graphic* graphic = getGraphic(kScrollDown))
        graphic->paintSimple(context, down, 1.0f);
}

void AM_View_PreferencesMenu::draw(AM_Context* context)
{
    if (!context)
        return;
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootView() : nullptr;
    // The label is optional and looked up on each draw. It is emptied first, so the advice goes
    // away when its row is no longer drawn.
    auto* info = root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(kInfoLabel)) : nullptr;
    if (info)
        info->setText("");
    // The order counts: clampScroll() needs the pane and the row height from layout(). Clamping
    // here also catches an offset left too low by folding a group, and the one that mouseDrag()
    // leaves unclamped.
    layout();
    clampScroll();
    context->pushClip();
    context->setFontSize(rowFontSize());
    float y = truncated(gapYRow + scrollOffset);
    valueCells.clear();
    const AM_Rect paneFrame{scrollPane.x - static_cast<float>(padding), scrollPane.y,
                            scrollPane.w + 2.0f * static_cast<float>(padding), scrollPane.h};
    if (AM_Colour* colour = getColour(kPaneBackground))
    {
        context->setPaint(colour);
        context->fillRect(paneFrame);
    }
    if (AM_Colour* colour = getColour(kPaneBorder))
    {
        context->setPaint(colour);
        context->frameRect(paneFrame, 1.0f);
    }
    // Keeps half-scrolled rows inside the pane's frame: the clip starts 6 below the pane's top and
    // ends 2 above its bottom.
    context->intersectClipRect(
        {scrollPane.x, scrollPane.y + 6.0f, scrollPane.w, scrollPane.h - 8.0f});
    for (auto& group : groups)
    {
        if (group->rows.empty())
            continue;
        drawHeader(context, *group, static_cast<float>(padding), y, headerWidth);
        context->setFontSize(rowFontSize());
        y = truncated(y + headerHeight + gapYRow);
        if (!group->expanded)
            continue;
        for (AM_PrefRec* record : group->rows)
        {
            const bool advice =
                info && std::strcmp(record->key.c_str(), "BaseLatencyBuffer16") == 0;
            if (advice)
                info->setText(kAdvice);
            drawRow(context, *record, y, advice);
            y = truncated(y + rowHeight);
        }
        y = truncated(y + gapYRow / 2.0f);
    }
    // The scrollbar stands to the right of the pane, outside this clip, so the clip has to come
    // off first.
    context->popClip();
    drawScrollbar(context, scrollbarOffsetX + headerWidth + 2.0f * static_cast<float>(padding), 0);
}

// ------------------------------------------------------------------- mouse

bool AM_View_PreferencesMenu::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // Forgets the record of an earlier popup; openValuePopup() sets it anew when this press hits a
    // cell.
    currentEditPref = nullptr;
    const AM_Point p{point.x - bounds.x, point.y - bounds.y};
    for (const ValueCell& cell : valueCells)
        if (inside(cell.rect, p) && cell.record && cell.record->ui.displayKind == 2 &&
            cell.record->ui.options)
        {
            // The menu stands at the press in the editor's coordinates.
            openValuePopup(*cell.record, point);
            return true;
        }
    if (p.x < scrollbarOffsetX + headerWidth + 2.0f * static_cast<float>(padding))
    {
        // Only buttons that are drawn fold their groups: a group keeps the
        // rectangle of a button drawn before they were turned off, and one
        // never drawn is empty at the window's corner.
        if (showExpandButtons == 0)
            return true;
        for (auto& group : groups)
            if (inside(group->expandButton, point))
            {
                group->expanded ^= 1;
                invalidate();
            }
        return true;
    }
    const float w = scrollbarWidth;
    const float t = trackHeight;
    const auto content = static_cast<float>(contentHeight());
    // The upper limit is raised to 2 * w when the track is shorter, since std::clamp requires that
    // the low limit does not exceed the high one.
    const float h = std::clamp(content > 0.0f ? scrollPane.h / content * t : t, 2.0f * w,
                               std::max(t, 2.0f * w));
    // An arrow moves the list by a fifth of the track that the handle leaves free, and by at least
    // 10: track 164 with handle 81 gives 16.6.
    const float step = std::max(10.0f, (t - h) / 5.0f);
    // A press at or above the top of the track counts as the up arrow, one from the lower button
    // on as the down arrow. The offset is negative, so adding to it goes up.
    if (p.y <= trackTop)
        scrollOffset += step;
    else if (p.y >= downButtonTop)
        scrollOffset -= step;
    else
    {
        dragging = 1;
        // handleTop is a window coordinate and p is not. The distance from the handle's top to the
        // press is kept, so that the drag measures from the spot that was grabbed.
        const float top = handleTop - bounds.y;
        if (p.y >= top && p.y < top + handleHeight)
            grabOffset = p.y - top;
        return true;
    }
    clampScroll();
    invalidate();
    return true;
}

void AM_View_PreferencesMenu::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    mouseDown(point, modifiers);
}

void AM_View_PreferencesMenu::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (!dragging)
        return;
    const float py = truncated(point.y - bounds.y);
    // Outside the track the offset stays where it was; dragging remains set, so the drag goes on
    // when the pointer returns.
    if (py < trackTop || py > trackTop + trackHeight)
        return;
    // The distance of the pointer from the grabbed spot on the handle as last drawn. The list
    // moves by the same amount, so a pointer 10 lower takes 10 off the offset, and draw() clamps
    // the result.
    const float d = py - (handleTop - bounds.y + grabOffset);
    scrollOffset -= d;
    invalidate();
}

void AM_View_PreferencesMenu::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    dragging = 0;
}

void AM_View_PreferencesMenu::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    const auto step = static_cast<int32_t>(static_cast<float>(delta) * scrollSpeed);
    // Content that fits has nothing to scroll, so the list goes back to the top whatever the wheel
    // did.
    if (scrollPane.h > static_cast<float>(contentHeight()))
    {
        scrollOffset = 0.0f;
        invalidate();
        return;
    }
    // After the cut to a whole number, steps of -1, 0 and 1 are ignored; with speed 10 a delta of
    // 1 gives 10 and passes.
    if (step >= -1 && step <= 1)
        return;
    scrollOffset +=
        step > 1 ? static_cast<float>(std::abs(step)) : -static_cast<float>(std::abs(step));
    clampScroll();
    invalidate();
}

void AM_View_PreferencesMenu::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                             void* pointer)
{
    if (message == AM_ViewMsg::kTextInputDone)
    {
        invalidate();
        return;
    }
    AM_FontControl::receiveMessage(sender, message, argument, pointer);
}

void AM_View_PreferencesMenu::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    AM_FontControl::showForLayer(show, layerBits, siblings);
    if (show)
    {
        // Each showing reads the store anew, and groups folded earlier come back open.
        buildGroups();
        layout();
    }
    AM_View_OverlayState::hideOverlays(overlays, show, getViewMan());
    invalidate();
}
