// The modulation assigner ("ModAssigner"): a small labelled field that
// stands for one modulation source. Dragged onto a knob or a slider it
// routes the source to the control's parameter through a free row of the
// modulation matrix (the "MM" modules), drawing a beam from the field to the
// pointer; while it is active every control that its source modulates shows
// a matrix spot, and a right click lists these routings for removal.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/Controls/AM_View_ModClient.h"

#include <array>
#include <cstdint>
#include <vector>

class AM_View_ModAssigner : public AM_FontControl, public AM_View_IModAssigner
{
public:
    static constexpr int32_t kPropertyCount = 3;
    static constexpr uint32_t kUnknownSourceTint = 0xff800080;
    static constexpr uint32_t kPlainText = 0x808080ff;

    // The colour and graphic slots, in the order of their tables.
    enum ColourSlot : int32_t
    {
        kBackground = 0,
        kText = 1,
        kTextHilite = 2,
        kModColour = 3,
        kBeamHighlight = 4,
    };
    enum GraphicSlot : int32_t
    {
        kBackgroundGraphic = 0,
        kForegroundGraphic = 1,
        kHighlightGraphic = 2,
    };

    AM_View_ModAssigner(AM_ViewMan* viewMan, const AM_Rect& rect);
    // An active assigner lets its clients go.
    ~AM_View_ModAssigner() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    // 29: another assigner took over, or a source asks to be shown; 67: a
    // text input ended; 77: a press reached the root view; 38: a client
    // goes.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    const char* getTypeName() const override { return "ModAssigner"; }
    // A right click lists the routings for removal; a left press starts the
    // drag that assigns.
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void mouseLeave(const AM_Point& previous, const AM_Point& point) override;
    // While active: a changed routing signature refreshes the spots, and
    // the clients check their depths.
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    // The beam, the cross-hair and the target's frame during a drag.
    void paintOverlay(AM_Context* context, const AM_Rect& clip) override;
    // The area the drag covers.
    void getBounds(AM_Rect& out) const override;
    // "ModSource" after the control's own lines.
    void outputControl(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    // The copy drags the same source.
    void cloned(AM_ViewControl* copy) override;
    // "Display Text", "mouseOverAlign" and "showMatrix" after the font's.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // The area of the beam from the press to the pointer with the
    // cross-hair and the target's frame; with reset it starts anew, else it
    // only grows.
    virtual void updateDragArea(bool reset);
    virtual void drawBeam(AM_Context* context, const AM_Point& from, const AM_Point& to);
    virtual void drawCrosshair(AM_Context* context, const AM_Point& centre, bool small);

    // -------------------------------------------------- the clients' face
    AM_Colour* getAssignerColour(const char* slotName) override;
    AM_ViewMan* getAssignerViewMan() override { return getViewMan(); }
    bool showsMatrix() const override { return showMatrix != 0; }
    size_t getClientCount() const override { return static_cast<size_t>(clientCount); }
    void addClient(AM_View_ModClient* client) override;

    // ------------------------------------------------------- the source
    // The position of ModSource in the provider's table of source names,
    // searched again while it is 0 (none found) or ModSource was changed
    // since (also by an undo).
    int32_t sourceIndex();
    // Shows the source's routings: every client lets go, then each
    // destination shows its depth (message 29).
    void refresh();
    // The hash of the source's routings over the matrix modules.
    int32_t routingSignature();
    // The destination field of a matrix module that takes a new routing of
    // the source (written ready for it), or null when every module is busy.
    ParamInfo* findMatrixSlot();
    bool isActive() const { return active != 0; }
    const char* getModSource() const { return modSource; }
    void setModSource(const char* name);
    AM_ViewControl* getDropTarget() const { return dropTarget; }
    const AM_Rect& getDragArea() const { return dragArea; }

private:
    // A field of a matrix module and the value a drop writes into it.
    struct SlotWrite
    {
        ParamInfo* parameter;
        float value;
    };
    // The destination field findMatrixSlot would give, and in writes what
    // it would write to ready the module; writes nothing.
    ParamInfo* chooseMatrixSlot(std::vector<SlotWrite>& writes);
    AM_View_Interface* provider() const;
    // The matrix modules ("MM" names with a "Source" parameter); the visit
    // answers whether to go on.
    template <typename Visit>
    void forEachMatrixModule(Visit visit);
    // Routes the source to the destination through a matrix slot, with a
    // "Change Modulation Dest" record.
    void routeTo(const ParamInfo& destination);
    void hideOverlays(bool hide);
    void openRemovalMenu(const AM_Point& point, uint32_t modifiers);
    // Tells the controls bound to the parameter to notify their parents.
    void notifyControlsOf(const ParamInfo* parameter);
    AM_Colour* beamColourA();
    AM_Colour* beamColourB();

    uint8_t showMatrix = 1;
    AM_Point mousePoint;
    AM_Point beamOrigin;
    AM_ViewControl* dropTarget = nullptr;
    AM_Rect dragArea;
    uint8_t acceptsKind0 = 0;
    uint8_t acceptsKind1 = 0;
    char displayText[32] = {};
    // The text before the input the skin editor's "Display Text" opened,
    // while that input is open.
    char displayTextBefore[32] = {};
    uint8_t displayTextInput = 0;
    char modSource[32] = {};
    int32_t mouseOverAlign = 1;
    AM_View_OverlayState overlayPanes; // which overlay panes a drag hid
    int32_t signature = 0;
    int32_t cachedSource = -1;
    char cachedFor[32] = {}; // the ModSource cachedSource was searched for
    uint8_t active = 0;
    uint8_t hover = 0;
    int32_t clientCount = 0;
    std::array<AM_View_ModClient*, kMaxClients> clients{};
};
