// Shared by the preset library tests: an engine face that keeps its
// parameters in a map and records what it is handed, the recording view
// manager, and a private data folder with preset folders and a preset
// database on files.
#pragma once

#include "presetdb/TagsFixture.h"
#include "tools/library-probe/LibraryViewManRecorder.h"

#include "AM_Files/AM_FindDirectory.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "platform/AM_ConfigValues.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qxr_test
{

inline void putLittle(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

struct VstChunk
{
    std::string id;
    std::string bytes;
    uint64_t offsetShift = 0; // added to the listed offset (to point outside)
};

// A VST3 preset file with the chunks in order and their list at the end;
// listedCount replaces the number of entries the list claims.
inline std::string vstPreset(const std::vector<VstChunk>& chunks, int32_t listedCount = -1)
{
    std::string file = "VST3";
    putLittle(file, 1, 4);
    file += std::string(32, '0');
    std::string body;
    std::vector<uint64_t> offsets;
    const uint64_t first = 4 + 4 + 32 + 8;
    for (const VstChunk& chunk : chunks)
    {
        offsets.push_back(first + body.size());
        body += chunk.bytes;
    }
    putLittle(file, first + body.size(), 8);
    file += body;
    file += "List";
    putLittle(file, listedCount < 0 ? chunks.size() : static_cast<uint64_t>(listedCount), 4);
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        file += chunks[i].id;
        putLittle(file, offsets[i] + chunks[i].offsetShift, 8);
        putLittle(file, chunks[i].bytes.size(), 8);
    }
    return file;
}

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
        if (onStateGiven)
            onStateGiven();
        return acceptStates;
    }
    std::string getStateInfo(const std::string& moduleName) override
    {
        stateRequests.push_back(moduleName);
        if (Parameter* folder = find("PCore", "PFold"))
            foldersAtState.push_back(folder->text);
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
    std::vector<std::string> foldersAtState; // "PFold" whenever a state was taken
    std::vector<std::string> values;
    std::vector<std::string> interCom;
    std::vector<int32_t> refreshed;
    std::map<std::string, int32_t> modules;
    std::string state = "#AM=QuintarXR\n";
    std::string hostData;
    std::string rackPatch;
    int32_t presetFormat = 1;
    bool acceptStates = true;
    // Called whenever a state is handed over, when set.
    std::function<void()> onStateGiven;
};

// The product's data folder with the engine, the recording view manager and
// helpers for preset files and databases.
class LibraryTest : public ProductDataFolder
{
protected:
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

    // "depth - name" of the folder and every folder below it, in pre-order,
    // joined by line feeds (what the log dump writes).
    static std::string treeText(const PresetFolder& folder)
    {
        std::string text = std::to_string(folder.getDepth()) + " - " + folder.getNameRef() + "\n";
        for (const PresetFolder* child : folder.getChildren())
            text += treeText(*child);
        return text;
    }
    // Lets the database's scan end and its state reach the list.
    void settle(ModulePresetList& list)
    {
        if (const auto& db = list.getDatabase())
            while (db->impl().isScanning())
                std::this_thread::yield();
        viewMan.tick();
        viewMan.tick();
    }
    // The data folder's "Data/Scripts" folder (where the product keeps it)
    // with the tags definition and NKS map.
    std::string writeScripts()
    {
        std::string scripts = dataFolder + "/Data/Scripts";
        EXPECT_TRUE(writeFile(scripts + "/QuintarXR_Presets.tags", kExampleDefinition));
        EXPECT_TRUE(writeFile(scripts + "/QuintarXR.nksmap", kSynthMap));
        viewMan.paths[3] = scripts;
        return scripts;
    }

    // A database on the folder's files with the example tags, "\Local" on
    // the data folder's presets folder, opened and scanned.
    std::shared_ptr<AM_Presets::Database> openScannedDatabase(const DbFolder& db)
    {
        EXPECT_TRUE(writeFile(db.tags, kExampleDefinition));
        EXPECT_TRUE(writeFile(db.nksmap, kSynthMap));
        auto database = std::make_shared<AM_Presets::Database>(db.db);
        database->addRootFolder("\\Local", local());
        EXPECT_TRUE(openDb(database->impl(), db));
        finishScan(database->impl());
        return database;
    }

    RecordingEngine engine;
    qxr_library::LibraryViewManRecorder viewMan{engine};
};

} // namespace qxr_test
