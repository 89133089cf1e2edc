// MIDI programs of the audio manager: the snapshots of the "MIDI Programs"
// folder built at the first engage and swapped into the instance record, the
// program change that applies one, the loading of one preset file by its
// extension, and the bank cache file.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AM_Files/AM_FileView.h"
#include "AM_Files/AM_FilesystemSupport.h"
#include "AM_Files/AM_FindDirectory.h"
#include "AM_Files/AM_SafeWrite.h"
#include "AudioModulesFrame/engine/AM_InstanceRecs.h"
#include "AudioModulesFrame/engine/AM_ProgramFileChunk.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_CoreModule.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>

namespace
{

// The longest folder text the program loader stores ("PFold" holds 256).
constexpr size_t kFolderBytes = 256;

// The chunk of a program file, or a thrown reason.
std::string_view programChunk(const char* bytes, size_t length)
{
    if (length < AM_ProgramFileChunk::kHeaderBytes)
        throw std::runtime_error("the program file is shorter than its header");
    if (!AM_ProgramFileChunk::hasChunkHeader(bytes, length))
        throw std::runtime_error("the program file has no program chunk header");
    return std::string_view(bytes + AM_ProgramFileChunk::kHeaderBytes,
                            AM_ProgramFileChunk::chunkBytes(bytes, length));
}

bool isProgramFile(const std::filesystem::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".qxp" || extension == ".fxp";
}

bool isFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The core parameters that hold a preset's metadata block. They are hidden,
// so a program snapshot leaves them out; a program carries them itself, or
// after a program change they would still name the preset played before
// (its description, its tags) in the editor, the save dialog and the state.
constexpr int32_t kMetadataParameters[] = {AM_Core::kMetaAuthor,   AM_Core::kMetaDescription,
                                           AM_Core::kMetaUsage,    AM_Core::kMetaCategories,
                                           AM_Core::kMetaFeatures, AM_Core::kMetaCharacter,
                                           AM_Core::kMetaBank};

// The whole block size of a metadata parameter; 0 when the patch lacks it.
size_t metadataBytes(AM_AudioMan& manager, int32_t fixed)
{
    const AM_ParaMan* paraMan = manager.getParaMan();
    const int32_t id = manager.findCoreParameter(fixed);
    if (!paraMan || id < 0 || id >= paraMan->getNumParams())
        return 0;
    const float maximum = paraMan->getParamsInfo()[id].maxValue;
    return maximum > 0.0f ? static_cast<size_t>(maximum) : 0;
}

// A tracked copy of the current metadata texts, one whole block after the
// other in the order of kMetadataParameters; null when there are none.
void* copyMetadata(AM_AudioMan& manager)
{
    size_t total = 0;
    for (const int32_t fixed : kMetadataParameters)
        total += metadataBytes(manager, fixed);
    if (total == 0)
        return nullptr;
    auto* copy = static_cast<char*>(AM_MALLOC(total));
    std::memset(copy, 0, total);
    size_t at = 0;
    for (const int32_t fixed : kMetadataParameters)
    {
        const size_t bytes = metadataBytes(manager, fixed);
        if (bytes == 0)
            continue;
        if (const auto* text = static_cast<const char*>(
                manager.getParameterValueComplex(manager.findCoreParameter(fixed))))
            std::memcpy(copy + at, text, strnlen(text, bytes - 1));
        at += bytes;
    }
    return copy;
}

// Sets the metadata texts that copyMetadata took. Allocates nothing.
void applyMetadata(AM_AudioMan& manager, const void* metadata)
{
    if (!metadata)
        return;
    const auto* texts = static_cast<const char*>(metadata);
    size_t at = 0;
    for (const int32_t fixed : kMetadataParameters)
    {
        const size_t bytes = metadataBytes(manager, fixed);
        if (bytes == 0)
            continue;
        manager.setParameterValueComplex(manager.findCoreParameter(fixed), texts + at, 0);
        at += bytes;
    }
}

std::vector<std::filesystem::path> sortedEntries(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> entries;
    for (const boost::filesystem::path& entry :
         AM_FilesystemSupport::listDirectorySorted(boost::filesystem::path(folder.string())))
        entries.emplace_back(entry.string());
    return entries;
}

} // namespace

// ------------------------------------------------------------- programs

