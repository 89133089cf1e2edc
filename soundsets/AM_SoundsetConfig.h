// The soundset description "config.json": reading it into a reader's keyed
// values, the strict check the verify operation runs over it, and whether a
// soundset fits the running product.
//
// Thread: any; nothing here keeps state. readConfig runs on whatever thread
// opens the reader.
#pragma once

#include "soundsets/AM_FileArchive.h"

#include <nlohmann/json_fwd.hpp>

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct ProcessDescription;

namespace AM_FileArchive
{

// The findings of one verify check for one checked path.
struct VerifyReport
{
    boost::filesystem::path path;
    std::vector<std::string> errors; // any entry makes the check fail
    std::vector<std::string> notes;  // what was found and accepted
};

// The running product as soundsets see it: its names and its version word.
struct ProductInfo
{
    std::string makerName;
    std::string mainProductName;
    std::string subProductName;
    uint32_t versionWord = 0;
};

// The product names and version of an instance's description.
ProductInfo makeInstallProductInfo(const ProcessDescription& descriptor);

// a × 65536 + b × 256 + c, with a cut to 16 bits and b and c to 8 bits.
uint32_t versionWord(uint32_t major, uint32_t minor, uint32_t patch);

// Reads the archive's "config.json" into the reader's keyed values: the
// soundset keys for "type" "vexo-soundset" (and, with a logged error, for a
// missing "type"), "language" and "revision" for "vexo-locale", nothing for
// another type. False when the file is absent, malformed or of another type.
// Never throws; every problem is logged.
bool readConfig(Reader& reader);
void readSoundsetKeys(const nlohmann::json& config, Reader& reader);
void readStringKey(const nlohmann::json& config, Reader& reader, const std::string& key);
void readSubProducts(const nlohmann::json& config, Reader& reader);
void readMinProductVersion(const nlohmann::json& config, Reader& reader);
void readRevision(const nlohmann::json& config, Reader& reader);

// Appends the findings of the strict configuration check to the report.
void verifyConfig(Reader& reader, VerifyReport& report);

// The stored unsigned value; throws AM_BadCast when the key is missing or
// holds another type.
unsigned int getUIntValue(const AM_UserDataMixIn& data, const std::string& key);
// The items joined with ", ".
std::string joinStrings(const std::vector<std::string>& items);

// Whether a product of the main product name installs soundsets made for the
// soundset's main product name: its own, and StrixPN those of Strix2.
bool installsMainProduct(const std::string& productMainName, const std::string& soundsetMainName);

// Whether the opened archive may be installed into the product: its
// "main_product", "min_product_version" and "sub_product" are checked in
// that order. Every refusal is logged. Never throws.
bool checkCompatibility(const ProductInfo& product, const Reader& reader);

// Whether the archive is a pack of NKS previews for the product: its name is
// "<sub product>_NKS_Previews.zip" (or begins with the sub product name and a
// "_" or blank before that suffix) and every entry lies below ".previews".
bool isPreviewsPackFor(const std::string& subProductName, const Reader& reader);

} // namespace AM_FileArchive
