// The factory bank's generator: makes every sound of the bank on the
// product's engine and saves it through the patch library, as a musician's
// save does, then measures what the saved files sound like.
//
//   qx-factory-bank write OUTDIR [--world DIR]
//       sets each sound's parameters over the built-in initial preset, gives
//       it its metadata and saves it with the library's save into the "MIDI
//       Programs" folder of a private data folder (DIR, or a new temporary
//       one below $TMPDIR, removed after a write), then replaces the ".qxp"
//       files of OUTDIR by the saved ones
//   qx-factory-bank measure DIR
//       loads every ".qxp" file of DIR into a fresh instance, plays one note
//       (two bars of a held C3, released after the first bar) and prints the
//       level, the brightness and the envelope of what it hears
//   qx-factory-bank render PRESET OUT
//       the same note of one preset as raw 32-bit floats at 48 kHz, mono
//   qx-factory-bank params
//       prints the built-in initial preset in the commented format, with the
//       value texts of every selector
//
// The log goes to log.txt in the world folder (write) or is dropped. Exit
// status 0 on success, 1 when a preset does not load or a folder or file
// cannot be read or made (with a line on standard error), 2 for bad usage.
//
// Thread: the main thread plays the host's user-interface and audio threads.
#include "tools/factory-bank/FactorySounds.h"

#include "AM_Files/AM_SafeWrite.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_FFT.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "modules/QuintarXR_AudioMan.h"
#include "platform/AM_ConfigValues.h"
#include "platform/AM_Environment.h"
#include "presets/AM_PresetLoading.h"
#include "presets/library/AM_AudioManPresetEngine.h"
#include "presets/library/AM_PresetManager.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"
#include "tools/library-probe/LibraryViewManRecorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The product's engine with the preset formats' loading side, as the
// plug-in adapters engage it.
class BankProduct : public QuintarXR_AudioMan
{
public:
    BankProduct() : QuintarXR_AudioMan(kPluginID) {}
    ~BankProduct() override { disengage(); }
    void postSetup() override
    {
        QuintarXR_AudioMan::postSetup();
        AM_Presets::installPresetLoading(*this);
    }
};

FILE* g_log = nullptr;

void writeLog(const char* text)
{
    if (g_log)
        std::fputs(text, g_log);
}

int fail(const std::string& why)
{
    std::fprintf(stderr, "qx-factory-bank: %s\n", why.c_str());
    return 1;
}

// ------------------------------------------------------------------ write

// The world of a write: settings and home inside it, the data folder
// recorded in the user's settings, the bank's folder made.
fs::path prepareWorld(const fs::path& world)
{
    fs::path data = world / "QuintarXR.data";
    fs::create_directories(data / "Data" / "Scripts");
    fs::create_directories(data / "Presets" / "QuintarXR" / PresetFileFolder::kMidiProgramsFolder);
    fs::create_directories(world / "home");
    fs::create_directories(world / "machine");
    AM_setEnvironment("HOME", (world / "home").c_str());
    AM_setEnvironment("XDG_CONFIG_HOME", (world / "config").c_str());
    AM_setEnvironment("XDG_DATA_HOME", (world / "home" / "share").c_str());
    AM_Platform::setMachineConfigRoot((world / "machine").string());
    AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/QuintarXR", "DataPath",
                                  data.string());
    return data;
}

