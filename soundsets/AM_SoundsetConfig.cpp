// Reading and checking "config.json", and the product compatibility check.
#include "soundsets/AM_SoundsetConfig.h"

#include "AudioModulesFrame/engine/AM_AudioManDescriptor.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

using nlohmann::json;

namespace AM_FileArchive
{

namespace
{

// Whether the value is an integer that a revision (a 32-bit signed number)
// holds.
bool revisionFits(const json& value)
{
    // JSON integers come in a signed and an unsigned form, and is_number_integer() accepts both.
    // The unsigned form is compared as uint64_t, because a number above the int64_t range would
    // turn negative if read as signed and could slip under the upper limit. 2147483647 fits,
    // 2147483648 does not, and 1.0 is refused because it is a floating-point number.
    return value.is_number_integer() &&
           (value.is_number_unsigned()
                ? value.get<uint64_t>() <= uint64_t(INT32_MAX)
                : value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX);
}

// Beyond every part of a version word: a larger part reads as this one.
constexpr uint32_t kBeyondVersionPart = 0x10000;

// One part of a version text: its leading decimal digits (at least one). A
// number beyond what any part of a version word holds reads as
// kBeyondVersionPart, so that its size is kept without an overflow.
uint32_t versionPart(const std::string& part)
{
    // Only the first character decides whether the part is refused; the loop stops at the first
    // later non-digit, so "3b7" reads as 3. The throw is what makes readMinProductVersion reject
    // texts such as "1..2", whose middle part is empty.
    if (part.empty() || part[0] < '0' || part[0] > '9')
        throw std::invalid_argument("version part '" + part + "' is not a number");
    uint32_t value = 0;
    // Clamping in each round keeps the multiplication within 32 bits: the largest intermediate
    // value is 65536 * 10 + 9 = 655369. "70000" runs through 7, 70, 700 and 7000 and ends at 65536
    // instead of 70000.
    for (size_t i = 0; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
        value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(part[i] - '0'),
                                   kBeyondVersionPart);
    return value;
}

// The lowest version word that is not below the version major.minor.patch.
// A part beyond its bits carries into the part before it, as the version
// after it does (1.0.256 comes after every 1.0.x, so the word of 1.1.0 is
// the first that meets it), where cutting it to its bits read 1.0.256 as
// 1.0.0 and let a product older than the soundset needs install it. A major
// beyond 16 bits is met by no product: the largest word.
uint32_t lowestVersionWordNotBelow(uint32_t major, uint32_t minor, uint32_t patch)
{
    // The patch is handled before the minor because its carry can push the minor over its own
    // limit. 1.255.256 becomes 1.256.0 here and then 2.0.0 in the next step, the word 131072. The
    // increments cannot overflow for values from versionPart, which are at most 65536.
    if (patch > 0xFFu)
    {
        patch = 0;
        ++minor;
    }
    if (minor > 0xFFu)
    {
        // The patch is cleared too, even when it fitted: 1.256.5 lies after every 1.255.x, and the
        // first word after those is 2.0.0, not 2.0.5.
        minor = 0;
        patch = 0;
        ++major;
    }
    // This comes last so that a carry out of the minor counts as well: 65535.256.0 arrives here
    // with major 65536.
    if (major > 0xFFFFu)
        return 0xFFFFFFFFu;
    return versionWord(major, minor, patch);
}

// Whether each part fits its bits in a version word.
bool fitsVersionWord(uint32_t major, uint32_t minor, uint32_t patch)
{
    return major <= 0xFFFFu && minor <= 0xFFu && patch <= 0xFFu;
}

// A description is a few lines. One of megabytes (a zip bomb of spaces)
// would hold up the thread that opens the archive, the user-interface
// thread of a drag among them, while it is unpacked and parsed.
constexpr uint64_t kConfigBytes = uint64_t(1) << 20;

// The bytes of "config.json"; null when the reader has none, and null with
// the reason in tooLarge when there are more than kConfigBytes of them.
AM_FileView::Handle configBytes(Reader& reader, std::string& tooLarge)
{
    const std::string reason = fmt::format("it is larger than {} bytes", kConfigBytes);
    // A zip entry is judged by its size before it is unpacked.
    if (const Entry* entry = reader.findEntry("config.json"); entry && entry->size > kConfigBytes)
    {
        tooLarge = reason;
        return nullptr;
    }
    AM_FileView::Handle view = reader.getFile("config.json");
    // The first check relies on the size in the entry list and is passed over when there is no
    // entry. This one measures the bytes actually delivered. Exactly 1048576 bytes are still
    // accepted by both.
    if (AM_FileView::size(view) > kConfigBytes)
    {
        tooLarge = reason;
        return nullptr;
    }
    return view;
}

std::vector<std::string> splitAtDots(const std::string& text)
{
    // Starting with one empty part means the result is never empty: "" gives one empty part, "1."
    // gives "1" and "", and "1..2" gives three parts with an empty one in the middle. Callers
    // detect misplaced dots by those empty parts.
    std::vector<std::string> parts(1);
    for (char c : text)
    {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string pathText(const Reader& reader)
{
    return reader.path().string();
}

void warnMissing(const Reader& reader, const std::string& key)
{
    AM_logFormatted("Warning: {} missed key '{}' in config file.", pathText(reader), key);
}

// A soundset may leave out the keys that only describe it or switch extras
// on; their absence is nothing a user has to act on.
void noteMissingOptional(const Reader& reader, const std::string& key)
{
    AM_logFormattedAt(AM_STD::LogLevel::debug, "{} has no optional key '{}' in config file.",
                      pathText(reader), key);
}

void readString(const json& config, Reader& reader, const std::string& key, bool optional)
{
    // A document whose top level is not an object, such as an array, is treated as one that lacks
    // the key. The other key readers and checks use the same pattern, so they need no separate
    // test for it.
    const auto found = config.is_object() ? config.find(key) : config.end();
    if (found == config.end())
    {
        if (optional)
            noteMissingOptional(reader, key);
        else
            warnMissing(reader, key);
    }
    else if (!found->is_string())
        AM_logFormatted("Error: config file of {} key '{}' is not of type string.",
                        pathText(reader), key);
    else
        reader.setValue<std::string>(key, found->get<std::string>());
}

} // namespace

ProductInfo makeInstallProductInfo(const ProcessDescription& descriptor)
{
    // The values are matched to the fields of ProductInfo by position: the description's
    // productName becomes the main product and its name the sub product. Three neighbouring fields
    // are strings, so reordering them in the struct would still compile but swap the names that
    // checkCompatibility compares.
    return {descriptor.makerName, descriptor.productName, descriptor.name, descriptor.versionWord};
}

uint32_t versionWord(uint32_t major, uint32_t minor, uint32_t patch)
{
    // The most significant part sits highest, so comparing two words as plain numbers orders the
    // versions: 1.255.255 is 131071 and 2.0.0 is 131072. The masks drop excess bits, turning a
    // patch of 256 into 0, which is why numbers from a config file go through
    // lowestVersionWordNotBelow first.
    return ((major & 0xFFFFu) << 16) | ((minor & 0xFFu) << 8) | (patch & 0xFFu);
}

bool readConfig(Reader& reader)
{
    std::string tooLarge;
    // A null view has two causes, and tooLarge tells them apart: it is filled for an oversized
    // file and stays empty when the reader has no such file.
    const AM_FileView::Handle view = configBytes(reader, tooLarge);
    if (!tooLarge.empty())
        AM_logFormatted("Error: config file malformed - {}", tooLarge);
    if (!view)
        return false;
    // The parser and the typed get calls report problems by throwing, and the handler below turns
    // these into a logged false. Values stored in the reader before the throw are not taken back,
    // so a false result does not mean that the reader holds no keys.
    try
    {
        const json config =
            json::parse(AM_FileView::data(view), AM_FileView::data(view) + AM_FileView::size(view));
        // The type test needs both a present key and a string value. A "type" of 5 therefore ends
        // up in the same branch as a missing one: the error is logged and the file is still read
        // as a soundset.
        const auto type = config.is_object() ? config.find("type") : config.end();
        if (config.is_object() && type != config.end() && type->is_string())
        {
            const std::string word = type->get<std::string>();
            if (word == "vexo-soundset")
            {
                readSoundsetKeys(config, reader);
                return true;
            }
            if (word == "vexo-locale")
            {
                readStringKey(config, reader, "language");
                readRevision(config, reader);
                return true;
            }
            return false;
        }
        AM_logFormatted("Error: config file of '{}' hasn't required key '{}'.", pathText(reader),
                        "type");
        readSoundsetKeys(config, reader);
        return true;
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("Error: config file malformed - {}", e.what());
        return false;
    }
}

void readSoundsetKeys(const json& config, Reader& reader)
{
    readStringKey(config, reader, "manufacturer");
    readStringKey(config, reader, "main_product");
    readSubProducts(config, reader);
    readMinProductVersion(config, reader);
    readStringKey(config, reader, "title");
    // The last argument marks these keys as optional, so their absence is logged at debug level
    // instead of as a warning. A value that is not a string is still logged as an error and not
    // stored.
    for (const char* key : {"author", "copyright", "description"})
        readString(config, reader, key, true);
    readRevision(config, reader);
    readString(config, reader, "factory_content", true);
    // Only the presence of this key counts, so a value of any type is kept.
    const auto nks = config.is_object() ? config.find("install_nks_content") : config.end();
    if (nks == config.end())
        noteMissingOptional(reader, "install_nks_content");
    else
        reader.setValue<std::string>("install_nks_content",
                                     nks->is_string() ? nks->get<std::string>() : nks->dump());
}

void readStringKey(const json& config, Reader& reader, const std::string& key)
{
    readString(config, reader, key, false);
}

void readSubProducts(const json& config, Reader& reader)
{
    // Both accepted forms are stored as a list of strings, a single string as a list of one,
    // because checkCompatibility asks for exactly that type.
    const auto found = config.is_object() ? config.find("sub_product") : config.end();
    if (found == config.end())
        warnMissing(reader, "sub_product");
    else if (found->is_string())
        reader.setValue(std::string("sub_product"),
                        std::vector<std::string>{found->get<std::string>()});
    else if (found->is_array())
    {
        // The list is stored only once it is complete. When an item is not a string, the exception
        // leaves through readSoundsetKeys to readConfig, "sub_product" stays unset, and the keys
        // that follow it are not read.
        std::vector<std::string> items;
        for (const json& item : *found)
            items.push_back(item.get<std::string>()); // a non-string item throws
        reader.setValue(std::string("sub_product"), std::move(items));
    }
    else
        AM_logFormatted("Warning: wrong type of key '{}' in config file of archive {}.",
                        "sub_product", pathText(reader));
}

void readMinProductVersion(const json& config, Reader& reader)
{
    const std::string key = "min_product_version";
    const auto found = config.is_object() ? config.find(key) : config.end();
    if (found == config.end())
    {
        warnMissing(reader, key);
        return;
    }
    if (!found->is_string())
    {
        AM_logFormatted("Error: key '{}' of config file '{}' is not of type string.", key,
                        pathText(reader));
        return;
    }
    const std::string text = found->get<std::string>();
    const std::vector<std::string> parts = splitAtDots(text);
    if (parts.size() > 3)
        return;
    try
    {
        // Parts that the text leaves out count as 0: "2.1" gives 2, 1, 0 and the word 2 * 65536 +
        // 1 * 256 = 131328. The array has room for three numbers, which the check on the part
        // count above guarantees.
        uint32_t numbers[3] = {0, 0, 0};
        for (size_t i = 0; i < parts.size(); ++i)
            numbers[i] = versionPart(parts[i]);
        // The word is rounded up before the range is tested, so an oversized number is only warned
        // about and still stored as a requirement: "1.0.256" is stored as the word of 1.1.0,
        // 65792. verifyMinProductVersion treats the same text as an error.
        const uint32_t word = lowestVersionWordNotBelow(numbers[0], numbers[1], numbers[2]);
        if (!fitsVersionWord(numbers[0], numbers[1], numbers[2]))
            AM_logFormatted("Warning: config file of {} key '{}' value '{}' has a number beyond "
                            "a product version; it needs the version word {}.",
                            pathText(reader), key, text, word);
        // The type given here must stay the one getUIntValue asks for; with another type its read
        // throws and checkCompatibility refuses the soundset.
        reader.setValue<unsigned int>(key, word);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("Error: config file of {} key '{}' value '{}' creates exception: '{}'.",
                        pathText(reader), key, text, e.what());
    }
}

void readRevision(const json& config, Reader& reader)
{
    const auto found = config.is_object() ? config.find("revision") : config.end();
    if (found == config.end())
    {
        warnMissing(reader, "revision");
        return;
    }
    if (!revisionFits(*found))
    {
        AM_logFormatted("Error: config file of {} key '{}' is not of type integer.",
                        pathText(reader), "revision");
        return;
    }
    // The narrowing to int loses nothing, because revisionFits has already limited the value to 32
    // signed bits. Reading it as int64_t first works for both integer forms.
    reader.setValue<int>("revision", static_cast<int>(found->get<int64_t>()));
}

namespace
{

void verifyStringKey(const json& config, const std::string& key, VerifyReport& report,
                     bool required)
{
    // The required flag only decides how an absent key is reported, as an error or as a note. A
    // key that is present with the wrong type is an error even when it is optional.
    const auto found = config.is_object() ? config.find(key) : config.end();
    if (found == config.end())
    {
        if (required)
            report.errors.push_back(fmt::format("config: missing key '{}'.", key));
        else
            report.notes.push_back(fmt::format("config: key '{}' not set.", key));
    }
    else if (!found->is_string())
        report.errors.push_back(fmt::format("config: key '{}' is not of type string.", key));
    else
        report.notes.push_back(
            fmt::format("config: key '{}' has value '{}'.", key, found->get<std::string>()));
}

void verifySubProducts(const json& config, VerifyReport& report)
{
    const std::string key = "sub_product";
    const auto found = config.is_object() ? config.find(key) : config.end();
    if (found == config.end())
        report.errors.push_back(fmt::format("config: missing key '{}'.", key));
    else if (found->is_string())
        report.notes.push_back(
            fmt::format("config: key '{}' has value '{}'.", key, found->get<std::string>()));
    else if (found->is_array())
    {
        std::string joined;
        // The separator carries the inner quotes and the message adds the outer ones: "A" and "B"
        // are joined to A', 'B and reported as ['A', 'B']. An item that is not a string throws,
        // which verifyConfig catches.
        for (const json& item : *found)
            joined += (joined.empty() ? "" : "', '") + item.get<std::string>();
        report.notes.push_back(fmt::format("config: key '{}' has values: ['{}'].", key, joined));
    }
    else
        report.errors.push_back(fmt::format("config: wrong type of key '{}'.", key));
}

// "x", "x.x" or "x.x.x" with decimal numbers.
bool wellFormedVersion(const std::string& text)
{
    // Only the number of parts and their emptiness are tested here. That the characters are digits
    // must have been established before, as verifyMinProductVersion does with its character check;
    // "a.b" would pass.
    const std::vector<std::string> parts = splitAtDots(text);
    return parts.size() <= 3 &&
           std::none_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); });
}

// Whether each number of a well-formed version text fits its part of a
// version word.
bool wellFormedVersionFits(const std::string& text)
{
    // Needs a text that wellFormedVersion has accepted: a fourth part would be written past the
    // array, and an empty part would make versionPart throw. The clamp in versionPart does not
    // hide large numbers, since "4294967296" reads as 65536 and is still above each limit.
    uint32_t numbers[3] = {0, 0, 0};
    const std::vector<std::string> parts = splitAtDots(text);
    for (size_t i = 0; i < parts.size(); ++i)
        numbers[i] = versionPart(parts[i]);
    return fitsVersionWord(numbers[0], numbers[1], numbers[2]);
}

void verifyMinProductVersion(const json& config, VerifyReport& report)
{
    const std::string key = "min_product_version";
    const auto found = config.is_object() ? config.find(key) : config.end();
    if (found == config.end())
    {
        report.errors.push_back(fmt::format("config: missing key '{}'.", key));
        return;
    }
    if (!found->is_string())
    {
        report.errors.push_back(fmt::format("config: key '{}' is not of type string.", key));
        return;
    }
    const std::string text = found->get<std::string>();
    // The order of the tests matters, as each relies on the one before: first the characters, then
    // the format, then the range. An empty text passes the character test and is caught by the
    // format test as a single empty part.
    if (text.find_first_not_of("0123456789.") != std::string::npos)
        report.errors.push_back(
            fmt::format("config: key '{}' has invalid string value '{}'.", key, text));
    else if (!wellFormedVersion(text))
        report.errors.push_back(fmt::format(
            "config: key '{}' value '{}' has not the correct format of 'x', 'x.x' or 'x.x.x'", key,
            text));
    else if (!wellFormedVersionFits(text))
        // No product has such a version: the designer meant another one.
        report.errors.push_back(fmt::format(
            "config: key '{}' value '{}' has a number out of range: the first may be at most "
            "65535, the others at most 255.",
            key, text));
    else
        report.notes.push_back(fmt::format("config: key '{}' has value '{}'.", key, text));
}

void verifyRevision(const json& config, VerifyReport& report)
{
    // The type is tested apart from the range, although revisionFits covers both, so that the
    // report can tell 1.5 (not an integer) from 3000000000 (out of range).
    const std::string key = "revision";
    const auto found = config.is_object() ? config.find(key) : config.end();
    if (found == config.end())
        report.errors.push_back(fmt::format("config: missing key '{}'.", key));
    else if (!found->is_number_integer())
        report.errors.push_back(fmt::format("config: key '{}' is not of type integer.", key));
    else if (!revisionFits(*found))
        // The install would read no revision at all: its record would say
        // 0, and of two revisions dropped together this one would count as
        // the older.
        report.errors.push_back(fmt::format(
            "config: key '{}' value '{}' is out of range: it may be at most {} and at least {}.",
            key, found->dump(), INT32_MAX, INT32_MIN));
    else
        report.notes.push_back(fmt::format("config: key '{}' has value '{}'.", key, found->dump()));
}

} // namespace

