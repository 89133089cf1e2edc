// NKS files: the RIFF layout written, reading chunks wherever they lie,
// broken files, and the loader and saver around the file object.
#include "presets/NKS_File.h"
#include "presets/NKS_PresetFile.h"
#include "presets/NKS_Riff.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include "NksTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using nks_test::bytes;
using nks_test::riffFile;
using nks_test::word;
using nks_test::wordAt;
using qxr_test::LogCapture;
using qxr_test::readFile;
using qxr_test::TempDir;
using qxr_test::writeFile;
using Slot = ParameterAssignmetChunkProperty;

// Names an author but no categories, so the saved type has to come from the fallback.
const char* const kState = "/*@Meta\n\nAuthor:\n'Ann'\n\n*/\n\n#AM=QuintarXR\n";

// A layout of one page with two parameters.
class Layout
{
public:
    // The pages point into the descriptors, so these are made first. A copied Layout would have
    // pages that still point at the descriptors of the one it was copied from.
    Layout()
    {
        for (uint32_t id : {4u, 9u})
        {
            ParamInfo& info = descriptors.emplace_back("P", "Param", 1, 0.0f, 1.0f, 0.0f, "");
            // This number is written as the slot's id, which is how the 9 turns up again when a
            // saved file is read back.
            info.spare = id;
        }
        pages = {{"Main", {{"Osc", {{"Pitch", &descriptors[0]}, {"Shape", &descriptors[1]}}}}}};
    }

    // A deque, since adding at its end leaves the earlier elements where they are; in a vector a
    // reallocation would leave pointers to them dangling.
    std::deque<ParamInfo> descriptors;
    std::vector<AM_ControllerLayoutPage> pages;
};

// The preset's pages still point at the descriptors of the given layout, which therefore has to
// outlive it.
NKS_SavedPreset preset(const Layout& layout, std::string_view state = kState)
{
    NKS_SavedPreset saved;
    saved.name = "Test";
    saved.stateText = state;
    // Found again, high byte first, as the last four bytes of the "PLID" body, 76 51 58 52.
    saved.pluginID = 0x76515852;
    saved.pluginName = "QuintarXR";
    saved.layout = layout.pages;
    return saved;
}

// Saves with an empty mapping and an empty tag model, so no type can be derived and the result
// does not depend on the taxonomy.
bool save(const NKS_SavedPreset& saved, const std::string& path)
{
    const NKS_DefaultMapping mapping;
    const AM_Tags::Description tags;
    return NKS_savePreset(saved, mapping, tags, path);
}

// The bodies of the NIKS file's chunks in file order, walked by hand.
std::vector<std::pair<std::string, std::string>> chunksOf(const std::string& file)
{
    std::vector<std::pair<std::string, std::string>> chunks;
    // The first chunk follows the 12 bytes of "RIFF", the length and the form type.
    size_t at = 12;
    while (at + 8 <= file.size())
    {
        const uint32_t length = wordAt(file, at + 4);
        chunks.emplace_back(file.substr(at, 4), file.substr(at + 8, length));
        // Eight bytes of id and length, the body, and a pad byte when the body is odd, which the
        // length does not count: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + length + (length % 2);
    }
    // The walk must end exactly at the file's end; a wrong length or a missing pad byte shifts it.
    // It is an EXPECT because the fatal ASSERT form can't be used in a function that returns a
    // value.
    EXPECT_EQ(at, file.size());
    return chunks;
}

// A file with the four chunks; bodies given without their version word.
std::string nksFile(const std::string& soundInfo, const std::string& state,
                    const std::vector<std::string>& skip = {})
{
    std::string nica;
    // The temporary Layout lives until the end of this statement, so its descriptors are still
    // there while write follows the pointers.
    ControllerAssignmentChunk(Layout().pages).write(nica);
    const std::vector<std::pair<std::string, std::string>> all = {
        {"NISI", word(1) + soundInfo},
        {"NICA", word(1) + nica},
        {"PLID", word(1) + bytes("81a95653542e6d61676963ce76515852")},
        {"PCHK", word(1) + state}};
    std::vector<std::pair<std::string, std::string>> kept;
    // Keeps the order of the others, so a file without one chunk differs from a whole one in that
    // chunk alone.
    for (const auto& chunk : all)
        if (std::find(skip.begin(), skip.end(), chunk.first) == skip.end())
            kept.push_back(chunk);
    return riffFile(kept);
}

