// Opening the AAX editor is no edit of the sound: for every factory preset a
// host has set as its chunk, the default skin opened in the host's view
// container under Xvfb, a second of its timer and the host's turns (once
// with a scale and a theme chosen), and its closing leave the chunk the
// active one, the chunk read back the same (but for the count of editor
// openings it keeps), and the host asked for no parameter value.
#include "AaxProductRig.h"

#include "AM_AAX/AM_AAX_EffectGUI_Win.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/AM_View_AppearanceMenu.h"
#include "AM_View/AM_WindowsWindow.h"
#include "platform/AM_X11Window.h"
#include "support/FactoryBank.h"
#include "support/SoundStateLines.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr AAX_CTypeID kVexo = AAX_fourCC("vexo");

class AaxEditorState : public aax_test::AaxProductFixture
{
protected:
    void SetUp() override
    {
        AaxProductFixture::SetUp();
        if (!ready())
            return;
        std::string error;
        parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 1300, 900, error,
                                                     "AAX test host");
        ASSERT_NE(parent, nullptr) << error;
        container.window = parent->windowId();
    }
    void TearDown() override
    {
        parent.reset();
        AaxProductFixture::TearDown();
    }
    std::vector<char> chunk()
    {
        uint32_t size = 0;
        EXPECT_EQ(parameters->GetChunkSize(kVexo, &size), AAX_SUCCESS);
        std::vector<char> bytes(AAX_kChunkHeaderBytes + size);
        EXPECT_EQ(parameters->GetChunk(kVexo, reinterpret_cast<AAX_SPlugInChunk*>(bytes.data())),
                  AAX_SUCCESS);
        return bytes;
    }
    // The sound's lines of a chunk's state text.
    static std::vector<std::string> stateOf(const std::vector<char>& bytes)
    {
        const size_t header = std::min<size_t>(AAX_kChunkHeaderBytes, bytes.size());
        return qxr_test::soundStateLines({bytes.data() + header, bytes.size() - header});
    }
    bool activeChunkIs(std::vector<char>& bytes)
    {
        bool equal = false;
        EXPECT_EQ(parameters->CompareActiveChunk(
                      reinterpret_cast<const AAX_SPlugInChunk*>(bytes.data()), &equal),
                  AAX_SUCCESS);
        return equal;
    }
    // The host's turn: it applies the value requests posted since its last
    // turn and tells the open editor. What the editor asked for is kept.
    void hostTurn(AM_AAX_EffectGUI_Win* gui)
    {
        std::vector<std::pair<std::string, double>> requests;
        requests.swap(controller.queue.requests);
        for (const auto& [identifier, normalized] : requests)
        {
            if (gui)
                asked.push_back(identifier);
            parameters->UpdateParameterNormalizedValue(identifier.c_str(), normalized, 0);
            if (gui)
                gui->ParameterUpdated(identifier.c_str());
        }
    }
    // The editor opened in the host's container, a second of ticks with
    // the host's turns between them, and closed.
    void openTickAndClose(bool viewChanges = false)
    {
        AM_AAX_EffectGUI_Win gui;
        ASSERT_EQ(gui.Initialize(parameters.get()), AAX_SUCCESS);
        ASSERT_EQ(gui.SetViewContainer(reinterpret_cast<::AAX_IViewContainer*>(
                      static_cast<aax_host::AAX_IViewContainer*>(&container))),
                  AAX_SUCCESS);
        ASSERT_NE(gui.getFormatEditor(), nullptr);
        for (int tick = 0; tick < 30; ++tick)
        {
            hostTurn(&gui);
            gui.getFormatEditor()->getWindow()->getWindow()->sync();
            gui.TimerWakeup();
            gui.getFormatEditor()->getViewMan()->timer();
        }
        if (viewChanges)
        {
            AM_AGG_ViewMan& viewMan = *gui.getFormatEditor()->getViewMan();
            viewMan.setScale(1.5f);
            for (size_t i = 0; const AM_SkinTheme* theme = viewMan.getTheme(i); ++i)
                if (theme->name == AM_FormatEditor::kGeneratedTheme)
                {
                    AM_MenuEntry choice;
                    choice.command =
                        AM_menuCommand(static_cast<int32_t>(i), AM_AppearanceMenu::kThemeGroup);
                    AM_AppearanceMenu::ProviderStore store(viewMan);
                    EXPECT_TRUE(AM_AppearanceMenu::handleCommand(viewMan, &choice, store).handled);
                }
            for (int tick = 0; tick < 10; ++tick)
            {
                hostTurn(&gui);
                gui.TimerWakeup();
                viewMan.timer();
            }
        }
        hostTurn(&gui);
        ASSERT_EQ(gui.SetViewContainer(nullptr), AAX_SUCCESS);
        gui.Uninitialize();
        hostTurn(nullptr);
    }

    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    aax_host::RecordingViewContainer container;
    std::vector<std::string> asked;
};

TEST_F(AaxEditorState, OpeningTheEditorOverAFactoryPresetLeavesTheHostsChunkActive)
{
    const std::vector<std::filesystem::path> files = qxr_test::factoryPresetFiles();
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files)
    {
        SCOPED_TRACE(file.stem().string());
        ASSERT_TRUE(parameters->getAudioMan()->loadPreset(file));
        std::vector<char> song = chunk();
        ASSERT_EQ(parameters->SetChunk(kVexo, reinterpret_cast<AAX_SPlugInChunk*>(song.data()),
                                       static_cast<uint32_t>(song.size())),
                  AAX_SUCCESS);
        hostTurn(nullptr);
        const std::vector<char> loaded = chunk();
        ASSERT_TRUE(activeChunkIs(song));
        asked.clear();
        // Over the first preset the musician also picks a scale and a
        // theme: the song keeps them for the editor, and they change no
        // sound.
        const bool viewChanges = file == files.front();
        openTickAndClose(viewChanges);
        EXPECT_TRUE(activeChunkIs(song)) << "the host would mark the song changed";
        if (!viewChanges)
        {
            EXPECT_EQ(stateOf(chunk()), stateOf(loaded)) << "the chunk the host saves changed";
        }
        EXPECT_EQ(asked, std::vector<std::string>{});
    }
}

} // namespace
