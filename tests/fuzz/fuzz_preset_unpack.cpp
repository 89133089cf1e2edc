// Feeds zip archives built from the input (ArchiveFuzzInput.h: preset,
// foreign and unknown files under folder names, hostile names among them,
// with or without folder entries) to the unpacking of a preset zip dropped
// on a folder, and checks:
// - an archive the unpacking refuses changes nothing in the target folder;
// - an unpacked one round-trips: the presets of this product and module
//   that the archive lists come out with their bytes at their paths below
//   their top folder (whose name may get a counter), nothing else appears,
//   what was in the target stays as it was, and the new top-level items are
//   the ones reported;
// - the private folder is removed and nothing is written elsewhere.
#include "AM_Files/AM_FilesystemSupport.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_DialogService.h"
#include "presets/AM_PresetFileType.h"
#include "presets/library/PresetFolderZip.h"
#include "soundsets/AM_FileArchive.h"
#include "soundsets/AM_SoundsetInstall.h"

#include "ArchiveFuzzInput.h"
#include "FuzzFiles.h"
#include "platform/AM_Environment.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

namespace
{

namespace stdfs = std::filesystem;

[[noreturn]] void fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "fuzz_preset_unpack: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// Every box is answered OK and forgotten.
class AnswerOk : public AM_Platform::DialogService
{
public:
    int showMessage(const AM_Platform::MessageQuestion&) override { return AM_Platform::kButtonOk; }
    std::optional<std::string> pick(const AM_Platform::PickQuestion&) override
    {
        return std::nullopt;
    }
};

struct Scratch
{
    Scratch()
    {
        folder = qxr_fuzz::makeTempFolder("qxr-fuzz-unpack-");
        archive = folder + "/input.zip";
        target = folder + "/target";
        run = folder + "/run";
        stdfs::create_directories(run);
        ::chmod(run.c_str(), 0700);
        AM_setEnvironment("XDG_RUNTIME_DIR", run.c_str());
        AM_setEnvironment("HOME", folder.c_str());
        AM_Platform::setDialogService(&answers);
        // The log's text is of no use here and only slows the runs down.
        AM_STD::setDebugOutput([](const char*) {});
    }
    std::string folder, archive, target, run;
    AnswerOk answers;
};

Scratch& scratch()
{
    static Scratch* shared = new Scratch();
    return *shared;
}

constexpr const char* kFits = "#AM=QuintarXR\n#cm=main\n";

const std::vector<std::string> kPrefixes = {
    "",      "Bass/",  "Lead/",   "Lead/Deep/", "Docs/",  "__MACOSX/", ".hidden/", "../",
    "/abs/", "Bass\\", "Bass/./", "Top",        "Bass/.", "Pads/A/B/", "Bass 2/",  "a\n/",
};
const std::vector<std::string> kSuffixes = {"", ".qxp", ".txt", ".json"};
const std::vector<std::string> kSamples = {
    kFits,
    "#AM=QuintarXR\n#cm=main\n#nm=other\n",
    "#AM=Koravin\n#cm=main\n",
    "#AM=QuintarXR\n#cm=Osc\n",
    "",
    "readme",
    "/*@Meta\nAuthor:\n'me'\n*/\n#AM=QuintarXR\n#cm=main\n",
};

bool isLeftOut(const boost::filesystem::path& path)
{
    return AM_FileArchive::isSkippedEntry(path) ||
           AM_FileArchive::isSkippedEntry(AM_FilesystemSupport::splitFirstElement(path).first);
}

// The path below the first element; empty for a single element.
std::string restOf(const std::string& path)
{
    return AM_FilesystemSupport::splitFirstElement(path).second.string();
}

// The (path below the top folder, bytes) of every file the unpacking is to
// write, as the archive reader lists them.
std::multiset<std::pair<std::string, std::string>> expectedFiles(const std::string& archive)
{
    std::multiset<std::pair<std::string, std::string>> files;
    AM_FileArchive::ZIP::Reader reader;
    if (!reader.open(archive, false, AM_FileArchive::keepAllEntries()))
        return files;
    const std::vector<AM_FileArchive::Entry>& entries = reader.entries();
    for (size_t index = 0; index < entries.size(); ++index)
    {
        const AM_FileArchive::Entry& entry = entries[index];
        // "." elements ("./Bass/A.qxp") name no folder of their own.
        boost::filesystem::path path;
        for (const boost::filesystem::path& element : entry.path)
            if (element != ".")
                path /= element;
        if (entry.isFolder || path.empty() || isLeftOut(path))
            continue;
        const AM_FileView::Handle view = reader.getEntryFile(index);
        if (!view)
            continue;
        const std::string bytes(AM_FileView::data(view), AM_FileView::size(view));
        AM_Parser::TypeScanResult result;
        AM_Parser::scanFileType(result, path.string(), bytes, "QuintarXR", "main", false, true);
        if (result.code == AM_Parser::kFits || result.code == AM_Parser::kAcceptedNonPreset)
            files.insert({restOf(path.string()), bytes});
    }
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scratch& s = scratch();
    qxr_fuzz::InputCursor input(data, size);
    const uint8_t options = input.byte();
    const std::vector<qxr_fuzz::FuzzEntry> entries =
        qxr_fuzz::readEntries(input, kPrefixes, kSuffixes, kSamples);
    if (!qxr_fuzz::writeArchive(s.archive, entries))
        return 0;
    std::error_code ec;
    stdfs::remove_all(s.target, ec);
    stdfs::create_directories(s.target);
    // What the user has there already: names an archive may ask for too.
    if (options & 1)
        qxr_fuzz::writeBytesTo(s.target + "/Top.qxp", "mine");
    if (options & 2)
    {
        stdfs::create_directories(s.target + "/Bass");
        qxr_fuzz::writeBytesTo(s.target + "/Bass/A.qxp", "mine");
    }
    const auto before = qxr_fuzz::snapshot(s.target);

    std::vector<boost::filesystem::path> output;
    const bool unpacked = unpackPresetZip(s.archive, s.target, output, "QuintarXR", "main");
    const auto after = qxr_fuzz::snapshot(s.target);
    if (!stdfs::is_empty(s.run, ec))
        fail("the private folder stayed");
    for (const auto& item : stdfs::directory_iterator(s.folder))
    {
        const std::string name = item.path().filename().string();
        if (name != "input.zip" && name != "target" && name != "run")
            fail("something was written outside the target", name);
    }
    if (!unpacked)
    {
        if (after != before)
            fail("a refused archive changed the target folder");
        if (!output.empty())
            fail("a refused archive reported paths");
        return 0;
    }

    std::set<std::string> reported;
    for (const boost::filesystem::path& path : output)
    {
        if (path.parent_path() != s.target)
            fail("a reported path is not in the target", path.string());
        if (!reported.insert(path.filename().string()).second ||
            before.count(path.filename().string()))
            fail("a reported path is not new", path.string());
    }
    std::multiset<std::pair<std::string, std::string>> written;
    std::set<std::string> newTops;
    for (const auto& [path, content] : after)
    {
        if (const auto old = before.find(path); old != before.end())
        {
            if (old->second != content)
                fail("something in the target was changed", path);
            continue;
        }
        const std::string top = stdfs::path(path).begin()->string();
        newTops.insert(top);
        if (content != "<folder>")
            written.insert({restOf(path), content});
    }
    if (newTops != reported)
        fail("the new top-level items are not the reported ones");
    if (written != expectedFiles(s.archive))
        fail("the unpacked files are not the archive's presets");
    return 0;
}
