// Loading presets by format over files the tests write: what reaches the
// engine for each container, the header checks of ".tfx", short and crafted
// files refused without reading past their end, NKS files, module presets,
// tuning files, and the whole path into the product's engine.
#include "LibraryRig.h"

#include "AudioModulesFrame/framework/ParamInfo.h"
#include "modules/AM_TuningFile.h"
#include "presets/AM_PresetFileType.h"
#include "presets/AM_PresetStateCheck.h"
#include "presets/CodecProduct.h"
#include "presets/NKS_File.h"
#include "presets/NKS_PresetFile.h"
#include "presets/NKS_Riff.h"
#include "presets/library/AM_AudioManPresetEngine.h"
#include "support/FactoryBank.h"
#include "support/LogCapture.h"
#include "support/NamedPipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>

using qxr_test::LogCapture;
namespace stdfs = std::filesystem;

namespace
{

const std::string kText = "#AM=QuintarXR\n#nm=Lead\n";

using qxr_test::putLittle;
using qxr_test::vstPreset;
using Chunk = qxr_test::VstChunk;

void putBig(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// A ".tfx" file; fields left as given build a sound header.
struct Tfx
{
    int64_t sizeDelta = 0;
    uint32_t version = 1;
    std::string manufacturer = "VXfX", product = "vQXR", plugin = "vQXR", chunk = "vexo";

    std::string build(const std::string& text) const
    {
        std::string file;
        putBig(file, static_cast<uint32_t>(56 + text.size() + sizeDelta));
        putBig(file, version);
        file += manufacturer + product + plugin + chunk + std::string(32, '\0');
        return file + text;
    }
};

// Saves the state as the NKS file of the preset "Lead". This edition's
// engine has no controller layout, which saving needs; a file from
// elsewhere has one.
bool saveNks(std::string_view state, const std::string& path)
{
    NKS_SavedPreset preset;
    preset.name = "Lead";
    preset.stateText = state;
    preset.pluginID = 0x76515852;
    preset.pluginName = "QuintarXR";
    ParamInfo knob("Cut", "Cutoff", 1, 0.0f, 1.0f, 0.5f, "");
    preset.layout = {AM_ControllerLayoutPage(
        "Main",
        {AM_ControllerLayoutPageSection("Filter", {AM_ControllerLayoutParameter("Cut", &knob)})})};
    return NKS_savePreset(preset, NKS_DefaultMapping(), AM_Tags::Description(), path);
}

class Loading : public qxr_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        stdfs::create_directories(local());
        list = makeFileSystemList(ModulePresetList::kModePatches, local(), "Presets");
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        std::string path = local(name);
        EXPECT_TRUE(qxr_test::writeFile(path, bytes));
        return path;
    }
    // What the engine was handed, one entry per hand-over.
    std::vector<std::string> given() const
    {
        std::vector<std::string> out;
        for (const auto& s : engine.states)
            out.push_back(s.bytes);
        return out;
    }

    std::unique_ptr<ModulePresetList> list;
};

TEST_F(Loading, EachContainerHandsTheEngineItsText)
{
    const std::string wrapped = "VstW" + std::string(172, 'w') + kText;
    std::string lengthAndText;
    putLittle(lengthAndText, kText.size(), 4);
    lengthAndText += kText;
    struct Case
    {
        std::string name;
        std::string bytes;
    };
    const Case cases[] = {
        {"A.qxp", kText},
        {"B.fxp", makeProgramFileImage(0x76515852, 1, "B", kText)},
        {"C.vstpreset", vstPreset({{"Cont", "ctrl"}, {"Comp", lengthAndText}})},
        {"D.vstpreset", vstPreset({{"Comp", wrapped}})},
        {"E.tfx", Tfx{}.build(kText)},
    };
    for (const Case& c : cases)
    {
        engine.states.clear();
        EXPECT_TRUE(list->loadPreset(boost::filesystem::path(file(c.name, c.bytes)))) << c.name;
        EXPECT_EQ(given(), (std::vector<std::string>{kText})) << c.name;
        EXPECT_EQ(engine.states.back().name, "Presets");
        EXPECT_EQ(engine.text("PFile"), c.name) << "name and extension are published";
    }
}

TEST_F(Loading, UnknownAndCapitalExtensionsLoadNothingButAreNamed)
{
    for (const std::string name : {"Pad.QXP", "Pad.aupreset", "Pad.txt"})
    {
        EXPECT_FALSE(list->loadPreset(boost::filesystem::path(file(name, kText)))) << name;
        EXPECT_TRUE(engine.states.empty()) << name;
        EXPECT_EQ(engine.text("PFile"), name);
    }
}

TEST_F(Loading, AVst3PresetWithoutComponentStateLoadsNothingAndSucceeds)
{
    LogCapture log;
    EXPECT_TRUE(
        list->loadPreset(boost::filesystem::path(file("P.vstpreset", vstPreset({{"Cont", "c"}})))));
    EXPECT_TRUE(engine.states.empty());
    EXPECT_TRUE(log.contains("loading Steinberg::Vst::kControllerState..."));
    EXPECT_TRUE(log.contains("size: 1"));
}

