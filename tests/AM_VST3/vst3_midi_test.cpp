// MIDI programs and controllers of the built bundle through the VST3 test
// host, as a separate process: controllers arrive as parameter changes on
// the IDs of the plug-in's MIDI mapping, a program change on its program
// parameter selects the snapshot's sound in the next block, and closing
// writes the bank cache.
#include "AudioModulesFrame/MidiProgramFiles.h"
#include "AudioModulesFrame/ProductDataFolder.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qxr_test::field;

namespace
{

const std::string kBundle = QXR_BINARY_DIR "/QuintarXR.vst3";
const std::string kHost = QXR_BINARY_DIR "/tools/vst3-testhost/vst3-testhost";

class Vst3MidiPrograms : public qxr_test::ProductDataFolder
{
protected:
    qxr_test::ProcessResult play(const std::vector<std::string>& messages,
                                 const std::vector<std::string>& prints)
    {
        std::vector<std::string> args = {"--play-midi", kBundle};
        for (const std::string& message : messages)
            args.insert(args.end(), {"--midi", message});
        for (const std::string& print : prints)
            args.insert(args.end(), {"--print", print});
        return qxr_test::runProcess(kHost, args, {});
    }
};

TEST_F(Vst3MidiPrograms, BankSelectAndProgramChangeSelectTheSnapshotsSound)
{
    qxr_test::writeSwingPrograms(presets("MIDI Programs"));
    const auto two = play({"C0,01"}, {"PCore.Swing"});
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(field(two.out, "PCore.Swing"), "20");
    // The host hears that values and titles changed.
    EXPECT_NE(field(two.out, "restarts").find("20"), std::string::npos);
    const auto three = play({"B0,00,01", "C0,01", "C0,00"}, {"PCore.Swing"});
    EXPECT_EQ(field(three.out, "PCore.Swing"), "30");
    EXPECT_EQ(qxr_test::readFile(presets("MIDI Programs/Midi.Bank.Cache.txt")),
              qxr_test::swingProgramsCache());
}

TEST_F(Vst3MidiPrograms, AnAssignedControllerMovesItsParameter)
{
    qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
                        "2:74=ENV1:Dec, normal, 0, Continuous7bit, No\n");
    const auto moved = play({"B1,4A,00"}, {"ENV1.Dec"});
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(field(moved.out, "ENV1.Dec"), "0");
    const auto other = play({"B0,4A,00"}, {"ENV1.Dec"});
    EXPECT_EQ(field(other.out, "ENV1.Dec"), "50");
}

} // namespace
