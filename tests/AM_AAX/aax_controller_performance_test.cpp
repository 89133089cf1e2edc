// A performance from a musician's controller played through the AAX face's
// native procedure (MIDI packets) and through the VST2 face (MIDI events),
// from every preset of the factory bank with the bank installed for the
// program change and a learned controller, both in this process with the
// host standing: the two sound the same, sample for sample.
#include "AaxRig.h"

#include "AM_VST/ControllerPerformance.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "support/FactoryBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{

using aax_test::plug;
using vst_test::kBlocks;
using vst_test::kFrames;
using vst_test::kRateHz;
using vst_test::Played;

// The interleaved stereo output of the AAX face.
std::vector<float> playThroughAax(const std::filesystem::path& preset,
                                  const std::vector<Played>& played)
{
    AM_VST_UiTick::setOwnThreadEnabled(false);
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    aax_host::RecordingController controller;
    controller.sampleRate = kRateHz;
    AM_AAX_Parameters parameters(0);
    aax_host::DrivenInstance driven(2, kFrames);
    std::vector<float> out;
    EXPECT_EQ(parameters.Initialize(plug(&controller)), AAX_SUCCESS);
    EXPECT_EQ(parameters.ResetFieldData(AM_AAX_AlgorithmContext::kPrivateData,
                                        driven.privateDataBlock(), AM_AAX::kPrivateDataBytes),
              AAX_SUCCESS);
    if (parameters.getAudioMan() && parameters.getAudioMan()->loadPreset(preset))
    {
        for (int block = 0; block < kBlocks; ++block)
        {
            for (const Played& p : played)
                if (p.block == block)
                    driven.midiIn.addMessage(static_cast<uint32_t>(p.offset), p.status, p.first,
                                             p.second);
            driven.process(&AM_AAX::processStereo, kFrames);
            for (int32_t i = 0; i < kFrames; ++i)
                for (const auto& channel : driven.outputs)
                    out.push_back(channel[static_cast<size_t>(i)]);
        }
    }
    else
        ADD_FAILURE() << "the AAX instance did not load the preset";
    parameters.Uninitialize();
    return out;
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
        float peak = 0.0f;
        for (const float sample : vst2)
            peak = std::max(peak, std::fabs(sample));
        EXPECT_GT(peak, 1e-4f) << "the performance sounds";
        size_t frame = 0;
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
        while (frame < aax.size() && std::memcmp(&aax[frame], &vst2[frame], sizeof(float)) == 0)
            ++frame;
        EXPECT_EQ(frame, aax.size())
            << "the faces part at frame " << frame / 2 << " (block " << frame / 2 / kFrames << ")";
    }
}

} // namespace
