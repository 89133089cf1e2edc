// The VST3 editor view: the IPlugView a host embeds on "X11EmbedWindowID",
// which is also the editor-side parameter provider over the processor's
// audio manager. attached opens the editor (the drawing view manager and
// the X11 child of the host's window) and hands the editor's 25 ms timer and
// its X11 connection to the host's run loop; removed takes them back and
// closes the editor, which may be attached again. Edits of published
// parameters reach the host's component handler as beginEdit, performEdit
// (normalised and clamped to 0..1, 0 for an empty range) and endEdit; host
// changes reach the controls only while the view is attached.
//
// Thread: user interface (the host's run loop and its view calls); only the
// reference count is touched from other threads.
#pragma once

#include "AM_VST3/AM_VST3_ViewSeam.h"
#include "AM_VST3/abi/AM_VST3_Interfaces.h"
#include "AM_View/AM_Base_View_Interface.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_HostHeldSize.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class AM_VST3_Processor;

class AM_VST3_ViewInterface final : public Steinberg::IPlugView,
                                    public AM_Base_View_Interface,
                                    public AM_VST3_ViewSeam,
                                    private AM_View_HostEdits
{
public:
    // The platform type the view embeds on.
    static constexpr const char* kPlatformType = "X11EmbedWindowID";
    // The editor's timer on the host's run loop.
    static constexpr Steinberg::uint64 kTimerIntervalMs = 25;
    // The size the view manager starts with before the skin sets its own.
    static constexpr int32_t kOpeningWidth = 1200;
    static constexpr int32_t kOpeningHeight = 600;

    // The product's view factory: a new view with one reference.
    static AM_VST3_ViewSeam* create(AM_VST3_Processor* owner, int32_t width, int32_t height);

    // Logs "AM_Base_View_Interface::AM_Base_View_Interface()"; the preset
    // extension is "fxp".
    AM_VST3_ViewInterface(AM_VST3_Processor* owner, int32_t width, int32_t height);

    // ------------------------------------------------------- FUnknown
    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override;
    // At 0 the view is closed and deleted.
    Steinberg::uint32 release() override;

    // ------------------------------------------------------ IPlugView
    Steinberg::tresult isPlatformTypeSupported(Steinberg::FIDString type) override;
    // parent carries the host's X11 window id; without one the attach is
    // refused (kInvalidArgument) and an attached editor stays as it is.
    Steinberg::tresult attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult removed() override;
    Steinberg::tresult onWheel(float distance) override;
    Steinberg::tresult onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                 Steinberg::int16 modifiers) override;
    Steinberg::tresult onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                               Steinberg::int16 modifiers) override;
    // The size the editor takes: before the first attach (and while it is
    // closed) it is measured by opening the editor without a window.
    Steinberg::tresult getSize(Steinberg::ViewRect* size) override;
    // The editor keeps its size; the child window takes the host's room
    // and paints what lies beyond the skin.
    Steinberg::tresult onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult onFocus(Steinberg::TBool state) override;
    // A frame given after attached brings the editor onto its run loop.
    Steinberg::tresult setFrame(Steinberg::IPlugFrame* frame) override;
    // False: the editor has the size of its skin at its scale.
    Steinberg::tresult canResize() override;
    // Sets the rectangle's size to the editor's (its corner stays), as
    // getSize answers it.
    Steinberg::tresult checkSizeConstraint(Steinberg::ViewRect* rect) override;
    // Resizes the child window (no move) and tells the editor the room.
    void setWindowSize(int32_t width, int32_t height);

    // ------------------------------------------------- processor seam
    Steinberg::IPlugView* getPlugView() override { return this; }
    using AM_Base_View_Interface::extern_setParameter;
    // Ignored while the view is not attached.
    void extern_setParameter(int32_t index, const float* value, bool published) override;
    void extern_setParameter(int32_t index, const void* value, bool published) override;
    // The preset file stored in "PCore":"PFile", split at its last ".",
    // becomes the "Presets" list's request; after a state the editor gave
    // the engine itself (setStateInfo) only the common form runs, once.
    void presentPresetChanged() override;
    // The host's state or program: the skip after the editor's own state
    // is dropped (that state is gone), then the list is reconciled.
    void presentHostPresetChanged() override;
    // Logs "AM_VST3_ViewInterface::nativePresetChanged" and reconciles.
    void nativePresetChanged(const char* name) override;
    // Logs "AM_VST3_ViewInterface::setStateInfo called! inModuleName %s" and
    // skips the next preset notification; the state goes to the audio
    // manager with a module preset list's module selected ("PCore":"SelMod"
    // written straight into the engine), then every parameter's value to
    // the controls (meters and internal, hidden or unstored ones left out).
    void setStateInfo(const void* data, int32_t size, const char* moduleName) override;
    // The editor closes and the view stops calling the processor.
    void ownerClosing() override;
    bool isInHostWindow() const override { return attachedFlag; }
    Steinberg::IPlugFrame* getHostFrame() const override { return frame; }
    // While attached, the message to the editor's addressees.
    void receiveInterCom(const AM_InterComMessage& message) override;

    // ------------------------------------------------------- provider
    // Engine write, the host's performEdit of a published parameter, the
    // page and LED reaction, then the common tail.
    void view_setParameter(int32_t index, const void* value) override;
    // Integer parameters come rounded to the nearest whole number.
    const void* getValuePointer(int32_t index) override;
    void getValueString(int32_t index, const float* value, char* text, size_t textBytes) override;
    // Asks the frame to resizeView to (0, 0, width, height) and resizes the
    // child window; a size the frame refuses leaves the editor at the size
    // the host's window holds. Without an open editor (the editor only
    // measured) the host is not asked.
    void sizeEditor(int32_t widthPx, int32_t heightPx) override;
    AM_AudioMan* getAudioMan() override { return owner ? getEngine() : nullptr; }
    // Dropped while the editor is only measured: the audio side hears of
    // the editor that opens, not of the one that answers getSize.
    void sendInterComMessage(const char* addressees, const char* subject,
                             const char* body) override;
    // The processor reads the engine's messages once for every view of the
    // instance, each of which is handed each message.
    void pollInterCom() override;

    // The program's key code of a VST3 virtual key code (0 when it has
    // none), and the program's modifier word of the held VST3 modifiers
    // (Shift 1, Command 2, Control 4, Alternate 8).
    static int32_t programKeyCode(Steinberg::int16 keyCode);
    static uint32_t programModifiers(Steinberg::int16 modifiers);

    bool isAttached() const { return attachedFlag; }
    AM_FormatEditor* getFormatEditor() const { return formatEditor.get(); }
    // Whether the editor's timer and connection are on the host's run loop.
    bool isOnRunLoop() const { return runLoop != nullptr; }

