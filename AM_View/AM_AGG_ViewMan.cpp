// The drawing view manager's life, its drawing context, its tick, its
// window (exposure, focus, input) and the services of the window: the
// clipboard, the screen size and drags.
#include "AM_View/AM_AGG_ViewMan.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_Graphic.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_X11PopupMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_TimerService.h"
#include "platform/AM_X11Window.h"
#include "presets/library/ModulePresetList.h"

#include <algorithm>
#include <cmath>

// Binds the view manager to one window at a time and owns the drawing context that paints into it.
// Window callbacks arrive in pixels: mouse calls pass on as float points, while an exposure
// presents the picture at once and starts a countdown that the tick ends with a full redraw.
// windowAttached rebuilds what depends on the window, namely the drop target, the drag core's link
// to it and the popup menus, and it also serves as the detach when given null. Drags share one
// session core, and beginning a drag replaces the session before it. Teardown runs through
// beforeDelete, while the window can still be told to let go.
AM_AGG_ViewMan::AM_AGG_ViewMan(AM_View_Interface* provider, const AM_Rect& rect,
                               AM_Platform::EditorWindow* editorWindow)
    : AM_ViewMan(provider), windowRect(rect), window(editorWindow)
{
    context = std::make_unique<AM_AGG_Context>(0UL);
    context->setWindow(window);
}

AM_AGG_ViewMan::~AM_AGG_ViewMan()
{
    // The dialog and the in-place field close while the window and context still exist. An owner
    // may have called beforeDelete already, so it runs here just when the deleting state is not
    // yet set.
    AM_STD::log("AM_AGG_ViewMan::~AM_AGG_ViewMan()");
    stopImageLoader();
    destroyDialog();
    closeInPlace();
    if (!isDeleting())
        beforeDelete();
}

void AM_AGG_ViewMan::beforeDelete()
{
    // A second call does nothing. After that the order matters: releaseClient needs the window
    // pointer, which windowAttached(nullptr) clears, and the base's part comes last because it no
    // longer needs the window.
    if (isDeleting())
        return;
    // The window's drags and the drawing context go with the window, which
    // may outlive the view manager.
    sessionCore.reset();
    dragSession.reset();
    if (window)
        window->releaseClient();
    windowAttached(nullptr);
    AM_ViewMan::beforeDelete();
}

void AM_AGG_ViewMan::initialize(AM_Rect& rect)
{
    // The base receives rect by reference, so the copy is taken afterwards and keeps whatever the
    // base left in it.
    AM_ViewMan::initialize(rect);
    windowRect = rect;
    setupDrawingContext();
}

void AM_AGG_ViewMan::setupDrawingContext()
{
    // The target starts at 0,0 whatever the window rectangle's position; just its size counts. A
    // side below 1 is raised to 1, so an empty rectangle gives a 1 by 1 target.
    context->setTargetRect(
        {0.0f, 0.0f, std::max(windowRect.w, 1.0f), std::max(windowRect.h, 1.0f)});
    // The qualified name calls the base class's setScale itself, without dispatch to an override
    // in the drawing context.
    context->AM_Context::setScale(getScale());
    if (const std::string* fonts = getScriptPath(kFontsFolder))
        context->setFontFolder(*fonts);
}

void AM_AGG_ViewMan::setWindowRect(const AM_Rect& rect)
{
    windowRect = rect;
    setupDrawingContext();
}

void AM_AGG_ViewMan::applyInitialScale(float factor)
{
    // The view manager and the drawing context each hold a scale. Both must take the same factor,
    // since windowExposedArea converts pixels with the one and hands the result to the other.
    AM_ViewMan::applyInitialScale(factor);
    context->AM_Context::setScale(factor);
}

AM_AGG_Context* AM_AGG_ViewMan::getDrawingContext()
{
    return context.get();
}

AM_Context* AM_AGG_ViewMan::createOffscreenContext(const AM_Rect& rect)
{
    return createContext(rect);
}

