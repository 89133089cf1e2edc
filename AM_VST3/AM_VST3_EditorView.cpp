// The VST3 editor view: reference counting, the IPlugView calls, opening
// and closing the editor in the host's X11 window and the editor's place on
// the host's run loop.
#include "AM_VST/common/AM_VST_UiTick.h"
#include "AM_VST3/AM_VST3_Processor.h"
#include "AM_VST3/AM_VST3_ViewInterface.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_X11Window.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

using namespace Steinberg;

// What the host's run loop calls: the editor's timer and the readable X11
// connection. It has a reference count of its own, so the run loop may keep
// it a moment longer than the view; detach cuts it off the view.
class AM_VST3_ViewInterface::RunLoopLink final : public Linux::ITimerHandler,
                                                 public Linux::IEventHandler
{
public:
    explicit RunLoopLink(AM_VST3_ViewInterface* view) : view(view) {}

    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (IID::FUnknown.matches(iid) || IID::ITimerHandler.matches(iid))
            *obj = static_cast<Linux::ITimerHandler*>(this);
        else if (IID::IEventHandler.matches(iid))
            *obj = static_cast<Linux::IEventHandler*>(this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return static_cast<uint32>(++references); }
    uint32 release() override
    {
        const int32_t left = --references;
        if (left == 0)
            delete this;
        return static_cast<uint32>(left);
    }
    // Thread: user interface (the host's run loop).
    void onTimer() override
    {
        AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
        AM_STD::callGuarded("AM_VST3_ViewInterface::onTimer",
                            [this]()
                            {
                                if (view)
                                    view->serviceTimer();
                            });
    }
    void onFDIsSet(Linux::FileDescriptor) override
    {
        AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
        AM_STD::callGuarded("AM_VST3_ViewInterface::onFDIsSet",
                            [this]()
                            {
                                if (view)
                                    view->serviceEvents();
                            });
    }
    void detach() { view = nullptr; }

private:
    ~RunLoopLink() = default;

    std::atomic<int32_t> references{1};
    AM_VST3_ViewInterface* view;
};

namespace
{

// A host call on the view: holds the user-interface lock; an escaping
// exception is logged and answered with neutral.
template <typename F>
tresult viewCall(const char* where, tresult neutral, F&& body)
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    return AM_STD::callGuarded(where, neutral, std::forward<F>(body));
}

// The largest side of an X11 window (pixels); a host's larger size would
// only have the room beside the skin painted in a strip too large to make.
constexpr int32_t kMaxWindowSide = 32767;

// The span from one edge of a host's rectangle to the other (pixels); any
// two edges a host gives, however far apart or crossed, give 1 to the
// largest span an int holds.
int32_t spanOf(int32_t from, int32_t to)
{
    const int64_t span = static_cast<int64_t>(to) - from;
    return static_cast<int32_t>(std::clamp<int64_t>(span, 1, INT32_MAX));
}

// The far edge at a span from a host's near edge, held inside what an int
// holds.
int32_t edgeAt(int32_t from, int32_t span)
{
    return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(from) + span, INT32_MAX));
}

} // namespace

AM_VST3_ViewSeam* AM_VST3_ViewInterface::create(AM_VST3_Processor* owner, int32_t width,
                                                int32_t height)
{
    return new AM_VST3_ViewInterface(owner, width, height);
}

AM_VST3_ViewInterface::AM_VST3_ViewInterface(AM_VST3_Processor* owner, int32_t width,
                                             int32_t height)
    : AM_Base_View_Interface(owner ? owner->getAudioMan() : nullptr, this),
      owner(owner), rect{0, 0, width, height}
{
    setPresetExtension("fxp");
    AM_STD::log("AM_Base_View_Interface::AM_Base_View_Interface()");
}

AM_VST3_ViewInterface::~AM_VST3_ViewInterface()
{
    AM_STD::callGuarded("AM_VST3_ViewInterface::~AM_VST3_ViewInterface",
                        [this]()
                        {
                            closeEditor();
                            if (frame)
                                frame->release();
                            frame = nullptr;
                            if (owner)
                                owner->viewGone(this);
                        });
}

tresult AM_VST3_ViewInterface::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (IID::FUnknown.matches(iid) || IID::IPlugView.matches(iid))
    {
        *obj = static_cast<IPlugView*>(this);
        addRef();
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 AM_VST3_ViewInterface::addRef()
{
    return static_cast<uint32>(++referenceCount);
}

uint32 AM_VST3_ViewInterface::release()
{
    const int32_t left = --referenceCount;
    if (left == 0)
    {
        AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
        delete this;
    }
    return static_cast<uint32>(std::max(left, 0));
}

tresult AM_VST3_ViewInterface::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformType) == 0 ? kResultOk : kResultFalse;
}

