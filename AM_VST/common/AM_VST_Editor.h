// The VST2 editor object and the view interface an open editor lends the
// plug-in object. Until the editor windows exist the editor has no window:
// it answers its rectangle and refuses to open.
#pragma once

#include "AM_VST/common/AudioEffect.h"

#include <cstdint>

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

class AM_VST_Editor : public AEffEditor
{
public:
    static constexpr int32_t kInitialWidth = 1200;
    static constexpr int32_t kInitialHeight = 600;

    explicit AM_VST_Editor(AM_VST_base* plugin);

    // Thread: the host's editor thread. The plug-in's editor size at the
    // current editor scale; valid before and after open.
    bool getRect(ERect** rect) override;
    // No window can be opened yet: false.
    bool open(void* parent) override;
    void close() override;
    bool isOpen() override { return opened; }
    // Thread: the host's user-interface thread (effEditIdle). Runs the
    // engine's user-interface tick.
    void idle() override;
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
    AM_VST_base* plugin;
    AM_VST_ViewInterface* view = nullptr;
    bool opened = false;
    ERect rect{0, 0, kInitialHeight, kInitialWidth};
};
