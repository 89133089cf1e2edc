// The NKS loader and saver around NKS_File.
#include "presets/NKS_PresetFile.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presets/AM_PresetStateCheck.h"
#include "presets/NKS_File.h"
#include "presets/NKS_PresetConverter.h"
#include "presets/NKS_Riff.h"

#include <fmt/format.h>

#include <cstring>
#include <exception>
#include <stdexcept>

namespace
{

const char* textOf(const std::exception& error)
{
    const char* text = error.what();
    return text && text[0] ? text : "Unknown exception";
}

// Opens, checks and reads the file; the layers' exceptions pass.
void readInto(const std::string& path, uint32_t pluginID, NKS_Data& data, uint32_t* versions)
{
    const std::unique_ptr<RIFF::File> riff = NKS_File::open(path);
    data.pluginInfo.setIntValue(&PluginInfoChunkProperty::vstMagic(),
                                static_cast<int32_t>(pluginID));
    NKS_File::checkForm(*riff);
    NKS_File nks(riff.get(), &data);
    nks.read();
    if (versions)
        std::memcpy(versions, nks.versions, sizeof nks.versions);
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
        readInto(path, pluginID, data, versions);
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

std::string NKS_readPluginChunk(const std::string& path, uint32_t pluginID)
{
    NKS_Data data;
    try
    {
        readInto(path, pluginID, data, nullptr);
    }
    catch (const RIFF::Exception& error)
    {
        // libgig's exceptions are no std::exception: the caller gets one.
        throw std::runtime_error(error.Message.empty() ? "Unknown exception" : error.Message);
    }
    if (const std::optional<uint32_t> other = NKS_otherPluginID(data, pluginID))
        throw FormatException("the NKS file belongs to another plug-in (" +
                              NKS_pluginIDText(*other) + ")");
    return std::string(reinterpret_cast<const char*>(data.rawState.get()), data.rawStateSize);
}

std::optional<uint32_t> NKS_otherPluginID(const NKS_Data& data, uint32_t pluginID)
{
    if (pluginID == 0 || pluginID == 0xFFFFFFFFu)
        return std::nullopt;
    const MsgPackKeyValuePair* magic =
        data.pluginInfo.findPair(&PluginInfoChunkProperty::vstMagic());
    if (!magic || static_cast<uint32_t>(magic->intValue) == pluginID)
        return std::nullopt;
    return static_cast<uint32_t>(magic->intValue);
}

std::string NKS_pluginIDText(uint32_t pluginID)
{
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = static_cast<char>((pluginID >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7e)
            return fmt::format("0x{:08X}", pluginID);
        text += c;
    }
    return text + "'";
}

bool NKS_savePreset(const NKS_SavedPreset& preset, const NKS_Mapping& mapping,
                    const AM_Tags::Description& tags, const std::string& path)
{
    try
    {
        // A file without a state would load as nothing: it must not take the
        // place of a file that holds one.
        if (preset.stateText.empty())
            throw std::runtime_error("the state of the plug-in is empty");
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
        // it and put the rest of the name into the state text. It is
        // escaped as the plug-in's own chunks escape it, since the state
        // reader takes the line with the text: a name holding "$$$$" or
        // "<?" would start the binary section or a script there, and the
        // file would load as nothing.
        std::string programName = preset.name;
        for (char& c : programName)
            c = c == '\n' || c == '\r' ? ' ' : c;
        const std::string state =
            AM_Presets::programLine(programName, AM_Presets::kProgramLineBytes) + "\n" +
            std::string(preset.stateText);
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
