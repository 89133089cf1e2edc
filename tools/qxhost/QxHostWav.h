// Writing a 32-bit float WAV file for the test host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxhost
{

// The most sample bytes a WAV file of writeFloatWav holds: its RIFF size
// field, 32 bits, counts them and the 50 bytes of its chunks before them.
constexpr uint64_t kWavSampleBytesMax = UINT32_MAX - 50;

// Writes interleaved frames of channels channels at rate Hz as a 32-bit
// float WAV file: first to a temporary file beside path, then renamed, so
// an existing file is never left half-written. False with error set when
// writing failed, or when the samples are more than kWavSampleBytesMax (a
// WAV file's size fields cannot count them).
bool writeFloatWav(const std::string& path, const std::vector<float>& interleaved, int channels,
                   int rate, std::string& error);

// Writes bytes to path the same way.
bool writeWholeFile(const std::string& path, const void* data, size_t size, std::string& error);

// Reads a whole file; false with error set when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<char>& bytes, std::string& error);

} // namespace qxhost