tresult AM_VST3_ViewInterface::attached(void* parent, FIDString type)
{
    return viewCall("AM_VST3_ViewInterface::attached", kInternalError,
                    [&]() -> tresult
                    {
                        if (isPlatformTypeSupported(type) != kResultOk)
                            return kInvalidArgument;
                        // Without the host's window the editor would open
                        // as a window of its own on the screen.
                        if (!parent)
                        {
                            AM_STD::log("AM_VST3_ViewInterface::attached: the host lent no "
                                        "window");
                            return kInvalidArgument;
                        }
                        if (!owner)
                            return kResultFalse;
                        return openEditor(parent);
                    });
}

tresult AM_VST3_ViewInterface::removed()
{
    return viewCall("AM_VST3_ViewInterface::removed", kInternalError,
                    [this]()
                    {
                        AM_STD::log("AM_VST3_ViewInterface::removed (win)");
                        closeEditor();
                        return kResultOk;
                    });
}

tresult AM_VST3_ViewInterface::onWheel(float)
{
    // The window's own events carry the wheel.
    return kResultTrue;
}

tresult AM_VST3_ViewInterface::onKeyDown(char16, int16 keyCode, int16 modifiers)
{
    return viewCall("AM_VST3_ViewInterface::onKeyDown", kResultFalse,
                    [&]() -> tresult
                    {
                        AM_AGG_ViewMan* viewMan =
                            formatEditor ? formatEditor->getViewMan() : nullptr;
                        const int32_t code = programKeyCode(keyCode);
                        if (!viewMan || code == 0)
                            return kResultFalse;
                        return viewMan->handleKeyEvent(code, programModifiers(modifiers))
                                   ? kResultTrue
                                   : kResultFalse;
                    });
}

tresult AM_VST3_ViewInterface::onKeyUp(char16, int16, int16)
{
    return kResultTrue;
}

tresult AM_VST3_ViewInterface::getSize(ViewRect* size)
{
    if (!size)
        return kInvalidArgument;
    return viewCall("AM_VST3_ViewInterface::getSize", kInternalError,
                    [&]()
                    {
                        if (!formatEditor)
                            measureEditor();
                        *size = rect;
                        return kResultOk;
                    });
}

AM_FormatEditor::SizeSetting AM_VST3_ViewInterface::storedSizeSetting()
{
    return AM_FormatEditor::storedSizeSetting(getAudioMan());
}

void AM_VST3_ViewInterface::measureEditor()
{
    if (!owner)
        return;
    // The skin and the stored scale decide the size; it is measured again
    // only when either changed since (a size chosen, a song's state that
    // names another theme).
    AM_FormatEditor::SizeSetting setting = storedSizeSetting();
    if (measuredFor == setting)
        return;
    measuredFor = std::move(setting);
    AM_View_Controls::install();
    measuring = true;
    const AM_FormatEditor::Size size =
        AM_FormatEditor::measure(*this, kOpeningWidth, kOpeningHeight);
    measuring = false;
    rect = ViewRect{0, 0, size.width, size.height};
    AM_STD::log("AM_VST3_ViewInterface: the editor will take %d x %d", rect.right, rect.bottom);
}

void AM_VST3_ViewInterface::sendInterComMessage(const char* addressees, const char* subject,
                                                const char* body)
{
    if (!measuring)
        AM_Base_View_Interface::sendInterComMessage(addressees, subject, body);
}

void AM_VST3_ViewInterface::pollInterCom()
{
    if (owner)
        owner->deliverInterCom();
}

void AM_VST3_ViewInterface::receiveInterCom(const AM_InterComMessage& message)
{
    if (attachedFlag)
        dispatchInterComMessage(message);
}

tresult AM_VST3_ViewInterface::onSize(ViewRect* newSize)
{
    return viewCall("AM_VST3_ViewInterface::onSize", kInternalError,
                    [&]() -> tresult
                    {
                        if (!newSize)
                            return kInvalidArgument;
                        // The editor keeps its size; the window takes the
                        // room the host gives, and what lies beyond the skin
                        // is painted with its background.
                        setWindowSize(spanOf(newSize->left, newSize->right),
                                      spanOf(newSize->top, newSize->bottom));
                        return kResultOk;
                    });
}

tresult AM_VST3_ViewInterface::onFocus(TBool)
{
    return kResultTrue;
}

tresult AM_VST3_ViewInterface::setFrame(IPlugFrame* newFrame)
{
    return viewCall("AM_VST3_ViewInterface::setFrame", kInternalError,
                    [&]()
                    {
                        if (newFrame)
                            newFrame->addRef();
                        IPlugFrame* leaving = std::exchange(frame, newFrame);
                        // The processor's own timer rides on the frame's run
                        // loop too, as Linux hosts offer it there.
                        if (owner)
                            owner->setViewFrame(leaving, newFrame);
                        if (leaving)
                            leaving->release();
                        // A frame handed to an attached editor that has no
                        // run loop yet brings the loop that drives it.
                        if (attachedFlag && !runLoop && frame)
                            joinRunLoop();
                        return kResultOk;
                    });
}

tresult AM_VST3_ViewInterface::canResize()
{
    return kResultFalse;
}