AM_Graphic* AM_AGG_ViewMan::createImageGraphic(const std::string& path, const std::string& name,
                                               uint32_t theme)
{
    return new AM_AGG_Graphic(this, path, name, static_cast<int32_t>(theme));
}

void AM_AGG_ViewMan::announcePresetName()
{
    AM_ViewControl* display = getDisplayChainHead();
    AM_View_Interface* provider = getViewInterface();
    const ModulePresetList* presets =
        provider ? provider->findModulePresetList(ModulePresetList::kLibraryModule) : nullptr;
    // A list that recorded no preset yet has nothing to show: the display
    // keeps showing the instance's name.
    if (!display || !presets || presets->currentName == ModulePresetList::kNoPresetName)
        return;
    // The message carries the list's own characters, not a copy. The const_cast just fits the
    // parameter's type; a receiver must not write through it.
    display->receiveMessage(this, AM_ViewMsg::kStatusText, 0,
                            const_cast<char*>(presets->currentName.c_str()));
}

void AM_AGG_ViewMan::setClock(std::function<uint64_t()> nowNs)
{
    clock = std::move(nowNs);
}

uint64_t AM_AGG_ViewMan::now() const
{
    // Without a clock of its own the view manager reads the platform's monotonic time, so a clock
    // that is set must count nanoseconds as well.
    return clock ? clock() : AM_Platform::monotonicNanoseconds();
}

// ------------------------------------------------------------ the tick

void AM_AGG_ViewMan::timer()
{
    // A tick that arrives while another is still running, from a nested event loop for instance,
    // is dropped rather than queued.
    if (tickGuard)
        return;
    tickGuard = 1;
    // The guard is cleared however the tick ends.
    struct Release
    {
        uint8_t& flag;
        ~Release() { flag = 0; }
    } release{tickGuard};
    // From here until the flag is cleared, a listener that removes itself or another leaves an
    // empty slot, so the index stays valid. The loop goes by index and reads the size again at
    // each step because enflate may add listeners, which can move the vector's storage; those
    // added are called in this same tick.
    iteratingEnflateListeners = 1;
    for (size_t i = 0; i < enflateListeners.size(); ++i)
        if (enflateListeners[i])
            enflateListeners[i]->enflate();
    iteratingEnflateListeners = 0;
    enflateListeners.erase(std::remove(enflateListeners.begin(), enflateListeners.end(), nullptr),
                           enflateListeners.end());
    // An exposure sets the countdown to 10. The ninth tick after it brings the value to 1 and
    // redraws, and the tenth brings it to 0, where it rests. A new exposure in between starts the
    // wait again.
    if (redrawCountdown != 0 && --redrawCountdown == 1)
        redrawAll();
    AM_ViewMan::timer();
    refreshWindowMargins();
}

void AM_AGG_ViewMan::addEnflateListener(AM_EnflateListener* listener)
{
    // Duplicates are kept: a listener added twice is called twice per tick, and one removal takes
    // out both entries.
    if (listener)
        enflateListeners.push_back(listener);
}

void AM_AGG_ViewMan::removeEnflateListener(AM_EnflateListener* listener)
{
    // While the tick calls them the slots are only emptied.
    for (AM_EnflateListener*& entry : enflateListeners)
        if (entry == listener)
            entry = nullptr;
    if (!iteratingEnflateListeners)
        enflateListeners.erase(
            std::remove(enflateListeners.begin(), enflateListeners.end(), nullptr),
            enflateListeners.end());
}

// -------------------------------------------------------------- window

void AM_AGG_ViewMan::windowAttached(AM_Platform::EditorWindow* editorWindow)
{
    // The drop target belongs to the window it was registered with.
    if (window && dropTarget)
        window->setDropTarget(nullptr);
    // The session core holds a plain pointer to the drop target, so it is cleared along with the
    // target and set again once the new one exists.
    dropTarget.reset();
    sessionCore.dropTarget = nullptr;
    window = editorWindow;
    if (window)
    {
        dropTarget = std::make_unique<AM_DragDrop::CDropTarget>(*this, window->dragSource());
        sessionCore.dropTarget = dropTarget.get();
        window->setDropTarget(dropTarget.get());
    }
    context->setWindow(window);
    // A headless window, or null, fails the cast and leaves no window menus; showMenu then depends
    // on a presenter that was set.
    auto* x11 = dynamic_cast<AM_Platform::X11ChildWindow*>(editorWindow);
    windowMenus.reset(x11 ? new AM_X11PopupMenu(*x11) : nullptr);
}