// Has no version word; whoever builds a chunk from it puts one in front.
const std::string kSoundInfo = bytes(nks_test::kMinimalSoundInfoHex);

// The file with its RIFF length claiming far more than it holds.
std::string overclaimed(std::string file)
{
    // Replaces the length at bytes 4 to 7 and leaves the content as it is.
    file.replace(4, 4, word(0xFFFFFFF0));
    return file;
}

// Walks the file by hand instead of using the reader, so that an error shared by writer and reader
// can't hide itself.
TEST(NksFile, ASavedFileHasTheFourChunksInOrderAtVersionOne)
{
    TempDir dir;
    const std::string path = dir.file("Test.nksf");
    Layout layout;
    LogCapture log;
    ASSERT_TRUE(save(preset(layout), path));
    EXPECT_TRUE(log.contains("saving nks preset " + path));

    const std::string file = readFile(path);
    ASSERT_GE(file.size(), 20u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // The RIFF length leaves out the eight bytes of its own id and length field.
    EXPECT_EQ(wordAt(file, 4), file.size() - 8);
    EXPECT_EQ(file.substr(8, 4), "NIKS");
    const auto chunks = chunksOf(file);
    ASSERT_EQ(chunks.size(), 4u);
    const char* ids[] = {"NISI", "NICA", "PLID", "PCHK"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(chunks[i].first, ids[i]);
        EXPECT_EQ(chunks[i].second.substr(0, 4), word(1)) << ids[i];
    }
    EXPECT_EQ(chunks[2].second.substr(4), bytes("81a95653542e6d61676963ce76515852"));
    // The writer puts a line with the preset's name in front of the state, behind the version
    // word.
    EXPECT_EQ(chunks[3].second.substr(4), std::string("#pgm=Test\n") + kState);
    std::string nica;
    ControllerAssignmentChunk(layout.pages).write(nica);
    EXPECT_EQ(chunks[1].second.substr(4), nica);
    // Sound info from the record and the metadata; without a mapping the
    // only type is "Synth Misc".
    SoundInfoChunk info;
    // The four bytes of the version are cut off first, as the sound info reads just the map.
    ASSERT_TRUE(info.read(chunks[0].second.substr(4), chunks[0].second.size() - 4));
    EXPECT_EQ(info.getStringValue(&SoundInfoChunkProperty::author()), "Ann");
    EXPECT_EQ(info.bankChain, std::vector<std::string>{"QuintarXR"});
    // Reading "types" always makes two entries.
    EXPECT_EQ(info.types, (std::vector<std::vector<std::string>>{{"Synth Misc"}, {}}));
}

TEST(NksFile, OddBodiesArePaddedAndAnEmptyStateIsTheVersionAlone)
{
    TempDir dir;
    Layout layout;
    // Three lengths in a row give both even and odd bodies: 4 bytes of version, 7 of "#pgm=N\n"
    // and the state make 12, 13 and 14.
    for (const std::string_view state :
         {std::string_view("x"), std::string_view("xy"), std::string_view("xyz")})
    {
        NKS_SavedPreset saved = preset(layout, state);
        saved.name = "";
        // The state's program line alone: "#pgm=\n" plus the state.
        const std::string path = dir.file("pad.nksf");
        LogCapture log;
        // An empty name fails the converter and the sound info: nothing
        // is saved.
        EXPECT_FALSE(save(saved, path));
        EXPECT_TRUE(log.contains("NKS_PresetConverter::convert returned false with Preset "));
        saved.name = "N";
        ASSERT_TRUE(save(saved, path));
        const std::string file = readFile(path);
        // The walk itself checks the padding, since it fails to end at the file's end without it.
        const auto chunks = chunksOf(file);
        ASSERT_EQ(chunks.size(), 4u);
        EXPECT_EQ(chunks[3].second.size(), 4 + 7 + state.size());
        EXPECT_EQ(wordAt(file, 4), file.size() - 8);
    }

    // Through the file object: a PCHK body of exactly the version word.
    const std::string path = dir.file("empty.nksf");
    RIFF::File riff(NKS_File::kForm);
    // A new form has no chunks yet; check adds the four that the write below fills.
    NKS_File::check(&riff);
    NKS_Data data;
    data.soundInfo.read(kSoundInfo, kSoundInfo.size());
    data.controllerAssignment = ControllerAssignmentChunk(layout.pages);
    NKS_File nks(&riff, &data);
    nks.write(path);
    const auto chunks = chunksOf(readFile(path));
    EXPECT_EQ(chunks[3].second, word(1));
    // With no plug-in identifier set the map is empty, one byte after the version, whereas a saved
    // preset always brings its number.
    EXPECT_EQ(chunks[2].second, word(1) + bytes("80"));
}

TEST(NksFile, WhatIsSavedReadsBack)
{
    TempDir dir;
    const std::string path = dir.file("Test.nksf");
    Layout layout;
    ASSERT_TRUE(save(preset(layout), path));
    NKS_Data data;
    uint32_t versions[4] = {};
    // The 1 is the identifier used if the file names none; the file's own number replaces it, as
    // checked below.
    ASSERT_TRUE(NKS_readPresetFile(path, 1, data, versions));
    for (uint32_t version : versions)
        EXPECT_EQ(version, 1u);
    EXPECT_EQ(data.soundInfo.getStringValue(&SoundInfoChunkProperty::name()), "Test");
    EXPECT_EQ(data.pluginInfo.findPair(&PluginInfoChunkProperty::vstMagic())->intValue, 0x76515852);
    ASSERT_EQ(data.controllerAssignment.pages.size(), 1u);
    // The second slot of the first page is the parameter "Shape" with id 9.
    EXPECT_EQ(data.controllerAssignment.pages[0][1].findPair(&Slot::id())->intValue, 9);
    // The program line stays part of the state on reading; the reader does not strip it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.rawState.get()), data.rawStateSize),
              std::string("#pgm=Test\n") + kState);
}

