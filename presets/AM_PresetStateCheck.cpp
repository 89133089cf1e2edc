// The soundness checks of a host state and the escaped "#pgm=" line.
#include "presets/AM_PresetStateCheck.h"

#include "presets/AM_BinaryChunk.h"
#include "presets/AM_ChunkTextCodec.h"
#include "presets/AM_MetadataReader.h"
#include "presets/AM_PresetFileType.h"
#include "presets/AM_PresetParserSupport.h"

#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace AM_Presets
{

namespace
{

// The parser's limits on the binary section (AM_PresetParser.cpp).
constexpr int32_t kMaxBinaryCount = 1000000;
constexpr size_t kMinimumScanLength = 50;

bool needsEscape(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '\\' || c == '$' || c == '/' || c == '<';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The module a "#cm=" line names, with the old names of the oscillators
// read as the reader reads them.
std::string moduleOfLine(std::string_view value)
{
    if (value == "COsc1")
        return "OSC1";
    if (value == "COsc2")
        return "OSC2";
    return std::string(value);
}

// Where the metadata block ends, as the parser finds it: after the "*/"
// that follows the last value of the block; without values, where the
// text begins after a byte-order mark (0 without one).
size_t metadataEnd(std::string_view text)
{
    const int64_t lastEnd = lastMetaValueEnd(text);
    if (lastEnd < 0)
        return AM_STD::byteOrderMarkLength(text);
    const size_t close = text.find("*/", static_cast<size_t>(lastEnd));
    return close == std::string_view::npos ? text.size() : close + 2;
}

// The line as the text reader takes it: blanks and tabs outside quotes
// dropped and a "//" comment cut off, so that a line written by hand
// ("#AM=Quintar  // mine") names what the reader will read.
std::string asReadLine(std::string_view raw)
{
    std::string line;
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        const char c = raw[i];
        if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '/')
            break;
        if (c == '\'')
            quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t'))
            continue;
        line += c;
    }
    return line;
}

// The value of every line of text, from offset on, that begins with key
// once read as the text reader reads it.
template <typename Visit>
void forEachLine(std::string_view text, size_t offset, std::string_view key, Visit visit)
{
    size_t at = offset;
    while (at < text.size())
    {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line = asReadLine(text.substr(at, end - at));
        if (line.compare(0, key.size(), key) == 0 &&
            !visit(std::string_view(line).substr(key.size())))
            return;
        at = end + 1;
    }
}

// The "name=value" lines of the text from offset on, as the state text
// reader takes them apart: comments and blanks outside quotes left out, a
// script passed over, and the text ending where the reader's text ends
// ("$$" not followed by two more "$", as in the "$$$$" line).
template <typename Visit>
void forEachAssignment(std::string_view text, size_t offset, Visit visit)
{
    std::string line;
    bool quote = false;
    auto flush = [&]()
    {
        const size_t equals = line.find('=');
        if (equals != std::string::npos && equals + 1 < line.size())
            visit(std::string_view(line).substr(0, equals),
                  std::string_view(line).substr(equals + 1));
        line.clear();
        quote = false;
    };
    auto at = [&](size_t i, char c) { return i < text.size() && text[i] == c; };
    auto skipTo = [&](size_t from, std::string_view end)
    {
        const size_t found = text.find(end, from);
        return found == std::string_view::npos ? text.size() : found + end.size() - 1;
    };
    for (size_t i = offset; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '\n' || c == '\r')
            flush();
        else if (c == '/' && at(i + 1, '/'))
        {
            const size_t end = text.find_first_of("\r\n", i);
            i = end == std::string_view::npos ? text.size() : end - 1;
        }
        else if (c == '/' && at(i + 1, '*'))
            i = skipTo(i + 2, "*/");
        else if (c == '<' && at(i + 1, '?'))
            i = skipTo(i + 2, "?>");
        else if (c == '$' && at(i + 1, '$') && !at(i + 2, '$') && !at(i + 3, '$'))
            break;
        else if (c != '$' && c != '<' && (quote || (c != ' ' && c != '\t')))
        {
            quote = c == '\'' ? !quote : quote;
            line += c;
        }
    }
    flush();
}

// Whether a line of the text sets a data block of this patch: its contents
// then lie in the binary section, which the text must carry.
bool namesDataBlock(const AM_PresetParserSupport::PatchView& patch, std::string_view text,
                    size_t offset)
{
    std::string module;
    bool found = false;
    forEachAssignment(text, offset,
                      [&](std::string_view name, std::string_view value)
                      {
                          if (name == "#cm")
                              module = moduleOfLine(value);
                          else if (!found && !module.empty())
                              if (const ParamInfo* info = patch.findParameter(module, name))
                                  found = info->isDataBlock();
                      });
    return found;
}

