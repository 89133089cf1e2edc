// Favourites files (".vexo-fav"): the marked presets of a library written as
// JSON, so that the marks move between machines and installations, read back
// and applied by folder path, name and format.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AM_Files/AM_FileView.h"
#include "AM_Files/AM_SafeWrite.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace AM_Presets
{

namespace
{

using Json = nlohmann::json;

constexpr const char* kMarksNotStored = "The preset library could not store the marks. Another "
                                        "program may be writing to the library; try again.";

// Read through a file view, which refuses a named pipe or a device under
// the file's name at once where a stream would wait for a writer.
Json readJson(const boost::filesystem::path& path)
{
    const AM_FileView::Handle file = AM_FileView::viewOfFile(path);
    if (!file)
        throw std::runtime_error("cannot open the file");
    const char* first = AM_FileView::data(file) ? AM_FileView::data(file) : "";
    return Json::parse(first, first + AM_FileView::size(file));
}

// Whether the text is whole UTF-8 sequences only, as JSON text must be.
bool isValidUTF8(std::string_view text)
{
    for (size_t at = 0; at < text.size();)
    {
        const size_t length = AM_STD::utf8SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

// The text with each invalid byte shown as U+FFFD, for messages.
std::string displayable(const std::string& text)
{
    const std::string quoted = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

std::string withSeparator(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

} // namespace

FavouritesExportResult Database::exportFavourites(const boost::filesystem::path& path,
                                                  const std::string& manufacturer,
                                                  const std::string& mainProduct,
                                                  const std::string& subProduct,
                                                  std::optional<int32_t> mark)
{
    Impl& impl = *implementation;
    FavouritesExportResult result;
    try
    {
        Json file = {{"file_type", "favourites"},
                     {"main_product", mainProduct},
                     {"manufacturer", manufacturer},
                     {"sub_product", subProduct}};
        Json& lists = file[kFavouritesMarksMember] = Json::object();
        for (int32_t list : mark ? std::vector<int32_t>{*mark} : impl.marksFrom(1))
        {
            // A preset carries one mark, so junk may be part of the query:
            // without it the junk list itself would always come out empty.
            const PresetEntryList presets =
                impl.queryPresets(buildTagFolderQuery(list, true, std::nullopt), {});
            Json& members = lists[favouriteMarkName(list)] = Json::array();
            for (const auto& preset : presets)
            {
                const std::string dbPath = withSeparator(preset->dbFolderPath, '\\', '/');
                // A name of 8-bit text (a file of an old system, say) cannot
                // be written as JSON text: that preset alone stays out.
                if (!isValidUTF8(dbPath) || !isValidUTF8(preset->name) ||
                    !isValidUTF8(preset->extension))
                {
                    result.leftOut.push_back(displayable(dbPath) + "/" + displayable(preset->name) +
                                             displayable(preset->extension));
                    AM_logFormatted("Favourites file {}: '{}' left out, its name is no UTF-8 text",
                                    path, result.leftOut.back());
                    continue;
                }
                members.push_back({{"db_path", dbPath},
                                   {"name", preset->name},
                                   {"extension", preset->extension}});
            }
        }
        result.written = AM_SafeWrite::writeWholeFile(path, file.dump(4));
        if (!result.written)
            AM_logFormatted("ERROR: Could not open/create file at '{}'", path);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("Error writing favourties file to {} - {}", path, e.what());
        result.written = false;
    }
    return result;
}

FavouritesImportResult Database::importFavourites(const boost::filesystem::path& path,
                                                  const std::string& manufacturer,
                                                  const std::string& mainProduct,
                                                  const std::string& subProduct,
                                                  std::optional<int32_t> sourceMark,
                                                  std::optional<int32_t> targetMark, bool replace)
{
    Impl& impl = *implementation;
    FavouritesImportResult result;
    try
    {
        const Json file = readJson(path);
        const std::pair<const char*, const std::string*> identity[] = {
            {"manufacturer", &manufacturer},
            {"main_product", &mainProduct},
            {"sub_product", &subProduct}};
        const char* const labels[] = {"manufacturer", "main product", "sub product"};
        for (size_t i = 0; i < 3; ++i)
        {
            const std::string value = file.at(identity[i].first).get<std::string>();
            if (value != *identity[i].second)
            {
                FavouritesImportResult refused;
                refused.error = fmt::format("{} is {}, but expected {}.", labels[i], value,
                                            *identity[i].second);
                return refused;
            }
        }
        // Every list is read before any preset is marked: a file that fails
        // halfway (an entry without its name, say) marks nothing, and takes
        // no old mark away.
        struct Marking
        {
            int64_t presetID;
            int32_t mark;
        };
        std::vector<Marking> markings;
        const auto lists = file.find(kFavouritesMarksMember);
        for (int32_t source : sourceMark ? std::vector<int32_t>{*sourceMark} : impl.marksFrom(0))
        {
            if (lists == file.end() || !lists->is_object() ||
                !lists->contains(favouriteMarkName(source)))
                continue;
            const int32_t target = targetMark.value_or(source);
            if (target < 0 || target >= impl.favouritesCount())
            {
                AM_logFormatted("Error: mark {} does not exist. Can not apply list '{}'.", target,
                                favouriteMarkName(source));
                continue;
            }
            result.marksFound.push_back(source);
            for (const Json& entry : lists->at(favouriteMarkName(source)))
            {
                const std::string dbPath = entry.at("db_path").get<std::string>();
                const std::string name = entry.at("name").get<std::string>();
                const std::string extension = entry.at("extension").get<std::string>();
                const std::string folder = withSeparator(dbPath, '/', '\\');
                std::optional<int64_t> id = impl.findPresetID(name, extension, folder);
                // A file written where names take the other Unicode form
                // names the preset this library holds in its own form.
                if (const std::string other = otherUnicodeForm(name); !id && !other.empty())
                    id = impl.findPresetID(other, extension, folder);
                if (!id)
                {
                    AM_logFormatted("Error: file '{}/{}{}' not found. Can not apply {}.", dbPath,
                                    name, extension, favouriteMarkName(target));
                    ++result.notFound;
                }
                else
                    markings.push_back({*id, target});
            }
        }
        // The old marks go and the file's are set in one transaction: a
        // library that cannot store a mark (another program writing to it
        // longer than the wait) keeps the marks it had, every one.
        FavouritesImportResult applied = result;
        const auto apply = [&]
        {
            // A file that holds none of the lists replaces nothing: it
            // would only take the old marks away.
            if (replace && !result.marksFound.empty())
                removeTagsEverywhere(targetMark ? std::optional(std::vector<int32_t>{*targetMark})
                                                : std::nullopt);
            for (const Marking& marking : markings)
            {
                if (impl.favouriteMark(marking.presetID) == marking.mark)
                    ++applied.alreadyMarked;
                else if (impl.setFavouriteMark(marking.presetID, marking.mark))
                    ++applied.newlyMarked;
                else
                    throw std::runtime_error("a mark was not stored");
            }
        };
        bool stored = false;
        try
        {
            stored = impl.runTransaction(
                apply, Impl::FailureReport::afterRollback,
                [&path](const std::exception& e)
                { AM_logFormatted("favourites file '{}' not applied: {}", path, e.what()); });
        }
        catch (const AM_Sqlite::sqlite_exception& e)
        {
            AM_logFormatted("favourites file '{}' not applied: {}", path, e.what());
        }
        if (!stored)
        {
            FavouritesImportResult refused;
            refused.error = kMarksNotStored;
            return refused;
        }
        result = applied;
    }
    catch (const std::exception& e)
    {
        FavouritesImportResult failed;
        failed.error =
            fmt::format("Error reading favourites file {} - {}", path.string(), e.what());
        return failed;
    }
    return result;
}

FavouritesFileContents Database::readFavouritesFile(const boost::filesystem::path& path)
{
    return readFavouritesFileContents(path.string());
}

} // namespace AM_Presets
