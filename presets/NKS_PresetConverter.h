// Deriving an NKS file's sound info from a preset: the metadata block at
// the head of the state text gives the bank, author, comment, categories,
// features and characters; the NKS mapping turns the program's tags into
// NKS types and modes, of which only those the NKS taxonomy of the tag
// model's kind and version knows are kept.
//
// Thread: the one that saves the preset. Texts are byte strings; nothing is
// converted between encodings.
#pragma once

#include "presets/AM_TagModel.h"
#include "presets/NKS_Data.h"
#include "presets/NKS_Mapping.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the saver knows of the preset besides its text.
struct NKS_PresetRecord
{
    std::string name;
    std::string vendor;     // "vexo"
    std::string deviceType; // "INST" or "FX"
    std::vector<std::string> bankChain;
};

class NKS_PresetConverter
{
public:
    // Fills the sound info and the raw state (a copy of the whole text) of
    // data. False, with nothing set, when data is null (logged "NKS_PresetConverter
    // error, NKS_DATA pointer is NULL)") or the record fails its checks: a
    // name, a vendor, the device type "INST" or "FX", and one to three bank
    // chain entries (the metadata's bank appended) of which the first is
    // not empty. Without a known type the one type is ("Synth Misc").
    static bool convert(NKS_Data* data, NKS_PresetRecord record, const NKS_Mapping& mapping,
                        const char* text, size_t length, const AM_Tags::Description& tags);

    // The raw value of key (for instance "Bank:") in the metadata block:
    // the bytes between the single quote that follows the key (bytes 1 to
    // 32 and 128 to 255 skipped) and the next single quote that is not
    // escaped (after an odd number of backslashes). The key is looked for
    // outside the quoted values and "//" comments, up to the block's "*/".
    // Empty when the block ("@meta", else "@Meta"), the key, the opening
    // or the closing quote is missing.
    static std::string getMetaValue(std::string_view key, std::string_view text);
    // Resolves the metadata block's escapes: \r, \n and the pairs \r\n and
    // \n\r give one line feed, \t a tab, any other backslash the byte after
    // it. A backslash at the end stays.
    static void unescapeText(std::string& text);
    // "a:b, c" gives (a, b) and (c, ""); pieces without parts are skipped,
    // parts after the second ignored.
    static std::vector<NKS_CategoryPair> parseCategories(const std::string& value);
    // Carriage returns become line feeds, except one before a line feed
    // and one after a line feed of the original text.
    static void normalizeLineEnds(std::string& text);
};