// Whether the parameter manager's own module holds a data block that every
// state of the whole patch stores: the core section, which the writer
// always writes, then brings the binary section with it.
bool coreStoresBlocks(AM_ParaMan& manager)
{
    const ParamInfo* table = manager.getParamsInfo();
    for (int32_t id = 0; table && id < manager.getNumParams(); ++id)
        if (table[id].moduleIndex == manager.getModuleIndex() && table[id].isDataBlock() &&
            !(table[id].flags & (AM_ParamFlag::kNeverStored | AM_ParamFlag::kInstanceSpecific)))
            return true;
    return false;
}

// What follows the text's terminating zero.
enum class AfterEnd
{
    Zeros,   // padding only
    Records, // the raw records of old writers
    Foreign  // anything else
};

// After the text's terminating zero: zero padding, or the raw records that
// old writers put at the next multiple of 4 (a chain of whole records
// followed by zeros).
AfterEnd afterEnd(const char* bytes, size_t zero, size_t size)
{
    auto zerosFrom = [&](size_t from)
    {
        for (size_t i = from; i < size; ++i)
            if (bytes[i] != 0)
                return false;
        return true;
    };
    if (zerosFrom(zero + 1))
        return AfterEnd::Zeros;
    for (size_t start = zero + 1; start <= zero + 4 && start < size; ++start)
    {
        size_t at = start;
        bool any = false;
        while (at + AM_BinaryChunk::kHeaderBytes <= size)
        {
            uint32_t header[4];
            std::memcpy(header, bytes + at, sizeof header);
            const bool swapped = header[0] == AM_BinaryChunk::kSwappedMagic;
            if (header[0] != AM_BinaryChunk::kMagic && !swapped)
                break;
            const uint32_t dataBytes = swapped ? __builtin_bswap32(header[1]) : header[1];
            if (dataBytes > size - at - AM_BinaryChunk::kHeaderBytes)
                return AfterEnd::Foreign;
            at += AM_BinaryChunk::kHeaderBytes + dataBytes;
            any = true;
        }
        if (any && zerosFrom(at))
            return AfterEnd::Records;
    }
    return AfterEnd::Foreign;
}

// Every "$$$$" section after the metadata block (where no outside text
// lives) must decode: a damaged or cut section would leave data blocks
// unset. *decoded tells whether one did.
std::string checkBinarySections(std::string_view whole, size_t from, bool* decoded)
{
    *decoded = false;
    if (whole.size() < kMinimumScanLength)
        return {};
    const size_t last = whole.size() - kMinimumScanLength;
    for (size_t at = whole.find("$$$$", from); at != std::string_view::npos && at <= last;
         at = whole.find("$$$$", at + 4))
    {
        int n = 0;
        SScanf(std::string(whole.substr(at + 4, 12)).c_str(), "%d", &n);
        if (n <= 0 || n > kMaxBinaryCount)
            return "its binary section has no valid size";
        if (!decodeBinaryText(nullptr, whole.substr(at + 4), n))
            return "its binary section does not decode";
        *decoded = true;
    }
    return {};
}

// Whether a module load would read anything: the reader takes lines only
// while their module is the selected one (by its preset name, "#cm=Osc"
// for "Osc2") or lies inside it, and ends at the first module line that
// names another. A whole patch or another module's preset, given to one
// module, would load nothing while the load seemed to succeed.
bool firstModuleFits(const AM_PresetParserSupport::PatchView& patch, std::string_view text,
                     int32_t selected)
{
    bool fits = false;
    forEachLine(text, 0, "#cm=",
                [&](std::string_view value)
                {
                    fits = patch.moduleReadInto(std::string(value), selected, -1) >= 0;
                    return false;
                });
    return fits;
}

// Whether the text has the "#Endian=" header line, which only the writer
// writes (it sets nothing when read, so hand-written text has no use for
// it). The writer ends every text it writes with a zero byte.
bool hasWriterHeader(std::string_view text, size_t offset)
{
    bool found = false;
    forEachLine(text, offset, "#Endian=",
                [&](std::string_view)
                {
                    found = true;
                    return false;
                });
    return found;
}

} // namespace

