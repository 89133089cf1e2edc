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
#include "tools/qxhost/QxHostVst2.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <thread>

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

// The host's editor thread: one instance, its editor opened in a window of
// the host's, ticked, closed, and the instance closed.
bool editOnThread(void* library)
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
            dispatch(effect, vst2::effEditClose);
            dispatch(effect, vst2::effClose);
            ::XDestroyWindow(display, parent);
        });
    editor.join();
    ::XCloseDisplay(display);
    return opened;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[2], "editor-on-thread") != 0)
    {
        std::fprintf(stderr, "usage: library_host_probe LIBRARY editor-on-thread\n");
        return 2;
    }
    void* sqlite = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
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