void verifyConfig(Reader& reader, VerifyReport& report)
{
    // A folder reader answers a missing name with an empty view, so the
    // entry list decides whether the file is there.
    if (!reader.findEntry("config.json"))
    {
        report.errors.push_back(fmt::format("config: file '{}' not found", "config.json"));
        return;
    }
    std::string tooLarge;
    const AM_FileView::Handle view = configBytes(reader, tooLarge);
    if (!tooLarge.empty())
    {
        // An oversized file does exist, so the report notes it as found and adds the error
        // separately, just as it does for a file that fails to parse.
        report.notes.push_back(fmt::format("'{}' found.", "config.json"));
        report.errors.push_back(fmt::format("config: file malformed: '{}'", tooLarge));
        return;
    }
    if (!view)
    {
        report.errors.push_back(fmt::format("config: file '{}' not found", "config.json"));
        return;
    }
    report.notes.push_back(fmt::format("'{}' found.", "config.json"));
    // Declared outside the try block because the checks below need it. A parse failure returns at
    // once, so they do not run on the empty value it starts with.
    json config;
    try
    {
        config =
            json::parse(AM_FileView::data(view), AM_FileView::data(view) + AM_FileView::size(view));
    }
    catch (const json::exception& e)
    {
        report.errors.push_back(fmt::format("config: file malformed: '{}'", e.what()));
        return;
    }
    try
    {
        // Each check adds its own findings and does not stop the next one, so one run can list
        // several problems. The exception is a throw, for example from a non-string item in
        // "sub_product": the checks after it are then skipped and the message becomes an error.
        verifyStringKey(config, "type", report, true);
        verifyStringKey(config, "manufacturer", report, true);
        verifyStringKey(config, "main_product", report, true);
        verifySubProducts(config, report);
        verifyMinProductVersion(config, report);
        verifyStringKey(config, "title", report, true);
        for (const char* key : {"author", "copyright", "description"})
            verifyStringKey(config, key, report, false);
        verifyRevision(config, report);
    }
    catch (const std::exception& e)
    {
        report.errors.push_back(fmt::format("config: file malformed: '{}'", e.what()));
    }
}

