// The editor harness's open command: the editor as a plug-in format opens
// it, in a headless window or an X11 child window, driven by its timer.
//
// Thread: the main thread plays the host's user-interface thread.
#include "tools/editor-harness/HarnessOpen.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Base_View_Interface.h"
#include "AM_View/AM_WindowsWindow.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "modules/QuintarXR_AudioMan.h"
#include "platform/AM_TimerService.h"
#include "platform/AM_X11Window.h"

#include <png.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The editor's provider over the engine, writing down every InterCom
// message the editor sends: addressees, subject and body, one per line.
class RecordingProvider : public AM_Base_View_Interface
{
public:
    RecordingProvider(AM_AudioMan* engine, const fs::path& file)
        : AM_Base_View_Interface(engine, nullptr), out(file)
    {
    }
    void sendInterComMessage(const char* addressees, const char* subject, const char* body) override
    {
        out << "to='" << (addressees ? addressees : "") << "' subject='" << (subject ? subject : "")
            << "' body='" << (body ? body : "") << "'\n";
        out.flush();
        AM_Base_View_Interface::sendInterComMessage(addressees, subject, body);
    }

private:
    std::ofstream out;
};

// Ticks the headless editor as the timer would.
bool runHeadless(AM_AGG_ViewMan& viewMan, const OpenOptions& options)
{
    const AM_Rect& rect = viewMan.getWindowRect();
    AM_Platform::HeadlessEditorWindow window(static_cast<int>(rect.w), static_cast<int>(rect.h));
    viewMan.windowAttached(&window);
    // The window is shown: exposed once, then driven by the timer.
    viewMan.windowExposed();
    for (int tick = 0; tick < options.ticks; ++tick)
        viewMan.windowTick();
    viewMan.windowAttached(nullptr);
    return writeFrame(options.out / "frame.png", *viewMan.getDrawingContext());
}

// Waits for the window's descriptors and steps the run loop until the
// timer has ticked that often.
bool runX11(AM_AGG_ViewMan& viewMan, const OpenOptions& options)
{
    const AM_Rect& rect = viewMan.getWindowRect();
    const int width = static_cast<int>(rect.w);
    const int height = static_cast<int>(rect.h);
    std::string error;
    auto host = AM_Platform::X11ChildWindow::create(nullptr, 0, width, height, error,
                                                    "editor_harness host");
    if (!host)
    {
        std::fprintf(stderr, "editor_harness: %s\n", error.c_str());
        return false;
    }
    auto window = std::make_unique<AM_WindowsWindow>(width, height, host->windowId(), &viewMan);
    if (!window->isOpen())
        return false;
    window->getWindow()->sync();
    std::printf("window 0x%lx mapped\n", window->windowId());
    std::fflush(stdout);
    int ticks = 0;
    uint64_t expirations = 0;
    while (ticks < options.ticks)
    {
        pollfd fds[2] = {{window->connectionFd(), POLLIN, 0}, {window->timerFd(), POLLIN, 0}};
        ::poll(fds, 2, 100);
        window->getWindow()->processEvents();
        host->processEvents();
        expirations = window->getWindow()->readTimer();
        if (expirations > 0)
        {
            viewMan.windowTick();
            ++ticks;
        }
    }
    const bool written = writeFrame(options.out / "frame.png", *viewMan.getDrawingContext());
    if (options.hold)
    {
        char c = 0;
        while (::read(STDIN_FILENO, &c, 1) > 0)
        {
        }
    }
    window.reset();
    return written;
}

} // namespace

// Writes the premultiplied BGRA pixels as a straight RGBA PNG.
bool writeFrame(const std::filesystem::path& file, const AM_AGG_Context& context)
{
    const int w = context.getWidth();
    const int h = context.getHeight();
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    const uint8_t* bgra = context.getPixels();
    for (size_t i = 0; bgra && i < rgba.size(); i += 4)
    {
        const unsigned alpha = bgra[i + 3];
        for (size_t c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<uint8_t>(
                alpha ? std::min(255u, (bgra[i + 2 - c] * 255u + alpha / 2) / alpha) : 0);
        rgba[i + 3] = static_cast<uint8_t>(alpha);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    const bool written =
        png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

fs::path fontsFolder(const fs::path& data, const fs::path& out)
{
    std::error_code error;
    if (!data.empty() && fs::is_regular_file(data / "Fonts" / "Vera.ttf", error))
        return fs::absolute(data / "Fonts");
#ifdef QXR_DEJAVU_SANS
    fs::path fonts = fs::absolute(out) / "Fonts";
    fs::create_directories(fonts, error);
    fs::copy_file(QXR_DEJAVU_SANS, fonts / "Vera.ttf", fs::copy_options::overwrite_existing, error);
    if (!error)
        return fonts;
#endif
    return {};
}

int runOpen(const OpenOptions& options)
{
    // The control types join the view manager as every format's editor
    // installs them.
    AM_View_Controls::install();
    AM_Platform::ManualTimerService timers;
    auto engine = std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID);
    engine->setTimerService(&timers);
    engine->engage();
    auto provider = std::make_unique<RecordingProvider>(engine.get(), options.out / "intercom.txt");
    AM_Rect rect{0.0f, 0.0f, 1300.0f, 700.0f};
    auto viewMan = std::make_unique<AM_AGG_ViewMan>(provider.get(), rect, nullptr);
    ProcessDescription descriptor;
    provider->getProductInfo(descriptor);
    viewMan->setProductDescriptor(descriptor);
    // The format's part: the data folder's sub-folders. The editor writes
    // into its data folder (the preset library's tag database beside the
    // tag definition in "Scripts"), so it opens a copy in the output folder
    // and leaves the given folder as it is.
    std::error_code error;
    if (fs::is_directory(options.data, error))
    {
        const fs::path data = fs::absolute(options.out) / "QuintarXR.data";
        if (!fs::equivalent(options.data, data, error))
            fs::copy(options.data, data,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        viewMan->setScriptPath(AM_ViewMan::kScriptsFolder, (data / "Scripts").string());
        viewMan->setScriptPath(AM_ViewMan::kImagesFolder, (data / "Images").string());
        const fs::path fonts = fontsFolder(data, options.out);
        if (!fonts.empty())
            viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.string());
    }
    else
    {
        AM_STD::log("ERROR: no data folder at %s", options.data.c_str());
    }
    viewMan->initialize(rect);
    const bool shown = options.x11 ? runX11(*viewMan, options) : runHeadless(*viewMan, options);
    std::string tree;
    dumpTree(viewMan->getRootPane(), 0, tree);
    std::ofstream(options.out / "tree.txt") << tree;
    viewMan->beforeDelete();
    viewMan.reset();
    provider.reset();
    engine.reset();
    return shown ? 0 : 1;
}
