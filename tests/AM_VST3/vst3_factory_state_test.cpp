// Every preset of the factory bank saved by a VST3 host in its song (the
// component's state and the controller's), as loaded or after a musician's
// edits, and reopened in a fresh instance, the component's state handed to
// the component and then to the controller, and the controller's own after
// it, as hosts do: the same parameter values bit for bit, the same data
// blocks, the same samples of a chord, and a state that stays the same
// through a second save; and a VST3 preset file of the state loads the
// same through the patch library.
#include "Vst3TestFixture.h"

#include "presets/library/AM_AudioManPresetEngine.h"
#include "presets/library/LibraryRig.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"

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
        vst3host::MemoryStream own;
        ASSERT_EQ(saved.controller->getState(plug(&own)), kResultOk);
        const qxr_test::ProductPicture want = qxr_test::pictureOf(engine);

        Instance loaded("vst3-testhost", true, false);
        vst3host::MemoryStream stream;
        stream.bytes = bytes;
        ASSERT_EQ(loaded.component->setState(plug(&stream)), kResultOk);
        vst3host::MemoryStream again;
        again.bytes = bytes;
        ASSERT_EQ(loaded.controller->setComponentState(plug(&again)), kResultOk);
        vst3host::MemoryStream controllerState;
        controllerState.bytes = own.bytes;
        ASSERT_EQ(loaded.controller->setState(plug(&controllerState)), kResultOk);
        AM_AudioMan& back = *loaded.object->getAudioMan();
        EXPECT_EQ(qxr_test::differences(want, qxr_test::pictureOf(back)), "");
        EXPECT_TRUE(savedState(loaded) == bytes);
        EXPECT_TRUE(qxr_test::sameSamples(qxr_test::chordOf(engine), qxr_test::chordOf(back)));
    }
}

class Vst3FactoryPresetFiles : public qxr_test::LibraryTest
{
};

// A VST3 preset file a host writes of each preset (the component's state
// in its "Comp" chunk), as loaded or after a musician's edits, loads
// through the patch library as the preset does.
TEST_F(Vst3FactoryPresetFiles, AHostsPresetFileLoadsThroughTheLibraryAsThePreset)
{
    const std::vector<std::filesystem::path> files = qxr_test::factoryPresetFiles();
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(files[i].stem().string());
        Instance saved("vst3-testhost", true, false);
        AM_AudioMan& engine = *saved.object->getAudioMan();
        ASSERT_TRUE(engine.loadPreset(files[i]));
        if (i % 2 == 1)
            qxr_test::editLikeAMusician(engine);
        const std::vector<char> bytes = savedState(saved);
        const std::string path = local(files[i].stem().string() + ".vstpreset");
        ASSERT_TRUE(qxr_test::writeFile(
            path, qxr_test::vstPreset({{"Comp", std::string(bytes.begin(), bytes.end())}})));

        Instance loaded("vst3-testhost", true, false);
        AM_AudioMan& back = *loaded.object->getAudioMan();
        AM_AudioManPresetEngine face(back);
        qxr_library::LibraryViewManRecorder editor(face);
        ModulePresetList list(editor, "QuintarXR", "Presets", "main", 1);
        list.createRootFolder()->addChild(std::make_unique<PresetFSFolder>("Local", local()));
        ASSERT_TRUE(list.loadPreset(boost::filesystem::path(path)));
        EXPECT_EQ(qxr_test::differences(qxr_test::pictureOf(engine), qxr_test::pictureOf(back),
                                        {"PCore:PFold", "PCore:PFile", "PCore:DFold"}),
                  "");
        EXPECT_TRUE(qxr_test::sameSamples(qxr_test::chordOf(engine), qxr_test::chordOf(back)));
    }
}

} // namespace
