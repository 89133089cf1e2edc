// A host process around the plug-in library (QuintarXR.so, loaded with
// dlopen), for the scenarios that must run in a process of their own: what
// the process meets after it unloads the library.
//
//   library_host_probe LIBRARY editor-on-thread
//       Loads libsqlite3 first, as another plug-in or the host itself would,
//       then the library; an editor thread of the host opens and closes an
//       instance's editor in a window on $DISPLAY (the editor opens the
//       preset database) and closes the instance, and the thread ends. Then
//       the library is unloaded and SQLite writes a log message. Prints
//       "unloaded", then "sqlite log went through" when the process lived.
//
//   library_host_probe LIBRARY cycles COUNT
//       Loads the library, makes an instance through "VSTPluginMain", asks
//       what a scanning host asks, renders a few blocks, closes it and
//       unloads the library, COUNT times. Prints the descriptors and threads
//       of the process before ("before fds=N threads=N") and after ("after
//       fds=N threads=N mapped=N", with the mappings of the library left).
//
//   library_host_probe LIBRARY x-error-handler
//       SQLite has started already (the host uses it). While the editor is
//       open, the host puts a second X error handler over the editor's, keeping
//       the one before it to pass errors on to and to put back, as toolkits
//       do. After the library is unloaded the host's connection meets an X
//       error, and then the host puts the kept handler back and meets another.
//       Prints "unloaded", then "x errors went through" when the process
//       lived.
#include "tools/qxhost/QxHostVst2.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace vst2 = qxhost::vst2;