private:
    class RunLoopLink;

    ~AM_VST3_ViewInterface() override;

    // The host's side of the edits (through the processor's handler).
    void beginEdit(int32_t published) override;
    void performEdit(int32_t published, double normalised) override;
    void endEdit(int32_t published) override;

    // The module a state for a module preset list selects: by its display
    // name, else by its short name.
    const AM_ModuleInfo* findStateModule(const char* moduleName);
    Steinberg::tresult openEditor(void* parent);
    // The stored scale and skin the editor opens at.
    AM_FormatEditor::SizeSetting storedSizeSetting();
    void measureEditor();
    void closeEditor();
    void joinRunLoop();
    void leaveRunLoop();
    // The run loop's calls: the X events that arrived, and the timer (the
    // events, then one tick).
    void serviceEvents();
    void serviceTimer();

    std::atomic<int32_t> referenceCount{1};
    AM_VST3_Processor* owner;
    Steinberg::IPlugFrame* frame = nullptr;
    Steinberg::ViewRect rect{0, 0, 0, 0};
    // The stored scale and skin rect was measured or opened at.
    std::optional<AM_FormatEditor::SizeSetting> measuredFor;
    bool measuring = false;
    bool attachedFlag = false;
    std::unique_ptr<AM_FormatEditor> formatEditor;
    // The editor's scale and theme at the size the host's frame last took.
    AM_HostHeldSize heldSize;
    Steinberg::Linux::IRunLoop* runLoop = nullptr;
    RunLoopLink* link = nullptr;
    bool fdRegistered = false;
    float roundedCache = 0.0f;
};
