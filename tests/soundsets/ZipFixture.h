// Zip files and soundset folders built by the tests: real archives written
// with libzip, hostile ones among them, and a private data folder for
// installs.
#pragma once

#include "AudioModulesFrame/ProductDataFolder.h"
#include "platform/AM_DialogService.h"
#include "support/OtherFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qxr_test
{

struct ZipItem
{
    std::string name;
    std::string data;
    bool folder = false;
    bool symlink = false; // stored as a Unix symbolic link whose target is data
    bool stored = false;  // uncompressed
};

// Writes the items, in order, as a new zip file; false when libzip failed.
inline bool writeZip(const std::string& path, const std::vector<ZipItem>& items)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const ZipItem& item : items)
    {
        zip_int64_t index = -1;
        if (item.folder)
            index = zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8);
        else
        {
            zip_source_t* source =
                zip_source_buffer(archive, item.data.data(), item.data.size(), 0);
            index = zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0)
        {
            zip_discard(archive);
            return false;
        }
        if (item.stored)
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        if (item.symlink)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    return zip_close(archive) == 0;
}

// Reads the whole file as bytes.
inline std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Replaces every occurrence of `from` in the file's bytes by `to`, of the same
// length: how the tests store names that libzip refuses to write (a second
// entry of a name already in the archive). False when `from` is not there.
inline bool replaceInFile(const std::string& path, const std::string& from, const std::string& to)
{
    std::string bytes = fileBytes(path);
    bool found = false;
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
    {
        bytes.replace(at, from.size(), to);
        found = true;
    }
    writeBytes(path, bytes);
    return found && from.size() == to.size();
}

// The names and kinds of every entry of a zip file, as libzip lists them.
inline std::vector<std::string> zipNames(const std::string& path)
{
    std::vector<std::string> names;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.push_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
    zip_discard(archive);
    return names;
}

// The "config.json" text of a soundset for this product.
inline std::string soundsetConfig(const std::string& title, const std::string& extra = "")
{
    return "{\"type\": \"vexo-soundset\", \"manufacturer\": \"vexo\", \"main_product\": "
           "\"QuintarXR\", \"sub_product\": [\"QuintarXR\"], \"min_product_version\": \"1.0\", "
           "\"title\": \"" +
           title + "\", \"revision\": 3" + extra + "}";
}

// A fresh folder on another file system than `near` (a memory file system),
// removed with everything in it; path() is empty when there is none.
class OtherDriveFolder
{
public:
    explicit OtherDriveFolder(const std::string& near)
        : folder(qxr_test::otherFileSystemFolder(near))
    {
    }
    ~OtherDriveFolder()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    OtherDriveFolder(const OtherDriveFolder&) = delete;
    OtherDriveFolder& operator=(const OtherDriveFolder&) = delete;
    const std::string& path() const { return folder; }

private:
    std::string folder;
};

// The private data folder of an install, with a folder for the archives and
// a scripted dialog service that records every box shown meanwhile.
class SoundsetDataFolder : public ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        AM_Platform::setDialogService(&dialogs);
    }
    void TearDown() override
    {
        AM_Platform::setDialogService(nullptr);
        ProductDataFolder::TearDown();
    }
    std::string data(const std::string& relative) const { return dataFolder + "/" + relative; }

    TempDir work;
    AM_Platform::ScriptedDialogService dialogs;
};

} // namespace qxr_test
