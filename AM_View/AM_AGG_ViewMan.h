// The view manager that the plug-in editors create: the view manager bound
// to one editor window (an X11 child window, or a headless window that
// keeps the picture in memory), drawing through the window drawing context.
// It adds what needs the window system: double clicks, the start of drags
// that leave the editor, the plain-text clipboard, the in-place text field
// and the "Enter Text" and "Save Preset" dialogs drawn by the editor, the
// "Preset exists" question, popup menus, the screen size, the skin's PNG
// images from the Images folder, and the tick with its full-redraw
// countdown after the window was exposed.
//
// Thread: user interface.
#pragma once

#include "AM_Files/AM_DropTarget.h"
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/AM_ViewMan.h"
#include "platform/AM_EditorWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AM_AGG_Context;
class AM_PopupMenuPresenter;
class AM_X11PopupMenu;

// What views register to hear once per tick (enflate listeners); a
// collapsible control (a header) also tells its listener when it opened or
// closed.
class AM_EnflateListener
{
public:
    virtual ~AM_EnflateListener() = default;
    virtual void enflate() = 0;
    // The control's open state changed; nothing by default.
    virtual void enflateChanged(AM_ViewControl* control) { (void)control; }
};

class AM_AGG_ViewMan : public AM_ViewMan,
                       public AM_Platform::WindowClient,
                       public AM_DragDrop::DropHost
{
public:
    // The most bytes of one text input (the shared buffer), its
    // terminating zero included.
    static constexpr uint32_t kTextBufferBytes = 1024;
    static constexpr size_t kAuthorBytes = 128;
    static constexpr size_t kMetaTextBytes = 512;
    // The window's paint handler sets the countdown; the tick redraws the
    // whole view when it comes down to 1.
    static constexpr uint32_t kRedrawCountdown = 10;
    static constexpr uint64_t kDoubleClickNs = 500000000;
    // A drag leaves the editor only after both, while inside the root pane.
    static constexpr uint64_t kDragDelayNs = 250000000;
    static constexpr float kDragDistance = 10.0f;
    // The image categories: the folder names of the Images folder, whose
    // index a bitmap's path number holds (0 "no path" for any other name).
    static constexpr int32_t kImageCategories = 9;
    static const char* imageCategoryName(int32_t index);
    static int32_t imageCategoryOf(const std::string& folderName);

    // window may be null: the window hands itself over once it exists.
    explicit AM_AGG_ViewMan(AM_View_Interface* viewInterface, const AM_Rect& rect = {},
                            AM_Platform::EditorWindow* window = nullptr);
    ~AM_AGG_ViewMan() override;

    void beforeDelete() override;
    // The base's start-up, then the window rectangle is kept and the
    // drawing context set up for it.
    void initialize(AM_Rect& windowRect) override;
    void applyInitialScale(float factor) override;
    bool handleMouseDown(AM_Point& point, uint32_t modifiers) override;
    bool handleMouseDrag(AM_Point point) override;
    void handleMouseUp(AM_Point point) override;
    // A drag armed by a press in the tree that goes (a preset list's) ends
    // with it, as the press's release would end it: its initiator and items
    // belong to that tree.
    void resetRootView() override;
    // The tick guard, the enflate listeners and the full-redraw countdown,
    // then the base tick.
    void timer() override;
    AM_AGG_Context* getDrawingContext() override;
    AM_Context* createOffscreenContext(const AM_Rect& rect) override;
    bool showMenu(AM_ViewControl* owner, int32_t command) override;
    void beginTextInput(AM_ViewControl* target, uint32_t maxLength, char* text, void* cookie,
                        bool multiLine) override;
    void startTextInput(AM_ViewControl* target, uint32_t maxLength, char* text,
                        void* cookie) override;
    void abortTextInput(bool aborted) override;
    void cancelTextInput() override;
    void commitTextInput() override;
    void showSavePresetDialog(const char* moduleName, const char* presetName,
                              uint32_t maxLength) override;
    // Opens the "Preset exists" dialog over the editor and answers -1; its
    // buttons give the answer to later. Answers 0 while another dialog is
    // open.
    int32_t askOverwritePreset(const char* presetName, std::function<void(int32_t)> later) override;
    void withdrawOverwriteQuestion() override;
    // Scans the Images folder (null: script path kind 4) of the theme.
    void loadImages(const std::string* folder, uint32_t theme) override;
    bool copyTextToClipboard(const char* text) override;
    std::string pasteTextFromClipboard() override;
    bool handleKeyEvent(int32_t key, uint32_t modifiers) override;

    // ----------------------------------------------- the subclass's own
    // Sizes the drawing context to the window rectangle and gives it the
    // Fonts folder (script path kind 5) when known.
    virtual void setupDrawingContext();
    // A new window rectangle (pixels), and the drawing context set up for
    // it.
    void setWindowRect(const AM_Rect& rect);
    virtual AM_Graphic* createImageGraphic(const std::string& path, const std::string& name,
                                           uint32_t theme);
    // Sends the "Presets" list's current preset name to the head of the
    // display chain (object message 63), which hands it along the chain.
    void announcePresetName() override;
    // The size of the screen that shows the window.
    virtual AM_Platform::ScreenSize getScreenSize();
    // A work area set on the view manager, else the window's.
    WorkArea getWorkArea() const override;
    // Holds the object while events are blocked, deleting the one held
    // before; clearing also closes the open dialog.
    virtual void setModalOverlay(std::unique_ptr<AM_Object> overlay);
    virtual void clearModalOverlay();
    // An internal drag with the caller's data; a drag of the clipboard
    // object's items that may leave the editor.
    virtual AM_DragDrop::Session* beginDragSession(void* data);
    virtual AM_DragDrop::Session* beginClipboardDrag(AM_Clipboard::Initiator* initiator);
    AM_DragDrop::SessionCoreWin& getDragCore() override { return sessionCore; }
    AM_DragDrop::Session* getDragSession() const { return dragSession.get(); }
    bool isDragArmed() const { return dragArmed != 0; }

    // The one dialog open (text input or save preset), or null.
    AM_AGG_EditorDialog* getCurrentDialog() const { return currentDialog.get(); }
    // A button of the open dialog: OK reads its fields, Cancel drops them.
    void dialogCommand(int32_t button);
    // The in-place text field, or null when none is open.
    const AM_AGG_TextField* getInPlaceField() const { return inPlaceOpen ? &inPlace : nullptr; }
    const AM_Rect& getInPlaceRect() const { return inPlaceRect; }
    // Texts into and out of a dialog item: a text that does not fit is cut
    // (whole characters) and the buffer always ends in a zero; reading
    // answers true when it was cut.
    static bool getDialogItemTextUtf8(AM_AGG_EditorDialog* dialog, int32_t item, char* buffer,
                                      size_t bufferBytes);
    static void setDialogItemTextUtf8(AM_AGG_EditorDialog* dialog, int32_t item, const char* text);
    // The text a text input shows: every line break (CR, LF or either
    // pair) as CR LF, at most maxBytes − 1 bytes as the target stores it (a
    // break as one LF); "..." for an empty text.
    static std::string textForDialog(const char* text, size_t maxBytes);
    // A committed text with every CR, LF or pair of them as one LF, copied
    // into a buffer of bufferBytes (at most bufferBytes − 1 bytes and the
    // zero, cut between characters).
    static void copyCommittedText(const char* text, char* buffer, size_t bufferBytes);
    // The shared buffer of the last text input.
    static const char* sharedTextBuffer();

    // The window's size as the host gave it (pixels; 0 when not known).
    // Room beyond the skin is painted in the skin's background whenever the
    // window is exposed.
    void setWindowArea(int widthPx, int heightPx);
    int getWindowAreaWidth() const { return windowAreaWidth; }
    int getWindowAreaHeight() const { return windowAreaHeight; }

    uint32_t getRedrawCountdown() const { return redrawCountdown; }
    const AM_Rect& getWindowRect() const { return windowRect; }
    AM_Platform::EditorWindow* getWindow() const { return window; }
    // The presenter of popup menus; none given: the window's own (X11
    // windows have one).
    void setMenuPresenter(AM_PopupMenuPresenter* presenter) { menuPresenter = presenter; }
    // The clock of press timing (monotonic nanoseconds); tests set their
    // own.
    void setClock(std::function<uint64_t()> nowNs);
    void addEnflateListener(AM_EnflateListener* listener);
    void removeEnflateListener(AM_EnflateListener* listener);

    // ------------------- the window's drop target (AM_AGG_ViewManDrops.cpp)
    // A drag from outside came over the window: a new session, whose items
    // choose the drop receiver.
    void beginExternalDrag(AM_DragDrop::SessionCore& core) override;
    // The dropped files grouped by kind (collectFileGroups).
    void addDroppedFiles(const AM_Clipboard::Paths& paths,
                         AM_Clipboard::Clipboard& contents) override;
    // handleDragOver; a changed answer is shown by the editor's displays
    // (object message 61). Answers the effect of a drop here.
    uint32_t dragOver() override;
    bool dropOnReceiver() override;
    // handleDragEnd; the displays forget the answer.
    void endDrag() override;
    // The box "Export Folder Error" with the text, at the next tick.
    void dragFailed(const std::string& text) override;
    float getOriginX() const override { return getWindowOffset().x; }
    float getOriginY() const override { return getWindowOffset().y; }
    float getScale() const override { return AM_ViewMan::getScale(); }
    // The drop target of the window the editor draws into; null without one.
    AM_DragDrop::CDropTarget* getDropTarget() const { return dropTarget.get(); }

    // ---------------------------------------------------- window client
    void windowAttached(AM_Platform::EditorWindow* window) override;
    bool windowMouseDown(int x, int y, uint32_t modifiers) override;
    void windowMouseUp(int x, int y) override;
    bool windowMouseMove(int x, int y, bool buttonHeld) override;
    void windowMouseLeft(int x, int y) override;
    void windowWheel(int x, int y, uint32_t modifiers, int step) override;
    bool windowKey(int32_t code, uint32_t modifiers) override;
    bool windowTakesText() override;
    void windowText(const std::string& utf8) override;
    void windowExposed() override;
    void windowExposedArea(int x, int y, int width, int height) override;
    void windowFocusIn() override;
    void windowFocusOut() override;
    void windowTick() override;

protected:
    // The in-place field and the open dialog over the picture.
    void paintModalOverlays(AM_Context* context, const AM_Rect& rect) override;

private:
    void closeInPlace();
    // Forgets the drag a press armed, unless the window's drag loop runs it.
    void endArmedDrag();
    // Control+A, C, V and X in an open field; false for any other key.
    bool clipboardKey(AM_AGG_TextField& field, int32_t key, uint32_t modifiers);
    void destroyDialog();
    // Where a dialog is centred: the picture at the present scale, in the
    // skin's units that dialogs are laid out and painted in.
    AM_Rect dialogArea() const;
    void finishSavePreset(AM_AGG_EditorDialog& dialog);
    void scanImageFolder(const std::string& folder, uint32_t theme);
    void marginColour(uint8_t bgra[4]) const;
    void paintWindowMargins();
    // Paints the room beyond the skin when it was not painted for the
    // skin's present size.
    void refreshWindowMargins();
    uint64_t now() const;

    std::unique_ptr<AM_AGG_Context> context;
    AM_Rect windowRect;
    int windowAreaWidth = 0;
    int windowAreaHeight = 0;
    // The skin's pixel size when the room beside it was last painted.
    int marginSkinWidth = 0;
    int marginSkinHeight = 0;
    bool marginsPainted = false;
    uint8_t tickGuard = 0;
    uint32_t redrawCountdown = 0;
    AM_Platform::EditorWindow* window = nullptr;
    std::unique_ptr<AM_AGG_EditorDialog> currentDialog;
    // Where the open "Preset exists" dialog's answer goes.
    std::function<void(int32_t)> presetExistsAnswer;
    int32_t openInputs = 0;
    // The in-place field: its text, rectangle and background.
    bool inPlaceOpen = false;
    AM_AGG_TextField inPlace;
    AM_Rect inPlaceRect;
    uint32_t inPlaceBackground = 0xFFFFFFFFu;
    // The last press: unscaled position and time.
    AM_Point lastDownPoint{-1.0e9f, -1.0e9f};
    uint64_t lastDownNs = 0;
    bool hadPress = false;
    AM_DragDrop::SessionCoreWin sessionCore;
    std::unique_ptr<AM_DragDrop::CDropTarget> dropTarget;
    uint32_t dragArmed = 0;
    std::unique_ptr<AM_DragDrop::Session> dragSession;
    void* dragData = nullptr;
    // The press in root coordinates and its time.
    AM_Point downPoint;
    uint64_t downNs = 0;
    std::unique_ptr<AM_Object> modalOverlay;
    std::vector<AM_EnflateListener*> enflateListeners;
    uint8_t iteratingEnflateListeners = 0;
    AM_PopupMenuPresenter* menuPresenter = nullptr;
    std::unique_ptr<AM_X11PopupMenu> windowMenus;
    std::function<uint64_t()> clock;
};
