// Inserts and look-ups of tag definition rows (tables tagGroups and tags).
// The names carry no schema, so they reach the tags database both on its own
// connection and on the preset database connection that attaches it.
//
// Thread: any (the connection serializes).
#pragma once

#include "presetdb/AM_Sqlite.h"
#include "presets/AM_TagModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace AM_Tags
{

// Inserts one group (NULL parent when absent, NULL alt when empty). SQLite
// errors pass to the caller.
void insertTagGroup(const AM_Sqlite::Connection& connection, int64_t tagGroupID,
                    const std::string& name, uint32_t mode, std::optional<int64_t> parentID,
                    const std::string& alt);
// Inserts one tag (NULL alt when empty). An SQLite error (a taken ID) is
// logged "sqlite error:..." and the caller goes on.
void insertTag(const AM_Sqlite::Connection& connection, int64_t tagID, const std::string& name,
               int64_t tagGroupID, const std::string& alt);
// The group of that name and parent (or without parent); when none and a
// model is given, the model's group whose alternative names hold the name.
// SQLite errors are logged and give none.
std::optional<int64_t> findTagGroupID(const AM_Sqlite::Connection& connection,
                                      const Description* model, const std::string& name,
                                      std::optional<int64_t> parentID);
// The tag of that name in the group (-1 when its ID is NULL), or none.
// SQLite errors pass to the caller.
std::optional<int64_t> findTagID(const AM_Sqlite::Connection& connection, const std::string& name,
                                 int64_t tagGroupID);

} // namespace AM_Tags
