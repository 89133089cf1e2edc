// The editor's side of the preset library: the faces the library's module
// preset lists need of the open editor (the view manager and, through the
// editor-side provider, the engine), and the save target the editor's
// dialogs hold for each list.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_View_Interface.h"
#include "ObjectLibrary/PreferencesSyncedValue.h"
#include "presets/library/AM_PresetLibraryHost.h"

#include <memory>
#include <string>
#include <vector>

class ModulePresetList;

// One provider's link to the library: it answers for the provider's view
// manager and engine. The provider must have its view manager attached.
class AM_View_PresetLibraryLink : public AM_PresetLibraryViewMan,
                                  public AM_PresetLibraryEngine,
                                  public AM_IPreferencesOwner
{
public:
    explicit AM_View_PresetLibraryLink(AM_View_Interface& provider);
    ~AM_View_PresetLibraryLink() override;

    // ---- the view manager's face
    AM_PresetLibraryEngine& engine() override { return *this; }
    AM_IPreferencesOwner* preferences() override { return this; }
    std::optional<std::string> getPreference(const char* section, const char* key) override;
    void addTimerTask(AM_TimerClient* task) override;
    void removeTimerTask(AM_TimerClient* task) override;
    void sendMessage(uint32_t message, int32_t value, const void* pointer) override;
    void sendViewManMessage(uint32_t message) override;
    void queueSimpleMessageBox(const std::string& headline, const std::string& message) override;
    int32_t askOverwritePreset(const std::string& fileName, AM_PresetExists::Answer later) override;
    void withdrawOverwriteQuestion() override;
    void recordPresetUndo() override;
    void recordModulePresetUndo(ModulePresetList& list) override;
    void setStateChanged() override;
    void presetNameChanged() override;
    void setPresetLibraryReady() override;
    ModulePresetList* findPresetList(const std::string& moduleName) override;
    std::optional<boost::filesystem::path> getPath(int32_t number) override;
    AM_Graphic* findGraphic(const char* name) override;

    // ---- the engine's face
    AM_LibraryProduct getProductDescriptor() override;
    std::optional<ParameterID> findParameter(const char* moduleName,
                                             const char* parameterName) override;
    std::string getParameterText(ParameterID parameter) override;
    void setParameterText(ParameterID parameter, std::string_view text) override;
    float getParameterValue(ParameterID parameter) override;
    void setParameterValue(ParameterID parameter, float value) override;
    void setParameterData(ParameterID parameter, const void* data, size_t bytes) override;
    // A preset file's state, checked as a preset file; why it was refused is
    // kept for stateRefusal.
    bool setStateInfo(const char* data, size_t bytes, const std::string& name) override;
    std::string stateRefusal() override { return refusal; }
    uint32_t getStateLoadCount() override { return provider.getStateLoadCount(); }
    std::string getStateInfo(const std::string& moduleName) override;
    std::string getHostPresetData(const boost::filesystem::path& target) override;
    std::string getRackPatch() override;
    int32_t getPresetFormat() override;
    std::string getPresetExtension() override;
    std::optional<int32_t> findModuleByName(const std::string& moduleName) override;
    void refreshModuleControls(int32_t moduleNumber) override;
    void sendInterComMessage(const char* addressee, const char* subject, const char* body) override;

    // ---- the preference store: the view manager's. A store with save set
    // (a switch the user flipped) that cannot be saved queues the editor's
    // "Setting not saved" message.
    bool setPreference(const char* section, const char* key, const char* value, int32_t id,
                       int32_t kind, bool save) override;
    const char* getPreference(const char* section, const char* key, int32_t id) override;
    void setAuthor(const char* text) override;
    AM_PreferencesView* getPreferencesView() override;

private:
    AM_View_Interface& provider;
    std::string refusal;
    std::vector<AM_TimerClient*> tasks;
};

// A module preset list as the editor's dialogs, commands and the info
// display see it: every operation goes to the library's list.
class AM_View_PresetList : public AM_PresetListTarget
{
public:
    explicit AM_View_PresetList(std::unique_ptr<ModulePresetList> list);
    ~AM_View_PresetList() override;
    bool savePreset(const char* presetName) override;
    void checkExternalDatabaseChanges() override;
    // The presets the list shows (those of its selected folder), the
    // current one ticked.
    std::vector<PresetEntry> getCurrentFolderPresets() override;
    bool loadPresetAtPath(const std::string& path) override;
    bool loadPresetFile(const std::string& path) override;
    // The directory of the list's current folder when it is a file folder.
    std::string getCurrentFolderPath() override;
    std::string getSelectedFileFolderPath() override;
    // The tree paths of the selected and the current folder.
    std::string noteFolders() override;
    // Answers the selected folder's tree path (what "PFold" holds).
    std::string restoreFolders(const std::string& noted) override;
    // Clears the marks and tells the views (message 126).
    void clearMultiSelection() override;
    bool checkPresetDrop(const std::vector<std::string>& paths) override;
    // Through the library's copy engine, which asks about names taken.
    std::vector<std::string> copyToSelectedFolder(const std::vector<std::string>& paths) override;
    void toggleShowJunk() override;
    void toggleShowEmptyFolders() override;
    void toggleTagInspector() override;
    ModulePresetList& getList() const { return *list; }

private:
    std::unique_ptr<ModulePresetList> list;
};
