// Reading one preset's metadata block into its scan entry: author, usage,
// description and bank, and the tags of the definition categories.
#include "presetdb/AM_PresetScan.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "presetdb/AM_PresetRecords.h"
#include "presetdb/AM_TagRows.h"

#include <algorithm>
#include <stdexcept>

namespace AM_Presets
{

namespace
{

// A tag of the group whose name, cut to its ASCII letters and digits, is
// the text: a tag list saved while only those counted as word characters
// names "Évolving Bass" as "volving Bass". Null for a text that is not such
// a cut name.
const AM_Tags::Tag* tagOfAsciiTrimmedName(const AM_Tags::Description& model, int64_t groupID,
                                          const std::string& text)
{
    if (text.empty() || AM_Parser::asciiTrimmedItem(text) != text)
        return nullptr;
    for (const AM_Tags::TagGroup& group : model.groups)
        if (group.tagGroupID == groupID)
        {
            for (const AM_Tags::Tag& tag : group.tags)
                if (tag.name != text && AM_Parser::asciiTrimmedItem(tag.name) == text)
                    return &tag;
            break;
        }
    return nullptr;
}

} // namespace

PresetParseDelegate::PresetParseDelegate(const AM_Sqlite::Connection& connection,
                                         const AM_Tags::Description& model, ScanEntry& entry,
                                         DropCounts dropped)
    : connection(connection), model(model), entry(entry), dropped(std::move(dropped))
{
}

void PresetParseDelegate::number(int32_t)
{
    throw std::runtime_error("favourties can't be defined in presets");
}

void PresetParseDelegate::key(std::string_view name)
{
    listSet = false;
    categoryFound = false;
    if (name == "Author")
        kind = kAuthor;
    else if (name == "Usage")
        kind = kUsage;
    else if (name == "Description")
        kind = kDescription;
    else if (name == "Bank")
        kind = kBank;
    else
    {
        kind = kTags;
        const std::string text(name);
        category = AM_Tags::findTagGroupID(connection, &model, text, std::nullopt);
        categoryFound = category.has_value();
        if (!categoryFound)
            AM_STD::log("error: tag-category %s not in definition file!\n", text.c_str());
    }
}

void PresetParseDelegate::group(std::string_view key, std::string_view name,
                                std::optional<std::string_view>)
{
    const std::string categoryName(key);
    const std::string listName(name);
    const std::optional<int64_t> top =
        AM_Tags::findTagGroupID(connection, &model, categoryName, std::nullopt);
    if (!top)
        AM_STD::log("error: tag list has not tag-category with name %s requested by %s\n",
                    categoryName.c_str(), listName.c_str());
    else if (top != category)
        throw std::runtime_error("error: tag list category set to different category");
    listSet = false;
    if (!category)
        return;
    list = AM_Tags::findTagGroupID(connection, &model, listName, category);
    // Another system may have saved the name composed or decomposed.
    if (const std::string other = otherUnicodeForm(listName); !list && !other.empty())
        list = AM_Tags::findTagGroupID(connection, &model, other, category);
    // A tags database built while only ASCII letters and digits counted as
    // word characters holds the name cut to them; a list saved from one
    // names a group so.
    if (const std::string cut(AM_Parser::asciiTrimmedItem(listName));
        !list && !cut.empty() && cut != listName)
        list = AM_Tags::findTagGroupID(connection, &model, cut, category);
    if (!list && !listName.empty() && AM_Parser::asciiTrimmedItem(listName) == listName)
        for (const AM_Tags::TagGroup& candidate : model.groups)
            if (candidate.parentID == category && candidate.name != listName &&
                AM_Parser::asciiTrimmedItem(candidate.name) == listName)
            {
                list = candidate.tagGroupID;
                break;
            }
    listSet = list.has_value();
}

void PresetParseDelegate::value(std::string_view key, std::string_view listName,
                                std::string_view text, std::optional<std::string_view>,
                                int32_t codePage)
{
    const std::string converted = AM_STD::unescapeString(AM_STD::codePageToUTF8(text, codePage));
    switch (kind)
    {
        case kAuthor:
            if (converted == "[no Author]")
            {
                AM_STD::log("[unknown] author name found.");
                entry.author.clear();
            }
            else
                entry.author = converted;
            break;
        case kUsage:
            entry.usage = converted;
            break;
        case kDescription:
            entry.description = converted;
            break;
        case kBank:
            if (converted == "[no Bank]")
            {
                AM_STD::log("[no bank] bank name found.");
                entry.bank.clear();
            }
            else
                entry.bank = converted;
            break;
        case kTags:
            addTagValue(key, listName, converted);
            break;
        default:
            throw std::runtime_error("no tag type set");
    }
}

void PresetParseDelegate::addTagValue(std::string_view key, std::string_view listName,
                                      const std::string& text)
{
    if (!listSet && !categoryFound)
        return;
    const int64_t groupID = listSet ? *list : *category;
    std::string fullText(key);
    fullText += ":";
    if (!listName.empty())
        fullText.append(listName).append(":");
    fullText += text;
    // The tag of that name or alternative name in the group.
    const auto find = [&](const std::string& name) -> std::optional<int64_t>
    {
        if (const std::optional<int64_t> id = AM_Tags::findTagID(connection, name, groupID))
            return id;
        for (const AM_Tags::TagGroup& candidate : model.groups)
            if (candidate.tagGroupID == groupID)
            {
                if (const AM_Tags::Tag* tag = candidate.findTagByAlias(name, AM_Tags::sameName))
                    return tag->tagID;
                break;
            }
        return std::nullopt;
    };
    if (const std::optional<int64_t> id = find(text))
    {
        addTag(*id, fullText);
        return;
    }
    // Another system may have saved the name composed or decomposed.
    if (const std::string other = otherUnicodeForm(text); !other.empty())
        if (const std::optional<int64_t> id = find(other))
        {
            addTag(*id, fullText);
            return;
        }
    // A tags database built while only ASCII letters and digits counted as
    // word characters holds the name cut to them.
    if (const std::string cut(AM_Parser::asciiTrimmedItem(text)); !cut.empty() && cut != text)
        if (const std::optional<int64_t> id = AM_Tags::findTagID(connection, cut, groupID))
        {
            addTag(*id, fullText);
            return;
        }
    if (const AM_Tags::Tag* tag = tagOfAsciiTrimmedName(model, groupID, text))
    {
        addTag(tag->tagID, fullText);
        return;
    }
    if (dropped)
        dropped(fullText);
}

void PresetParseDelegate::addTag(int64_t tagID, const std::string& fullText)
{
    if (std::find(entry.tags.begin(), entry.tags.end(), tagID) != entry.tags.end())
    {
        AM_logFormatted("Tag '{}' found twice in meta data of '{}/{}'. Will merge tags in "
                        "database.",
                        fullText, entry.folder, entry.path.filename().string());
        return;
    }
    entry.tags.push_back(tagID);
}

} // namespace AM_Presets
