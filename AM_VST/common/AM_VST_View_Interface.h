// The editor-side parameter provider of the VST2 editor: the engine is the
// plug-in object's audio manager in this process, and edits reach the host
// through the plug-in object's automation calls (audioMasterAutomate with
// the value normalised to the parameter's range, not clamped; the minimum
// itself for an empty range) framed by the begin and end of the gesture.
// It is also the view interface through which the plug-in object tells the
// open editor of host changes.
//
// Thread: user interface.
#pragma once

#include "AM_VST/common/AM_VST_Editor.h"
#include "AM_View/AM_Base_View_Interface.h"

class AM_VST_base;

class AM_VST_View_Interface : public AM_Base_View_Interface, public AM_VST_ViewInterface
{
public:
    // The plug-in object (with its audio manager) outlives the provider.
    explicit AM_VST_View_Interface(AM_VST_base* plugin);
    // Logs "AM_VST_View_Interface::~AM_VST_View_Interface()" and
    // "Complete: AM_VST_View_Interface::~AM_VST_View_Interface".
    ~AM_VST_View_Interface() override;

    // Loads the copies, then counts as set up.
    void attachViewMan(AM_ViewMan* manager) override;
    // Data blocks as the base; other values go to the engine and, when
    // published, to the host as automation; then the common tail.
    void view_setParameter(int32_t index, const void* value) override;
    // Published parameters only: the host's begin and end of an edit.
    void hostGesture(int32_t index, bool begin) override;
    // The state as the base loads it; then the host is asked to update its
    // display of the program and the parameters.
    void setStateInfo(const void* data, int32_t size, const char* moduleName) override;
    std::string loadPresetFileState(const void* data, int32_t size,
                                    const char* moduleName) override;
    // The editor's new size: the editor object sizes the window.
    void sizeEditor(int32_t widthPx, int32_t heightPx) override;
    bool isStateApplied() const { return stateApplied; }

    // ---- what the plug-in object tells the open editor
    using AM_Base_View_Interface::extern_setParameter;
    void extern_setParameter(int32_t index, const float* value, bool published) override;
    // After setup: the "Presets" list is asked to show the preset file of
    // "PCore":"PFile", split at its last ".".
    void presentPresetChanged() override;
    // The "Presets" list shows the name (extension "fxp") unless it does
    // already, and goes on showing it after the tick that applies a preset
    // file a state load posted under another name.
    void externSetPresetName(const char* name) override;

    // The host's normalised value of a parameter value: (value - minimum) /
    // (maximum - minimum), not clamped; the minimum for an empty range.
    static float normalise(const ParamInfo& info, float value);
    bool isSetUp() const { return setupDone; }

private:
    AM_VST_base* plugin;
    bool setupDone = false;
    bool stateApplied = false;
};