TEST_F(Loading, ShortAndCraftedContainersAreRefusedWithALogLine)
{
    std::string shortLength;
    putLittle(shortLength, 0, 2);
    struct Case
    {
        std::string name;
        std::string bytes;
        std::string logged;
    };
    const Case cases[] = {
        {"Short.fxp", "CcnK" + std::string(20, 'x'), "file too short. file: 24 header: 60."},
        {"Short.tfx", std::string("\0\0\0\x14", 4) + std::string(16, 'x'),
         "filesize mismatch. file: 20 header: 20."},
        {"Out.vstpreset", vstPreset({{"Comp", "abcdefgh", 1u << 20}}), "lies outside the file"},
        {"Tiny.vstpreset", vstPreset({{"Comp", shortLength}}), "component state too short"},
        {"Wrap.vstpreset", vstPreset({{"Comp", "VstW" + std::string(100, 'w')}}),
         "component state too short. chunk: 104 header: 176."},
        {"Count.vstpreset", vstPreset({{"Comp", "VstW"}}, 1000000), "the chunk list holds"},
        {"Head.vstpreset", "VST3" + std::string(10, '\0'), "loading failed obviously."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        engine.states.clear();
        viewMan.takeLines();
        const std::string path = file(c.name, c.bytes);
        EXPECT_FALSE(list->loadPreset(boost::filesystem::path(path))) << c.name;
        EXPECT_TRUE(engine.states.empty()) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name << "\n" << log.text();
        const std::vector<std::string> lines = viewMan.takeLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line)
                                { return line.rfind("box 'Preset not loaded'", 0) == 0; }))
            << c.name << ": the musician is told";
    }
}

TEST_F(Loading, TfxHeaderFieldsAreCheckedInOrder)
{
    struct Case
    {
        Tfx tfx;
        std::string logged;
    };
    Tfx offByOne;
    offByOne.sizeDelta = 1;
    Tfx version;
    version.version = 2;
    Tfx maker;
    maker.manufacturer = "XXXX";
    Tfx twoWrong;
    twoWrong.manufacturer = "XXXX";
    twoWrong.version = 2; // the first mismatch decides
    Tfx product;
    product.product = "vQXQ";
    Tfx plugin;
    plugin.plugin = "abcd";
    Tfx chunk;
    chunk.chunk = "none";
    const std::string size = std::to_string(56 + kText.size());
    const Case cases[] = {
        {offByOne, "filesize mismatch. file: " + size +
                       " header: " + std::to_string(57 + kText.size()) + "."},
        {version, "version mismatch. expected: 1 header: 2."},
        {maker, "manufacturer mismatch. expected: 1448633944 header: 1482184792."},
        {twoWrong, "version mismatch. expected: 1 header: 2."},
        {product, "product mismatch. expected: 1985042514 header: 1985042513."},
        {plugin, "pluginID mismatch. expected: 1985042514 header: 1633837924."},
        {chunk, "chunk ID mismatch. expected: 1986361455 header: 1852796517."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        engine.states.clear();
        const std::string path = file("Broken.tfx", c.tfx.build(kText));
        EXPECT_FALSE(list->loadPreset(boost::filesystem::path(path)));
        EXPECT_TRUE(engine.states.empty());
        EXPECT_TRUE(log.contains("Error reading " + path + ": " + c.logged)) << log.text();
        EXPECT_EQ(engine.text("PFile"), "Broken.tfx");
    }
}

TEST_F(Loading, NksFilesNeedTheirFormAndComeBackAsWritten)
{
    LogCapture log;
    std::string riff = "RIFF";
    putLittle(riff, 4, 4);
    riff += "WAVE";
    EXPECT_FALSE(list->loadPreset(boost::filesystem::path(file("Other.nksf", riff))));
    EXPECT_TRUE(log.contains("exception while trying to load nksf: Not a NKS file")) << log.text();

    ASSERT_TRUE(saveNks(kText, local("L.nksf"))) << log.text();
    EXPECT_TRUE(list->loadPreset(boost::filesystem::path(local("L.nksf"))));
    EXPECT_EQ(given(), (std::vector<std::string>{"#pgm=Lead\n" + kText}));
}

TEST_F(Loading, ANewerPresetLoadsWithAWarningBox)
{
    engine.find("PCore", "outDtd")->value = 1.0f;
    viewMan.takeLines();
    EXPECT_TRUE(list->loadPreset(boost::filesystem::path(file("New.qxp", kText))));
    const auto lines = viewMan.takeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("box 'Plug-In too old for Preset!' 'This preset was created with "
                                 "a much newer software version. It may not sound as "
                                 "intended.\n\n",
                                 0),
              0u);
}

TEST_F(Loading, AMissingFileIsReportedAndRefreshed)
{
    viewMan.takeLines();
    EXPECT_FALSE(list->loadPreset(boost::filesystem::path(local("Gone.qxp"))));
    EXPECT_TRUE(viewMan.saw("box 'Files/Folder Changed Error' 'File at " + local("Gone.qxp") +
                            " could not be found. Will refresh now.'"));
    EXPECT_TRUE(list->isRefreshPending());
    stdfs::create_symlink(local("nothing"), local("Dangling.qxp"));
    viewMan.takeLines();
    list->setRefreshPending(false);
    EXPECT_FALSE(list->reportMissingFile(local("Dangling.qxp"), true));
    EXPECT_TRUE(viewMan.takeLines().empty()) << "a dangling link is false, silently";
    EXPECT_FALSE(list->isRefreshPending());
}

