// A wide (UTF-16) string that carries file paths and texts to the platform
// interfaces; narrow text is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class AM_String
{
public:
    AM_String() = default;
    explicit AM_String(const char* narrow) { assignNarrow(narrow); }
    AM_String(const AM_String& other);
    AM_String& operator=(const AM_String& other);
    virtual ~AM_String();

    // Replaces the text with the UTF-8 text converted to UTF-16; invalid
    // sequences become U+FFFD. A null text leaves the string without text.
    void assignNarrow(const char* narrow);
    // Appends n characters of `wide`, stopping early at its terminator (the
    // rest zero-filled). Asserts "parameter error" for a null source. When the
    // buffer cannot grow the string is left without text.
    void appendWide(const char16_t* wide, int n);
    // "AM_String:" and the whole characters of the text's first 32 bytes, in
    // a per-thread buffer that the next call overwrites.
    virtual const char* describe() const;

    const char16_t* text() const { return textBuffer; }
    bool hasText() const { return textBuffer != nullptr; }
    size_t length() const;
    // The text as UTF-8; lone surrogates become U+FFFD.
    std::string toNarrow() const;

private:
    char16_t* textBuffer = nullptr;
};

namespace AM_STD
{

// A file that a text editor saved as UTF-16 ("Unicode") begins with the
// byte-order mark of its byte order; its text is then given as UTF-8 (a zero
// character ends it, lone surrogates become U+FFFD) and true returned. Any
// other bytes: false, and utf8 is left as it was.
bool utf16Text(std::string_view bytes, std::string& utf8);

} // namespace AM_STD