unsigned int getUIntValue(const AM_UserDataMixIn& data, const std::string& key)
{
    return data.getValueAs<unsigned int>(key);
}

std::string joinStrings(const std::vector<std::string>& items)
{
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : ", ") + item;
    return joined;
}

bool isPreviewsPackFor(const std::string& subProductName, const Reader& reader)
{
    static const std::string suffix = "_NKS_Previews.zip";
    const std::string name = reader.path().filename().string();
    // An empty sub product name has to be refused here, because each stem starts with the empty
    // text and a name such as "_X_NKS_Previews.zip" would match any product.
    if (subProductName.empty() || name.size() < suffix.size() || !name.ends_with(suffix))
        return false;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    // The index is in range: the stem differs from the sub product name but starts with it, so it
    // is longer. For the sub product "Lead", the stems "Lead", "Lead_Vol1" and "Lead Vol1" match,
    // while "Leader" does not.
    const bool named = stem == subProductName ||
                       (stem.starts_with(subProductName) &&
                        (stem[subProductName.size()] == '_' || stem[subProductName.size()] == ' '));
    // all_of is true for an empty range, so without this test an archive with no entries would
    // count as a previews pack.
    if (!named || reader.entries().empty())
        return false;
    return std::all_of(reader.entries().begin(), reader.entries().end(),
                       [](const Entry& entry)
                       { return entry.path.string().starts_with(".previews"); });
}