vst2::VstIntPtr host(vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void*,
                     float)
{
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

vst2::VstIntPtr dispatch(vst2::AEffect* effect, vst2::VstInt32 opcode, void* ptr = nullptr)
{
    return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
}

XErrorHandler g_keptHandler = nullptr;
int g_hostErrors = 0;

// The host's own handler from its start (Xlib's default one ends the
// process).
int baseHandler(Display*, XErrorEvent*)
{
    return 0;
}

int hostHandler(Display* display, XErrorEvent* event)
{
    ++g_hostErrors;
    return g_keptHandler ? g_keptHandler(display, event) : 0;
}

// A request that fails: a window that does not exist.
void failRequest(Display* display)
{
    ::XMapWindow(display, static_cast<Window>(0x7fffff0));
    ::XSync(display, False);
}

// The host's editor thread: one instance, its editor opened in a window of
// the host's, ticked (whileOpen runs then), closed, and the instance closed.
bool editOnThread(void* library, const std::function<void()>& whileOpen = {})
{
    using Entry = vst2::AEffect* (*)(vst2::audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(::dlsym(library, "VSTPluginMain"));
    Display* display = ::XOpenDisplay(nullptr);
    if (!entry || !display)
        return false;
    bool opened = false;
    std::thread editor(
        [&]
        {
            vst2::AEffect* effect = entry(&host);
            if (!effect)
                return;
            dispatch(effect, vst2::effOpen);
            const Window parent = ::XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                                        1300, 900, 0, 0, 0);
            ::XMapWindow(display, parent);
            ::XSync(display, False);
            // NOLINTNEXTLINE(performance-no-int-to-ptr): the X11 window id is the pointer
            opened = dispatch(effect, vst2::effEditOpen, reinterpret_cast<void*>(parent)) == 1;
            for (int tick = 0; tick < 5; ++tick)
            {
                dispatch(effect, vst2::effEditIdle);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (whileOpen)
                whileOpen();
            dispatch(effect, vst2::effEditClose);
            dispatch(effect, vst2::effClose);
            ::XDestroyWindow(display, parent);
        });
    editor.join();
    ::XCloseDisplay(display);
    return opened;
}

size_t entriesOf(const char* folder)
{
    std::error_code error;
    const auto entries = std::filesystem::directory_iterator(folder, error);
    return error ? 0 : static_cast<size_t>(std::distance(entries, {}));
}

size_t libraryMappings(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    const std::string name = std::filesystem::path(path).filename().string();
    size_t count = 0;
    for (std::string line; std::getline(maps, line);)
        count += line.find(name) != std::string::npos ? 1 : 0;
    return count;
}

// The scan a host runs on one instance.
void scanOnce(vst2::AEffect* effect)
{
    char text[256] = {};
    for (const vst2::VstInt32 opcode : {45 /* effect name */, 47 /* vendor */, 48 /* product */})
        effect->dispatcher(effect, opcode, 0, 0, text, 0.0f);
    for (vst2::VstInt32 index = 0; index < effect->numParams; ++index)
    {
        effect->dispatcher(effect, vst2::effGetParamName, index, 0, text, 0.0f);
        effect->dispatcher(effect, vst2::effGetParamDisplay, index, 0, text, 0.0f);
    }
    effect->dispatcher(effect, vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, vst2::effSetBlockSize, 0, 256, nullptr, 0.0f);
    effect->dispatcher(effect, vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> left(256), right(256);
    float* outputs[] = {left.data(), right.data()};
    for (int block = 0; block < 4; ++block)
        effect->processReplacing(effect, nullptr, outputs, 256);
    effect->dispatcher(effect, vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
}

// The load cycles (see the top).
int cycles(const char* path, int count)
{
    std::printf("before fds=%zu threads=%zu\n", entriesOf("/proc/self/fd"),
                entriesOf("/proc/self/task"));
    for (int cycle = 0; cycle < count; ++cycle)
    {
        void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
        using Entry = vst2::AEffect* (*)(vst2::audioMasterCallback);
        auto entry = library ? reinterpret_cast<Entry>(::dlsym(library, "VSTPluginMain")) : nullptr;
        vst2::AEffect* effect = entry ? entry(&host) : nullptr;
        if (!effect)
            return 2;
        dispatch(effect, vst2::effOpen);
        scanOnce(effect);
        dispatch(effect, vst2::effClose);
        ::dlclose(library);
    }
    std::printf("after fds=%zu threads=%zu mapped=%zu\n", entriesOf("/proc/self/fd"),
                entriesOf("/proc/self/task"), libraryMappings(path));
    return 0;
}

// The SQLite scenario (see the top).
int sqliteOutlives(const char* path)
{
    void* sqlite = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!sqlite || !library)
    {
        std::fprintf(stderr, "cannot load: %s\n", ::dlerror());
        return 2;
    }
    if (!editOnThread(library))
    {
        std::fprintf(stderr, "no editor opened\n");
        return 2;
    }
    ::dlclose(library);
    std::printf("unloaded\n");
    std::fflush(stdout);
    using Log = void (*)(int, const char*, ...);
    auto log = reinterpret_cast<Log>(::dlsym(sqlite, "sqlite3_log"));
    if (!log)
        return 2;
    log(28 /* SQLITE_WARNING */, "a message after the plug-in left");
    std::printf("sqlite log went through\n");
    ::dlclose(sqlite);
    return 0;
}

// The X error handler scenario (see the top).
int xErrorHandler(const char* path)
{
    void* sqlite = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    auto initialize =
        sqlite ? reinterpret_cast<int (*)()>(::dlsym(sqlite, "sqlite3_initialize")) : nullptr;
    void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    Display* display = ::XOpenDisplay(nullptr);
    if (!initialize || initialize() != 0 || !library || !display)
    {
        std::fprintf(stderr, "cannot load: %s\n", ::dlerror());
        return 2;
    }
    ::XSetErrorHandler(baseHandler);
    if (!editOnThread(library, [] { g_keptHandler = ::XSetErrorHandler(hostHandler); }))
    {
        std::fprintf(stderr, "no editor opened\n");
        return 2;
    }
    ::dlclose(library);
    std::printf("unloaded\n");
    std::fflush(stdout);
    failRequest(display);
    ::XSetErrorHandler(g_keptHandler);
    failRequest(display);
    std::printf("x errors went through (%d)\n", g_hostErrors);
    ::XCloseDisplay(display);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string scenario = argc >= 3 ? argv[2] : "";
    if (scenario == "editor-on-thread")
        return sqliteOutlives(argv[1]);
    if (scenario == "cycles" && argc == 4)
        return cycles(argv[1], std::atoi(argv[3]));
    if (scenario == "x-error-handler")
        return xErrorHandler(argv[1]);
    std::fprintf(
        stderr,
        "usage: library_host_probe LIBRARY editor-on-thread|cycles COUNT|x-error-handler\n");
    return 2;
}