TEST_F(Loading, ModulePresetsRefreshTheirModulesControls)
{
    auto module = makeFileSystemList(ModulePresetList::kModeModule, local(), "Osc 1");
    engine.modules["Osc 1"] = 7;
    EXPECT_TRUE(module->loadPreset(boost::filesystem::path(file("M.qxp", kText))));
    EXPECT_EQ(engine.states.back().name, "Osc 1");
    EXPECT_EQ(engine.refreshed, (std::vector<int32_t>{7}));
}

TEST_F(Loading, TuningTablesAreLimitedAboveAndFiniteEverywhere)
{
    auto tuning = makeFileSystemList(ModulePresetList::kModeTuning, local(), "Tuning");
    const std::string path = file("T.tun", "[Tuning]\nnote 1=20000\nnote 2=-500\nnote 3=nan\n"
                                           "note 4=inf\n");
    LogCapture log;
    EXPECT_FALSE(tuning->loadPreset(boost::filesystem::path(path)));
    EXPECT_TRUE(log.contains("Error can't load tuning: Tune Parameter ID not set."));

    tuning->tuneParameterID = engine.addParameter("Tune", "Table", 512);
    ASSERT_TRUE(tuning->loadPreset(boost::filesystem::path(path)));
    const auto& data = engine.parameters[*tuning->tuneParameterID].data;
    ASSERT_EQ(data.size(), 128 * sizeof(float));
    float table[128];
    std::memcpy(table, data.data(), sizeof table);
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[1], 150.0f) << "200 semitones are limited";
    EXPECT_EQ(table[2], -5.0f) << "no lower limit";
    EXPECT_EQ(table[3], 3.0f) << "not a number keeps the default";
    EXPECT_EQ(table[4], 4.0f);
    EXPECT_EQ(table[127], 127.0f);
}

TEST_F(Loading, OtherListModesLoadNothing)
{
    auto other = makeFileSystemList(3, local(), "Other");
    EXPECT_FALSE(other->loadPreset(boost::filesystem::path(file("X.qxp", kText))));
    EXPECT_TRUE(engine.states.empty());
}

// The whole path into the product's engine.
class EngineLoading : public qxr_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        product.engage();
    }
    // A file-system list with "Local" on the data folder's presets.
    std::unique_ptr<ModulePresetList> localList()
    {
        auto list = std::make_unique<ModulePresetList>(editor, "QuintarXR", "Presets", "main", 1);
        list->createRootFolder()->addChild(std::make_unique<PresetFSFolder>("Local", local()));
        return list;
    }
    // The file loads through the list and through the engine, each time
    // setting the Swing (put elsewhere first) to the value the file holds.
    void expectLoadsTheSound(ModulePresetList& list, const std::string& path, int32_t swing,
                             float held, const std::string& name)
    {
        product.setParameterValue(swing, 12.0f, false);
        EXPECT_TRUE(list.loadPreset(boost::filesystem::path(path))) << name;
        EXPECT_EQ(product.getParameterValue(swing, false), held) << name;
        product.setParameterValue(swing, 12.0f, false);
        EXPECT_TRUE(product.loadPreset(path)) << name;
        EXPECT_EQ(product.getParameterValue(swing, false), held) << name;
    }
    // A damaged file and what the box says about it.
    struct Damaged
    {
        const char* name;
        std::string bytes;
        std::string why;
    };
    // Each file is written and loaded through the list: the load fails, the
    // Swing stays at the value given, and a "Preset not loaded" box names
    // the file and why.
    void expectRefused(ModulePresetList& list, const std::vector<Damaged>& files, int32_t swing,
                       float sounding)
    {
        for (const Damaged& file : files)
        {
            ASSERT_TRUE(qxr_test::writeFile(local(file.name), file.bytes));
            editor.takeLines();
            EXPECT_FALSE(list.loadPreset(boost::filesystem::path(local(file.name)))) << file.name;
            EXPECT_EQ(product.getParameterValue(swing, false), sounding) << file.name;
            const std::string box = "box 'Preset not loaded' 'The preset file " + local(file.name) +
                                    " was not loaded: " + file.why;
            bool shown = false;
            for (const std::string& line : editor.takeLines())
                shown = shown || line.rfind(box, 0) == 0;
            EXPECT_TRUE(shown) << file.name;
        }
    }
    qxr_test::CodecProduct product;
    AM_AudioManPresetEngine face{product};
    qxr_library::LibraryViewManRecorder editor{face};
};

// The program file the product writes names the file it goes into and
// loads back.
TEST_F(EngineLoading, APresetReachesTheEngineAndGarbageIsRefused)
{
    const std::string saved = face.getHostPresetData(local("Saved.fxp"));
    ASSERT_GT(saved.size(), 60u);
    EXPECT_EQ(std::string(saved.c_str() + 28), "Saved");
    auto list = localList();
    ASSERT_TRUE(qxr_test::writeFile(local("Saved.fxp"), saved));
    ASSERT_TRUE(qxr_test::writeFile(local("Garbage.qxp"), std::string(300, '\x01')));
    EXPECT_TRUE(list->loadPreset(boost::filesystem::path(local("Saved.fxp"))));
    EXPECT_FALSE(list->loadPreset(boost::filesystem::path(local("Garbage.qxp"))));
    const auto id = face.findParameter("PCore", "PFile");
    ASSERT_TRUE(id);
    EXPECT_EQ(face.getParameterText(*id), "Garbage.qxp");
}

