// What the preset library needs of the editor it serves: the view manager
// (preferences, timer tasks, messages to the controls, message boxes, undo,
// folder paths) and, through it, the editor-side parameter provider that
// reaches the engine (parameters, state, the product). Both are narrow
// faces: the GUI core's view manager and the editor windows' provider
// implement them; the library never sees more of the editor.
//
// Thread: user interface, unless an operation says otherwise.
#pragma once

#include "AudioModulesFrame/foundation/AM_TimerClient.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class AM_Graphic;
class AM_IPreferencesOwner;
class ModulePresetList;

// The numbered messages the library sends to every control of the editor
// (through the root view), with the pointer each one carries.
namespace AM_LibraryMessage
{
constexpr uint32_t kCurrentPresetName = 63;    // the current name (text)
constexpr uint32_t kCurrentPresetChanged = 70; // module name; value 1 when the user did it
constexpr uint32_t kPresetsChanged = 71;       // module name
constexpr uint32_t kCurrentFolderChanged = 72; // module name
constexpr uint32_t kSearchesChanged = 114;     // module type short name
constexpr uint32_t kSearchLeft = 115;          // module short name
constexpr uint32_t kFolderSelected = 116;      // module short name
constexpr uint32_t kSaveFolderSelected = 117;  // the list
constexpr uint32_t kTagInspectorToggled = 118; // module name
constexpr uint32_t kDatabaseReady = 120;       // module name
constexpr uint32_t kDatabaseScanning = 121;    // module name; value: state - 2
constexpr uint32_t kDatabaseRefreshing = 122;  // module name
constexpr uint32_t kMarksChanged = 126;        // the list
constexpr uint32_t kContentInstalled = 198;    // none; through the view manager

// Whether the message's pointer is the sending list (else a text or none).
constexpr bool carriesList(uint32_t message)
{
    return message == kSaveFolderSelected || message == kMarksChanged;
}
} // namespace AM_LibraryMessage

// The answers to the "Preset exists" question.
namespace AM_PresetExists
{
constexpr int32_t kCancel = 0;
constexpr int32_t kBackupAndSave = 1;
constexpr int32_t kOverwrite = 2;
// The question is open in the editor; the answer comes later.
constexpr int32_t kAnswerLater = -1;
// Takes the answer given later: one of the three above.
using Answer = std::function<void(int32_t answer)>;
} // namespace AM_PresetExists

// The running product as the library needs it.
struct AM_LibraryProduct
{
    std::string makerName;
    std::string productName;
    std::string name;       // names the database files and the lists
    std::string pluginName; // the plug-in definition's name
    bool instrument = true; // NKS "INST" and ".nksf", else "FX" and ".nksfx"
};

// The editor-side parameter provider, as far as the library uses it. A
// parameter is named by the index that findParameter answers.
class AM_PresetLibraryEngine
{
public:
    using ParameterID = uint32_t;

    virtual ~AM_PresetLibraryEngine() = default;

