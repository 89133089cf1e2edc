// From a preset's metadata block to the sound info of its NKS file.
#include "presets/NKS_PresetConverter.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "presets/NKS_Taxonomy.h"

#include <algorithm>
#include <cstdint>

namespace
{

// The metadata values the converter reads; the texts unescaped.
struct MetaValues
{
    std::string bank;
    std::string author;
    std::string comment;
    std::vector<NKS_CategoryPair> categories;
    std::vector<std::string> features;
    std::vector<std::string> characters;
};

std::vector<std::string> listValue(std::string_view key, std::string_view text)
{
    return AM_STD::trimAll(AM_STD::split(NKS_PresetConverter::getMetaValue(key, text), ','), true);
}

MetaValues readMetaValues(std::string_view text)
{
    MetaValues values;
    // The bank and the author lose their escapes as the description does:
    // the NKS browser shows them as this library's browser does.
    values.bank = NKS_PresetConverter::getMetaValue("Bank:", text);
    NKS_PresetConverter::unescapeText(values.bank);
    values.author = NKS_PresetConverter::getMetaValue("Author:", text);
    NKS_PresetConverter::unescapeText(values.author);
    std::string description = NKS_PresetConverter::getMetaValue("Description:", text);
    AM_STD::log("description %s", description.c_str());
    NKS_PresetConverter::unescapeText(description);
    values.comment = description;
    std::string usage = NKS_PresetConverter::getMetaValue("Usage:", text);
    AM_STD::log("usage %s", usage.c_str());
    NKS_PresetConverter::unescapeText(usage);
    if (!values.comment.empty())
        values.comment += "\n\n";
    values.comment += usage;
    NKS_PresetConverter::normalizeLineEnds(values.comment);
    const std::string categories = NKS_PresetConverter::getMetaValue("Categories:", text);
    if (categories.empty())
        AM_STD::log("ALERT! NKS Preset Without Categories");
    else
        values.categories = NKS_PresetConverter::parseCategories(categories);
    values.features = listValue("Features:", text);
    values.characters = listValue("Character:", text);
    return values;
}

// Sorted by bytes, without duplicates, without what the taxonomy rejects.
template <typename T, typename Known>
void sortUniqueKnown(std::vector<T>& list, Known known)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    list.erase(std::remove_if(list.begin(), list.end(), [&](const T& e) { return !known(e); }),
               list.end());
}

std::vector<NKS_TypePair> collectTypes(const NKS_Mapping& mapping, const MetaValues& meta,
                                       const AM_Tags::Description& tags)
{
    std::vector<NKS_TypePair> types = mapping.getPredefinedTypes();
    for (const NKS_CategoryPair& category : meta.categories)
    {
        const std::vector<NKS_TypePair> mapped =
            mapping.getTypes(category, meta.features, meta.characters, tags);
        types.insert(types.end(), mapped.begin(), mapped.end());
    }
    sortUniqueKnown(
        types, [&](const NKS_TypePair& t)
        { return NKS_isKnownTypePair(t.first, t.second, tags.nksKind, tags.nksVersion); });
    if (types.empty())
        types.emplace_back("Synth Misc", "");
    return types;
}

std::vector<std::string> collectModes(const NKS_Mapping& mapping, const MetaValues& meta,
                                      const AM_Tags::Description& tags)
{
    std::vector<std::string> modes = mapping.getPredefinedModes();
    const auto append = [&](const std::vector<std::string>& more)
    { modes.insert(modes.end(), more.begin(), more.end()); };
    for (const std::string& feature : meta.features)
        append(mapping.getFeatureModes(feature, meta.categories, meta.characters, tags));
    for (const NKS_CategoryPair& category : meta.categories)
        append(mapping.getCategoryModes(category, meta.features, meta.characters, tags));
    for (const std::string& character : meta.characters)
        append(mapping.getCharacterModes(character, meta.categories, meta.characters, tags));
    sortUniqueKnown(modes, [&](const std::string& mode)
                    { return NKS_isKnownType(mode, tags.nksKind, tags.nksVersion); });
    return modes;
}

