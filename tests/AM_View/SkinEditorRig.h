// Test stand-ins for the skin editor: a knob with three colour slots, a graphic slot, two
// ports and five properties, a pane whose layers have names, and a fixture
// with the product skin under the root view and the inspector's panes
// beside it, read from scripts as the skin editor reads them.
#pragma once

#include "AM_View/AM_RootView.h"
#include "AM_View/AM_View_EditMenus.h"
#include "AM_View/MenuViewMan.h"
#include "AM_View/SkinRig.h"

#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

inline const AM_SlotName kInspectedColours[] = {"Fill", "Line", "Mark"};
inline const AM_SlotName kInspectedGraphics[] = {"Face"};

// A knob of three colour slots (fewer when asked), one graphic slot, two
// ports and five properties: a float, a text, a named integer, a yes/no and
// a fine float.
class InspectedKnob : public AM_ViewControl
{
public:
    InspectedKnob(AM_ViewMan* viewMan, const AM_Rect& rect, int32_t colourSlots = 3)
        : AM_ViewControl(viewMan, rect)
    {
        setFactory(&create);
        setupColoursAndGraphics(0, 2, kKnobPorts, 0, nullptr, colourSlots, kInspectedColours, 1,
                                kInspectedGraphics, false);
    }
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect)
    {
        return new InspectedKnob(viewMan, rect);
    }
    const char* getTypeName() const override { return "InspectedKnob"; }
    int32_t getPropertyDescriptors(AM_View_Property* d) override
    {
        static const AM_PropertyName kModes[] = {"Off", "Slow", "Fast", ""};
        d[0] = {AM_PropertyType::kFloat, "depth", nullptr, &depth, 0, 1, 0.5f, 0.01f};
        d[1] = {AM_PropertyType::kText, "caption", nullptr, caption, 0, 16, 0, 0, sizeof caption};
        d[2] = {AM_PropertyType::kInteger, "mode", kModes, &mode, 0, 2, 0, 0};
        d[3] = {AM_PropertyType::kYesNo, "snap", nullptr, &snap, 0, 0, 0.0f, 0};
        d[4] = {AM_PropertyType::kFloat, "fine", nullptr, &fine, 0, 0.01f, 0.005f, 0.001f};
        return 5;
    }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        if (message == AM_ViewMsg::kFieldCommitted)
            ++commits;
        if (message == AM_ViewMsg::kRootPressed)
            ++rootPresses;
        AM_ViewControl::receiveMessage(sender, message, argument, pointer);
    }
    void propertyChanged(const char* name) override { changed.push_back(name); }

    float depth = 0.5f;
    char caption[16] = {};
    int32_t mode = 0;
    uint8_t snap = 0;
    float fine = 0.005f;
    int commits = 0;
    int rootPresses = 0;
    std::vector<std::string> changed;
};

// A pane whose current layer has a name ("open" or "-" for collapsed).
class NamedLayerPane : public TestPane
{
public:
    NamedLayerPane(AM_ViewMan* viewMan, const AM_Rect& rect) : TestPane(viewMan, rect, 2) {}
    const char* getLayerName(int32_t index) const override
    {
        static const char* const kNames[] = {"open", "-"};
        return index >= 0 && index < 2 ? kNames[index] : nullptr;
    }
    void setCurrentLayer(int32_t index) override { currentLayer = static_cast<uint8_t>(index); }
};

