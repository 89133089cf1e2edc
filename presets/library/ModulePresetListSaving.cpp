// Saving presets: the name check, the target folder, the file name by save
// format, the overwrite question with its backup generations, the write
// through a temporary file, NKS output, the database entry and the new
// current preset; and the check that a preset file or folder still exists.
#include "presets/library/ModulePresetList.h"

#include "AM_Files/AM_Dialog.h"
#include "AM_Files/AM_FileNames.h"
#include "AM_Files/AM_FilesystemSupport.h"
#include "AM_Files/AM_FindDirectory.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/NKS_PresetFile.h"
#include "presets/library/AM_LibraryFiles.h"
#include "presets/library/AM_PresetNames.h"
#include "presets/library/PresetFileFolder.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace
{

constexpr uint32_t kFormatHost = 0;
constexpr uint32_t kFormatNative = 1;
constexpr uint32_t kFormatNks = 3;
constexpr uint32_t kFormatRackPatch = 45;
// The owner's read and write bits, which the NKS folder must both have.
constexpr unsigned kOwnerReadWrite = 0x180;

constexpr const char* kSaveFailedHeadline = "Saving file failed";
constexpr const char* kSaveFailedMessage =
    "Sorry, this didn't work. \nPlease check your permissions or contact vexo support.";
constexpr const char* kNotSavedHeadline = "Preset not saved";
constexpr const char* kNotSavedMessage =
    "Another sound was loaded while the question was open. \nSave again to keep the sound you "
    "hear now.";
constexpr const char* kMetaParameters[] = {
    ModulePresetList::kMetaAuthor,     ModulePresetList::kMetaDescription,
    ModulePresetList::kMetaUsage,      ModulePresetList::kMetaBank,
    ModulePresetList::kMetaCategories, ModulePresetList::kMetaFeatures,
    ModulePresetList::kMetaCharacter};

bool isBelowOrSame(const PresetFolder* folder, const PresetFolder* ancestor)
{
    for (const PresetFolder* up = folder; up; up = up->getParent())
        if (up == ancestor)
            return true;
    return false;
}

// Sets an engine number for the life of the scope and back to 0 after it,
// whatever way the save leaves.
class ValueDuringScope
{
public:
    ValueDuringScope(AM_PresetLibraryEngine& engine, const char* module, const char* name)
        : engine(engine), parameter(engine.findParameter(module, name))
    {
        if (parameter)
            engine.setParameterValue(*parameter, 1.0f);
    }
    ~ValueDuringScope()
    {
        if (parameter)
            engine.setParameterValue(*parameter, 0.0f);
    }
    ValueDuringScope(const ValueDuringScope&) = delete;
    ValueDuringScope& operator=(const ValueDuringScope&) = delete;

private:
    AM_PresetLibraryEngine& engine;
    std::optional<AM_PresetLibraryEngine::ParameterID> parameter;
};

// Empties two engine texts for the life of the scope and puts them back
// after it.
class TextsEmptiedDuringScope
{
public:
    TextsEmptiedDuringScope(AM_PresetLibraryEngine& engine, const char* first, const char* second)
        : engine(engine)
    {
        for (const char* name : {first, second})
            if (const auto id = engine.findParameter("PCore", name))
            {
                kept.emplace_back(*id, engine.getParameterText(*id));
                engine.setParameterText(*id, "");
            }
    }
    ~TextsEmptiedDuringScope()
    {
        for (const auto& [id, text] : kept)
            engine.setParameterText(id, text);
    }
    TextsEmptiedDuringScope(const TextsEmptiedDuringScope&) = delete;
    TextsEmptiedDuringScope& operator=(const TextsEmptiedDuringScope&) = delete;

private:
    AM_PresetLibraryEngine& engine;
    std::vector<std::pair<AM_PresetLibraryEngine::ParameterID, std::string>> kept;
};

} // namespace

bool ModulePresetList::reportMissingFile(const fs::path& path, bool showMessage)
{
    boost::system::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!ec && status.type() != fs::file_not_found && status.type() != fs::status_error)
        return true;
    // A link whose target is gone is not worth a box or a refresh.
    if (fs::is_symlink(fs::symlink_status(path, ec)))
        return false;
    if (showMessage)
        viewMan.queueSimpleMessageBox("Files/Folder Changed Error",
                                      "File at " + path.string() +
                                          " could not be found. Will refresh now.");
    refreshPending = true;
    return false;
}

