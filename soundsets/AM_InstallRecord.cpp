// Install record files and the folder that holds them.
#include "soundsets/AM_InstallRecord.h"

#include "AM_Files/AM_DataPath.h"
#include "AM_Files/AM_FileNames.h"
#include "AM_Files/AM_FileView.h"
#include "AM_Files/AM_FindDirectory.h"
#include "AM_Files/AM_SafeWrite.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace AM_FileArchive
{

std::optional<fs::path> soundsetFolder(uint32_t kind, uint32_t type, const std::string& makerName,
                                       const std::string& productName,
                                       const std::string& subProductName, uint32_t mode)
{
    if (kind != kInstallRecordFolderKind)
        return SFindDirectory(kind, type, makerName, productName, subProductName, mode);
    if (productName.empty())
        return std::nullopt;
    const auto data = AM_DataPath::findDataFolder(productName);
    if (!data)
        return std::nullopt;
    return AM_DataPath::prepareFolder(*data / kInstallRecordFolderName, mode);
}

std::optional<std::string> titleFileName(const std::string& title)
{
    // A file name holds 255 bytes, the record's ".json" among them: a longer
    // title is cut (never inside a character), else its record could never
    // be written and every later install would take its files for edits.
    constexpr size_t kNameBytes = 255 - 5;
    const std::string clean = sanitizeFileName(title);
    const std::string name =
        sanitizeFileName(clean.substr(0, AM_STD::utf8PrefixLength(clean.c_str(), kNameBytes)));
    if (!isValidFileName(name))
        return std::nullopt;
    return name;
}

std::optional<fs::path> installRecordPath(const std::string& makerName,
                                          const std::string& mainProductName,
                                          const std::string& title)
{
    const std::optional<std::string> name = titleFileName(title);
    if (!name)
        return std::nullopt;
    const auto folder = soundsetFolder(kInstallRecordFolderKind, 1, makerName, mainProductName, "",
                                       AM_FolderCreate);
    if (!folder)
        return std::nullopt;
    return *folder / (*name + ".json");
}

std::optional<nlohmann::json> readInstallRecord(const std::string& makerName,
                                                const std::string& mainProductName,
                                                const std::string& title)
{
    const auto path = installRecordPath(makerName, mainProductName, title);
    boost::system::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec))
        return std::nullopt;
    const AM_FileView::Handle view = AM_FileView::mapFile(*path);
    const char* first = AM_FileView::data(view);
    return nlohmann::json::parse(first, first + AM_FileView::size(view));
}

bool writeInstallRecordFile(const std::string& makerName, const std::string& mainProductName,
                            const std::string& title, const nlohmann::json& value)
{
    const auto path = installRecordPath(makerName, mainProductName, title);
    if (!path)
        return false;
    // Texts that are not UTF-8 (a title taken from a file name) are written
    // with replacement characters instead of failing the record.
    const std::string text = value.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
    return AM_SafeWrite::writeWholeFile(*path, text);
}

bool storeInstallRecord(const std::string& makerName, const std::string& mainProductName,
                        const std::string& subProductName, uint32_t versionWord,
                        const std::string& title, int32_t revision, int64_t startSeconds,
                        int64_t endSeconds)
{
    // The object's keys are kept, and written, in byte order.
    nlohmann::json record = {
        {"LastInstallDateFinished", endSeconds}, {"LastInstallDateStarted", startSeconds},
        {"main_product", mainProductName},       {"manufacturer", makerName},
        {"min_product_version", versionWord},    {"revision", revision},
        {"sub_product", subProductName},         {"title", title},
    };
    return writeInstallRecordFile(makerName, mainProductName, title, record);
}

} // namespace AM_FileArchive
