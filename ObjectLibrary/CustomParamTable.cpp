// The published parameter table and its cross reference with the
// publicparams file.
#include "ObjectLibrary/CustomParamTable.h"

#include "AM_Files/AM_FileView.h"
#include "AM_Files/AM_FindDirectory.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "ObjectLibrary/AM_IParameterProvider.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <cstring>
#include <string>

namespace fs = boost::filesystem;

namespace
{

// The module name of a parameter text is looked for among its first
// characters only, and so is the end of the parameter name.
constexpr int kNameSearchChars = 8;

// Copies text into a name field, cut to its room and to maxCharacters
// characters at a UTF-8 character boundary.
template <size_t N>
void copyName(char (&field)[N], const char* text, size_t maxCharacters = N - 1)
{
    // Two limits apply, bytes and characters. A display name has room for 92 bytes, enough for 23
    // characters of four bytes each; with the default argument the byte limit decides.
    const size_t length = AM_STD::utf8PrefixLength(text, N - 1, maxCharacters);
    // Clearing the whole field supplies the closing zero and leaves nothing of a longer earlier
    // name behind.
    std::memset(field, 0, N);
    if (length)
        std::memcpy(field, text, length);
}

int32_t* newTable(int32_t count)
{
    auto* table = static_cast<int32_t*>(AM_MALLOC(sizeof(int32_t) * static_cast<size_t>(count)));
    // -1 marks a published ID with no parameter, since 0 is a valid ID.
    for (int32_t k = 0; k < count; ++k)
        table[k] = -1;
    return table;
}

// Looks at indexes 0 to limit - 1 and stops at the end of the text. That stop matters: strchr also
// finds the closing zero of stops, so an end of text would otherwise count as a match.
int findWithin(const char* text, const char* stops, int limit)
{
    for (int i = 0; i < limit && text[i]; ++i)
    {
        if (std::strchr(stops, text[i]))
            return i;
    }
    return -1;
}

} // namespace

// A negative count becomes 0. The arrays still get one element each then, so no allocation has
// size zero, while the range checks against count refuse every ID.
CustomParamTable::CustomParamTable(int32_t tableCount, AM_IParameterProvider* provider)
    : count(tableCount > 0 ? tableCount : 0)
{
    const size_t n = static_cast<size_t>(count > 0 ? count : 1);
    entries = static_cast<Entry*>(AM_MALLOC(sizeof(Entry) * n));
    std::memset(static_cast<void*>(entries), 0, sizeof(Entry) * n);
    defaultTable = newTable(count > 0 ? count : 1);
    internalTable = newTable(count > 0 ? count : 1);
    for (int32_t d = 0; d < count; ++d)
    {
        Entry& entry = entries[d];
        entry.customID = -1;
        entry.defaultID = d;
        entry.defaultIDAgain = d;
        entry.internalID = -1;
        // Without a descriptor the display name stays the empty text left by the memset.
        const ParamInfo* info = provider ? provider->getParamInfo(d, true) : nullptr;
        if (info)
            copyName(entry.displayName, info->longName, kNameChars);
    }
}

CustomParamTable::~CustomParamTable()
{
    AM_FREE(entries);
    AM_FREE(defaultTable);
    AM_FREE(internalTable);
    entries = nullptr;
    defaultTable = internalTable = nullptr;
    count = 0;
}

const char* CustomParamTable::getName() const
{
    return "CustomParamTable";
}

std::string CustomParamTable::fileName(const AM_ProductNames& product)
{
    return "com." + product.makerName + "." + product.pluginName + ".publicparams.txt";
}

// A result of -1 without a log line means the published ID is in range but nothing is placed
// there.
int32_t CustomParamTable::getInternalIDFromPublished(int32_t published) const
{
    if (published < 0 || published >= count)
    {
        AM_STD::log("CustomParamTable::getInternalIDFromPublished out of bounds!");
        return -1;
    }
    return internalTable[published];
}

int32_t CustomParamTable::getDefaultIDFromPublished(int32_t published) const
{
    return published >= 0 && published < count ? defaultTable[published] : -1;
}