bool ModulePresetList::savePreset(const std::string& name, bool overwriteWithoutAsking,
                                  bool keepCurrent, PresetFolder* targetFolder)
{
    return saveNamed(name, overwriteWithoutAsking ? Replace::Always : Replace::Ask, keepCurrent,
                     targetFolder);
}

bool ModulePresetList::saveCurrentPreset()
{
    // The browser may show another folder by now: the preset is saved over
    // its own file, not copied into the folder on screen.
    auto* own = dynamic_cast<PresetFileFolder*>(folderAtPath(currentPresetFolder, true));
    if (own && !own->directoryExists())
        own = nullptr;
    return saveNamed(saveNameOfCurrent(), Replace::OwnFile, false,
                     own ? intoUserFolder(own) : nullptr);
}

void ModulePresetList::saveCurrentPresetAndStep(bool save, int32_t direction)
{
    const CurrentPreset origin = currentPreset();
    if (save)
        saveCurrentPreset();
    if (direction != 0)
        afterSave([this, origin, direction] { stepAfterSave(origin, direction > 0); });
}

void ModulePresetList::stepAfterSave(const CurrentPreset& origin, bool forward)
{
    const CurrentPreset saved = currentPreset();
    // Only a preset that had a folder steps on from there; a sound without
    // one (a fresh patch) steps on from the preset the save made.
    const bool moved = !origin.folder.empty() && !sameTreePath(origin.folder, saved.folder) &&
                       folderAtPath(origin.folder, false);
    if (moved)
        takeCurrentPreset(origin);
    const uint32_t loads = engine().getStateLoadCount();
    if (forward)
        selectNextPreset();
    else
        selectPreviousPreset();
    // Nothing loaded: the engine still holds the saved sound, which the copy
    // names.
    if (moved && engine().getStateLoadCount() == loads)
        takeCurrentPreset(saved);
}

bool ModulePresetList::saveNamed(const std::string& name, Replace replace, bool keepCurrent,
                                 PresetFolder* targetFolder)
{
    const std::optional<std::string> fileName = fileNameForSave(name, targetFolder);
    if (!fileName)
    {
        viewMan.queueSimpleMessageBox("Saving preset failed",
                                      "The name '" + name + "' can't be used.");
        return false;
    }
    struct SavingScope
    {
        bool& flag;
        ~SavingScope() { flag = false; }
    } scope{saving = true};
    // A question of an earlier save still open (its editor closed before
    // the answer) is answered no more.
    waitingSave.reset();
    activeSave = {name, replace, keepCurrent,
                  targetFolder ? std::optional<std::string>(targetFolder->getTreePath())
                               : std::nullopt};
    switch (listMode)
    {
        case kModeLibrary:
        case kModePatches:
            return savePatch(*fileName, replace, keepCurrent, targetFolder);
        case kModeModule:
            return saveModulePreset(*fileName);
        default:
            return false;
    }
}

std::optional<std::string> ModulePresetList::fileNameForSave(const std::string& name,
                                                             PresetFolder* targetFolder)
{
    // Surrounding blanks are cut before the check, so that a name typed with
    // them is saved without them rather than refused; the name of a preset
    // already there is its file's.
    if (namesPresetInSaveFolder(name, targetFolder))
        return name;
    const std::string cleaned = trimmedName(name);
    if (!isNewPresetFileName(cleaned))
        return std::nullopt;
    return sanitizeFileName(cleaned);
}

