// File kind detection by a registry of scanners per extension, and the fit
// of preset files with a product's preset lists through the compatibility
// tables.
#include "presets/AM_PresetFileType.h"

#include "presets/AM_FavouritesFile.h"
#include "presets/AM_PresetWriter.h"

#include "AM_Files/AM_FileView.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

namespace
{

std::string lowerExtension(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The extension a file's fit goes by, lower case: a trailing ".bak" is
// passed over.
std::string fitExtension(const std::string& path)
{
    std::filesystem::path file(path);
    if (lowerExtension(file) == ".bak")
        file = file.stem();
    return lowerExtension(file);
}

// The host formats a patch list takes: files of host programs that carry a
// patch inside.
bool isHostFormatExtension(const std::string& extension)
{
    return extension == ".fxp" || extension == ".vstpreset" || extension == ".tfx";
}

// The list kind of a module family name.
uint32_t kindOfModule(std::string_view module)
{
    if (module.empty())
        return AM_Parser::kKindUnknown;
    if (module == "main")
        return AM_Parser::kKindPatch;
    if (module == "Tuning")
        return AM_Parser::kKindTuning;
    return AM_Parser::kKindModulePreset;
}

struct ProductPair
{
    const char* list;
    const char* accepted;
};

constexpr ProductPair kProductTable[] = {
    {"StrixPN", "Strix2"},    {"Strix2", "Tessaly"},    {"StrixPN", "Tessaly"},
    {"Strix2", "StrixXR"},    {"StrixPN", "StrixXR"},   {"SculptraVA", "Koravin"},
    {"Quintar", "PulsaTron"}, {"Quintar", "QuintarXR"},
};

struct ModuleRow
{
    std::string listProduct;
    std::string fileProduct;
    std::string listModule;
    std::string fileModule;
};

// Every ordered pair of two different products of the family that share
// module presets, with empty module fields.
const std::vector<ModuleRow>& moduleTable()
{
    static const std::vector<ModuleRow> rows = []
    {
        const char* family[] = {"Strix2", "StrixPN", "Tessaly", "Morphalo"};
        std::vector<ModuleRow> built;
        for (const char* list : family)
            for (const char* file : family)
                if (std::string_view(list) != file)
                    built.push_back(ModuleRow{list, file, "", ""});
        return built;
    }();
    return rows;
}

bool fieldMatches(const std::string& field, std::string_view value)
{
    return field.empty() || field == value;
}

// Product and module of a mapped file.
bool readFileProductAndModule(const std::string& path, std::string* module, std::string* product)
{
    const AM_FileView::Handle view = AM_FileView::viewOfFile(boost::filesystem::path(path));
    if (!view)
        return false;
    readPresetProductAndModule(std::string_view(AM_FileView::data(view), AM_FileView::size(view)),
                               module, product);
    return true;
}

using Scanner = std::function<AM_Parser::TypeScanResult(const std::string&, const std::string&)>;

struct RegistryEntry
{
    std::vector<std::string> extensions;
    Scanner scanner;
};

Scanner constant(uint32_t code)
{
    return [code](const std::string&, const std::string&)
    {
        AM_Parser::TypeScanResult result;
        result.code = code;
        return result;
    };
}

AM_Parser::TypeScanResult scanTextPreset(const std::string& path, const std::string&)
{
    AM_Parser::TypeScanResult result;
    std::string module;
    std::string product;
    if (!readFileProductAndModule(path, &module, &product))
        return result;
    const uint32_t kind = kindOfModule(module);
    result.code = kind;
    result.first = product;
    result.second = module;
    return result;
}

AM_Parser::TypeScanResult scanHostPreset(const std::string& path, const std::string& asked)
{
    AM_Parser::TypeScanResult result;
    std::string module;
    std::string product;
    if (!readFileProductAndModule(path, &module, &product))
        return result;
    result.first = product;
    result.second = module;
    // The product's texts may name it by its preset name ("#AM=Quintar" for
    // "QuintarXR"): its own files are of the asked product.
    const bool asProduct =
        product == asked || product == AM_PresetWriter::presetProductName(asked.c_str());
    result.code = asProduct && module == "main" ? uint32_t{AM_Parser::kKindHostPatch} : 0u;
    return result;
}

// A favourites file is one of the asked product when it reads without an
// error and names that product as its sub product.
AM_Parser::TypeScanResult scanFavourites(const std::string& path, const std::string& asked)
{
    AM_Parser::TypeScanResult result;
    const AM_Presets::FavouritesFileContents contents =
        AM_Presets::readFavouritesFileContents(path);
    if (!contents.error && contents.subProduct == asked)
    {
        result.code = AM_Parser::kKindFavourites;
        result.first = contents.subProduct;
    }
    return result;
}

const std::vector<RegistryEntry>& registry()
{
    static const std::vector<RegistryEntry> entries = {
        {{".qxp"}, scanTextPreset},
        {{".fxp", ".vstpreset", ".tfx"}, scanHostPreset},
        {{".vexo-soundset"}, constant(AM_Parser::kKindSoundSet)},
        {{".zip"}, constant(AM_Parser::kKindArchive)},
        {{".tun"}, constant(AM_Parser::kKindTuning)},
        {{".wav"}, constant(AM_Parser::kKindSample)},
        {{".vexo-fav"}, scanFavourites},
        {{".mid", ".midi"}, constant(AM_Parser::kKindMidiFile)},
    };
    return entries;
}

} // namespace

std::optional<std::string_view> lineValueOfKey(std::string_view text, std::string_view key)
{
    const size_t at = text.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    const size_t first = at + key.size();
    const size_t end = text.find_first_of("\n\r", first);
    if (end == std::string_view::npos)
        return std::nullopt;
    return text.substr(first, end - first);
}

std::string getModuleShortName(std::string_view name)
{
    const size_t slash = name.find('/');
    if (slash != std::string_view::npos)
        name = name.substr(0, slash);
    while (!name.empty() && ((name.back() >= '0' && name.back() <= '9') || name.back() == ' ' ||
                             name.back() == '\t' || name.back() == '\n' || name.back() == '\r'))
        name.remove_suffix(1);
    if (name == "AmpEnv" || name == "ModEnv")
        return "Env";
    return std::string(name);
}

void readPresetProductAndModule(std::string_view text, std::string* module, std::string* product)
{
    const std::optional<std::string_view> moduleLine = lineValueOfKey(text, "#cm=");
    if (module)
        *module = moduleLine ? getModuleShortName(*moduleLine) : std::string();
    std::optional<std::string_view> productLine = lineValueOfKey(text, "#AM=");
    if (!productLine)
        productLine = lineValueOfKey(text, "\nM=");
    if (product)
    {
        // Blanks after the name are none of it, as the preset reader drops
        // them (a line edited by hand: "#AM=Quintar ").
        std::string_view name = productLine.value_or(std::string_view());
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        *product = std::string(name);
        if (*product == "Bright Mill")
            *product = "Brightmill";
    }
}

bool productFits(std::string_view listProduct, std::string_view fileProduct)
{
    // A list carries the name its own product writes ("#AM=Quintar" for
    // "QuintarXR"): it takes those presets and what that name's rows accept.
    const std::string list(listProduct);
    const std::string_view presetName = AM_PresetWriter::presetProductName(list.c_str());
    if (listProduct == fileProduct || fileProduct == presetName)
        return true;
    for (const ProductPair& pair : kProductTable)
        if ((listProduct == pair.list || presetName == pair.list) && fileProduct == pair.accepted)
            return true;
    return false;
}

bool moduleFits(std::string_view listProduct, std::string_view fileProduct,
                std::string_view listModule, std::string_view fileModule)
{
    if (fileModule == "main")
        return false;
    // The product's own module presets carry the name it writes
    // ("#AM=Quintar" for "QuintarXR").
    const std::string list(listProduct);
    const bool sameProduct = listProduct == fileProduct ||
                             fileProduct == AM_PresetWriter::presetProductName(list.c_str());
    if (sameProduct && listModule == fileModule)
        return true;
    for (const ModuleRow& row : moduleTable())
        if (fieldMatches(row.listProduct, listProduct) &&
            fieldMatches(row.fileProduct, fileProduct) &&
            fieldMatches(row.listModule, listModule) && fieldMatches(row.fileModule, fileModule))
            return true;
    return false;
}

AM_Parser::TypeScanResult determinteTypeFromFile(const std::string& path,
                                                 const std::string& askedProduct)
{
    AM_Parser::TypeScanResult result;
    const std::filesystem::path file(path);
    const std::string extension = lowerExtension(file);
    try
    {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(file, error);
        if (error || status.type() == std::filesystem::file_type::not_found)
        {
            AM_STD::log("Error(determinteTypeFromFile): can't find file path:%s", path.c_str());
            return result;
        }
        if (status.type() == std::filesystem::file_type::directory)
        {
            result.code = AM_Parser::kKindDirectory;
            return result;
        }
        // A named pipe, a socket or a device is no file of any kind, whatever
        // its name: reading one could wait for a writer for ever.
        if (status.type() != std::filesystem::file_type::regular)
        {
            AM_STD::log("Error(determinteTypeFromFile): not a regular file:%s", path.c_str());
            return result;
        }
    }
    catch (const std::exception&)
    {
        AM_STD::log("Error(determinteTypeFromFile): exception while accessing path:%s",
                    path.c_str());
        return result;
    }
    for (const RegistryEntry& entry : registry())
        for (const std::string& listed : entry.extensions)
            if (listed == extension)
                return entry.scanner(path, askedProduct);
    return result;
}

namespace AM_Parser
{

uint32_t scanFileType(TypeScanResult& result, const std::string& path, std::string_view contents,
                      const std::string& listProduct, const std::string& listModule, bool acceptNks,
                      bool acceptHostFormats)
{
    result = TypeScanResult{};
    const std::string extension = fitExtension(path);
    const std::string family = getModuleShortName(listModule);
    const uint32_t listKind = kindOfModule(family);
    std::string fileModule;
    std::string fileProduct;
    auto finish = [&](uint32_t code, std::string detail)
    {
        result.code = code;
        result.first = std::move(detail);
        return code;
    };

    if (extension == ".qxp")
    {
        readPresetProductAndModule(contents, &fileModule, &fileProduct);
        if (kindOfModule(fileModule) != listKind)
            return finish(kOtherModule, fileModule);
        if (listKind == kKindPatch)
            return productFits(listProduct, fileProduct) ? finish(kFits, "")
                                                         : finish(kOtherProduct, fileProduct);
        if (moduleFits(listProduct, fileProduct, family, fileModule))
            return finish(kFits, "");
        return finish(kOtherModule, fileProduct + ":" + fileModule);
    }
    const bool hostFormat = isHostFormatExtension(extension);
    const bool nks = extension == ".nksf" || extension == ".nksfx";
    if (listKind == kKindPatch && ((hostFormat && acceptHostFormats) || (nks && acceptNks)))
    {
        readPresetProductAndModule(contents, &fileModule, &fileProduct);
        return productFits(listProduct, fileProduct) ? finish(kFits, "")
                                                     : finish(kOtherProduct, fileProduct);
    }
    if (extension == ".tun")
        return family == "Tuning" ? finish(kFits, "") : finish(kOtherModule, "Tuning");
    if (listProduct == "Arbo" && family == "main" && (extension == ".wav" || extension == ".vxm"))
        return finish(kAcceptedNonPreset, "");
    return finish(kNotUnderstood, "");
}

uint32_t importFit(const TypeScanResult& result)
{
    return result.code == kOtherModule && result.first.empty() ? kNotUnderstood : result.code;
}

uint32_t scanFileTypeOfFile(TypeScanResult& result, const std::string& path,
                            const std::string& listProduct, const std::string& listModule)
{
    // Only presets and host-format files are judged by what they hold; any
    // other file (a tuning, a sample, a video beside the presets of a
    // dropped folder) by its name alone, so its bytes are not read into
    // memory for it: a folder with a film in it would hold the editor for
    // as long as reading it takes.
    const std::string extension = fitExtension(path);
    if (extension != ".qxp" && !isHostFormatExtension(extension))
    {
        if (!AM_FileView::canReadFile(boost::filesystem::path(path)))
        {
            result = TypeScanResult{};
            result.code = kUnreadable;
            return kUnreadable;
        }
        return scanFileType(result, path, std::string_view(), listProduct, listModule, false, true);
    }
    const AM_FileView::Handle view = AM_FileView::viewOfFile(boost::filesystem::path(path));
    if (!view)
    {
        result = TypeScanResult{};
        result.code = kUnreadable;
        return kUnreadable;
    }
    return scanFileType(result, path,
                        std::string_view(AM_FileView::data(view), AM_FileView::size(view)),
                        listProduct, listModule, false, true);
}

} // namespace AM_Parser
