// What kind of file a path holds and whether a preset file fits a preset
// list (a product and a module), answered from the few lines of a text
// preset that name its product ("#AM=") and its first module ("#cm="),
// without loading it.
//
// Thread: any; the registry and tables are built once, thread-safely.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace AM_Parser
{

// File kinds of determinteTypeFromFile.
enum FileKind : uint32_t
{
    kKindUnknown = 0,
    kKindDirectory = 1,
    kKindArchive = 2,
    kKindPatch = 3,
    kKindHostPatch = 4,
    kKindModulePreset = 5,
    kKindTuning = 6,
    kKindMidiFile = 7,
    kKindSample = 8,
    kKindFavourites = 9,
    kKindSoundSet = 10
};

// Results of the fit check.
enum FitCode : uint32_t
{
    kFits = 0,
    kOtherProduct = 1,
    kOtherModule = 2,
    kAcceptedNonPreset = 3,
    kNotUnderstood = 4,
    kUnreadable = 5
};

// A code and two texts: for the file kind the product and the module; for
// the fit check one detail text (in first).
struct TypeScanResult
{
    uint32_t code = 0;
    std::string first;
    std::string second;
};

// The fit of a preset file, given its contents, with the list of product
// listProduct and module listModule. A trailing ".bak" is ignored.
uint32_t scanFileType(TypeScanResult& result, const std::string& path, std::string_view contents,
                      const std::string& listProduct, const std::string& listModule, bool acceptNks,
                      bool acceptHostFormats);
// The same for the file at path, mapped read-only; kUnreadable when it
// cannot be read. NKS files are not accepted, host formats are.
uint32_t scanFileTypeOfFile(TypeScanResult& result, const std::string& path,
                            const std::string& listProduct, const std::string& listModule);

// The fit an import or a drop acts on: kNotUnderstood for a text that names
// no module at all ("#cm=" missing), which the scan gives as kOtherModule: a
// file that only carries a preset's extension is no preset of another
// module. Every other result's own code.
uint32_t importFit(const TypeScanResult& result);

} // namespace AM_Parser

// The kind of the file at path (code, product, module); kKindUnknown with a
// log line when the path does not exist.
AM_Parser::TypeScanResult determinteTypeFromFile(const std::string& path,
                                                 const std::string& askedProduct);

// The product (after the alias table) and the family name of the first
// module of a text preset, or of any file that carries one; empty when
// absent. The contents need no terminator.
void readPresetProductAndModule(std::string_view text, std::string* module, std::string* product);

// The rest of the line after the first occurrence of key; nothing when the
// key is missing or no line end follows it.
std::optional<std::string_view> lineValueOfKey(std::string_view text, std::string_view key);

// The family name of a module: cut at the first "/", trailing digits and
// white space stripped, "AmpEnv" and "ModEnv" read as "Env".
std::string getModuleShortName(std::string_view name);

bool productFits(std::string_view listProduct, std::string_view fileProduct);
bool moduleFits(std::string_view listProduct, std::string_view fileProduct,
                std::string_view listModule, std::string_view fileModule);
