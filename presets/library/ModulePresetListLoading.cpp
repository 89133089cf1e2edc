// Loading presets by format: the native text, VST 2 program files, VST3
// preset files, NKS files and ".tfx" files for patch lists, native module
// presets, and tuning files into the tuning table. Every reader checks its
// header and every size and offset before it reads, and hands the engine
// the preset text through the same checked state path the hosts use.
#include "presets/library/ModulePresetList.h"

#include "AM_Files/AM_FileView.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/engine/AM_ProgramFileChunk.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "modules/AM_TuningFile.h"
#include "presets/NKS_PresetFile.h"
#include "presets/library/AM_Vst3PresetFile.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace fs = boost::filesystem;

namespace
{

constexpr size_t kFxpHeaderBytes = AM_ProgramFileChunk::kHeaderBytes;
constexpr size_t kTfxHeaderBytes = 56;
constexpr size_t kVstWrapperBytes = 176;
constexpr size_t kStateLengthBytes = 4;
constexpr const char* kPresetNotLoaded = "Preset not loaded";

uint32_t bigEndian(const char* at)
{
    const auto* b = reinterpret_cast<const uint8_t*>(at);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

constexpr uint32_t fourCC(const char (&code)[5])
{
    return AM_fourCharCode(code);
}

// The plug-in ID of the product's plug-in definition; 0 without one.
uint32_t pluginIDOf(const AM_LibraryProduct& product)
{
    const AM_PluginDefinition* definition =
        AM_getPluginDefinitionByName(product.pluginName.c_str());
    return definition ? definition->pluginID : 0;
}

// What the header of a program file of size bytes (at least 60) says
// against its chunk being a whole preset of this plug-in, or nothing. The
// chunk is handed on all the same (a sibling product's program may load,
// and so does a whole text under a header that overstates it); the text
// only explains a refusal better than the state check of foreign or cut
// bytes, which would name what the cut left missing.
std::string fxpHeaderReason(const char* bytes, size_t size, uint32_t ownPluginID)
{
    if (std::memcmp(bytes, "CcnK", 4) != 0)
        return {};
    const char* kind = bytes + 8;
    if (std::memcmp(kind, "FxCk", 4) == 0)
        return "it is a program file of parameter values, not of a preset text";
    if (std::memcmp(kind, "FxBk", 4) == 0 || std::memcmp(kind, "FBCh", 4) == 0)
        return "it is a bank file, not a program file";
    if (std::memcmp(kind, "FPCh", 4) != 0)
        return {};
    if (bigEndian(bytes + AM_ProgramFileChunk::kPluginIDOffset) != ownPluginID)
        return "it is a program file of another plug-in";
    const size_t chunk = AM_ProgramFileChunk::statedChunkBytes(bytes);
    if (chunk > size - kFxpHeaderBytes)
        return "it is cut short: its header gives a chunk of " + std::to_string(chunk) +
               " bytes, the file holds " + std::to_string(size - kFxpHeaderBytes);
    return {};
}

// Whether a reader's failure line names the file before the error text
// ("%s ... %s") or gives the error text alone ("%s").
enum class FailureLine
{
    errorOnly,
    pathAndError,
};

// Checks that the file is there, maps it and hands its bytes to read; an
// exception on the way is logged with the reader's line.
template <typename Read>
bool readMapped(ModulePresetList& list, const fs::path& path, const char* failureLine,
                FailureLine form, Read&& read)
{
    try
    {
        if (!list.reportMissingFile(path, true))
            return false;
        const AM_FileView::Handle view = AM_FileView::mapFile(path);
        if (!view)
        {
            // A named pipe or a device under a preset's name is refused by
            // the view without being waited on; the box says what it is.
            boost::system::error_code error;
            const fs::file_status status = fs::status(path, error);
            const bool special = !error && fs::exists(status) && !fs::is_regular_file(status) &&
                                 !fs::is_directory(status);
            const bool empty = !special && fs::is_empty(path, error) && !error;
            list.reportRefusedFile(path, special ? "it is not a regular file"
                                         : empty ? "it is empty"
                                                 : "it could not be read");
            return false;
        }
        return read(AM_FileView::data(view), AM_FileView::size(view));
    }
    catch (const std::exception& e)
    {
        if (form == FailureLine::pathAndError)
            AM_STD::log(failureLine, path.string().c_str(), e.what());
        else
            AM_STD::log(failureLine, e.what());
    }
    return false;
}

} // namespace

bool ModulePresetList::loadPreset(const fs::path& path)
{
    std::lock_guard<AM_STD::RecursiveMutex> hold(mutex);
    try
    {
        bool loaded = false;
        switch (listMode)
        {
            case kModeLibrary:
            case kModePatches:
                loaded = loadPatchByExtension(path);
                break;
            case kModeModule:
                loaded = loadModulePreset(path);
                break;
            case kModeTuning:
                loaded = loadTuningFile(path);
                break;
            default:
                break;
        }
        if (loaded)
            if (const auto outdated = engine().findParameter("PCore", "outDtd"))
                if (engine().getParameterValue(*outdated) != 0.0f)
                    viewMan.queueSimpleMessageBox(
                        "Plug-In too old for Preset!",
                        "This preset was created with a much newer software version. It may not "
                        "sound as intended.\n\nPlease download the latest updates from the " +
                            engine().getProductDescriptor().makerName + " web site.");
        return loaded;
    }
    catch (const std::exception&)
    {
        AM_STD::log("Error: could not load path %s\n", path.string().c_str());
    }
    return false;
}

void ModulePresetList::reportRefusedFile(const fs::path& path, const std::string& why)
{
    viewMan.queueSimpleMessageBox(kPresetNotLoaded, "The preset file " + path.string() +
                                                        " was not loaded: " + why +
                                                        ". The sound is unchanged.");
}

bool ModulePresetList::handToEngine(const fs::path& path, const char* bytes, size_t size,
                                    const std::string& headerReason)
{
    if (engine().setStateInfo(bytes, size, moduleName))
        return true;
    const std::string why = engine().stateRefusal();
    if (!why.empty())
        reportRefusedFile(path, headerReason.empty() ? why : headerReason);
    return false;
}

bool ModulePresetList::loadPatchByExtension(const fs::path& path)
{
    const std::string extension = fileExtensionOf(path);
    bool loaded = false;
    if (extension == ".qxp")
        loaded = loadNativePreset(path);
    else if (extension == ".fxp")
        loaded = loadFxpPreset(path);
    else if (extension == ".vstpreset")
        loaded = loadVst3Preset(path);
    else if (extension == ".nksf" || extension == ".nksfx")
        loaded = loadNksPreset(path);
    else if (extension == ".tfx")
        loaded = loadTfxPreset(path);
    // Whatever the outcome, the engine names the file that was asked for.
    const std::string stem = fileStemOf(path);
    sendPresetNameToAudioMan(&stem, &extension);
    sendPresetFolderToAudioMan(nullptr);
    return loaded;
}

bool ModulePresetList::loadNativePreset(const fs::path& path)
{
    return readMapped(
        *this, path, "exception while trying to load qxp file: %s", FailureLine::errorOnly,
        [&](const char* bytes, size_t size)
        {
            // A patch saved in the host's format is a program file under
            // this extension: its preset text follows the program header.
            if (AM_ProgramFileChunk::hasChunkHeader(bytes, size))
                return handToEngine(
                    path, bytes + kFxpHeaderBytes, AM_ProgramFileChunk::chunkBytes(bytes, size),
                    fxpHeaderReason(bytes, size, pluginIDOf(engine().getProductDescriptor())));
            return handToEngine(path, bytes, size);
        });
}

bool ModulePresetList::loadFxpPreset(const fs::path& path)
{
    const uint32_t ownPluginID = pluginIDOf(engine().getProductDescriptor());
    return readMapped(*this, path, "exception while trying to load VST2/fxp file: %s",
                      FailureLine::errorOnly,
                      [&](const char* bytes, size_t size)
                      {
                          if (size < kFxpHeaderBytes)
                          {
                              AM_logFormatted("Error reading {}: file too short. file: {} "
                                              "header: {}.",
                                              path.string(), size, kFxpHeaderBytes);
                              reportRefusedFile(path, "it is too short for a program file");
                              return false;
                          }
                          const std::string reason = fxpHeaderReason(bytes, size, ownPluginID);
                          return handToEngine(path, bytes + kFxpHeaderBytes,
                                              AM_ProgramFileChunk::chunkBytes(bytes, size), reason);
                      });
}

bool ModulePresetList::loadVst3Preset(const fs::path& path)
{
    return readMapped(*this, path, "exception while trying to load VST3/vstpreset file: %s",
                      FailureLine::errorOnly,
                      [&](const char* bytes, size_t size)
                      { return handVst3PresetToEngine(path, bytes, size); });
}

bool ModulePresetList::handVst3PresetToEngine(const fs::path& path, const char* bytes, size_t size)
{
    AM_STD::log("loading .vstpreset...");
    const AM_Vst3ChunkList list = readVst3ChunkList(bytes, size);
    if (!list.read)
        AM_STD::log("loading failed obviously.");
    if (!list.problem.empty())
        AM_logFormatted("Error reading {}: {}.", path.string(), list.problem);
    if (const AM_Vst3PresetChunk* controller = list.find("Cont"))
    {
        AM_STD::log("loading Steinberg::Vst::kControllerState...");
        AM_STD::log("size: %d", static_cast<int32_t>(controller->size));
    }
    const AM_Vst3PresetChunk* component = list.find("Comp");
    // A file whose chunk list cannot be read, or whose component state lies
    // past its end, is damaged: it must not count as loaded while the sound
    // stays as it was. A sound list without a component state loads nothing.
    if (!list.read)
    {
        reportRefusedFile(path, "it is not a readable VST3 preset file");
        return false;
    }
    if (!component &&
        std::find(list.outside.begin(), list.outside.end(), "Comp") != list.outside.end())
    {
        reportRefusedFile(path, "its component state lies outside the file");
        return false;
    }
    if (!component)
        return true;
    AM_STD::log("loading Steinberg::Vst::kComponentState...");
    AM_STD::log("size: %d", static_cast<int32_t>(component->size));
    const char* chunk = bytes + component->offset;
    const bool wrapped = component->size >= kStateLengthBytes && std::memcmp(chunk, "VstW", 4) == 0;
    const size_t skip = wrapped ? kVstWrapperBytes : kStateLengthBytes;
    if (component->size < skip)
    {
        AM_logFormatted("Error reading {}: component state too short. chunk: {} header: {}.",
                        path.string(), component->size, skip);
        reportRefusedFile(path, "its component state is too short");
        return false;
    }
    return handToEngine(path, chunk + skip, component->size - skip);
}

bool ModulePresetList::loadNksPreset(const fs::path& path)
{
    // The NKS reader opens the file by its path; the mapping tells an empty
    // or unreadable file from one that is no NKS file or a damaged one.
    return readMapped(
        *this, path, "exception while trying to load nksf: %s", FailureLine::errorOnly,
        [&](const char*, size_t)
        {
            NKS_Data data;
            const uint32_t pluginID = pluginIDOf(engine().getProductDescriptor());
            if (!NKS_readPresetFile(path.string(), pluginID, data))
            {
                reportRefusedFile(path, "it is not a readable NKS file");
                return false;
            }
            // Another plug-in's state is not this one's to take, even when
            // it happens to read.
            if (const std::optional<uint32_t> other = NKS_otherPluginID(data, pluginID))
            {
                const std::string id = NKS_pluginIDText(*other);
                AM_logFormatted("Error reading {}: the NKS file belongs to another plug-in ({}).",
                                path.string(), id);
                reportRefusedFile(path, "it belongs to another plug-in (" + id + ")");
                return false;
            }
            return handToEngine(path, reinterpret_cast<const char*>(data.rawState.get()),
                                data.rawStateSize);
        });
}

bool ModulePresetList::loadTfxPreset(const fs::path& path)
{
    return readMapped(
        *this, path, "exception while trying to load ProTools/tfx file: %s", FailureLine::errorOnly,
        [&](const char* bytes, size_t size) { return handTfxPresetToEngine(path, bytes, size); });
}

bool ModulePresetList::handTfxPresetToEngine(const fs::path& path, const char* bytes, size_t size)
{
    const std::string& file = path.string();
    if (size < kTfxHeaderBytes || bigEndian(bytes) != size)
    {
        AM_logFormatted("Error reading {}: filesize mismatch. file: {} header: {}.", file, size,
                        size >= 4 ? bigEndian(bytes) : 0u);
        reportRefusedFile(path, "its size does not match its header");
        return false;
    }
    if (bigEndian(bytes + 4) != 1)
    {
        AM_logFormatted("Error reading {}: version mismatch. expected: {} header: {}.", file, 1,
                        bigEndian(bytes + 4));
        reportRefusedFile(path, "its header has an unknown version");
        return false;
    }
    struct Code
    {
        size_t offset;
        uint32_t expected;
        const char* what;
    };
    const Code codes[] = {{8, fourCC("VXfX"), "manufacturer"},
                          {12, fourCC("vQXR"), "product"},
                          {16, pluginIDOf(engine().getProductDescriptor()), "pluginID"},
                          {20, fourCC("vexo"), "chunk ID"}};
    for (const Code& code : codes)
    {
        if (bigEndian(bytes + code.offset) != code.expected)
        {
            AM_logFormatted("Error reading {}: {} mismatch. expected: {} header: {}.", file,
                            code.what, code.expected, bigEndian(bytes + code.offset));
            reportRefusedFile(path, std::string("its header names another ") + code.what);
            return false;
        }
    }
    return handToEngine(path, bytes + kTfxHeaderBytes, size - kTfxHeaderBytes);
}

bool ModulePresetList::loadModulePreset(const fs::path& path)
{
    return readMapped(*this, path, "Error while loading '%s': %s", FailureLine::pathAndError,
                      [&](const char* bytes, size_t size)
                      {
                          if (!handToEngine(path, bytes, size))
                              return false;
                          if (const auto module = engine().findModuleByName(moduleName))
                              engine().refreshModuleControls(*module);
                          return true;
                      });
}

bool ModulePresetList::loadTuningFile(const fs::path& path)
{
    if (!tuneParameterID)
    {
        AM_STD::log("Error can't load tuning: Tune Parameter ID not set.");
        return false;
    }
    return readMapped(*this, path, "Error while loading '%s': %s", FailureLine::pathAndError,
                      [this, &path](const char* bytes, size_t size)
                      {
                          if (size > kTuningMaxFileBytes)
                          {
                              reportRefusedFile(path, "it is larger than a tuning file can be "
                                                      "(16 MB)");
                              return false;
                          }
                          float table[kTuningNotes];
                          if (!AM_readTuningTable(table, bytes, size))
                          {
                              // Some other text would pass for the tuning
                              // chosen while equal temperament sounds.
                              reportRefusedFile(path,
                                                "it holds no [Tuning] or [Exact Tuning] section");
                              return false;
                          }
                          engine().setParameterData(*tuneParameterID, table, sizeof table);
                          return true;
                      });
}