tresult AM_VST3_ViewInterface::checkSizeConstraint(ViewRect* asked)
{
    if (!asked)
        return kInvalidArgument;
    return viewCall("AM_VST3_ViewInterface::checkSizeConstraint", kInternalError,
                    [&]()
                    {
                        // Closed, the size is the one the editor will take,
                        // as getSize answers it.
                        if (!formatEditor)
                            measureEditor();
                        // A fixed size: whatever the host asks for becomes
                        // the editor's size.
                        asked->right = edgeAt(asked->left, spanOf(rect.left, rect.right));
                        asked->bottom = edgeAt(asked->top, spanOf(rect.top, rect.bottom));
                        return kResultTrue;
                    });
}

void AM_VST3_ViewInterface::setWindowSize(int32_t width, int32_t height)
{
    width = std::clamp(width, 1, kMaxWindowSide);
    height = std::clamp(height, 1, kMaxWindowSide);
    if (AM_AGG_ViewMan* viewMan = formatEditor ? formatEditor->getViewMan() : nullptr)
        viewMan->setWindowArea(width, height);
    if (AM_WindowsWindow* window = formatEditor ? formatEditor->getWindow() : nullptr)
        window->resizeHostFrames(width, height);
}

tresult AM_VST3_ViewInterface::openEditor(void* parent)
{
    closeEditor();
    attachedFlag = true;
    AM_View_Controls::install();
    // The host's window takes its first size from this editor.
    heldSize = AM_HostHeldSize{};
    formatEditor = std::make_unique<AM_FormatEditor>();
    formatEditor->createViewMan(*this, kOpeningWidth, kOpeningHeight);
    const int32_t width = std::max(formatEditor->getWidth(), 1);
    const int32_t height = std::max(formatEditor->getHeight(), 1);
    rect = ViewRect{0, 0, width, height};
    measuredFor = storedSizeSetting();
    if (!formatEditor->createWindow(reinterpret_cast<uintptr_t>(parent)))
    {
        closeEditor();
        return kResultFalse;
    }
    presentPresetChanged();
    formatEditor->getViewMan()->announcePresetName();
    joinRunLoop();
    if (frame)
        sizeEditor(width, height);
    return kResultOk;
}

void AM_VST3_ViewInterface::closeEditor()
{
    leaveRunLoop();
    // A size shown that the next attach does not take is measured anew.
    if (formatEditor && !formatEditor->reopensAtShownScale())
        measuredFor.reset();
    attachedFlag = false;
    if (formatEditor)
        formatEditor->close();
    formatEditor.reset();
}

void AM_VST3_ViewInterface::joinRunLoop()
{
    void* out = nullptr;
    if (!frame || frame->queryInterface(IID::IRunLoop.tuid(), &out) != kResultOk || !out)
    {
        AM_STD::log("AM_VST3_ViewInterface: the host offers no run loop; the editor will not tick");
        return;
    }
    runLoop = static_cast<Linux::IRunLoop*>(out);
    link = new RunLoopLink(this);
    if (runLoop->registerTimer(link, kTimerIntervalMs) != kResultOk)
        AM_STD::log("AM_VST3_ViewInterface: the host's run loop refused the editor's timer");
    AM_WindowsWindow* window = formatEditor ? formatEditor->getWindow() : nullptr;
    const int fd = window ? window->connectionFd() : -1;
    fdRegistered = fd >= 0 && runLoop->registerEventHandler(link, fd) == kResultOk;
    if (fd >= 0 && !fdRegistered)
        AM_STD::log("AM_VST3_ViewInterface: the host's run loop refused the X11 connection; "
                    "its events wait for the timer");
}

void AM_VST3_ViewInterface::leaveRunLoop()
{
    if (!runLoop)
        return;
    link->detach();
    if (fdRegistered)
        runLoop->unregisterEventHandler(link);
    runLoop->unregisterTimer(link);
    link->release();
    link = nullptr;
    fdRegistered = false;
    runLoop->release();
    runLoop = nullptr;
}

void AM_VST3_ViewInterface::serviceEvents()
{
    if (AM_WindowsWindow* window = formatEditor ? formatEditor->getWindow() : nullptr)
        if (AM_Platform::X11ChildWindow* x11 = window->getWindow())
            x11->processEvents();
}

void AM_VST3_ViewInterface::serviceTimer()
{
    // Hosts that deliver no descriptor events still get the window's events
    // handled here; the window's own timer is drained, the host's is the tick.
    serviceEvents();
    AM_WindowsWindow* window = formatEditor ? formatEditor->getWindow() : nullptr;
    if (window && window->getWindow())
        window->getWindow()->readTimer();
    if (AM_AGG_ViewMan* viewMan = formatEditor ? formatEditor->getViewMan() : nullptr)
        viewMan->windowTick();
}

void AM_VST3_ViewInterface::ownerClosing()
{
    closeEditor();
    owner = nullptr;
}