TEST(NksFile, ChunksAreFoundByIdWhereverTheyLie)
{
    TempDir dir;
    std::string nica;
    ControllerAssignmentChunk(Layout().pages).write(nica);
    const std::string path = dir.file("odd.nksf");
    // The four versions differ, so that a mix-up between chunks shows. The one of "PCHK" is 80 00
    // 00 00, low byte first, hence 128. Unknown chunks before and after must be passed over, the
    // first with an odd body.
    ASSERT_TRUE(writeFile(path, riffFile({{"JUNK", "abc"},
                                          {"PCHK", bytes("80000000") + "state"},
                                          {"PLID", bytes("ffffffff 80")},
                                          {"NICA", word(7) + nica},
                                          {"NISI", word(2) + kSoundInfo},
                                          {"XTRA", ""}})));
    NKS_Data data;
    uint32_t versions[4] = {};
    ASSERT_TRUE(NKS_readPresetFile(path, 5, data, versions));
    // The array keeps the order sound info, controllers, plug-in, state, wherever the chunks lie
    // in the file. High versions are reported and not refused.
    EXPECT_EQ(versions[0], 2u);
    EXPECT_EQ(versions[1], 7u);
    EXPECT_EQ(versions[2], 4294967295u);
    EXPECT_EQ(versions[3], 128u);
    // The empty "PLID" map keeps the value the loader set before reading.
    EXPECT_EQ(data.pluginInfo.findPair(&PluginInfoChunkProperty::vstMagic())->intValue, 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.rawState.get()), data.rawStateSize),
              "state");
}

