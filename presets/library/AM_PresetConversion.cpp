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
#include "presets/library/AM_PresetNames.h"
#include "presets/library/PresetFileFolder.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <set>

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
    std::string name;
    fs::path target;
};

} // namespace

void ModulePresetList::convertPresets(const std::vector<const PresetListItem*>& chosen)
{
    if (chosen.empty() || !root)
        return;
    const int32_t format = engine().getPresetFormat();
    // What reverting at the end goes back to: the sound of "Presets" with
    // the library's current preset, its folder and entry included (found
    // again by its name alone, it could be a preset of that name in the
    // folder converted).
    const std::string state = engine().getStateInfo(kLibraryModule);
    ModulePresetList* library =
        moduleName == kLibraryModule ? this : viewMan.findPresetList(kLibraryModule);
    const std::optional<CurrentPreset> before =
        library ? std::optional(library->currentPreset()) : std::nullopt;
    // Each preset once: one chosen twice would be written twice, the second
    // time under a new name.
    std::vector<int64_t> ids;
    for (const PresetListItem* item : chosen)
        if (item && std::find(ids.begin(), ids.end(), item->entry().presetID) == ids.end())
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

    // Two chosen presets that would write one file (one name in two
    // formats, or one name in two folders for NKS, whose files all go into
    // one folder) must not overwrite each other: the later one takes the
    // next name that no earlier one of this run writes. A file that is
    // there already is the question's business.
    std::vector<Conversion> planned;
    std::set<fs::path> claimed;
    const auto isClaimed = [&](const fs::path& path) { return claimed.count(path) != 0; };
    std::vector<Conversion> existing;
    std::string extension;
    for (const int64_t id : ids)
    {
        PresetFileFolder* folder = nullptr;
        const PresetListItem* item = find(id, folder);
        if (!item)
            continue;
        // The target is checked under the name the save writes it under: a
        // name with a blank in front (" Init", to list it first) is saved
        // without it, where another preset's file may be. A name no file may
        // have stays as it is, for the save to refuse it.
        std::string name = fileNameForSave(item->entry().name, folder).value_or(item->entry().name);
        PresetFileName target = makePresetFileName(name, *folder, format);
        extension = target.extension;
        if (target.path.empty())
        {
            // NOLINTNEXTLINE(bugprone-unused-raii): the box shows and closes in the constructor
            AM_Dialog("Error", "Can't access NKS directory", {"OK"}, kErrorStyle);
            return;
        }
        if (isClaimed(target.path))
        {
            name = fileStemOf(makeGenerationalName(target.path.parent_path(), name, maxNameLength,
                                                   target.extension, isClaimed));
            target = makePresetFileName(name, *folder, format);
        }
        // The save writes over a file whose name is this one in the other
        // Unicode form, under that file's name: so is it checked.
        if (const auto same = sameFileInOtherUnicodeForm(target.path))
        {
            const size_t extensionBytes = target.path.filename().string().size() - name.size();
            name = same->filename().string();
            name.resize(name.size() - extensionBytes);
            target.path = *same;
        }
        claimed.insert(target.path);
        planned.push_back({id, name, target.path});
        if (somethingAt(target.path))
            existing.push_back(planned.back());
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
            std::erase_if(planned,
                          [&](const Conversion& c)
                          {
                              return std::any_of(existing.begin(), existing.end(),
                                                 [&c](const Conversion& e)
                                                 { return e.presetID == c.presetID; });
                          });
    }

    int32_t saved = 0;
    int32_t failed = 0;
    for (const Conversion& conversion : planned)
    {
        PresetFileFolder* folder = nullptr;
        const PresetListItem* item = find(conversion.presetID, folder);
        if (!item)
            continue;
        // A preset that does not load is not converted: the save would write
        // the sound that was there before under its name.
        if (!loadPreset(item->getFullPath()))
            continue;
        if (savePreset(conversion.name, true, true, folder))
            ++saved;
        else
            ++failed;
    }

    engine().setStateInfo(state.data(), state.size(), kLibraryModule);
    if (library && before)
        library->restoreCurrentPreset(before->name, before->extension, before->folder, before->id);
    viewMan.setStateChanged();
    sendModuleMessage(AM_LibraryMessage::kPresetsChanged, 0);
    sendModuleMessage(AM_LibraryMessage::kCurrentPresetChanged, 0);
    if (format == kNksFormat && saved > 0)
        viewMan.queueSimpleMessageBox(
            "Preset Conversion",
            fmt::sprintf("%d presets saved as %s. Please go to preferences in your NKS host and "
                         "Rescan the %s preset directory.",
                         saved, extension, productName));
    // A save that keeps the current preset shows no box of its own: the
    // musician learns here that files are missing.
    if (failed > 0)
        viewMan.queueSimpleMessageBox("Preset Conversion",
                                      fmt::format("{} of {} presets could not be saved as {}.",
                                                  failed, saved + failed, extension));
    announcePresetsChanged();
    if (PresetFolder* current = folderAtPath(currentFolderPath, false))
        setCurrentFolder(current);
}
