// Reading the metadata block at the start of a text preset: the key lookup
// and code-page conversion the preset parser uses, and the event-driven
// reader that reports keys, tag groups, values and numbers to a delegate.
//
// Thread: any. Nothing here keeps state between calls.
#pragma once

#include "presets/AM_PresetMetaData.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The offset (from the text's start) and the length of the quoted value of
// key (for example "Bank:") in the text's metadata block; length 0 and
// offset 0 when the block, the key or a closed quoted value is missing. Only
// keys outside quoted values and before the block's "*/" count. The search
// never reads past the end of the view.
int32_t findMetaValue(const char* key, std::string_view text, int32_t* offset);

// The offset one past the last of the seven values the preset parser reads
// ("Bank:", "Author:", "Description:", "Usage:", "Categories:",
// "Features:", "Character:"), found as findMetaValue finds them; -1 when the
// text holds none. The block ends at the first "*/" after it.
int64_t lastMetaValueEnd(std::string_view text);

// Converts the zero-terminated text in place: code page 2 (Windows-1252)
// becomes UTF-8 (0x81, 0x8F, 0x90 and 0x9D give a blank, 0x8D ends the
// text); any other code page keeps the bytes, which are UTF-8. The result
// is cut, whole characters at a time, until it is shorter than limit bytes.
// The buffer must hold at least limit bytes.
void convertToUtf8Limited(char* text, int32_t limit, int32_t codePage);

namespace AM_Parser
{

// The code pages passed with every value.
constexpr int32_t kCodePageNone = 0;
constexpr int32_t kCodePageWindows1252 = 2; // opener "/*@meta"
constexpr int32_t kCodePageUtf8 = 3;        // opener "/*@Meta"

// What the metadata block reader reports. The views are valid during the
// call only.
class Delegate
{
public:
    virtual ~Delegate() = default;
    // After the key "Favourites": its decimal number, saturated at INT32_MAX.
    virtual void number(int32_t value) = 0;
    virtual void key(std::string_view key) = 0;
    // A "Categories" list names a group.
    virtual void group(std::string_view key, std::string_view group,
                       std::optional<std::string_view> qualifier) = 0;
    // A text value or a list item; group is empty outside a group.
    virtual void value(std::string_view key, std::string_view group, std::string_view value,
                       std::optional<std::string_view> qualifier, int32_t codePage) = 0;
    virtual void end() = 0;
    // True: each list item ends the current group.
    virtual bool oneValuePerGroup() = 0;
    // True: a text without the opener is not read.
    virtual bool requiresOpener() = 0;
    // Called with 0 when the key is "CategoriesHidden".
    virtual void hidden(int32_t flag) = 0;
    // Never called by the reader.
    virtual std::optional<int32_t> optionalInteger() { return std::nullopt; }
};

// Walks the metadata block of the text and reports it to the delegate. A
// byte-order mark in front of the opener is passed over. A key, a group
// name and a list item each run from their first to their last word
// character (an ASCII letter or digit, or beyond ASCII any letter, mark,
// digit or symbol), so blanks and punctuation around them are dropped and
// a UTF-8 sequence is never cut. False when the delegate requires the
// opener and the text has none, or when "*/" ends a block that had no
// opener; true otherwise (after end()). Malformed entries are skipped; "*/"
// inside a quoted value does not end the block.
bool parse(std::string_view text, Delegate& delegate);

// Collects "Author", "Usage", "Description" and "Bank" into a record;
// requires the opener.
class MetaDelegate : public Delegate
{
public:
    explicit MetaDelegate(PresetMetaData* record) : record(record) {}
    void number(int32_t) override {}
    void key(std::string_view) override {}
    void group(std::string_view, std::string_view, std::optional<std::string_view>) override {}
    void value(std::string_view key, std::string_view group, std::string_view value,
               std::optional<std::string_view> qualifier, int32_t codePage) override;
    void end() override {}
    bool oneValuePerGroup() override { return true; }
    bool requiresOpener() override { return true; }
    void hidden(int32_t) override {}

private:
    PresetMetaData* record;
};

// The list item as it reads when only ASCII letters and digits count as
// word characters: from its first to its last of them ("volving Bass" for
// "Évolving Bass"). Tag lists saved from such a reading hold the names so,
// and the scan still finds their tags by them.
std::string_view asciiTrimmedItem(std::string_view item);

// A fresh record filled from the text's metadata block; empty when the text
// has no opener.
PresetMetaData parseMeta(const char* text, size_t length);

// The text with every line break (CR LF, LF CR, a lone LF or CR) as CR LF,
// the form in which the readers give a break back.
std::string withCrLfBreaks(std::string_view text);

// A text value (bank, author, description, usage) as the block holds it:
// its line breaks as withCrLfBreaks gives them, then AM_STD::escapeString's
// escapes, and every "*/" written as "*\/" so that no value can close the
// comment the block is; the unescapers give "/" back for "\/".
std::string escapeMetaText(std::string_view text);

} // namespace AM_Parser
