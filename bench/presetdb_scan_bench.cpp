// Full preset scans of 10,000 generated text presets with metadata blocks
// and tags: the walk, the metadata pass and the bulk insert, in files per
// second. Reported, never gated.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

constexpr int kFiles = 10000;
// Preset i goes into folder i % 100, so each folder holds 100 files; presets 7 and 107 both land
// in "Folder 7".
constexpr int kFolders = 100;

const char* const kDefinition = "Favourites: 5\n"
                                "Categories:\n"
                                "'Bass: Synth Bass/SynBass, Sub Bass,\n"
                                "Lead: Soft Lead, Hard Lead'\n"
                                "Features:\n"
                                "'Mono, Poly'\n"
                                "Character:\n"
                                "'Bright, Dark, Warm, Cold'\n";

// Parent folders are made first because ofstream does not create them. The temporary stream closes
// at the end of its statement, so the text is flushed before a scan reads it.
void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A preset text of the usual size: the metadata block and module lines.
std::string presetText(int i)
{
    // The fields depend on i alone, so every run writes the same library. For i = 6: Author 6,
    // Bank 6, Lead (even), Poly (divisible by 3) and "Bright, Warm" (6 % 4 is 2).
    std::string text = "/*@Meta\nAuthor:\n'Author " + std::to_string(i % 17) + "'\nBank:\n'Bank " +
                       std::to_string(i % 9) +
                       "'\nDescription:\n'A generated preset for the scan benchmark'\n"
                       "Categories:\n'" +
                       (i % 2 ? std::string("Bass: Synth Bass, Sub Bass") : "Lead: Soft Lead") +
                       "'\nFeatures:\n'" + (i % 3 ? "Mono" : "Poly") + "'\nCharacter:\n'" +
                       (i % 4 ? "Bright, Warm" : "Dark") + "'\n*/\n#AM=QuintarXR\n#Vers=1\n";
    for (int line = 0; line < 60; ++line)
        text += "Osc" + std::to_string(line % 4) + ":Param" + std::to_string(line) + "=0.5\n";
    return text;
}

void BM_FullScan(benchmark::State& state)
{
    // mkdtemp writes the unique name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/qxr-scan-bench-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const fs::path folder = dir / "PresetDatabase";
    const fs::path root = dir / "Presets";
    write(folder / "QuintarXR_Presets.tags", kDefinition);
    write(folder / "QuintarXR.nksmap", "Synth\nNKSVersion=1.0\n");
    for (int i = 0; i < kFiles; ++i)
        write(root / ("Folder " + std::to_string(i % kFolders)) /
                  ("Preset " + std::to_string(i) + ".qxp"),
              presetText(i));
    {
        // The inner block ends the database's lifetime before remove_all deletes the folder its
        // file lives in.
        AM_Presets::Database database((folder / "QuintarXR_Presets.presetsdb").string());
        AM_Presets::Database::Impl& impl = database.impl();
        // This procedure returns true without touching any file; it is set before open, and the
        // loop below calls scanLibrary directly.
        impl.setScanProcedure([](AM_Presets::Database::Impl&, int32_t, bool, bool, bool)
                              { return true; });
        database.addRootFolder("\\Local", root.string());
        impl.open((folder / "QuintarXR_Presets.tags").string(),
                  (folder / "QuintarXR.nksmap").string(), false, false, false);
        impl.waitForScanAbort();
        for (auto _ : state)
            benchmark::DoNotOptimize(impl.scanLibrary(2, false, false, false));
        // kIsRate divides the total by the elapsed time: 3 iterations make 30,000 files, so 6
        // seconds would give 5,000 per second.
        state.counters["files_per_second"] = benchmark::Counter(
            static_cast<double>(kFiles) * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate);
        state.counters["presets"] = static_cast<double>(
            AM_Sqlite::queryInt64(impl.connection(), "SELECT count(*) FROM presets;"));
    }
    fs::remove_all(dir);
}
// UseRealTime bases the rate on wall-clock time, which includes waiting for the disk.
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
