// Feeds arbitrary bytes to the zip reader as a soundset archive: opens it
// (which parses its "config.json"), reads every entry by its index and
// extracts the first few into a private folder, then checks that entry names
// are fit and listed once, that each entry yields exactly its size, that
// extracted files hold exactly the entry's bytes and that nothing else was
// written.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "soundsets/AM_FileArchive.h"
#include "soundsets/AM_SoundsetConfig.h"

#include "FuzzFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace
{

namespace stdfs = std::filesystem;

struct Scratch
{
    Scratch()
    {
        folder = qxr_fuzz::makeTempFolder("qxr-fuzz-archive-");
        archive = folder + "/input.vexo-soundset";
        output = folder + "/out";
        // The log's text is of no use here and only slows the runs down.
        AM_STD::setDebugOutput([](const char*) {});
    }
    std::string folder, archive, output;
};

Scratch& scratch()
{
    static Scratch* shared = new Scratch();
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scratch& s = scratch();
    {
        std::ofstream out(s.archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::error_code ec;
    stdfs::remove_all(s.output, ec);
    stdfs::create_directories(s.output);

    AM_FileArchive::Limits limits;
    limits.entryBytes = 1 << 20;
    limits.totalBytes = 64 << 20;
    limits.entries = 4096;
    AM_FileArchive::ZIP::Reader reader(limits);
    if (!reader.open(s.archive, false, AM_FileArchive::keepAllEntries()))
        return 0;
    (void)AM_FileArchive::getTitle(reader);
    AM_FileArchive::VerifyReport report;
    AM_FileArchive::verifyConfig(reader, report);
    (void)AM_FileArchive::checkCompatibility({"vexo", "QuintarXR", "QuintarXR", 0x10001}, reader);

    size_t extracted = 0;
    std::set<std::string> names;
    const std::vector<AM_FileArchive::Entry>& entries = reader.entries();
    for (size_t index = 0; index < entries.size(); ++index)
    {
        const AM_FileArchive::Entry& entry = entries[index];
        if (AM_FileArchive::entryNameProblem(entry.path))
            std::abort();
        if (!names.insert(entry.path.lexically_normal().string()).second)
            std::abort();
        const AM_FileView::Handle view = reader.getEntryFile(index);
        if (view && AM_FileView::size(view) != entry.size)
            std::abort();
        if (entry.isFolder || extracted >= 8 || !view)
            continue;
        // Flat names: the folders of the entry are not made here.
        const std::string target = s.output + "/" + std::to_string(extracted++);
        if (reader.extractEntry(index, target))
        {
            std::ifstream in(target, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            if (bytes != std::string(AM_FileView::data(view), AM_FileView::size(view)))
                std::abort();
        }
    }
    // Nothing but the input and the numbered outputs appeared.
    for (const auto& item : stdfs::directory_iterator(s.folder))
        if (item.path() != s.archive && item.path() != s.output)
            std::abort();
    for (const auto& item : stdfs::directory_iterator(s.output))
        if (std::stoul(item.path().filename().string()) >= extracted)
            std::abort();
    reader.close();
    return 0;
}