void waitUntilReady(ModulePresetList& list, qxr_library::LibraryViewManRecorder& viewMan)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (list.getDatabase() && list.databaseBusy && std::chrono::steady_clock::now() < deadline)
    {
        viewMan.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Sets the sound over the initial preset; false with the reason for a name
// the engine does not know.
bool applySound(BankProduct& product, AM_AudioManPresetEngine& engine,
                const qxr_factory::Sound& sound, std::string& error)
{
    product.loadInitialState();
    for (const qxr_factory::Setting& s : sound.settings)
    {
        const int32_t id = product.findParameterID(s.module.c_str(), s.parameter.c_str());
        if (id < 0)
        {
            error = sound.name + ": no parameter " + s.module + ":" + s.parameter;
            return false;
        }
        product.setParameterValue(id, s.value, false);
    }
    const std::pair<const char*, const std::string*> texts[] = {
        {ModulePresetList::kMetaAuthor, nullptr},
        {ModulePresetList::kMetaBank, nullptr},
        {ModulePresetList::kMetaDescription, &sound.description},
        {ModulePresetList::kMetaUsage, &sound.usage},
        {ModulePresetList::kMetaCategories, &sound.categories},
        {ModulePresetList::kMetaFeatures, &sound.features},
        {ModulePresetList::kMetaCharacter, &sound.character},
    };
    for (const auto& [name, text] : texts)
    {
        const auto id = engine.findParameter("PCore", name);
        if (!id)
        {
            error = std::string("no metadata parameter ") + name;
            return false;
        }
        const std::string value = text                                    ? *text
                                  : name == ModulePresetList::kMetaAuthor ? qxr_factory::kAuthor
                                                                          : qxr_factory::kBank;
        engine.setParameterText(*id, value);
    }
    return true;
}

// Replaces the ".qxp" files of OUTDIR by the saved ones. Each file is
// written whole through a temporary file and a rename, and the old files the
// bank no longer has are removed only once all are in place: a failure (a
// full disk, a file that may not be replaced) leaves every file of OUTDIR
// either as it was or as the bank makes it, never half-written or lost.
int replaceBankFiles(const fs::path& saved, const fs::path& out)
{
    std::vector<fs::path> written;
    for (const auto& entry : fs::directory_iterator(saved))
        if (entry.path().extension() == ".qxp")
            written.push_back(entry.path().filename());
    std::sort(written.begin(), written.end());
    for (const fs::path& name : written)
    {
        std::ifstream in(saved / name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof())
            return fail("could not read " + (saved / name).string());
        if (!AM_SafeWrite::writeWholeFile((out / name).string(), bytes))
            return fail("could not write " + (out / name).string());
    }
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".qxp" &&
            !std::binary_search(written.begin(), written.end(), entry.path().filename()))
            fs::remove(entry.path());
    std::printf("%zu presets written to %s\n", written.size(), out.c_str());
    return written.size() == qxr_factory::factorySounds().size() ? 0 : fail("a preset is missing");
}

int generateBank(const fs::path& out, const fs::path& world)
{
    const fs::path data = prepareWorld(world);
    g_log = std::fopen((world / "log.txt").c_str(), "w");
    AM_STD::setDebugOutput(&writeLog);
    const fs::path saved = data / "Presets" / "QuintarXR" / PresetFileFolder::kMidiProgramsFolder;
    for (const auto& entry : fs::directory_iterator(saved))
        if (entry.path().extension() == ".qxp")
            fs::remove(entry.path());

    std::string error;
    {
        BankProduct product;
        product.engage();
        AM_AudioManPresetEngine engine(product);
        qxr_library::LibraryViewManRecorder viewMan(engine);
        viewMan.paths[AM_PresetManagerImpl::kScriptsPath] = (data / "Data" / "Scripts").string();
        auto list = AM_PresetManager::getInstance().createModulePresetList(viewMan, "Presets",
                                                                           "main", 0, 64);
        waitUntilReady(*list, viewMan);
        for (const qxr_factory::Sound& sound : qxr_factory::factorySounds())
        {
            if (!applySound(product, engine, sound, error))
                break;
            // A save may rebuild the folder tree: the folder is found anew.
            PresetRootFolder* root = list->getRoot();
            PresetFolder* folder =
                root ? root->findChildByPath(
                           std::string("\\Local\\") + PresetFileFolder::kMidiProgramsFolder, false)
                     : nullptr;
            if (!folder)
                error = "the library has no programs folder";
            else if (!list->savePreset(sound.name, true, false, folder))
                error = sound.name + ": the library did not save it";
            if (!error.empty())
                break;
        }
        list.reset();
    }
    AM_STD::setDebugOutput(nullptr);
    if (g_log)
        std::fclose(g_log);
    if (!error.empty())
        return fail(error);

    return replaceBankFiles(saved, out);
}

