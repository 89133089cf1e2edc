// The test hosts' editor session: the X server, the host's window, the
// script of XTEST input, the call log and the screenshots.
#include "tools/qxhost/QxHostEditor.h"

#include "tools/qxhost/QxHostOptions.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <utf8cpp/utf8.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <malloc.h>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qxhost
{

namespace
{

// One `idle` period of the script.
constexpr int kIdleIntervalMs = 25;
// The pause between two passes of the host's loop.
constexpr int kPassIntervalMs = 10;
// Passes of the host's loop after each input event, and idle periods
// before a screenshot (the editor's 25 ms timer has run out and it drew).
constexpr uint64_t kSettlePasses = 2;
// The audio side's periods a settle waits for.
constexpr int64_t kSettlePeriods = 2;
constexpr int kShotPasses = 4;
// A host call that lasts this long, with no popup shown, runs a loop of
// the plug-in's own.
constexpr int kHeldCallMs = 3000;
// A host held in a plug-in call this long ends the run.
constexpr int kHeldHostSeconds = 30;
// Escape presses that leave the popups a script left shown (more than the
// deepest nesting of menus), and how long each press waits for a popup to
// go before the next (one pressed while a parent takes the keyboard back
// is lost).
constexpr size_t kMaxPopupEscapes = 32;
constexpr int kPopupCloseSeconds = 1;
constexpr int kDefaultWidth = 1200;
constexpr int kDefaultHeight = 600;
constexpr int kDefaultDragSteps = 10;
constexpr unsigned kWheelUp = 4;
constexpr unsigned kWheelDown = 5;

// An Xvfb server of the run's own, started when there is no display. It
// ends with the host, however the host ends, and does not reset when its
// last client leaves (an editor opened again in that moment would fail to
// connect).
class OwnServer
{
public:
    ~OwnServer()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    // Starts it and names it in $DISPLAY; false when it does not start.
    bool start()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const std::string writeEnd = std::to_string(fds[1]);
        pid = ::fork();
        if (pid == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(fds[0]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", writeEnd.c_str(), "-screen", "0", "1920x1080x24",
                     "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return false;
        // NOLINTNEXTLINE(concurrency-mt-unsafe): before the host starts any thread
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

private:
    pid_t pid = -1;
};

std::vector<std::string> splitSteps(const std::string& script)
{
    std::vector<std::string> steps;
    std::string step;
    for (const char c : script + ";")
    {
        if (c != ';' && c != '\n')
        {
            step += c;
            continue;
        }
        const size_t first = step.find_first_not_of(" \t\r");
        const size_t last = step.find_last_not_of(" \t\r");
        if (first != std::string::npos && step[first] != '#')
            steps.push_back(step.substr(first, last - first + 1));
        step.clear();
    }
    return steps;
}

// A bad step: the script cannot be played.
struct ScriptError
{
    std::string message;
};

int toInt(const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0)
        throw ScriptError{"not a whole number: " + text};
    return static_cast<int>(value);
}

double toNumber(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != 0)
        throw ScriptError{"not a number: " + text};
    return value;
}

// The key symbol names of the characters `type` sends that are not their
// own names.
const char* characterKeyName(char c)
{
    switch (c)
    {
        case ' ':
            return "space";
        case '.':
            return "period";
        case ',':
            return "comma";
        case '-':
            return "minus";
        case '+':
            return "plus";
        case '/':
            return "slash";
        default:
            return nullptr;
    }
}

// The host's side runs on the calling thread, its user-interface thread:
// the plug-in's calls, the idle passes, the host's window. The script runs
// on a thread of its own with a connection of its own, so that input still
// reaches a plug-in that runs a loop of its own inside a host call (a popup
// menu waiting for a choice), as a user's input does.
class Session
{
public:
    Session(EditorHost& host, CallLog& log, const EditorOptions& options)
        : host(host), log(log), options(options)
    {
    }
    ~Session()
    {
        if (input)
            XCloseDisplay(input);
        if (display)
        {
            if (window)
                XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The connections, XTEST and the window; false (with a message) without.
    bool connect()
    {
        display = XOpenDisplay(nullptr);
        input = XOpenDisplay(nullptr);
        if (!display || !input)
            return failed("cannot open the display");
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(input, &event, &error, &major, &minor))
            return failed("the X server has no XTEST extension");
        // The plug-in's popups (override-redirect windows) show on the
        // root window's substructure.
        XSelectInput(input, DefaultRootWindow(input), SubstructureNotifyMask);
        int w = 0, h = 0;
        if (!host.editorSize(w, h) || w <= 0 || h <= 0)
        {
            w = kDefaultWidth;
            h = kDefaultHeight;
        }
        width = w;
        height = h;
        makeWindow();
        return true;
    }

    // Plays the steps and serves the host's loop until they are done; the
    // session's exit status.
    int run(const std::vector<std::string>& steps)
    {
        int status = 0;
        std::thread script(
            [&]()
            {
                try
                {
                    bool opened = true;
                    if (!options.startClosed)
                        onMain([&]() { opened = openEditor(window); });
                    if (!opened)
                    {
                        std::fprintf(stderr, "editor session: the editor did not open\n");
                        status = 2;
                    }
                    for (size_t k = 0; opened && k < steps.size(); ++k)
                    {
                        log.line("# %s", steps[k].c_str());
                        play(steps[k]);
                    }
                }
                catch (const ScriptError& bad)
                {
                    std::fprintf(stderr, "editor session: %s\n", bad.message.c_str());
                    status = 1;
                }
                // A modifier a drag left down would stay down on the server
                // (each was pressed, so each has a key to let go).
                releaseDragModifiers();
                onMain(
                    [this]()
                    {
                        if (open)
                            closeEditor();
                    });
                std::lock_guard<std::mutex> hold(mutex);
                finished = true;
                changed.notify_all();
            });
        serve();
        script.join();
        return status;
    }

    // Thread: the host's (a plug-in's size request).
    void resize(int w, int h)
    {
        if (w <= 0 || h <= 0 || !window)
            return;
        width = w;
        height = h;
        XResizeWindow(display, window, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XSync(display, False);
    }

private:
    using Clock = std::chrono::steady_clock;

    bool failed(const char* why)
    {
        std::fprintf(stderr, "editor session: %s\n", why);
        return false;
    }

    // ------------------------------------------------ the host's thread

    void makeWindow()
    {
        const int screen = DefaultScreen(display);
        const Window made = XCreateSimpleWindow(
            display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width.load()),
            static_cast<unsigned>(height.load()), 0, BlackPixel(display, screen),
            BlackPixel(display, screen));
        XStoreName(display, made, "qxhost editor");
        XSelectInput(display, made, StructureNotifyMask);
        XMapWindow(display, made);
        XEvent event;
        do
            XWindowEvent(display, made, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        window = made;
    }

    bool openEditor(unsigned long parent)
    {
        open = host.openEditor(parent);
        log.line("# open 0x%lx -> %d", parent, open ? 1 : 0);
        return open;
    }

    void closeEditor()
    {
        host.closeEditor();
        open = false;
        log.line("# closed");
    }

    // A window id that no longer names a window.
    unsigned long goneWindow()
    {
        const Window gone =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(display, gone);
        XSync(display, False);
        return gone;
    }

    // The host's loop: the script's host actions and the idle passes, about
    // every 10 ms, until the script is done.
    void serve()
    {
        std::unique_lock<std::mutex> hold(mutex);
        for (;;)
        {
            if (action)
            {
                const std::function<void()> now = std::move(action);
                action = nullptr;
                hold.unlock();
                now();
                hold.lock();
                actionDone = true;
                changed.notify_all();
                continue;
            }
            if (finished)
                return;
            hold.unlock();
            callStart = Clock::now();
            inCall = true;
            host.idle();
            inCall = false;
            while (XPending(display) > 0)
            {
                XEvent event;
                XNextEvent(display, &event);
            }
            hold.lock();
            ++passes;
            changed.notify_all();
            changed.wait_for(hold, std::chrono::milliseconds(kPassIntervalMs),
                             [this]() { return action || finished; });
        }
    }

    // ------------------------------------------------ the script's thread

    // Runs the action on the host's thread and waits for it. A host held
    // inside a plug-in call for long cannot go on: the run ends. A popup of
    // the plug-in's still shown holds the host's thread in the plug-in's own
    // loop until the user leaves it, so it is left first, as a user does.
    void onMain(std::function<void()> work)
    {
        dismissPopups();
        std::unique_lock<std::mutex> hold(mutex);
        action = std::move(work);
        actionDone = false;
        changed.notify_all();
        if (!changed.wait_for(hold, std::chrono::seconds(kHeldHostSeconds),
                              [this]() { return actionDone; }))
        {
            std::fprintf(stderr, "editor session: the host is held inside a plug-in call\n");
            std::_Exit(3);
        }
    }

    // Notes the plug-in's popups that were mapped or went away.
    void watchPopups()
    {
        while (XPending(input) > 0)
        {
            XEvent event;
            XNextEvent(input, &event);
            Window gone = 0;
            if (event.type == MapNotify && event.xmap.override_redirect &&
                popups.insert(event.xmap.window).second)
                log.line("# popup 0x%lx shown", event.xmap.window);
            else if (event.type == UnmapNotify)
                gone = event.xunmap.window;
            else if (event.type == DestroyNotify)
                gone = event.xdestroywindow.window;
            if (gone && popups.erase(gone) > 0)
                log.line("# popup 0x%lx gone", gone);
        }
    }

    // Leaves the plug-in's popups still shown with Escape, one press at a
    // time (each closes the innermost, which holds the keyboard), each
    // logged; a popup that does not go ends the run as a held host does.
    void dismissPopups()
    {
        XSync(input, False);
        watchPopups();
        for (size_t pressed = 0; !popups.empty(); ++pressed)
        {
            if (pressed > kMaxPopupEscapes)
            {
                std::fprintf(stderr, "editor session: a popup does not close with Escape\n");
                std::_Exit(3);
            }
            log.line("# popup still shown: Escape");
            const size_t before = popups.size();
            keyEvent("Escape", true, false);
            keyEvent("Escape", false, false);
            XSync(input, False);
            const auto deadline = Clock::now() + std::chrono::seconds(kPopupCloseSeconds);
            while (popups.size() >= before && Clock::now() < deadline)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(kPassIntervalMs));
                watchPopups();
            }
        }
    }

    // After an input event: the server has handled it (and, with the
    // second round trip, delivered what it made of it); then the host's
    // loop runs two passes. While a popup of the plug-in's is shown, the
    // plug-in's own loop inside a host call takes the events instead; a
    // host call that lasts long holds another such loop. With an audio
    // side, two of its periods follow, and two passes more: what the
    // editor sent the engine (a trigger, a randomisation) is applied and
    // shown however slowly a loaded machine runs the audio thread.
    void settle()
    {
        XSync(input, False);
        XSync(input, False);
        if (!settlePasses())
            return;
        const int64_t before = host.audioPeriods();
        if (before < 0)
            return;
        const auto deadline = Clock::now() + std::chrono::seconds(kHeldHostSeconds);
        while (host.audioPeriods() < before + kSettlePeriods && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        settlePasses();
    }

    // Waits for two passes of the host's loop; false when a popup or a
    // long host call holds the events instead.
    bool settlePasses()
    {
        std::unique_lock<std::mutex> hold(mutex);
        const uint64_t target = passes + kSettlePasses;
        const auto deadline = Clock::now() + std::chrono::seconds(kHeldHostSeconds);
        while (passes < target && Clock::now() < deadline)
        {
            watchPopups();
            if (!popups.empty() || (inCall && Clock::now() - callStart.load() >
                                                  std::chrono::milliseconds(kHeldCallMs)))
                return false;
            changed.wait_for(hold, std::chrono::milliseconds(kPassIntervalMs));
        }
        return true;
    }

    void pace(int periods)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleIntervalMs * periods));
        settle();
    }

    void moveTo(int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(input, window, DefaultRootWindow(input), x, y, &rootX, &rootY,
                              &child);
        XTestFakeMotionEvent(input, DefaultScreen(input), rootX, rootY, CurrentTime);
        settle();
    }

    void button(unsigned which, bool down)
    {
        XTestFakeButtonEvent(input, which, down ? True : False, CurrentTime);
        settle();
    }

    // settleAfter false sends the event alone: a key held while the host
    // settles would be repeated by the server once its repeat delay passed
    // (a loaded machine takes that long), and one press became many.
    void keyEvent(const char* name, bool down, bool settleAfter = true)
    {
        const KeySym symbol = XStringToKeysym(name);
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(input, symbol);
        if (code == 0)
            throw ScriptError{std::string("no key for ") + name};
        XTestFakeKeyEvent(input, code, down ? True : False, CurrentTime);
        if (settleAfter)
            settle();
    }

    // Splits "ctrl+alt+x" into the modifiers' X key names and the key ("x");
    // "shift+" with a true keyless leaves no key, otherwise a last '+' is
    // the key itself.
    static std::string splitModifiers(const std::string& combination,
                                      std::vector<std::string>& held, bool keyless = false)
    {
        std::string rest = combination;
        for (size_t plus = rest.find('+');
             plus != std::string::npos && plus > 0 && (keyless || plus + 1 < rest.size());
             plus = rest.find('+'))
        {
            const std::string modifier = rest.substr(0, plus);
            held.push_back(modifier == "shift"  ? "Shift_L"
                           : modifier == "ctrl" ? "Control_L"
                           : modifier == "alt"  ? "Alt_L"
                                                : modifier);
            rest = rest.substr(plus + 1);
        }
        return rest;
    }

    // Lets go of the modifiers a drag holds, after its button.
    void releaseDragModifiers()
    {
        for (auto it = dragModifiers.rbegin(); it != dragModifiers.rend(); ++it)
            keyEvent(it->c_str(), false);
        dragModifiers.clear();
    }

    // "Return", "a", "shift+Up", "ctrl+alt+x".
    void key(const std::string& combination)
    {
        std::vector<std::string> held;
        const std::string rest = splitModifiers(combination, held);
        for (const std::string& modifier : held)
            keyEvent(modifier.c_str(), true);
        // Down and up together: a tap, which the server never repeats.
        keyEvent(rest.c_str(), true, false);
        keyEvent(rest.c_str(), false);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            keyEvent(it->c_str(), false);
    }

    void type(const std::string& text)
    {
        if (!utf8::is_valid(text.begin(), text.end()))
            throw ScriptError{"type takes UTF-8 text"};
        for (auto at = text.begin(); at != text.end();)
        {
            const uint32_t code = utf8::next(at, text.end());
            if (code >= 0x80)
            {
                typeOnSpareKey(code);
                continue;
            }
            const char c = static_cast<char>(code);
            const char* named = characterKeyName(c);
            const std::string name = named ? named : std::string(1, c);
            if (std::isupper(static_cast<unsigned char>(c)))
                key("shift+" + std::string(1, static_cast<char>(std::tolower(c))));
            else
                key(name);
        }
    }

    // A character beyond ASCII has no key of the test server's layout: the
    // highest key without symbols takes the character's symbol for one
    // press and gives it back, as a switch of layouts changes the mapping.
    void typeOnSpareKey(uint32_t code)
    {
        int lowest = 0;
        int highest = 0;
        XDisplayKeycodes(input, &lowest, &highest);
        int spare = 0;
        for (int candidate = highest; candidate >= lowest && !spare; --candidate)
        {
            int perKey = 0;
            KeySym* symbols =
                XGetKeyboardMapping(input, static_cast<KeyCode>(candidate), 1, &perKey);
            bool empty = true;
            for (int k = 0; symbols && k < perKey; ++k)
                empty = empty && symbols[k] == NoSymbol;
            if (symbols)
                XFree(symbols);
            if (empty)
                spare = candidate;
        }
        if (!spare)
            throw ScriptError{"no spare key to type a character beyond ASCII"};
        // The symbol for both shift levels: a key with one letter alone would
        // type its small form without Shift.
        const KeySym symbol = code <= 0xFF ? code : 0x01000000UL | code;
        KeySym levels[2] = {symbol, symbol};
        XChangeKeyboardMapping(input, spare, 2, levels, 1);
        XSync(input, False);
        settle();
        XTestFakeKeyEvent(input, static_cast<KeyCode>(spare), True, CurrentTime);
        XTestFakeKeyEvent(input, static_cast<KeyCode>(spare), False, CurrentTime);
        XSync(input, False);
        settle();
        levels[0] = levels[1] = NoSymbol;
        XChangeKeyboardMapping(input, spare, 2, levels, 1);
        XSync(input, False);
        settle();
    }

    void shot(const std::string& name, bool wholeScreen)
    {
        pace(kShotPasses);
        // What the screen shows where the window is, popups over it
        // included; only the part on the screen can be read. The whole
        // screen shows a popup that reaches beyond the window as well.
        const int screen = DefaultScreen(input);
        int left = 0, top = 0;
        Window child = 0;
        if (!wholeScreen)
            XTranslateCoordinates(input, window, RootWindow(input, screen), 0, 0, &left, &top,
                                  &child);
        left = std::max(left, 0);
        top = std::max(top, 0);
        const int w = wholeScreen ? DisplayWidth(input, screen)
                                  : std::min(width.load(), DisplayWidth(input, screen) - left);
        const int h = wholeScreen ? DisplayHeight(input, screen)
                                  : std::min(height.load(), DisplayHeight(input, screen) - top);
        if (w <= 0 || h <= 0)
            throw ScriptError{"the window is off the screen"};
        XImage* image =
            XGetImage(input, RootWindow(input, screen), left, top, static_cast<unsigned>(w),
                      static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image)
            throw ScriptError{"the window cannot be read"};
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const unsigned long pixel = XGetPixel(image, x, y);
                uint8_t* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                out[0] = static_cast<uint8_t>((pixel & image->red_mask) >> 16);
                out[1] = static_cast<uint8_t>((pixel & image->green_mask) >> 8);
                out[2] = static_cast<uint8_t>(pixel & image->blue_mask);
            }
        XDestroyImage(image);
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = static_cast<png_uint_32>(w);
        png.height = static_cast<png_uint_32>(h);
        png.format = PNG_FORMAT_RGB;
        const std::string path = (std::filesystem::path(options.out) / name).string();
        const bool written =
            png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
        png_image_free(&png);
        log.line("# screenshot %s %s", name.c_str(), written ? "written" : "NOT written");
    }

    // What the process holds now, for scripts that watch a long session:
    // the heap's bytes in use, open descriptors and threads.
    static std::string processStats()
    {
        const auto entries = [](const char* folder)
        {
            std::error_code error;
            const auto listing = std::filesystem::directory_iterator(folder, error);
            return error ? 0L : static_cast<long>(std::distance(listing, {}));
        };
        // A sanitizer's allocator answers for itself (its count is exact);
        // glibc's through mallinfo2.
        using Count = size_t (*)();
        static const auto sanitizerCount = reinterpret_cast<Count>(
            ::dlsym(RTLD_DEFAULT, "__sanitizer_get_current_allocated_bytes"));
        const struct mallinfo2 heap = mallinfo2();
        const size_t inUse = sanitizerCount ? sanitizerCount() : heap.uordblks + heap.hblkhd;
        char text[160];
        std::snprintf(text, sizeof text, "heap=%zu fds=%ld threads=%ld", inUse,
                      entries("/proc/self/fd"), entries("/proc/self/task"));
        return text;
    }

    void play(const std::string& step)
    {
        std::istringstream words(step);
        std::string verb;
        words >> verb;
        std::vector<std::string> a;
        for (std::string word; words >> word;)
            a.push_back(word);
        const auto need = [&](size_t n)
        {
            if (a.size() < n)
                throw ScriptError{"too few values: " + step};
        };
        if (verb == "open")
        {
            onMain(
                [this]()
                {
                    if (!open)
                        openEditor(window);
                });
            settle();
        }
        else if (verb == "open-gone")
        {
            onMain(
                [this]()
                {
                    const unsigned long gone = goneWindow();
                    open = host.openEditor(gone);
                    log.line("# open 0x%lx (no such window) -> %d", gone, open ? 1 : 0);
                });
            settle();
        }
        else if (verb == "close")
        {
            onMain(
                [this]()
                {
                    if (open)
                        closeEditor();
                });
            settle();
        }
        else if (verb == "destroy-window")
        {
            // The host takes its window down first, the editor's child with
            // it; a fresh window serves later opens.
            onMain(
                [this]()
                {
                    XDestroyWindow(display, window);
                    XSync(display, False);
                    window = 0;
                    makeWindow();
                });
            settle();
        }
        else if (verb == "destroy-window-now")
        {
            // Another client (a host whose windows live in another process)
            // destroys the host's window while the plug-in may be inside a
            // call, a popup menu open: nothing is dismissed first.
            XDestroyWindow(input, window);
            XSync(input, False);
            window = 0;
            settle();
        }
        else if (verb == "move")
        {
            need(2);
            moveTo(toInt(a[0]), toInt(a[1]));
        }
        else if (verb == "press" || verb == "release")
        {
            button(a.empty() ? 1u : static_cast<unsigned>(toInt(a[0])), verb == "press");
            if (verb == "release")
                releaseDragModifiers();
        }
        else if (verb == "click" || verb == "double")
        {
            need(2);
            const unsigned which =
                a.size() > 2 && verb == "click" ? static_cast<unsigned>(toInt(a[2])) : 1u;
            moveTo(toInt(a[0]), toInt(a[1]));
            for (int k = 0; k < (verb == "double" ? 2 : 1); ++k)
            {
                button(which, true);
                button(which, false);
            }
        }
        else if (verb == "drag")
        {
            // "drag shift+ X1 Y1 X2 Y2": the modifiers go down before the
            // button and stay down until the next release.
            if (!a.empty() && !a[0].empty() && a[0].back() == '+')
            {
                releaseDragModifiers();
                if (!splitModifiers(a[0], dragModifiers, true).empty())
                    throw ScriptError{"a drag's modifiers end with '+': " + a[0]};
                a.erase(a.begin());
                for (const std::string& modifier : dragModifiers)
                    keyEvent(modifier.c_str(), true);
            }
            need(4);
            const int x0 = toInt(a[0]), y0 = toInt(a[1]), x1 = toInt(a[2]), y1 = toInt(a[3]);
            const int steps = a.size() > 4 ? std::max(1, toInt(a[4])) : kDefaultDragSteps;
            moveTo(x0, y0);
            button(1, true);
            for (int k = 1; k <= steps; ++k)
                moveTo(x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps);
        }
        else if (verb == "wheel")
        {
            need(3);
            moveTo(toInt(a[0]), toInt(a[1]));
            const int notches = toInt(a[2]);
            for (int k = 0; k < std::abs(notches); ++k)
            {
                button(notches > 0 ? kWheelUp : kWheelDown, true);
                button(notches > 0 ? kWheelUp : kWheelDown, false);
            }
        }
        else if (verb == "key")
        {
            need(1);
            key(a[0]);
        }
        else if (verb == "type")
        {
            const size_t space = step.find(' ');
            type(space == std::string::npos ? std::string() : step.substr(space + 1));
        }
        else if (verb == "idle")
            pace(a.empty() ? 1 : toInt(a[0]));
        else if (verb == "shot")
        {
            need(1);
            if (a.size() > 1 && a[1] != "screen")
                throw ScriptError{"shot takes a file name and, for the whole screen, \"screen\""};
            shot(a[0], a.size() > 1);
        }
        else if (verb == "set")
        {
            need(2);
            const int index = toInt(a[0]);
            const double value = toNumber(a[1]);
            onMain([&]() { host.setParameter(index, value); });
            settle();
        }
        else if (verb == "midi")
        {
            need(1);
            std::vector<uint8_t> message;
            try
            {
                message = parseMidiMessage(a[0]);
            }
            catch (const std::string& bad)
            {
                throw ScriptError{bad};
            }
            if (!host.sendMidi(message))
                log.line("# no audio side for midi %s", a[0].c_str());
        }
        else if (verb == "save")
        {
            long bytes = -1;
            onMain([&]() { bytes = host.saveState(); });
            if (bytes < 0)
                log.line("# no state saved here");
            else
                log.line("# saved %ld bytes", bytes);
        }
        else if (verb == "restore")
        {
            long answer = -1;
            onMain([&]() { answer = host.restoreState(); });
            settle();
            if (answer < 0)
                log.line("# no saved state to restore");
            else
                log.line("# restored -> %ld", answer);
        }
        else if (verb == "suspend" || verb == "resume")
        {
            bool done = false;
            onMain([&]() { done = host.setSuspended(verb == "suspend"); });
            settle();
            if (!done)
                log.line("# no audio side to %s", verb.c_str());
        }
        else if (verb == "stats")
        {
            // Measured on the host's thread between its passes, so that no
            // call into the plug-in is half done.
            std::string line;
            onMain([&]() { line = processStats(); });
            log.line("# stats %s", line.c_str());
        }
        else if (verb == "peak")
        {
            const double peak = host.takeOutputPeak();
            if (peak < 0.0)
                log.line("# no audio side for peak");
            else
                log.line("# peak %.6f", peak);
        }
        else
            throw ScriptError{"unknown step: " + step};
    }

    EditorHost& host;
    CallLog& log;
    const EditorOptions& options;
    // The host's connection (its thread) and the script's.
    Display* display = nullptr;
    Display* input = nullptr;
    std::atomic<Window> window{0};
    std::atomic<int> width{kDefaultWidth};
    std::atomic<int> height{kDefaultHeight};
    // On the host's thread only.
    bool open = false;
    // On the script's thread only: the popups shown now.
    std::set<Window> popups;
    // The modifiers held since a "drag MODS+" step, let go at the next release.
    std::vector<std::string> dragModifiers;

    // Between the two threads.
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> action;
    bool actionDone = false;
    bool finished = false;
    uint64_t passes = 0;
    std::atomic<bool> inCall{false};
    std::atomic<Clock::time_point> callStart{Clock::time_point()};
};

