// Test stand-ins for the controls: editors over the product's engine or
// over a fake one with the control classes installed, a fonts folder with
// DejaVu Sans, and drawing contexts that measure text in a fixed way or
// record what they draw.
#pragma once

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/EditorRig.h"
#include "AM_View/FakeProvider.h"
#include "AM_View/SystemFontFolders.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/engine/AM_AudioManDescriptor.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

// Every character is ten pixels wide; text is recorded, not drawn.
class MeasuringContext : public TestContext
{
public:
    using AM_Context::textWidth;
    using TestContext::TestContext;
    float textWidth(const char* text) override
    {
        return text ? 10.0f * static_cast<float>(std::string(text).size()) : 0.0f;
    }
    void drawText(const char* text, const AM_Rect& r, int, int) override
    {
        drawn.push_back(text ? text : "");
        places.push_back(r);
    }
    std::vector<std::string> drawn;
    std::vector<AM_Rect> places;
};

// The window context's text drawn into an off-screen buffer, each text
// recorded.
class RecordingTextContext : public AM_AGG_Context
{
public:
    using AM_AGG_Context::AM_AGG_Context;
    void drawText(const char* text, const AM_Rect& r, int align, int vertical) override
    {
        drawn.push_back(text ? text : "");
        AM_AGG_Context::drawText(text, r, align, vertical);
    }
    std::vector<std::string> drawn;
};

// The pixels of the block from (left, top) up to, not including, (right,
// bottom), clipped to the context, whose byte `byte` (0 .. 3 of the four a
// pixel has) is above `threshold`: what was drawn where nothing should be.
inline int pixelsAbove(const AM_AGG_Context& context, int left, int top, int right, int bottom,
                       int byte, uint8_t threshold)
{
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, context.getHeight()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, context.getWidth()); ++x)
            count += context.getPixels()[(static_cast<size_t>(y) * context.getWidth() +
                                          static_cast<size_t>(x)) *
                                             4 +
                                         static_cast<size_t>(byte)] > threshold;
    return count;
}

// A folder "Fonts" with DejaVu Sans as "Vera.ttf", the fallback font of the
// window context.
struct FontsFolder
{
    FontsFolder()
    {
        std::filesystem::create_directories(path);
        std::filesystem::copy_file(QXR_DEJAVU_SANS, path + "/Vera.ttf");
    }
    TempDir dir;
    std::string path = dir.file("Fonts");
    // None while the folder lives, unless a test sets its own.
    SystemFontFolders system;
};

// Records the argument and pointer of every message of one number that
// reaches it.
template <uint32_t Message>
class MessageProbe : public AM_ViewControl
{
public:
    MessageProbe(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "MessageProbe"; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        if (message == Message)
            heard.emplace_back(static_cast<int32_t>(argument), pointer);
        AM_ViewControl::receiveMessage(sender, message, argument, pointer);
    }
    std::vector<std::pair<int32_t, void*>> heard;
};

// An editor over the product's engine with the controls installed.
class ControlsRig : public EditorRig
{
protected:
    void SetUp() override
    {
        AM_View_Controls::install();
        EditorRig::SetUp();
        open();
        viewMan().countEditorInRecord();
        viewMan().setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        pane = &rootPane();
    }
    template <typename T>
    T& add(AM_ViewControl& parent, const AM_Rect& rect)
    {
        auto* control = new T(&viewMan(), rect);
        parent.addChild(control, kAllLayers, false);
        return *control;
    }
    // The default skin over the engine, every layer shown: as the editor
    // opens, the views are told they are built and the learn overlay hides.
    void openDefaultSkin()
    {
        viewMan().setUpTopControl({0, 0, 1240, 760});
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
        const std::string skin = AM_View_DefaultSkin::writeSkin(provider());
        viewMan().parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
        AM_Point offset{0, 0};
        viewMan().getEditRoot()->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kViewInitialized, 0,
                                             &offset);
    }
    // Sets a parameter as the host's automation does: the engine, then the
    // controls bound to it.
    void automate(const char* module, const char* parameter, float value)
    {
        const int32_t at = id(module, parameter);
        engine->setParameterValue(at, value, false);
        provider().extern_setParameter(at, &value, false);
    }

    // The engine reset to render stereo blocks of kRenderBlock samples at
    // 48 kHz into the rig's outputs (call it under ASSERT_NO_FATAL_FAILURE).
    void prepareRender()
    {
        AM_ProcessContext* context = engine->getProcessContext();
        ASSERT_NE(context, nullptr);
        context->setSampleRate(48000.0);
        context->hostOutputs[0] = renderLeft.data();
        context->hostOutputs[1] = renderRight.data();
        engine->reset();
    }
    // One block, rendered as the host's audio thread does.
    void renderBlock()
    {
        AM_STD::AudioThreadScope audio;
        engine->getProcessContext()->numSamples = kRenderBlock;
        engine->render();
    }

    static constexpr int32_t kRenderBlock = 256;
    FontsFolder fonts;
    TestPane* pane = nullptr;
    std::vector<float> renderLeft = std::vector<float>(kRenderBlock, 0.0f);
    std::vector<float> renderRight = std::vector<float>(kRenderBlock, 0.0f);
};

// An editor over a fake engine whose tables the test fills before open(),
// in a data folder of its own.
class FakeEngineRig : public ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        AM_View_Controls::install();
    }
    void TearDown() override
    {
        if (viewMan)
            viewMan->beforeDelete();
        viewMan.reset();
        ProductDataFolder::TearDown();
    }
    // Names the open editor's product, so that it keeps preferences in the
    // data folder.
    void nameProduct()
    {
        ProcessDescription descriptor;
        for (char* field : {descriptor.displayName, descriptor.productName, descriptor.name})
            std::snprintf(field, ProcessDescription::kNameBytes, "%s", "QuintarXR");
        viewMan->setProductDescriptor(descriptor);
        viewMan->countEditorInRecord();
    }
    template <typename ViewManType = AM_ViewMan>
    void open()
    {
        viewMan = std::make_unique<ViewManType>(&provider);
        viewMan->registerControls();
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        pane = new TestPane(viewMan.get(), {0, 0, 400, 300});
        viewMan->addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
    }
    template <typename T>
    T& add(const AM_Rect& rect)
    {
        auto* control = new T(viewMan.get(), rect);
        pane->addChild(control, kAllLayers, false);
        return *control;
    }

    FontsFolder fonts;
    FakeProvider provider;
    std::unique_ptr<AM_ViewMan> viewMan;
    TestPane* pane = nullptr;
};

} // namespace qxr_test