// Generates the bank in the world given, or in a temporary one (below
// $TMPDIR) that is removed after a write and kept, with its log, after a
// failure.
int writeBank(const fs::path& out, fs::path world)
{
    // The output folder is made first: a folder that cannot be made fails
    // before the bank is generated, and before a temporary world is left.
    std::error_code made;
    fs::create_directories(out, made);
    if (made || !fs::is_directory(out, made))
        return fail("can't make the folder " + out.string() +
                    (made ? ": " + made.message() : std::string()));
    const bool temporary = world.empty();
    if (temporary)
    {
        std::string pattern = (fs::temp_directory_path() / "qx-factory-bank-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return fail("no temporary folder below " + fs::temp_directory_path().string());
        world = pattern;
    }
    world = fs::absolute(world);
    int status = 1;
    try
    {
        status = generateBank(out, world);
    }
    catch (const fs::filesystem_error& e)
    {
        status = fail(e.what());
    }
    std::error_code ignored;
    if (temporary && status == 0)
        fs::remove_all(world, ignored);
    else if (temporary)
        std::fprintf(stderr, "qx-factory-bank: the log is kept in %s\n",
                     (world / "log.txt").c_str());
    return status;
}

// ---------------------------------------------------------------- measure

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;
// One bar at 120 bpm: the note is held for a bar and heard for two.
constexpr double kHeldSeconds = 2.0;
constexpr double kHeardSeconds = 4.0;
constexpr uint8_t kKey = 48;
constexpr uint8_t kVelocity = 100;
// The envelope's frames: 10 ms.
constexpr size_t kFrame = 480;

struct Figures
{
    float peak = 0.0f;
    double rms = 0.0;
    double centroidHz = 0.0;
    double attackMs = 0.0;    // the loudest frame's time
    double heldLevelDb = 0.0; // just before the release, against the loudest frame
    double tailLevelDb = 0.0; // half a second after the release
    double endLevelDb = 0.0;  // the last frame
    double motion = 0.0;      // how much the frames' levels move while held, in dB
    bool finite = true;
};

double toDb(double ratio)
{
    return ratio > 1e-9 ? 20.0 * std::log10(ratio) : -180.0;
}

// The mono mix of a preset's note: left and right summed, halved. Empty
// when the preset cannot be loaded (the engine's log tells why): a note of
// the initial sound would pass for the preset's.
std::vector<float> renderNote(const fs::path& preset)
{
    BankProduct product;
    product.engage();
    std::vector<float> left(kBlock), right(kBlock), mono;
    AM_ProcessContext* context = product.getProcessContext();
    if (!context)
        return mono;
    context->setSampleRate(kRate);
    context->tempo = 120.0;
    context->hostOutputs[0] = left.data();
    context->hostOutputs[1] = right.data();
    product.reset();
    if (!product.loadPreset(preset))
        return mono;
    const auto heldFor = static_cast<uint32_t>(kHeldSeconds * kRate);
    const auto total = static_cast<uint32_t>(kHeardSeconds * kRate);
    const uint8_t on[3] = {0x90, kKey, kVelocity};
    const uint8_t off[3] = {0x80, kKey, 0};
    for (uint32_t t = 0; t < total; t += kBlock)
    {
        if (t == 0)
            product.receiveMidiBytes(on, 0);
        if (t <= heldFor && heldFor < t + kBlock)
            product.receiveMidiBytes(off, static_cast<int32_t>(heldFor - t));
        context->numSamples = static_cast<int32_t>(kBlock);
        product.render();
        for (uint32_t i = 0; i < kBlock; ++i)
            mono.push_back(0.5f * (left[i] + right[i]));
    }
    return mono;
}

double spectrumCentroid(const std::vector<float>& mono)
{
    constexpr int32_t kOrder = 13;
    constexpr size_t kSize = size_t{1} << kOrder;
    constexpr size_t kHalf = kSize / 2;
    // Over the held part, past the first 50 ms.
    const auto start = static_cast<size_t>(0.05 * kRate);
    const auto held = static_cast<size_t>(kHeldSeconds * kRate);
    AM_FFT fft;
    std::vector<float> window(kSize), spectrum(kSize);
    double weighted = 0.0, total = 0.0;
    for (size_t at = start; at + kSize <= held && at + kSize <= mono.size(); at += kSize)
    {
        for (size_t i = 0; i < kSize; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) /
                                                     static_cast<double>(kSize - 1));
            window[i] = static_cast<float>(mono[at + i] * hann);
        }
        fft.forwardFFT(kOrder, window.data(), spectrum.data());
        for (size_t k = 1; k < kHalf; ++k)
        {
            const double magnitude = std::hypot(spectrum[k], spectrum[kHalf + k]);
            weighted += magnitude * static_cast<double>(k) * kRate / static_cast<double>(kSize);
            total += magnitude;
        }
    }
    return total > 0.0 ? weighted / total : 0.0;
}

Figures measure(const std::vector<float>& mono)
{
    Figures f;
    double sum = 0.0;
    for (float v : mono)
    {
        if (!std::isfinite(v))
        {
            f.finite = false;
            continue;
        }
        f.peak = std::max(f.peak, std::fabs(v));
        sum += static_cast<double>(v) * v;
    }
    f.rms = mono.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mono.size()));
    std::vector<double> frames;
    for (size_t at = 0; at + kFrame <= mono.size(); at += kFrame)
    {
        double s = 0.0;
        for (size_t i = at; i < at + kFrame; ++i)
            s += static_cast<double>(mono[i]) * mono[i];
        frames.push_back(std::sqrt(s / kFrame));
    }
    if (frames.empty())
        return f;
    const size_t heldFrames = static_cast<size_t>(kHeldSeconds * kRate) / kFrame;
    const auto loudest = std::max_element(frames.begin(), frames.begin() + heldFrames);
    f.attackMs = static_cast<double>(loudest - frames.begin()) * 10.0;
    const double top = *loudest;
    f.heldLevelDb = toDb(frames[heldFrames - 1] / top);
    f.tailLevelDb = toDb(frames[std::min(frames.size() - 1, heldFrames + 50)] / top);
    f.endLevelDb = toDb(frames.back() / top);
    // The held frames' level steps, from 200 ms on.
    double moved = 0.0;
    for (size_t i = 21; i < heldFrames; ++i)
        moved += std::fabs(toDb(frames[i] / top) - toDb(frames[i - 1] / top));
    f.motion = moved;
    f.centroidHz = spectrumCentroid(mono);
    return f;
}

