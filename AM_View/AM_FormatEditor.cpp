// The format editors' shared opening and closing sequence.
#include "AM_View/AM_FormatEditor.h"

#include "AM_Files/AM_FindDirectory.h"
#include "AM_Files/AM_SafeWrite.h"
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/engine/AM_AudioManDescriptor.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace
{

AM_FormatEditor::DefaultSkinWriter g_defaultSkinWriter = nullptr;
AM_FormatEditor::PreferencesMenuWriter g_preferencesMenuWriter = nullptr;

// The preferences pane's script in the Scripts folder, unless the folder
// has one (a skin's own, or one written before, is kept as it is): the
// editor loads it when the user opens the preferences, over whichever skin
// is shown. A failed write leaves the folder as it was.
void providePreferencesMenu(const std::filesystem::path& scripts)
{
    const std::filesystem::path script = scripts / AM_FormatEditor::kPreferencesMenuScript;
    std::error_code error;
    if (!g_preferencesMenuWriter || std::filesystem::exists(script, error) || error)
        return;
    std::filesystem::create_directories(scripts, error);
    if (AM_SafeWrite::writeWholeFile(script.string(), g_preferencesMenuWriter()))
        AM_STD::log("the preferences pane was written to %s", script.c_str());
    else
        AM_STD::log("ERROR: the preferences pane could not be written to %s", script.c_str());
}

// A form of the default skin as the product's script of a Scripts folder,
// unless the folder has one; a failed write leaves the folder as it was.
bool provideSkinScript(AM_View_Interface& provider, const std::filesystem::path& scripts,
                       const char* productName, AM_FormatEditor::SkinForm form)
{
    const std::filesystem::path main = scripts / (std::string(productName) + ".txt");
    std::error_code error;
    if (!g_defaultSkinWriter || std::filesystem::exists(main, error) || error)
        return false;
    std::filesystem::create_directories(scripts, error);
    // The editor looks for the images beside the scripts.
    std::filesystem::create_directories(scripts.parent_path() / "Images", error);
    if (!AM_SafeWrite::writeWholeFile(main.string(), g_defaultSkinWriter(provider, form)))
        return false;
    AM_STD::log("the default skin was written to %s", main.c_str());
    return true;
}

// The laid-out default skin as the data folder's main script and the
// generated one as the theme "Generated", each unless the folder has it.
void provideDefaultSkin(AM_View_Interface& provider, const std::filesystem::path& data,
                        const ProcessDescription& descriptor)
{
    const char* productName = descriptor.name;
    const std::filesystem::path scripts = data / "Scripts";
    if (const auto themes = SFindDirectory(SDir_Themes, 0, AM_FormatEditor::kMakerName,
                                           descriptor.productName, descriptor.name, 0))
        provideSkinScript(provider,
                          std::filesystem::path(themes->string()) /
                              AM_FormatEditor::kGeneratedTheme / "Scripts",
                          productName, AM_FormatEditor::SkinForm::kGenerated);
    providePreferencesMenu(scripts);
    if (!provideSkinScript(provider, scripts, productName, AM_FormatEditor::SkinForm::kLaidOut))
        return;
    std::error_code error;
#ifdef QXR_DEFAULT_SKIN_FONT
    // Its labels are drawn with the skin's default font file.
    const std::filesystem::path fonts = scripts.parent_path() / "Fonts";
    const std::filesystem::path font = fonts / "Vera.ttf";
    if (std::filesystem::exists(font, error))
        return;
    std::filesystem::create_directories(fonts, error);
    std::filesystem::copy_file(QXR_DEFAULT_SKIN_FONT, font, error);
    if (error)
        AM_STD::log("ERROR: the default skin's font could not be copied to %s", font.c_str());
#endif
}

// Marks the provider as measured only for the life of the guard.
class MeasuringOnly
{
public:
    explicit MeasuringOnly(AM_View_Interface& measured) : provider(measured)
    {
        provider.setMeasuringOnly(true);
    }
    ~MeasuringOnly() { provider.setMeasuringOnly(false); }
    MeasuringOnly(const MeasuringOnly&) = delete;
    MeasuringOnly& operator=(const MeasuringOnly&) = delete;

private:
    AM_View_Interface& provider;
};

} // namespace