bool ModulePresetList::namesPresetInSaveFolder(const std::string& name, PresetFolder* targetFolder)
{
    if ((listMode != kModeLibrary && listMode != kModePatches) || name.empty() || name == "." ||
        name == ".." || name.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return false;
    PresetFileFolder* folder =
        targetFolder ? dynamic_cast<PresetFileFolder*>(targetFolder) : getSaveFolder();
    if (!folder)
        return false;
    const PresetFileName fileName = makePresetFileName(name, *folder, engine().getPresetFormat());
    boost::system::error_code error;
    return !fileName.path.empty() && fs::is_regular_file(fileName.path, error);
}

bool ModulePresetList::isCurrentPresetsFile(const fs::path& path)
{
    try
    {
        return currentPresetID && hasUsableDatabase() &&
               database->impl().presetIDForFile(path) == currentPresetID;
    }
    catch (const std::exception& e)
    {
        AM_STD::log("ModulePresetList::isCurrentPresetsFile: %s\n", e.what());
        return false;
    }
}

PresetFileFolder* ModulePresetList::getSaveFolder()
{
    if (!root)
        return nullptr;
    PresetFileFolder* chosen = dynamic_cast<PresetFileFolder*>(getSelectedFolder());
    if (!chosen)
        if (const auto [item, index] = findCurrentItem(); item)
            chosen = dynamic_cast<PresetFileFolder*>(
                root->findChildByPath(item->entry().dbFolderPath, true));
    if (!chosen)
        chosen = dynamic_cast<PresetFileFolder*>(folderAtPath(currentPresetFolder, true));
    if (!chosen)
        chosen = dynamic_cast<PresetFileFolder*>(getCurrentFolder());
    if (!chosen)
        chosen = dynamic_cast<PresetFileFolder*>(root->findChildByName(kUserFolder, true));
    if (!chosen)
        chosen = dynamic_cast<PresetFileFolder*>(root->findChildByName(kLocalFolder, true));
    return intoUserFolder(chosen);
}

PresetFileFolder* ModulePresetList::intoUserFolder(PresetFileFolder* chosen)
{
    auto* user =
        root ? dynamic_cast<PresetFileFolder*>(root->findChildByName(kUserFolder, true)) : nullptr;
    if (chosen && user && preference(kAlwaysSaveIntoUserFolder) && !suppressUserFolderSave &&
        !isBelowOrSame(chosen, user))
        return user;
    return chosen;
}

ModulePresetList::PresetFileName ModulePresetList::presetFileFormat(int32_t formatCode)
{
    PresetFileName result;
    switch (formatCode)
    {
        case kFormatHost:
            result.extension = engine().getPresetExtension();
            result.format = kFormatHost;
            break;
        case kFormatNks:
            result.extension = engine().getProductDescriptor().instrument ? ".nksf" : ".nksfx";
            result.format = kFormatNks;
            break;
        case kFormatRackPatch:
            result.extension = ".repatch";
            result.format = kFormatRackPatch;
            break;
        default:
            result.extension = ".qxp";
            result.format = kFormatNative;
            break;
    }
    return result;
}

ModulePresetList::PresetFileName
ModulePresetList::makePresetFileName(const std::string& name, const PresetFileFolder& folder,
                                     int32_t formatCode)
{
    PresetFileName result = presetFileFormat(formatCode);
    if (result.format == kFormatNks)
        result.path = getNksPresetFolder(name + result.extension).value_or(fs::path());
    else
        result.path = makeFilePath(folder.getDirectory(), name, result.extension);
    return result;
}

uint64_t ModulePresetList::saveNameLength()
{
    return nameLengthWithExtension(presetFileFormat(engine().getPresetFormat()).extension);
}

uint64_t ModulePresetList::nameLengthWithExtension(const std::string& extension) const
{
    if ((listMode != kModeLibrary && listMode != kModePatches) || maxNameLength == 0)
        return maxNameLength;
    // The text published is the name, the extension and its dot when the
    // extension has none (sendPresetNameToAudioMan).
    const uint64_t extensionBytes =
        extension.size() + (!extension.empty() && extension.front() != '.' ? 1 : 0);
    return maxNameLength > extensionBytes + 1 ? maxNameLength - extensionBytes : 1;
}

std::optional<fs::path> ModulePresetList::getNksPresetFolder(const std::string& fileName)
{
    const AM_LibraryProduct product = engine().getProductDescriptor();
    std::optional<fs::path> folder;
    try
    {
        folder =
            SFindDirectory(SDir_NKS, 1, product.makerName, product.productName, product.name, 0);
    }
    catch (const std::exception&)
    {
    }
    if (!folder)
    {
        AM_STD::log("AM_FileErr occurred while trying to get the NKS preset folder");
        return std::nullopt;
    }
    boost::system::error_code ec;
    const unsigned permissions = fs::status(*folder, ec).permissions();
    const std::string words = AM_FilesystemSupport::permissionsToString(permissions);
    AM_logFormatted("{} - {}", folder->string(), words);
    if ((permissions & kOwnerReadWrite) != kOwnerReadWrite)
    {
        AM_logFormatted("No permission to save in nks preset directory: '{}' - {}",
                        folder->string(), words);
        return std::nullopt;
    }
    return *folder / fileName;
}

bool ModulePresetList::resolveExistingFile(const fs::path& path, bool overwriteWithoutAsking,
                                           const char* what, bool& probe, fs::path& backup)
{
    probe = true;
    backup.clear();
    if (overwriteWithoutAsking)
        return true;
    int32_t answer = AM_PresetExists::kCancel;
    if (givenAnswer && givenAnswer->first == path)
    {
        answer = givenAnswer->second;
        givenAnswer.reset();
    }
    else
    {
        // The list alone holds the waiting save: while the answer's weak
        // reference reaches it, the list is there too.
        auto waiting = std::make_shared<WaitingSave>(
            WaitingSave{activeSave, path, {}, engine().getStateLoadCount()});
        const std::weak_ptr<WaitingSave> weak = waiting;
        answer = viewMan.askOverwritePreset(path.filename().string(),
                                            [this, weak](int32_t given)
                                            {
                                                if (const auto alive = weak.lock())
                                                    resumeSave(*alive, given);
                                            });
        if (answer == AM_PresetExists::kAnswerLater)
        {
            waitingSave = std::move(waiting);
            return false;
        }
    }
    switch (answer)
    {
        case AM_PresetExists::kBackupAndSave:
            AM_STD::log("backing up %s @ path '%s'", what, path.string().c_str());
            probe = false;
            if (!backupPresetFile(path, &backup))
            {
                viewMan.queueSimpleMessageBox(kSaveFailedHeadline, kSaveFailedMessage);
                return false;
            }
            return true;
        case AM_PresetExists::kOverwrite:
            AM_STD::log("overwriting %s @ path '%s'", what, path.string().c_str());
            probe = false;
            return true;
        default:
            return false;
    }
}

void ModulePresetList::resumeSave(const WaitingSave& answered, int32_t answer)
{
    if (waitingSave.get() != &answered || withdrawReplacedSave())
        return;
    const std::shared_ptr<WaitingSave> waiting = std::move(waitingSave);
    const SaveRequest& request = waiting->request;
    if (answer == AM_PresetExists::kBackupAndSave || answer == AM_PresetExists::kOverwrite)
    {
        PresetFolder* folder = nullptr;
        if (request.targetFolder)
            folder = root ? root->findChildByPath(*request.targetFolder, true) : nullptr;
        if (request.targetFolder && !folder)
        {
            AM_STD::log("the folder '%s' to save into is gone", request.targetFolder->c_str());
            viewMan.queueSimpleMessageBox(kSaveFailedHeadline, kSaveFailedMessage);
        }
        else
        {
            givenAnswer.emplace(waiting->asked, answer);
            saveNamed(request.name, request.replace, request.keepCurrent, folder);
            givenAnswer.reset();
        }
    }
    // A save that landed on another existing file asks again: the steps
    // wait for that answer.
    for (std::function<void()>& step : waiting->then)
        afterSave(std::move(step));
}

bool ModulePresetList::withdrawReplacedSave()
{
    if (!waitingSave || engine().getStateLoadCount() == waitingSave->stateLoads)
        return false;
    AM_STD::log("another sound was loaded while asked about '%s': the save is withdrawn",
                waitingSave->asked.string().c_str());
    waitingSave.reset();
    viewMan.withdrawOverwriteQuestion();
    viewMan.queueSimpleMessageBox(kNotSavedHeadline, kNotSavedMessage);
    return true;
}

void ModulePresetList::afterSave(std::function<void()> step)
{
    if (waitingSave)
        waitingSave->then.push_back(std::move(step));
    else if (step)
        step();
}

void ModulePresetList::restoreBackup(const fs::path& backup, const fs::path& path)
{
    if (backup.empty())
        return;
    boost::system::error_code ec;
    if (somethingAt(path) || !renameReplacing(backup, path, ec))
        AM_logFormatted("ERROR: the backup '{}' could not take the name '{}' again: {}",
                        backup.string(), path.string(), ec ? ec.message() : "the name is taken");
}

bool ModulePresetList::probeTargetFolder(const fs::path& path)
{
    if (canWriteFile(path))
        return true;
    AM_STD::log("Error occured while test writing file: '%s'", path.string().c_str());
    viewMan.queueSimpleMessageBox(kSaveFailedHeadline, kSaveFailedMessage);
    return false;
}

bool ModulePresetList::savePatch(const std::string& typedName, Replace replace, bool keepCurrent,
                                 PresetFolder* targetFolder)
{
    PresetFileFolder* folder =
        targetFolder ? dynamic_cast<PresetFileFolder*>(targetFolder) : getSaveFolder();
    if (!folder)
        return false;
    std::string name = typedName;
    PresetFileName fileName = makePresetFileName(name, *folder, engine().getPresetFormat());
    // The name typed in the other Unicode form than the file's saves over
    // that preset (asking first): the browser would show both files under
    // one name.
    if (const auto same = sameFileInOtherUnicodeForm(fileName.path))
    {
        const size_t extensionBytes = fileName.path.filename().string().size() - name.size();
        name = same->filename().string();
        name.resize(name.size() - extensionBytes);
        fileName.path = *same;
    }
    if (fileName.path.empty())
    {
        if (fileName.format == kFormatNks)
            AM_Dialog("Error", "Can't access NKS directory", {"OK"}, 4);
        return false;
    }

    const bool existed = somethingAt(fileName.path);
    bool probe = true;
    fs::path backup;
    std::optional<int64_t> existingID;
    if (existed)
    {
        const bool withoutAsking =
            replace == Replace::Always ||
            (replace == Replace::OwnFile && isCurrentPresetsFile(fileName.path));
        if (!resolveExistingFile(fileName.path, withoutAsking, "Patch", probe, backup))
            return false;
        // The entry of the very file saved over: one named in another case
        // stands for it only when no file of that spelling lies beside it.
        if (database)
            existingID = database->impl().presetIDForFile(fileName.path);
    }
    if (probe && !probeTargetFolder(fileName.path))
        return false;

    // The file's state names the new preset, so it becomes current before
    // the write. A write that fails gives the name back, since no file
    // holds the new one, and tells the musician who asked for the save; a
    // copy kept aside (a batch) is counted by its caller.
    const CurrentPreset before = currentPreset();
    const PublishedPreset published = publishedPreset();
    sendPresetFolderToAudioMan(folder);
    if (fileName.format != kFormatRackPatch && !keepCurrent)
        setCurrentPreset(name, fileName.extension, std::nullopt);
    sendPresetNameToAudioMan();

    // The state taken while this is 1 leaves out what belongs to this
    // instance only; it goes back to 0 however the save ends.
    ValueDuringScope noInstanceData(engine(), "PCore", "0Instnc");
    if (!writePatchFile(fileName.format, fileName.path, name))
    {
        restoreBackup(backup, fileName.path);
        republish(published);
        if (keepCurrent)
            return false;
        takeCurrentPreset(before);
        clearMarks();
        if (const auto [item, index] = findCurrentItem(); item)
            markItem(item, 0);
        sendMessage(AM_LibraryMessage::kMarksChanged, 0, this);
        notifyCurrentPresetChanged(true);
        viewMan.queueSimpleMessageBox(kSaveFailedHeadline, kSaveFailedMessage);
        return false;
    }
    if (fileName.format != kFormatNks)
        enterSavedPatch(*folder, fileName.path, name, fileName, existed ? existingID : std::nullopt,
                        keepCurrent);
    return true;
}

bool ModulePresetList::writePatchFile(uint32_t format, const fs::path& path,
                                      const std::string& name)
{
    switch (format)
    {
        case kFormatHost:
            clearMetaParameters();
            return writeStateFile(path, engine().getHostPresetData(path));
        case kFormatNative:
            return writeStateFile(path, engine().getStateInfo(kLibraryModule));
        case kFormatNks:
            return writeNksPreset(name, path);
        case kFormatRackPatch:
            return writeStateFile(path, engine().getRackPatch());
        default:
            return false;
    }
}

void ModulePresetList::enterSavedPatch(PresetFileFolder& folder, const fs::path& path,
                                       const std::string& name, const PresetFileName& fileName,
                                       std::optional<int64_t> existingID, bool keepCurrent)
{
    std::optional<int64_t> presetID;
    if (database)
    {
        AM_Presets::Database::Impl& impl = database->impl();
        if (existingID)
        {
            impl.rescanPresetFile(*existingID, path);
            presetID = existingID;
            // The preset saved over is the current one again, under its ID.
            if (!keepCurrent)
                setCurrentPreset(name, fileName.extension, presetID);
        }
        else
        {
            // Files whose names begin with "._" are never presets.
            if (path.filename().string().rfind("._", 0) != 0)
            {
                presetID = impl.scanFileInRoot(path, std::nullopt);
                impl.countChange();
                impl.notifyFoldersChanged(nullptr);
                impl.notifyPresetsChanged(nullptr);
            }
            if (!keepCurrent)
                setCurrentPreset(name, fileName.extension, presetID);
        }
    }
    // The saved preset lives in the folder it was written to, whatever
    // folder the browser lists (a favourites or search folder, or another
    // than the one it was redirected from): saving it again in place and
    // stepping on start there, not in the folder of the preset before.
    if (!keepCurrent)
        currentPresetFolder = folder.getTreePath();
    PresetListItem* item = findItemByPresetID(presetID.value_or(-1), true);
    PresetFolder* current = getCurrentFolder();
    if (current && isBelowOrSame(&folder, current) && &folder != getSelectedFolder() &&
        !keepCurrent && !item)
    {
        selectFolder(&folder, true);
        sendMessage(AM_LibraryMessage::kSaveFolderSelected, 0, this);
    }
    broadcastFoldersChanged();
}

bool ModulePresetList::saveModulePreset(const std::string& typedName)
{
    const std::string state = engine().getStateInfo(moduleName);
    if (state.empty())
    {
        AM_STD::log("Error can't save module preset: state empty.");
        return false;
    }
    auto* folder = dynamic_cast<PresetFileFolder*>(getSelectedFolder());
    if (!folder)
    {
        AM_STD::log("Error can't save module preset: no target folder selected.");
        return false;
    }
    fs::path path = makeFilePath(folder->getDirectory(), typedName, ".qxp");
    std::string name = typedName;
    if (const auto same = sameFileInOtherUnicodeForm(path))
    {
        path = *same;
        name = path.stem().string();
    }
    bool probe = true;
    fs::path backup;
    if (somethingAt(path) && !resolveExistingFile(path, false, "Module Patch", probe, backup))
        return false;
    if (probe && !probeTargetFolder(path))
        return false;
    if (!writeStateFile(path, state))
    {
        restoreBackup(backup, path);
        viewMan.queueSimpleMessageBox(kSaveFailedHeadline, kSaveFailedMessage);
        return false;
    }
    reselectFolder(false);
    // The file written is the module's current preset, as a loaded one is:
    // the browser finds it, and stepping goes on from its place.
    takeCurrentPreset({name, ".qxp", folder->getTreePath(), std::nullopt});
    if (nameParameterID)
        engine().setParameterText(*nameParameterID, name);
    if (PresetListItem* item = findItemByFullPath(path))
    {
        const AM_Presets::PresetEntry& entry = item->entry();
        takeCurrentPreset({entry.name, entry.extension, entry.dbFolderPath, entry.presetID});
        clearMarks();
        markItem(item, 0);
    }
    // The other browsers on these folders (the module's others, another
    // instance's) list the new file too.
    relistOtherFileLists();
    notifyCurrentPresetChanged(true);
    return true;
}

bool ModulePresetList::writeNksPreset(const std::string& name, const fs::path& path)
{
    // The state taken for the file carries no folder of this library.
    TextsEmptiedDuringScope noFolders(engine(), "PFold", "DFold");
    const std::string state = engine().getStateInfo(moduleName);
    const AM_LibraryProduct product = engine().getProductDescriptor();
    const AM_PluginDefinition* definition =
        AM_getPluginDefinitionByName(product.pluginName.c_str());
    NKS_SavedPreset preset;
    preset.name = name;
    preset.stateText = state;
    preset.pluginID = definition ? definition->pluginID : 0;
    preset.instrument = product.instrument;
    preset.pluginName = product.pluginName;
    static const NKS_DefaultMapping kNoMapping;
    static const AM_Tags::Description kNoTags;
    const AM_Tags::Description* tags = database ? &database->impl().tagModel() : &kNoTags;
    const NKS_Mapping& mapping = tags->nksMapping ? *tags->nksMapping : kNoMapping;
    return NKS_savePreset(preset, mapping, *tags, path.string());
}

void ModulePresetList::clearMetaParameters()
{
    std::vector<AM_PresetLibraryEngine::ParameterID> ids;
    for (const char* name : kMetaParameters)
        if (const auto id = engine().findParameter("PCore", name))
            ids.push_back(*id);
    if (ids.size() != std::size(kMetaParameters))
        return;
    for (const auto id : ids)
        engine().setParameterText(id, "");
}
