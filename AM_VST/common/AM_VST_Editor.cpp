// The VST2 editor object: opening and closing the editor in the host's
// window, its size, and its idle calls.
#include "AM_VST/common/AM_VST_Editor.h"
#include "AM_View/AM_ProgramKeys.h"

#include "AM_VST/common/AM_VST_UiTick.h"
#include "AM_VST/common/AM_VST_View_Interface.h"
#include "AM_VST/common/AM_VST_base.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_HostRules.h"

#include <algorithm>

namespace
{

// The host's virtual key values that have a program code.
struct VirtualKey
{
    int32_t virtualKey;
    int32_t code;
};
constexpr VirtualKey kVirtualKeys[] = {
    {4, AM_ProgramKey::kKeyReturn},
    {6, AM_ProgramKey::kKeyEscape},
    {11, AM_ProgramKey::kKeyLeft},
    {12, AM_ProgramKey::kKeyUp},
    {13, AM_ProgramKey::kKeyRight},
    {14, AM_ProgramKey::kKeyDown},
    {22, AM_ProgramKey::kKeyBackspace},
    {40, 'g'},
    {41, 'c'},
    {42, 's'},
    {43, 'i'},
    {44, 'h'},
};
constexpr int32_t kFirstCharacterKey = 58;

// The provider of an editor that is only measured: the audio side hears of
// the editor that opens, and the host's window keeps its size.
class MeasuringProvider final : public AM_VST_View_Interface
{
public:
    using AM_VST_View_Interface::AM_VST_View_Interface;
    void sendInterComMessage(const char*, const char*, const char*) override {}
    void sizeEditor(int32_t, int32_t) override {}
};

} // namespace

AM_VST_Editor::AM_VST_Editor(AM_VST_base* plugin) : AEffEditor(plugin), plugin(plugin) {}

AM_VST_Editor::~AM_VST_Editor()
{
    close();
}

bool AM_VST_Editor::getRect(ERect** out)
{
    if (!out)
        return false;
    // Closed, the rectangle holds the size the editor last had; it is
    // measured when the editor has not had a size at the stored scale and
    // skin.
    if (!formatEditor && plugin && sizedFor != storedSizeSetting())
        measureEditor();
    *out = &rect;
    return true;
}

void AM_VST_Editor::measureEditor()
{
    AM_View_Controls::install();
    MeasuringProvider probe(plugin);
    const AM_FormatEditor::Size size =
        AM_FormatEditor::measure(probe, kOpeningWidth, kOpeningHeight);
    setRectSize(size.width, size.height);
    sizedFor = storedSizeSetting();
    AM_STD::log("AM_VST_Editor: the editor will take %d x %d", size.width, size.height);
}

AM_FormatEditor::SizeSetting AM_VST_Editor::storedSizeSetting() const
{
    return AM_FormatEditor::storedSizeSetting(plugin ? plugin->getAudioMan() : nullptr);
}

void AM_VST_Editor::setRectSize(int32_t width, int32_t height)
{
    rect.right = static_cast<int16_t>(rect.left + std::clamp(width, 1, 32767));
    rect.bottom = static_cast<int16_t>(rect.top + std::clamp(height, 1, 32767));
}

bool AM_VST_Editor::open(void* parent)
{
    AM_STD::log("AM_VST_Editor::open");
    // Without the host's window the editor would open as a window of its
    // own on the screen.
    if (!parent)
    {
        AM_STD::log("AM_VST_Editor::open: the host lent no window");
        return false;
    }
    close();
    // The control types (and the default skin made of them) join every view
    // manager from here on.
    AM_View_Controls::install();
    // The host's window takes its first size from this editor.
    heldSize = AM_HostHeldSize{};
    provider = std::make_unique<AM_VST_View_Interface>(plugin);
    formatEditor = std::make_unique<AM_FormatEditor>();
    AM_STD::log("Before ViewMan->initialize()");
    formatEditor->createViewMan(*provider, kOpeningWidth, kOpeningHeight);
    AM_STD::log("After ViewMan->initialize()");
    const int32_t width = formatEditor->getWidth();
    const int32_t height = formatEditor->getHeight();
    setRectSize(width, height);
    sizedFor = plugin ? std::optional(storedSizeSetting()) : std::nullopt;
    AM_STD::log("NEW WINDOW");
    const bool made = formatEditor->createWindow(reinterpret_cast<uintptr_t>(parent));
    AM_STD::log("created.");
    if (!made)
    {
        close();
        return false;
    }
    std::string program = plugin ? plugin->getStoredProgramName() : "";
    if (program == "...")
        program = "initialize";
    if (program == "initialize")
        provider->externSetPresetName(program.c_str());
    else
        provider->presentPresetChanged();
    formatEditor->getViewMan()->announcePresetName();
    sizeWindow(width, height);
    AM_STD::log("/ AM_VST_Editor::open");
    attachView(provider.get());
    return true;
}

