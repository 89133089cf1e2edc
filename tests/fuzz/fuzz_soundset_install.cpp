// Feeds soundset archives built from the input (ArchiveFuzzInput.h: entry
// names below the content folders, raw or hostile, with the product's
// "config.json") to the whole install into a private data folder, as the
// install worker runs it, and checks:
// - an archive the install refuses, or an install that stops before it
//   copies, changes nothing in the data folder;
// - every installed file holds exactly the bytes of an entry that maps to
//   it, a file that is missing was counted as an error, no temporary file
//   of the install stays, and nothing is written outside the data folder;
// - installing the same archive again changes nothing (when no two entries
//   map to one file);
// - a file the user edited in between is, after the next install, either
//   still in place or in the backups: never lost.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_ConfigValues.h"
#include "soundsets/AM_SoundsetInstall.h"

#include "ArchiveFuzzInput.h"
#include "FuzzFiles.h"
#include "platform/AM_Environment.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace
{

namespace stdfs = std::filesystem;
using namespace AM_FileArchive;

constexpr int64_t kNowSeconds = 1700000000;
constexpr const char* kEdited = "\x01"
                                "edited by the user\x01";

[[noreturn]] void fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "fuzz_soundset_install: %s\n%s\n", what, detail.c_str());
    std::abort();
}

struct Scratch
{
    Scratch()
    {
        folder = qxr_fuzz::makeTempFolder("qxr-fuzz-install-");
        archive = folder + "/input.vexo-soundset";
        data = folder + "/QuintarXR.data";
        AM_setEnvironment("HOME", folder.c_str());
        AM_setEnvironment("XDG_CONFIG_HOME", (folder + "/config").c_str());
        AM_setEnvironment("XDG_DATA_HOME", (folder + "/share").c_str());
        AM_Platform::setMachineConfigRoot(folder + "/machine");
        if (!AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/QuintarXR",
                                           "DataPath", data))
            std::abort();
        // The log's text is of no use here and only slows the runs down.
        AM_STD::setDebugOutput([](const char*) {});
    }
    std::string folder, archive, data;
};

Scratch& scratch()
{
    static Scratch* shared = new Scratch();
    return *shared;
}

const std::vector<std::string> kPrefixes = {
    "Presets/QuintarXR/",
    "Presets/QuintarXR/Bank/",
    "Presets/",
    "Presets/Other/",
    "NKS Presets/QuintarXR/",
    "NKS Previews/QuintarXR/",
    "NKS Previews/QuintarXR/B/",
    "Documentation/",
    "Modules/",
    "Modules/Osc/",
    "Wavetables/",
    "Tunefiles/",
    "__MACOSX/Presets/QuintarXR/",
    "",
    "Presets/QuintarXR/../",
    "Presets/quintarxr/",
};
const std::vector<std::string> kSuffixes = {"", ".qxp", ".nksf.ogg", ".json"};
const std::vector<std::string> kSamples = {
    "", "#AM=QuintarXR\n#cm=main\n", "x", std::string(300, 'p'), "config", "OggS",
};

struct Run
{
    std::shared_ptr<InstallThreadContext> context;
    bool copied = false; // the install reached the copy of a soundset
};

Run install(const std::string& archive)
{
    Run run;
    run.context = std::make_shared<InstallThreadContext>();
    InstallThreadContext& context = *run.context;
    context.makerName = "vexo";
    context.mainProductName = "QuintarXR";
    context.subProductName = "QuintarXR";
    context.clock.now = [] { return kNowSeconds; };
    context.clock.localTime = [](int64_t)
    {
        std::tm local{};
        local.tm_year = 2024 - 1900;
        return local;
    };
    // No user-interface thread: a box is declined at once.
    context.declineGuiTasks();
    SharedProgress progress;
    installThreadMain({archive}, true, progress, context, {});
    for (const std::string& message : progress.messages())
        if (message.starts_with("installing '"))
            run.copied = true;
    return run;
}

// Each target of the archive's file actions with the bytes that may be
// there; none when the archive does not open.
std::optional<std::map<stdfs::path, std::set<std::string>>> targetsOf(const std::string& archive)
{
    ZIP::Reader reader;
    if (!reader.open(archive, false, keepAllEntries()))
        return std::nullopt;
    const auto subProducts = reader.findValue<std::vector<std::string>>("sub_product");
    if (!subProducts)
        return std::nullopt;
    const FolderMap map = buildFolderMap("vexo", "QuintarXR", *subProducts);
    bool installNks = reader.hasValue("install_nks_content");
    for (const SoundsetContentFolder& row : map)
        if (row.archiveFolder == "NKS Presets" && pathExists(row.destination))
            installNks = true;
    InstallThreadContext scratchContext;
    const InstallFileMap fileMap =
        buildInstallFileMap(reader, true, map, {}, scratchContext, installNks);
    std::map<stdfs::path, std::set<std::string>> targets;
    for (const InstallFileAction& action : fileMap.actions)
    {
        if (action.isFolder)
            continue;
        const AM_FileView::Handle view = reader.getEntryFile(action.entryIndex);
        const std::string bytes =
            view ? std::string(AM_FileView::data(view), AM_FileView::size(view)) : "<unreadable>";
        targets[(action.destination / action.relativePath).string()].insert(bytes);
    }
    return targets;
}

