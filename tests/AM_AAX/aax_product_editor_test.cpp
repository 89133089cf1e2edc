// The AAX editor over the product's engine under Xvfb. Two editors open on
// one instance (a host's floating and docked views): each follows what the
// engine moves itself and the presets it loads while both are open, and the
// one left open goes on following after the other closed, in either order;
// a controller learned or forgotten in either shows in both. A size the
// host refuses, at the opening, chosen in the editor or that of a theme, is
// neither kept nor stored for the next opening.
#include "AaxProductRig.h"

#include "AM_AAX/AM_AAX_EffectGUI_Win.h"
#include "AM_AAX/AM_AAX_ViewInterface.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/AM_View_AppearanceMenu.h"
#include "AM_View/AM_WindowsWindow.h"
#include "AM_View/Controls/AM_View_MidiLearnPane.h"
#include "AM_View/Controls/AM_View_PresetSaver.h"
#include "AM_View/Controls/LearnOverlay.h"
#include "AudioModulesFrame/framework/AM_HostCodes.h"
#include "ObjectLibrary/MidiAssignMap.h"
#include "platform/AM_X11Window.h"
#include "presets/library/ModulePresetList.h"
#include "support/LogCapture.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A view container whose host takes no size wider than widestPx nor taller
// than tallestPx (0: any).
struct LimitedContainer : aax_host::RecordingViewContainer
{
    AAX_Result SetViewSize(const aax_host::AAX_Point& size) override
    {
        RecordingViewContainer::SetViewSize(size);
        const bool tooLarge = (widestPx > 0.0f && size.horz > widestPx) ||
                              (tallestPx > 0.0f && size.vert > tallestPx);
        return tooLarge ? AAX_ERROR_INVALID_ARGUMENT : AAX_SUCCESS;
    }
    float widestPx = 0.0f;
    float tallestPx = 0.0f;
};

// One of the host's views: its window, the container lending it and the
// editor object opened in it.
struct HostView
{
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    LimitedContainer container;
    std::unique_ptr<AM_AAX_EffectGUI_Win> gui;

    AM_AAX_ViewInterface* provider() const { return gui ? gui->getProvider() : nullptr; }
    // The value the first control on the internal parameter shows, in the
    // control's units; NaN without one.
    float shown(int32_t internal) const
    {
        AM_ViewPort* const* ports = provider() ? provider()->getConnections(internal) : nullptr;
        if (!ports || !ports[0] || !ports[0]->owner || !ports[0]->definition)
            return std::nanf("");
        return ports[0]->owner->getValue(static_cast<int32_t>(ports[0]->definition->index));
    }
    // What that control shows for an engine value.
    float showing(int32_t internal, float value) const
    {
        AM_ViewPort* const* ports = provider()->getConnections(internal);
        return ports[0]->owner->convertValue(static_cast<int32_t>(ports[0]->definition->index), 0,
                                             value);
    }
    // The name the tuning's preset box shows ("VCC":"MTunN").
    std::string tuningShown(int32_t internal) const
    {
        AM_ViewPort* const* ports = provider() ? provider()->getConnections(internal) : nullptr;
        const auto* box =
            ports && ports[0] ? dynamic_cast<AM_View_PresetSaver*>(ports[0]->owner) : nullptr;
        return box ? box->getPresetName() : std::string("(no tuning box)");
    }
    std::string presetName() const
    {
        ModulePresetList* list = provider() ? provider()->findModulePresetList("Presets") : nullptr;
        return list ? list->currentName : std::string();
    }
};

