// Writing the metadata header of a native preset file anew from the preset
// database's record while everything after the old header stays byte for
// byte, through a ".bkp" safety copy of the old file that takes the file's
// place again whenever the rewrite fails.
//
// Thread: user interface. No lock is taken: no other writer may touch the
// same preset file meanwhile.
#pragma once

#include "presets/AM_PresetMetaData.h"

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace AM_Tags
{
struct Description;
}

// The file operations of a rewrite that can fail halfway. Each empty member
// uses the real one; tests put in failing ones.
struct AM_MetaRewriteFiles
{
    // Removes the file; false with the error set when it could not.
    std::function<bool(const boost::filesystem::path&, boost::system::error_code&)> remove;
    // Writes the new file (header, then body) in place of the old one; false
    // when it failed.
    std::function<bool(const boost::filesystem::path&, std::string_view header,
                       std::string_view body)>
        write;
    // The steady clock in nanoseconds, and the wait until a moment of it.
    std::function<int64_t()> now;
    std::function<void(int64_t)> sleepUntil;
};

// How often and how long apart the safety copy's removal is tried.
constexpr int32_t kBackupRemovalAttempts = 100;
constexpr int64_t kBackupRemovalPauseNs = 100'000'000;
// What the safety copy's name adds to the file's whole name.
constexpr const char* kRewriteBackupSuffix = ".bkp";

// The header as written: the opener, the bank, author, description and
// usage blocks that are not empty (escaped), one block per top-level tag
// group the preset has tags in (names as they are), and the closing line.
std::string buildMetaDataHeader(const PresetMetaData& record, const AM_Tags::Description& tags);

// Where the body of a preset text begins, a byte-order mark in front not
// counted as body: after the mark (0 without one) for a text that does not
// open with a metadata block, else after the "*/" that closes the block for the
// preset parser and the one line end ("\n" or "\r\n") that follows it, when
// one does. None for a text whose block never closes.
std::optional<size_t> presetBodyOffset(std::string_view text);

// Gives the file the header of the record and keeps its old body. True when
// the file now holds both and no safety copy is left; false for a read-only
// file, which is left as it is, and after a failure
// that the log reports ("Error: failed to rewrite preset data: %s", "Error:
// failed to cleanup after rewrite preset data: %s"), the old file then being
// back in place. Exceptions other than standard ones pass on after the old
// file was put back.
bool rewritePresetMetaData(const boost::filesystem::path& file, const PresetMetaData& record,
                           const AM_Tags::Description& tags, const AM_MetaRewriteFiles& files = {});