// The library gives the engine an author or bank text from the database
// (after a change of the value folders); one longer than the engine's 127
// bytes is cut before a character, never inside one, so a save writes UTF-8.
TEST_F(EngineLoading, ATextLongerThanTheEnginesIsCutBeforeACharacter)
{
    const std::string eAcute = "\xc3\xa9";
    struct Case
    {
        std::string given;
        std::string kept;
    };
    const Case cases[] = {
        {std::string(126, 'x') + eAcute + "tail", std::string(126, 'x')},
        {std::string(125, 'x') + eAcute + "tail", std::string(125, 'x') + eAcute},
        {std::string(125, 'x') + "\xe2\x82\xac" + "tail", std::string(125, 'x')},
        {"Bank", "Bank"},
    };
    for (const char* name : {"MetaA", "MetaB"})
    {
        const auto id = face.findParameter("PCore", name);
        ASSERT_TRUE(id) << name;
        for (const Case& c : cases)
        {
            face.setParameterText(*id, c.given);
            EXPECT_EQ(face.getParameterText(*id), c.kept) << name << " " << c.given.size();
        }
    }
}

// A program file whose header names another plug-in, parameter values or
// a bank, or a longer chunk than the file holds (a file cut short, under
// either extension), is refused with what its header says; one of another
// plug-in whose chunk is this product's state (a sibling's) loads all the
// same.
TEST_F(EngineLoading, AProgramFileIsRefusedWithWhatItsHeaderSays)
{
    const int32_t swing = product.findParameterID("PCore", "Swing");
    product.setParameterValue(swing, 30.0f, false);
    const std::string state = face.getStateInfo("Presets");
    product.setParameterValue(swing, 12.0f, false);
    std::string binary;
    for (int i = 0; i < 400; ++i)
        binary.push_back(static_cast<char>((i * 37) & 0xFF));
    const auto header = [](const char* kind)
    { return "CcnK" + std::string(4, '\0') + kind + std::string(48, '\0'); };
    std::string parameters = header("FxCk");
    for (int i = 0; i < 100; ++i)
        parameters += std::string("\x3f\0\0\0", 4);
    const uint32_t otherID = 0x41626364;
    std::vector<Damaged> files = {
        {"Other.fxp", makeProgramFileImage(otherID, 1, "X", binary),
         "it is a program file of another plug-in"},
        {"Values.fxp", parameters, "it is a program file of parameter values"},
        {"Bank.fxp", header("FBCh") + std::string(100, '\0') + state, "it is a bank file"},
    };
    const std::string own = makeProgramFileImage(0x76515852, 1, "Own", state);
    const std::string cut = "it is cut short: its header gives a chunk of " +
                            std::to_string(state.size()) + " bytes, the file holds ";
    for (const size_t kept : {size_t{0}, size_t{40}, state.size() / 2})
        for (const char* extension : {".fxp", ".qxp"})
            files.push_back({std::string(extension) == ".fxp" ? "Cut.fxp" : "Cut.qxp",
                             own.substr(0, 60 + kept), cut + std::to_string(kept)});
    auto list = localList();
    expectRefused(*list, files, swing, 12.0f);
    ASSERT_TRUE(
        qxr_test::writeFile(local("Sibling.fxp"), makeProgramFileImage(otherID, 1, "S", state)));
    EXPECT_TRUE(list->loadPreset(boost::filesystem::path(local("Sibling.fxp"))));
    EXPECT_EQ(product.getParameterValue(swing, false), 30.0f);
}

// A program file holds as much preset text as its header's chunk size
// says: what a host wrote after the chunk is no part of it, so the sound
// loads through the list as through the engine, under either extension.
TEST_F(EngineLoading, AProgramFileLoadsTheChunkItsHeaderSizes)
{
    const int32_t swing = product.findParameterID("PCore", "Swing");
    product.setParameterValue(swing, 30.0f, false);
    const std::string state = face.getStateInfo("Presets");
    const std::string image = makeProgramFileImage(0x76515852, 1, "Host", state);
    auto list = localList();
    for (const char* name : {"Trailed.fxp"})
    {
        ASSERT_TRUE(qxr_test::writeFile(local(name), image + "host's own trailer\n"));
        editor.takeLines();
        expectLoadsTheSound(*list, local(name), swing, 30.0f, name);
        for (const std::string& line : editor.takeLines())
            EXPECT_EQ(line.rfind("box", 0), std::string::npos) << name << ": " << line;
    }
}

// A preset file is a file: a hand-written or script-written text without a
// terminating zero loads, whatever line ends, byte-order mark and blanks the
// editor it was written in gave it.
TEST_F(EngineLoading, AHandWrittenPresetWithoutATerminatingZeroLoads)
{
    const std::string mark = "\xEF\xBB\xBF";
    const std::pair<const char*, std::string> files[] = {
        {"Hand.qxp", "#AM=Quintar\n#cm=PCore\nSwing=44\n"},
        {"Crlf.qxp", "#AM=Quintar\r\n#cm=PCore\r\nSwing=44\r\n"},
        {"Marked.qxp", mark + "#AM=Quintar\n#cm=PCore\nSwing=44\n"},
        {"MarkedCrlf.qxp", mark + "#AM=Quintar\r\n#cm=PCore\r\nSwing=44"},
        {"Blanks.qxp", " #AM=Quintar  // by hand\n#cm=PCore\t\n\tSwing = 44  \n"},
        {"Order.qxp", "#AM=Quintar\n/*@Meta\n\nAuthor:\n'Me'\n\n*/\n#cm=PCore\nSwing=44\n"},
    };
    auto list = localList();
    const int32_t swing = product.findParameterID("PCore", "Swing");
    for (const auto& [name, text] : files)
    {
        ASSERT_TRUE(qxr_test::writeFile(local(name), text));
        product.setParameterValue(swing, 12.0f, false);
        editor.takeLines();
        EXPECT_TRUE(list->loadPreset(boost::filesystem::path(local(name)))) << name;
        EXPECT_EQ(product.getParameterValue(swing, false), 44.0f) << name;
        for (const std::string& line : editor.takeLines())
            EXPECT_EQ(line.rfind("box", 0), std::string::npos) << name << ": " << line;
    }
}

