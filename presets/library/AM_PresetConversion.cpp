// Batch conversion of the marked presets into the editor's current preset
// format: every target is checked first and one question covers the ones
// that exist; each preset is then loaded into the engine and saved again
// beside its source (NKS: into the NKS preset folder), and the engine, the
// current preset and the current folder are given back what they had.
#include "presets/library/ModulePresetList.h"

#include "AM_Files/AM_Dialog.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/AM_LibraryFiles.h"
#include "presets/library/AM_PresetCopyEngine.h"
#include "presets/library/PresetFileFolder.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>

namespace fs = boost::filesystem;

namespace
{

using namespace AM_ExistingTargets;

constexpr int32_t kNksFormat = 3;
// The box with the error icon.
constexpr int kErrorStyle = 4;

// What one chosen preset is converted from and into.
struct Conversion
{
    int64_t presetID = 0;
    fs::path target;
};

} // namespace

void ModulePresetList::convertPresets(const std::vector<const PresetListItem*>& chosen)
{
    if (chosen.empty() || !root)
        return;
    const int32_t format = engine().getPresetFormat();
    // What reverting at the end goes back to: the sound of "Presets" with
    // the current preset's name and extension.
    const std::string state = engine().getStateInfo(kLibraryModule);
    const std::string stateName = currentName;
    const std::string stateExtension = currentExtension;
    std::vector<int64_t> ids;
    for (const PresetListItem* item : chosen)
        if (item)
            ids.push_back(item->entry().presetID);
    const std::string remembered = selectedFolderPath;
    const auto keepSelection = [&]
    {
        if (!sameTreePath(selectedFolderPath, remembered))
            if (PresetFolder* folder = folderAtPath(remembered, false))
                selectFolder(folder, true);
    };
    // The item of the ID in the remembered folder and the file folder of its
    // directory; null when either is gone.
    const auto find = [&](int64_t id, PresetFileFolder*& folder) -> PresetListItem*
    {
        keepSelection();
        PresetListItem* item = findItemByPresetID(id, false);
        folder = item ? dynamic_cast<PresetFileFolder*>(
                            root->findFileFolderByDirectory(item->entry().folderPath))
                      : nullptr;
        return folder ? item : nullptr;
    };

    std::vector<Conversion> existing;
    std::string extension;
    for (const int64_t id : ids)
    {
        PresetFileFolder* folder = nullptr;
        const PresetListItem* item = find(id, folder);
        if (!item)
            continue;
        const PresetFileName target = makePresetFileName(item->entry().name, *folder, format);
        extension = target.extension;
        if (target.path.empty())
        {
            // NOLINTNEXTLINE(bugprone-unused-raii): the box shows and closes in the constructor
            AM_Dialog("Error", "Can't access NKS directory", {"OK"}, kErrorStyle);
            return;
        }
        if (somethingAt(target.path))
            existing.push_back({id, target.path});
    }

    if (!existing.empty())
    {
        const bool one = existing.size() == 1;
        const fs::path& last = existing.back().target;
        const std::string title = one ? fmt::format("{} already exists.", last.filename().string())
                                      : fmt::format("{} presets already exists.", existing.size());
        const std::string text =
            one ? fmt::format("preset '{}' already exists at '{}'.", last.filename().string(),
                              last.parent_path().string())
                : fmt::format("{} of {} presets already exists.", existing.size(), ids.size());
        std::vector<std::string> options{kReplace, kSkip, kCancel};
        if (existing.size() == ids.size())
            options = {kReplace, kCancel};
        const std::string answer = AM_Dialog::ask(title, text, kQuestion, options, kPlainStyle);
        if (answer != kReplace && answer != kSkip)
            return;
        if (answer == kSkip)
            std::erase_if(ids,
                          [&](int64_t id)
                          {
                              return std::any_of(existing.begin(), existing.end(),
                                                 [id](const Conversion& c)
                                                 { return c.presetID == id; });
                          });
    }

    int32_t saved = 0;
    for (const int64_t id : ids)
    {
        PresetFileFolder* folder = nullptr;
        const PresetListItem* item = find(id, folder);
        if (!item)
            continue;
        // The load and the save list the folder again: the item goes.
        const std::string name = item->entry().name;
        // A preset that does not load is not converted: the save would write
        // the sound that was there before under its name.
        if (!loadPreset(item->getFullPath()))
            continue;
        if (savePreset(name, true, true, folder))
            ++saved;
    }

    engine().setStateInfo(state.data(), state.size(), kLibraryModule);
    ModulePresetList* library =
        moduleName == kLibraryModule ? this : viewMan.findPresetList(kLibraryModule);
    if (library)
        library->setCurrentPreset(stateName, stateExtension, std::nullopt);
    viewMan.setStateChanged();
    sendModuleMessage(AM_LibraryMessage::kPresetsChanged, 0);
    sendModuleMessage(AM_LibraryMessage::kCurrentPresetChanged, 0);
    if (format == kNksFormat && saved > 0)
        viewMan.queueSimpleMessageBox(
            "Preset Conversion",
            fmt::sprintf("%d presets saved as %s. Please go to preferences in your NKS host and "
                         "Rescan the %s preset directory.",
                         saved, extension, productName));
    announcePresetsChanged();
    if (PresetFolder* current = folderAtPath(currentFolderPath, false))
        setCurrentFolder(current);
}
