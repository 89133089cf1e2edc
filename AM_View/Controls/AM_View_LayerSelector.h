// A strip of cells, one per layer of a pane, that switches the pane (and up
// to seven more that follow it) between its layers ("LayerSelector"). It
// may be bound to an integer parameter so that the choice is stored and
// automated with the sound, remembers a default view per selector name in
// the editor preferences, and may step through the layers with the wheel.
// Without a pane it selects the named values of its parameter.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <array>
#include <cstdint>
#include <memory>

class AM_Context;

class AM_View_LayerSelector : public AM_ViewControl
{
public:
    static constexpr int32_t kPanes = 8;
    static constexpr int32_t kValuePort = 0;
    // The preference key of the default view; the section is the selector's
    // name, so two selectors of one name share it.
    static constexpr const char* kDefaultKey = "default";
    // Sub-codes of code 5: the context popup's "Set as Default View", and
    // the skin-editor menu's ticks.
    static constexpr int32_t kSetDefaultItem = 1;
    static constexpr int32_t kSkipSelectedItem = 1;
    static constexpr int32_t kVerticalItem = 2;
    static constexpr int32_t kScrollingItem = 3;

    // Named "LayerSelector <id>"; presses in edit mode reach mouseDown too.
    AM_View_LayerSelector(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "LayerSelector"; }
    // 45 from the leading pane redraws; 74 restores the stored default view;
    // 38 from a client pane detaches it.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // An integer parameter on port 0 gives the range and the value names; a
    // minimum and default of -1 reserve -1 for the stored default view.
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    // Switches the client panes to the value's layer; -1 (with a default
    // entry) applies the stored default view by name.
    void setParameterValue(int32_t i, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // Never starts a drag.
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;
    void outputProperties(std::string* out) override;
    // A copy made in the skin editor keeps skip selected, vertical and
    // scrolling and the attached panes; a pane copied together with it is
    // its copy, made before it or later (kControlCloned).
    void cloned(AM_ViewControl* copy) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // The first layer of the leading pane named exactly so is sent through
    // port 0. False without a leading pane, layers or a match.
    virtual bool setLayerByName(const char* layerName);
    // Index 1 to 7 with a leading pane: that slot. Otherwise null detaches
    // every pane, an attached pane is detached, a new one takes the first
    // free slot and is brought to the selector's layer.
    virtual void setClientPane(AM_ViewControl* pane, int32_t index);
    virtual bool isThroughMidiLearn() const { return throughMidiLearn != 0; }

    // The entry a press at the point hits, before range checks.
    int32_t hitCell(const AM_Point& point, int32_t entries) const;
    AM_ViewControl* getClientPane(int32_t index) const
    {
        return index >= 0 && index < kPanes ? clientPanes[static_cast<size_t>(index)] : nullptr;
    }
    bool hasDefault() const { return hasDefaultEntry != 0; }
    int32_t getValueNameCount() const { return valueNameCount; }
    const char* getValueName(int32_t k) const;

    float minValue = 0.0f;
    float maxValue = 16.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
    uint8_t skipSelected = 0;
    uint8_t vertical = 0;
    uint8_t scrolling = 0;
    uint8_t throughMidiLearn = 0;
    uint8_t alwaysSyncToPrefs = 0;

private:
    // The entry shown as selected: the leading pane's layer, or without one
    // the parameter's value, which may be none of the entries (the default
    // entry -1 of a parameter that has one).
    int32_t selectedEntry() const;
    // Whether skip selected leaves an entry out of the strip: only one of
    // the entries is selected; with none, every entry keeps its cell.
    bool skipsEntry(int32_t entries) const;
    // Takes made, a control the clone has just made, for each pane this
    // copy's original names when made is its copy made together with this
    // copy (takeCopyFor).
    void takeCopiesOfPanes(AM_ViewControl& made);
    // The pane whose layers the selector shows and switches first: the first
    // attached pane that is part of the skin. One detached (its entry
    // cleared) or deleted in the skin editor (kept while undo may bring it
    // back) leaves the lead to the next, as the saved skin, which names
    // only the panes it holds, gives it on reading.
    AM_ViewControl* leadingPane() const;
    // A pane attached and not deleted in the skin editor.
    static bool isShownPane(const AM_ViewControl* pane);
    // A parameter on port 0 that keeps no default entry: the default view
    // belongs to the parameter then, not to the preferences.
    bool boundWithoutDefault();
    // The parameter value of the entry (the stored value names entry k at
    // minValue + k).
    float valueOfEntry(int32_t entry) const;
    void switchPanes(int32_t layer);
    void storeDefaultView();
    void restoreDefaultView();
    void drawCells(AM_Context* context, const AM_Rect& frame);

    uint8_t hasDefaultEntry = 0;
    std::unique_ptr<AM_String32[]> valueNames;
    int32_t valueNameCount = 0;
    std::array<AM_ViewControl*, kPanes> clientPanes = {};
};