class AaxProductEditor : public aax_test::AaxProductFixture
{
protected:
    void TearDown() override
    {
        for (HostView& view : views)
            close(view);
        AaxProductFixture::TearDown();
    }
    void open(HostView& view)
    {
        std::string error;
        view.parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 1300, 900, error,
                                                          "AAX test host");
        ASSERT_NE(view.parent, nullptr) << error;
        view.container.window = view.parent->windowId();
        view.gui = std::make_unique<AM_AAX_EffectGUI_Win>();
        ASSERT_EQ(view.gui->Initialize(parameters.get()), AAX_SUCCESS);
        ASSERT_EQ(view.gui->SetViewContainer(reinterpret_cast<::AAX_IViewContainer*>(
                      static_cast<aax_host::AAX_IViewContainer*>(&view.container))),
                  AAX_SUCCESS);
        ASSERT_NE(view.gui->getFormatEditor(), nullptr);
    }
    static void close(HostView& view)
    {
        if (!view.gui)
            return;
        view.gui->SetViewContainer(nullptr);
        view.gui->Uninitialize();
        view.gui.reset();
        view.parent.reset();
    }
    // The host's timer turns for each open view.
    void tick()
    {
        for (int turn = 0; turn < 3; ++turn)
            for (HostView& view : views)
                if (view.gui)
                {
                    view.gui->TimerWakeup();
                    view.gui->getFormatEditor()->getViewMan()->timer();
                }
    }
    // The host's turn: it applies the value requests the views posted and
    // tells every open view, as a host does.
    void hostTurn()
    {
        std::vector<std::pair<std::string, double>> requests;
        requests.swap(controller.queue.requests);
        for (const auto& [identifier, normalized] : requests)
        {
            parameters->UpdateParameterNormalizedValue(identifier.c_str(), normalized, 0);
            for (HostView& view : views)
                if (view.gui)
                    view.gui->ParameterUpdated(identifier.c_str());
        }
    }
    // A float parameter with a control in every open view, published or
    // not.
    int32_t shownParameter(bool published = true)
    {
        AM_AudioMan& engine = *parameters->getAudioMan();
        for (int32_t i = 0; i < engine.getNumParameters(false); ++i)
        {
            const ParamInfo* info = engine.getParamInfo(i, false);
            if (!info || (info->type & 0xFF) != AM_ParamType::kFloat ||
                info->maxValue - info->minValue < 1.0f ||
                ((info->flags & AM_ParamFlag::kPublished) != 0) != published ||
                (info->flags & AM_ParamFlag::kInternal) != 0)
                continue;
            bool everywhere = true;
            for (const HostView& view : views)
                everywhere = everywhere && (!view.gui || !std::isnan(view.shown(i)));
            if (everywhere)
                return i;
        }
        return -1;
    }
    // The engine moves the parameter itself (a learned controller does) and
    // tells its host.
    void engineMoves(int32_t internal, float value)
    {
        AM_AudioMan& engine = *parameters->getAudioMan();
        engine.setParameterValue(internal, value, false);
        engine.callHost(AM_HostCode::kParameterChanged, internal);
        tick();
    }
    void expectFollowing(const char* when, int32_t internal, float fraction, const char* preset)
    {
        SCOPED_TRACE(when);
        AM_AudioMan& engine = *parameters->getAudioMan();
        const ParamInfo* info = engine.getParamInfo(internal, false);
        const float value = info->minValue + fraction * (info->maxValue - info->minValue);
        engineMoves(internal, value);
        ASSERT_TRUE(engine.loadPreset(presets("MIDI Programs") + "/" + preset + ".qxp"));
        tick();
        for (size_t v = 0; v < views.size(); ++v)
            if (views[v].gui)
            {
                SCOPED_TRACE(v);
                EXPECT_EQ(views[v].presetName(), preset) << "the preset the engine loaded";
            }
        // After the load, the engine's own change again.
        engineMoves(internal, value);
        for (size_t v = 0; v < views.size(); ++v)
            if (views[v].gui)
            {
                SCOPED_TRACE(v);
                EXPECT_FLOAT_EQ(views[v].shown(internal), views[v].showing(internal, value));
            }
    }

    // The host sets the instance's chunk as a song's, which is then the
    // active one.
    void setSong()
    {
        uint32_t chunkBytes = 0;
        ASSERT_EQ(parameters->GetChunkSize(kVexo, &chunkBytes), AAX_SUCCESS);
        song.assign(AAX_kChunkHeaderBytes + chunkBytes, 0);
        auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(song.data());
        ASSERT_EQ(parameters->GetChunk(kVexo, chunk), AAX_SUCCESS);
        ASSERT_EQ(parameters->SetChunk(kVexo, chunk, static_cast<uint32_t>(song.size())),
                  AAX_SUCCESS);
    }
    bool songIsActive()
    {
        bool equal = false;
        EXPECT_EQ(parameters->CompareActiveChunk(
                      reinterpret_cast<const AAX_SPlugInChunk*>(song.data()), &equal),
                  AAX_SUCCESS);
        return equal;
    }
    // The stored "GScale" value.
    float storedScale()
    {
        AM_AudioMan& engine = *parameters->getAudioMan();
        const ParamInfo* stored = engine.findParameter("PCore", "GScale");
        return stored ? engine.getParameterValue(static_cast<int32_t>(stored->ParamID), false)
                      : std::nanf("");
    }
    // The entry of the group chosen in the view's appearance menu: a size
    // entry (kSizeGroup, 1 to 14) or a theme by its position (kThemeGroup).
    static void choose(HostView& view, int32_t group, int32_t entry)
    {
        AM_AGG_ViewMan& viewMan = *view.gui->getFormatEditor()->getViewMan();
        AM_MenuEntry choice;
        choice.command = AM_menuCommand(entry, group);
        AM_AppearanceMenu::ProviderStore store(viewMan);
        EXPECT_TRUE(AM_AppearanceMenu::handleCommand(viewMan, &choice, store).handled);
    }
    // The editor is drawn, sized and answered at the size the host took
    // last, at the scale.
    static void expectWholeAt(HostView& view, float scale)
    {
        AM_FormatEditor& editor = *view.gui->getFormatEditor();
        EXPECT_EQ(editor.getViewMan()->getScale(), scale);
        AAX_Point answered{};
        ASSERT_EQ(view.gui->GetViewSize(&answered), AAX_SUCCESS);
        ASSERT_FALSE(view.container.sizes.empty());
        const aax_host::AAX_Point held = view.container.sizes.back();
        EXPECT_EQ(answered.horz, held.horz);
        EXPECT_EQ(answered.vert, held.vert);
        EXPECT_EQ(static_cast<float>(editor.getWindow()->getWidth()), held.horz);
        EXPECT_EQ(static_cast<float>(editor.getWindow()->getHeight()), held.vert);
        EXPECT_LE(held.horz, view.container.widestPx > 0.0f ? view.container.widestPx : held.horz);
        EXPECT_LE(held.vert,
                  view.container.tallestPx > 0.0f ? view.container.tallestPx : held.vert);
    }

    static constexpr AAX_CTypeID kVexo = AAX_fourCC("vexo");
    std::array<HostView, 2> views;
    std::vector<char> song;
};