void checkDataFolderOnly(const Scratch& s)
{
    for (const auto& item : stdfs::directory_iterator(s.folder))
    {
        const std::string name = item.path().filename().string();
        if (name != "input.vexo-soundset" && name != "QuintarXR.data" && name != "config" &&
            name != "share")
            fail("something was written outside the data folder", name);
    }
    // The install's temporary files are ".qxr.PID-N.install" and a counter.
    static const std::regex temporary(R"(^\..*\.install[0-9]*$)");
    for (const auto& [path, content] : qxr_fuzz::snapshot(s.data))
        for (const stdfs::path& element : stdfs::path(path))
            if (std::regex_match(element.string(), temporary))
                fail("a temporary file stayed in the data folder", path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scratch& s = scratch();
    qxr_fuzz::InputCursor input(data, size);
    const uint8_t options = input.byte();
    const std::string title = (options & 2) != 0 ? input.bytes(input.byte() % 24) : "Fuzz";
    std::vector<qxr_fuzz::FuzzEntry> entries =
        qxr_fuzz::readEntries(input, kPrefixes, kSuffixes, kSamples);
    std::string config = "{\"type\": \"vexo-soundset\", \"manufacturer\": \"vexo\", "
                         "\"main_product\": \"QuintarXR\", \"sub_product\": [\"QuintarXR\"], "
                         "\"min_product_version\": \"1.0\", \"revision\": 1, \"title\": \"";
    for (const char c : title)
        config += (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    config += (options & 1) != 0 ? "\", \"install_nks_content\": 1}" : "\"}";
    entries.insert(entries.begin(), {"config.json", config, false});
    if (!qxr_fuzz::writeArchive(s.archive, entries))
        return 0;

    std::error_code ec;
    stdfs::remove_all(s.data, ec);
    stdfs::create_directories(s.data + "/Data");
    const auto before = qxr_fuzz::snapshot(s.data);
    const Run first = install(s.archive);
    const auto afterFirst = qxr_fuzz::snapshot(s.data);
    checkDataFolderOnly(s);
    const auto targets = targetsOf(s.archive);
    if (!targets || (first.context->stopped && !first.copied))
    {
        if (afterFirst != before)
            fail("a refused archive changed the data folder");
        return 0;
    }
    if (first.context->stopped)
        return 0; // a stop during the copy keeps what was written (a failed backup move)

    bool oneToOne = true;
    for (const auto& [target, candidates] : *targets)
    {
        oneToOne = oneToOne && candidates.size() == 1;
        const auto found = afterFirst.find(target.lexically_relative(s.data).string());
        if (found == afterFirst.end())
        {
            if (first.context->errorCount == 0)
                fail("a file is missing and no error was counted", target.string());
        }
        else if (found->second == "<folder>" || found->second == "<other>")
        {
            // A folder of another entry's path took the name first.
            if (first.context->errorCount == 0)
                fail("a file's place is taken and no error was counted", target.string());
        }
        else if (candidates.count(found->second) == 0)
            fail("an installed file does not hold its entry's bytes", target.string());
    }

    const Run second = install(s.archive);
    const auto afterSecond = qxr_fuzz::snapshot(s.data);
    checkDataFolderOnly(s);
    if (oneToOne && first.context->errorCount == 0 && afterSecond != afterFirst)
        fail("installing the same archive again changed the data folder");

    if ((options & 4) == 0)
        return 0;
    // The user edits one installed file; the next install must keep the edit.
    for (const auto& [target, candidates] : *targets)
    {
        if (afterSecond.count(target.lexically_relative(s.data).string()) == 0)
            continue;
        qxr_fuzz::writeBytesTo(target, kEdited);
        stdfs::last_write_time(target, stdfs::file_time_type::clock::now() + std::chrono::hours(1),
                               ec);
        install(s.archive);
        bool kept = false;
        for (const auto& [path, content] : qxr_fuzz::snapshot(s.data))
            kept = kept || content == kEdited;
        if (!kept)
            fail("an edited file was lost", target.string());
        checkDataFolderOnly(s);
        break;
    }
    return 0;
}