// A damaged preset file is refused whole, the sound stays as it was, and a
// box names the file and why.
TEST_F(EngineLoading, ADamagedPresetFileIsRefusedWholeWithABoxThatSaysWhy)
{
    const int32_t swing = product.findParameterID("PCore", "Swing");
    product.setParameterValue(swing, 30.0f, false);
    const std::string saved = face.getStateInfo("Presets");
    product.setParameterValue(swing, 12.0f, false);
    const std::string before = face.getStateInfo("Presets");
    std::string withNul = saved;
    withNul[withNul.size() / 3] = '\0';
    std::string flipped = saved;
    const size_t section = flipped.find("$$$$");
    ASSERT_NE(section, std::string::npos);
    flipped[section + 200] = flipped[section + 200] == 'A' ? 'B' : 'A';
    std::string other = saved;
    other.replace(other.find("#AM=Quintar"), 11, "#AM=Elsewhere");
    const std::vector<Damaged> files = {
        {"Half.qxp", saved.substr(0, saved.size() / 2), "it is cut short"},
        {"Garbage.qxp", std::string(300, '\x01'), "it has no product line"},
        {"Nul.qxp", withNul, "bytes follow the end of its text"},
        {"Flipped.qxp", flipped, "its binary section does not decode"},
        {"Other.qxp", other, "it is a state of \"Elsewhere\""},
        {"Empty.qxp", "", "it is empty"},
    };
    auto list = localList();
    expectRefused(*list, files, swing, 12.0f);
    // Every value line stayed as it was (the file names went to the engine).
    const std::string after = face.getStateInfo("Presets");
    EXPECT_EQ(after.substr(0, after.find("$$$$")), before.substr(0, before.find("$$$$")));
}

// An NKS file that cannot be read, that another plug-in saved, or whose
// state the engine refuses, is refused with a box as every other preset file
// is; the sound stays.
TEST_F(EngineLoading, ADamagedNksFileIsRefusedWithABoxThatSaysWhy)
{
    const int32_t swing = product.findParameterID("PCore", "Swing");
    product.setParameterValue(swing, 30.0f, false);
    const std::string state = face.getStateInfo("Presets");
    ASSERT_TRUE(saveNks(state, local("Good.nksf")));
    const std::string good = qxr_test::readFile(local("Good.nksf"));
    std::string other = good;
    other.replace(other.find("#AM=Quintar"), 11, "#AM=Elsewher");
    std::string wave = good;
    wave.replace(8, 4, "WAVE");
    // Saved by another plug-in: its "VST.magic" (0xce and four bytes) names
    // "ABCD", though the state would read.
    std::string foreign = good;
    const size_t magic = foreign.find("VST.magic\xce");
    ASSERT_NE(magic, std::string::npos);
    foreign.replace(magic + 10, 4, "ABCD");
    product.setParameterValue(swing, 12.0f, false);

    const std::vector<Damaged> files = {
        {"Foreign.nksf", foreign, "it belongs to another plug-in ('ABCD')"},
        {"Half.nksf", good.substr(0, good.size() / 2), "it is not a readable NKS file"},
        {"Text.nksf", state, "it is not a readable NKS file"},
        {"Wave.nksfx", wave, "it is not a readable NKS file"},
        {"Empty.nksf", "", "it is empty"},
        {"Other.nksf", other, "it is a state of \"Elsewher\""},
    };
    auto list = localList();
    expectRefused(*list, files, swing, 12.0f);
    EXPECT_TRUE(list->loadPreset(boost::filesystem::path(local("Good.nksf"))));
    EXPECT_EQ(product.getParameterValue(swing, false), 30.0f);
}

// A preset whose name holds what the state reader takes for the binary
// section or a script ("$$$$", "<?"), a tab or a backslash that reads as an
// escape, saved as an NKS file loads its sound again, through the list and
// through the engine, and the program line gives the name back as it was.
TEST_F(EngineLoading, AnNksFileLoadsItsSoundWhateverThePresetIsNamed)
{
    const int32_t swing = product.findParameterID("PCore", "Swing");
    product.setParameterValue(swing, 30.0f, false);
    const std::string state = face.getStateInfo("Presets");
    auto list = localList();
    for (const std::string name : {"Cash $$$$ Pad", "Lead <?x", "Tab\tName", "Back\\x41slash"})
    {
        NKS_SavedPreset preset;
        preset.name = name;
        preset.stateText = state;
        preset.pluginID = 0x76515852;
        preset.pluginName = "QuintarXR";
        ParamInfo knob("Cut", "Cutoff", 1, 0.0f, 1.0f, 0.5f, "");
        preset.layout = {AM_ControllerLayoutPage(
            "Main", {AM_ControllerLayoutPageSection(
                        "Filter", {AM_ControllerLayoutParameter("Cut", &knob)})})};
        const std::string path = local("Named.nksf");
        ASSERT_TRUE(NKS_savePreset(preset, NKS_DefaultMapping(), AM_Tags::Description(), path));
        const std::string chunk = NKS_readPluginChunk(path, 0x76515852);
        EXPECT_EQ(AM_Presets::readProgramLine(chunk.data(), chunk.size()), name);
        expectLoadsTheSound(*list, path, swing, 30.0f, name);
    }
}