void AM_AGG_ViewMan::windowExposed()
{
    AM_ViewControl* root = getRootPane();
    if (!root)
        return;
    context->beginPaint();
    const AM_Rect& r = *root->getRect();
    const float left = std::floor(r.x);
    const float top = std::floor(r.y);
    // The rectangle grows outwards to whole units so that no edge is missed: x 0.5 with width 10.2
    // ends at 10.7 and becomes 0 to 11.
    const AM_Rect whole{left, top, std::ceil(r.x + r.w) - left, std::ceil(r.y + r.h) - top};
    redrawCountdown = kRedrawCountdown;
    context->flushRect(whole, true);
    paintWindowMargins();
}

// Only the exposed part of the picture is presented again (the rest of
// the window kept its pixels), with the margins when it reaches beyond the
// picture; the whole picture is redrawn a few ticks later as for a whole
// exposure.
void AM_AGG_ViewMan::windowExposedArea(int x, int y, int width, int height)
{
    if (!getRootPane() || width <= 0 || height <= 0)
        return;
    context->beginPaint();
    redrawCountdown = kRedrawCountdown;
    // The exposed pixels inside the picture, given in units that fall on
    // those pixels' edges, as the tick presents what it painted.
    const int left = std::max(x, 0);
    // The area is clipped to the picture first: y -5 with height 20 leaves rows 0 to 15. An area
    // wholly beside the picture ends with right <= left or bottom <= top and presents nothing
    // here.
    const int top = std::max(y, 0);
    const int right = std::min(x + width, context->getWidth());
    const int bottom = std::min(y + height, context->getHeight());
    if (right > left && bottom > top)
    {
        // At scale 2, pixels 10 to 30 become a start of 5 and a width of 10 units.
        const float s = getScale();
        context->flushRect({static_cast<float>(left) / s, static_cast<float>(top) / s,
                            static_cast<float>(right - left) / s,
                            static_cast<float>(bottom - top) / s},
                           true);
    }
    if (x + width > context->getWidth() || y + height > context->getHeight())
        paintWindowMargins();
}

void AM_AGG_ViewMan::windowFocusIn()
{
    // The preset database may have changed while another program had the focus, so the list looks
    // again when the window gets it back.
    if (AM_View_Interface* provider = getViewInterface())
        if (AM_PresetListTarget* presets = provider->findPresetList("Presets"))
            presets->checkExternalDatabaseChanges();
}

void AM_AGG_ViewMan::windowFocusOut()
{
    // Losing the focus counts as accepting the text typed so far, not as cancelling it.
    commitTextInput();
}

void AM_AGG_ViewMan::windowTick()
{
    timer();
}

bool AM_AGG_ViewMan::windowMouseDown(int x, int y, uint32_t modifiers)
{
    AM_Point point{static_cast<float>(x), static_cast<float>(y)};
    return handleMouseDown(point, modifiers);
}

void AM_AGG_ViewMan::windowMouseUp(int x, int y)
{
    handleMouseUp({static_cast<float>(x), static_cast<float>(y)});
}

bool AM_AGG_ViewMan::windowMouseMove(int x, int y, bool buttonHeld)
{
    const AM_Point point{static_cast<float>(x), static_cast<float>(y)};
    // A hover reports false; just a drag passes its handler's answer back to the window.
    if (buttonHeld)
        return handleMouseDrag(point);
    handleMouseHover(point);
    return false;
}

void AM_AGG_ViewMan::windowMouseLeft(int x, int y)
{
    handleMouseLeft({static_cast<float>(x), static_cast<float>(y)});
}

