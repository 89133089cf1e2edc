// The cell grid of the skin ("Grid"): edits a routing layout of at most 4
// columns and 16 rows of named module slots kept in a data-block parameter
// ("Grid Structure", AM_View_GridStructure.h). Modules are shown as boxes
// with their connections; boxes are moved by dragging, unplaced modules are
// placed into empty slots from a menu, inputs and side-chains are chosen
// from a context menu, and modules are switched on and off. A coupled rack
// shows and hides the units of the modules, a coupled pane follows the
// selected module through message 78.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AM_View/Controls/AM_View_GridStructure.h"

#include <cstdint>
#include <string>

class AM_View_Rack;
class AM_View_Pane;

class AM_View_Grid : public AM_FontControl
{
public:
    static constexpr int32_t kStructurePort = 0;
    // Codes of the run-time menus' entries (kind 5).
    static constexpr int32_t kRemoveCode = 10;
    static constexpr int32_t kActiveCode = 11;
    static constexpr int32_t kSideChainCode = 50;
    static constexpr int32_t kPlaceCode = 100;

    enum Colour : int32_t
    {
        kBackground = 0,
        kBorder,
        kDot,
        kLine,
        kText,
        kModuleBack,
        kModuleBorder,
        kModuleShade,
        kModuleSelect,
        kTextSelect,
        kTextOff,
        kModuleBackOff,
    };
    enum Graphic : int32_t
    {
        kBackgroundGraphic = 0,
        kModuleBG,
        kModuleBGSelect,
        kModuleBGOff,
    };

    AM_View_Grid(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Grid"; }
    void setParameterValue(int32_t i, const void* value) override;
    // A coupled control that goes away uncouples itself.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void draw(AM_Context* context) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    // A copy made in the skin editor keeps the rack and the pane, which the
    // skin saves outside the property table; a rack or pane copied together
    // with it is its copy, made before it or later (kControlCloned).
    void cloned(AM_ViewControl* copy) override;

    // Sends message 78 (kind mask 2048): 0 with the old name when a module
    // was selected, then 1 with the new one; null selects nothing.
    virtual void setSelectedModule(const char* name);
    virtual void drawCellText(AM_Context* context, const AM_Rect& rect, int32_t column,
                              int32_t row);
    virtual void drawCell(AM_Context* context, const AM_Rect& rect, int32_t column, int32_t row,
                          bool lifted);

    const AM_GridStructure& getGrid() const { return grid; }
    std::string getSelectedName() const;
    AM_ViewControl* getClientRack() const { return clientRack; }
    AM_ViewControl* getClientPane() const { return clientPane; }
    int32_t getDragColumn() const { return dragColumn; }
    int32_t getDragRow() const { return dragRow; }
    int32_t getTargetColumn() const { return targetColumn; }
    int32_t getTargetRow() const { return targetRow; }
    // The cell under a point (root coordinates), clamped to the used counts.
    void cellAt(const AM_Point& point, int32_t& column, int32_t& row) const;
    AM_Rect boxRect(int32_t column, int32_t row) const;

private:
    // Takes made, a control the clone has just made, for the rack and the pane this
    // copy's original names when made is its copy made together with this
    // copy (takeCopyFor).
    void takeCopiesOfPanes(AM_ViewControl& made);
    // Whether the rack coupling accepts the control: only a "Rack" (or a
    // "Pane" for the pane coupling).
    bool couple(AM_ViewControl* control, bool rack);
    void showUnit(const char* name, int32_t mode);
    void setModuleActive(int32_t column, int32_t row, bool on);
    void toggleModule(int32_t column, int32_t row);
    void sendStructure();
    // A user's edit: its undo record, then the send.
    void sendEdit();
    bool dragValid() const;
    void clearDrag();
    bool openPlacementMenu(const AM_Point& point, int32_t column, int32_t row);
    bool openModuleMenu(const AM_Point& point, int32_t column, int32_t row);
    void placeModule(int32_t code, const char* moduleName);
    bool moduleCommand(int32_t code);
    float slideOf(int32_t column, int32_t row) const;
    void drawConnections(AM_Context* context);
    void drawCurve(AM_Context* context, const AM_Point& p1, const AM_Point& p2, float ch);

    AM_ViewControl* clientRack = nullptr;
    AM_ViewControl* clientPane = nullptr;
    AM_Point dragPoint;
    char selectedName[AM_GridCell::kNameBytes + 1] = {};
    AM_GridStructure grid = {};
    int32_t columns = 4;
    int32_t rows = 16;
    int32_t dragColumn = -1;
    int32_t dragRow = -1;
    int32_t targetColumn = -1;
    int32_t targetRow = -1;
    AM_Point grabOffset;
};
