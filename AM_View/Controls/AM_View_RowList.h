// The scrolling row list the node view and the tree graph are built on: a
// header band at the top, rows of a fixed height below it, the first shown
// row moved by the wheel and by drags past either end, the paint mode a
// press chooses for the drag that follows, and the drawing the two lists
// share (background, row count, the leading graphics of a row and the drop
// mark of a move). What a row stands for is the owner's.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_Colour;
class AM_Context;
class AM_Graphic;

// What a drag over the rows does, chosen by the press that began it.
constexpr int32_t k_TreeViewPaintMode_Hide = 0;
constexpr int32_t k_TreeViewPaintMode_Show = 1;
constexpr int32_t k_TreeViewPaintMode_Select = 2;
constexpr int32_t k_TreeViewPaintMode_Deselect = 3;
constexpr int32_t k_TreeViewPaintMode_Move = 4;

class AM_View_RowList : public AM_ViewControl
{
public:
    // Colour slots.
    static constexpr int32_t kBackGround = 0;
    static constexpr int32_t kBorder = 1;
    static constexpr int32_t kText = 2;
    static constexpr int32_t kCellBack = 3;
    static constexpr int32_t kCellSelected = 4;

    AM_View_RowList(AM_ViewMan* viewMan, const AM_Rect& rect);

    // Moves the first shown row up by delta rows (not past the first) and
    // lets the owner pull it back to show the list's end.
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    // The background, the shown rows from the first down to the list's end,
    // the drop mark of a move and the header.
    void draw(AM_Context* context) override;

    int32_t getFirstRow() const { return firstRow; }
    void setFirstRow(int32_t row) { firstRow = row; }
    int32_t getPaintMode() const { return paintMode; }
    int32_t getRowHeight() const { return rowHeight; }
    int32_t getHeaderHeight() const { return headerHeight; }

protected:
    // Where a point falls: outside the list's width, over the header, or
    // over the rows (then rowY is its height below the header).
    enum class Place
    {
        Outside,
        Header,
        Rows
    };
    Place placeOf(const AM_Point& point, float& rowY) const;
    // The whole rows in a height, at most some 16 million.
    int32_t rowsIn(float height) const;
    // The whole rows below the header.
    int32_t visibleRows() const;
    // The row at y below the header, or -1 above the rows or past the
    // shown ones.
    int32_t shownRowAt(float y) const;
    // A list of count rows shorter than the shown rows pulls the first
    // shown row back to show its end; redrawn only when the row moved.
    void pullBackFirstRow(int32_t count, int32_t visible);
    // Looks the first shown row up, which pulls it back when needed.
    virtual void settleFirstRow() = 0;

    // Draws the shown row (from 0) in the text colour; false past the list.
    virtual bool drawShownRow(AM_Context* context, int32_t row, AM_Colour* textColour) = 0;
    // Draws the header band; nothing unless the owner has one.
    virtual void drawHeader(AM_Context* context, AM_Colour* textColour);
    // Draws a shown row's fill (selected or not) and its top and bottom
    // lines; answers the box inside them.
    AM_Rect drawRowFrame(AM_Context* context, int32_t row, bool selected);
    // The band under the dragged row and the line where it would land.
    void drawMoveMark(AM_Context* context);
    // Paints the graphic at its natural size in the square at the left of
    // box and narrows box past it (by the square, or by the graphic's width
    // when byWidth); a missing graphic logs the message and moves nothing.
    // With user, a graphic no one uses yet is registered to it first.
    static void paintLeading(AM_Context* context, AM_Graphic* graphic, AM_Rect& box, bool byWidth,
                             const char* missing, void* user);
    static void setPaintOrBlack(AM_Context* context, AM_Colour* colour);

    static constexpr uint32_t kOpaqueBlack = 0x000000FFu;
    static constexpr float kFontSize = 12.0f;

    int32_t firstRow = 0;
    int32_t rowHeight = 40;
    int32_t headerHeight = 24;
    float dragY = 0.0f;
    int32_t paintMode = k_TreeViewPaintMode_Hide;
};
