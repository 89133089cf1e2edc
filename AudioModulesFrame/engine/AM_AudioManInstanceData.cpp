// The instance data loaded at the end of engage: the published parameter
// table and the MIDI assignments the instances of a product share, the
// stored preferences, the initial state and the user's "default.qxp".
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AM_Files/AM_FindDirectory.h"
#include "AudioModulesFrame/engine/AM_InstanceRecs.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "ObjectLibrary/AM_ParaManParameterProvider.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"
#include "ObjectLibrary/CustomParamTable.h"
#include "ObjectLibrary/MidiAssignMap.h"

#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Whether the shared published table places at each published ID a
// parameter of this instance's table that has the same default published
// ID: it holds the internal IDs of the instance that built it, and an
// instance with other parameters before the patch (the stand-alone host's)
// has other internal IDs for the same parameters.
bool fitsParameters(const CustomParamTable& published, AM_ParaMan& paraMan)
{
    const ParamInfo* table = paraMan.getParamsInfo();
    if (!table || published.getCount() != paraMan.getNumPublished())
        return false;
    for (int32_t j = 0; j < published.getCount(); ++j)
    {
        const int32_t internal = published.getInternalIDFromPublished(j);
        if (internal < 0)
            continue;
        if (internal >= paraMan.getNumParams() ||
            table[internal].spare != static_cast<uint32_t>(published.getDefaultIDFromPublished(j)))
            return false;
    }
    return true;
}

} // namespace

void AM_AudioMan::loadInstanceData()
{
    if (std::strcmp(descriptor.name, ProcessDescription::kUnnamed) == 0)
        return;
    AM_STD::log("loadPreferences() - %s", descriptor.name);
    AM_InstanceRecs* record = getInstanceRecord();
    const AM_ProductNames names{descriptor.makerName, descriptor.productName, descriptor.name, ""};

    // Hosts create instances on several threads at once, so a second one
    // may count itself before the first gets here: the first instance to
    // come builds the published table and the MIDI programs, which the
    // others wait for and share, and reads the MIDI assignments.
    bool first = false;
    {
        const auto tableGuard = AM_InstanceRecs::lockTable();
        if (record && !record->customParamTable && paraMan && parameterProvider)
        {
            auto* table = new CustomParamTable(getNumParameters(true), this);
            CustomParamTable::createCrossReference(table, names, *parameterProvider, *this);
            record->customParamTable = table;
        }
        if (record)
            descriptor.customParamTable = record->customParamTable;
        first = record && !record->sharedDataLoaded;
        if (first)
        {
            record->sharedDataLoaded = true;
            createMidiPrograms();
        }
    }
    // The assignment file has locks of its own, taken outside the table's.
    if (first)
    {
        const auto path = MidiAssignMap::getMidiAssignFilePath(
            descriptor.makerName, descriptor.productName, descriptor.name);
        AM_STD::log("getMidiAssignPath(): '%s'", path ? path->string().c_str() : "");
        if (path && usesInstancePreferences() && record->preferences)
            MidiAssignMap::readMidiAssignFile(*path, record->preferences->getMidiAssignMap(true),
                                              this);
    }

    if (record && record->preferences)
    {
        // setPreference replaces options in the list: walk a copy.
        const std::vector<const AudioPrefEnum*> options = record->preferences->getOptions();
        for (const AudioPrefEnum* option : options)
        {
            if (option)
                setPreference(option->getKey(), option->getName().c_str());
        }
    }
    if (record && descriptor.customParamTable && paraMan && parameterProvider &&
        !fitsParameters(*descriptor.customParamTable, *paraMan))
    {
        // The table of the other instances would set other parameters here:
        // this instance keeps a table of its own, from the same file.
        AM_STD::log("the published table of the other instances does not fit this one's "
                    "parameters: it builds its own");
        auto* own = new CustomParamTable(getNumParameters(true), this);
        CustomParamTable::createCrossReference(own, names, *parameterProvider, *this);
        if (attachObject(own))
            descriptor.customParamTable = own;
        else
        {
            delete own;
            descriptor.customParamTable = nullptr;
        }
    }
    if (record)
    {
        if (descriptor.customParamTable && paraMan)
            paraMan->setCustomParamTable(descriptor.customParamTable);
        else
            AM_STD::log("NO CParamTable in INSTANCE REC");
    }
    loadInitialState();
    loadDefaultPreset();
}

void AM_AudioMan::loadDefaultPreset()
{
    const AM_ProductNames names{descriptor.makerName, descriptor.productName, descriptor.name, ""};
    const auto folder = SFindDirectoryForProduct(SDir_Presets, 1, &names, 0);
    if (!folder)
        return;
    const boost::filesystem::path file = *folder / "default.qxp";
    boost::system::error_code error;
    if (!boost::filesystem::is_regular_file(file, error))
        return;
    // The user's preset folder is writable by installed content, so its
    // developer lines are obeyed only behind the developer switch.
    const bool allow = developerPresetLines && paraMan;
    if (allow)
        paraMan->allowDeveloperLines(true);
    loadPreset(std::filesystem::path(file.string()));
    if (paraMan)
        paraMan->allowDeveloperLines(false);
}

void AM_AudioMan::loadInitialState()
{
    int32_t size = 0;
    const char* text = getStateInfo(&size, 0, nullptr);
    if (!text || size <= 0)
        return;
    // The text lives in the parameter manager's state buffers, which the
    // parse may reuse: hand over a copy.
    const std::string copy(text, static_cast<size_t>(size));
    setStateInfo(copy.data(), static_cast<int32_t>(copy.size()), 1);
}