// An NKS file made elsewhere whose program line holds the name as it
// stands, with what the state reader takes for the end of the text, a
// script or a comment, loads its sound when the state has no metadata block
// to read past the line.
TEST_F(EngineLoading, AnNksFileWithARawProgramLineLoadsItsSound)
{
    const int32_t swing = product.findParameterID("PCore", "Swing");
    product.setParameterValue(swing, 30.0f, false);
    const std::string state = face.getStateInfo("Presets");
    ASSERT_EQ(state.find("@Meta"), std::string::npos);
    auto list = localList();
    for (const char* name : {"Cash $$ Pad", "Lead <?x", "Pad /* Strings"})
    {
        NKS_Data data;
        data.setSoundInfoString(&SoundInfoChunkProperty::name(), name);
        data.setSoundInfoString(&SoundInfoChunkProperty::vendor(), "vexo");
        data.setSoundInfoString(&SoundInfoChunkProperty::deviceType(), "INST");
        data.addBankChainEntry("QuintarXR");
        ParamInfo knob("Cut", "Cutoff", 1, 0.0f, 1.0f, 0.5f, "");
        data.controllerAssignment = ControllerAssignmentChunk({AM_ControllerLayoutPage(
            "Main", {AM_ControllerLayoutPageSection(
                        "Filter", {AM_ControllerLayoutParameter("Cut", &knob)})})});
        data.pluginInfo.setIntValue(&PluginInfoChunkProperty::vstMagic(), 0x76515852);
        const std::string raw = std::string("#pgm=") + name + "\n" + state;
        data.setRawData(raw.data(), static_cast<uint32_t>(raw.size()));
        RIFF::File riff(NKS_File::kForm);
        NKS_File::check(&riff);
        const std::string path = local("Raw.nksf");
        NKS_File(&riff, &data).write(path);

        expectLoadsTheSound(*list, path, swing, 30.0f, name);
    }
}

// A named pipe named like a preset or a tuning file (left by a script or a
// sync tool) is refused at once with a box, never waited on for a writer,
// whatever the format its extension names.
TEST_F(EngineLoading, ANamedPipeNamedLikeAPresetIsRefusedWithoutWaiting)
{
    const int32_t swing = product.findParameterID("PCore", "Swing");
    product.setParameterValue(swing, 12.0f, false);
    auto patches = localList();
    auto tuning = std::make_unique<ModulePresetList>(editor, "QuintarXR", "Tuning", "Tuning",
                                                     ModulePresetList::kModeTuning);
    tuning->createRootFolder()->addChild(std::make_unique<PresetFSFolder>("Local", local()));
    tuning->tuneParameterID = swing;
    const struct
    {
        const char* name;
        ModulePresetList* list;
    } kPipes[] = {{"Pipe.qxp", patches.get()},       {"Pipe.fxp", patches.get()},
                  {"Pipe.vstpreset", patches.get()}, {"Pipe.nksf", patches.get()},
                  {"Pipe.tfx", patches.get()},       {"Pipe.tun", tuning.get()}};
    for (const auto& pipe : kPipes)
    {
        ASSERT_TRUE(qxr_test::makeNamedPipe(local(pipe.name))) << pipe.name;
        editor.takeLines();
        bool loaded = true;
        EXPECT_TRUE(qxr_test::endsWithoutAWriter(
            local(pipe.name),
            [&] { loaded = pipe.list->loadPreset(boost::filesystem::path(local(pipe.name))); }))
            << pipe.name;
        EXPECT_FALSE(loaded) << pipe.name;
        EXPECT_EQ(product.getParameterValue(swing, false), 12.0f) << pipe.name;
        const std::string box = "box 'Preset not loaded' 'The preset file " + local(pipe.name) +
                                " was not loaded: it is not a regular file.";
        bool shown = false;
        for (const std::string& line : editor.takeLines())
            shown = shown || line.rfind(box, 0) == 0;
        EXPECT_TRUE(shown) << pipe.name;
    }
}

