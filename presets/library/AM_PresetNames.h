// Names the preset library gives files and folders: names typed by the user
// with their blanks cut off, the check of a new preset's name, and the next
// free generation of a name.
//
// Thread: any; nothing here keeps state.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The text without white space at both ends: that of the C locale, and the
// spaces of other scripts (U+00A0, the full-width U+3000 and their kin).
std::string trimmedName(const std::string& text);

// Whether a name typed for a new preset (trimmed) may name its file: a
// valid file name that does not begin with "._", the mark of the companion
// files that no library lists, scans or enters in its database; a preset
// saved under such a name would be written and never shown.
bool isNewPresetFileName(const std::string& name);

// The path's file name with each backslash written as a blank: a name the
// library's folder paths (which take a backslash for their separator) and
// a zip's entry names can carry. "a\b" gives "a b".
std::string nameWithoutBackslashes(const boost::filesystem::path& path);

// The file of the folder whose name is the path's file name in another
// Unicode form (composed where the path's is decomposed, or the other way
// round), so that a name typed in either form finds the preset saved in
// the other. None when the name is plain ASCII, when the path itself
// exists, or when the folder holds no such file.
std::optional<boost::filesystem::path>
sameFileInOtherUnicodeForm(const boost::filesystem::path& path);

// The first free folder/(name + counter + extension): a name that ends in a
// blank and digits continues that counter with its zero-fill, any other name
// goes on with " 2", " 3", ...; the name is shortened from its end, by whole
// characters, so that name and counter stay below maxNameLength bytes (as
// the library counts its name lengths). A maximum of 0 means
// no limit. A name is free when nothing is at its path, or, when taken is
// given, when taken says so.
boost::filesystem::path
makeGenerationalName(const boost::filesystem::path& folder, const std::string& name,
                     uint64_t maxNameLength, const std::string& extension,
                     const std::function<bool(const boost::filesystem::path&)>& taken = {});

// The text of a box about the items an action failed for, short enough for
// the box to show whole: "2 of 5 presets could not be copied: 'A', 'B'."
// and the reason on a line of its own; at most four names, the rest counted.
std::string failedItemsText(const std::vector<std::string>& names, size_t tried,
                            const char* singular, const char* plural, const std::string& action,
                            const std::string& reason);