bool recordIsValid(const NKS_PresetRecord& record)
{
    const size_t banks = record.bankChain.size();
    return !record.name.empty() && !record.vendor.empty() &&
           (record.deviceType == "INST" || record.deviceType == "FX") && banks >= 1 &&
           banks <= static_cast<size_t>(NKS_Data::kMaxBankChainEntries) &&
           !record.bankChain.front().empty();
}

// The quote that ends a value opened before from: the first one after an
// even number of backslashes, since a value may end in an escaped
// backslash (C:\ is written 'C:\\').
size_t closingQuote(std::string_view text, size_t from)
{
    size_t backslashes = 0;
    for (size_t p = from; p < text.size(); ++p)
    {
        if (text[p] == '\'' && backslashes % 2 == 0)
            return p;
        backslashes = text[p] == '\\' ? backslashes + 1 : 0;
    }
    return std::string_view::npos;
}

// Where the quoted value (or, with comments, the "//" comment) that begins
// at p ends: its closing quote (or its line end); p itself when none begins
// there, npos when it never ends.
size_t endOfValueOrComment(std::string_view text, size_t p, bool comments)
{
    if (text[p] == '\'')
        return closingQuote(text, p + 1);
    if (comments && text.compare(p, 2, "//") == 0)
        return text.find('\n', p);
    return p;
}

// Where key first stands from block on, outside the quoted values and the
// "//" comments of the metadata block: a description may hold a key's text
// ("Usage: pads") that is no key. The values are followed from the "/*"
// before block, so that a value opened before a marker that stands in the
// block is told from the keys after it; the block ends at a "*/" after
// block.
size_t findKey(std::string_view key, std::string_view text, size_t block)
{
    const size_t opener = text.rfind("/*", block);
    for (size_t p = opener == std::string_view::npos ? block : opener; p < text.size(); ++p)
    {
        const bool inBlock = p >= block;
        if (inBlock && text.compare(p, key.size(), key) == 0)
            return p;
        if (inBlock && text.compare(p, 2, "*/") == 0)
            return std::string_view::npos;
        p = endOfValueOrComment(text, p, inBlock);
        if (p == std::string_view::npos)
            return p;
    }
    return std::string_view::npos;
}

// Whether the marker at `at` begins the metadata block: not when it stands in
// a quoted value or a "//" comment of a block opened before it (an author's
// mail address at "metasound.com"), nor after the end of one.
bool marksBlock(std::string_view text, size_t at)
{
    const size_t opener = text.rfind("/*", at);
    if (opener == std::string_view::npos)
        return true;
    for (size_t p = opener + 2; p < at; ++p)
    {
        if (text.compare(p, 2, "*/") == 0)
            return false;
        p = endOfValueOrComment(text, p, true);
        if (p == std::string_view::npos || p > at)
            return false;
    }
    return true;
}

// The first occurrence of marker that begins the block, or npos.
size_t findBlock(std::string_view text, std::string_view marker)
{
    for (size_t at = text.find(marker); at != std::string_view::npos;
         at = text.find(marker, at + 1))
        if (marksBlock(text, at))
            return at;
    return std::string_view::npos;
}

} // namespace

std::string NKS_PresetConverter::getMetaValue(std::string_view key, std::string_view text)
{
    // Keys are looked for from the block on: a marker found in a value would
    // hide the keys before it.
    size_t block = findBlock(text, "@meta");
    if (block == std::string_view::npos)
        block = findBlock(text, "@Meta");
    if (block == std::string_view::npos)
        return {};
    const size_t found = findKey(key, text, block);
    if (found == std::string_view::npos)
        return {};
    size_t p = found + key.size();
    while (p < text.size())
    {
        const auto byte = static_cast<uint8_t>(text[p]);
        if (!((byte >= 1 && byte <= 32) || byte >= 128))
            break;
        ++p;
    }
    if (p >= text.size() || text[p] != '\'')
        return {};
    const size_t begin = ++p;
    const size_t end = closingQuote(text, begin);
    if (end == std::string_view::npos)
        return {};
    return std::string(text.substr(begin, end - begin));
}