// A ".tun" file without a "[Tuning]" or "[Exact Tuning]" section (a scale
// of another format renamed, a text saved as UTF-16, any other text) holds
// no tuning: it is refused with a box, and the tuning that sounds stays,
// where it loaded as equal temperament and passed for the tuning chosen.
TEST_F(EngineLoading, ATuningFileWithoutATuningSectionIsRefusedAndTheTuningStays)
{
    const int32_t swing = product.findParameterID("PCore", "Swing");
    auto tuning = std::make_unique<ModulePresetList>(editor, "QuintarXR", "Tuning", "Tuning",
                                                     ModulePresetList::kModeTuning);
    tuning->createRootFolder()->addChild(std::make_unique<PresetFSFolder>("Local", local()));
    tuning->tuneParameterID = product.findParameterID("VCC", "MTunT");
    const auto* table = static_cast<const float*>(
        product.getParameterValueComplex(static_cast<int32_t>(*tuning->tuneParameterID)));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(qxr_test::writeFile(local("Good.tun"), "[Tuning]\nnote 69=6950\n"));
    ASSERT_TRUE(tuning->loadPreset(boost::filesystem::path(local("Good.tun"))));
    ASSERT_FLOAT_EQ(table[69], 69.5f);

    std::string wide;
    for (const char c : std::string("[Tuning]\r\nnote 69=6900\r\n"))
        wide += std::string{c, '\0'};
    const char* why = "it holds no [Tuning] or [Exact Tuning] section";
    const std::vector<Damaged> files = {
        {"Scale.tun", "! scale.scl\n!\nQuarter sharp A\n 1\n!\n 2/1\n", why},
        {"Wide.tun", "\xFF\xFE" + wide, why},
        {"Words.tun", "note 69=6900\n", why},
        // Far longer than any tuning's text: not read at all.
        {"Huge.tun", "[Tuning]\nnote 69=6900\n" + std::string(kTuningMaxFileBytes, ';'),
         "it is larger than a tuning file can be (16 MB)"},
    };
    expectRefused(*tuning, files, swing, product.getParameterValue(swing, false));
    EXPECT_FLOAT_EQ(table[69], 69.5f) << "the tuning chosen before still sounds";
    // A section without note lines is equal temperament as it says.
    ASSERT_TRUE(qxr_test::writeFile(local("Equal.tun"), "[Exact Tuning]\r\n"));
    EXPECT_TRUE(tuning->loadPreset(boost::filesystem::path(local("Equal.tun"))));
    EXPECT_FLOAT_EQ(table[69], 69.0f);
}

// A refused file leaves the current preset as it was, as it leaves the
// sound: the header, a save over the current preset's own file and the
// steps to the next preset go on from the preset that sounds.
TEST_F(EngineLoading, ARefusedFileLeavesTheCurrentPresetAsItWas)
{
    ASSERT_TRUE(qxr_test::writeFile(local("Good.qxp"), face.getStateInfo("Presets")));
    ASSERT_TRUE(qxr_test::writeFile(local("Junk.qxp"), std::string(300, '\x01')));
    auto list = localList();
    ASSERT_TRUE(list->loadPresetFile(boost::filesystem::path(local("Good.qxp"))));
    EXPECT_EQ(list->currentName, "Good");
    EXPECT_FALSE(list->loadPresetFile(boost::filesystem::path(local("Junk.qxp"))));
    EXPECT_EQ(list->currentName, "Good");
    EXPECT_EQ(list->currentExtension, ".qxp");
}

// A preset file the product wrote, cut anywhere in its lines (a copy broken
// off, a download cut short), is refused with a box and the sound stays:
// also where the cut falls before the first line of a data block, so that
// nothing tells the text lacks its binary section, and in a module preset,
// which has none. What the writer puts after the text (its zero, padding)
// marks it whole; a file that lost only its last zero bytes still loads.
TEST_F(EngineLoading, APresetFileCutBeforeItsEndIsRefusedWhereverTheCutFalls)
{
    const std::string choir = qxr_test::readFile(
        (qxr_test::factoryProgramsFolder(qxr_test::factoryDataFolder()) / "Bright Choir.qxp")
            .string());
    ASSERT_NE(choir.find("PFold="), std::string::npos);
    const int32_t swing = product.findParameterID("PCore", "Swing");
    product.setParameterValue(product.findParameterID("PCore", "PForm"), 2.0f, false);
    product.setParameterValue(swing, 30.0f, false);
    const std::string commented = face.getStateInfo("Presets");
    product.setParameterValue(product.findParameterID("PCore", "PForm"), 1.0f, false);
    product.setParameterValue(swing, 12.0f, false);
    const std::string before = face.getStateInfo("Presets");
    const std::string why = "it is cut short";
    const std::vector<Damaged> files = {
        {"MainOnly.qxp", choir.substr(0, choir.find("#cm=PCore")), why},
        {"InALine.qxp", choir.substr(0, choir.find("Swing=") + 4), why},
        {"BeforeBlocks.qxp", choir.substr(0, choir.find("PFold=")), why},
        {"Commented.qxp", commented.substr(0, commented.find("#cm=PCore")), why},
    };
    auto list = localList();
    expectRefused(*list, files, swing, 12.0f);
    const std::string after = face.getStateInfo("Presets");
    EXPECT_EQ(after.substr(0, after.find("$$$$")), before.substr(0, before.find("$$$$")));
    for (const size_t dropped : {size_t{0}, size_t{2}})
    {
        ASSERT_TRUE(
            qxr_test::writeFile(local("Choir.qxp"), choir.substr(0, choir.size() - dropped)));
        product.setParameterValue(swing, 12.0f, false);
        EXPECT_TRUE(list->loadPreset(boost::filesystem::path(local("Choir.qxp")))) << dropped;
        EXPECT_NE(product.getParameterValue(swing, false), 12.0f) << dropped;
    }

    const int32_t source = product.findParameterID("Osc1", "Vol");
    const int32_t target = product.findParameterID("Osc2", "Vol");
    product.setParameterValue(source, 77.0f, false);
    const std::string module = face.getStateInfo("Osc1");
    const size_t volume = module.find("\nVol=77\n");
    ASSERT_NE(volume, std::string::npos);
    auto modules = std::make_unique<ModulePresetList>(editor, "QuintarXR", "Osc2", "Osc2",
                                                      ModulePresetList::kModeModule);
    modules->createRootFolder()->addChild(std::make_unique<PresetFSFolder>("Local", local()));
    struct Cut
    {
        size_t kept;
        bool loads;
    };
    for (const Cut cut : {Cut{volume + 1, false}, Cut{volume + 6, false},
                          Cut{module.find("\n#cm=") + 1, false}, Cut{module.size(), true}})
    {
        ASSERT_TRUE(qxr_test::writeFile(local("Osc.qxp"), module.substr(0, cut.kept)));
        product.setParameterValue(target, 20.0f, false);
        EXPECT_EQ(modules->loadPreset(boost::filesystem::path(local("Osc.qxp"))), cut.loads)
            << cut.kept;
        EXPECT_EQ(product.getParameterValue(target, false), cut.loads ? 77.0f : 20.0f) << cut.kept;
    }
}

