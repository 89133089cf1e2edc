// The test host's file output: float WAV files and raw chunks, written
// through a temporary file and a rename.
#include "tools/qxhost/QxHostWav.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace qxhost
{

namespace
{

// Shifts out the low byte first, so the order is little-endian, as RIFF requires, whatever the
// machine's own order: 18 becomes 12 00 00 00 in hex.
void putU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putU16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

} // namespace

bool writeWholeFile(const std::string& path, const void* data, size_t size, std::string& error)
{
    // The temporary name stays in path's own folder, so the rename below never crosses file
    // systems; the process id keeps two hosts writing the same path apart.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
    {
        error = "cannot create " + temp + ": " + std::generic_category().message(errno);
        return false;
    }
    // Size 0 skips fwrite, so data may then be null, as it can be for an empty vector.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fflush must come first: fsync only reaches what has left the stdio buffer. Both precede the
    // rename, so path never names data that failed to reach the disk.
    const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // Closed even after a failed write, so the handle is released on every path.
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed)
    {
        error = "cannot write " + temp;
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
    {
        error =
            "cannot rename " + temp + " to " + path + ": " + std::generic_category().message(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool writeFloatWav(const std::string& path, const std::vector<float>& interleaved, int channels,
                   int rate, std::string& error)
{
    const uint64_t sampleBytes = static_cast<uint64_t>(interleaved.size()) * sizeof(float);
    if (sampleBytes > kWavSampleBytesMax)
    {
        error = "cannot write " + path + ": " + std::to_string(sampleBytes) +
                " bytes of samples are more than a WAV file holds";
        return false;
    }
    // The limit checked above keeps both this cast and the 50 + dataBytes below within 32 bits.
    const auto dataBytes = static_cast<uint32_t>(sampleBytes);
    std::string out;
    out.reserve(58 + dataBytes);
    out += "RIFF";
    // The 50 is WAVE (4), the fmt chunk (8 + 18), the fact chunk (8 + 4) and the data header (8).
    putU32(out, 50 + dataBytes);
    out += "WAVE";
    out += "fmt ";
    putU32(out, 18);
    putU16(out, 3); // IEEE float
    putU16(out, static_cast<uint16_t>(channels));
    putU32(out, static_cast<uint32_t>(rate));
    // Bytes per second: 48000 Hz in stereo gives 384000.
    putU32(out, static_cast<uint32_t>(rate * channels * 4));
    putU16(out, static_cast<uint16_t>(channels * 4));
    putU16(out, 32);
    putU16(out, 0);
    out += "fact";
    putU32(out, 4);
    // Frames, not samples: 96000 stereo floats count as 48000. channels must not be 0 here.
    putU32(out, static_cast<uint32_t>(interleaved.size() / static_cast<size_t>(channels)));
    out += "data";
    putU32(out, dataBytes);
    out.append(reinterpret_cast<const char*>(interleaved.data()), dataBytes);
    return writeWholeFile(path, out.data(), out.size(), error);
}

bool readWholeFile(const std::string& path, std::vector<char>& bytes, std::string& error)
{
    // A folder opens as a file and fails at the first read: the read's
    // error is told, not an empty file.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
    {
        error = "cannot open " + path + ": " + std::generic_category().message(errno);
        return false;
    }
    bytes.clear();
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may overwrite errno.
    const int why = errno;
    std::fclose(file);
    if (failed)
    {
        error = "cannot read " + path + ": " + std::generic_category().message(why);
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace qxhost
