// Shared by the preferences tests: a private data folder with its Support
// folder, a storage that records what the file reader hands it, and a
// recorder standing in for the editor's view manager.
#pragma once

#include "ObjectLibrary/AM_Preferences.h"
#include "ObjectLibrary/AM_PreferencesView.h"
#include "ObjectLibrary/PreferencesSyncedValue.h"

#include "platform/AM_ConfigValues.h"
#include "platform/AM_Environment.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace qxr_test
{

// A data folder "QuintarXR.data" that the user's setting points at, so that
// the Support folder of the product below is <data>/Support.
class PreferencesFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AM_setEnvironment("XDG_CONFIG_HOME", config.path().c_str());
        AM_Platform::setMachineConfigRoot(machine.path());
        dataFolder = root.file("QuintarXR.data");
        std::filesystem::create_directories(dataFolder + "/Data");
        ASSERT_TRUE(AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/QuintarXR",
                                                  "DataPath", dataFolder));
    }
    void TearDown() override { AM_Platform::setMachineConfigRoot(""); }

    std::string support(const std::string& name = "") const
    {
        return dataFolder + "/Support" + (name.empty() ? "" : "/" + name);
    }
    std::string prefsFile() const { return support("com.vexo.QuintarXR.Preferences.txt"); }
    std::string legacyFile() const { return support("com.vexo.QuintarXR.UIprefs.txt"); }

    std::vector<std::string> supportEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(support()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir root, config, machine;
    std::string dataFolder;
    // The maker name as the product's file names spell it.
    AM_ProductNames product{"vexo", "QuintarXR", "QuintarXR", ""};
};

// Records every call as "section|key|value|id|kind|save" or "author|text".
class RecordingStorage : public AM_IPreferencesStorage
{
public:
    bool setPreference(const char* section, const char* key, const char* value, int32_t id,
                       int32_t kind, bool save) override
    {
        calls.push_back(std::string(section) + "|" + key + "|" + value + "|" + std::to_string(id) +
                        "|" + std::to_string(kind) + "|" + (save ? "save" : "nosave"));
        return true;
    }
    const char* getPreference(const char*, const char*, int32_t) override { return nullptr; }
    void setAuthor(const char* text) override { calls.push_back(std::string("author|") + text); }

    std::vector<std::string> calls;
};

// Stands in for the view manager: its storage face forwards to a real store
// with notify set, as the editor's does, and records each call.
class ViewManRecorder : public AM_IPreferencesOwner
{
public:
    explicit ViewManRecorder(const AM_ProductNames* names) : product(names) {}

    bool setPreference(const char* section, const char* key, const char* value, int32_t id,
                       int32_t kind, bool save) override
    {
        sets.push_back(std::string(section) + "|" + key + "|" + value + "|" + std::to_string(kind) +
                       "|" + (save ? "save" : "nosave"));
        return store.setPreference(section, key, value, id, kind, product, save, true);
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override
    {
        const AM_PrefRec* record = store.getSetupPreferences(section, key, id);
        return record ? record->value.c_str() : nullptr;
    }
    void setAuthor(const char* text) override { AM_Preferences::setAuthor(text); }
    AM_PreferencesView* getPreferencesView() override { return &store; }

    const AM_ProductNames* product;
    AM_PreferencesView store{"QuintarXR"};
    std::vector<std::string> sets;
};

} // namespace qxr_test