TEST_F(AaxProductEditor, EachOpenViewFollowsTheEngineAndTheOneLeftOpenGoesOnFollowing)
{
    for (const size_t closedFirst : {size_t{0}, size_t{1}})
    {
        SCOPED_TRACE(closedFirst == 0 ? "the first opened closes first"
                                      : "the last opened closes first");
        open(views[0]);
        open(views[1]);
        tick();
        const int32_t internal = shownParameter();
        ASSERT_GE(internal, 0) << "no parameter with a control in both views";
        expectFollowing("both open", internal, 0.25f, "Acid Glide");
        close(views[closedFirst]);
        expectFollowing("one closed", internal, 0.75f, "Bass Stepper");
        // Opened again beside the one left open, both follow.
        open(views[closedFirst]);
        tick();
        expectFollowing("opened again", internal, 0.5f, "Acid Glide");
        close(views[0]);
        close(views[1]);
        EXPECT_EQ(parameters->getViewInterface(), nullptr);
        EXPECT_EQ(AM_WindowsWindow::windowCount(), 0);
    }
}

// A host that takes no size wider than its screen: a stored 200% refused at
// the opening falls back to 100%, and a larger size chosen in the menu goes
// back to it; the stored size is the one the editor went back to, so the
// next opening asks for a size the host takes. A size it takes is stored.
TEST_F(AaxProductEditor, ARefusedSizeIsNeitherKeptNorStoredForTheNextOpening)
{
    AM_AudioMan& engine = *parameters->getAudioMan();
    const ParamInfo* stored = engine.findParameter("PCore", "GScale");
    ASSERT_NE(stored, nullptr);
    engine.setParameterValue(static_cast<int32_t>(stored->ParamID), 10.0f, false);
    // The editor's sizes are no edit of the sound, refused or taken.
    setSong();
    HostView& view = views[0];
    // A host that takes no size at all keeps the stored one: nothing was
    // seen at a size it took.
    view.container.widestPx = 1.0f;
    open(view);
    tick();
    EXPECT_EQ(storedScale(), 10.0f);
    close(view);
    view.container.sizes.clear();
    view.container.widestPx = 1300.0f;
    open(view);
    tick();
    expectWholeAt(view, 1.0f);
    EXPECT_EQ(storedScale(), 0.0f) << "100%";

    const float fullWidthPx = view.container.sizes.back().horz;
    view.container.sizes.clear();
    choose(view, AM_AppearanceMenu::kSizeGroup, 9);
    tick();
    ASSERT_FALSE(view.container.sizes.empty());
    EXPECT_EQ(view.container.sizes.front().horz, std::floor(fullWidthPx * 1.5f))
        << "150% was asked for";
    expectWholeAt(view, 1.0f);
    EXPECT_EQ(storedScale(), 0.0f) << "100%, not the refused 150%";
    EXPECT_TRUE(songIsActive());

    close(view);
    qxr_test::LogCapture log;
    open(view);
    tick();
    EXPECT_FALSE(log.contains("the host refused")) << log.text();
    expectWholeAt(view, 1.0f);

    view.container.widestPx = 0.0f;
    choose(view, AM_AppearanceMenu::kSizeGroup, 6);
    tick();
    expectWholeAt(view, 1.2f);
    EXPECT_EQ(storedScale(), 2.0f) << "120%";
    close(view);
    open(view);
    tick();
    expectWholeAt(view, 1.2f);
    EXPECT_TRUE(songIsActive());
}

