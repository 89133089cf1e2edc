// A private data folder "QuintarXR.data" that the user's setting points at,
// with helpers for the files the audio manager reads from it.
#pragma once

#include "AudioModulesFrame/engine/AM_InstanceRecs.h"
#include "platform/AM_ConfigValues.h"
#include "platform/AM_Environment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qxr_test
{

class ProductDataFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The product's preferences outlive its instances: start without.
        AM_InstanceRecs::releaseAll();
        AM_setEnvironment("XDG_CONFIG_HOME", config.path().c_str());
        AM_Platform::setMachineConfigRoot(machine.path());
        dataFolder = root.file("QuintarXR.data");
        std::filesystem::create_directories(dataFolder + "/Data");
        ASSERT_TRUE(AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/QuintarXR",
                                                  "DataPath", dataFolder));
    }
    void TearDown() override { AM_Platform::setMachineConfigRoot(""); }

    std::string support(const std::string& name) const { return dataFolder + "/Support/" + name; }
    std::string presets(const std::string& name) const
    {
        return dataFolder + "/Presets/QuintarXR/" + name;
    }
    // The preferences file with the given "section:key:value" preferences.
    void writePreferences(const std::vector<std::string>& preferences) const
    {
        std::string text = "V_PROPERTY name='Author' id='0' value=''\n";
        for (const std::string& preference : preferences)
            text += "V_PROPERTY name='Preference' id='0' value='" + preference + "'\n";
        ASSERT_TRUE(writeFile(support("com.vexo.QuintarXR.Preferences.txt"), text));
    }

    TempDir root, config, machine;
    std::string dataFolder;
};

} // namespace qxr_test
