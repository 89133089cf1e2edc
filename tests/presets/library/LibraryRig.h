// Shared by the preset library tests: an engine face that keeps its
// parameters in a map and records what it is handed, the recording view
// manager, and a private data folder with preset folders and a preset
// database on files.
#pragma once

#include "LibraryViewManRecorder.h"
#include "presetdb/TagsFixture.h"

#include "AM_Files/AM_FindDirectory.h"
#include "platform/AM_ConfigValues.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qxr_test
{

// The engine as a map of named parameters: texts are cut to their capacity,
// every hand-over of a state is recorded.
class RecordingEngine : public AM_PresetLibraryEngine
{
public:
    struct Parameter
    {
        std::string module;
        std::string name;
        size_t capacity = 256;
        std::string text;
        float value = 0.0f;
        std::vector<char> data;
    };
    struct StateGiven
    {
        std::string bytes;
        std::string name;
    };

    RecordingEngine()
    {
        for (const char* name : {"PFold", "DFold"})
            addParameter("PCore", name, 256);
        addParameter("PCore", "PFile", 64);
        for (const char* name : {"SelMod", "PForm", "0Instnc", "outDtd"})
            addParameter("PCore", name, 0);
    }

    uint32_t addParameter(const std::string& module, const std::string& name, size_t capacity)
    {
        parameters.push_back({module, name, capacity, {}, 0.0f, {}});
        return static_cast<uint32_t>(parameters.size() - 1);
    }
    // Leaves the "PCore" parameters out, as an engine without them would.
    void removeCoreParameters() { parameters.clear(); }
    Parameter* find(const std::string& module, const std::string& name)
    {
        for (Parameter& p : parameters)
            if (p.module == module && p.name == name)
                return &p;
        return nullptr;
    }
    std::string text(const std::string& name) { return find("PCore", name)->text; }

    AM_LibraryProduct getProductDescriptor() override { return product; }
    std::optional<ParameterID> findParameter(const char* module, const char* name) override
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].module == module && parameters[i].name == name)
                return static_cast<ParameterID>(i);
        return std::nullopt;
    }
    std::string getParameterText(ParameterID id) override { return parameters.at(id).text; }
    void setParameterText(ParameterID id, std::string_view text) override
    {
        Parameter& p = parameters.at(id);
        p.text = std::string(text.substr(0, p.capacity));
    }
    float getParameterValue(ParameterID id) override { return parameters.at(id).value; }
    void setParameterValue(ParameterID id, float value) override
    {
        parameters.at(id).value = value;
        values.push_back(parameters.at(id).name + "=" + std::to_string(value));
    }
    void setParameterData(ParameterID id, const void* data, size_t bytes) override
    {
        const auto* first = static_cast<const char*>(data);
        parameters.at(id).data.assign(first, first + bytes);
    }
    bool setStateInfo(const char* data, size_t bytes, const std::string& name) override
    {
        states.push_back({std::string(data, bytes), name});
        return acceptStates;
    }
    std::string getStateInfo(const std::string& moduleName) override
    {
        stateRequests.push_back(moduleName);
        return state;
    }
    std::string getHostPresetData(const boost::filesystem::path&) override { return hostData; }
    std::string getRackPatch() override { return rackPatch; }
    int32_t getPresetFormat() override { return presetFormat; }
    std::string getPresetExtension() override { return "qxp"; }
    std::optional<int32_t> findModuleByName(const std::string& name) override
    {
        const auto it = modules.find(name);
        return it == modules.end() ? std::nullopt : std::optional(it->second);
    }
    void refreshModuleControls(int32_t number) override { refreshed.push_back(number); }
    void sendInterComMessage(const char* addressee, const char* subject, const char* body) override
    {
        interCom.push_back(std::string(addressee) + "|" + subject + "|" + body);
    }

    AM_LibraryProduct product{"vexo", "QuintarXR", "QuintarXR", "QuintarXR", true};
    std::vector<Parameter> parameters;
    std::vector<StateGiven> states;
    std::vector<std::string> stateRequests;
    std::vector<std::string> values;
    std::vector<std::string> interCom;
    std::vector<int32_t> refreshed;
    std::map<std::string, int32_t> modules;
    std::string state = "#AM=QuintarXR\n";
    std::string hostData;
    std::string rackPatch;
    int32_t presetFormat = 1;
    bool acceptStates = true;
};

// A data folder "QuintarXR.data" that the user's setting points at, with the
// engine, the recording view manager and helpers for preset files.
class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        AM_Platform::setMachineConfigRoot(machine.path());
        dataFolder = root.file("QuintarXR.data");
        std::filesystem::create_directories(dataFolder + "/Data");
        ASSERT_TRUE(AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/QuintarXR",
                                                  "DataPath", dataFolder));
    }
    void TearDown() override { AM_Platform::setMachineConfigRoot(""); }

    // The data folder's "Presets/QuintarXR" ("Local") and "UserPresets/
    // QuintarXR" ("User") folders.
    std::string local(const std::string& relative = "") const
    {
        return dataFolder + "/Presets/QuintarXR" + (relative.empty() ? "" : "/" + relative);
    }
    std::string user(const std::string& relative = "") const
    {
        return dataFolder + "/UserPresets/QuintarXR" + (relative.empty() ? "" : "/" + relative);
    }
    static void touch(const std::string& path, const std::string& text = "#AM=QuintarXR\n")
    {
        ASSERT_TRUE(writeFile(path, text));
    }
    // A file-system list of the given mode with "Local" on the folder.
    std::unique_ptr<ModulePresetList> makeFileSystemList(uint32_t mode, const std::string& folder,
                                                         const std::string& module = "Osc")
    {
        auto list = std::make_unique<ModulePresetList>(viewMan, "QuintarXR", module, module, mode);
        auto localFolder = std::make_unique<PresetFSFolder>("Local", folder);
        localFolder->setShown(false);
        list->createRootFolder()->addChild(std::move(localFolder));
        return list;
    }
    PresetFolder* folderAt(ModulePresetList& list, const std::string& treePath)
    {
        return list.getRoot()->findChildByPath(treePath, false);
    }
    std::vector<std::string> names(const PresetListItems& list) const
    {
        std::vector<std::string> out;
        for (const PresetListItem& item : list)
            out.push_back(item.getDisplayName().empty() ? item.entry().name
                                                        : item.getDisplayName());
        return out;
    }

    TempDir root, config, machine;
    std::string dataFolder;
    RecordingEngine engine;
    qxr_library::LibraryViewManRecorder viewMan{engine};
};

} // namespace qxr_test