void AM_AudioMan::createMidiPrograms()
{
    AM_STD::log("void AM_AudioMan::createMidiPrograms()");
    int32_t size = 0;
    const char* state = getStateInfo(&size, 0, nullptr);
    const size_t savedBytes = state && size > 0 ? static_cast<size_t>(size) : 0;
    // The state text lives in the parameter manager's buffers, which the
    // loads below reuse.
    char* saved = static_cast<char*>(AM_MALLOC(savedBytes + 1));
    if (savedBytes > 0)
        std::memcpy(saved, state, savedBytes);
    saved[savedBytes] = 0;

    // Only building the banks loads presets and has the state to put back.
    bool built = false;
    if (AM_InstanceRecs* record = getInstanceRecord())
    {
        auto* programs = new std::vector<AM_MidiProgram>();
        const AM_ProductNames names{descriptor.makerName, descriptor.productName, descriptor.name,
                                    ""};
        if (const auto folder = SFindDirectoryForProduct(SDir_MidiPrograms, 0, &names, 0))
        {
            const std::vector<std::filesystem::path> entries =
                sortedEntries(std::filesystem::path(folder->string()));
            record->bankFolders = entries;
            // A single preset file is a program as any other: the bank cache
            // this folder gets at the first close must not turn it into one
            // only from the second session on.
            if (!entries.empty())
            {
                built = true;
                createMidiBank(entries, 0, *programs);
                uint32_t bank = 1;
                for (const std::filesystem::path& entry : entries)
                {
                    if (isFolder(entry))
                        createMidiBank(sortedEntries(entry), bank++, *programs);
                }
            }
        }
        // No instance of the identifier renders yet: the old list (if any)
        // is nobody's any more.
        AM_InstanceRecs::freePrograms(record->midiPrograms.exchange(programs));
    }
    if (built)
        setStateInfo(saved, static_cast<int32_t>(savedBytes), 0);
    AM_FREE(saved);
}

void AM_AudioMan::createMidiBank(const std::vector<std::filesystem::path>& paths, uint32_t bank,
                                 std::vector<AM_MidiProgram>& programs)
{
    AM_STD::log("void AM_AudioMan::createMidiBank()");
    const int32_t folderID = findCoreParameter(AM_Core::kPatchFolder);
    const int32_t displayFolderID = findCoreParameter(AM_Core::kDisplayFolder);
    uint32_t number = 0;
    for (const std::filesystem::path& path : paths)
    {
        if (isFolder(path) || !isProgramFile(path))
            continue;
        // A preset that does not load keeps its number but gets no
        // snapshot, so its program change changes nothing.
        if (loadPreset(path) && parameterInterface)
        {
            char folder[kFolderBytes] = {};
            AM_STD::sprintvN(folder, sizeof folder, "%s", path.parent_path().string().c_str());
            if (folderID >= 0)
                setParameterValueComplex(folderID, folder, 0);
            if (displayFolderID >= 0)
                setParameterValueComplex(displayFolderID, folder, 0);
            char text[kFolderBytes];
            AM_STD::sprintvN(text, sizeof text, "%d:%d %s", static_cast<int32_t>(bank),
                             static_cast<int32_t>(number), path.filename().string().c_str());
            setCurrentPresetName(text);
            AM_MidiProgram made;
            made.path = path;
            getCurrentPresetName(made.name, sizeof made.name);
            made.bank = bank;
            made.program = number;
            int32_t size = 0;
            const void* state = parameterInterface->createBinaryState(&size);
            if (state && size > 0)
            {
                // The state and its end record.
                const size_t bytes = static_cast<size_t>(size) + 4;
                made.snapshot = AM_MALLOC(bytes);
                std::memcpy(made.snapshot, state, bytes);
                made.metadata = copyMetadata(*this);
                programs.push_back(made);
            }
        }
        ++number;
    }
}

bool AM_AudioMan::getMidiProgramName(int32_t program, char* nameOut) const
{
    const std::vector<AM_MidiProgram>* programs =
        registeredRecord ? registeredRecord->midiPrograms.load(std::memory_order_acquire) : nullptr;
    if (!programs || !nameOut || program < 0)
        return false;
    const auto bank = static_cast<uint32_t>(midiBank.load(std::memory_order_relaxed));
    for (const AM_MidiProgram& entry : *programs)
    {
        if (entry.bank != bank || entry.program != static_cast<uint32_t>(program))
            continue;
        std::memcpy(nameOut, entry.name, sizeof entry.name);
        nameOut[sizeof entry.name - 1] = 0;
        return true;
    }
    return false;
}

bool AM_AudioMan::setMidiProgram(int32_t program, char* nameOut)
{
    AM_STD::log("AM_AudioMan::setMidiProgram( int inProgram, char* outText )");
    std::atomic_ref<float>(meters[0]).store(1.0f, std::memory_order_relaxed);
    const std::vector<AM_MidiProgram>* programs =
        registeredRecord ? registeredRecord->midiPrograms.load(std::memory_order_acquire) : nullptr;
    if (!programs || !parameterInterface || program < 0)
        return false;
    const auto bank = static_cast<uint32_t>(midiBank.load(std::memory_order_relaxed));
    const AM_MidiProgram* found = nullptr;
    for (const AM_MidiProgram& entry : *programs)
    {
        if (entry.bank == bank && entry.program == static_cast<uint32_t>(program))
        {
            found = &entry;
            break;
        }
    }
    if (!found || !found->snapshot)
        return false;
    // As a loader does: no state text is applied meanwhile, and the render
    // fades the new sound in.
    const bool audio = AM_STD::onAudioThread();
    if (audio && !enterPatch())
    {
        AM_STD::log("program change %d not applied: a state is being loaded", program);
        return false;
    }
    std::unique_lock<AM_STD::RecursiveMutex> loader(loaderLock, std::defer_lock);
    if (!audio)
    {
        presetLoading.fetch_add(1, std::memory_order_seq_cst);
        loader.lock();
        waitForPatch();
    }
    setPresetFade(0.0f, 0);
    const bool applied = parameterInterface->applyBinaryState(found->snapshot);
    if (applied)
        applyMetadata(*this, found->metadata);
    setPresetFade(0.0f, 1);
    if (audio)
        leavePatch();
    else
    {
        loader.unlock();
        presetLoading.fetch_sub(1, std::memory_order_seq_cst);
    }
    // Another sound plays, as after a loaded state: a save that waits for
    // the user's answer must not store it under the name of the one before.
    if (applied)
        stateLoads.fetch_add(1, std::memory_order_acq_rel);
    if (applied && nameOut)
    {
        std::memcpy(nameOut, found->name, sizeof found->name);
        nameOut[sizeof found->name - 1] = 0;
    }
    return applied;
}

