// A view manager for the preset library without an editor: it keeps a real
// preference store, runs the timer tasks when ticked, answers the overwrite
// question from a script and writes down every message, box and call the
// library makes, one line each. The library probe prints the lines; the
// library's tests read them.
//
// Thread: the one that plays the user-interface thread.
#pragma once

#include "AM_Files/AM_ProductNames.h"
#include "ObjectLibrary/AM_PreferenceLists.h"
#include "ObjectLibrary/AM_PreferencesView.h"
#include "ObjectLibrary/PreferencesSyncedValue.h"
#include "presets/library/AM_PresetLibraryHost.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qxr_library
{

class LibraryViewManRecorder : public AM_PresetLibraryViewMan, public AM_IPreferencesOwner
{
public:
    // The engine must outlive the recorder.
    explicit LibraryViewManRecorder(AM_PresetLibraryEngine& engineFace) : engineFace(engineFace)
    {
        // The browser switches listen to records that exist, as the editor's
        // store has them after it read its defaults.
        for (const AM_PrefDefault& row : AM_PreferenceLists::presetBrowserRows())
            store.setPreference(row.section.c_str(), row.key.c_str(), row.defaultValue.c_str(),
                                row.id, row.kind, &product, false, false);
    }

    // ---- AM_PresetLibraryViewMan
    AM_PresetLibraryEngine& engine() override { return engineFace; }
    AM_IPreferencesOwner* preferences() override { return this; }
    std::optional<std::string> getPreference(const char* section, const char* key) override
    {
        const char* text = getPreference(section, key, 0);
        return text ? std::optional<std::string>(text) : std::nullopt;
    }
    void addTimerTask(AM_TimerClient* task) override
    {
        if (std::find(tasks.begin(), tasks.end(), task) == tasks.end())
            tasks.push_back(task);
    }
    void removeTimerTask(AM_TimerClient* task) override
    {
        std::replace(tasks.begin(), tasks.end(), task, static_cast<AM_TimerClient*>(nullptr));
    }
    void sendMessage(uint32_t message, int32_t value, const void* pointer) override
    {
        std::string what = "none";
        if (AM_LibraryMessage::carriesList(message))
            what = "<list>";
        else if (pointer)
            what = static_cast<const char*>(pointer);
        record("msg " + std::to_string(message) + " " + std::to_string(value) + " " + what);
    }
    void sendViewManMessage(uint32_t message) override
    {
        record("viewman msg " + std::to_string(message));
    }
    void queueSimpleMessageBox(const std::string& headline, const std::string& message) override
    {
        record("box '" + headline + "' '" + message + "'");
    }
    // The next queued answer; kAnswerLater keeps the question open, its
    // answer to be given through answerLater.
    int32_t askOverwritePreset(const std::string& fileName, AM_PresetExists::Answer later) override
    {
        record("ask overwrite '" + fileName + "'");
        if (overwriteAnswers.empty())
            return 0;
        const int32_t answer = overwriteAnswers.front();
        overwriteAnswers.pop_front();
        if (answer == AM_PresetExists::kAnswerLater)
            openQuestion = std::move(later);
        return answer;
    }
    // Answers the open question, as its dialog's button would.
    void answerLater(int32_t answer)
    {
        const AM_PresetExists::Answer answered = std::move(openQuestion);
        openQuestion = nullptr;
        if (answered)
            answered(answer);
    }
    bool hasOpenQuestion() const { return openQuestion != nullptr; }
    void withdrawOverwriteQuestion() override
    {
        if (!openQuestion)
            return;
        record("withdraw overwrite question");
        openQuestion = nullptr;
    }
    void recordPresetUndo() override { record("undo preset"); }
    void setStateChanged() override { record("state changed"); }
    void presetNameChanged() override { record("preset name changed"); }
    void setPresetLibraryReady() override { record("library ready"); }
    ModulePresetList* findPresetList(const std::string& moduleName) override
    {
        const auto it = presetLists.find(moduleName);
        return it == presetLists.end() ? nullptr : it->second;
    }
    std::optional<boost::filesystem::path> getPath(int32_t number) override
    {
        const auto it = paths.find(number);
        return it == paths.end() ? std::nullopt : std::optional(it->second);
    }
    AM_Graphic* findGraphic(const char* name) override
    {
        record(std::string("find graphic ") + name);
        return nullptr;
    }

    // ---- AM_IPreferencesOwner
    bool setPreference(const char* section, const char* key, const char* value, int32_t id,
                       int32_t kind, bool save) override
    {
        return store.setPreference(section, key, value, id, kind, &product, save, true);
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override
    {
        const AM_PrefRec* found = store.getSavedRecords() || store.getUnsavedRecords()
                                      ? store.getSetupPreferences(section, key, id)
                                      : nullptr;
        return found ? found->value.c_str() : nullptr;
    }
    void setAuthor(const char* text) override { AM_Preferences::setAuthor(text); }
    AM_PreferencesView* getPreferencesView() override { return &store; }

    // ---- the recorder's own
    // Runs every timer task once, as one GUI tick does.
    void tick()
    {
        for (size_t i = 0; i < tasks.size(); ++i)
            if (tasks[i] && !tasks[i]->onTimer())
                tasks[i] = nullptr;
        std::erase(tasks, static_cast<AM_TimerClient*>(nullptr));
    }
    bool hasTimerTask(const AM_TimerClient* task) const
    {
        return std::find(tasks.begin(), tasks.end(), task) != tasks.end();
    }
    void record(const std::string& line)
    {
        lines.push_back(line);
        if (echo)
            echo(line);
    }
    // The lines recorded since the last call.
    std::vector<std::string> takeLines()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }
    // Whether a line equal to the text was recorded (and not taken yet).
    bool saw(const std::string& line) const
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    AM_ProductNames product = quintarProductNames();
    AM_PreferencesView store{"QuintarXR"};
    std::map<int32_t, boost::filesystem::path> paths;
    // The lists of the "open editor", by module name.
    std::map<std::string, ModulePresetList*> presetLists;
    // "Backup + Save" 1, "Overwrite" 2, "Cancel" 0; an empty script cancels.
    std::deque<int32_t> overwriteAnswers;
    AM_PresetExists::Answer openQuestion;
    std::vector<std::string> lines;
    // Hears every line as it is recorded, when set.
    std::function<void(const std::string&)> echo;

private:
    AM_PresetLibraryEngine& engineFace;
    std::vector<AM_TimerClient*> tasks;
};

} // namespace qxr_library