void AM_FormatEditor::setDefaultSkinWriter(DefaultSkinWriter writer)
{
    g_defaultSkinWriter = writer;
}

void AM_FormatEditor::setPreferencesMenuWriter(PreferencesMenuWriter writer)
{
    g_preferencesMenuWriter = writer;
}

bool AM_FormatEditor::createViewMan(AM_View_Interface& owner, int32_t width, int32_t height)
{
    close();
    provider = &owner;
    AM_Rect rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    viewMan = std::make_unique<AM_AGG_ViewMan>(&owner, rect, nullptr);
    ProcessDescription descriptor;
    owner.getProductInfo(descriptor);
    viewMan->setProductDescriptor(descriptor);
    const auto data = SFindDirectory(0, 1, kMakerName, descriptor.productName, descriptor.name, 0);
    if (data)
    {
        provideDefaultSkin(owner, std::filesystem::path(data->string()), descriptor);
        viewMan->setScriptPath(AM_ViewMan::kScriptsFolder, (*data / "Scripts").string());
        viewMan->setScriptPath(AM_ViewMan::kImagesFolder, (*data / "Images").string());
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, (*data / "Fonts").string());
    }
    viewMan->initialize(rect);
    return data.has_value();
}

bool AM_FormatEditor::createWindow(unsigned long parent)
{
    if (!viewMan)
        return false;
    window = std::make_unique<AM_WindowsWindow>(getWidth(), getHeight(), parent, viewMan.get());
    if (!window->isOpen())
    {
        AM_STD::log("ERROR: the editor window could not be made: %s", window->getError().c_str());
        return false;
    }
    return true;
}

void AM_FormatEditor::close()
{
    // A press may be held or a learn waiting: both end while the provider
    // still reaches the engine. A drag or a wheel may be under way: the
    // host hears its end first.
    if (viewMan)
        viewMan->endInputOnClose();
    if (provider)
    {
        provider->endOpenGestures();
        provider->deletePresetLists();
    }
    if (viewMan)
        viewMan->beforeDelete();
    viewMan.reset();
    window.reset();
    provider = nullptr;
}

AM_FormatEditor::Size AM_FormatEditor::measure(AM_View_Interface& owner, int32_t width,
                                               int32_t height)
{
    // The probe is no editor the user opened: it leaves the engine's count
    // of opened editors, which the saved state holds, as it was.
    const MeasuringOnly measuring(owner);
    AM_FormatEditor probe;
    probe.createViewMan(owner, width, height);
    const Size size{std::max(probe.getWidth(), 1), std::max(probe.getHeight(), 1)};
    probe.close();
    return size;
}

// The drawing buffer follows every later size (a scale or a theme chosen
// in the open editor); the window rectangle keeps the size it opened at.
int32_t AM_FormatEditor::getWidth() const
{
    const AM_AGG_Context* context = viewMan ? viewMan->getDrawingContext() : nullptr;
    return context ? context->getWidth() : 0;
}

int32_t AM_FormatEditor::getHeight() const
{
    const AM_AGG_Context* context = viewMan ? viewMan->getDrawingContext() : nullptr;
    return context ? context->getHeight() : 0;
}

bool AM_FormatEditor::reopensAtShownScale() const
{
    return viewMan && viewMan->openingScale() == viewMan->getScale();
}

AM_FormatEditor::SizeSetting AM_FormatEditor::storedSizeSetting(AM_AudioMan* engine)
{
    SizeSetting setting;
    if (!engine)
        return setting;
    // A value that is no number reads as none, so that two readings of the
    // same state compare equal and the editor is not measured at every ask.
    const ParamInfo* scale = engine->findParameter("PCore", "GScale");
    const float value =
        scale ? engine->getParameterValue(static_cast<int32_t>(scale->ParamID), false) : 0.0f;
    setting.scale = std::isfinite(value) ? value : 0.0f;
    const ParamInfo* skin = engine->findParameter("PCore", "GFile");
    const auto* text = skin ? static_cast<const char*>(engine->getParameterValueComplex(
                                  static_cast<int32_t>(skin->ParamID)))
                            : nullptr;
    // The block holds at most its maximum of bytes, not always terminated.
    if (text && skin->maxValue > 0.0f)
        setting.skin.assign(text, strnlen(text, static_cast<size_t>(skin->maxValue)));
    return setting;
}
