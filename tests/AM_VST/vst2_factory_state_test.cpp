// Every preset of the factory bank saved by a VST2 host in its song (the
// bank or the program chunk), as loaded or after a musician's edits, and
// reopened in a fresh instance: the same parameter values bit for bit, the
// same data blocks, the same samples of a chord, and a chunk that stays the
// same through a second save; a program file made of the program chunk
// loads the same; and a program change to each preset of the bank sounds
// as its file does.
#include "AudioModulesFrame/ProductDataFolder.h"
#include "ProductPlugin.h"

#include "presets/library/AM_AudioManPresetEngine.h"
#include "presets/library/LibraryRig.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"

#include "support/FactoryBank.h"
#include "support/ProductPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using vst_test::ProductPlugin;

// Each preset goes through one of the chunks, as it was loaded or after a
// musician's edits and a program name beyond ASCII, in turn.
TEST(Vst2FactoryState, EveryPresetComesBackWholeThroughBothChunks)
{
    const std::vector<std::filesystem::path> files = qxr_test::factoryPresetFiles();
    for (size_t i = 0; i < files.size(); ++i)
    {
        const bool program = i % 2 == 1;
        const bool edited = i % 4 >= 2;
        SCOPED_TRACE(files[i].stem().string() + (program ? " program" : " bank") +
                     (edited ? " edited" : ""));
        ProductPlugin saved;
        ASSERT_TRUE(saved.engine().loadPreset(files[i]));
        if (edited)
        {
            qxr_test::editLikeAMusician(saved.engine());
            saved.renameProgram("Nuït étoilée");
        }
        const std::string chunk = saved.chunk(program);
        const qxr_test::ProductPicture want = qxr_test::pictureOf(saved.engine());

        ProductPlugin loaded;
        ASSERT_EQ(loaded.setChunk(chunk, program), 1);
        EXPECT_EQ(qxr_test::differences(want, qxr_test::pictureOf(loaded.engine())), "");
        EXPECT_EQ(loaded.programName(), saved.programName());
        EXPECT_TRUE(loaded.chunk(program) == chunk);
        EXPECT_TRUE(qxr_test::sameSamples(qxr_test::chordOf(saved.engine()),
                                          qxr_test::chordOf(loaded.engine())));
    }
}

class Vst2FactoryPrograms : public qxr_test::ProductDataFolder
{
};

// A program change to each preset of the bank, from the sound of another,
// gives what loading its file gives.
TEST_F(Vst2FactoryPrograms, AProgramChangeGivesThePresetsFileSound)
{
    qxr_test::installFactoryBank(dataFolder);
    const auto files = qxr_test::factoryPresetFiles();
    std::vector<float> left(256), right(256);
    float* outputs[] = {left.data(), right.data()};
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(files[i].stem().string());
        ProductPlugin changed;
        changed.start(48000.0f, 256);
        ASSERT_TRUE(changed.engine().loadPreset(files[(i + 1) % files.size()]));
        changed.sendMidi(0xC0, static_cast<uint8_t>(i), 0);
        changed.effect->processReplacing(changed.effect, nullptr, outputs, 256);
        ProductPlugin loaded;
        loaded.start(48000.0f, 256);
        ASSERT_TRUE(loaded.engine().loadPreset(files[i]));
        loaded.effect->processReplacing(loaded.effect, nullptr, outputs, 256);
        // The program is named after its place in the bank.
        EXPECT_EQ(qxr_test::differences(qxr_test::pictureOf(loaded.engine()),
                                        qxr_test::pictureOf(changed.engine()),
                                        {"PCore:PFold", "PCore:PFile", "PCore:DFold"}),
                  "");
        EXPECT_TRUE(qxr_test::sameSamples(qxr_test::chordOf(loaded.engine()),
                                          qxr_test::chordOf(changed.engine())));
    }
}

class Vst2FactoryProgramFiles : public qxr_test::LibraryTest
{
};

// A program file a host writes of each preset (the program chunk behind its
// header), as loaded or after a musician's edits, loads as the preset does,
// through the patch library or through the engine in turn.
TEST_F(Vst2FactoryProgramFiles, AHostsProgramFileLoadsAsThePreset)
{
    const std::vector<std::filesystem::path> files = qxr_test::factoryPresetFiles();
    for (size_t i = 0; i < files.size(); ++i)
    {
        const bool library = i % 4 < 2;
        SCOPED_TRACE(files[i].stem().string() + (library ? " library" : " engine"));
        ProductPlugin saved;
        ASSERT_TRUE(saved.engine().loadPreset(files[i]));
        if (i % 2 == 1)
        {
            qxr_test::editLikeAMusician(saved.engine());
            saved.renameProgram("Nuït étoilée");
        }
        const ProcessDescription& product = *saved.engine().getProductDescriptor();
        const std::string path = local(files[i].stem().string() + ".fxp");
        ASSERT_TRUE(qxr_test::writeFile(
            path, makeProgramFileImage(product.pluginID, product.versionWord, saved.programName(),
                                       saved.chunk(true))));

        ProductPlugin loaded;
        AM_AudioManPresetEngine face(loaded.engine());
        qxr_library::LibraryViewManRecorder editor(face);
        ModulePresetList list(editor, "QuintarXR", "Presets", "main", 1);
        list.createRootFolder()->addChild(std::make_unique<PresetFSFolder>("Local", local()));
        ASSERT_TRUE(library ? list.loadPreset(boost::filesystem::path(path))
                            : loaded.engine().loadPreset(path));
        EXPECT_EQ(qxr_test::differences(qxr_test::pictureOf(saved.engine()),
                                        qxr_test::pictureOf(loaded.engine()),
                                        {"PCore:PFold", "PCore:PFile", "PCore:DFold"}),
                  "");
        EXPECT_TRUE(qxr_test::sameSamples(qxr_test::chordOf(saved.engine()),
                                          qxr_test::chordOf(loaded.engine())));
    }
}

} // namespace
