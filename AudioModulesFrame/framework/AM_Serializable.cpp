// The byte stream of serialisable records.
#include "AudioModulesFrame/framework/AM_Serializable.h"

#include <bit>

// Turns words and floats into bytes, lowest byte first, and back; floats travel as their bit
// patterns, so they return bit for bit.
void AM_ByteStream::writeWord(uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(word >> shift));
}

void AM_ByteStream::writeFloat(float value)
{
    writeWord(std::bit_cast<uint32_t>(value));
}

bool AM_ByteStream::readWord(uint32_t& word)
{
    // The first test keeps the unsigned subtraction from wrapping round.
    if (position > bytes.size() || bytes.size() - position < 4)
        return false;
    word = 0;
    for (int k = 0; k < 4; ++k)
        word |= static_cast<uint32_t>(bytes[position + static_cast<size_t>(k)]) << (8 * k);
    position += 4;
    return true;
}

bool AM_ByteStream::readFloat(float& value)
{
    uint32_t word = 0;
    if (!readWord(word))
        return false;
    value = std::bit_cast<float>(word);
    return true;
}

size_t AM_Serializable::getSerializedSize() const
{
    // Measuring costs a full write, so write() must produce the same length each time.
    AM_ByteStream scratch;
    write(scratch);
    return scratch.size();
}
