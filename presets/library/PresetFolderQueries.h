// The SQL texts with which the database-backed folders of the preset tree
// count and list their presets: a count and a list for a condition, a count
// for a tag or favourite folder, and the presets whose names occur more than
// once. Only text is made here; the folders run it through the database.
//
// A condition is inserted as it stands, so callers build it from constant
// column names, parameters and escaped literals, never from raw user text.
//
// Thread: any. Nothing here keeps state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The number of the condition's presets (joined rows), junk left out unless
// showJunk, inside the folder and every folder below it when one is given.
std::string buildConditionCountQuery(const std::string& condition, bool showJunk,
                                     std::optional<std::string> dbFolderPath);
// The five listing columns of the same presets, each with its mark.
std::string buildConditionListQuery(const std::string& condition, bool showJunk,
                                    std::optional<std::string> dbFolderPath);
// The number of presets that carry the tag (inside the folder when given),
// junk left out unless includeJunk.
std::string buildTagFolderCountQuery(uint64_t tagID, bool includeJunk,
                                     std::optional<std::string> dbFolderPath);
// The presets (inside the folder when given) whose name occurs more than
// once anywhere in the library, by name without regard to case.
std::string buildDuplicateNameQuery(std::optional<std::string> dbFolderPath);
