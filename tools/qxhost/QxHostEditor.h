// The editor mode that the VST2 and VST3 test hosts share: a top-level X11
// window of the host's own (on an Xvfb server started for the run when there
// is no display), the plug-in's editor opened in it, a script of pointer and
// key events played as real input through XTEST, every host call written to
// a log, and screenshots of the window written as PNG files.
//
// The host installs no X error handler of its own, as a plain Xlib host does:
// an X error that reaches Xlib's default handler ends the process.
//
// Thread: the host's main thread, which is its user-interface thread; the
// script plays from a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace qxhost
{

// What one plug-in format does for the session.
class EditorHost
{
public:
    virtual ~EditorHost() = default;
    // The editor's size in pixels before it opens; false when the plug-in
    // gives none.
    virtual bool editorSize(int& width, int& height) = 0;
    // Opens the editor in the X11 window parent; the plug-in's answer.
    virtual bool openEditor(unsigned long parent) = 0;
    virtual void closeEditor() = 0;
    // One pass of the host's user-interface loop: the idle call, the
    // run-loop timers and the editor's descriptors.
    virtual void idle() = 0;
    // The host moves the parameter at index to the normalised value.
    virtual void setParameter(int index, double normalized) = 0;
    // A host that runs its audio side beside the editor queues the MIDI
    // message for its next period; false for a host without one.
    virtual bool sendMidi(const std::vector<uint8_t>& message)
    {
        (void)message;
        return false;
    }
    // The largest output sample (absolute) since the last call; negative
    // for a host without an audio side.
    virtual double takeOutputPeak() { return -1.0; }
    // Thread: any. The periods the audio side has run; negative for a host
    // without one.
    virtual int64_t audioPeriods() const { return -1; }
    // Thread: the host's. The size of the state the host takes as it saves
    // its session; negative for a host that does not ask here.
    virtual long saveState() { return -1; }
    // Thread: the host's. Loads the state the last saveState took back into
    // the instance, as a host does when it reopens or reverts its session:
    // the plug-in's answer, or negative when nothing was saved here.
    virtual long restoreState() { return -1; }
    // Thread: the host's. The host stops its audio side and suspends the
    // instance (or resumes it and starts the audio side again), as a host
    // does when its engine goes off; false for a host without an audio
    // side.
    virtual bool setSuspended(bool suspended)
    {
        (void)suspended;
        return false;
    }
};

struct EditorOptions
{
    // The folder of host-calls.txt and the screenshots.
    std::string out;
    // The script: steps separated by ';' or line ends (see the hosts'
    // usage texts).
    std::string events;
    // Without it the editor opens before the first step.
    bool startClosed = false;
};

// The host's call log, one line each, flushed at once so that a run that
// ends early keeps what it wrote. Lines the session writes for its own
// steps begin with "# ". Thread: any.
class CallLog
{
public:
    ~CallLog();
    bool open(const std::string& path);
    // The plug-in's calls on the host's audio thread ask too.
    bool isOpen() const { return opened.load(std::memory_order_acquire); }
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::atomic<bool> opened{false};
};

// The log of the running editor session (closed outside one).
CallLog& editorLog();

// The plug-in asks for a new editor size: the session's window follows.
// False outside a session.
bool resizeEditorWindow(int width, int height);

// Runs the session. 0 when every step ran; 1 for a script that cannot be
// read; 2 when there is no X server with XTEST, no window can be made or
// the editor does not open before the first step.
int runEditorSession(EditorHost& host, const EditorOptions& options);

// The usage text of the script, for the hosts' usage messages.
const char* editorScriptUsage();

} // namespace qxhost