void NKS_PresetConverter::unescapeText(std::string& text)
{
    // One pass from the left, so that an escaped backslash never begins the
    // next escape ("C:\\readme" is C:\readme). The writer holds a line
    // break as \r\n: that pair (or \n\r) gives one line feed, as \r or \n
    // alone does; \t gives a tab, any other escape the byte after the
    // backslash.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\\' || i + 1 == text.size())
        {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'r' || next == 'n')
        {
            out += '\n';
            const char partner = next == 'r' ? 'n' : 'r';
            if (i + 2 < text.size() && text[i + 1] == '\\' && text[i + 2] == partner)
                i += 2;
        }
        else
            out += next == 't' ? '\t' : next;
    }
    text = out;
}

void NKS_PresetConverter::normalizeLineEnds(std::string& text)
{
    const std::string original = text;
    for (size_t i = 0; i < original.size(); ++i)
    {
        if (original[i] != '\r')
            continue;
        const bool beforeLineFeed = i + 1 < original.size() && original[i + 1] == '\n';
        const bool afterLineFeed = i > 0 && original[i - 1] == '\n';
        if (!beforeLineFeed && !afterLineFeed)
            text[i] = '\n';
    }
}

std::vector<NKS_CategoryPair> NKS_PresetConverter::parseCategories(const std::string& value)
{
    std::vector<NKS_CategoryPair> pairs;
    for (const std::string& piece : AM_STD::trimAll(AM_STD::split(value, ','), false))
    {
        const std::vector<std::string> parts = AM_STD::trimAll(AM_STD::split(piece, ':'), false);
        if (parts.empty())
            continue;
        pairs.emplace_back(parts[0], parts.size() > 1 ? parts[1] : std::string());
    }
    return pairs;
}

bool NKS_PresetConverter::convert(NKS_Data* data, NKS_PresetRecord record,
                                  const NKS_Mapping& mapping, const char* text, size_t length,
                                  const AM_Tags::Description& tags)
{
    if (!data)
    {
        AM_STD::log("NKS_PresetConverter error, NKS_DATA pointer is NULL)");
        return false;
    }
    const std::string_view view = text ? std::string_view(text, length) : std::string_view();
    const MetaValues meta = readMetaValues(view);
    if (!meta.bank.empty())
        record.bankChain.push_back(meta.bank);
    const std::vector<NKS_TypePair> types = collectTypes(mapping, meta, tags);
    const std::vector<std::string> modes = collectModes(mapping, meta, tags);
    if (!recordIsValid(record))
        return false;

    using Info = SoundInfoChunkProperty;
    data->setSoundInfoString(&Info::name(), record.name);
    data->setSoundInfoString(&Info::vendor(), record.vendor);
    data->setSoundInfoString(&Info::deviceType(), record.deviceType);
    for (const std::string& entry : record.bankChain)
    {
        if (entry.empty())
            break;
        data->addBankChainEntry(entry);
    }
    if (!meta.author.empty())
        data->setSoundInfoString(&Info::author(), meta.author);
    if (!meta.comment.empty())
        data->setSoundInfoString(&Info::comment(), meta.comment);
    for (const NKS_TypePair& type : types)
    {
        if (type.second.empty())
            data->addType(type.first);
        else
            data->addType(type.first, type.second);
    }
    for (const std::string& mode : modes)
        data->addMode(mode);
    data->setRawData(view.data(), static_cast<uint32_t>(view.size()));
    return true;
}
