// Test stand-ins for the editor: a host that records the edits the editor
// reports, a knob-like control with one port, a listener port and two colour
// slots, a container, and a fixture that engages the product's audio
// manager in a private data folder and opens editors over it.
#pragma once

#include "AM_View/AM_Base_View_Interface.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "modules/QuintarXR_AudioMan.h"
#include "platform/AM_TimerService.h"

#include <memory>
#include <string>
#include <vector>

namespace qxr_test
{

// How often part stands in text.
inline size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Records "performEdit <published> <normalised>" and the gestures.
struct RecordingHost : AM_View_HostEdits
{
    void beginEdit(int32_t published) override { calls.push_back("beginEdit " + num(published)); }
    void performEdit(int32_t published, double normalised) override
    {
        calls.push_back("performEdit " + num(published) + " " + std::to_string(normalised));
        performed.push_back(normalised);
    }
    void endEdit(int32_t published) override { calls.push_back("endEdit " + num(published)); }
    static std::string num(int32_t value) { return std::to_string(value); }
    size_t count(const std::string& prefix) const
    {
        size_t n = 0;
        for (const std::string& call : calls)
            n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<std::string> calls;
    // The normalised values of the performEdit calls, in full.
    std::vector<double> performed;
};

inline const uint32_t kValueTypes[] = {0, 1, 2};
inline const uint32_t kFloatOnly[] = {1};
inline const AM_ViewPortDefinition kKnobPorts[] = {{0, "value", 3, kValueTypes},
                                                   {1, "second", 3, kValueTypes}};
inline const AM_ViewPortDefinition kKnobListeners[] = {{0, "follow", 1, kFloatOnly}};
inline const AM_SlotName kKnobColours[] = {"Background", "Text"};
inline const AM_SlotName kKnobGraphics[] = {"Knob"};

// A control with two value ports, one listener port, two colour slots and
// one graphic slot; it records its caption and what its listener hears.
class TestKnob : public AM_ViewControl
{
public:
    TestKnob(AM_ViewMan* viewMan, const AM_Rect& rect, uint32_t kindBits = 0)
        : AM_ViewControl(viewMan, rect)
    {
        setFactory(&create);
        setupColoursAndGraphics(kindBits, 2, kKnobPorts, 1, kKnobListeners, 2, kKnobColours, 1,
                                kKnobGraphics, false);
    }
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect)
    {
        return new TestKnob(viewMan, rect);
    }
    const char* getTypeName() const override { return "TestKnob"; }
    void setParentLabelText(const char* text) override { caption = text ? text : ""; }
    void listenerValueChanged(int32_t k, const void* value) override
    {
        heard.push_back(k == 0 && value ? *static_cast<const float*>(value) : -1.0f);
    }
    void timer() override { ++ticks; }

    std::string caption;
    std::vector<float> heard;
    int ticks = 0;
};

// A container without ports or slots.
class TestPane : public AM_ViewControl
{
public:
    TestPane(AM_ViewMan* viewMan, const AM_Rect& rect, int32_t layers = 0)
        : AM_ViewControl(viewMan, rect)
    {
        setContainer(true);
        setLayerCount(layers);
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "TestPane"; }
};

// One open editor: its provider and its view manager.
struct Editor
{
    std::unique_ptr<AM_Base_View_Interface> provider;
    std::unique_ptr<AM_ViewMan> viewMan;

    // Closes the editor as a format does: beforeDelete, then the view
    // manager, then the provider.
    void close()
    {
        if (viewMan)
            viewMan->beforeDelete();
        viewMan.reset();
        provider.reset();
    }
    ~Editor() { close(); }
};

class EditorRig : public ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        engine = std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID);
        engine->setTimerService(&timers);
        engine->engage();
    }
    void TearDown() override
    {
        editors.clear();
        engine.reset();
        ProductDataFolder::TearDown();
    }

    // Opens an editor over the engine; productName replaces the
    // descriptor's name when given.
    Editor& open(const char* productName = nullptr)
    {
        return openAs<AM_ViewMan, AM_Base_View_Interface>(productName);
    }
    // The same with a view manager and a provider of the test's own types.
    template <typename ViewManType, typename ProviderType>
    Editor& openAs(const char* productName = nullptr)
    {
        auto editor = std::make_unique<Editor>();
        editor->provider = std::make_unique<ProviderType>(engine.get(), &host);
        editor->viewMan = std::make_unique<ViewManType>(editor->provider.get());
        editor->viewMan->registerControls();
        ProcessDescription descriptor;
        editor->provider->getProductInfo(descriptor);
        if (productName)
            std::snprintf(descriptor.name, sizeof descriptor.name, "%s", productName);
        editor->viewMan->setProductDescriptor(descriptor);
        editors.push_back(std::move(editor));
        return *editors.back();
    }
    AM_ViewMan& viewMan() { return *editors.front()->viewMan; }
    AM_Base_View_Interface& provider() { return *editors.front()->provider; }

    // A visible root pane at (100, 50) registered with the first editor.
    TestPane& rootPane()
    {
        auto* pane = new TestPane(&viewMan(), {100, 50, 400, 300});
        viewMan().addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
        return *pane;
    }
    TestKnob& knobIn(AM_ViewControl& parent, const AM_Rect& rect = {10, 10, 48, 48})
    {
        auto* knob = new TestKnob(&viewMan(), rect);
        parent.addChild(knob, kAllLayers, true);
        return *knob;
    }
    int32_t id(const char* module, const char* name)
    {
        return engine->findParameterID(module, name);
    }
    ParamInfo* descriptor(const char* module, const char* name)
    {
        return provider().getParamInfo(id(module, name), false);
    }

    AM_Platform::ManualTimerService timers;
    std::unique_ptr<QuintarXR_AudioMan> engine;
    RecordingHost host;
    std::vector<std::unique_ptr<Editor>> editors;
};

} // namespace qxr_test