// Goes from published ID to default ID to entry, because a name belongs to the parameter and moves
// with it. The pointer leads into the entries and ends with the table.
const char* CustomParamTable::getDisplayName(int32_t published) const
{
    const int32_t d = getDefaultIDFromPublished(published);
    return d >= 0 ? entries[d].displayName : "";
}

// Records the placement in both directions: the entry learns its published ID, and the two tables
// learn the parameter. It checks nothing, so callers must pass a free published ID and an unplaced
// d, both in 0 to count - 1. The display name is left alone.
void CustomParamTable::place(int32_t published, int32_t d, const ParamInfo& info,
                             AM_IParameterProvider& provider)
{
    Entry& entry = entries[d];
    entry.customID = published;
    entry.defaultIDAgain = d;
    entry.internalID = static_cast<int32_t>(info.ParamID);
    const AM_ModuleInfo* module = provider.getModuleInfo(info.moduleIndex);
    char text[128];
    AM_STD::sprintv(text, "%s:%s", module ? module->shortName : "", info.shortName);
    copyName(entry.nameText, text);
    defaultTable[published] = d;
    internalTable[published] = entry.internalID;
}

// Refused lines return false and leave the tables unchanged. For a parameter with default ID 2 on
// a line numbered 5, defaultTable[5] becomes 2, entries[2].customID becomes 5 and the result is
// true.
bool CustomParamTable::placeLine(const char* line, int32_t& last, AM_IParameterFinder& finder,
                                 AM_IParameterProvider& provider)
{
    int n = 0;
    char parameterText[kLineChars + 1] = {};
    char displayName[kLineChars + 1] = {};
    if (SScanf(line, "%d:%s\"%s\" ", &n, parameterText, displayName) != 3)
        return false;
    // Compared in 64 bits: a line may carry the largest number an int holds.
    if (static_cast<int64_t>(n) != static_cast<int64_t>(last) + 1)
        AM_STD::log("WARNING(CustomParamTable::createCrossReference): Out Of order: Param %d "
                    "after %d",
                    n, last);
    // Updated even if the line is refused further down, so the order check follows the numbers as
    // written: 0, 5, 6 warns at 5 but not at 6. The warning alone does not refuse a line.
    last = n;
    if (n < 0 || n >= count)
        return false;
    // The first line that fills a published ID keeps it.
    if (internalTable[n] >= 0)
    {
        AM_STD::log("WARNING(CustomParamTable::createCrossReference): double assignemnt to Param "
                    "%d - ignored",
                    n);
        return false;
    }
    const int colon = findWithin(parameterText, ":", kNameSearchChars);
    if (colon < 0)
        return false;
    // Splits the text in place: "Osc:Tune" has its colon at index 3 and becomes "Osc" and "Tune".
    parameterText[colon] = 0;
    const char* moduleName = parameterText;
    char* parameterName = parameterText + colon + 1;
    // A space or a second colon ends the parameter name. If neither is among the first eight
    // characters, the rest of the text is used whole.
    const int end = findWithin(parameterName, " :", kNameSearchChars);
    if (end >= 0)
        parameterName[end] = 0;

    const ParamInfo* info = finder.findParameter(moduleName, parameterName);
    if (!info)
        return false;
    if ((info->flags & AM_ParamFlag::kPublished) == 0)
    {
        AM_STD::log("WARNING(CustomParamTable::createCrossReference): non-automatable parameter "
                    "%s %s can not be assigned automation slot",
                    moduleName, parameterName);
        return false;
    }
    // The spare field serves as the parameter's default published ID and so as the index of its
    // entry, which is why it is range-checked before use.
    const auto d = static_cast<int32_t>(info->spare);
    if (d < 0 || d >= count)
        return false;
    // Together with the check of the published ID above, this keeps the placement one to one: no
    // parameter sits at two IDs.
    if (entries[d].customID >= 0)
    {
        AM_STD::log("WARNING(CustomParamTable::createCrossReference): parameter %s %s is already "
                    "assigned to Param %d - ignored",
                    moduleName, parameterName, entries[d].customID);
        return false;
    }
    place(n, d, *info, provider);
    // The name from the file replaces the long name set by the constructor. Parameters placed by
    // fillGaps keep the long name.
    copyName(entries[d].displayName, displayName, kNameChars);
    return d != n;
}

