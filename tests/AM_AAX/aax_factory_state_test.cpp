// Every preset of the factory bank saved by an AAX host in its session (the
// "vexo" chunk), as loaded or after a musician's edits, and reopened in a
// fresh instance: the same parameter values bit for bit, the same data
// blocks, the same samples of a chord, and a chunk that stays the same
// through a second save.
#include "AaxRig.h"

#include "support/FactoryBank.h"
#include "support/ProductPicture.h"

#include <filesystem>
#include <vector>

namespace
{

using aax_test::plug;

constexpr AAX_CTypeID kVexo = AAX_fourCC("vexo");

struct ProductInstance
{
    ProductInstance()
    {
        AM_VST_UiTick::setOwnThreadEnabled(false);
        AM_AAX_Parameters::setAudioManFactory(nullptr);
        EXPECT_EQ(parameters.Initialize(plug(&controller)), AAX_SUCCESS);
    }
    ~ProductInstance() { parameters.Uninitialize(); }
    AM_AudioMan& engine() { return *parameters.getAudioMan(); }
    std::vector<char> chunk()
    {
        uint32_t size = 0;
        EXPECT_EQ(parameters.GetChunkSize(kVexo, &size), AAX_SUCCESS);
        std::vector<char> bytes(AAX_kChunkHeaderBytes + size);
        EXPECT_EQ(parameters.GetChunk(kVexo, reinterpret_cast<AAX_SPlugInChunk*>(bytes.data())),
                  AAX_SUCCESS);
        return bytes;
    }

    aax_host::RecordingController controller;
    AM_AAX_Parameters parameters{0};
};

TEST(AaxFactoryState, EveryPresetComesBackWholeThroughTheChunk)
{
    const std::vector<std::filesystem::path> files = qxr_test::factoryPresetFiles();
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::filesystem::path& file = files[i];
        const bool edited = i % 2 == 1;
        SCOPED_TRACE(file.stem().string() + (edited ? " edited" : ""));
        ProductInstance saved;
        ASSERT_TRUE(saved.engine().loadPreset(file));
        if (edited)
            qxr_test::editLikeAMusician(saved.engine());
        std::vector<char> bytes = saved.chunk();
        const qxr_test::ProductPicture want = qxr_test::pictureOf(saved.engine());

        ProductInstance loaded;
        ASSERT_EQ(loaded.parameters.SetChunk(kVexo,
                                             reinterpret_cast<AAX_SPlugInChunk*>(bytes.data()),
                                             static_cast<uint32_t>(bytes.size())),
                  AAX_SUCCESS);
        EXPECT_EQ(qxr_test::differences(want, qxr_test::pictureOf(loaded.engine())), "");
        EXPECT_TRUE(loaded.chunk() == bytes);
        EXPECT_TRUE(qxr_test::sameSamples(qxr_test::chordOf(saved.engine()),
                                          qxr_test::chordOf(loaded.engine())));
    }
}

} // namespace
