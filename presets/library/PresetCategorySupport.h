// What the category folders of the patch library share: their owner list
// while its database may be read or changed, the current folder as a query
// restriction, counting and listing through the database with bound texts,
// telling every list of the database, icons and the drop answers.
//
// Thread: user interface.
#pragma once

#include "AM_Files/AM_DragDrop.h"
#include "presetdb/AM_PresetDatabase.h"
#include "presets/library/PresetFolder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ModulePresetList;

// Metadata field codes of the author and bank folders, of the texts a
// preset's header holds besides them, and of a preset name.
constexpr int32_t kAuthorFieldCode = 1;
constexpr int32_t kDescriptionFieldCode = 2;
constexpr int32_t kUsageFieldCode = 3;
constexpr int32_t kNameFieldCode = 4;
constexpr int32_t kBankFieldCode = 7;

// The first tag ID of the tag definition (below are the marks), and the
// highest one a drop onto "[no Tags]" removes.
constexpr int64_t kFirstDefinedTagID = 10000;
constexpr int64_t kHighestTagID = 2147483647;

// The drop effect mask the category folders choose from when they label a
// drop (16), the masks of a tag drop (48 or 32), of an import (1), and the
// drag effects of favourite folders (5).
constexpr uint32_t kLabelMoveMask = AM_DragDrop::Effect::kLabelMove;
constexpr uint32_t kTagDropMask = AM_DragDrop::Effect::kLabelMove | AM_DragDrop::Effect::kLabelCopy;
constexpr uint32_t kImportMask = AM_DragDrop::Effect::kAny;
constexpr uint32_t kFavouriteDragEffects = AM_DragDrop::Effect::kAny | AM_DragDrop::Effect::kCopy;

// The owner list while its database is usable (state 6, 3 or 2), or ready
// (state 6); else null.
ModulePresetList* usableListOf(const PresetFolder& folder);
ModulePresetList* readyListOf(const PresetFolder& folder);

// The list's current-folder path as the restriction of a query; none for
// the whole library (an empty path or "/") and for a current folder that
// holds no files.
std::optional<std::string> currentFolderRestriction(const ModulePresetList& list);

// The log line of a failed query, with the error text for "%s".
inline constexpr const char* kQueryErrorFormat = "sqlite error:%s\n";

// Runs a count query with the texts bound in order; 0, with the log line,
// when it fails.
uint32_t countPresetsWith(ModulePresetList& list, const std::string& sql,
                          const std::vector<std::string>& params = {},
                          const char* errorFormat = kQueryErrorFormat);
// Runs a list query with the texts bound in order; the records, in natural
// order of their names, as items of the folder. Empty, with the log line,
// when it fails.
PresetListItems listPresetsWith(ModulePresetList& list, const std::string& sql,
                                const std::vector<std::string>& params, PresetFolder* owner,
                                const char* errorFormat = kQueryErrorFormat);

// Calls the function on every listener of the database, in order of
// registration, on a copy of the list (a listener may leave while told).
void tellEveryList(AM_Presets::Database& db,
                   const std::function<void(AM_Presets::DatabaseUpdatesDelegate&)>& tell);

// The skin graphic of that name when wanted, else null.
AM_Graphic* iconNamed(AM_PresetLibraryViewMan& viewMan, bool wanted, const char* name);

// Chooses the drop effect from the mask with the swap flag set, as every
// category folder does; the chosen effect.
uint32_t chooseLabelledEffect(AM_DragDrop::ReceiverResponse& response,
                              AM_DragDrop::Session& session, uint32_t mask);
// The effect the last drop check chose and left in the session.
uint32_t checkedDropEffect(const AM_DragDrop::Session& session);
