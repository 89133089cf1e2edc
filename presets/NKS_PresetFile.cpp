// The NKS loader and saver around NKS_File.
#include "presets/NKS_PresetFile.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presets/NKS_File.h"
#include "presets/NKS_PresetConverter.h"
#include "presets/NKS_Riff.h"

#include <climits>
#include <cstring>
#include <exception>

namespace
{

const char* textOf(const std::exception& error)
{
    const char* text = error.what();
    return text && text[0] ? text : "Unknown exception";
}

} // namespace

bool NKS_isPresetFile(std::string_view path)
{
    return path.ends_with(".nksf") || path.ends_with(".nksfx");
}

bool NKS_readPresetFile(const std::string& path, uint32_t pluginID, NKS_Data& data,
                        uint32_t* versions)
{
    try
    {
        const std::unique_ptr<RIFF::File> riff = NKS_File::open(path);
        data.pluginInfo.setIntValue(&PluginInfoChunkProperty::vstMagic(),
                                    static_cast<int32_t>(pluginID));
        NKS_File::checkForm(*riff);
        NKS_File nks(riff.get(), &data);
        nks.read();
        if (versions)
            std::memcpy(versions, nks.versions, sizeof nks.versions);
        return true;
    }
    catch (const RIFF::Exception& error)
    {
        AM_STD::log("exception while trying to load nksf: %s",
                    error.Message.empty() ? "Unknown exception" : error.Message.c_str());
    }
    catch (const std::exception& error)
    {
        AM_STD::log("exception while trying to load nksf: %s", textOf(error));
    }
    catch (...)
    {
        AM_STD::log("exception while trying to load nksf: %s", "Unknown exception");
    }
    return false;
}

bool NKS_loadPreset(AM_AudioMan& audioMan, const std::string& path)
{
    NKS_Data data;
    if (!NKS_readPresetFile(path, audioMan.getPluginID(), data))
        return false;
    if (data.rawStateSize > static_cast<uint32_t>(INT32_MAX))
    {
        AM_STD::log("exception while trying to load nksf: %s", "the state is too large");
        return false;
    }
    try
    {
        audioMan.setStateInfo(reinterpret_cast<const char*>(data.rawState.get()),
                              static_cast<int32_t>(data.rawStateSize), 0);
    }
    catch (const std::exception& error)
    {
        AM_STD::log("exception while trying to load nksf: %s", textOf(error));
        return false;
    }
    return true;
}

bool NKS_savePreset(const NKS_SavedPreset& preset, const NKS_Mapping& mapping,
                    const AM_Tags::Description& tags, const std::string& path)
{
    try
    {
        RIFF::File riff(NKS_File::kForm);
        NKS_File::check(&riff);
        NKS_Data data;
        data.pluginInfo.setIntValue(&PluginInfoChunkProperty::vstMagic(),
                                    static_cast<int32_t>(preset.pluginID));
        const NKS_PresetRecord record{
            preset.name, "vexo", preset.instrument ? "INST" : "FX", {preset.pluginName}};
        if (!NKS_PresetConverter::convert(&data, record, mapping, preset.stateText.data(),
                                          preset.stateText.size(), tags))
            AM_STD::log("NKS_PresetConverter::convert returned false with Preset %s",
                        preset.name.c_str());
        data.controllerAssignment = ControllerAssignmentChunk(preset.layout);
        // The program line is one line: a line break in the name would end
        // it and put the rest of the name into the state text.
        std::string programName = preset.name;
        for (char& c : programName)
            c = c == '\n' || c == '\r' ? ' ' : c;
        const std::string state = "#pgm=" + programName + "\n" + std::string(preset.stateText);
        data.setRawData(state.data(), static_cast<uint32_t>(state.size()));
        NKS_File nks(&riff, &data);
        NKS_File::checkForm(riff);
        AM_STD::log("saving nks preset %s", path.c_str());
        nks.write(path);
        return true;
    }
    catch (const RIFF::Exception& error)
    {
        AM_STD::log("Error while trying to write nks file!\n");
        AM_STD::log("RIFF::Exception: %s", error.Message.c_str());
    }
    catch (const std::exception& error)
    {
        AM_STD::log("Error while trying to write nks file! %s\n", textOf(error));
    }
    catch (...)
    {
        AM_STD::log("Error while trying to write nks file! %s\n", "Unknown exception");
    }
    return false;
}
