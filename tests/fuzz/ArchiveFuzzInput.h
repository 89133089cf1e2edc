// Zip archives built from fuzz input for the targets that fuzz what is done
// with an archive's entries rather than the zip format itself: the input is
// read as a list of entries (a name made of a chosen prefix and raw bytes, a
// folder flag, and bytes of a chosen sample or raw), written with libzip.
#pragma once

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace qxr_fuzz
{

// Reads bytes off the input; past its end every read gives zeros.
class InputCursor
{
public:
    InputCursor(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool atEnd() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    std::string bytes(size_t count)
    {
        std::string text;
        while (count-- > 0 && at < size)
            text += static_cast<char>(data[at++]);
        return text;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

struct FuzzEntry
{
    std::string name;
    std::string data;
    bool folder = false;
};

// Entries until the input ends: a byte that picks the prefix (low four
// bits), the flags (folder, sample bytes) and the suffix (high two bits), a
// name of up to 31 raw bytes between prefix and suffix, then either a sample
// (picked by the next byte) or up to 255 raw bytes.
inline std::vector<FuzzEntry> readEntries(InputCursor& input,
                                          const std::vector<std::string>& prefixes,
                                          const std::vector<std::string>& suffixes,
                                          const std::vector<std::string>& samples)
{
    std::vector<FuzzEntry> entries;
    while (!input.atEnd() && entries.size() < 64)
    {
        const uint8_t pick = input.byte();
        FuzzEntry entry;
        entry.name = prefixes[(pick & 0x0F) % prefixes.size()] + input.bytes(input.byte() % 32) +
                     suffixes[(pick >> 6) % suffixes.size()];
        entry.folder = (pick & 0x10) != 0;
        if (!entry.folder)
            entry.data = (pick & 0x20) != 0 ? samples[input.byte() % samples.size()]
                                            : input.bytes(input.byte());
        entries.push_back(entry);
    }
    return entries;
}

// Writes the entries as a new zip file at the path; an entry libzip refuses
// (a name already added) is left out. False when no archive was written.
inline bool writeArchive(const std::string& path, const std::vector<FuzzEntry>& entries)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const FuzzEntry& entry : entries)
    {
        if (entry.name.empty())
            continue;
        if (entry.folder)
        {
            zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        if (source && zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
            zip_source_free(source);
    }
    return zip_close(archive) == 0;
}

inline void writeBytesTo(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every file and folder below the folder, by relative path: a file's bytes,
// "<folder>" for a folder, "<other>" for anything else. Links are not
// followed.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder)
{
    namespace stdfs = std::filesystem;
    std::map<std::string, std::string> items;
    std::error_code ec;
    for (stdfs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
    {
        const std::string relative = it->path().lexically_relative(folder).string();
        const stdfs::file_status status = it->symlink_status(ec);
        if (stdfs::is_directory(status))
            items[relative] = "<folder>";
        else if (stdfs::is_regular_file(status))
        {
            std::ifstream in(it->path(), std::ios::binary);
            items[relative] =
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        else
            items[relative] = "<other>";
    }
    return items;
}

} // namespace qxr_fuzz