// A theme of another size whose size the host refuses (the "Generated"
// theme, taller than the host's screen) is not kept: the editor goes back
// to the theme the host's window was sized for, whole, and the stored skin
// name with it, so the next opening shows that theme; a theme the host
// sizes for is kept, and opened on a host that refuses its size, it is
// shown at the largest size the host takes. The host's chunk stays the
// active one throughout.
TEST_F(AaxProductEditor, AThemeWhoseSizeTheHostRefusesIsNotKept)
{
    AM_AudioMan& engine = *parameters->getAudioMan();
    const ParamInfo* skin = engine.findParameter("PCore", "GFile");
    ASSERT_NE(skin, nullptr);
    const auto storedSkin = [&]()
    {
        const auto* text = static_cast<const char*>(
            engine.getParameterValueComplex(static_cast<int32_t>(skin->ParamID)));
        return std::string(text ? text : "");
    };
    const auto shownTheme = [](HostView& view)
    {
        const AM_SkinTheme* theme =
            view.gui->getFormatEditor()->getViewMan()->findThemeOfLoadedSetup();
        return theme ? theme->name : std::string();
    };
    setSong();
    HostView& view = views[0];
    view.container.tallestPx = 1000.0f;
    open(view);
    tick();
    const std::string openedName = shownTheme(view);
    ASSERT_FALSE(openedName.empty());
    ASSERT_NE(openedName, AM_FormatEditor::kGeneratedTheme);
    AM_AGG_ViewMan* viewMan = view.gui->getFormatEditor()->getViewMan();
    int32_t generated = -1;
    for (size_t i = 0; const AM_SkinTheme* theme = viewMan->getTheme(i); ++i)
        if (theme->name == AM_FormatEditor::kGeneratedTheme)
            generated = static_cast<int32_t>(i);
    ASSERT_GE(generated, 0);

    choose(view, AM_AppearanceMenu::kThemeGroup, generated);
    tick();
    EXPECT_EQ(shownTheme(view), openedName);
    expectWholeAt(view, 1.0f);
    EXPECT_NE(storedSkin(), AM_FormatEditor::kGeneratedTheme);
    close(view);
    open(view);
    tick();
    EXPECT_EQ(shownTheme(view), openedName);
    expectWholeAt(view, 1.0f);

    view.container.tallestPx = 0.0f;
    choose(view, AM_AppearanceMenu::kThemeGroup, generated);
    tick();
    EXPECT_EQ(shownTheme(view), AM_FormatEditor::kGeneratedTheme);
    expectWholeAt(view, 1.0f);

    // Opened again with that theme on the smaller host: its 100% is refused
    // at the opening, and the editor takes the largest size the host takes.
    close(view);
    view.container.tallestPx = 1000.0f;
    open(view);
    tick();
    EXPECT_EQ(shownTheme(view), AM_FormatEditor::kGeneratedTheme);
    expectWholeAt(view, 0.8f);
    EXPECT_EQ(storedScale(), -2.0f) << "80%";
    EXPECT_TRUE(songIsActive()) << "a theme is no edit of the sound";
}

// A value turned on a control in one view shows in the other: a published
// one through the host, which tells each view, and one the host does not
// automate through the instance, which tells each view of the editor's
// edit as of the engine's own.
TEST_F(AaxProductEditor, AValueTurnedInOneViewShowsInTheOther)
{
    open(views[0]);
    open(views[1]);
    tick();
    for (const bool published : {true, false})
    {
        SCOPED_TRACE(published ? "published" : "not published");
        const int32_t internal = shownParameter(published);
        ASSERT_GE(internal, 0);
        const ParamInfo* info = parameters->getAudioMan()->getParamInfo(internal, false);
        for (const size_t turned : {size_t{0}, size_t{1}})
        {
            SCOPED_TRACE(turned);
            HostView& other = views[1 - turned];
            AM_ViewPort* const* turnedPorts = views[turned].provider()->getConnections(internal);
            const float value = turned == 0 ? info->maxValue : info->minValue;
            const float travel = turnedPorts[0]->owner->convertValue(
                static_cast<int32_t>(turnedPorts[0]->definition->index), 1, value);
            turnedPorts[0]->owner->changeParameterValue(
                static_cast<int32_t>(turnedPorts[0]->definition->index), &travel);
            hostTurn();
            tick();
            const float played = parameters->getAudioMan()->getParameterValue(internal, false);
            EXPECT_NEAR(played, value, 0.01f * (info->maxValue - info->minValue));
            EXPECT_FLOAT_EQ(other.shown(internal), other.showing(internal, played));
        }
    }
}

