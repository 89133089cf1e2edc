// The editor harness's open command: the editor as a plug-in format opens
// it, in a headless window or an X11 child window, driven by its timer.
//
// Thread: the main thread plays the host's user-interface thread.
#include "tools/editor-harness/HarnessOpen.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Base_View_Interface.h"
#include "AM_View/AM_WindowsWindow.h"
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

// Writes the top-down BGRA buffer (alpha not shown) as an RGB PNG.
bool writeFrame(const fs::path& path, const uint8_t* bgra, int width, int height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    bool written = false;
    if (png && info && !setjmp(png_jmpbuf(png)))
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
        {
            const uint8_t* in = bgra + static_cast<size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x, in += 4)
            {
                // The window shows the colours as they are, alpha left out.
                row[x * 3 + 0] = in[2];
                row[x * 3 + 1] = in[1];
                row[x * 3 + 2] = in[0];
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return written;
}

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
    const AM_Platform::HeadlessWindow& image = window.image();
    std::vector<uint8_t> pixels(static_cast<size_t>(image.getWidth()) * image.getHeight() * 4);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            std::copy_n(image.pixel(x, y), 4,
                        &pixels[(static_cast<size_t>(y) * image.getWidth() + x) * 4]);
    viewMan.windowAttached(nullptr);
    return writeFrame(options.out / "frame.png", pixels.data(), image.getWidth(),
                      image.getHeight());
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
    const AM_AGG_Context* context = static_cast<AM_AGG_Context*>(viewMan.getDrawingContext());
    const bool written = writeFrame(options.out / "frame.png", context->getPixels(),
                                    context->getWidth(), context->getHeight());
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

int runOpen(const OpenOptions& options)
{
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
    // The format's part: the data folder's sub-folders.
    std::error_code error;
    if (fs::is_directory(options.data, error))
    {
        const fs::path data = fs::absolute(options.data);
        viewMan->setScriptPath(AM_ViewMan::kScriptsFolder, (data / "Scripts").string());
        viewMan->setScriptPath(AM_ViewMan::kImagesFolder, (data / "Images").string());
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, (data / "Fonts").string());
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