TEST(NksFile, BrokenFilesAreRefusedWithTheirReason)
{
    struct Case
    {
        std::string file;
        std::string message;
    };
    // The message is looked for as a part of the log line, so the empty one of the last row checks
    // just that the load failed and was logged. In the row that loses three bytes, at least two
    // come from the nine-byte "PCHK" body, past any pad byte; its version word is still whole, so
    // the reason is "truncated" and not "short".
    const Case cases[] = {
        {nksFile(kSoundInfo, "s", {"NISI"}), "Broken NKS file (missing NISI chunk)"},
        {nksFile(kSoundInfo, "s", {"PCHK"}), "Broken NKS file (missing PCHK chunk)"},
        {riffFile({{"NISI", "ab"}}), "Broken NKS file (short NISI chunk)"},
        {riffFile({{"NISI", ""}}), "Broken NKS file (short NISI chunk)"},
        {riffFile({{"NISI", word(1) + kSoundInfo}}, "WAVE"), "Not a NKS file"},
        {nksFile(bytes("81 c4 04 6e616d65 a1 50"), "s"), "parse error"},
        {nksFile(bytes("80"), "s"), "Error! doValidateState missing required property"},
        {nksFile(bytes("dd ffffffff"), "s"), "std::bad_cast"},
        // Cut copies: libgig reads what the file holds.
        {nksFile(kSoundInfo, "s").substr(0, nksFile(kSoundInfo, "s").find("PCHK")),
         "Broken NKS file (missing PCHK chunk)"},
        {overclaimed(riffFile({{"NISI", word(1) + kSoundInfo}})),
         "Broken NKS file (missing NICA chunk)"},
        {nksFile(kSoundInfo, "state").substr(0, nksFile(kSoundInfo, "state").size() - 3),
         "Broken NKS file (truncated PCHK chunk)"},
        {"RIFX", ""},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        const std::string path = dir.file("broken.nksf");
        ASSERT_TRUE(writeFile(path, c.file));
        NKS_Data data;
        LogCapture log;
        // The reader catches the exceptions itself: a caller sees false, and the reason goes to
        // the log.
        EXPECT_FALSE(NKS_readPresetFile(path, 0, data));
        EXPECT_TRUE(log.contains("exception while trying to load nksf: " + c.message))
            << c.message << " / " << log.text();
    }
    NKS_Data data;
    LogCapture log;
    EXPECT_FALSE(NKS_readPresetFile(dir.file("missing.nksf"), 0, data));
    // No reason is given here, as the text for a file that can't be opened is not fixed by this
    // test.
    EXPECT_TRUE(log.contains("exception while trying to load nksf: "));
}

// The chunks are read in the fixed order NISI, NICA, PLID, PCHK and nothing is rolled back. A
// caller that catches the exception holds data that is filled in part: the state is empty although
// the file has its chunk.
TEST(NksFile, AMissingChunkLeavesTheChunksBeforeItFilled)
{
    TempDir dir;
    const std::string path = dir.file("noplid.nksf");
    ASSERT_TRUE(writeFile(path, nksFile(kSoundInfo, "s", {"PLID"})));
    RIFF::File riff(path);
    NKS_Data data;
    NKS_File nks(&riff, &data);
    try
    {
        nks.read();
        ADD_FAILURE();
    }
    catch (const FormatException& error)
    {
        EXPECT_STREQ(error.what(), "Broken NKS file (missing PLID chunk)");
    }
    EXPECT_EQ(data.soundInfo.getStringValue(&SoundInfoChunkProperty::name()), "P");
    EXPECT_EQ(data.controllerAssignment.pages.size(), 1u);
    EXPECT_EQ(data.rawStateSize, 0u);
}

TEST(NksFile, ChunkSizesBeyondTheFileAreRefusedBeforeTheyAreLoaded)
{
    TempDir dir;
    // NISI claims far more bytes than the file holds.
    std::string file = nksFile(kSoundInfo, "s");
    // The 12 bytes of the RIFF header and the 4 of the id lie before the length of the first
    // chunk.
    const size_t nisiLength = 16;
    file.replace(nisiLength, 4, word(0x7FFFFFF0));
    const std::string path = dir.file("huge.nksf");
    ASSERT_TRUE(writeFile(path, file));
    NKS_Data data;
    LogCapture log;
    EXPECT_FALSE(NKS_readPresetFile(path, 0, data));
    EXPECT_TRUE(log.contains("exception while trying to load nksf: ")) << log.text();
}

