// The test hosts' editor session: the X server, the host's window, the
// script of XTEST input, the call log and the screenshots.
#include "tools/qxhost/QxHostEditor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qxhost
{

namespace
{

// The pace of the host's user-interface loop between steps.
constexpr int kIdleIntervalMs = 25;
// Idle passes after each input event, and before a screenshot (so that the
// editor's 25 ms timer has run out at least once and it has drawn).
constexpr int kSettlePasses = 2;
constexpr int kShotPasses = 4;
constexpr int kDefaultWidth = 1200;
constexpr int kDefaultHeight = 600;
constexpr int kDefaultDragSteps = 10;
constexpr unsigned kWheelUp = 4;
constexpr unsigned kWheelDown = 5;

// An Xvfb server of the run's own, started when there is no display. It
// ends with the host, however the host ends.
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
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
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

class Session
{
public:
    Session(EditorHost& host, CallLog& log, const EditorOptions& options)
        : host(host), log(log), options(options)
    {
    }
    ~Session()
    {
        if (display)
        {
            if (window)
                XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }

    // The display, XTEST and the window; false (with a message) without.
    bool connect()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return failed("cannot open the display");
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor))
            return failed("the X server has no XTEST extension");
        if (!host.editorSize(width, height) || width <= 0 || height <= 0)
        {
            width = kDefaultWidth;
            height = kDefaultHeight;
        }
        makeWindow();
        return true;
    }

    void run(const std::vector<std::string>& steps)
    {
        for (const std::string& step : steps)
        {
            log.line("# %s", step.c_str());
            play(step);
        }
        if (open)
            closeEditor();
    }

    // The script stopped: the editor does not stay open behind it.
    void closeIfOpen()
    {
        if (open)
            closeEditor();
    }

    bool openEditor(unsigned long parent)
    {
        open = host.openEditor(parent);
        log.line("# open 0x%lx -> %d", parent, open ? 1 : 0);
        settle();
        return open;
    }

    void resize(int w, int h)
    {
        if (w <= 0 || h <= 0 || !window)
            return;
        width = w;
        height = h;
        XResizeWindow(display, window, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XSync(display, False);
    }

    Window hostWindow() const { return window; }

private:
    bool failed(const char* why)
    {
        std::fprintf(stderr, "editor session: %s\n", why);
        return false;
    }

    void makeWindow()
    {
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                     static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                     BlackPixel(display, screen), BlackPixel(display, screen));
        XStoreName(display, window, "qxhost editor");
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        XEvent event;
        do
            XWindowEvent(display, window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
    }

    void closeEditor()
    {
        host.closeEditor();
        open = false;
        log.line("# closed");
        settle();
    }

    // One pass of the host's loop, the host's own events taken off its
    // connection.
    void idleOnce()
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
        }
        host.idle();
    }

    // After an input event: the server has handled it (and, with the
    // second round trip, delivered what it made of it) before the
    // plug-in's loop runs.
    void settle()
    {
        XSync(display, False);
        XSync(display, False);
        for (int i = 0; i < kSettlePasses; ++i)
            idleOnce();
    }

    void pace(int passes)
    {
        for (int i = 0; i < passes; ++i)
        {
            ::poll(nullptr, 0, kIdleIntervalMs);
            idleOnce();
        }
    }

    void moveTo(int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                              &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        settle();
    }

    void button(unsigned which, bool down)
    {
        XTestFakeButtonEvent(display, which, down ? True : False, CurrentTime);
        settle();
    }

    void keyEvent(const char* name, bool down)
    {
        const KeySym symbol = XStringToKeysym(name);
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0)
            throw ScriptError{std::string("no key for ") + name};
        XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
        settle();
    }

    // "Return", "a", "shift+Up", "ctrl+alt+x".
    void key(const std::string& spec)
    {
        std::vector<std::string> held;
        std::string rest = spec;
        for (size_t plus = rest.find('+'); plus != std::string::npos && plus + 1 < rest.size();
             plus = rest.find('+'))
        {
            const std::string modifier = rest.substr(0, plus);
            held.push_back(modifier == "shift"  ? "Shift_L"
                           : modifier == "ctrl" ? "Control_L"
                           : modifier == "alt"  ? "Alt_L"
                                                : modifier);
            rest = rest.substr(plus + 1);
        }
        for (const std::string& modifier : held)
            keyEvent(modifier.c_str(), true);
        keyEvent(rest.c_str(), true);
        keyEvent(rest.c_str(), false);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            keyEvent(it->c_str(), false);
    }

    void type(const std::string& text)
    {
        for (const char c : text)
        {
            const char* named = characterKeyName(c);
            const std::string name = named ? named : std::string(1, c);
            if (std::isupper(static_cast<unsigned char>(c)))
                key("shift+" + std::string(1, static_cast<char>(std::tolower(c))));
            else
                key(name);
        }
    }

    void shot(const std::string& name)
    {
        pace(kShotPasses);
        XSync(display, False);
        // Only the part of the window on the screen can be read.
        const int screen = DefaultScreen(display);
        const int w = std::min(width, DisplayWidth(display, screen));
        const int h = std::min(height, DisplayHeight(display, screen));
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(w),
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

    // A window id that no longer names a window.
    unsigned long goneWindow()
    {
        const Window gone =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(display, gone);
        XSync(display, False);
        return gone;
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
            if (!open)
                openEditor(window);
        }
        else if (verb == "open-gone")
        {
            const unsigned long gone = goneWindow();
            open = host.openEditor(gone);
            log.line("# open 0x%lx (no such window) -> %d", gone, open ? 1 : 0);
            settle();
        }
        else if (verb == "close")
        {
            if (open)
                closeEditor();
        }
        else if (verb == "destroy-window")
        {
            // The host takes its window down first, the editor's child with
            // it; a fresh window serves later opens.
            XDestroyWindow(display, window);
            XSync(display, False);
            window = 0;
            makeWindow();
            settle();
        }
        else if (verb == "move")
        {
            need(2);
            moveTo(toInt(a[0]), toInt(a[1]));
        }
        else if (verb == "press" || verb == "release")
            button(a.empty() ? 1u : static_cast<unsigned>(toInt(a[0])), verb == "press");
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
            shot(a[0]);
        }
        else if (verb == "set")
        {
            need(2);
            host.setParameter(toInt(a[0]), toNumber(a[1]));
            settle();
        }
        else
            throw ScriptError{"unknown step: " + step};
    }

    EditorHost& host;
    CallLog& log;
    const EditorOptions& options;
    Display* display = nullptr;
    Window window = 0;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    bool open = false;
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
    if (file)
        std::fclose(file);
    file = std::fopen(path.c_str(), "w");
    return file != nullptr;
}

void CallLog::line(const char* format, ...)
{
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
           "    move X Y | press [B] | release [B] | click X Y [B] | double X Y\n"
           "    drag X1 Y1 X2 Y2 [STEPS] (ends with the button held) | wheel X Y NOTCHES\n"
           "    key NAME (an X key name, shift+ ctrl+ alt+ before it) | type TEXT\n"
           "    idle [N] (25 ms each) | shot FILE.png | set INDEX NORMALISED\n";
}

int runEditorSession(EditorHost& host, const EditorOptions& options)
{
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
        try
        {
            if (!options.startClosed && !session.openEditor(session.hostWindow()))
            {
                std::fprintf(stderr, "editor session: the editor did not open\n");
                status = 2;
            }
            else
                session.run(steps);
        }
        catch (const ScriptError& bad)
        {
            std::fprintf(stderr, "editor session: %s\n", bad.message.c_str());
            session.closeIfOpen();
            status = 1;
        }
        g_session = nullptr;
    }
    log.line("# end");
    return status;
}

} // namespace qxhost
