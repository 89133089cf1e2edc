// Shared by the category folder tests: the patch library built by the
// preset manager over the example tags and preset files with metadata,
// scripted dialogs, drags made of real clipboard items, and the folder view
// of the browser as the initiator of a folder drag.
#pragma once

#include "LibraryRig.h"

#include "AM_Files/AM_DragDrop.h"
#include "platform/AM_DialogService.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/AM_PresetManager.h"
#include "presets/library/PresetFolderDrag.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qxr_test
{

// The folder view of the browser while it drags a folder of its list; it
// delivers the folder's promises through the folder itself.
class FolderViewDouble : public AM_Clipboard::Initiator,
                         public PresetFolderDragSource,
                         public AM_Clipboard::Promiser
{
public:
    FolderViewDouble(ModulePresetList* shown, PresetFolder* dragged) : list(shown), folder(dragged)
    {
    }
    void collectItems(AM_Clipboard::Clipboard&) override {}
    uint32_t allowedEffects() override { return 55; }
    ModulePresetList* getDragPresetList() const override { return list; }
    PresetFolder* getDraggedFolder() const override { return folder; }
    AM_Clipboard::Paths createPromisedFiles(AM_Clipboard::Item& item,
                                            const boost::filesystem::path& target) override
    {
        ++deliveries;
        const boost::filesystem::path path = target / item.getValue(AM_Clipboard::kDropName);
        if (!folder->writePromisedItem(item, path))
            throw std::runtime_error("nothing written");
        return {path};
    }

    ModulePresetList* list;
    PresetFolder* folder;
    int deliveries = 0;
};

// A drag or a paste: its items, the effects its source allows (a preset
// list allows 55) and the modifier keys.
class Drag
{
public:
    explicit Drag(uint32_t allowed = 55) { core.contents.allowedEffects = allowed; }

    Drag& presets(const std::vector<std::string>& paths,
                  AM_Clipboard::Type type = AM_Clipboard::Type::LibraryPresets)
    {
        return add(type, paths);
    }
    Drag& folders(const std::vector<std::string>& paths)
    {
        return add(AM_Clipboard::Type::Folders, paths);
    }
    Drag& favourites(const std::vector<std::string>& paths)
    {
        return add(AM_Clipboard::Type::Favourites, paths);
    }
    // A promise of the view's folder, the view being the drag's initiator.
    Drag& promised(FolderViewDouble& view, AM_Clipboard::Type type = AM_Clipboard::Type::Folders)
    {
        std::vector<AM_Clipboard::Item> items;
        view.folder->addClipboardItems(items, &view,
                                       type == AM_Clipboard::Type::Favourites
                                           ? PresetFolder::kClipboardFavourites
                                           : PresetFolder::kClipboardFolder);
        for (AM_Clipboard::Item& item : items)
            core.contents.items.push_back(std::move(item));
        core.contents.initiator = &view;
        return *this;
    }
    Drag& control()
    {
        core.modifiers |= AM_DragDrop::Modifier::kControl;
        return *this;
    }

    // The folder's drop check, kept in the session as the view keeps it.
    const AM_DragDrop::ReceiverResponse& check(PresetFolder& folder)
    {
        AM_DragDrop::ReceiverResponse response;
        folder.checkDrop(response, session);
        core.response = std::move(response);
        return core.response;
    }
    // "message|insert|count|effect" of the folder's check.
    std::string answer(PresetFolder& folder)
    {
        const AM_DragDrop::ReceiverResponse& r = check(folder);
        return r.message + "|" + r.insert + "|" + std::to_string(r.number) + "|" +
               std::to_string(r.effect);
    }
    // The check, then the drop, as the view does them.
    bool drop(PresetFolder& folder)
    {
        check(folder);
        return folder.performDrop(session);
    }

    AM_DragDrop::SessionCore core;
    AM_DragDrop::Session session{core};

private:
    Drag& add(AM_Clipboard::Type type, const std::vector<std::string>& paths)
    {
        AM_Clipboard::Item item;
        item.category = AM_Clipboard::kCategoryFiles;
        item.type = type;
        AM_Clipboard::Paths content(paths.begin(), paths.end());
        item.content = content;
        core.contents.items.push_back(std::move(item));
        return *this;
    }
};

// The patch library of the preset manager over the example tags, with the
// preset files that a test writes first.
class CategoryLibrary : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        AM_Platform::setDialogService(&dialogs);
        writeScripts();
    }
    void TearDown() override
    {
        list.reset();
        AM_Platform::setDialogService(nullptr);
        LibraryTest::TearDown();
    }

    // A native preset in "Local" with the metadata lines (e.g.
    // "Author:\n'alice'\n"); its full path.
    std::string preset(const std::string& relative, const std::string& metaLines = "")
    {
        std::string path = local(relative);
        touch(path, "/*@Meta\n" + metaLines + "*/\n#AM=QuintarXR\n");
        return path;
    }
    // Builds the library over what the test wrote and waits for its scan.
    ModulePresetList& library()
    {
        list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
        settle(*list);
        viewMan.takeLines();
        return *list;
    }
    AM_Presets::Database::Impl& impl() { return list->getDatabase()->impl(); }
    int64_t idOf(const std::string& path) { return impl().presetIDForFile(path).value_or(-1); }
    PresetFolder& folder(const std::string& treePath)
    {
        PresetFolder* found =
            treePath == kRootTreePath ? list->getRoot() : folderAt(*list, treePath);
        EXPECT_NE(found, nullptr) << treePath;
        return found ? *found : *list->getRoot();
    }
    // "name (count)" after a recount.
    std::string shown(PresetFolder& f)
    {
        f.recount();
        return f.getDisplayName();
    }
    // The shown names of the folder's children after a recount.
    std::vector<std::string> shownChildren(PresetFolder& f)
    {
        std::vector<std::string> out;
        for (PresetFolder* child : f.getChildren())
            out.push_back(shown(*child));
        return out;
    }
    std::vector<std::string> listed(PresetFolder& f) { return names(f.listPresets()); }
    std::string rows(const std::string& sql) { return qxr_test::rowsOf(impl().connection(), sql); }
    void sql(const std::string& statement) { impl().write(statement); }
    // Answers the next question with the button that stands for the
    // option at that place (three options: Yes, No, Cancel).
    void answerOption(size_t option, size_t options)
    {
        static constexpr int kTwo[] = {AM_Platform::kButtonOk, AM_Platform::kButtonCancel};
        static constexpr int kThree[] = {AM_Platform::kButtonYes, AM_Platform::kButtonNo,
                                         AM_Platform::kButtonCancel};
        dialogs.answerButton(options == 3 ? kThree[option]
                                          : (options == 2 ? kTwo[option] : AM_Platform::kButtonOk));
    }
    // "title|text" of every question asked so far.
    std::vector<std::string> questions() const
    {
        std::vector<std::string> out;
        for (const auto& record : dialogs.questions())
            out.push_back(record.message.title + "|" + record.message.text);
        return out;
    }

    AM_Platform::ScriptedDialogService dialogs;
    AM_PresetManagerImpl manager;
    std::unique_ptr<ModulePresetList> list;
};

} // namespace qxr_test
