// Reading and writing the four chunks of an NKS file through libgig.
#include "presets/NKS_File.h"

#include "AM_Files/AM_FileView.h"
#include "AM_Files/AM_SafeWrite.h"
#include "platform/AM_FileIO.h"
#include "presets/NKS_Riff.h"

#include <boost/filesystem/operations.hpp>

#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

// Moves the four chunk bodies between a RIFF container and the data holder. The chunk number 0 to
// 3 ties everything together: it indexes the IDs here, kChunkNames and versions, and selects the
// target in mapChunk, so all of them must keep one order. Number 3 has no msgpack object and is
// handled as raw bytes. open cuts an overstated length, check adds missing chunks to a new file,
// read goes through loadBody into the holder, and write goes through storeBody and ends in
// saveReplacing.
constexpr uint32_t kChunkIDs[NKS_File::kChunkCount] = {NKS_fourCC("NISI"), NKS_fourCC("NICA"),
                                                       NKS_fourCC("PLID"), NKS_fourCC("PCHK")};
constexpr size_t kVersionBytes = 4;

[[noreturn]] void throwBroken(const char* what, int chunk)
{
    throw FormatException(std::string("Broken NKS file (") + what + " " +
                          NKS_File::kChunkNames[chunk] + " chunk)");
}

RIFF::Chunk* requireChunk(RIFF::File& file, int chunk)
{
    RIFF::Chunk* found = file.GetSubChunk(kChunkIDs[chunk]);
    if (!found)
        throwBroken("missing", chunk);
    return found;
}

MsgPackChunk* mapChunk(NKS_Data& data, int chunk)
{
    switch (chunk)
    {
        case 0:
            return &data.soundInfo;
        case 1:
            return &data.controllerAssignment;
        case 2:
            return &data.pluginInfo;
        default:
            return nullptr;
    }
}

// The chunk's body with its version word, checked to lie within the file
// before libgig allocates it.
std::string loadBody(RIFF::File& file, RIFF::Chunk& chunk, int index)
{
    const uint64_t size = chunk.GetSize();
    if (size < kVersionBytes)
        throwBroken("short", index);
    chunk.SetPos(0);
    const uint64_t fileSize = file.GetCurrentFileSize();
    const uint64_t start = chunk.GetFilePos();
    // Testing start first keeps the unsigned subtraction from wrapping. With a file of 100 bytes
    // and a body at 90, a size of 20 exceeds the remaining 10 and throws.
    if (start > fileSize || size > fileSize - start)
        throwBroken("truncated", index);
    const auto* body = static_cast<const char*>(chunk.LoadChunkData());
    if (!body)
        throwBroken("truncated", index);
    std::string copy(body, size);
    chunk.ReleaseChunkData();
    return copy;
}

void storeBody(RIFF::Chunk& chunk, uint32_t version, std::string_view payload)
{
    // The resize has to come before LoadChunkData, so that the loaded buffer has room for version
    // and payload.
    chunk.Resize(payload.size() + kVersionBytes);
    auto* body = static_cast<uint8_t*>(chunk.LoadChunkData());
    if (!body)
        throw std::runtime_error("the chunk body could not be allocated");
    // Lowest byte first: version 1 is stored as 1, 0, 0, 0, which littleEndianWord reads back.
    for (size_t i = 0; i < kVersionBytes; ++i)
        body[i] = static_cast<uint8_t>(version >> (8 * i));
    if (!payload.empty())
        std::memcpy(body + kVersionBytes, payload.data(), payload.size());
}

// libgig saves to a path only: it writes a private temporary file, whose
// bytes then replace the target through a rename in the target's folder.
void saveReplacing(RIFF::File& file, const std::string& path)
{
    std::string temporary = (boost::filesystem::temp_directory_path() / "qxr-nks-XXXXXX").string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("can't create a temporary file for " + path);
    close(fd);
    // Removes the temporary file on each way out, exceptions included. It refers to temporary,
    // which is declared earlier and so outlives it.
    struct Removal
    {
        const std::string& path;
        ~Removal() { unlink(path.c_str()); }
    } removal{temporary};
    file.Save(temporary);
    const AM_FileView::Handle view = AM_FileView::mapFile(temporary);
    if (!view)
        throw std::runtime_error("can't read back the file written for " + path);
    const std::string_view bytes(AM_FileView::data(view), AM_FileView::size(view));
    if (!AM_SafeWrite::writeWholeFile(path, bytes))
        throw std::runtime_error("can't write " + path);
}