// The inspector's panes, rows and riders, read as the skin editor's own
// (not editable, not saved) setup.
inline const char* const kInspectorScript = R"(
CONTROL type='Pane' name='Inspector' bounds='600 0 200 600' parent='editRootControl'
CONTROL type='Pane' name='*i*ColoursRider' bounds='0 0 200 20' parent='Inspector'
CONTROL type='Pane' name='*i*CtrlColours' bounds='0 20 200 40' parent='Inspector'
CONTROL type='EditMenus' name='*i*CtrlColour0' bounds='0 0 100 20' parent='*i*CtrlColours'
CONTROL type='EditMenus' name='*i*CtrlColour1' bounds='0 20 100 20' parent='*i*CtrlColours'
CONTROL type='EditMenus' name='*i*Ctrl_Co1' bounds='100 0 100 20' parent='*i*CtrlColours'
CONTROL type='EditMenus' name='*i*Ctrl_Co2' bounds='100 20 100 20' parent='*i*CtrlColours'
CONTROL type='Pane' name='*i*GraphicsRider' bounds='0 100 200 20' parent='Inspector'
CONTROL type='Pane' name='*i*CtrlGraphics' bounds='0 120 200 20' parent='Inspector'
CONTROL type='EditMenus' name='*i*CtrlGraphic0' bounds='0 0 200 20' parent='*i*CtrlGraphics'
CONTROL type='Pane' name='*i*ParamsRider' bounds='0 200 200 20' parent='Inspector'
CONTROL type='Pane' name='*i*CtrlParams' bounds='0 220 200 20' parent='Inspector'
CONTROL type='EditMenus' name='*i*CtrlParam0' bounds='0 0 200 20' parent='*i*CtrlParams'
CONTROL type='Pane' name='*i*CtrlRider' bounds='0 300 200 20' parent='Inspector'
CONTROL type='Pane' name='*i*CtrlProps' bounds='0 320 200 20' parent='Inspector'
CONTROL type='EditMenus' name='*i*CtrlName' bounds='0 0 200 20' parent='*i*CtrlProps'
CONTROL type='EditMenus' name='*i*CtrlProperty0' bounds='0 20 200 20' parent='*i*CtrlProps'
)";

// The product skin: a main pane under the root view with two knobs and a
// group (a pane with a knob inside).
inline const char* const kProductScript = R"(
CONTROL type='Pane' name='Main' bounds='0 0 400 300' parent='root'
CONTROL type='InspectedKnob' name='k1' bounds='40 40 48 48' parent='Main'
CONTROL type='InspectedKnob' name='k2' bounds='120 40 48 48' parent='Main'
CONTROL type='Pane' name='group' bounds='200 100 100 100' parent='Main'
CONTROL type='InspectedKnob' name='inner' bounds='10 10 48 48' parent='group'
)";

class SkinEditorRig : public SkinRig
{
protected:
    void openEditor() override { openAs<MenuViewMan, AM_Base_View_Interface>(); }
    void SetUp() override
    {
        SkinRig::SetUp();
        AM_ControlTypeRecord record;
        std::snprintf(record.name, sizeof record.name, "InspectedKnob");
        record.defaultWidth = 48;
        record.defaultHeight = 48;
        record.factory = &InspectedKnob::create;
        AM_View_ControlsRegistrar::instance().registerType(record, sizeof(InspectedKnob));
        AM_View_EditMenus::clearColourClipboard();
        AM_ViewControl::setMenuModule(0);
    }
    MenuViewMan& menus() { return static_cast<MenuViewMan&>(viewMan()); }
    AM_RootView& rootView() { return *dynamic_cast<AM_RootView*>(viewMan().getRootView()); }
    // The product skin (editable, in edit mode) and, when asked, the
    // inspector; the whole tree is shown.
    void loadSkin(bool withInspector = true)
    {
        parse(kProductScript, true);
        if (withInspector)
            parse(kInspectorScript, false);
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
        viewMan().setEditMode(true);
    }
    InspectedKnob& knob(const char* name) { return *dynamic_cast<InspectedKnob*>(control(name)); }
    AM_View_EditMenus& field(const char* name)
    {
        return *dynamic_cast<AM_View_EditMenus*>(control(name));
    }
    // A press, a drag through the points and the release, in window pixels.
    bool press(AM_Point at, uint32_t modifiers = 0)
    {
        return viewMan().handleMouseDown(at, modifiers);
    }
    void dragTo(AM_Point to) { viewMan().handleMouseDrag(to); }
    void release(AM_Point at) { viewMan().handleMouseUp(at); }
    void click(AM_Point at, uint32_t modifiers = 0)
    {
        press(at, modifiers);
        release(at);
    }
    // The selection chain, by name.
    std::vector<std::string> selection()
    {
        std::vector<std::string> names;
        for (AM_ViewControl* c = viewMan().getFirstSelected(); c; c = c->getNextSelected())
            names.emplace_back(c->getName());
        return names;
    }
};

} // namespace qxr_test