// --------------------------------------------------------- preset files

bool AM_AudioMan::loadPreset(const std::filesystem::path& path)
{
    AM_logFormatted("void AM_AudioMan::loadPreset({})", path.string());
    try
    {
        const std::string extension = path.extension().string();
        const bool nks = extension == ".nksf" || extension == ".nksfx";
        if (!nks && extension != ".qxp" && extension != ".fxp")
            return false;
        const AM_FileView::Handle view = AM_FileView::mapFile(path.string());
        if (!view)
            throw std::runtime_error("the file could not be read");
        std::string_view text(AM_FileView::data(view), AM_FileView::size(view));
        std::string nksState;
        // A patch saved in the host's format is a program file under the
        // native extension, as the preset browser loads it.
        if (extension == ".fxp" ||
            (extension == ".qxp" && AM_ProgramFileChunk::hasChunkHeader(text.data(), text.size())))
            text = programChunk(text.data(), text.size());
        else if (nks)
        {
            if (!nksChunkReader)
                throw std::runtime_error("no NKS reader is installed");
            nksState = nksChunkReader(path.string(), descriptor.pluginID);
            text = nksState;
        }
        if (text.size() > static_cast<size_t>(INT32_MAX))
            throw std::runtime_error("the file is too large");
        // Checked as any preset file is: a broken or foreign state loads
        // nothing, and the instance would keep the sound it had before.
        const std::string refused =
            setPresetFileState(text.data(), static_cast<int32_t>(text.size()), 0);
        if (!refused.empty())
            throw std::runtime_error(refused);
        return true;
    }
    catch (const std::exception& error)
    {
        AM_logFormatted("ERROR: Could not load preset at '{}' - {}", path.string(), error.what());
    }
    catch (const char* text)
    {
        AM_logFormatted("ERROR: Could not load preset at '{}' - {}", path.string(), text);
    }
    catch (...)
    {
        AM_logFormatted("ERROR: Could not load preset at '{}' - {}", path.string(),
                        "unknown error");
    }
    return false;
}

// ---------------------------------------------------------- bank cache

void AM_AudioMan::writeMidiBankCache()
{
    if (std::strcmp(descriptor.name, ProcessDescription::kUnnamed) == 0)
        return;
    AM_PreferencesAudio* preferences = getAudioPreferences();
    if (preferences && preferences->getMidiAssignFilePath())
    {
        preferences->getMidiAssignMap(true);
        // Takes in what other processes saved meanwhile, then writes.
        preferences->editAndSave("ERROR: Can't write MIDI Assign file. (save)", interCom, this,
                                 [](MidiAssignMap&) { return true; });
    }
    writeBankCacheFile();
}

void AM_AudioMan::writeBankCacheFile()
{
    if (std::strcmp(descriptor.name, ProcessDescription::kUnnamed) == 0)
        return;
    const AM_ProductNames names{descriptor.makerName, descriptor.productName, descriptor.name, ""};
    const auto folder = SFindDirectoryForProduct(SDir_MidiPrograms, 0, &names, 0);
    if (!folder)
        return;
    std::string text =
        "// Cache file that speeds up loading of MIDI Banks\n\n\n#Banks: up to date\n";
    if (const AM_InstanceRecs* record = getInstanceRecord())
    {
        int32_t bank = 0;
        for (const std::filesystem::path& entry : record->bankFolders)
        {
            if (!isFolder(entry))
                continue;
            char line[512];
            const size_t files =
                AM_FilesystemSupport::countFiles(boost::filesystem::path(entry.string()));
            AM_STD::sprintvN(line, sizeof line, "Bank %d: %s (%d)\n", bank++,
                             entry.filename().string().c_str(), static_cast<int32_t>(files));
            text += line;
        }
    }
    AM_STD::log("WRITING midiBankCache");
    if (!AM_SafeWrite::writeWholeFile(*folder / midiBankCacheFileName().string(), text))
        AM_STD::log("Can't open midiBankCacheFile for writing");
}