// A data block changed by the engine (a tuning a learned controller or a
// program chose) or set in one view (a tuning chosen there) shows in every
// open view, and in the one left open after the other closed: each view
// reads the instance's block changes with its own place in them.
TEST_F(AaxProductEditor, AChangedDataBlockShowsInEveryOpenView)
{
    AM_AudioMan& engine = *parameters->getAudioMan();
    const int32_t tuning = engine.findParameterID("VCC", "MTunN");
    ASSERT_GT(tuning, 0);
    const auto bytes = static_cast<size_t>(engine.getParamInfo(tuning, false)->maxValue);
    auto block = [bytes](const char* name)
    {
        std::vector<char> text(bytes, 0);
        std::memcpy(text.data(), name, std::strlen(name));
        return text;
    };
    auto engineChooses = [&](const char* name)
    {
        const std::vector<char> text = block(name);
        engine.setParameterValueComplex(tuning, text.data(), static_cast<uint32_t>(bytes));
        engine.callHost(AM_HostCode::kParameterChanged, tuning);
        tick();
    };
    open(views[0]);
    open(views[1]);
    tick();
    engineChooses("Werckmeister III");
    for (size_t v = 0; v < views.size(); ++v)
        EXPECT_EQ(views[v].tuningShown(tuning), "Werckmeister III") << "the engine's, view " << v;
    for (const size_t chosenIn : {size_t{0}, size_t{1}})
    {
        const char* name = chosenIn == 0 ? "Just C" : "Pythagorean";
        const std::vector<char> text = block(name);
        views[chosenIn].provider()->view_setParameter(tuning, text.data());
        tick();
        for (size_t v = 0; v < views.size(); ++v)
            EXPECT_EQ(views[v].tuningShown(tuning), name)
                << "chosen in view " << chosenIn << ", view " << v;
    }
    close(views[0]);
    engineChooses("Kirnberger");
    EXPECT_EQ(views[1].tuningShown(tuning), "Kirnberger") << "the view left open";
}

// A controller learned in either of two open views ends the learn in the
// view that asked for it, and the learn overlay of each view takes the new
// assignment map at once, as it does after a controller forgotten in one of
// them: the audio side's announcement of the map reaches every open view.
TEST_F(AaxProductEditor, ALearnOrUnlearnInEitherViewShowsInEveryOpenView)
{
    AM_AudioMan& engine = *parameters->getAudioMan();
    open(views[0]);
    open(views[1]);
    tick();
    const int32_t internal = shownParameter();
    ASSERT_GE(internal, 0);
    auto overlay = [](HostView& view)
    { return qxr_test::learnOverlay(*view.gui->getFormatEditor()->getViewMan()); };
    for (HostView& view : views)
        ASSERT_NE(overlay(view), nullptr) << "the skin has no learn overlay";
    // The engine's tick saves the map; one timer call of each view follows
    // (the overlays are hidden, so their own polling takes nothing).
    auto settle = [&]()
    {
        engine.timerTick();
        for (HostView& view : views)
        {
            view.gui->TimerWakeup();
            view.gui->getFormatEditor()->getViewMan()->timer();
        }
        for (size_t v = 0; v < views.size(); ++v)
            EXPECT_EQ(overlay(views[v])->getMapVersionSeen(),
                      static_cast<int32_t>(MidiAssignMap::getChangeCounter()))
                << "view " << v;
    };
    for (const size_t learner : {size_t{0}, size_t{1}})
    {
        SCOPED_TRACE(learner);
        AM_AGG_ViewMan& viewMan = *views[learner].gui->getFormatEditor()->getViewMan();
        viewMan.startMidiLearn(internal);
        ASSERT_TRUE(viewMan.isInMidiLearnSelection(internal));
        const uint8_t bytes[] = {0xB0, static_cast<uint8_t>(20 + learner), 64};
        engine.receiveMidiBytes(bytes, 0);
        settle();
        EXPECT_FALSE(viewMan.isInMidiLearnSelection(internal)) << "the learn is over";
    }
    const uint32_t learnt = MidiAssignMap::getChangeCounter();
    views[1].gui->getFormatEditor()->getViewMan()->unlearnMidiController(internal);
    SCOPED_TRACE("forgotten");
    settle();
    EXPECT_GT(MidiAssignMap::getChangeCounter(), learnt);
}

} // namespace