Session* g_session = nullptr;

} // namespace

CallLog::~CallLog()
{
    if (file)
        std::fclose(file);
}

bool CallLog::open(const std::string& path)
{
    std::lock_guard<std::mutex> hold(mutex);
    if (file)
        std::fclose(file);
    file = std::fopen(path.c_str(), "w");
    opened.store(file != nullptr, std::memory_order_release);
    return file != nullptr;
}

void CallLog::line(const char* format, ...)
{
    std::lock_guard<std::mutex> hold(mutex);
    if (!file)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fflush(file);
}

CallLog& editorLog()
{
    static CallLog log;
    return log;
}

bool resizeEditorWindow(int width, int height)
{
    if (!g_session)
        return false;
    g_session->resize(width, height);
    return true;
}

const char* editorScriptUsage()
{
    return "  steps (separated by ';' or lines; coordinates in the editor's pixels):\n"
           "    open | close | open-gone (a parent id that names no window)\n"
           "    destroy-window (the host destroys its window; a new one serves later opens)\n"
           "    destroy-window-now (another client destroys the host's window, a popup left\n"
           "    open; shots of the screen only from then on)\n"
           "    move X Y | press [B] | release [B] | click X Y [B] | double X Y\n"
           "    drag [MODS+] X1 Y1 X2 Y2 [STEPS] (ends with the button held; MODS as for key,\n"
           "    e.g. shift+, held until the next release) | wheel X Y NOTCHES\n"
           "    key NAME (an X key name, shift+ ctrl+ alt+ before it) | type TEXT (UTF-8)\n"
           "    idle [N] (25 ms each) | shot FILE.png [screen] | set INDEX NORMALISED\n"
           "    with the host's audio side (--audio): midi B0,07,64 (hex bytes, sent in the\n"
           "    next period) | peak (the output's largest sample since the last peak)\n"
           "    save (the host takes the instance's state, as when it saves its session)\n"
           "    restore (the host loads the state the last save took back into the instance)\n"
           "    suspend | resume (with the audio side: its periods stop and the instance is\n"
           "    suspended; resumed and the periods go on)\n"
           "    stats (the heap's bytes in use, open descriptors and threads, into the log)\n"
           "  a step that calls the plug-in on the host's thread (open, close, set, save,\n"
           "  restore, the script's end) first leaves a popup still shown with Escape\n";
}

int runEditorSession(EditorHost& host, const EditorOptions& options)
{
    // The script's thread has a connection of its own.
    XInitThreads();
    std::error_code error;
    std::filesystem::create_directories(options.out, error);
    CallLog& log = editorLog();
    if (!log.open((std::filesystem::path(options.out) / "host-calls.txt").string()))
    {
        std::fprintf(stderr, "editor session: cannot write into %s\n", options.out.c_str());
        return 2;
    }
    const std::vector<std::string> steps = splitSteps(options.events);
    OwnServer server;
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the host changes it only before its threads
    const char* named = std::getenv("DISPLAY");
    if ((!named || !*named) && !server.start())
    {
        std::fprintf(stderr, "editor session: no display, and Xvfb did not start\n");
        return 2;
    }
    int status = 0;
    {
        Session session(host, log, options);
        if (!session.connect())
            return 2;
        g_session = &session;
        status = session.run(steps);
        g_session = nullptr;
    }
    log.line("# end");
    return status;
}

} // namespace qxhost
