// The VST2 editor object and the view interface an open editor lends the
// plug-in object. effEditOpen makes the provider, the drawing view manager
// and the X11 child window of the host's parent; effEditIdle steps the
// window's run loop; effEditClose takes them down in the reverse order.
#pragma once

#include "AM_VST/common/AudioEffect.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_HostHeldSize.h"

#include <cstdint>
#include <memory>
#include <optional>

// What the plug-in object tells an open editor.
class AM_VST_ViewInterface
{
public:
    virtual ~AM_VST_ViewInterface() = default;
    // Thread: any host thread. value points at the parameter's new value
    // (for a data block: at its bytes); published is false here.
    virtual void extern_setParameter(int32_t index, const float* value, bool published) = 0;
    // Thread: the host's main thread. Refreshes after a new preset or state.
    virtual void presentPresetChanged() = 0;
    virtual void externSetPresetName(const char* name) = 0;
};

class AM_VST_base;
class AM_VST_View_Interface;

class AM_VST_Editor : public AEffEditor
{
public:
    static constexpr int32_t kInitialWidth = 1200;
    static constexpr int32_t kInitialHeight = 600;

    // The size the view manager starts with before the skin sets its own.
    static constexpr int32_t kOpeningWidth = 1300;
    static constexpr int32_t kOpeningHeight = 700;

    explicit AM_VST_Editor(AM_VST_base* plugin);
    ~AM_VST_Editor() override;

    // Thread: the host's editor thread. While open the editor's size; while
    // closed the size it last had, measured (by opening the editor without
    // a window) before the first open and after the stored scale changed.
    bool getRect(ERect** rect) override;
    // Thread: the host's editor thread. parent is the host's X11 window.
    // False (and nothing left open) when no window could be made; false
    // without a parent, leaving an open editor as it is.
    bool open(void* parent) override;
    void close() override;
    bool isOpen() override { return opened; }
    // Thread: the host's user-interface thread (effEditIdle). Runs the
    // engine's user-interface tick and steps the open window's run loop.
    void idle() override;
    // Thread: the host's editor thread. A key the host forwards: the
    // virtual values below 58 by the table of program codes (return,
    // escape, the arrows, delete and F1 to F5), from 58 on the character.
    // True when the editor used it; a key without a code is the host's.
    bool onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) override;
    // The editor's key handler with the program code and no modifiers;
    // false without an open editor.
    bool handleKeyEvent(int32_t code);
    // The program code of a forwarded key, 0 for none.
    static int32_t keyCodeOf(int32_t character, int32_t virtualKey);
    // The new editor size: the host is asked when it can size windows (the
    // child window follows when it agrees); the window is resized directly
    // when the host cannot, and in the hosts of the rule EditorResizesItself
    // (AM_HostRules.h). A size the host refuses leaves the open editor at
    // the size the host's window holds.
    void sizeWindow(int32_t width, int32_t height);
    AM_FormatEditor* getFormatEditor() const { return formatEditor.get(); }
    // The view interface of the open editor, or null.
    AM_VST_ViewInterface* getViewInterface() const { return opened ? view : nullptr; }

    // The seam through which an editor window attaches its view: from then
    // on the editor counts as open.
    void attachView(AM_VST_ViewInterface* newView)
    {
        view = newView;
        opened = newView != nullptr;
    }

private:
    void measureEditor();
    AM_FormatEditor::SizeSetting storedSizeSetting() const;
    void setRectSize(int32_t width, int32_t height);

    AM_VST_base* plugin;
    AM_VST_ViewInterface* view = nullptr;
    std::unique_ptr<AM_VST_View_Interface> provider;
    std::unique_ptr<AM_FormatEditor> formatEditor;
    // The editor's scale and theme at the size the host's window last took.
    AM_HostHeldSize heldSize;
    int32_t tickCounter = 100;
    bool opened = false;
    ERect rect{0, 0, kInitialHeight, kInitialWidth};
    // The stored scale and skin rect holds the editor's size for.
    std::optional<AM_FormatEditor::SizeSetting> sizedFor;
};
