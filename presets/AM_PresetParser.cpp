// The preset text parser: metadata, the binary section, then the lines of
// the text with their keys, module sections and parameter values, and the
// end steps (defaults, notification, guard check).
#include "presets/AM_PresetParser.h"

#include "presets/AM_BinaryChunk.h"
#include "presets/AM_ChunkTextCodec.h"
#include "presets/AM_MetadataReader.h"
#include "presets/AM_PresetParserSupport.h"
#include "presets/AM_PresetStateCheck.h"
#include "presets/AM_PresetWriter.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_ParamKeyWords.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_ScriptMachine.h"

#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace
{

using namespace AM_PresetParserSupport;

constexpr int32_t kLineBytes = 255;
constexpr int32_t kLineKeep = 250;
constexpr int32_t kMaxBinaryCount = 1000000;
constexpr int32_t kMinimumScanLength = 50;
constexpr char kGuard[] = "DEADBEEF_HERE";
constexpr size_t kGuardBytes = sizeof kGuard;
// A module preset still sets the hidden parameters; other loads leave every
// never-stored one alone. Locked and instance parameters keep their values
// unless the host restores a project (mode 1).
constexpr uint32_t kExcludeModulePreset = AM_ParamFlag::kNotStored;
constexpr uint32_t kExcludeOrdinary = AM_ParamFlag::kNeverStored;
constexpr uint32_t kLockedOrInstance = AM_ParamFlag::kLocked | AM_ParamFlag::kInstanceSpecific;

// The script machine of one preset text: its variables are logged and it
// is released when the text has been read, or when reading it fails.
struct MachineRelease
{
    void operator()(AM_ScriptMachine* machine) const
    {
        AM_ScriptVariables::dump(machine);
        AM_ScriptMachine::destroy(machine);
    }
};
using ScriptMachine = std::unique_ptr<AM_ScriptMachine, MachineRelease>;

// A data block's size in bytes from its maximum; 0 when it has none.
uint32_t blockBytesOf(const ParamInfo& info)
{
    const float bytes = info.maxValue;
    if (!(bytes > 0.0f))
        return 0;
    return bytes >= 4.0e9f ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

enum class Defaults
{
    Undecided,
    On,
    Off
};

class TextReader
{
public:
    TextReader(AM_PresetLoader& loader, AM_ParaMan& manager, const char* text, int32_t size,
               int32_t mode, int32_t level)
        : loader(loader), manager(manager), patch(manager), text(text), size(size), mode(mode),
          level(level)
    {
    }

    void run();

private:
    void readMetadata();
    // One metadata value at offset with length into the manager's buffer:
    // unescaped where the writer escapes, cut to the buffer (the bank to 127
    // bytes, UTF-8 not inside a character), then converted to UTF-8 from
    // the text's code page.
    void storeMetadata(AM_ParaMan::Metadata which, int32_t offset, int32_t length,
                       int32_t codePage);
    void checkProduct(std::string_view product);
    void findBinarySection();
    void skipProgramLine();
    void readLines();
    bool readOneLine();
    bool skipComment();
    void runScript();
    void processLine(std::string_view name, std::string_view value);
    // A "#" line of the header: false for a name that is none of them (it is
    // then read as a parameter of the current module).
    bool headerLine(std::string_view name, std::string_view value);
    // "#nm" and "#nv": the size of a source table (0 declares nothing).
    void declareSourceTable(SourceTable& table, std::string_view name, std::string_view value);
    // "#defaults": whether parameters the text leaves out get their defaults.
    void setDefaults(std::string_view value);
    void selectModule(std::string_view name);
    void lockParameter(std::string_view value);
    void readParameter(std::string_view name, std::string_view value);
    std::optional<int32_t> readInteger(int32_t id, const ParamInfo& info,
                                       const std::string& valueText);
    void readBlock(int32_t id, const ParamInfo& info, const std::string& valueText);
    bool readReference(std::string_view value, float* newValue, bool* always);
    bool developerLine(std::string_view name, std::string_view value);
    void setPending(bool on);
    void finish();
    void checkGuard();

    AM_PresetLoader& loader;
    AM_ParaMan& manager;
    PatchView patch;
    const char* text;
    int32_t size;
    int32_t mode;
    int32_t level;

    Defaults defaults = Defaults::Undecided;
    int32_t currentModule = -1;
    int32_t lastMatch = -1;
    int32_t lineCounter = 1;
    int32_t position = 0;
    int32_t linesStart = 0;
    bool endOfText = false;
    bool stopLines = false;
    char line[kLineBytes + 1] = {};
    int32_t lineLength = 0;
    int32_t equalsAt = -1;
    bool quote = false;
    SourceTable sources;
    SourceTable secondSources;
    uint32_t patchVersion = 0;
    int32_t revision = -1;
    uint8_t* records = nullptr;
    size_t recordBytes = 0;
    size_t decodedBytes = 0;
    bool decoded = false;
    bool metaFound[AM_ParaMan::kMetadataCount] = {};
    std::vector<uint8_t> pending;
    ScriptMachine scripts;
    float sampleRate = 44100.0f;
};

// ---------------------------------------------------------------- metadata

// A line break is held as CR LF and written as two escapes; a cut to a
// buffer's limit can fall between them. The lone CR left at the end would
// come back as a whole CR LF (and be cut again) on every save and load, so
// it is dropped.
void dropLoneCarriageReturn(char* text)
{
    const size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\r')
        text[length - 1] = 0;
}

void TextReader::readMetadata()
{
    static const struct
    {
        const char* key;
        AM_ParaMan::Metadata which;
    } kKeys[] = {{"Bank:", AM_ParaMan::kBank},
                 {"Author:", AM_ParaMan::kAuthor},
                 {"Description:", AM_ParaMan::kDescription},
                 {"Usage:", AM_ParaMan::kUsage},
                 {"Categories:", AM_ParaMan::kCategories},
                 {"Features:", AM_ParaMan::kFeatures},
                 {"Character:", AM_ParaMan::kCharacter}};
    const std::string_view view(text, static_cast<size_t>(size));
    // The block follows a "#pgm=" line; the name in that line is the
    // program's, never metadata.
    const size_t start = AM_Presets::stateTextStart(view);
    const std::string_view block =
        start == std::string_view::npos ? std::string_view() : view.substr(start);
    // A byte-order mark in front of the block says that its bytes are UTF-8,
    // whatever the case of the opener after it.
    const size_t mark = AM_STD::byteOrderMarkLength(block);
    int32_t codePage = AM_Parser::kCodePageNone;
    if (block.substr(mark, 7) == "/*@meta" && mark == 0)
        codePage = AM_Parser::kCodePageWindows1252;
    else if (block.substr(mark, 7) == "/*@meta" || block.substr(mark, 7) == "/*@Meta")
        codePage = AM_Parser::kCodePageUtf8;

    int32_t offsets[AM_ParaMan::kMetadataCount] = {};
    int32_t lengths[AM_ParaMan::kMetadataCount] = {};
    // A key with its quoted value, empty ('') or not.
    bool present[AM_ParaMan::kMetadataCount] = {};
    int32_t lastEnd = -1;
    for (const auto& entry : kKeys)
    {
        int32_t offset = 0;
        const int32_t length = findMetaValue(entry.key, block, &offset);
        present[entry.which] = offset > 0;
        if (length > 0)
            offset += static_cast<int32_t>(start);
        offsets[entry.which] = offset;
        lengths[entry.which] = length;
        if (length > 0)
        {
            metaFound[entry.which] = true;
            if (offset + length > lastEnd)
                lastEnd = offset + length;
        }
    }
    if (manager.getSelectedModule() == 0)
    {
        // One byte more than each value for its terminator; a Windows-1252
        // text takes up to three bytes a character once it is UTF-8.
        const int32_t grow = codePage == AM_Parser::kCodePageWindows1252 ? 3 : 1;
        manager.setMetadataSizes(
            lengths[AM_ParaMan::kAuthor] + 1, lengths[AM_ParaMan::kDescription] * grow + 1,
            lengths[AM_ParaMan::kUsage] * grow + 1, lengths[AM_ParaMan::kCategories] * grow + 1,
            lengths[AM_ParaMan::kFeatures] * grow + 1, lengths[AM_ParaMan::kCharacter] * grow + 1,
            128);
        // A field the text lacks is kept here; the end of the load empties
        // it when the text resets what it does not name.
        for (int32_t which = 0; which < AM_ParaMan::kMetadataCount; ++which)
            if (present[which])
                storeMetadata(static_cast<AM_ParaMan::Metadata>(which), offsets[which],
                              lengths[which], codePage);
    }
    if (lastEnd >= 0)
    {
        const size_t close = view.find("*/", static_cast<size_t>(lastEnd));
        position = close == std::string_view::npos ? size : static_cast<int32_t>(close + 2);
    }
    else
    {
        // Without metadata the lines begin the text, after a byte-order
        // mark, which would otherwise be read as part of the first name.
        position = static_cast<int32_t>(AM_STD::byteOrderMarkLength(view));
    }
}

void TextReader::storeMetadata(AM_ParaMan::Metadata which, int32_t offset, int32_t length,
                               int32_t codePage)
{
    char* buffer = manager.getMetadata(which);
    const int32_t capacity = manager.getMetadataCapacity(which);
    if (!buffer || capacity <= 0)
        return;
    buffer[0] = 0;
    if (length <= 0)
        return;
    // Only the four texts the writer escapes are unescaped (the tag lists
    // are written as they are), and before the bank is cut to its 127
    // bytes: cutting the escaped form would shorten a bank that fits every
    // time it is saved and read.
    std::string value(text + offset, static_cast<size_t>(length));
    const bool escaped = which == AM_ParaMan::kBank || which == AM_ParaMan::kAuthor ||
                         which == AM_ParaMan::kDescription || which == AM_ParaMan::kUsage;
    if (escaped)
    {
        AM_STD::unescapeInPlace(value.data());
        value.resize(std::strlen(value.c_str()));
    }
    size_t copy = value.size();
    if (which == AM_ParaMan::kBank && copy > 127)
        copy = 127;
    if (copy > static_cast<size_t>(capacity - 1))
        copy = static_cast<size_t>(capacity - 1);
    // Only Windows-1252 bytes are single characters; any other block is
    // UTF-8, and the cut steps back to the start of a character.
    if (copy < value.size() && codePage != AM_Parser::kCodePageWindows1252)
        while (copy > 0 && (static_cast<unsigned char>(value[copy]) & 0xC0) == 0x80)
            --copy;
    std::memcpy(buffer, value.data(), copy);
    buffer[copy] = 0;
    if (codePage != AM_Parser::kCodePageUtf8)
    {
        if (which == AM_ParaMan::kBank || which == AM_ParaMan::kAuthor)
            convertToUtf8Limited(buffer, capacity < 128 ? capacity : 128, codePage);
        else if (which == AM_ParaMan::kDescription || which == AM_ParaMan::kUsage ||
                 codePage == AM_Parser::kCodePageWindows1252)
        {
            // Whole, in the room sized for them: the description and usage
            // grow as in a UTF-8 block, and the tag lists are converted too,
            // as the writer puts them in its UTF-8 block as they are.
            convertToUtf8Limited(buffer, capacity, codePage);
        }
    }
    if (escaped)
        dropLoneCarriageReturn(buffer);
}

void TextReader::checkProduct(std::string_view product)
{
    if (manager.getSelectedModule() != 0)
        return;
    // The product's own texts carry its preset name ("#AM=Quintar"); texts
    // that carry the product name itself are its own too.
    const char* own = patch.productName();
    if (product != own && product != AM_PresetWriter::presetProductName(own))
    {
        const std::string name(product.substr(0, 31));
        AM_STD::log("seeking for a PresetAdapter for '%s'", name.c_str());
    }
}

// ---------------------------------------------------------- binary section

void TextReader::findBinarySection()
{
    std::vector<uint8_t>& buffer = loader.decodeBuffer(level);
    const std::string_view view(text, static_cast<size_t>(size));
    if (size >= kMinimumScanLength)
    {
        const size_t last = static_cast<size_t>(size - kMinimumScanLength);
        size_t at = view.find("$$$$");
        while (at != std::string_view::npos && at <= last)
        {
            int n = 0;
            SScanf(text + at + 4, "%d", &n);
            if (n <= 0)
                AM_STD::log("couldn't determine max size of compressed binary chunk.../n");
            else if (n > kMaxBinaryCount)
                AM_STD::log("Horribly big number for binary chunk: %d/n", n);
            else
            {
                const std::string_view encoded = view.substr(at + 4);
                int32_t produced = 0;
                // Checked first, so a later section that fails leaves the
                // records of an earlier one intact.
                if (decodeBinaryText(nullptr, encoded, n, &produced))
                {
                    buffer.assign(static_cast<size_t>(n) + kGuardBytes, 0);
                    std::memcpy(buffer.data() + n, kGuard, kGuardBytes);
                    produced = 0;
                    if (decodeBinaryText(buffer.data(), encoded, n, &produced))
                    {
                        records = buffer.data();
                        recordBytes = static_cast<size_t>(produced);
                        decodedBytes = static_cast<size_t>(n);
                        decoded = true;
                    }
                }
            }
            at = view.find("$$$$", at + 4);
        }
    }
    if (decoded)
        return;
    // The raw form: records right after the terminating zero, at the first
    // multiple of 4 counted from where the lines start. Used only when one
    // record header fits before the end of the given size.
    const size_t zero = view.find('\0');
    if (zero == std::string_view::npos)
        return;
    size_t offset = zero + 1 - static_cast<size_t>(linesStart);
    offset = static_cast<size_t>(linesStart) + ((offset + 3) & ~size_t{3});
    if (offset + AM_BinaryChunk::kHeaderBytes > static_cast<size_t>(size))
        return;
    buffer.assign(text + offset, text + size);
    records = buffer.data();
    recordBytes = buffer.size();
}

// ---------------------------------------------------------------- the lines

// A leading "#pgm=" line names the program and sets nothing. Read as a
// line, a name that was not escaped ("Cash $$ Pad", "Lead <?x") would end
// the text, run a script or open a comment there, and the state would load
// as nothing; so the lines begin after it. A metadata block read before
// has taken the position past it already.
void TextReader::skipProgramLine()
{
    if (position != 0)
        return;
    const size_t start =
        AM_Presets::stateTextStart(std::string_view(text, static_cast<size_t>(size)));
    if (start == 0 || start == std::string_view::npos)
        return;
    position = static_cast<int32_t>(start);
    ++lineCounter;
}

void TextReader::readLines()
{
    while (position < size && !endOfText && !stopLines)
    {
        if (!readOneLine())
            break;
        line[lineLength] = 0;
        if (equalsAt >= 0)
        {
            const std::string_view name(line, static_cast<size_t>(equalsAt));
            const std::string_view value(line + equalsAt + 1,
                                         static_cast<size_t>(lineLength - equalsAt - 1));
            if (!value.empty())
                processLine(name, value);
        }
    }
}

// After a "/": passes over a "//" comment (up to its line end, which stays)
// or a "/* */" comment; false when neither follows.
bool TextReader::skipComment()
{
    if (position < size && text[position] == '/')
    {
        while (position < size && text[position] && text[position] != '\n' &&
               text[position] != '\r')
            ++position;
        return true;
    }
    if (position >= size || text[position] != '*')
        return false;
    ++position;
    while (position < size && text[position] &&
           !(text[position] == '*' && position + 1 < size && text[position + 1] == '/'))
    {
        if (text[position] == '\n')
            ++lineCounter;
        ++position;
    }
    if (position < size && text[position] == '*')
        position += 2;
    return true;
}

// At the "?" of "<?": compiles and runs the script that follows with the
// text's one machine (made for its first script), and moves past what the
// script consumed, its "?>" included. The scripts of one text share their
// variables and functions.
void TextReader::runScript()
{
    AM_STD::log("start Compile in line %d\n", lineCounter);
    if (!scripts)
        scripts.reset(AM_ScriptMachine::create(manager.getKeyWords()));
    ++position;
    const int32_t left = size - position;
    int32_t used =
        AM_ScriptMachine::compileAndRun(scripts.get(), text + position, lineCounter, left);
    used = used < 0 ? 0 : (used > left ? left : used);
    lineCounter = static_cast<int32_t>(scripts->line);
    position += used;
}

// Reads one line into the line buffer; false when nothing was read.
bool TextReader::readOneLine()
{
    lineLength = 0;
    equalsAt = -1;
    quote = false;
    bool any = false;
    while (position < size)
    {
        char c = text[position++];
        any = true;
        if (lineLength > kLineKeep)
            c = '\n';
        switch (c)
        {
            case 0:
                endOfText = true;
                return true;
            case '\n':
                ++lineCounter;
                return true;
            case '\r':
                return true;
            case ' ':
            case '\t':
                if (quote)
                    line[lineLength++] = c;
                break;
            case '\'':
                line[lineLength++] = c;
                quote = !quote;
                break;
            case '=':
                // The separator takes its place in the line like any
                // character.
                if (equalsAt < 0)
                {
                    equalsAt = lineLength;
                    line[lineLength++] = 0;
                }
                else
                    line[lineLength++] = c;
                break;
            case '/':
                if (!skipComment())
                    line[lineLength++] = c;
                break;
            case '<':
                if (position < size && text[position] == '?')
                    runScript();
                break;
            case '$':
            {
                auto dollarAt = [&](int32_t p) { return p < size && text[p] == '$'; };
                if (dollarAt(position) && !dollarAt(position + 1) && !dollarAt(position + 2))
                {
                    endOfText = true;
                    return true;
                }
                break;
            }
            default:
                line[lineLength++] = c;
                break;
        }
    }
    return any;
}

void TextReader::processLine(std::string_view name, std::string_view value)
{
    if (!name.empty() && name[0] == '#' && headerLine(name, value))
        return;
    if (currentModule >= 0)
        readParameter(name, value);
}

bool TextReader::headerLine(std::string_view name, std::string_view value)
{
    if (name == "#AM")
    {
        const std::string product(value);
        AM_STD::log("Preset from '%s'", product.c_str());
        checkProduct(value);
    }
    else if (name == "#nm" || name == "#nv")
        declareSourceTable(name == "#nm" ? sources : secondSources, name, value);
    else if (name == "#ms")
        sources.add(patch.findSourceIndex(value, false));
    else if (name == "#mv")
        secondSources.add(patch.findSourceIndex(value, true));
    else if (name == "#defaults")
        setDefaults(value);
    else if (name == "#Vers")
    {
        unsigned version = 0;
        SScanf(std::string(value).c_str(), "%X", &version);
        if (version != 0)
            patchVersion = version;
    }
    else if (name == "#patchname")
    {
        if (value == "no" || value == "yes")
            patch.setCoreValue("PName", value == "yes" ? 1.0f : 0.0f, sampleRate);
    }
    else if (name == "#lock")
    {
        if (mode == 1)
            lockParameter(value);
    }
    else if (name == "#cm")
        selectModule(value);
    else
        return false;
    return true;
}

void TextReader::declareSourceTable(SourceTable& table, std::string_view name,
                                    std::string_view value)
{
    int32_t n = 0;
    const NumberRead read = readWholeNumber(value, &n);
    if (n == 0 && read != NumberRead::Refused)
        return;
    if (read == NumberRead::Refused || n < 0 || n > AM_PresetLoader::kMaxSourceTable)
    {
        AM_STD::log("ignoring %s=%d: source table size out of range", std::string(name).c_str(), n);
        return;
    }
    table.declare(n);
}

void TextReader::setDefaults(std::string_view value)
{
    if (value == "no")
    {
        if (defaults == Defaults::On)
            setPending(false);
        defaults = Defaults::Off;
    }
    else if (value == "yes")
    {
        if (defaults != Defaults::On)
            setPending(true);
        defaults = Defaults::On;
    }
}

void TextReader::selectModule(std::string_view name)
{
    std::string wanted(name);
    const int32_t selected = manager.getSelectedModule();
    if (selected == 0)
    {
        if (defaults == Defaults::Undecided)
        {
            defaults = Defaults::On;
            setPending(true);
        }
        if (wanted == "COsc1")
            wanted = "OSC1";
        else if (wanted == "COsc2")
            wanted = "OSC2";
        currentModule = patch.findModuleIndex(wanted);
        return;
    }
    // A module preset that names a module outside the selected one ends.
    currentModule = patch.moduleReadInto(wanted, selected, currentModule);
    if (currentModule < 0)
        stopLines = true;
}

void TextReader::lockParameter(std::string_view value)
{
    std::string moduleName;
    std::string parameterName;
    if (!splitReference(value, &moduleName, &parameterName))
        return;
    ParamInfo* info = patch.findParameter(moduleName, parameterName);
    if (!info)
    {
        // Only this line is skipped: a stale lock must not cost the rest of
        // the text its values.
        AM_STD::log("#lock, no Param found : '%s:%s'\n", moduleName.c_str(), parameterName.c_str());
        return;
    }
    info->flags |= AM_ParamFlag::kLocked;
}

bool TextReader::developerLine(std::string_view name, std::string_view value)
{
    if (!manager.developerLinesAllowed() || name.empty() || name[0] != '!')
        return false;
    struct Switch
    {
        const char* name;
        int32_t which;
    };
    static const Switch kYes[] = {
        {"!EDITOR", AM_AudioMan::kOptionEditor},
        {"!DEBUG_SOME_MIDI_NOTE_CASES", AM_AudioMan::kOptionDebugNoteCases},
        {"!PRINT_PUBLIC_PARAMS", AM_AudioMan::kOptionPrintPublished},
        {"!PRINT_BINARY_STATE", AM_AudioMan::kOptionPrintBinaryState}};
    for (const Switch& s : kYes)
        if (name == s.name && value == "YES")
        {
            patch.setOverride(s.which, 1);
            return true;
        }
    if (name == "!SMOOTH_MIDI_CTRLS")
    {
        const int32_t smoothing = value == "OFF"      ? 0
                                  : value == "LIGHT"  ? 1
                                  : value == "SMOOTH" ? 2
                                                      : -1;
        if (smoothing >= 0)
            patch.setOverride(AM_AudioMan::kOptionMidiSmoothing, smoothing);
        return true;
    }
    return false;
}

// Logs a value the reader refuses; the parameter keeps its value.
void logRefusedValue(const ParamInfo& info, const std::string& valueText)
{
    AM_STD::log("ERROR: the value '%s' of %s is refused (no finite number in range); the "
                "parameter keeps its value",
                valueText.c_str(), info.longName);
}

std::optional<int32_t> TextReader::readInteger(int32_t id, const ParamInfo& info,
                                               const std::string& valueText)
{
    int32_t v = 0;
    if (valueText[0] == '\'')
        return patch.valueTextIndex(id, valueText);
    if (readIntegerValue(valueText, &v) == NumberRead::Refused)
    {
        logRefusedValue(info, valueText);
        return std::nullopt;
    }
    if (info.flags & AM_ParamFlag::kModSource)
        v = sources.translate(v, patch.sourceCount(false), info);
    if (info.flags & AM_ParamFlag::kReducedSources)
        v = secondSources.translateSecond(v);
    if (v > 100 && patch.isRevision(id))
    {
        revision = v;
        manager.setPresetRevision(v);
        patch.setOutdated(v > 12285 ? 1.0f : 0.0f);
    }
    return v;
}

void TextReader::readBlock(int32_t id, const ParamInfo& info, const std::string& valueText)
{
    int32_t chunk = -1;
    if (readWholeNumber(valueText, &chunk) != NumberRead::Number)
        chunk = -1;
    if (chunk < 0)
        AM_STD::log("CHUNK INDEX UNDEFINED - '%s'", valueText.c_str());
    int32_t bytes = 0;
    uint8_t* data =
        records && chunk >= 0
            ? findBinaryChunk(records, recordBytes, chunk, &bytes,
                              (info.flags & AM_ParamFlag::kByteBlock) != 0, blockBytesOf(info))
            : nullptr;
    if (!data)
    {
        AM_STD::log("CHUNK IS NULL - %s %s\n", patch.moduleName(currentModule), info.longName);
        return;
    }
    // A size of 0 would ask the parameter manager for the whole block, read
    // past the record's end.
    if (bytes <= 0)
    {
        AM_STD::log("CHUNK IS EMPTY - %s %s\n", patch.moduleName(currentModule), info.longName);
        return;
    }
    // Records are written with the whole block. A shorter one (a damaged
    // file) would set only its first bytes and leave the rest of the last
    // preset's block behind it. A text carries its own end and is checked
    // by the parameter manager.
    const uint32_t blockBytes = blockBytesOf(info);
    if (info.dataBlockContent() != 6 && static_cast<uint32_t>(bytes) < blockBytes)
    {
        AM_STD::log("ALERT! CHUNK IS SHORT - %s %s (%d of %u bytes)\n",
                    patch.moduleName(currentModule), info.longName, bytes, blockBytes);
        return;
    }
    manager.setParameterValueComplex(id, data, static_cast<uint32_t>(bytes));
}

bool TextReader::readReference(std::string_view value, float* newValue, bool* always)
{
    std::string moduleName;
    std::string parameterName;
    if (!splitReference(value, &moduleName, &parameterName))
        return false;
    if (moduleName == "none")
    {
        *newValue = -1.0f;
        *always = true;
        return true;
    }
    const ParamInfo* target = patch.findParameter(moduleName, parameterName);
    if (!target)
        return false;
    *newValue = static_cast<float>(target - manager.getParamsInfo());
    return true;
}

void TextReader::readParameter(std::string_view name, std::string_view value)
{
    const int32_t id = patch.findParameterInModule(currentModule, name, lastMatch);
    if (id < 0)
    {
        developerLine(name, value);
        return;
    }
    lastMatch = id;
    if (static_cast<size_t>(id) < pending.size())
        pending[static_cast<size_t>(id)] = 0;
    ParamInfo& info = patch.info(id);
    const uint32_t kind = info.type & 0xFF;
    const uint32_t exclusion = mode == 2 ? kExcludeModulePreset : kExcludeOrdinary;
    if ((info.flags & kLockedOrInstance) && mode != 1)
        return;
    if (manager.getSelectedModule() != 0 &&
        (info.displayFlags & AM_ParamOption::kNotInModulePresets))
        return;
    if (kind == AM_ParamType::kMeter || (info.flags & exclusion))
        return;

    const std::string valueText(value);
    float newValue = 0.0f;
    bool always = false;
    switch (kind)
    {
        case AM_ParamType::kInteger:
        {
            const std::optional<int32_t> read = readInteger(id, info, valueText);
            if (!read)
                return;
            newValue = static_cast<float>(*read);
            break;
        }
        case AM_ParamType::kFloat:
        case AM_ParamType::kMeta:
            if (readDecimal(valueText, &newValue) == NumberRead::Refused)
            {
                logRefusedValue(info, valueText);
                return;
            }
            break;
        case AM_ParamType::kDataBlock:
            readBlock(id, info, valueText);
            return;
        case AM_ParamType::kReference:
            if (!readReference(value, &newValue, &always))
                return;
            break;
        default:
            return;
    }
    // Compared bit for bit, so that -0 replaces 0 and a value comes back as
    // it was saved.
    if (!always && std::bit_cast<uint32_t>(newValue) ==
                       std::bit_cast<uint32_t>(manager.getParameterValue(id, false)))
        return;
    if (mode == 2)
        manager.setParam(id, newValue, sampleRate, true);
    else
        manager.setParameterValue(id, newValue, sampleRate, true);
    patch.callHost(AM_HostCode::kParameterChanged, id);
}

void TextReader::setPending(bool on)
{
    pending.assign(static_cast<size_t>(manager.getNumParams()), on ? 1 : 0);
}

// ------------------------------------------------------------------- the end

void TextReader::finish()
{
    if (defaults == Defaults::On)
    {
        for (int32_t which = 0; which < AM_ParaMan::kMetadataCount; ++which)
            if (!metaFound[which] && manager.getSelectedModule() == 0)
                if (char* buffer = manager.getMetadata(static_cast<AM_ParaMan::Metadata>(which)))
                    buffer[0] = 0;
        if (patchVersion != 0)
            patch.setPatchVersion(patchVersion);
        for (size_t id = 0; id < pending.size(); ++id)
            if (pending[id])
            {
                pending[id] = 0;
                patch.setDefault(static_cast<int32_t>(id), sampleRate);
            }
    }
    pending.clear();
    scripts.reset();
    manager.holdRampsUntilNextBlock();
    int32_t modeValue = mode;
    const int32_t told = revision > 100 ? revision : AM_PresetLoader::kUnknownRevision;
    manager.sendMessage(0, AM_Msg::kStateRead, static_cast<uint32_t>(told), &modeValue);
    checkGuard();
}

void TextReader::checkGuard()
{
    if (!decoded)
        return;
    std::vector<uint8_t>& buffer = loader.decodeBuffer(level);
    if (buffer.size() >= decodedBytes + kGuardBytes &&
        std::memcmp(buffer.data() + decodedBytes, kGuard, kGuardBytes) == 0)
        return;
    std::string found;
    if (buffer.size() >= decodedBytes + kGuardBytes)
        found.assign(reinterpret_cast<const char*>(buffer.data() + decodedBytes), kGuardBytes - 1);
    AM_STD::log("WARNING: Buffer Overrun detected!");
    AM_STD::log("Memory address %d should read '%s', but found '%s' instead.",
                static_cast<int32_t>(decodedBytes), kGuard, found.c_str());
    AM_STD::log("Memory has been altered over the maximum boundary of %d bytes.",
                static_cast<int32_t>(decodedBytes));
}

void TextReader::run()
{
    if (AM_ProcessContext* context = patch.context())
        if (context->sampleRate > 0.0f)
            sampleRate = context->sampleRate;
    if (mode != 2)
        patch.setOutdated(0.0f);
    if (mode != 2)
    {
        // The first author and the first file name belong to the whole
        // patch, whose text brings them; a module's preset has neither.
        if (manager.getSelectedModule() == 0)
        {
            patch.setCoreText("MidiA", "");
            patch.setCoreText("MidiP", "");
        }
        manager.holdRampsUntilNextBlock();
    }
    manager.sendMessage(0, AM_Msg::kStateRead, 0, nullptr);

    if (mode != 2)
        readMetadata();
    linesStart = position;
    if (mode != 2 && manager.getSelectedModule() == 0)
        if (const auto product =
                firstProductLine(std::string_view(text, static_cast<size_t>(size))))
            checkProduct(*product);
    if (manager.getSelectedModule() != 0 || mode == 2)
        defaults = Defaults::Off;
    patch.setCoreValue("PName", 1.0f, sampleRate);
    manager.setCurrentModule(-1);
    manager.setParsePosition(0);
    findBinarySection();
    skipProgramLine();
    readLines();
    finish();
}

} // namespace

AM_PresetLoader::AM_PresetLoader() = default;

AM_PresetLoader::~AM_PresetLoader() = default;

void AM_PresetLoader::setStateInfo(AM_PresetStateCodec&, AM_ParaMan& manager, const char* text,
                                   int32_t length, int32_t mode)
{
    if (!text || length < 0)
    {
        AM_STD::log("AM_ParaMan::setStateInfo without a text");
        return;
    }
    const int32_t level = manager.getStateInfoLevel() + 1;
    if (level >= kMaxNesting)
    {
        AM_STD::log("stateInfoLevel exceeds limit");
        return;
    }
    const int32_t savedModule = manager.getCurrentModule();
    const int32_t savedPosition = manager.getParsePosition();
    manager.setLoading(true);
    manager.setStateInfoLevel(level);
    const int32_t used = level < 0 ? 0 : level;
    if (level < 0)
        AM_STD::log("stateInfoLevel negative");
    try
    {
        TextReader reader(*this, manager, text, length, mode, used);
        reader.run();
    }
    catch (...)
    {
        AM_STD::log("ALERT! preset text could not be read to its end");
    }
    manager.setCurrentModule(savedModule);
    manager.setParsePosition(savedPosition);
    manager.setStateInfoLevel(level - 1);
    if (level == 0)
        manager.setLoading(false);
}

void* AM_PresetLoader::createBinaryState(AM_PresetStateCodec& codec, AM_ParaMan& manager,
                                         int32_t* size)
{
    try
    {
        return AM_BinaryState::create(codec, manager, size);
    }
    catch (...)
    {
        AM_STD::log("ALERT! program snapshot could not be written");
        if (size)
            *size = 0;
        return nullptr;
    }
}

void AM_PresetLoader::applyBinaryState(AM_PresetStateCodec&, AM_ParaMan& manager,
                                       const void* snapshot)
{
    try
    {
        AM_BinaryState::apply(manager, snapshot);
    }
    catch (...)
    {
        AM_STD::log("ALERT! program snapshot could not be applied to its end");
    }
}
