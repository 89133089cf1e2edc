// Writing the first msgpack format's forms and unpacking one object.
#include "presets/NKS_MsgPackForms.h"

#include <bit>
#include <optional>

namespace NKS_MsgPack
{

namespace
{

uint32_t appendByte(std::string& stream, uint32_t byte)
{
    stream.push_back(static_cast<char>(byte & 0xFF));
    return 1;
}

// The byte, then the value's low `bytes` bytes, most significant first.
uint32_t appendBigEndian(std::string& stream, uint32_t headerByte, uint32_t value, int bytes)
{
    appendByte(stream, headerByte);
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        appendByte(stream, value >> shift);
    return 1 + static_cast<uint32_t>(bytes);
}

// A map or array header: the fix form below 16, else the 16- or 32-bit one.
uint32_t appendContainerHeader(std::string& stream, uint32_t fixBase, uint32_t header16,
                               uint32_t count)
{
    if (count < 16)
        return appendByte(stream, fixBase + count);
    if (count < 65536)
        return appendBigEndian(stream, header16, count, 2);
    return appendBigEndian(stream, header16 + 1, count, 4);
}

// Bytes that follow each header byte before the next object: the payload
// of scalars and raw strings, the length field of strings and containers.
// -1 marks the header bytes of the newer msgpack format that no chunk holds;
// its 8-bit string length (0xd9) is read, as other programs write it.
int fixedPayloadBytes(uint8_t byte)
{
    if (byte <= 0x7f || byte >= 0xe0 || (byte >= 0x80 && byte <= 0x9f))
        return 0;
    if (byte >= 0xa0 && byte <= 0xbf)
        return byte - 0xa0;
    switch (byte)
    {
        case 0xc0:
        case 0xc2:
        case 0xc3:
            return 0;
        case 0xcc:
        case 0xd0:
        case 0xd9:
            return 1;
        case 0xcd:
        case 0xd1:
        case 0xda:
        case 0xdc:
        case 0xde:
            return 2;
        case 0xca:
        case 0xce:
        case 0xd2:
        case 0xdb:
        case 0xdd:
        case 0xdf:
            return 4;
        case 0xcb:
        case 0xcf:
        case 0xd3:
            return 8;
        default:
            return -1;
    }
}

uint64_t readBigEndian(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The length of the body's first object, or none when the body ends first.
// Walks the headers without building anything; throws the unpacker's parse
// error at a header of the newer msgpack format.
std::optional<size_t> firstObjectLength(std::string_view body)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
    const size_t length = body.size();
    size_t position = 0;
    uint64_t pending = 1; // objects still to read
    while (pending > 0)
    {
        // Every pending object needs at least one byte.
        if (pending > length - position)
            return std::nullopt;
        const uint8_t header = bytes[position++];
        --pending;
        const int fieldBytes = fixedPayloadBytes(header);
        if (fieldBytes < 0)
            throw msgpack::parse_error("parse error");
        if (static_cast<size_t>(fieldBytes) > length - position)
            return std::nullopt;
        const uint64_t field = header >= 0xd9 ? readBigEndian(bytes + position, fieldBytes) : 0;
        position += static_cast<size_t>(fieldBytes);
        if (header == 0xd9 || header == 0xda || header == 0xdb)
        {
            if (field > length - position)
                return std::nullopt;
            position += static_cast<size_t>(field);
        }
        else if (header >= 0x80 && header <= 0x8f)
            pending += static_cast<unsigned long>(2u) * (header & 0x0fu);
        else if (header >= 0x90 && header <= 0x9f)
            pending += header & 0x0fu;
        else if (header == 0xdc || header == 0xdd)
            pending += field;
        else if (header == 0xde || header == 0xdf)
            pending += 2 * field;
    }
    return position;
}

// Strings are copied into the object's zone, so it does not refer to the
// caller's buffer.
bool copyEverything(msgpack::type::object_type, size_t, void*)
{
    return false;
}

} // namespace

uint32_t appendMapHeader(std::string& stream, uint32_t entries)
{
    return appendContainerHeader(stream, 0x80, 0xde, entries);
}

uint32_t appendArrayHeader(std::string& stream, uint32_t elements)
{
    return appendContainerHeader(stream, 0x90, 0xdc, elements);
}

uint32_t appendString(std::string& stream, std::string_view text)
{
    const auto length = static_cast<uint32_t>(text.size());
    uint32_t written = 0;
    if (length < 32)
        written = appendByte(stream, 0xa0 + length);
    else if (length < 65536)
        written = appendBigEndian(stream, 0xda, length, 2);
    else
        written = appendBigEndian(stream, 0xdb, length, 4);
    stream.append(text);
    return written + length;
}

uint32_t appendInt(std::string& stream, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    if (value >= -32 && value <= 127)
        return appendByte(stream, bits);
    if (value > 0)
    {
        if (value <= 255)
            return appendBigEndian(stream, 0xcc, bits, 1);
        if (value <= 65535)
            return appendBigEndian(stream, 0xcd, bits, 2);
        return appendBigEndian(stream, 0xce, bits, 4);
    }
    if (value >= -128)
        return appendBigEndian(stream, 0xd0, bits, 1);
    if (value >= -32768)
        return appendBigEndian(stream, 0xd1, bits, 2);
    return appendBigEndian(stream, 0xd2, bits, 4);
}

uint32_t appendBool(std::string& stream, bool value)
{
    return appendByte(stream, value ? 0xc3 : 0xc2);
}

uint32_t appendFloat(std::string& stream, float value)
{
    return appendBigEndian(stream, 0xca, std::bit_cast<uint32_t>(value), 4);
}

msgpack::object_handle unpackFirstObject(std::string_view body)
{
    const std::optional<size_t> length = firstObjectLength(body);
    if (!length)
        return msgpack::object_handle();
    // The scan has seen every count backed by bytes; the limits say the
    // same to the unpacker, which refuses bin and ext on its own too.
    const msgpack::unpack_limit limit(*length, *length, *length, 0, 0, kMaxDepth);
    return msgpack::unpack(body.data(), *length, copyEverything, nullptr, limit);
}

} // namespace NKS_MsgPack
