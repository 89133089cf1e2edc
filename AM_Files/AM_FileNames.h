// File names: free-name searches, paths with extensions, the check and
// repair of user-typed names, and thread names for debuggers.
#pragma once

#include <boost/filesystem/path.hpp>

#include <pthread.h>

#include <functional>
#include <optional>
#include <string>

namespace AM_STD
{

// Thread: any. The first free path of folder/name, then folder/naming(c)
// for c = start, start + 1, ... (a path whose status cannot be read counts
// as free). The search gives up when the counter reaches 10,000, a free
// candidate at that counter included: it logs "ERROR[AM_STD::uniquePath(
// folder,name)]: too many files '...'" and gives nothing. Never throws.
std::optional<boost::filesystem::path> uniquePath(const boost::filesystem::path& folder,
                                                  const std::string& name,
                                                  const std::function<std::string(int)>& naming,
                                                  int start);

// What a maximum length counts: UTF-8 characters, or the bytes of the text.
enum class LengthUnit
{
    Characters,
    Bytes
};

// Thread: any. The first free folder/(numbered name + extension). A name
// ending in a blank and digits continues from that number with the digits'
// zero-fill ("Bass 07" tries "Bass 07", "Bass 08", ...); other names go on
// with " 2" ("Bass" tries "Bass 2"). A candidate is kept shorter than
// maxLength (counted in unit) by shortening the name, always by whole UTF-8
// characters. When the number alone reaches maxLength the candidate is the
// number alone; the search always ends. A candidate is free when nothing is
// at it, or, when taken is given, when taken says so.
boost::filesystem::path
nextNumberedPath(const boost::filesystem::path& folder, const std::string& name, int maxLength,
                 const std::string& extension,
                 const std::function<bool(const boost::filesystem::path&)>& taken = {},
                 LengthUnit unit = LengthUnit::Characters);

} // namespace AM_STD

// folder/(name + extension), with a "." put before an extension that does
// not start with one (an empty extension gives a name ending in ".").
boost::filesystem::path makeFilePath(const boost::filesystem::path& folder, const std::string& name,
                                     const std::string& extension);

// Whether user-typed text may be used as a file or folder name: valid UTF-8
// without the characters " % * / : < = > ? \ |, without control characters,
// not empty, not "." or "..", and not ending in a blank or a dot.
bool isValidFileName(const std::string& name);

// The text with each forbidden or control character (and each invalid UTF-8
// byte) replaced by a blank, and trailing blanks and dots removed. Empty when
// nothing usable is left ("", ".", ".." and the like): callers treat an empty
// result as no name.
std::string sanitizeFileName(const std::string& name);

// Thread: any. Names a thread for debuggers and process lists: the system
// keeps the first 15 bytes; the full name goes to the log.
void SetThreadName(pthread_t thread, const char* name);