uint32_t littleEndianWord(const char* bytes)
{
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

uint32_t bigEndianWord(const char* bytes)
{
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    return static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
}

// The bytes of the file with its RIFF length cut to what the file holds, or
// none when the header is not RIFF's or not larger than the file.
std::optional<std::string> clampedCopy(const std::string& path)
{
    const AM_FileView::Handle view = AM_FileView::mapFile(path);
    const size_t size = AM_FileView::size(view);
    // No copy is made for a file that can't be mapped, is too small or is too large; open then
    // hands the path to libgig.
    if (!view || size < 8 || size > UINT32_MAX)
        return std::nullopt;
    const std::string_view bytes(AM_FileView::data(view), size);
    const bool little = bytes.starts_with("RIFF");
    if (!little && !bytes.starts_with("RIFX"))
        return std::nullopt;
    // The RIFF length excludes the 8 bytes of the ID and the length field. A file of 1000 bytes
    // holds 992, so a claim of 2000 is cut to 992 and a claim of 992 or less is left alone.
    const uint32_t held = static_cast<uint32_t>(size - 8);
    const uint32_t claimed =
        little ? littleEndianWord(bytes.data() + 4) : bigEndianWord(bytes.data() + 4);
    if (claimed <= held)
        return std::nullopt;
    std::string copy(bytes);
    // 992 is written as E0 03 00 00 for RIFF and as 00 00 03 E0 for RIFX.
    for (int i = 0; i < 4; ++i)
        copy[4 + static_cast<size_t>(i)] =
            static_cast<char>(held >> (little ? 8 * i : 8 * (3 - i)));
    return copy;
}

// A RIFF file object over bytes in memory (an anonymous memory file that
// libgig opens by its descriptor's path).
std::unique_ptr<RIFF::File> openInMemory(const std::string& bytes)
{
    const int fd = memfd_create("qxr-nks", MFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("can't make a memory file for an NKS file");
    struct Closer
    {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    if (!AM_Platform::writeAll(fd, bytes))
        throw std::runtime_error("can't fill a memory file for an NKS file");
    // The file object is built before closer runs, so the descriptor's path still resolves when
    // libgig opens it.
    return std::make_unique<RIFF::File>("/proc/self/fd/" + std::to_string(fd));
}

} // namespace

std::unique_ptr<RIFF::File> NKS_File::open(const std::string& path)
{
    if (const std::optional<std::string> copy = clampedCopy(path))
        return openInMemory(*copy);
    return std::make_unique<RIFF::File>(path);
}

void NKS_File::checkForm(const RIFF::File& file)
{
    if (file.GetListType() != kForm)
        throw FormatException("Not a NKS file");
}

void NKS_File::check(RIFF::File* file)
{
    if (!file)
        throw NullPointerException("NULL pointer reference to RIFF::File object");
    checkForm(*file);
    // The 1-byte body is only a placeholder: read would reject it as short until write has stored
    // a version and a payload.
    for (uint32_t id : kChunkIDs)
        if (!file->GetSubChunk(id))
            file->AddSubChunk(id, 1);
}

void NKS_File::read()
{
    for (int chunk = 0; chunk < kChunkCount; ++chunk)
    {
        const std::string body = loadBody(*file, *requireChunk(*file, chunk), chunk);
        versions[chunk] = littleEndianWord(body.data());
        // loadBody guarantees at least 4 bytes, so substr can't throw; a body of exactly 4 gives
        // an empty payload. The view points into body, which lives until the end of this round.
        const std::string_view payload = std::string_view(body).substr(kVersionBytes);
        if (MsgPackChunk* target = mapChunk(*data, chunk))
            target->read(payload, payload.size());
        else
            data->setRawData(payload.data(), static_cast<uint32_t>(payload.size()));
    }
}

void NKS_File::write(const std::string& path)
{
    for (int chunk = 0; chunk < kChunkCount; ++chunk)
    {
        // Throws for a missing chunk, so a new file must go through check first.
        RIFF::Chunk* target = requireChunk(*file, chunk);
        if (const MsgPackChunk* source = mapChunk(*data, chunk))
        {
            std::string payload;
            source->write(payload);
            storeBody(*target, versions[chunk], payload);
        }
        else
            storeBody(*target, versions[chunk],
                      std::string_view(reinterpret_cast<const char*>(data->rawState.get()),
                                       data->rawStateSize));
    }
    // Reached only when all four bodies are stored. A throw in the loop may leave some chunks of
    // the file object changed, but the file at path untouched.
    saveReplacing(*file, path);
}
