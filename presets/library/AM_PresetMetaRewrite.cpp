// The metadata header rewrite: the header text, where the old header ends,
// and the safety copy that guards the file while its new bytes are written.
#include "presets/library/AM_PresetMetaRewrite.h"

#include "AM_Files/AM_FileView.h"
#include "AM_Files/AM_FilesystemSupport.h"
#include "AM_Files/AM_SafeWrite.h"
#include "AudioModulesFrame/foundation/AM_STD_Clock.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "presets/AM_MetadataReader.h"
#include "presets/AM_TagModel.h"
#include "presets/library/AM_LibraryFiles.h"

#include <boost/filesystem/operations.hpp>

#include <stdexcept>

namespace fs = boost::filesystem;

namespace
{

constexpr const char* kOpener = "/*@Meta\n\n";
constexpr const char* kCloser = "*/\n";

void appendTextBlock(std::string& header, const char* key, const std::string& text)
{
    if (text.empty())
        return;
    header.append(key).append(":\n'").append(AM_Parser::escapeMetaText(text)).append("'\n\n");
}

AM_MetaRewriteFiles withDefaults(AM_MetaRewriteFiles files)
{
    if (!files.remove)
        files.remove = [](const fs::path& path, boost::system::error_code& error)
        {
            fs::remove(path, error);
            return !error;
        };
    if (!files.write)
        files.write = [](const fs::path& path, std::string_view header, std::string_view body)
        {
            std::string bytes;
            bytes.reserve(header.size() + body.size());
            bytes.append(header).append(body);
            return AM_SafeWrite::writeWholeFile(path, bytes);
        };
    if (!files.now)
        files.now = &AM_STD::steadyNowNs;
    if (!files.sleepUntil)
        files.sleepUntil = &::sleepUntil;
    return files;
}

// Puts the safety copy back in the file's place (one rename, so the path
// never lacks a file). When even that fails the copy stays where it is, so
// the old bytes are still there, and the log says where.
void restoreFromBackup(const fs::path& file, const fs::path& backup)
{
    boost::system::error_code error;
    if (!renameReplacing(backup, file, error))
        AM_STD::log("Error: failed to restore preset data from '%s': %s\n", backup.string().c_str(),
                    error.message().c_str());
}

// Removes the safety copy, trying again after a pause while another process
// (an indexer, a virus scanner) still holds it; the last failure throws.
void removeBackup(const fs::path& backup, const AM_MetaRewriteFiles& files)
{
    for (int32_t attempt = 1;; ++attempt)
    {
        boost::system::error_code error;
        if (files.remove(backup, error))
            return;
        if (attempt >= kBackupRemovalAttempts)
            throw fs::filesystem_error("cannot remove the safety copy", backup, error);
        files.sleepUntil(files.now() + kBackupRemovalPauseNs);
    }
}

// The old file's bytes as the safety copy holds them (an empty file maps to
// nothing, which is an empty body, not a failure).
AM_FileView::Handle mapBackup(const fs::path& backup, std::string_view& bytes)
{
    bytes = {};
    if (fs::file_size(backup) == 0)
        return nullptr;
    AM_FileView::Handle view = AM_FileView::mapFile(backup);
    if (!view)
        throw std::runtime_error("cannot read '" + backup.string() + "'");
    bytes = std::string_view(AM_FileView::data(view), AM_FileView::size(view));
    return view;
}

} // namespace

std::string buildMetaDataHeader(const PresetMetaData& record, const AM_Tags::Description& tags)
{
    std::string header = kOpener;
    appendTextBlock(header, "Bank", record.bank);
    appendTextBlock(header, "Author", record.author);
    appendTextBlock(header, "Description", record.description);
    appendTextBlock(header, "Usage", record.usage);
    for (const AM_Tags::TagGroup& group : tags.groups)
    {
        if (group.parentID)
            continue;
        std::string texts;
        for (const AM_Tags::Tag& text : tags.tagTextsByCategory(group.tagGroupID, record))
            if (!text.name.empty())
                texts.append(texts.empty() ? "" : ", ").append(text.name);
        if (!texts.empty())
            header.append(group.name).append(":\n'").append(texts).append("'\n\n");
    }
    return header + kCloser;
}