TEST(NksFile, CheckNeedsAFileOfTheFormAndAddsTheMissingChunks)
{
    try
    {
        NKS_File::check(nullptr);
        ADD_FAILURE();
    }
    catch (const NullPointerException& error)
    {
        EXPECT_STREQ(error.what(), "NULL pointer reference to RIFF::File object");
    }
    RIFF::File wave(NKS_fourCC("WAVE"));
    EXPECT_THROW(NKS_File::check(&wave), FormatException);

    TempDir dir;
    const std::string path = dir.file("partial.nksf");
    // A "PLID" body of five bytes, 4 for the version and 1 for the map, that check has to leave
    // alone.
    ASSERT_TRUE(writeFile(path, riffFile({{"PLID", word(1) + bytes("80")}})));
    RIFF::File partial(path);
    NKS_File::check(&partial);
    std::vector<std::string> ids;
    for (RIFF::Chunk* chunk = partial.GetFirstSubChunk(); chunk; chunk = partial.GetNextSubChunk())
        ids.push_back(chunk->GetChunkIDString() + ":" + std::to_string(chunk->GetNewSize()));
    // The missing chunks are added behind the existing one, in their usual order, with one byte
    // each as a placeholder until they are written.
    EXPECT_EQ(ids, (std::vector<std::string>{"PLID:5", "NISI:1", "NICA:1", "PCHK:1"}));
}

