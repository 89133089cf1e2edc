// A performance from a musician's controller played through the AAX face's
// native procedure (MIDI packets) and through the VST2 face (MIDI events),
// from every preset of the factory bank with the bank installed for the
// program change and a learned controller, both in this process with the
// host standing: the two sound the same, sample for sample.
#include "AaxRig.h"

#include "AM_VST/ControllerPerformance.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "support/FactoryBank.h"
#include "support/SampleCompare.h"

#include <filesystem>
#include <vector>

namespace
{

using vst_test::kBlocks;
using vst_test::kFrames;
using vst_test::kRateHz;
using vst_test::Played;

// The interleaved stereo output of the AAX face.
std::vector<float> playThroughAax(const std::filesystem::path& preset,
                                  const std::vector<Played>& played)
{
    return aax_test::playProductThroughAax(preset, kRateHz, kFrames, kBlocks,
                                           [&played](int block, aax_host::DrivenInstance& driven)
                                           {
                                               for (const Played& p : played)
                                                   if (p.block == block)
                                                       driven.midiIn.addMessage(
                                                           static_cast<uint32_t>(p.offset),
                                                           p.status, p.first, p.second);
                                           });
}

class AaxControllerPerformance : public qxr_test::ProductDataFolder
{
};

TEST_F(AaxControllerPerformance, SoundsAsThroughTheVst2FaceSampleForSample)
{
    qxr_test::installFactoryBank(dataFolder);
    qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"), vst_test::kLearnedAssignment);
    const std::vector<Played> played = vst_test::performance();
    for (const std::filesystem::path& file : qxr_test::factoryPresetFiles())
    {
        SCOPED_TRACE(file.stem().string());
        const std::vector<float> aax = playThroughAax(file, played);
        const std::vector<float> vst2 = vst_test::playThroughVst2(file, played);
        ASSERT_EQ(aax.size(), vst2.size());
        EXPECT_GT(qxr_test::peakOf(vst2), 1e-4f) << "the performance sounds";
        const size_t frame = qxr_test::firstPartingSample(aax, vst2);
        EXPECT_EQ(frame, aax.size())
            << "the faces part at frame " << frame / 2 << " (block " << frame / 2 / kFrames << ")";
    }
}

} // namespace