// Each early return leaves the table as it was, and fillGaps then places the parameters in default
// order.
void CustomParamTable::readFile(const AM_ProductNames& product, AM_IParameterFinder& finder,
                                AM_IParameterProvider& provider, int32_t& changes)
{
    const auto folder = SFindDirectory(SDir_Support, 1, product.makerName, product.productName,
                                       product.pluginName, AM_FolderCreate);
    if (!folder)
    {
        // Every instance of a process without the data folder meets this:
        // the first one tells the user, the others the debug level.
        static std::atomic<bool> reported{false};
        AM_STD::logFirstThenDebug(
            reported,
            "Error(CustomParamTable::createCrossReference): Could not get App Support Dir.");
        return;
    }
    const std::string name = fileName(product);
    AM_STD::log("publicparams path: %s file: %s", folder->string().c_str(), name.c_str());
    const fs::path path = *folder / name;
    boost::system::error_code error;
    // A missing file is a normal case and is not logged. The error_code overload reports a failed
    // query without throwing.
    if (!fs::is_regular_file(path, error))
        return;
    const AM_FileView::Handle view = AM_FileView::mapFile(path);
    if (!view || AM_FileView::size(view) == 0)
    {
        AM_STD::log("Error(CustomParamTable::createCrossReference): Can't load Published");
        return;
    }
    AM_STD::log("LOADING CUSTOM PARAMS");
    // The copy gives the mapped bytes a closing zero. It has to outlive the cursor, which points
    // into it.
    const std::string text(AM_FileView::data(view), AM_FileView::size(view));
    AM_TextCursor cursor;
    cursor.text = text.c_str();
    char line[kLineChars + 1];
    // Starting at -1 makes 0 the expected number of the first line.
    int32_t last = -1;
    int stored;
    while ((stored = AM_STD::readLine(cursor, line, kLineChars)) > 0)
    {
        // The loop condition guarantees stored is at least 1, so the index cannot be negative.
        line[stored - 1] = 0;
        if (placeLine(line, last, finder, provider))
            ++changes;
    }
}

// Must run after readFile, or the free IDs would be taken before the file's lines are read.
// Example with count 4, where the file put parameter 2 at ID 0: IDs 1, 2 and 3 receive parameters
// 0, 1 and 3. Two of these moved, so changes grows by 2.
void CustomParamTable::fillGaps(AM_IParameterProvider& provider, int32_t& changes)
{
    // The last default ID placed here. All entries up to it are already placed, so each search can
    // start just after it.
    int32_t p = -1;
    for (int32_t j = 0; j < count; ++j)
    {
        if (defaultTable[j] >= 0)
            continue;
        int32_t d = p + 1;
        while (d < count && entries[d].customID >= 0)
            ++d;
        // No unplaced parameter is left, so this published ID stays at -1.
        if (d >= count)
            continue;
        const ParamInfo* info = provider.getParamInfo(d, true);
        if (!info)
            continue;
        entries[d].defaultID = d;
        place(j, d, *info, provider);
        p = d;
        if (d != j)
            ++changes;
    }
}

// The count it logs covers only parameters that ended up away from their default ID, from the file
// and the gaps together; 0 means the default order.
void CustomParamTable::createCrossReference(CustomParamTable* table, const AM_ProductNames& product,
                                            AM_IParameterFinder& finder,
                                            AM_IParameterProvider& provider)
{
    if (!table)
        return;
    int32_t changes = 0;
    table->readFile(product, finder, provider, changes);
    table->fillGaps(provider, changes);
    AM_STD::log("CustomParamTable::createCrossReference sorted %d automatable parameters", changes);
}