std::optional<size_t> presetBodyOffset(std::string_view text)
{
    // A byte-order mark in front goes with the old header: the new header
    // begins the file.
    const size_t mark = AM_STD::byteOrderMarkLength(text);
    if (text.substr(mark, 7) != "/*@Meta" && text.substr(mark, 7) != "/*@meta")
        return mark;
    // The block ends where the preset parser takes it to end, so the body
    // kept is exactly what a load reads after the header: at the first "*/"
    // after the last value (a "*/" inside a value does not count), or at
    // the first one at all when the block holds no value.
    const int64_t lastValueEnd = lastMetaValueEnd(text);
    const size_t close =
        text.find("*/", lastValueEnd < 0 ? mark + 2 : static_cast<size_t>(lastValueEnd));
    if (close == std::string_view::npos)
        return std::nullopt;
    const size_t end = close + 2;
    if (text.substr(end, 2) == "\r\n")
        return end + 2;
    if (text.substr(end, 1) == "\n")
        return end + 1;
    return end;
}

bool rewritePresetMetaData(const fs::path& file, const PresetMetaData& record,
                           const AM_Tags::Description& tags, const AM_MetaRewriteFiles& given)
{
    const AM_MetaRewriteFiles files = withDefaults(given);
    // A preset linked into the library is rewritten, copied and put back
    // where its bytes lie, so the link stays a link whatever happens.
    const fs::path target = AM_SafeWrite::resolveTarget(file);
    const fs::path backup = target.string() + kRewriteBackupSuffix;
    bool backupMade = false;
    bool writeStarted = false;
    try
    {
        // A preset the user keeps read-only (or this user may not write) is
        // kept: the rename of the new bytes would replace it all the same.
        if (AM_SafeWrite::isReadOnly(file))
            throw std::runtime_error("'" + file.string() + "' is read-only");
        boost::system::error_code error;
        if (fs::exists(fs::symlink_status(backup, error)) && !files.remove(backup, error))
            throw fs::filesystem_error("cannot remove an old safety copy", backup, error);
        // A copy, not a rename: the file stays in place until the new bytes
        // replace it in one rename, and the copy is what the body is read
        // from and what comes back on a failure.
        if (!AM_FilesystemSupport::copyFile(target, backup, error))
            throw fs::filesystem_error("cannot make the safety copy", target, backup, error);
        backupMade = true;
        std::string_view bytes;
        AM_FileView::Handle view = mapBackup(backup, bytes);
        // A patch saved in the host's format is a program file under the
        // native extension: a header in front of its program header would
        // make it no program file, and no preset text either.
        if (bytes.size() >= 12 && bytes.substr(0, 4) == "CcnK" && bytes.substr(8, 4) == "FPCh")
            throw std::runtime_error("'" + file.string() +
                                     "' is a program file, which takes no metadata header");
        const std::optional<size_t> bodyAt = presetBodyOffset(bytes);
        if (!bodyAt)
            throw std::runtime_error("the metadata header of '" + file.string() +
                                     "' is not closed");
        writeStarted = true;
        if (!files.write(target, buildMetaDataHeader(record, tags), bytes.substr(*bodyAt)))
            throw std::runtime_error("cannot write '" + file.string() + "'");
    }
    catch (const std::exception& e)
    {
        AM_STD::log("Error: failed to rewrite preset data: %s\n", e.what());
        if (writeStarted)
            restoreFromBackup(target, backup);
        else if (backupMade)
        {
            // The file was never touched: the copy only goes.
            boost::system::error_code ignored;
            files.remove(backup, ignored);
        }
        return false;
    }
    catch (...)
    {
        if (backupMade)
            restoreFromBackup(target, backup);
        throw;
    }

    try
    {
        removeBackup(backup, files);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("Error: failed to cleanup after rewrite preset data: %s\n", e.what());
        restoreFromBackup(target, backup);
        return false;
    }
    catch (...)
    {
        restoreFromBackup(target, backup);
        throw;
    }
    return true;
}