TEST(NksFile, AFailedSaveLeavesNothingBehind)
{
    TempDir dir;
    const std::string path = dir.file("kept.nksf");
    // An older file at the target must survive a failed save, so the writer can't open the target
    // before it knows that the save will work.
    ASSERT_TRUE(writeFile(path, "old"));
    Layout layout;
    struct Case
    {
        std::vector<AM_ControllerLayoutPage> layout;
        std::string target;
        std::string message;
        // Rows that give no state of their own get the usual one; just the last row sets it empty.
        std::string_view state = kState;
    };
    // A page takes eight parameters, so the ninth, at index 8, is the first that does not fit.
    AM_ControllerLayoutPageSection nine{"All", {}};
    for (int i = 0; i < 9; ++i)
        nine.parameters.push_back({"p", &layout.descriptors[0]});
    const Case cases[] = {
        {{}, path, "Error while trying to write nks file! no pages!\n"},
        {{{"Full", {nine}}},
         path,
         "Error while trying to write nks file! Error: index 8 out of bounds, only 8 params "
         "exist\n"},
        {layout.pages, dir.file("no/such/folder/x.nksf"),
         "Error while trying to write nks file! can't write " + dir.file("no/such/folder/x.nksf")},
        // An engine that gave no state: the file would load as nothing.
        {layout.pages, path,
         "Error while trying to write nks file! the state of the plug-in is empty\n", ""},
    };
    for (const Case& c : cases)
    {
        NKS_SavedPreset saved = preset(layout, c.state);
        saved.layout = c.layout;
        LogCapture log;
        EXPECT_FALSE(save(saved, c.target));
        EXPECT_TRUE(log.contains(c.message)) << log.text();
        // Checked after the row with another target too, as that one must not touch this file
        // either.
        EXPECT_EQ(readFile(path), "old");
    }
    // One entry means that no temporary file was left and that the missing folder was not created
    // on the way.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(NksFile, TheProgramLineHoldsTheNameOnOneLine)
{
    TempDir dir;
    const std::string path = dir.file("lines.nksf");
    Layout layout;
    NKS_SavedPreset saved = preset(layout, "state");
    // Each line break becomes a space, the one at the end too. Kept as it is, it would end the
    // program line early, and the rest of the name would be read as part of the state.
    saved.name = "Two\nLines\r";
    ASSERT_TRUE(save(saved, path));
    const auto chunks = chunksOf(readFile(path));
    EXPECT_EQ(chunks[3].second.substr(4), "#pgm=Two Lines \nstate");
}

// An audio manager that keeps the states handed to it, and takes them all.
class StateSink : public AM_AudioMan
{
public:
    // The base class gets its NKS reader from outside; it is set here so that loadPreset can open
    // these files.
    StateSink() : AM_AudioMan(nullptr, 10) { setNksChunkReader(&NKS_readPluginChunk); }
    std::string setPresetFileState(const char* text, int32_t length, int32_t mode) override
    {
        // Text and length are copied into a string at once, so the test does not depend on how
        // long the loader keeps its buffer.
        states.emplace_back(std::string(text, static_cast<size_t>(length)), mode);
        // An empty result means that the state was taken, and loadPreset then returns true.
        return {};
    }
    std::vector<std::pair<std::string, int32_t>> states;
};

TEST(NksFile, TheEnginesLoaderHandsTheStateOnOrSaysWhyNot)
{
    TempDir dir;
    const std::string path = dir.file("load.nksf");
    ASSERT_TRUE(writeFile(path, nksFile(kSoundInfo, "#pgm=P\nstate")));
    const std::string broken = dir.file("broken.nksfx");
    ASSERT_TRUE(writeFile(broken, nksFile(kSoundInfo, "s", {"PCHK"})));
    std::string foreign = nksFile(kSoundInfo, "state");
    // Bytes 8 to 11 are the form type; the rest stays a valid RIFF file, so the refusal comes from
    // the form alone.
    foreign.replace(8, 4, "WAVE");
    const std::string wave = dir.file("wave.nksf");
    ASSERT_TRUE(writeFile(wave, foreign));
    StateSink sink;
    LogCapture log;
    // No identifier is set on this engine, and it takes the file although its "PLID" names a
    // plug-in.
    EXPECT_TRUE(sink.loadPreset(path));
    EXPECT_FALSE(sink.loadPreset(broken));
    EXPECT_FALSE(sink.loadPreset(wave));
    EXPECT_FALSE(sink.loadPreset(dir.file("missing.nksf")));
    // Four loads and one state: a file that fails to read never gets as far as setPresetFileState.
    ASSERT_EQ(sink.states.size(), 1u);
    EXPECT_EQ(sink.states[0], (std::pair<std::string, int32_t>{"#pgm=P\nstate", 0}));
    EXPECT_TRUE(log.contains("ERROR: Could not load preset at '" + broken +
                             "' - Broken NKS file (missing PCHK chunk)"));
    EXPECT_TRUE(log.contains("ERROR: Could not load preset at '" + wave + "' - Not a NKS file"));
    EXPECT_TRUE(
        log.contains("ERROR: Could not load preset at '" + dir.file("missing.nksf") + "' - "));
    EXPECT_TRUE(NKS_isPresetFile("a/b.nksf"));
    EXPECT_TRUE(NKS_isPresetFile("b.nksfx"));
    // Just the end of the name counts, so ".nksf" in its middle is not enough.
    EXPECT_FALSE(NKS_isPresetFile("b.nksf.bak"));
}

// A file whose "PLID" names another plug-in is refused by an engine that
// has an identifier of its own; one whose "PLID" names none reads.
TEST(NksFile, AFileOfAnotherPlugInIsRefusedByTheEngine)
{
    TempDir dir;
    // The files differ in their "PLID" map and in nothing else, so the outcome can depend on that
    // chunk alone.
    const auto withPlid = [&dir](const char* name, const std::string& plid)
    {
        std::string nica;
        ControllerAssignmentChunk(Layout().pages).write(nica);
        const std::string path = dir.file(name);
        EXPECT_TRUE(writeFile(path, riffFile({{"NISI", word(1) + kSoundInfo},
                                              {"NICA", word(1) + nica},
                                              {"PLID", word(1) + plid},
                                              {"PCHK", word(1) + "#pgm=P\nstate"}})));
        return path;
    };
    // The number's four bytes are 01, 58, 59 and 5A, the last three being the letters XYZ, and the
    // log prints them as 0x0158595A.
    const std::string otherPath =
        withPlid("other.nksf", bytes("81a95653542e6d61676963ce") + "\x01XYZ");
    const std::string own = withPlid("own.nksf", bytes("81a95653542e6d61676963ce76515852"));
    // A "PLID" without "VST.magic", as hosts write for other plug-in formats.
    const std::string unnamedPath = withPlid("unnamed.nksf", bytes("81a8565354332e756964a175"));

    StateSink sink;
    // Turns the comparison on; it is the same number that the file "own" carries.
    sink.setPluginID(0x76515852);
    LogCapture log;
    EXPECT_FALSE(sink.loadPreset(otherPath));
    EXPECT_TRUE(log.contains("ERROR: Could not load preset at '" + otherPath +
                             "' - the NKS file belongs to another plug-in (0x0158595A)"))
        << log.text();
    // The refusal comes before the state is handed on, so the engine keeps what it had.
    EXPECT_TRUE(sink.states.empty());
    EXPECT_TRUE(sink.loadPreset(own));
    EXPECT_TRUE(sink.loadPreset(unnamedPath));
    EXPECT_EQ(sink.states.size(), 2u);
}

} // namespace
