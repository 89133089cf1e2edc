// The soundset rules a folder must meet before it is packed, the checks of
// its files by their top folder, the cross-checks between presets, NKS
// presets and previews, and the report files.
#include "soundsets/AM_SoundsetVerify.h"

#include "AM_Files/AM_Dialog.h"
#include "AM_Files/AM_FileNames.h"
#include "AM_Files/AM_FindDirectory.h"
#include "AM_Files/AM_SafeWrite.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "platform/AM_Process.h"
#include "presets/AM_MetadataReader.h"
#include "presets/AM_PresetFileType.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <set>

namespace fs = boost::filesystem;

namespace AM_FileArchive
{

namespace
{

AM_STD::Mutex g_lookupMutex;
ModuleShortNameLookup g_moduleShortNames;

std::optional<std::string> moduleShortName(const std::string& folder)
{
    std::lock_guard<AM_STD::Mutex> guard(g_lookupMutex);
    return g_moduleShortNames ? g_moduleShortNames(folder) : std::nullopt;
}

// Product name → content keys.
using ContentMap = std::map<std::string, std::set<std::string>>;

// The content of the products of one definition flag.
struct ContentGroup
{
    ContentMap presets;
    ContentMap nksPresets;
    ContentMap previews;
};

std::vector<fs::path> elementsOf(const fs::path& path)
{
    return std::vector<fs::path>(path.begin(), path.end());
}

bool contains(const std::vector<std::string>& items, const std::string& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

std::string lastElement(const std::string& key)
{
    const size_t slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

// The checks of one soundset: what they read and what they collect.
class SoundsetCheck
{
public:
    SoundsetCheck(Reader& reader, VerifyReport& report, const VerifyThreadContext& context)
        : reader(reader), report(report), context(context)
    {
    }

    void run(Progress& progress, bool plainFolder);

private:
    void error(const std::string& text) { report.errors.push_back(text); }
    void note(const std::string& text) { report.notes.push_back(text); }

    // Sizes and counts beyond what an archive may hold to be installed.
    void checkSizes(const std::vector<Entry>& entries);
    void checkFile(const fs::path& file);
    bool checkProductFolder(const fs::path& file, std::string& product);
    // The product folder check, then the product's plug-in definition; null
    // (with the error added, the unsupported text naming file and product)
    // when either fails.
    const AM_PluginDefinition* productDefinition(const fs::path& file, std::string& product,
                                                 const char* unsupported);
    ContentGroup& groupOf(const AM_PluginDefinition& definition)
    {
        return groups[definition.isEffect == 0 ? 0 : 1];
    }
    // The outcome of a fit check other than a fit, as presets and modules
    // report it.
    void reportScan(const fs::path& file, const AM_Parser::TypeScanResult& scan);
    void checkPreset(const fs::path& file);
    void checkModule(const fs::path& file);
    void checkWavetable(const fs::path& file);
    void checkNksPreset(const fs::path& file);
    void checkNksPreview(const fs::path& file);
    // A preview the pack leaves out as a hidden name.
    void checkHiddenPreview(const fs::path& file);
    void checkCounterparts(const ContentGroup& group);

    Reader& reader;
    VerifyReport& report;
    const VerifyThreadContext& context;
    std::vector<std::string> subProducts;
    bool factory = false;
    ContentGroup groups[2];
};

void SoundsetCheck::run(Progress& progress, bool plainFolder)
{
    progress.setMessage("preparing verify");
    progress.setMessage("verifying config file");
    factory = reader.hasValue("factory_content");
    verifyConfig(reader, report);
    // A soundset made for a main product that is not this one (a typo in
    // the name) is refused by every install: it would pack and then never
    // install.
    const std::optional<std::string> mainProduct = reader.findValue<std::string>("main_product");
    if (mainProduct && !context.mainProductName.empty() &&
        !installsMainProduct(context.mainProductName, *mainProduct))
        error(fmt::format("config: key '{}' value '{}' is not the product '{}', which installs "
                          "only soundsets made for it.",
                          "main_product", *mainProduct, context.mainProductName));
    if (auto list = reader.findValue<std::vector<std::string>>("sub_product"))
    {
        subProducts = *list;
        // The install of the product's own soundsets also wants the running
        // edition among the sub products; a typo there goes unseen by the
        // file checks when no file names an edition (a pack of wavetables).
        if (mainProduct && !context.mainProductName.empty() &&
            *mainProduct == context.mainProductName && !context.subProductName.empty() &&
            !contains(subProducts, context.subProductName))
            error(fmt::format("config: key '{}' lacks the edition '{}', which installs only "
                              "soundsets made for it.",
                              "sub_product", context.subProductName));
    }
    else
        error(fmt::format("soundset has no key '{}'.", "sub_product"));
    progress.setMessage("verifying files");
    // A folder is judged by what its archive would hold: pack leaves out
    // hidden files (".DS_Store", "._" files a copy to a memory card leaves,
    // a ".git" folder) whatever they hold. An archive is judged whole, as
    // it would be installed.
    const auto packed = [plainFolder](const fs::path& name)
    { return !plainFolder || !hasHiddenElement(name); };
    // What the reader did not list would be missing from a packed archive.
    for (const RefusedEntry& refused : reader.refusedEntries())
        if (packed(refused.name))
            error(fmt::format("'{}' left out: {}.", refused.name, refused.reason));
    if (plainFolder)
        for (const Entry& entry : reader.entries())
            if (!entry.isFolder && hasHiddenElement(entry.path))
                checkHiddenPreview(entry.path);
    std::vector<Entry> entries;
    std::copy_if(reader.entries().begin(), reader.entries().end(), std::back_inserter(entries),
                 [&packed](const Entry& entry) { return packed(entry.path); });
    const size_t count = entries.size();
    checkSizes(entries);
    for (size_t k = 0; k < count; ++k)
    {
        progress.setProgress(
            count <= 1 ? 100.0f : 100.0f * static_cast<float>(k) / static_cast<float>(count - 1));
        const Entry& entry = entries[k];
        // A zip stores "\" as "/": "a\b.txt" would install as b.txt in a
        // folder a, and "..\x" would be refused as a step out of the folder.
        if (plainFolder && entry.path.filename().string().find('\\') != std::string::npos)
            error(fmt::format("'{}' has a backslash in its name, which an archive reads as a "
                              "folder separator.",
                              entry.path.string()));
        // Only folders are passed over: an empty file is judged as any
        // other, and an empty preset, module preset or NKS preset (none at
        // all) fails, where it passed and was installed as one.
        if (entry.isFolder || entry.path == "config.json")
            continue;
        const std::string top = entry.path.begin()->string();
        if (entry.size == 0 && (top == "Presets" || top == "Modules" || top == "NKS Presets"))
            error(fmt::format("'{}' is an empty file.", entry.path.string()));
        else
            checkFile(entry.path);
    }
    checkCounterparts(groups[0]);
    checkCounterparts(groups[1]);
}

void SoundsetCheck::checkSizes(const std::vector<Entry>& entries)
{
    // The limits of the archive reader that installs and unpacks: a folder
    // beyond them would pack into an archive that cannot be read back.
    const Limits limits;
    uint64_t totalBytes = 0;
    for (const Entry& entry : entries)
    {
        totalBytes += entry.size;
        if (entry.size > limits.entryBytes)
            error(fmt::format("'{}' is larger than {} bytes: an archive holding it cannot be "
                              "installed.",
                              entry.path.string(), limits.entryBytes));
    }
    if (entries.size() > limits.entries)
        error(fmt::format("soundset has {} files and folders, more than the {} an archive may "
                          "hold to be installed.",
                          entries.size(), limits.entries));
    if (totalBytes > limits.totalBytes)
        error(fmt::format("soundset holds {} bytes, more than the {} an archive may hold to be "
                          "installed.",
                          totalBytes, limits.totalBytes));
}

void SoundsetCheck::checkFile(const fs::path& file)
{
    const std::string top = file.begin()->string();
    const fs::path extension = file.extension();
    const std::string& name = file.string();
    if (top == "Presets")
        checkPreset(file);
    else if (top == "Modules")
        checkModule(file);
    else if (top == "Tunefiles")
    {
        if (extension == ".tun")
            note(fmt::format("tunefile: '{}'", name));
        else
            error(fmt::format("'{}' unknown file in directory", name));
    }
    else if (top == "Documentation")
    {
        if (extension == ".pdf" || extension == ".txt")
            note(fmt::format("documentation file: '{}'", name));
        else
            error(fmt::format("'{}' unknown or misplaced file", name));
    }
    else if (top == "Wavetables")
        checkWavetable(file);
    else if (top == "NKS Presets")
        checkNksPreset(file);
    else if (top == "NKS Previews")
        checkNksPreview(file);
    else
        error(fmt::format("'{}' file not recognized", name));
}

bool SoundsetCheck::checkProductFolder(const fs::path& file, std::string& product)
{
    const std::vector<fs::path> elements = elementsOf(file);
    if (!factory &&
        (elements.size() <= 2 || contains(subProducts, file.parent_path().filename().string())))
    {
        error(fmt::format("'{}' requires a subfolder.", file.string()));
        return true;
    }
    const std::string folder = elements.size() > 1 ? elements[1].string() : std::string();
    if (!contains(subProducts, folder))
    {
        error(fmt::format("in path '{}' product '{}' not supported.", file.string(), folder));
        return true;
    }
    product = folder;
    return false;
}

const AM_PluginDefinition* SoundsetCheck::productDefinition(const fs::path& file,
                                                            std::string& product,
                                                            const char* unsupported)
{
    if (checkProductFolder(file, product))
        return nullptr;
    const AM_PluginDefinition* definition = AM_getPluginDefinitionByName(product.c_str());
    if (!definition)
        error(fmt::format(fmt::runtime(unsupported), file.string(), product));
    return definition;
}

void SoundsetCheck::reportScan(const fs::path& file, const AM_Parser::TypeScanResult& scan)
{
    const std::string& name = file.string();
    switch (scan.code)
    {
        case AM_Parser::kOtherProduct:
            error(fmt::format("'{}' wrong product name, found: '{}' expected: '{}'", name,
                              scan.first, context.subProductName));
            break;
        case AM_Parser::kOtherModule:
            error(fmt::format("'{}' wrong module name, found: '{}' expected: '{}'", name,
                              scan.first, context.subProductName));
            break;
        case AM_Parser::kAcceptedNonPreset:
            note(fmt::format("'{}' is support file. Please check if it is required.", name));
            break;
        default:
            error(fmt::format("'{}' unknown or misplaced file", name));
            break;
    }
}

void SoundsetCheck::checkPreset(const fs::path& file)
{
    const std::string& name = file.string();
    const AM_FileView::Handle content = reader.getFile(file);
    if (!content)
    {
        error(fmt::format("'{}' could not be loaded.", name));
        return;
    }
    std::string product;
    const AM_PluginDefinition* definition =
        productDefinition(file, product, "preset '{}', subproduct {} not supported");
    if (!definition)
        return;
    const std::string_view bytes(AM_FileView::data(content), AM_FileView::size(content));
    AM_Parser::TypeScanResult scan;
    AM_Parser::scanFileType(scan, name, bytes, product, "main", false, false);
    if (scan.code != AM_Parser::kFits)
    {
        reportScan(file, scan);
        return;
    }
    groupOf(*definition).presets[product].insert(contentKey(file));
    const PresetMetaData meta = AM_Parser::parseMeta(bytes.data(), bytes.size());
    if (meta.author.empty())
        error(fmt::format("preset '{}' requires Author name.", name));
    else if (meta.bank.empty())
        error(fmt::format("preset '{}' requires Bank name.", name));
    else
        note(fmt::format("preset '{}' (verified)", name));
}

void SoundsetCheck::checkModule(const fs::path& file)
{
    const std::string& name = file.string();
    const AM_FileView::Handle content = reader.getFile(file);
    if (!content)
    {
        error(fmt::format("'{}' could not be loaded.", name));
        return;
    }
    const std::vector<fs::path> elements = elementsOf(file);
    const std::string folder = elements.size() > 1 ? elements[1].string() : std::string();
    const std::optional<std::string> shortName = moduleShortName(folder);
    if (!shortName)
    {
        error(fmt::format("'{}' could not determine module shortname for '{}'.", name, folder));
        return;
    }
    // Without sub products there is no product to check against; the
    // missing key is reported already.
    if (subProducts.empty())
        return;
    const std::string& product = subProducts.front();
    AM_Parser::TypeScanResult scan;
    AM_Parser::scanFileType(
        scan, name, std::string_view(AM_FileView::data(content), AM_FileView::size(content)),
        product, *shortName, false, false);
    if (!AM_getPluginDefinitionByName(product.c_str()))
        error(fmt::format("preset '{}', subproduct {} not supported", name, product));
    else if (scan.code != AM_Parser::kFits)
        reportScan(file, scan);
}

void SoundsetCheck::checkWavetable(const fs::path& file)
{
    const std::string& name = file.string();
    const std::vector<fs::path> elements = elementsOf(file);
    if (file.parent_path().filename() == "Wavetables")
        error(fmt::format("'{}' requires a subfolder.", name));
    const std::string title = getTitle(reader);
    if (elements.size() < 2 || elements[1].string() != title)
        error(fmt::format("'{}' requires subfolder of same name as soundset: '{}'.", name, title));
    const fs::path extension = file.extension();
    if (extension == ".wav" || extension == ".vxm")
        note(fmt::format("wavetable file: '{}'", name));
    else
        error(fmt::format("'{}' unknown or misplaced file", name));
}

void SoundsetCheck::checkNksPreset(const fs::path& file)
{
    const std::string& name = file.string();
    const fs::path extension = file.extension();
    if (extension != ".nksf" && extension != ".nksfx")
    {
        error(fmt::format("'{}' unknown or misplaced file", name));
        return;
    }
    const AM_FileView::Handle content = reader.getFile(file);
    if (!content)
    {
        error(fmt::format("'{}' could not be loaded", name));
        return;
    }
    std::string product;
    const AM_PluginDefinition* definition =
        productDefinition(file, product, "nks preset '{}', subproduct {} not supported");
    if (!definition)
        return;
    if (definition->isEffect == 0 && extension != ".nksf")
    {
        error(fmt::format("'{}' extension should be '.nksf' but is '.nksfx'", name));
        return;
    }
    if (definition->isEffect != 0 && extension != ".nksfx")
    {
        error(fmt::format("'{}' extension should be '.nksfx' but is '.nksf'", name));
        return;
    }
    AM_Parser::TypeScanResult scan;
    AM_Parser::scanFileType(
        scan, name, std::string_view(AM_FileView::data(content), AM_FileView::size(content)),
        product, "main", true, false);
    if (scan.code == AM_Parser::kFits)
    {
        groupOf(*definition).nksPresets[product].insert(contentKey(file));
        note(fmt::format("nks preset '{}' (verified)", name));
    }
    else if (scan.code == AM_Parser::kOtherProduct)
        error(fmt::format("'{}' wrong product name, found: '{}' expected: '{}'", name, scan.first,
                          context.subProductName));
    else
        error(fmt::format("'{}' unkown or misplaced file", name));
}

void SoundsetCheck::checkNksPreview(const fs::path& file)
{
    const std::string& name = file.string();
    if (file.extension() != ".ogg")
    {
        error(fmt::format("'{}' unknown file in directory", name));
        return;
    }
    const fs::path inner = file.stem().extension();
    if (inner != ".nksf" && inner != ".nksfx")
    {
        error(fmt::format("'{}' ogg file requires extension '.nksf.ogg' or '.nksfx.ogg'", name));
        return;
    }
    std::string product;
    const AM_PluginDefinition* definition =
        productDefinition(file, product, "NKS Preview '{}', subproduct {} not supported");
    if (!definition)
        return;
    groupOf(*definition).previews[product].insert(contentKey(file));
    note(fmt::format("nks preview '{}' found", name));
}

void SoundsetCheck::checkHiddenPreview(const fs::path& file)
{
    // A designer who copies the layout of an installed NKS folder puts the
    // previews into ".previews" folders, which the pack leaves out with
    // every hidden name: the archive would lack them without a word. The
    // install makes the ".previews" folder itself, from the preview's place
    // below "NKS Previews".
    const std::vector<fs::path> elements = elementsOf(file);
    const auto previews =
        std::find(elements.begin(), elements.end(), fs::path(AM_FolderNames::kPreviews));
    // A hidden file of its own (the "._" twin a copy to a memory card
    // leaves) is no preview.
    if (previews == elements.end() || file.extension() != ".ogg" ||
        file.filename().string().starts_with('.'))
        return;
    std::string place = fmt::format("below 'NKS Previews/<product>/', without the '{}' folder",
                                    AM_FolderNames::kPreviews);
    // Top folder / product / ... / .previews / ... / preview; a place that
    // would still be hidden is not offered.
    if (previews - elements.begin() >= 2)
    {
        fs::path moved = fs::path("NKS Previews") / elements[1];
        for (auto element = elements.begin() + 2; element != elements.end(); ++element)
            if (element != previews)
                moved /= *element;
        if (!hasHiddenElement(moved))
            place = fmt::format("at '{}'", moved.string());
    }
    error(fmt::format("'{}' is left out of the pack, as is every name beginning with '.': place "
                      "the preview {}, and the install puts it into its '{}' folder.",
                      file.string(), place, AM_FolderNames::kPreviews));
}

bool hasContent(const ContentMap& map, const std::string& product)
{
    const auto found = map.find(product);
    return found != map.end() && !found->second.empty();
}

void SoundsetCheck::checkCounterparts(const ContentGroup& group)
{
    if (!group.previews.empty() && group.nksPresets.size() != group.previews.size())
    {
        std::vector<std::string> missing;
        for (const auto& [product, keys] : group.nksPresets)
            if (!group.previews.count(product))
                missing.push_back(product);
        if (missing.size() == 1)
            error(fmt::format("product {} has no NKS previews", missing.front()));
        else if (missing.size() > 1)
            error(fmt::format("products {} have no NKS previews", joinStrings(missing)));
    }
    for (const std::string& product : subProducts)
    {
        const bool presets = hasContent(group.presets, product);
        const bool nks = hasContent(group.nksPresets, product);
        const bool previews = hasContent(group.previews, product);
        if (presets)
        {
            std::vector<std::pair<std::string, std::string>> names;
            for (const std::string& key : group.presets.at(product))
                names.emplace_back(lastElement(key), key);
            for (const auto& [name, count] : findDuplicateNames(names))
                error(
                    fmt::format("preset name '{}' is not unique, appears {} times.", name, count));
            if (!nks && previews)
                error(fmt::format("Archive contains vexo presets and NKS previews for product {}, "
                                  "but no NKS presets",
                                  product));
            if (nks)
            {
                std::multiset<std::string> unpaired;
                for (const std::string& key : group.nksPresets.at(product))
                    unpaired.insert(lastElement(key));
                std::vector<std::string> alone;
                for (const std::string& key : group.presets.at(product))
                {
                    const auto partner = unpaired.find(lastElement(key));
                    if (partner == unpaired.end())
                        alone.push_back(key);
                    else
                        unpaired.erase(partner);
                }
                for (const std::string& key : alone)
                    error(fmt::format("preset '{}' has no NKS preset counterpart", key));
                for (const std::string& key : group.nksPresets.at(product))
                {
                    const auto left = unpaired.find(lastElement(key));
                    if (left == unpaired.end())
                        continue;
                    unpaired.erase(left);
                    error(fmt::format("NKS preset '{}' has no preset counterpart", key));
                }
            }
        }
        if (nks && previews)
        {
            const std::set<std::string>& nksKeys = group.nksPresets.at(product);
            const std::set<std::string>& previewKeys = group.previews.at(product);
            for (const std::string& key : nksKeys)
                if (!previewKeys.count(key))
                    error(fmt::format("NKS preset '{}' has no NKS preview", key));
            for (const std::string& key : previewKeys)
                if (!nksKeys.count(key))
                    error(fmt::format("NKS preview '{}' has no NKS preset counterpart", key));
        }
    }
}

// Shows a report in the desktop's viewer; the program gets an argument
// vector, never a shell line. False when no viewer showed it.
bool openReport(const fs::path& file)
{
    const AM_Platform::ProgramResult result =
        AM_Platform::runProgram({"xdg-open", file.string()}, false);
    if (result.started && result.exitStatus == 0)
        return true;
    AM_logFormatted("ERROR: could not open the verify report '{}' (status {}).", file,
                    result.exitStatus);
    return false;
}

// The problems of a report that could not be shown in a viewer, or not
// written at all: without this box the user would learn nothing of them
// (a pack that failed its verify writes no archive).
void tellProblems(const VerifyReport& report, const fs::path* written)
{
    const std::string where = written ? fmt::format("The report is in '{}'.", written->string())
                                      : fmt::format("The report could not be written to '{}'.",
                                                    verifyReportPath(report).string());
    // NOLINTNEXTLINE(bugprone-unused-raii): the box shows and closes in the constructor
    AM_Dialog("Verify Failed",
              fmt::format("'{}' has {} problem(s). The first: {}\n{}", report.path.string(),
                          report.errors.size(), report.errors.front(), where),
              {"OK"}, 4);
}

} // namespace

void setModuleShortNameLookup(ModuleShortNameLookup lookup)
{
    std::lock_guard<AM_STD::Mutex> guard(g_lookupMutex);
    g_moduleShortNames = std::move(lookup);
}

std::string contentKey(const fs::path& file)
{
    const std::vector<fs::path> elements = elementsOf(file);
    fs::path key;
    for (size_t i = 2; i < elements.size(); ++i)
        key /= elements[i];
    // A preview names its NKS preset with ".ogg" after the preset's own
    // extension; only those extensions come off, so that presets named
    // "Pad 1.5" and "Pad 1.6" keep names of their own and pair with their
    // NKS presets and previews.
    if (key.extension() == ".ogg")
        key.replace_extension();
    key.replace_extension();
    return key.string();
}

std::map<std::string, size_t>
findDuplicateNames(const std::vector<std::pair<std::string, std::string>>& namesAndKeys)
{
    std::map<std::string, size_t> counts;
    for (const auto& [name, key] : namesAndKeys)
        ++counts[name];
    for (auto it = counts.begin(); it != counts.end();)
        it = it->second > 1 ? std::next(it) : counts.erase(it);
    return counts;
}

bool verifySoundset(const std::vector<fs::path>& paths, Progress& progress,
                    VerifyThreadContext& context)
{
    SetThreadName(pthread_self(), "com.vexo.verify-soundarchive");
    progress.setTotal(static_cast<uint32_t>(paths.size()));
    bool passed = true;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        const fs::path& path = paths[i];
        progress.setDone(static_cast<uint32_t>(i + 1));
        progress.setMessage(fmt::format("verifying '{}'", path.string()));
        VerifyReport report;
        report.path = path;
        const std::unique_ptr<Reader> reader = createReader(path);
        if (!reader)
            report.errors.push_back(
                fmt::format("'{}' has not archive format or doesn't exists.", path.string()));
        else if (!reader->open(path, false, keepAllEntries()))
            report.errors.push_back(fmt::format("'{}' failed to load.", path.string()));
        else
        {
            try
            {
                // A folder is told from an archive by its kind, not its name:
                // "Alpha 1.2" is a folder all the same.
                SoundsetCheck(*reader, report, context)
                    .run(progress, getArchiveKind(path) == kFolderArchive);
            }
            catch (const std::exception& e)
            {
                report.errors.push_back(
                    fmt::format("INTERNAL ERROR: verify exception {}", e.what()));
            }
        }
        if (!report.errors.empty())
            passed = false;
        context.reports.push_back(std::move(report));
    }
    return passed;
}

std::string verifyReportText(const VerifyReport& report)
{
    static const char* const kLineEnd = "\r\n";
    std::string text;
    if (!report.errors.empty())
    {
        text += fmt::format("verify for path {} reported {} problem(s):{}{}", report.path.string(),
                            report.errors.size(), kLineEnd, kLineEnd);
        for (const std::string& error : report.errors)
            text += error + kLineEnd;
    }
    else
        text += fmt::format("verify for path {} passed.", report.path.string());
    text += std::string(kLineEnd) + kLineEnd + "manifest:" + kLineEnd + kLineEnd;
    for (const std::string& note : report.notes)
        text += note + kLineEnd;
    return text;
}

void writeVerifyReport(const VerifyReport& report, std::FILE* stream)
{
    const std::string text = verifyReportText(report);
    std::fwrite(text.data(), 1, text.size(), stream);
}

fs::path verifyReportPath(const VerifyReport& report)
{
    return withoutTrailingSeparator(report.path).string() + ".vexo-soundset-log.txt";
}

void VerifyThreadContext::writeVerifyLogs()
{
    for (const VerifyReport& report : reports)
    {
        const fs::path file = verifyReportPath(report);
        // Written whole or not at all; a report that cannot be written goes
        // to the standard error stream, and its problems to a box.
        const bool written = AM_SafeWrite::writeWholeFile(file, verifyReportText(report));
        if (!written)
            writeVerifyReport(report, stderr);
        if (report.errors.empty() || !guiAvailable())
            continue;
        if (!written || !openReport(file))
            tellProblems(report, written ? &file : nullptr);
    }
}

} // namespace AM_FileArchive