void AM_VST_Editor::close()
{
    const bool wasOpen = formatEditor != nullptr;
    // A size shown that the next opening does not take is measured anew.
    if (formatEditor && !formatEditor->reopensAtShownScale())
        sizedFor.reset();
    attachView(nullptr);
    if (formatEditor)
        formatEditor->close();
    provider.reset();
    formatEditor.reset();
    if (wasOpen)
        AM_STD::log("closed editor.");
}

void AM_VST_Editor::idle()
{
    AM_VST_UiTick::runFromHost();
    if (AM_WindowsWindow* window = formatEditor ? formatEditor->getWindow() : nullptr)
    {
        ++tickCounter;
        window->runLoopStep();
    }
}

void AM_VST_Editor::sizeWindow(int32_t width, int32_t height)
{
    // The host may read the rectangle while it sizes its window.
    const ERect before = rect;
    setRectSize(width, height);
    AM_WindowsWindow* window = formatEditor ? formatEditor->getWindow() : nullptr;
    AM_AGG_ViewMan* viewMan = window ? formatEditor->getViewMan() : nullptr;
    char sizeWindowText[] = "sizeWindow";
    const bool hostSizes = plugin && plugin->canHostDo(sizeWindowText) > 0;
    const bool hostTook = hostSizes && plugin->sizeWindow(width, height);
    AM_AudioMan* engine = plugin ? plugin->getAudioMan() : nullptr;
    const bool resizesItself =
        engine &&
        AM_HostRules::applies(AM_HostRules::Rule::EditorResizesItself, engine->getHostName());
    if (viewMan && hostSizes && !hostTook && !resizesItself)
    {
        // The host's window keeps the size it had: the editor goes back to
        // the size it was drawn at there.
        AM_STD::log("AM_VST_Editor: the host refused the editor size %d x %d", width, height);
        rect = before;
        heldSize.refused(*viewMan,
                         [this](int32_t w, int32_t h) { return plugin->sizeWindow(w, h); });
        return;
    }
    if (viewMan && hostTook)
        heldSize.taken(*viewMan);
    if (formatEditor && plugin)
        sizedFor = storedSizeSetting();
    if (hostTook && window)
        window->resizeHostFrames(width, height);
    if (window && (!hostSizes || resizesItself))
        window->resizeHostFrames(width, height);
}

int32_t AM_VST_Editor::keyCodeOf(int32_t character, int32_t virtualKey)
{
    if (virtualKey >= kFirstCharacterKey)
        return character;
    for (const VirtualKey& key : kVirtualKeys)
        if (key.virtualKey == virtualKey)
            return key.code;
    return 0;
}

bool AM_VST_Editor::onKeyDown(int32_t character, int32_t virtualKey, int32_t)
{
    const int32_t code = keyCodeOf(character, virtualKey);
    if (code == 0)
        return false;
    if (handleKeyEvent(code))
    {
        AM_STD::log("key handled by vexo plugin");
        return true;
    }
    AM_STD::log("vexo plugin doesn't use key, returns false (VST) or jumps to default key "
                "handler (WindowProc)");
    return false;
}

bool AM_VST_Editor::handleKeyEvent(int32_t code)
{
    AM_STD::log("AM_VST_Editor::handleKeyEvent %d", code);
    AM_AGG_ViewMan* viewMan = formatEditor ? formatEditor->getViewMan() : nullptr;
    return viewMan && viewMan->handleKeyEvent(code, 0);
}