bool installsMainProduct(const std::string& productMainName, const std::string& soundsetMainName)
{
    // The exception works in one direction only: StrixPN takes Strix2 soundsets, but a Strix2
    // product does not take those made for StrixPN.
    return soundsetMainName == productMainName ||
           (productMainName == "StrixPN" && soundsetMainName == "Strix2");
}

bool checkCompatibility(const ProductInfo& product, const Reader& reader)
{
    const std::string title = getTitle(reader);
    try
    {
        bool strixMode = false;
        const std::optional<std::string> mainProduct =
            reader.findValue<std::string>("main_product");
        if (!mainProduct)
        {
            // A previews pack is accepted without a "main_product", and the version and sub
            // product checks are then not reached. An archive that does name a main product goes
            // through all the normal checks, whatever its file name.
            if (isPreviewsPackFor(product.subProductName, reader))
                return true;
            AM_logFormatted("ERROR: soundset '{}' hasn't required key '{}'.", title,
                            "main_product");
            return false;
        }
        // strixMode is set only when the names differ and installsMainProduct still agrees. A
        // StrixPN product with a soundset made for StrixPN itself therefore stays on the normal
        // path.
        if (*mainProduct != product.mainProductName)
        {
            if (!installsMainProduct(product.mainProductName, *mainProduct))
            {
                AM_logFormatted("ERROR: soundset '{}' product {} not compatible with product {}.",
                                title, *mainProduct, product.mainProductName);
                return false;
            }
            AM_logFormatted("NOTE: found StrixPN compatible soundset");
            strixMode = true;
        }
        // Without a stored value there is no minimum to compare. An equal version is enough: a
        // required word of 131328 (2.1.0) accepts a product at 131328 and refuses one at 131327
        // (2.0.255).
        if (reader.hasValue("min_product_version"))
        {
            const unsigned int required = getUIntValue(reader, "min_product_version");
            if (product.versionWord < required)
            {
                AM_logFormatted("ERROR: product version {} is smaller than required value {} in "
                                "soundset '{}' key '{}'.",
                                product.versionWord, required, title, "min_product_version");
                return false;
            }
        }
        const auto subProducts = reader.findValue<std::vector<std::string>>("sub_product");
        if (!subProducts)
        {
            AM_logFormatted("ERROR: soundset '{}' hasn't required key '{}'.", title, "sub_product");
            return false;
        }
        if (strixMode)
        {
            // In this mode the product's own sub product name plays no part. The list must hold
            // "Strix2" and nothing else, so a soundset that also names a second sub product is
            // refused.
            if (subProducts->size() == 1 && subProducts->front() == "Strix2")
                return true;
            AM_logFormatted("ERROR: can only install Strix2 only soundsets in StrixPN. Soundset "
                            "'{}' has subproduts '{}'.",
                            title, joinStrings(*subProducts));
            return false;
        }
        // One exact match is enough, and upper and lower case count as different.
        if (std::find(subProducts->begin(), subProducts->end(), product.subProductName) !=
            subProducts->end())
            return true;
        AM_logFormatted("ERROR: subproduct {} not compatible with soundset '{}' subproducts '{}'.",
                        product.subProductName, title, joinStrings(*subProducts));
        return false;
    }
    catch (const std::exception& e)
    {
        // A stored value of an unexpected type throws on reading and ends here, so the answer is a
        // refusal and not an exception in the caller.
        AM_logFormatted("ERROR: soundset '{}' produced error {}", title, e.what());
        return false;
    }
}

} // namespace AM_FileArchive