std::string checkHostState(AM_ParaMan& manager, const char* bytes, size_t size,
                           AM_StateOrigin origin)
{
    if (!bytes || size == 0)
        return "it is empty";
    const std::string_view whole(bytes, size);
    const size_t start = stateTextStart(whole);
    if (start == std::string_view::npos)
        return "its program line has no end";
    size_t zero = whole.find('\0', start);
    const bool terminated = zero != std::string_view::npos;
    if (!terminated && origin == AM_StateOrigin::host)
        return "it has no end (cut short?)";
    // A file's text without a zero ends with the file.
    if (zero == std::string_view::npos)
        zero = size;
    const AfterEnd after = afterEnd(bytes, zero, size);
    if (after == AfterEnd::Foreign)
        return "bytes follow the end of its text";
    const std::string_view text = whole.substr(start, zero - start);
    const size_t lines = metadataEnd(text);

    AM_PresetParserSupport::PatchView patch(manager);
    std::string product;
    forEachLine(text, lines, "#AM=",
                [&](std::string_view value)
                {
                    product.assign(value.substr(0, 31));
                    return false;
                });
    // Written by hand, the header lines may come before the metadata block,
    // whose values hold outside text; the reader compares the first
    // "#AM=" anywhere.
    const size_t opener = std::min(text.find("/*@Meta"), text.find("/*@meta"));
    if (product.empty() && opener != std::string_view::npos && opener < lines)
        forEachLine(text.substr(0, opener), 0, "#AM=",
                    [&](std::string_view value)
                    {
                        product.assign(value.substr(0, 31));
                        return false;
                    });
    if (product.empty())
        return "it has no product line";
    // The product's own presets and those of the products its preset lists
    // accept (an older edition's) are read as they are.
    if (!productFits(patch.productName(), product))
        return "it is a state of \"" + product + "\"";
    // A module preset names its module without the number ("#cm=Osc" for
    // "Osc2"); the reader takes the name for the selected module.
    const int32_t selected = manager.getSelectedModule();
    if (selected != 0)
    {
        if (!firstModuleFits(patch, text.substr(lines), selected))
            return "it holds no settings of this module";
    }
    else
    {
        bool known = false;
        forEachLine(text, lines, "#cm=",
                    [&](std::string_view value)
                    {
                        known = patch.findModuleIndex(moduleOfLine(value)) >= 0;
                        return !known;
                    });
        if (!known)
            return "it names no module of this patch";
    }
    bool decoded = false;
    std::string why = checkBinarySections(whole, start + lines, &decoded);
    if (!why.empty())
        return why;
    if (decoded || after == AfterEnd::Records)
        return {};
    // The state of a host is the writer's state of the whole patch, whose
    // core section's blocks bring the binary section at its end; any text
    // whose lines set data blocks needs it as well. Cut before it and given
    // its zero again, a state would reset everything after the cut.
    if ((origin == AM_StateOrigin::host && manager.getSelectedModule() == 0 &&
         coreStoresBlocks(manager)) ||
        namesDataBlock(patch, text, lines))
        return "it is cut short: its binary section is missing";
    // A file may end with its text when it was written by hand; one the
    // writer wrote that lost its zero was cut inside its lines, and loaded
    // it would leave every setting after the cut at its default (or, in a
    // module preset, as it was).
    if (!terminated && hasWriterHeader(text, lines))
        return "it is cut short: its text has no end";
    return {};
}

size_t stateTextStart(std::string_view bytes)
{
    if (bytes.substr(0, 5) != "#pgm=")
        return 0;
    const size_t end = bytes.find('\n');
    return end == std::string_view::npos ? std::string_view::npos : end + 1;
}

std::string programLine(std::string_view name, size_t maxBytes)
{
    std::string line = "#pgm=";
    for (size_t at = 0; at < name.size();)
    {
        const auto b = static_cast<unsigned char>(name[at]);
        if (needsEscape(b))
        {
            static const char kDigits[] = "0123456789ABCDEF";
            const char piece[4] = {'\\', 'x', kDigits[b >> 4], kDigits[b & 15]};
            if (line.size() + sizeof piece > maxBytes)
                break;
            line.append(piece, sizeof piece);
            ++at;
            continue;
        }
        // A character's bytes go together, so that the line never ends
        // inside one; a byte that begins no character goes alone.
        const size_t length = std::max<size_t>(AM_STD::utf8SequenceLength(name, at), 1);
        if (line.size() + length > maxBytes)
            break;
        line.append(name.substr(at, length));
        at += length;
    }
    return line;
}

std::optional<std::string> readProgramLine(const char* bytes, size_t size)
{
    if (!bytes || size < 5 || std::memcmp(bytes, "#pgm=", 5) != 0)
        return std::nullopt;
    std::string name;
    for (size_t i = 5; i < size && i - 5 < kProgramLineBytes && bytes[i] != '\n' && bytes[i];)
    {
        const int high = i + 3 < size ? hexValue(bytes[i + 2]) : -1;
        const int low = i + 3 < size ? hexValue(bytes[i + 3]) : -1;
        if (high >= 0 && low >= 0 && bytes[i] == '\\' && bytes[i + 1] == 'x')
        {
            name += static_cast<char>(high * 16 + low);
            i += 4;
            continue;
        }
        name += bytes[i++];
    }
    return name;
}

} // namespace AM_Presets