// A module preset names its module without the number ("#cm=Osc"), so that
// it loads into every module of the kind: the check takes that name too.
TEST_F(EngineLoading, AModulePresetLoadsIntoAnotherModuleOfItsKind)
{
    const int32_t source = product.findParameterID("Osc1", "Vol");
    const int32_t target = product.findParameterID("Osc2", "Vol");
    product.setParameterValue(source, 77.0f, false);
    const std::string text = face.getStateInfo("Osc1");
    ASSERT_NE(text.find("#cm=Osc\n"), std::string::npos);
    ASSERT_TRUE(qxr_test::writeFile(local("Loud.qxp"), text));
    auto list = std::make_unique<ModulePresetList>(editor, "QuintarXR", "Osc2", "Osc2",
                                                   ModulePresetList::kModeModule);
    list->createRootFolder()->addChild(std::make_unique<PresetFSFolder>("Local", local()));
    EXPECT_TRUE(list->loadPreset(boost::filesystem::path(local("Loud.qxp"))));
    EXPECT_EQ(product.getParameterValue(target, false), 77.0f);
}

} // namespace

// The patch lists take presets of the products whose presets they accept
// (the older PulsaTron's among them): a preset that the list accepts on a
// drop loads its sound, and one that it refuses is refused at the load too.
TEST_F(EngineLoading, APresetOfAProductTheListAcceptsLoadsItsSound)
{
    const int32_t swing = product.findParameterID("PCore", "Swing");
    product.setParameterValue(swing, 30.0f, false);
    const std::string saved = face.getStateInfo("Presets");
    struct Case
    {
        const char* product;
        bool loads;
    };
    const Case cases[] = {
        {"Quintar", true}, {"QuintarXR", true}, {"PulsaTron", true}, {"Koravin", false}};
    auto list = localList();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.product);
        std::string file = saved;
        file.replace(file.find("#AM=Quintar\n"), 12, std::string("#AM=") + c.product + "\n");
        const std::string path = local(std::string(c.product) + ".qxp");
        ASSERT_TRUE(qxr_test::writeFile(path, file));
        AM_Parser::TypeScanResult fit;
        EXPECT_EQ(AM_Parser::scanFileTypeOfFile(fit, path, "QuintarXR", "main") == AM_Parser::kFits,
                  c.loads);
        product.setParameterValue(swing, 12.0f, false);
        EXPECT_EQ(list->loadPreset(boost::filesystem::path(path)), c.loads);
        EXPECT_EQ(product.getParameterValue(swing, false), c.loads ? 30.0f : 12.0f);
    }
}

// A module preset the product saved ("#AM=Quintar", "#cm=Osc") fits the
// preset lists of every module of its kind, which carry the product's name,
// and no other list; another product's module preset fits none.
TEST_F(EngineLoading, AModulePresetTheProductSavedFitsTheListsOfItsKind)
{
    const std::string saved = face.getStateInfo("Osc1");
    ASSERT_NE(saved.find("#AM=Quintar\n"), std::string::npos);
    ASSERT_TRUE(qxr_test::writeFile(local("Own.qxp"), saved));
    std::string foreign = saved;
    foreign.replace(foreign.find("#AM=Quintar\n"), 12, "#AM=Koravin\n");
    ASSERT_TRUE(qxr_test::writeFile(local("Foreign.qxp"), foreign));
    const std::string product = face.getProductDescriptor().name;
    struct Case
    {
        const char* file;
        const char* module;
        uint32_t code;
        const char* detail;
    };
    const Case cases[] = {
        {"Own.qxp", "Osc1", AM_Parser::kFits, ""},
        {"Own.qxp", "Osc2", AM_Parser::kFits, ""},
        {"Own.qxp", "main", AM_Parser::kOtherModule, "Osc"},
        {"Own.qxp", "ENV1", AM_Parser::kOtherModule, "Quintar:Osc"},
        {"Foreign.qxp", "Osc2", AM_Parser::kOtherModule, "Koravin:Osc"},
    };
    for (const Case& c : cases)
    {
        AM_Parser::TypeScanResult fit;
        EXPECT_EQ(AM_Parser::scanFileTypeOfFile(fit, local(c.file), product, c.module), c.code)
            << c.file << " in " << c.module;
        EXPECT_EQ(fit.first, c.detail) << c.file << " in " << c.module;
    }
}
