// Helpers of the NKS tests: bytes from and to hex text, and msgpack bodies
// built with the library's own packer (independent of the chunk writer).
#pragma once

#include <msgpack.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nks_test
{

// The sound info {"name": "P", "vendor": "vexo", "deviceType": "INST",
// "bankchain": ["QuintarXR"]}.
inline constexpr const char* kMinimalSoundInfoHex = "84a46e616d65a150a676656e646f72a47665786f"
                                                    "aa64657669636554797065a4494e5354"
                                                    "a962616e6b636861696e91a95175696e7461725852";

// The bytes of hex text; blanks between byte pairs are skipped.
inline std::string bytes(std::string_view hex)
{
    std::string out;
    int high = -1;
    for (char c : hex)
    {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            continue;
        if (high < 0)
            high = digit;
        else
        {
            out.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    return out;
}

// Lower-case hex without blanks, as xxd -p prints it.
inline std::string hex(std::string_view data)
{
    std::string out;
    char pair[3];
    for (char c : data)
    {
        std::snprintf(pair, sizeof pair, "%02x", static_cast<uint8_t>(c));
        out += pair;
    }
    return out;
}

// A little-endian 32-bit word.
inline std::string word(uint32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// The little-endian 32-bit word at offset.
inline uint32_t wordAt(const std::string& bytes, size_t offset)
{
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data() + offset);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// The bytes of a RIFF file of the form with the chunks (ID, body) in order,
// each odd body followed by a pad byte, written without libgig.
inline std::string riffFile(const std::vector<std::pair<std::string, std::string>>& chunks,
                            const std::string& form = "NIKS")
{
    std::string content = form;
    for (const auto& [id, body] : chunks)
    {
        content += id + word(static_cast<uint32_t>(body.size())) + body;
        if (body.size() % 2)
            content.push_back('\0');
    }
    return "RIFF" + word(static_cast<uint32_t>(content.size())) + content;
}

// A msgpack body packed by the library. Strings shorter than 32 bytes use
// the forms both specifications share.
class Packer
{
public:
    Packer& map(uint32_t entries)
    {
        packer.pack_map(entries);
        return *this;
    }
    Packer& array(uint32_t elements)
    {
        packer.pack_array(elements);
        return *this;
    }
    Packer& str(std::string_view text)
    {
        packer.pack_str(static_cast<uint32_t>(text.size()));
        packer.pack_str_body(text.data(), static_cast<uint32_t>(text.size()));
        return *this;
    }
    template <typename T>
    Packer& value(const T& v)
    {
        packer.pack(v);
        return *this;
    }
    Packer& nil()
    {
        packer.pack_nil();
        return *this;
    }
    std::string body() const { return std::string(buffer.data(), buffer.size()); }

private:
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer{buffer};
};

} // namespace nks_test
