// Records that write themselves to and read themselves from a byte stream of
// little-endian 32-bit words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A growable byte buffer with a read position.
class AM_ByteStream
{
public:
    AM_ByteStream() = default;
    explicit AM_ByteStream(std::vector<uint8_t> content) : bytes(std::move(content)) {}

    void writeWord(uint32_t word);
    void writeFloat(float value);
    // False, with the position unchanged, when fewer than 4 bytes are left.
    bool readWord(uint32_t& word);
    bool readFloat(float& value);

    const std::vector<uint8_t>& data() const { return bytes; }
    size_t size() const { return bytes.size(); }
    size_t readPosition() const { return position; }

private:
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

class AM_Serializable
{
public:
    virtual ~AM_Serializable() = default;
    // The length of the stream form: the record written to a scratch stream.
    virtual size_t getSerializedSize() const;
    virtual void write(AM_ByteStream& stream) const = 0;
    // False when the stream does not hold this record; the record is then
    // unchanged.
    virtual bool read(AM_ByteStream& stream) = 0;
};