// A preset that does not load gets no row and makes the status 1.
int measureBank(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return fail("no folder " + folder.string());
    std::vector<fs::path> presets;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".qxp")
            presets.push_back(entry.path());
    // A folder without presets (the bank's parent folder, say) measures
    // nothing: an empty table would read as a bank that measured well.
    if (presets.empty())
        return fail("no \".qxp\" presets in " + folder.string());
    std::sort(presets.begin(), presets.end());
    std::printf("%-22s %7s %7s %8s %8s %7s %7s %7s %7s\n", "preset", "peak", "rms dB", "centroid",
                "attack", "held", "tail", "end", "motion");
    int status = 0;
    for (const fs::path& preset : presets)
    {
        const std::vector<float> mono = renderNote(preset);
        if (mono.empty())
        {
            status = fail("could not load " + preset.string());
            continue;
        }
        const Figures f = measure(mono);
        std::printf("%-22s %7.3f %7.1f %7.0fHz %6.0fms %5.1fdB %5.1fdB %5.1fdB %7.1f%s\n",
                    preset.stem().c_str(), f.peak, toDb(f.rms), f.centroidHz, f.attackMs,
                    f.heldLevelDb, f.tailLevelDb, f.endLevelDb, f.motion,
                    f.finite ? "" : " NOT FINITE");
    }
    return status;
}

// Writes the note of one preset; nothing new is left at OUT when the preset
// does not load or the file cannot be written whole.
int renderToFile(const fs::path& preset, const fs::path& path)
{
    const std::vector<float> mono = renderNote(preset);
    if (mono.empty())
        return fail("could not load " + preset.string());
    // Written through a temporary file and a rename: a write that fails (a
    // full disk) leaves a file that was at OUT as it was.
    if (AM_SafeWrite::writeWholeFile(path.string(),
                                     std::string_view(reinterpret_cast<const char*>(mono.data()),
                                                      mono.size() * sizeof(float))))
        return 0;
    return fail("could not write " + path.string());
}

// ----------------------------------------------------------------- params

int printParams()
{
    BankProduct product;
    product.engage();
    const int32_t format = product.findParameterID("PCore", "PForm");
    if (format < 0)
        return fail("no patch format parameter");
    product.setParameterValue(format, 2.0f, false);
    int32_t size = 0;
    const char* text = product.getStateInfo(&size, 0, nullptr);
    if (!text)
        return fail("no state");
    std::fwrite(text, 1, strnlen(text, static_cast<size_t>(size)), stdout);
    // Then every parameter with its range and the texts of its values.
    std::printf("\n// parameters: module short long min max default [value texts]\n");
    for (int32_t i = 0; i < product.getNumParameters(false); ++i)
    {
        const ParamInfo* info = product.getParamInfo(i, false);
        const AM_ModuleInfo* module = info ? product.getModuleInfo(info->moduleIndex) : nullptr;
        if (!info || !module)
            continue;
        std::printf("%s %s '%s' %g %g %g", module->shortName, info->shortName, info->longName,
                    info->minValue, info->maxValue, info->defaultValue);
        const AM_String32* list = nullptr;
        const int32_t count = product.getParameterValueStrings(i, &list, false);
        for (int32_t k = 0; list && k < count; ++k)
            std::printf(" %d=%s", k, list[k].c_str());
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "params")
        return printParams();
    // A folder or file that cannot be read or made ends the tool with its
    // reason rather than an abort.
    try
    {
        if (args.size() == 2 && args[0] == "measure")
            return measureBank(args[1]);
        if (args.size() == 3 && args[0] == "render")
            return renderToFile(args[1], args[2]);
        if ((args.size() == 2 || (args.size() == 4 && args[2] == "--world")) && args[0] == "write")
            return writeBank(args[1], args.size() == 4 ? fs::path(args[3]) : fs::path());
    }
    catch (const fs::filesystem_error& e)
    {
        return fail(e.what());
    }
    std::fprintf(stderr, "usage: qx-factory-bank write OUTDIR [--world DIR] | measure DIR | "
                         "render PRESET OUT | params\n");
    return 2;
}
