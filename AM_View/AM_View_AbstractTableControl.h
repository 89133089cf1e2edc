// The base of the editor's table controls: rows of data in fixed columns
// with an optional header line, a row-number column, a vertical scroll bar,
// a toolbar under the rows and paging actions for skin buttons. Tables can
// be chained ("masterTable") so that each shows the page after the one
// before it. Subclasses supply the rows; columns, toolbar buttons and their
// interactions supply the cells and what presses do.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_View_ButtonActions.h"
#include "AM_View/AM_View_TableElements.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AM_View_AbstractTableControl : public AM_FontControl, public View_AbstractButtonActionProvider
{
public:
    // The table's own colour slots, then those of its elements.
    enum ColourSlot : int32_t
    {
        kBackground,
        kBorder,
        kText,
        kBackgroundInactive,
        kBorderInactive,
        kTextInactive,
        kTextHighLight,
        kScrollbarBG,
        kScrollbarHandle,
        kHeaderTextColour,
        kCurrentRowBG,
        kCurrentRowText,
        kToolbarInactiveBG,
        kOwnColours
    };
    enum GraphicSlot : int32_t
    {
        kScrollUp,
        kScrollDown,
        kOwnGraphics
    };
    static constexpr int32_t kPropertyCount = 10;
    // Tables of a chain; a longer chain is not walked further.
    static constexpr int32_t kMaxChain = 64;

    // The colours the table draws with, resolved from the slots.
    struct Colours
    {
        AM_Colour* border = nullptr;
        AM_Colour* borderInactive = nullptr;
        AM_Colour* background = nullptr;
        AM_Colour* backgroundInactive = nullptr;
        AM_Colour* text = nullptr;
        AM_Colour* textInactive = nullptr;
        AM_Colour* textHighlight = nullptr;
        AM_Colour* headerText = nullptr;
        AM_Colour* currentRowBackground = nullptr;
        AM_Colour* currentRowText = nullptr;
        AM_Colour* toolbarInactiveBackground = nullptr;
    };

    // Takes ownership of the columns and buttons, gathers their slot names
    // and applies every descriptor's default. The layout does not run yet.
    AM_View_AbstractTableControl(AM_ViewMan* viewMan, const AM_Rect& rect,
                                 std::vector<AbstractTableColumn*> tableColumns,
                                 std::vector<TableToolbarButton*> tableButtons);
    ~AM_View_AbstractTableControl() override;

    // ------------------------------------------------- provider face
    const char* getProviderName() const override { return getName(); }
    const char* getProviderTypeName() const override { return getTypeName(); }
    View_AbstractButtonActionProvider* getButtonActionProvider() override { return this; }

    // ---------------------------------------------------- control face
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    // A copy made in the skin editor takes the font (AM_FontControl) and the
    // links (copyLinksTo).
    void cloned(AM_ViewControl* copy) override;
    // A linked table or the delete-all pane going away (deleted in the skin
    // editor, its undo record gone) is forgotten; a copy takes the copies of
    // the controls it names as the clone makes them (kControlCloned).
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    // The four font descriptors, the table's ten, then every element's.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // --------------------------------------------- the table's own
    // A null position is logged and does nothing.
    virtual bool handleDrag(const AM_Point* position);
    // The actions "next Page" and "previous Page" for skin buttons.
    virtual void createPageActions();
    virtual AM_ViewControl* getDeleteAllPane() const { return deleteAllPane; }
    virtual void setSlaveTable(AM_View_AbstractTableControl* table) { setSlaveLink(table); }
    virtual void setSlaveLink(AM_View_AbstractTableControl* table) { slaveTable = table; }
    virtual void setNewRowVisible(bool visible);
    virtual void setCurrentRow(int32_t visibleRow, bool clearMasters, bool clearSlaves);
    virtual void setPage(int32_t newPage);
    virtual int32_t getPage();
    virtual bool isNewRowVisible() const { return newRowVisible; }
    // Whether a table of this table's chain shows the new row.
    bool isNewRowShownInChain();
    virtual void drawRows(AM_Context* context);
    virtual void drawRow(AM_Context* context, int32_t dataRow, int32_t state, float y);
    // The data rows, the new row not counted.
    virtual int32_t getRowCount() = 0;
    virtual int32_t getAbsoluteRow(int32_t visibleRow);
    virtual int32_t getVisibleRowCount();
    virtual void refreshRows() = 0;
    virtual void refreshSlaves();
    virtual void refreshMasters();

    // Whether a "masterTable" link to the table may be made: another table
    // of the same type that is not in this table's chain after it.
    bool canLinkMaster(const AM_ViewControl* candidate) const;
    // Links the table (none to unlink is not offered) when canLinkMaster
    // allows it; false otherwise, with the link as it was.
    bool linkMaster(AM_ViewControl* candidate);

    // Cells. x from the control's left, y from its top.
    void drawTextCell(AM_Context* context, const char* text, float x, float y, float width,
                      AM_Colour* frame, AM_Colour* textColour, AM_Colour* background,
                      int32_t alignment);
    void drawCenteredTextCell(AM_Context* context, const char* text, float x, float y, float width,
                              AM_Colour* frame, AM_Colour* textColour, AM_Colour* background);
    // One entry per name from first to last (inclusive) into the open menu,
    // command (menuTag << 16) + 5, the name as text and data (its address),
    // ticked for current.
    void appendValueMenuItems(int32_t menuTag, int32_t first, int32_t last, int32_t current,
                              const AM_String32* names);
    // Data rows shown by the tables before this one in its chain.
    int32_t getChainRowOffset();
    int32_t getPageCount();
    void updateLayout();
    void setCurrentRowLocal(int32_t visibleRow);

    float getRowHeight() const { return fontSize * rowHeightFactor; }
    float getRowPitch() const { return rowPitch; }
    float getRowsAreaHeight() const { return rowsAreaHeight; }
    float getHeaderOffsetY() const { return headerOffsetY; }
    float getCalculatedOffsetXScrollbar() const { return calculatedOffsetXScrollbar; }
    float getDisplayTextSize() const { return displayTextSize; }
    int32_t getMaxDisplayedRows() const { return maxDisplayedRows; }
    int32_t getFirstVisibleRow() { return firstVisibleRow + getChainRowOffset(); }
    int32_t getFirstVisibleRowField() const { return firstVisibleRow; }
    int32_t getCurrentRow() const { return currentRow; }
    int32_t getCurrentAbsoluteRow() const { return currentAbsoluteRow; }
    AM_View_AbstractTableControl* getMasterTable() const { return masterTable; }
    AM_View_AbstractTableControl* getSlaveTable() const { return slaveTable; }
    bool isDeleteAllPaneShown() const { return deleteAllPaneShown; }
    const Colours& getDrawingColours() const { return colours; }
    const std::vector<AbstractTableColumn*>& getColumns() const { return columns; }
    const std::vector<TableToolbarButton*>& getToolbarButtons() const { return buttons; }
    // The handle's top for hit tests and drags (root coordinates); stores
    // the track length, handle height and step.
    float getCurrentScrolHandleOffsetY();
    float getScrollHandleHeight() const { return handleHeight; }
    float getScrollStep() const { return scrollStep; }
    float getInnerTrackHeight() const { return innerTrackHeight; }

protected:
    void resolveColours();
    void clampFirstVisibleRow();
    void drawScrollbar(AM_Context* context);
    bool pressScrollbar(float ry);
    // The visible row and hit column of a press in the rows area, or false.
    bool hitCell(float rx, float ry, int32_t& visibleRow, const AbstractTableColumn*& column);
    AbstractTableColumn* firstColumnWithId(int32_t id) const;
    bool isStandAlone() const { return !masterTable && !slaveTable; }
    // The top table of the chain.
    AM_View_AbstractTableControl* getTopTable();
    void handOverSelection(bool pageWentDown);
    void addMasterTableMenu(int32_t parentMenu);
    // The skin editor's copy of this table names what this table names: a
    // copy made alone follows the rows of this table's master (whose rows go
    // on in this table still) and shows the same delete-all pane, while a
    // copy made together with the master or the pane takes their copies,
    // made before it here or later (takeCopyOfNamed).
    void copyLinksTo(AM_ViewControl* copy);

    std::vector<AbstractTableColumn*> columns;
    std::vector<TableToolbarButton*> buttons;
    std::vector<AM_ViewControl_Element*> elements;
    std::unique_ptr<AM_SlotName[]> colourNames;
    std::unique_ptr<AM_SlotName[]> graphicNames;
    int32_t colourNameCount = 0;
    int32_t graphicNameCount = 0;

    float headerFontSize = 10.0f;
    int32_t maxDisplayedRows = 15;
    float gapYRow = 10.0f;
    float gapXColumn = 10.0f;
    float rowHeightFactor = 1.2f;
    float headerOffsetY = 10.0f;
    float offsetYToolbar = 20.0f;
    float offsetXRowIndex = 10.0f;
    float widthScrollbar = 10.0f;
    float offsetXScrollbar = 0.0f;
    float calculatedOffsetXScrollbar = 0.0f;
    float displayTextSize = 10.0f;

    AM_View_AbstractTableControl* masterTable = nullptr;
    AM_View_AbstractTableControl* slaveTable = nullptr;
    AM_ViewControl* deleteAllPane = nullptr;
    bool deleteAllPaneShown = false;
    int32_t page = 0;
    int32_t firstVisibleRow = 0;
    int32_t currentRow = -1;
    int32_t currentAbsoluteRow = -1;
    bool newRowVisible = false;
    bool coloursResolved = false;
    Colours colours;

    float rowPitch = 0.0f;
    float rowsAreaHeight = 0.0f;
    float trackLength = 0.0f;
    float innerTrackHeight = 0.0f;
    float handleHeight = 0.0f;
    float handleTop = 0.0f;
    float scrollStep = 0.0f;
    float grabOffset = 0.0f;
    AM_Point lastMouse;
    bool handleDragging = false;

private:
    void gatherSlots();
    // Takes the copy the clone made of this copy's original's master or
    // delete-all pane, when it was copied together with this copy.
    void takeCopyOfNamed(AM_ViewControl& made);
    void applyDescriptorDefaults();
    int32_t ownDescriptors(AM_View_Property* d);
};
