// Every preset of the factory bank saved by a VST3 host in its song (the
// component's state), as loaded or after a musician's edits, and reopened
// in a fresh instance, the state handed to its component and then to its
// controller as hosts do: the same parameter values bit for bit, the same
// data blocks, the same samples of a chord, and a state that stays the
// same through a second save.
#include "Vst3TestFixture.h"

#include "support/FactoryBank.h"
#include "support/ProductPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{

using namespace vst3test;

TEST(Vst3FactoryState, EveryPresetComesBackWholeThroughTheComponentsState)
{
    const std::vector<std::filesystem::path> files = qxr_test::factoryPresetFiles();
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::filesystem::path& file = files[i];
        const bool edited = i % 2 == 1;
        SCOPED_TRACE(file.stem().string() + (edited ? " edited" : ""));
        Instance saved("vst3-testhost", true, false);
        AM_AudioMan& engine = *saved.object->getAudioMan();
        ASSERT_TRUE(engine.loadPreset(file));
        if (edited)
            qxr_test::editLikeAMusician(engine);
        const std::vector<char> bytes = savedState(saved);
        const qxr_test::ProductPicture want = qxr_test::pictureOf(engine);

        Instance loaded("vst3-testhost", true, false);
        vst3host::MemoryStream stream;
        stream.bytes = bytes;
        ASSERT_EQ(loaded.component->setState(plug(&stream)), kResultOk);
        vst3host::MemoryStream again;
        again.bytes = bytes;
        ASSERT_EQ(loaded.controller->setComponentState(plug(&again)), kResultOk);
        AM_AudioMan& back = *loaded.object->getAudioMan();
        EXPECT_EQ(qxr_test::differences(want, qxr_test::pictureOf(back)), "");
        EXPECT_TRUE(savedState(loaded) == bytes);
        EXPECT_TRUE(qxr_test::sameSamples(qxr_test::chordOf(engine), qxr_test::chordOf(back)));
    }
}

} // namespace
