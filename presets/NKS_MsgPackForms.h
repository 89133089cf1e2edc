// The msgpack forms that NKS chunks write and the bounded reading of one
// msgpack object from a chunk body.
//
// Chunks are written in the first msgpack format only: raw strings
// without the 8-bit length form, no bin or ext types. The library's packer
// writes 0xd9 for strings of 32 to 255 bytes, so the forms are written here
// byte by byte. Reading takes the 8-bit string length too, which other
// programs write for such strings; the library's unpacker would accept the
// other newer forms as well, so a scan before it refuses them.
//
// Thread: any; nothing here keeps state.
#pragma once

#include <msgpack.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace NKS_MsgPack
{

// Each appends one form to the stream and returns the bytes appended.
// Headers: 0x80 + n / 0xde / 0xdf; 0x90 + n / 0xdc / 0xdd.
uint32_t appendMapHeader(std::string& stream, uint32_t entries);
uint32_t appendArrayHeader(std::string& stream, uint32_t elements);
// 0xa0 + n below 32 bytes, 0xda below 65536, else 0xdb; then the bytes.
uint32_t appendString(std::string& stream, std::string_view text);
// The shortest form: fixints, 0xcc / 0xcd / 0xce for positive values,
// 0xd0 / 0xd1 / 0xd2 for negative ones.
uint32_t appendInt(std::string& stream, int32_t value);
// 0xc3 true, 0xc2 false.
uint32_t appendBool(std::string& stream, bool value);
// 0xca and the big-endian single.
uint32_t appendFloat(std::string& stream, float value);

// The deepest nesting of arrays and maps a chunk body may have; chunks nest
// four deep at most.
constexpr size_t kMaxDepth = 32;

// Unpacks the first msgpack object of the body; bytes after it are ignored.
// A body that holds no complete object gives a nil object. A string may
// have the 8-bit length form (0xd9); any other header byte outside the first
// msgpack format (0xc1, 0xc4 to 0xc9, 0xd4 to 0xd8) within the object throws
// msgpack::parse_error ("parse error"), nesting beyond
// kMaxDepth msgpack's depth error. The object owns copies of its strings,
// and every count in it is backed by bytes of the body, so what the object
// holds is bounded by the body's length.
msgpack::object_handle unpackFirstObject(std::string_view body);

} // namespace NKS_MsgPack