    virtual AM_LibraryProduct getProductDescriptor() = 0;
    // The parameter of the module, or none.
    virtual std::optional<ParameterID> findParameter(const char* moduleName,
                                                     const char* parameterName) = 0;
    // A text parameter's text; empty for other parameters.
    virtual std::string getParameterText(ParameterID parameter) = 0;
    // Sets a text parameter, cut to the parameter's length.
    virtual void setParameterText(ParameterID parameter, std::string_view text) = 0;
    virtual float getParameterValue(ParameterID parameter) = 0;
    // Sets a number from the editor side, so that the engine and the host
    // see it.
    virtual void setParameterValue(ParameterID parameter, float value) = 0;
    // Sets a data block parameter from the editor side.
    virtual void setParameterData(ParameterID parameter, const void* data, size_t bytes) = 0;
    // Hands a whole preset (native text or state bytes) to the engine; a
    // module name of a module preset makes that module the selected one.
    // False when the engine refused it (nothing changed then).
    virtual bool setStateInfo(const char* data, size_t bytes, const std::string& name) = 0;
    // Why the engine refused the last state given to setStateInfo ("it has
    // no end (cut short?)"); empty when it took it or gives no reason.
    virtual std::string stateRefusal() { return {}; }
    // How many states the engine has loaded, from the host or from files: a
    // change tells that the sound was replaced meanwhile. 0 for an engine
    // that does not count.
    virtual uint32_t getStateLoadCount() { return 0; }
    // The engine's current preset (of the module, when one is named); empty
    // when the engine gives none.
    virtual std::string getStateInfo(const std::string& moduleName) = 0;
    // A preset file in the host format's own layout (for VST 2 and VST3 a
    // program file image); empty for hosts without one.
    virtual std::string getHostPresetData(const boost::filesystem::path& target) = 0;
    // The rack patch document of the current sound; empty when there is none.
    virtual std::string getRackPatch() = 0;
    // The save format code (0 host format, 1 native text, 3 NKS, 45 rack
    // patch) and the native extension without dot ("qxp").
    virtual int32_t getPresetFormat() = 0;
    virtual std::string getPresetExtension() = 0;
    // The module number of the module of that name, or none.
    virtual std::optional<int32_t> findModuleByName(const std::string& moduleName) = 0;
    // Shows the current values in the controls of the module (all for -1).
    virtual void refreshModuleControls(int32_t moduleNumber) = 0;
    virtual void sendInterComMessage(const char* addressee, const char* subject,
                                     const char* body) = 0;
};

// The view manager of the open editor, as far as the library uses it.
class AM_PresetLibraryViewMan
{
public:
    virtual ~AM_PresetLibraryViewMan() = default;

    virtual AM_PresetLibraryEngine& engine() = 0;
    // The preference store the browser switches mirror; it outlives every
    // list of the view manager.
    virtual AM_IPreferencesOwner* preferences() = 0;
    // A stored preference text, or none.
    virtual std::optional<std::string> getPreference(const char* section, const char* key) = 0;

    // Appends the task unless it is there already (the view manager's timer
    // clients, polled on every 25 ms tick); removing during a tick takes
    // effect after the tick.
    virtual void addTimerTask(AM_TimerClient* task) = 0;
    virtual void removeTimerTask(AM_TimerClient* task) = 0;

    // Sends a message with kind mask 0 through the root view to every
    // control; nothing while the editor has no root view.
    virtual void sendMessage(uint32_t message, int32_t value, const void* pointer) = 0;
    // Sends a message through the view manager itself (message 198).
    virtual void sendViewManMessage(uint32_t message) = 0;

    // Queues a box with one "OK" button; returns at once.
    virtual void queueSimpleMessageBox(const std::string& headline, const std::string& message) = 0;
    // The "Preset exists" question about the file: 1 "Backup + Save", 2
    // "Overwrite", 0 "Cancel" (also when it cannot be asked); or
    // kAnswerLater, when the question is left open in the editor and the
    // answer goes to later once it is given (never, when the editor closes
    // first).
    virtual int32_t askOverwritePreset(const std::string& fileName,
                                       AM_PresetExists::Answer later) = 0;
    // Closes the question left open, if it is, without an answer.
    virtual void withdrawOverwriteQuestion() = 0;

    // Records a "preset" undo step: the engine's state of the module
    // "Presets" with the current preset's name and extension.
    virtual void recordPresetUndo() = 0;
    // Adds the current preset of a module's list to the step that
    // recordPresetUndo opened: the state of "Presets" does not hold it, and
    // undo and redo give it back with the module's settings. Nothing
    // without an open step.
    virtual void recordModulePresetUndo(ModulePresetList& list) { (void)list; }
    virtual void setStateChanged() = 0;
    // Sends message 63 with the "Presets" list's current name to the window.
    virtual void presetNameChanged() = 0;
    // Lets the view manager's image loader start.
    virtual void setPresetLibraryReady() = 0;

    // The preset list the open editor keeps for the module, or null.
    virtual ModulePresetList* findPresetList(const std::string& moduleName) = 0;

    // A folder path by number (3 the skin's "Scripts" folder), or none.
    virtual std::optional<boost::filesystem::path> getPath(int32_t number) = 0;
    // The skin graphic of that name, or null.
    virtual AM_Graphic* findGraphic(const char* name) = 0;
};
