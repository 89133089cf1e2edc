// The text preset writer: header and source lists, the value line of each
// parameter kind in the plain and the commented format, what is left out,
// the metadata block with its escapes and authorship fields, and module
// presets.
#include "PresetTestPatch.h"

#include "presets/AM_PresetWriter.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::PresetPatch;
using namespace qxr_test;

// The lines of one module's section (after its "#cm=" line, up to the next
// module line or comment block).
std::string section(const std::string& text, const std::string& module)
{
    // The line feed is part of the pattern, so asking for "Osc" does not find "#cm=Osc1". A module
    // that is not in the text gives an empty string.
    const std::string start = "#cm=" + module + "\n";
    const size_t at = text.find(start);
    if (at == std::string::npos)
        return {};
    const size_t from = at + start.size();
    size_t to = text.find("#cm=", from);
    const size_t comment = text.find("\n/*", from);
    // npos is the largest size_t, so this comparison also holds when one mark is missing. With no
    // further module line and a comment at 120, the section ends at 120.
    if (comment < to)
        to = comment;
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

TEST(PresetWriter, HeaderAndSourceListsOpenTheText)
{
    PresetPatch patch;
    // The version is written in hexadecimal without a prefix, so 0x10006 becomes "#Vers=10006".
    patch.owner.context.patchVersion = 0x10006;
    const std::string text = patch.setting();
    // rfind() with position 0 can match just at the start, which makes it a test for the opening
    // of the text.
    EXPECT_EQ(text.rfind("#AM=Quintar\n#Vers=10006\n#Endian=little\n#nm=16\n#ms=none\n"
                         "#ms=ModWhl\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("#ms=LFO Main 1\n#nv=2\n#mv=Gate\n#mv=LFO Main 0\n#cm=main\n"),
              std::string::npos);
    // The plain format holds no comment marks at all, and its lines end in a bare line feed.
    EXPECT_EQ(text.find("/*"), std::string::npos);
    EXPECT_EQ(text.find("//"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(PresetWriter, ThisEditionNamesItsPresetFamily)
{
    EXPECT_STREQ(AM_PresetWriter::presetProductName("QuintarXR"), "Quintar");
    EXPECT_STREQ(AM_PresetWriter::presetProductName("Koravin"), "Koravin");
    // A null name gives an empty string, not a null pointer, so the result can be used as text
    // without a check.
    EXPECT_STREQ(AM_PresetWriter::presetProductName(nullptr), "");
}

TEST(PresetWriter, AnEmptySecondSourceListIsWrittenWithCountZero)
{
    ParamTestOwner owner;
    ModuleShape shape;
    shape.params = {floatParam("Gain", "Gain", 0, 1, 0.5f)};
    owner.addToMainLoop(new TextModule(&owner, "Amp: Amplifier", shape));
    owner.engage();
    AM_Presets::installStateCodec(*owner.paraMan);
    std::string text;
    // A lambda without captures converts to the plain function pointer that the callback needs.
    // The string therefore travels through the context argument, and the pieces are appended in
    // the order they arrive.
    owner.paraMan->createSetting([](void* context, const char* piece)
                                 { *static_cast<std::string*>(context) += piece; },
                                 &text);
    // The first count includes the "none" entry: none, ModWhl, PitchW, CtrlA and CtrlB make 5. The
    // second list keeps its count line with 0 and has no "#mv=" lines.
    EXPECT_NE(text.find("#Endian=little\n#nm=5\n#ms=none\n#ms=ModWhl\n#ms=PitchW\n#ms=CtrlA\n"
                        "#ms=CtrlB\n#nv=0\n#cm=main\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("#cm=Amp\nGain=0.5\n"), std::string::npos);
}

// One parameter setting and the line expected for it. "plain" applies to formats 0 and 1,
// "commented" to format 2, and "module" names the section that is searched.
struct LineCase
{
    const char* what;
    std::function<void(PresetPatch&)> setup;
    const char* module;
    const char* plain;
    const char* commented;
};

TEST(PresetWriter, ValueLinesFollowTheParameterKindInBothFormats)
{
    // A value with a name is written as quoted text, while one past the list falls back to its
    // number: Wave 1 gives 'Saw', Wave 4 gives 4. A reference holds a parameter's id and is
    // written as module and parameter name, so the text does not depend on ids; -1 becomes
    // "none:assigned".
    const std::vector<LineCase> cases = {
        {"a value text", [](PresetPatch& p) { p.set(p.osc1, kWave, 1); }, "Osc1", "Wave='Saw'\n",
         "Wave='Saw'\t\t\t\t// Waveform=Saw\n"},
        {"a value past the list", [](PresetPatch& p) { p.set(p.osc1, kWave, 4); }, "Osc1",
         "Wave=4\n", "Wave=4\t\t\t\t// Waveform\n"},
        {"an integer", [](PresetPatch& p) { p.set(p.osc1, kOctave, -2); }, "Osc1", "Oct=-2\n",
         "Oct=-2\t\t\t\t// Octave\n"},
        // Floats in the shortest text that reads back to the same float.
        {"a float", [](PresetPatch& p) { p.set(p.osc1, kPitch, 3.14159f); }, "Osc1",
         "Pitch=3.14159\n", "Pitch=3.14159\t\t\t// Pitch\n"},
        {"a negative float", [](PresetPatch& p) { p.set(p.osc2, kPitch, -23.999f); }, "Osc2",
         "Pitch=-23.999\n", "Pitch=-23.999\t\t\t// Pitch\n"},
        {"a small float", [](PresetPatch& p) { p.set(p.osc2, kPitch, 1.0e-7f); }, "Osc2",
         "Pitch=1e-07\n", "Pitch=1e-07\t\t\t// Pitch\n"},
        {"a selector", [](PresetPatch& p) { p.set(p.lfo, kModSource, 2); }, "Lfo", "MSrc=2\n",
         "MSrc=2\t\t\t\t// Mod Source=PitchW\n"},
        {"a reference",
         [](PresetPatch& p) { p.set(p.lfo, kTarget, static_cast<float>(p.id(p.osc1, kPitch))); },
         "Lfo", "Tgt=Osc1:Pitch\n", "Tgt=Osc1:Pitch\t// Target\n"},
        {"an empty reference", [](PresetPatch& p) { p.set(p.lfo, kTarget, -1); }, "Lfo",
         "Tgt=none:assigned\n", "Tgt=none:assigned\t// Target\n"},
        {"a locked parameter", [](PresetPatch& p) { p.set(p.lfo, kLocked, 1); }, "Lfo",
         "Lock=1\n#lock=Lfo:Lock\n", "Lock=1\t\t\t// Locked\n#lock=Lfo:Lock\n"},
    };
    for (const LineCase& row : cases)
    {
        // A new patch for each row keeps one row's values out of the next. The three formats share
        // it, so changing the format may not alter the value.
        PresetPatch patch;
        row.setup(patch);
        for (int format : {0, 1, 2})
        {
            patch.setCore(AM_Core::kPatchFormat, static_cast<float>(format));
            const std::string lines = section(patch.setting(), row.module);
            EXPECT_NE(lines.find(format == 2 ? row.commented : row.plain), std::string::npos)
                << row.what << " in format " << format << ":\n"
                << lines;
        }
    }
}

TEST(PresetWriter, CommentedFormatAddsTheBannerAndModuleComments)
{
    PresetPatch patch;
    patch.setCore(AM_Core::kPatchFormat, 2);
    const std::string text = patch.setting();
    EXPECT_NE(text.find("#Endian=little\n\n/*\n\n\tModulator Reference Table\n\n*/\n\n#nm=16\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n/*\n\n\tOscillator1\n\n*/\n\n#cm=Osc1\n"), std::string::npos);
    EXPECT_NE(text.find("\n/*\n\n\tLFO Main\n\n*/\n\n#cm=Lfo\n"), std::string::npos);
    // Every value line carries its comment.
    for (const char* module : {"Osc1", "Lfo", "PCore"})
    {
        // The section ends before the next comment block, so the banners between modules are not
        // taken for value lines.
        const std::string lines = section(text, module);
        for (size_t at = 0; at < lines.size();)
        {
            const size_t end = lines.find('\n', at);
            const std::string line = lines.substr(at, end - at);
            // Blank lines and "#lock=" lines carry no comment in this format, so they are left out
            // of the check.
            if (!line.empty() && line.rfind("#lock=", 0) != 0)
            {
                EXPECT_NE(line.find("\t// "), std::string::npos) << line;
            }
            at = end + 1;
        }
    }
}

TEST(PresetWriter, BlockLinesNumberTheChunksInOrder)
{
    PresetPatch patch;
    patch.setCore(AM_Core::kPatchFormat, 2);
    const std::string text = patch.setting();
    int32_t expected = 0;
    for (size_t at = text.find("\t// binary data for "); at != std::string::npos;
         at = text.find("\t// binary data for ", at + 1))
    {
        // Goes back from the comment to the nearest "=", which leaves the chunk number between the
        // two. The numbers must run 0, 1, 2 and so on across all modules without a gap.
        const size_t start = text.rfind('=', at) + 1;
        EXPECT_EQ(std::stoi(text.substr(start, at - start)), expected++);
    }
    // Guards against an empty pass: without any block lines the loop would check nothing.
    EXPECT_GE(expected, 4);
    EXPECT_EQ(patch.manager().getCurrentModule(), patch.moduleNumber("Dly"));
}

TEST(PresetWriter, IntegersRoundHalvesAwayFromZero)
{
    struct Row
    {
        float value;
        int32_t written;
    };
    // Halves go away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. Values beyond the
    // 32-bit range are held at its limits and NaN becomes 0, since C++ leaves a direct cast of
    // such floats to int undefined.
    const Row rows[] = {{2.5f, 3},
                        {-2.5f, -3},
                        {2.49f, 2},
                        {-0.5f, -1},
                        {0.49f, 0},
                        {3.0e9f, INT32_MAX},
                        {-3.0e9f, INT32_MIN},
                        {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Row& row : rows)
        EXPECT_EQ(AM_PresetWriter::roundValue(row.value), row.written) << row.value;
}

TEST(PresetWriter, HiddenUnstoredMetersAndInstanceValuesAreLeftOut)
{
    PresetPatch patch;
    std::string lfo = section(patch.setting(), "Lfo");
    EXPECT_EQ(lfo.find("Hid="), std::string::npos);
    EXPECT_EQ(lfo.find("Mtr="), std::string::npos);
    EXPECT_NE(lfo.find("Inst=0\n"), std::string::npos);
    // The instance values Inst and PProj are present at first, so their absence further down is
    // due to the core setting and not to the patch.
    EXPECT_NE(section(patch.setting(), "PCore").find("PProj="), std::string::npos);

    patch.setCore(AM_Core::kDoNotSaveInstance, 1);
    lfo = section(patch.setting(), "Lfo");
    EXPECT_EQ(lfo.find("Inst="), std::string::npos);
    // Leaving out instance values must not take other parameters of the same module with it.
    EXPECT_NE(lfo.find("Name="), std::string::npos);
    const std::string core = section(patch.setting(), "PCore");
    EXPECT_EQ(core.find("PProj="), std::string::npos);
    EXPECT_EQ(core.find("SelMod="), std::string::npos);
}

TEST(PresetWriter, CompressionLeavesOutModulesThatAreNotInUse)
{
    PresetPatch patch;
    std::string text = patch.setting();
    // Read before the second text is written, as the size to compare with once Dly is gone.
    const int64_t withDelay = patch.codec->getBinaryByteCount();
    EXPECT_NE(text.find("#cm=Dly\nTime=250\n"), std::string::npos);

    patch.setCore(AM_Core::kPatchCompression, 1);
    // Sets the count back to zero, so that the value read below belongs to the second text alone.
    patch.codec->setBinaryByteCount(0);
    text = patch.setting();
    EXPECT_EQ(text.find("#cm=Dly"), std::string::npos);
    EXPECT_EQ(text.find("Time="), std::string::npos);
    EXPECT_NE(text.find("#cm=Lfo\n"), std::string::npos);
    // The difference is 22 bytes: the 6 bytes of Dly's Buf and 16 for the record around them. A
    // skipped module must not be counted, or the size would not fit the records that follow.
    EXPECT_EQ(patch.codec->getBinaryByteCount(), withDelay - (6 + 16));
}

// Fields to set, in the order given, and the exact text expected in front of the preset's header.
struct MetaCase
{
    const char* what;
    std::vector<std::pair<AM_ParaMan::Metadata, std::string>> fields;
    const char* block;
};

TEST(PresetWriter, MetadataBlockHoldsTheSetFieldsInOrder)
{
    const std::vector<MetaCase> cases = {
        {"nothing set", {}, ""},
        {"one field",
         {{AM_ParaMan::kUsage, "turn the knob"}},
         "/*@Meta\n\nUsage:\n'turn the knob'\n\n*/\n\n"},
        {"all fields",
         {{AM_ParaMan::kCharacter, "Warm"},
          {AM_ParaMan::kFeatures, "Mono"},
          {AM_ParaMan::kCategories, "Bass"},
          {AM_ParaMan::kUsage, "U"},
          {AM_ParaMan::kDescription, "D"},
          {AM_ParaMan::kAuthor, "A"},
          {AM_ParaMan::kBank, "B"}},
         "/*@Meta\n\nBank:\n'B'\n\nAuthor:\n'A'\n\nDescription:\n'D'\n\nUsage:\n'U'\n\n"
         "Categories:\n'Bass'\n\nFeatures:\n'Mono'\n\nCharacter:\n'Warm'\n\n*/\n\n"},
        {"escapes in the texts, none in the tags",
         {{AM_ParaMan::kDescription, "line one\r\nit's a \\ path\tend \"q\""},
          {AM_ParaMan::kCategories, "Bass/Sub's\\"},
          {AM_ParaMan::kBank, "Caf\xC3\xA9"}},
         "/*@Meta\n\nBank:\n'Caf\xC3\xA9'\n\n"
         "Description:\n'line one\\r\\nit\\'s a \\\\ path\\tend \\\"q\\\"'\n\n"
         "Categories:\n'Bass/Sub's\\'\n\n*/\n\n"},
        {"a comment close in a text cannot close the block",
         {{AM_ParaMan::kAuthor, "a */ b"}},
         "/*@Meta\n\nAuthor:\n'a *\\/ b'\n\n*/\n\n"},
    };
    for (const MetaCase& row : cases)
    {
        PresetPatch patch;
        for (const auto& [which, text] : row.fields)
            patch.setMetadata(which, text);
        const std::string text = patch.setting();
        // Compares everything before "#AM=", so with no field set even an empty frame or a stray
        // line feed would fail.
        EXPECT_EQ(text.substr(0, text.find("#AM=")), row.block) << row.what;
    }
}

TEST(PresetWriter, FirstAuthorAndFirstFileNameAreKept)
{
    PresetPatch patch;
    // Points into the parameter's own storage, so the same pointer shows the new contents after
    // each later write.
    const char* midiA = static_cast<const char*>(patch.manager().getParameterPointer(
        patch.manager().getCoreLayout().firstFixed() + AM_Core::kMidiAParam));
    const char* midiP = static_cast<const char*>(patch.manager().getParameterPointer(
        patch.manager().getCoreLayout().firstFixed() + AM_Core::kMidiPParam));
    patch.setMetadata(AM_ParaMan::kDescription, "no author yet");
    patch.setting();
    // A write without an author leaves the field empty, so it is still free for the first author
    // who is set.
    EXPECT_STREQ(midiA, "");

    patch.setMetadata(AM_ParaMan::kAuthor, "Ann");
    const std::string first = patch.setting();
    EXPECT_STREQ(midiA, "Ann");
    EXPECT_STREQ(midiP, "");
    // Storing the author is a side effect of the first write, and it must not change the text of
    // the next one.
    EXPECT_EQ(patch.setting(), first);

    patch.setMetadata(AM_ParaMan::kAuthor, "Bob");
    patch.setting();
    EXPECT_STREQ(midiA, "Ann");
    // With another author the stored "Ann" stays, and the write now records the file name, which
    // was still empty while the author was unchanged.
    EXPECT_STREQ(midiP, "initialize.qxp");

    PresetPatch longAuthor;
    // Makes room for a long author before the text is set, so that the cut seen below comes from
    // the stored copy and not from the metadata field.
    longAuthor.manager().setMetadataSizes(400, 0, 0, 0, 0, 0, 0);
    longAuthor.setMetadata(AM_ParaMan::kAuthor, std::string(300, 'x'));
    longAuthor.setting();
    const char* longMidiA = static_cast<const char*>(longAuthor.manager().getParameterPointer(
        longAuthor.manager().getCoreLayout().firstFixed() + AM_Core::kMidiAParam));
    // Of 300 characters 254 are kept. The comparison reads up to the terminator, so it also proves
    // that the shortened text is closed by a zero.
    EXPECT_EQ(std::string(longMidiA), std::string(254, 'x'));
}

TEST(PresetWriter, ModulePresetKeepsTheSelectedModuleWithItsNameTrimmed)
{
    PresetPatch patch;
    patch.setMetadata(AM_ParaMan::kAuthor, "Ann");
    patch.set(patch.osc2, kWave, 2);
    patch.manager().selectModule(patch.moduleNumber("Osc2"), true);
    LogCapture log;
    const std::string text = patch.setting();
    EXPECT_EQ(text.find("/*@Meta"), std::string::npos);
    EXPECT_EQ(text.rfind("#AM=Quintar\n", 0), 0u);
    // "Osc2" loses its number, so the preset does not name one particular oscillator. The block
    // number starts at 0 here too, because the blocks of other modules are not counted.
    EXPECT_NE(text.find("#cm=Osc\nWave='Square'\nPitch=0\nTbl=0\nOct=0\n"), std::string::npos)
        << text;
    for (const char* other : {"#cm=PCore", "#cm=Osc1", "#cm=Lfo", "#cm=VCC", "#cm=main"})
        EXPECT_EQ(text.find(other), std::string::npos) << other;
    EXPECT_TRUE(log.contains("ParaMan selectedModule: 5\n"));
    EXPECT_TRUE(log.contains("Lfo: LFO Main not part of save"));

    // A circuit keeps the modules inside it.
    patch.manager().selectModule(patch.moduleNumber("VCC"), true);
    const std::string circuit = patch.setting();
    EXPECT_NE(circuit.find("#cm=VCC\n"), std::string::npos);
    const size_t first = circuit.find("#cm=Osc\n");
    ASSERT_NE(first, std::string::npos);
    // The second search starts one character after the first hit and must find another section.
    // Both oscillators are written under the same trimmed name, so their order is what tells them
    // apart.
    EXPECT_NE(circuit.find("#cm=Osc\n", first + 1), std::string::npos);
    EXPECT_EQ(circuit.find("#cm=Lfo"), std::string::npos);
}

TEST(PresetWriter, ParametersOfUnknownModulesAreSkippedWithAnAlert)
{
    PresetPatch patch;
    ParamInfo& rate = patch.manager().getParamsInfo()[patch.id(patch.lfo, kRate)];
    // Keeps the true index, because the test changes the live parameter table and has to put it
    // back at the end.
    const int32_t module = rate.moduleIndex;
    rate.moduleIndex = 99;
    {
        LogCapture log;
        const std::string text = patch.setting();
        EXPECT_EQ(text.find("Rate="), std::string::npos);
        // Just the damaged parameter drops out: the module line is still written and the section
        // goes on with MSrc.
        EXPECT_NE(text.find("#cm=Lfo\nMSrc="), std::string::npos);
        EXPECT_TRUE(log.contains("no module record for module 99"));
    }
    {
        // With a module selected, the writer also has to decide whether each parameter belongs to
        // it. The same bad index then gives a different message, so this path is tested on its
        // own.
        patch.manager().selectModule(patch.moduleNumber("Osc1"), true);
        LogCapture log;
        patch.setting();
        EXPECT_TRUE(log.contains("ALERT: Module with ID 99 is NULL"));
    }
    rate.moduleIndex = module;
}

TEST(PresetWriter, MissingReportProcedureIsLogged)
{
    PresetPatch patch;
    LogCapture log;
    patch.manager().createSetting(nullptr, nullptr);
    EXPECT_TRUE(log.contains("AM_ParaMan::createSetting: inParamReportProc is NULL!\n"));
    // The call ends before any block is counted, so no record bytes are left over for a later
    // state.
    EXPECT_EQ(patch.codec->getBinaryByteCount(), 0);
}

TEST(PresetWriter, WrittenBlocksAreFlaggedUntilTheirRecordsAreCollected)
{
    PresetPatch patch;
    const ParamInfo& table = patch.manager().getParamsInfo()[patch.id(patch.osc1, kTable)];
    const ParamInfo& name = patch.manager().getParamsInfo()[patch.id(patch.lfo, kName)];
    const ParamInfo& hidden = patch.manager().getParamsInfo()[patch.id(patch.lfo, kHidden)];
    patch.setting();
    // Writing the text just marks the blocks. The records are built later by
    // collectBinaryChunks(), which uses these flags to know which blocks the text has numbered.
    EXPECT_TRUE(table.flags & AM_ParamFlag::kChunkPending);
    EXPECT_TRUE(name.flags & AM_ParamFlag::kChunkPending);
    // A hidden parameter has no line in the text, so it must not be flagged either; a record for
    // it would have no number to refer to.
    EXPECT_FALSE(hidden.flags & AM_ParamFlag::kChunkPending);
    const int64_t counted = patch.codec->getBinaryByteCount();
    patch.manager().collectBinaryChunks();
    EXPECT_FALSE(table.flags & AM_ParamFlag::kChunkPending);
    EXPECT_FALSE(name.flags & AM_ParamFlag::kChunkPending);
    // The bytes counted while writing must equal the bytes collected, because the count is known
    // before the records exist.
    EXPECT_EQ(static_cast<int64_t>(patch.codec->getRecordBytes()), counted);
}

} // namespace
