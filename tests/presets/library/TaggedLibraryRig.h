// The patch library over a scanned database on real files whose tag
// definition has enough category tags to reach the limit, with the engine's
// seven meta parameters, shared by the tagging and metadata editing tests.
#pragma once

#include "LibraryRig.h"

#include "platform/AM_DialogService.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/AM_TagModel.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qxr_test
{

// Marks 0..4; Categories with Bass (its own tag, Synth Bass, Sub Bass, B3 to
// B10) and Lead (its own tag, Soft Lead); Features Mono, Poly; the pair
// group Character Bright/Dark, Warm/Cold.
inline const char* const kTaggingDefinition = "Favourites: 5\n"
                                              "Categories:\n"
                                              "'Bass: Synth Bass, Sub Bass, B3, B4, B5, B6, B7, "
                                              "B8, B9, B10,\n"
                                              "Lead: Soft Lead'\n"
                                              "Features:\n"
                                              "'Mono, Poly'\n"
                                              "Character:\n"
                                              "'Bright, Dark, Warm, Cold'\n";

inline std::string header(const std::string& author, const std::string& bank = "")
{
    std::string text = "/*@Meta\n\n";
    if (!bank.empty())
        text += "Bank:\n'" + bank + "'\n\n";
    if (!author.empty())
        text += "Author:\n'" + author + "'\n\n";
    return text + "*/\n";
}

inline const std::string kBody = "#AM=QuintarXR\n#nm=1\n";

class TaggedLibrary : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        touch(local("Bass/Fat.qxp"), header("Bob", "Factory") + kBody);
        touch(local("Bass/Deep.qxp"), header("Bob") + kBody);
        touch(local("Bass/Sub/Low.qxp"), header("Bob") + kBody);
        touch(local("Pads/Pad.qxp"), header("Ann") + kBody);
        touch(local("Pads/Pad.fxp"), "CcnK not a real program");
        touch(local("Bass/._Ghost.qxp"), header("Bob") + kBody);
        for (const char* name : {ModulePresetList::kMetaAuthor, ModulePresetList::kMetaDescription,
                                 ModulePresetList::kMetaUsage, ModulePresetList::kMetaBank,
                                 ModulePresetList::kMetaCategories, ModulePresetList::kMetaFeatures,
                                 ModulePresetList::kMetaCharacter})
            engine.addParameter("PCore", name, 512);
        ASSERT_TRUE(writeFile(db.tags, definition));
        ASSERT_TRUE(writeFile(db.nksmap, kSynthMap));
        database = std::make_shared<AM_Presets::Database>(db.db);
        database->addRootFolder("\\Local", local());
        ASSERT_TRUE(openDb(database->impl(), db));
        finishScan(database->impl());
        list = makeLibraryList();
        resetDialogs();
        viewMan.takeLines();
    }
    void TearDown() override
    {
        AM_Platform::setDialogService(nullptr);
        LibraryTest::TearDown();
    }
    // A "Presets" list over the database with "Local" as its folder.
    std::unique_ptr<ModulePresetList> makeLibraryList(const std::string& module = "Presets")
    {
        auto made = std::make_unique<ModulePresetList>(viewMan, "QuintarXR", module, "main", 0);
        made->setDatabase(database);
        made->createRootFolder()->addChild(std::make_unique<PresetDBFolder>("Local", local()));
        database->impl().addDelegate(made.get());
        made->stateChanged(*database, AM_Presets::Ready, 0);
        return made;
    }

    // A fresh scripted dialog service, installed; questions() and the
    // answers start empty.
    void resetDialogs()
    {
        scripted = std::make_unique<AM_Platform::ScriptedDialogService>();
        AM_Platform::setDialogService(scripted.get());
    }
    AM_Platform::ScriptedDialogService& dialogs() { return *scripted; }
    AM_Presets::Database::Impl& impl() { return database->impl(); }
    int64_t id(const std::string& relative) { return *impl().presetIDForFile(local(relative)); }
    // The ID of a tag named by its path ("Bass:Synth Bass", "Mono").
    int64_t tag(const std::string& path)
    {
        const auto found = impl().tagModel().findTagsByPath(path);
        EXPECT_FALSE(found.empty()) << path;
        return found.empty() ? -1 : found.front()->tagID;
    }
    std::vector<int64_t> tagsOf(const std::string& relative)
    {
        std::vector<int64_t> all;
        const std::unique_ptr<PresetMetaData> record = impl().presetMetaData(id(relative));
        for (const auto& [group, ids] : record->tags)
            all.insert(all.end(), ids.begin(), ids.end());
        std::sort(all.begin(), all.end());
        return all;
    }
    std::string file(const std::string& relative) { return readFile(local(relative)); }
    std::string meta(const char* name) { return engine.text(name); }
    size_t count(const std::string& line)
    {
        return static_cast<size_t>(std::count(viewMan.lines.begin(), viewMan.lines.end(), line));
    }

    // The tag definition the database is built from; a derived fixture may
    // replace it in its constructor.
    std::string definition = kTaggingDefinition;
    DbFolder db;
    std::shared_ptr<AM_Presets::Database> database;
    std::unique_ptr<ModulePresetList> list;
    std::unique_ptr<AM_Platform::ScriptedDialogService> scripted;
    LogCapture log;
};

} // namespace qxr_test