void AM_AGG_ViewMan::windowWheel(int x, int y, uint32_t modifiers, int step)
{
    handleMouseWheel({static_cast<float>(x), static_cast<float>(y)}, modifiers,
                     static_cast<float>(step));
}

bool AM_AGG_ViewMan::windowKey(int32_t code, uint32_t modifiers)
{
    return handleKeyEvent(code, modifiers);
}

bool AM_AGG_ViewMan::windowTakesText()
{
    return inPlaceOpen || currentDialog != nullptr;
}

void AM_AGG_ViewMan::windowText(const std::string& utf8)
{
    // The in-place field comes before the dialog when both are open. With neither open the text is
    // dropped.
    if (inPlaceOpen)
    {
        inPlace.type(utf8);
        invalidateRect(&inPlaceRect);
    }
    else if (currentDialog)
    {
        currentDialog->typeText(utf8);
        invalidateRect(&currentDialog->getBounds());
    }
}

// ---------------------------------------------------- window services

bool AM_AGG_ViewMan::copyTextToClipboard(const char* text)
{
    AM_Platform::TextClipboard* clipboard = window ? window->clipboard() : nullptr;
    // A null text is stored as an empty one. The answer is false when there is no window or no
    // clipboard.
    return clipboard && clipboard->setText(text ? text : "");
}

std::string AM_AGG_ViewMan::pasteTextFromClipboard()
{
    AM_Platform::TextClipboard* clipboard = window ? window->clipboard() : nullptr;
    if (!clipboard)
        return {};
    // A clipboard without text gives an empty string, the same answer as having no clipboard.
    // lastTextCut speaks of the latest read, so it is asked after this one.
    std::string text = clipboard->getText().value_or(std::string());
    // Every paste target takes far less than the window reads; the start
    // of a longer text is pasted as a text cut by the target would be.
    if (clipboard->lastTextCut())
        AM_STD::log("Warning: the clipboard holds more text than can be pasted; only its first "
                    "%d bytes are pasted",
                    static_cast<int32_t>(text.size()));
    return text;
}

AM_Platform::ScreenSize AM_AGG_ViewMan::getScreenSize()
{
    return window ? window->screenSize() : AM_Platform::ScreenSize();
}

AM_ViewMan::WorkArea AM_AGG_ViewMan::getWorkArea() const
{
    // A work area fixed on the view manager wins; the window is asked just when that one is
    // unknown.
    const WorkArea fixed = AM_ViewMan::getWorkArea();
    if (fixed.known || !window)
        return fixed;
    const AM_Platform::ScreenSize area = window->workArea();
    return {area.width, area.height, area.valid};
}

void AM_AGG_ViewMan::setModalOverlay(std::unique_ptr<AM_Object> overlay)
{
    // Events are blocked before the new overlay moves in, and the move deletes the overlay held
    // before.
    setEventsBlocked(true);
    modalOverlay = std::move(overlay);
}

void AM_AGG_ViewMan::clearModalOverlay()
{
    setEventsBlocked(false);
    destroyDialog();
    modalOverlay.reset();
}

AM_DragDrop::Session* AM_AGG_ViewMan::beginDragSession(void* data)
{
    // The session stays owned here. The returned pointer ends when the next drag begins, so a
    // caller must not keep it.
    dragData = data;
    dragSession = std::make_unique<AM_DragDrop::Session>(sessionCore);
    setTracking(true);
    return dragSession.get();
}

AM_DragDrop::Session* AM_AGG_ViewMan::beginClipboardDrag(AM_Clipboard::Initiator* initiator)
{
    // Items of an earlier drag are dropped and the initiator is set before the session is built on
    // the core, so the choice of a receiver below starts from an empty list.
    sessionCore.contents.items.clear();
    sessionCore.contents.initiator = initiator;
    dragArmed = 1;
    dragData = nullptr;
    dragSession = std::make_unique<AM_DragDrop::Session>(sessionCore);
    // The editor's own items never go to the archive receiver.
    chooseDropReceiver(*dragSession);
    setTracking(true);
    return dragSession.get();
}
