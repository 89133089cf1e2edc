// The preset library's controls and the colour view as a skin designer
// places them and a musician then uses them: every inspector property set
// away from its default reads back into a fresh editor and is written by a
// copy made in the skin editor, and every one of them drawn, resized and
// pressed, dragged, turned and double clicked at degenerate sizes stays
// within its buffers.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_View_PresetManager.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/Controls/AM_View_DefaultSkinBrowser.h"
#include "AM_View/Controls/AM_View_PresetSaver.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "AM_View/TestContext.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

const char* const kTypes[] = {"TagFilter",     "PresetTagger",    "PresetInspector",
                              "PresetManager", "PresetSelector",  "PresetBrowser",
                              "PresetSaver",   "PreferencesMenu", "ColourView"};
using qxr_test::kDegenerateBounds;
using qxr_test::ownLines;

class LibraryViews : public qxr_test::ControlSweepRig
{
protected:
    // Every inspector property of the control set away from its default,
    // and the script-only options of the types that have them: the label
    // settings of the browser lists, the pane a saver shows and the colour
    // a colour view edits.
    void setAwayFromDefaults(AM_ViewControl& c)
    {
        qxr_test::setAwayFromDefaults(c);
        for (const char* prefix : {"labelText", "mLabelText"})
        {
            const std::string p = prefix;
            c.setProperty((p + "Alignment").c_str(), 0, "2");
            c.setProperty((p + "VAlignment").c_str(), 0, "0");
            c.setProperty((p + "Size").c_str(), 0, "17");
            c.setProperty((p + "VOffset").c_str(), 0, "3");
        }
        c.setProperty("clientpane", 1, "Main");
        parse("COLOUR name='paint' rgba='336699ff'\n");
        c.setProperty("editColour", 0, "paint");
        c.setProperty("MainEditor", 0, "YES");
    }
    // The written skin without what no undo takes back: the count of the
    // objects made (names stay unique), and the binding of a saver's format
    // port, which the saver makes at the first use of its format menu.
    std::string skinOf()
    {
        std::string skin = written();
        for (const char* line : {"\nV_PROPERTY name='ObjectInstance'", "port='Format'"})
            for (size_t at = skin.find(line); at != std::string::npos; at = skin.find(line))
            {
                const size_t from = skin.rfind('\n', at + 1);
                skin.erase(from, skin.find('\n', from + 1) - from);
            }
        return skin;
    }
    // The lines without the "labeltext" line of the browser lists: their
    // label text is their instance name, which a copy takes anew (it is
    // not drawn).
    static std::string withoutLabelText(std::string lines)
    {
        const size_t at = lines.find("\nPROPERTY control='X' name='labeltext'");
        if (at != std::string::npos)
            lines.erase(at, lines.find('\n', at + 1) - at);
        return lines;
    }
};

TEST_F(LibraryViews, EveryPropertySetInTheInspectorReadsBackIntoAFreshEditor)
{
    for (const char* type : kTypes)
    {
        SCOPED_TRACE(type);
        AM_ViewControl* original = place(type, "10 10 220 160");
        ASSERT_NE(original, nullptr);
        setAwayFromDefaults(*original);
        const std::string saved = written();
        qxr_test::Editor& fresh = readInto(saved);
        auto* back = dynamic_cast<AM_ViewControl*>(
            fresh.viewMan->getEditRoot()->findDescendant(original->getName()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(ownLines(*back), ownLines(*original));
        std::string again;
        fresh.viewMan->writeSetup(again);
        EXPECT_EQ(again, saved);
    }
}

TEST_F(LibraryViews, AControlCopiedInTheSkinEditorWritesWhatTheOriginalWrites)
{
    for (const char* type : kTypes)
        expectACopyWritesWhatTheOriginalWrites(
            type, [this](AM_ViewControl& original) { setAwayFromDefaults(original); },
            "10 10 220 160", withoutLabelText);
}

TEST_F(LibraryViews, DegenerateSizesDrawResizeAndTakePressesDragsWheelAndDoubleClicks)
{
    for (const char* type : kTypes)
        for (const char* bounds : kDegenerateBounds)
        {
            SCOPED_TRACE(std::string(type) + " " + bounds);
            AM_ViewControl* c = placeShown(type, bounds);
            ASSERT_NE(c, nullptr);
            qxr_test::TestContext target(200, 160);
            c->draw(&target);
            for (uint32_t button : {0u, 1u})
            {
                c->mouseDown({11, 11}, button);
                c->mouseDrag({30, 2}, button);
                c->mouseDrag({-40, 90000}, button);
                c->mouseUp({30, 2}, button);
            }
            c->mouseWheel(3, 0);
            c->mouseWheel(-7, 1);
            c->mouseDoubleClick({11, 11}, 0);
            c->timer();
            c->moveToRect({0, 0, 3, 0}, 0, false);
            c->draw(&target);
            c->moveToRect({0, 0, 900, 2}, 0, false);
            c->draw(&target);
        }
}

// A pane shown by a saver is deleted in the skin editor and its step falls
// out of the history, so the pane goes for good: the saver and its copy let
// go of it, and are still saved and pressed.
TEST_F(LibraryViews, ASaverAndItsCopyLetGoOfTheirPaneWhenItGoesForGood)
{
    auto* saver = dynamic_cast<AM_View_PresetSaver*>(place("PresetSaver", "10 10 80 20"));
    ASSERT_NE(saver, nullptr);
    parse("CONTROL type='Pane' name='Sheet' bounds='100 100 200 100' parent='Main'\n");
    AM_ViewControl* sheet = control("Sheet");
    ASSERT_NE(sheet, nullptr);
    saver->setProperty("clientpane", 1, "Sheet");
    ASSERT_EQ(saver->getClientPane(), sheet);
    auto* copy = dynamic_cast<AM_View_PresetSaver*>(saver->clone(false, nullptr, 0, 30));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getClientPane(), sheet);

    sheet->deleteControl();
    viewMan().endUndo();
    AM_ViewControl* mover = control("c1");
    for (int32_t step = 0; step < AM_ViewMan::kUndoRecords; ++step)
    {
        mover->recordUndo("move", 1, false, false);
        mover->moveBy(1, 0, false, true);
        viewMan().endUndo();
    }
    EXPECT_EQ(saver->getClientPane(), nullptr);
    EXPECT_EQ(copy->getClientPane(), nullptr);
    EXPECT_EQ(written().find("'Sheet'"), std::string::npos);
    viewMan().setEditMode(false);
    for (AM_View_PresetSaver* s : {saver, copy})
    {
        s->setEditMode(false);
        s->mouseDown({12, 12}, 0);
    }
}

TEST_F(LibraryViews, EveryContextMenuEntryThenUndoAndRedo)
{
    for (const bool editing : {false, true})
        for (const char* type : kTypes)
        {
            AM_ViewControl* probe = placeShown(type, "10 10 220 160");
            ASSERT_NE(probe, nullptr);
            probe->setEditMode(editing);
            const size_t shownBefore = menus().menus.size();
            probe->beginDrag({20, 20}, 2);
            probe->endDrag({20, 20}, 2);
            if (menus().menus.size() == shownBefore)
                continue;
            const qxr_test::MenuViewMan::Shown first = menus().lastMenu();
            for (size_t i = 1; i < first.texts.size(); ++i)
            {
                if (first.texts[i].empty())
                    continue;
                SCOPED_TRACE(std::string(type) + (editing ? " edit: " : " play: ") +
                             first.texts[i]);
                AM_ViewControl* c = placeShown(type, "10 10 220 160");
                ASSERT_NE(c, nullptr);
                c->setEditMode(editing);
                const std::string before = skinOf();
                menus().choices.push_back(first.texts[i]);
                c->beginDrag({20, 20}, 2);
                c->endDrag({20, 20}, 2);
                menus().choices.clear();
                viewMan().endUndo();
                const std::string after = skinOf();
                if (after == before)
                    continue;
                viewMan().undo();
                EXPECT_EQ(skinOf(), before) << "undo takes the entry's change back";
                viewMan().redo();
                EXPECT_EQ(skinOf(), after) << "redo gives it again";
            }
        }
}

// The same degenerate sizes over the product's library with a folder of
// presets chosen, where the lists have rows to lay out.
class LibraryViewsWithContent : public qxr_test::PresetViewsRig
{
protected:
    void SetUp() override
    {
        PresetViewsRig::SetUp();
        settle();
        viewMan->setMenuPresenter(&menu);
        selectFolder("\\Local\\Pads");
    }
    qxr_test::ScriptedMenu menu;
};

TEST_F(LibraryViewsWithContent, DegenerateSizesDrawAndTakePressesDragsWheelAndDoubleClicks)
{
    for (const char* type : kTypes)
        for (const AM_Rect& r :
             {AM_Rect{10, 10, 0, 0}, AM_Rect{10, 10, 1, 1}, AM_Rect{50, 50, -20, -7},
              AM_Rect{5, 5, 2, 300}, AM_Rect{0, 0, 40000, 30000}})
        {
            SCOPED_TRACE(type);
            AM_ViewControl* c = viewMan->createControl(type, &r);
            ASSERT_NE(c, nullptr);
            viewMan->getRootPane()->addChild(c, kAllLayers, false);
            c->showForLayer(true, kAllLayers, false);
            c->setEditMode(false);
            c->setRectDirect(r);
            c->receiveMessage(nullptr, AM_ViewMsg::kViewInitialized, 0, nullptr);
            if (auto* list = dynamic_cast<AM_View_PresetSelector*>(c))
                list->attachList();
            qxr_test::MeasuringContext target(300, 200);
            c->draw(&target);
            c->mouseDown({11, 11}, 0);
            c->mouseDrag({30, 2}, 0);
            c->mouseDrag({-40, 90000}, 0);
            c->mouseUp({30, 2}, 0);
            c->mouseWheel(3, 0);
            c->mouseWheel(-7, 1);
            c->mouseDoubleClick({11, 11}, 0);
            c->timer();
            viewMan->windowTick();
            c->draw(&target);
            c->deleteControl();
            viewMan->endUndo();
        }
}

// The default skin's browser at the editor's smallest and largest scales.
class LibraryViewsInTheDefaultSkin : public qxr_test::FactorySkinRig
{
protected:
    // Paints the editor, which lays the browser's columns out.
    void paint()
    {
        AM_AGG_Context context(editor.getWidth(), editor.getHeight());
        context.setFontFolder(fonts.path);
        viewMan->getRootPane()->paintTree(&context, *viewMan->getRootPane()->getRect(), true, false,
                                          false);
        context.setFontFolder("");
    }
};

TEST_F(LibraryViewsInTheDefaultSkin, AtTheEditorsScalesAPressOnADrawnFolderOrPresetReachesIt)
{
    auto* tree = dynamic_cast<AM_View_PresetManager*>(find("_PresetManagerView"));
    auto* list = dynamic_cast<AM_View_PresetSelector*>(find("_PresetSelectorView"));
    AM_ViewControl* pane = find(AM_View_DefaultSkin::kBrowserPaneName);
    ASSERT_TRUE(tree && list && pane);
    int turn = 0;
    for (const float scale : {0.7f, 2.0f})
    {
        SCOPED_TRACE(scale);
        viewMan->setScale(scale);
        if (!pane->isVisible(true))
            click(AM_View_DefaultSkin::kBrowserButtonName);
        ASSERT_TRUE(pane->isVisible(true));
        paint();
        const char* folderName = turn % 2 ? "Strings" : "Pads";
        const char* presetName = turn % 2 ? "Epsilon" : "Beta";
        ++turn;
        const AM_Rect t = *tree->getRect();
        std::optional<AM_Point> folderAt;
        for (float y = t.y + 4; y < t.y + t.h && !folderAt; y += 8)
            if (PresetFolder* f = tree->folderAt({t.x + t.w / 2, y});
                f && f->getNameRef() == folderName)
                folderAt = AM_Point{t.x + t.w / 2, y};
        ASSERT_TRUE(folderAt.has_value());
        click(*folderAt);
        paint();
        ASSERT_NE(library()->getSelectedFolder(), nullptr);
        EXPECT_EQ(library()->getSelectedFolder()->getNameRef(), folderName);
        const AM_Rect r = *list->getRect();
        std::optional<AM_Point> rowAt;
        for (float y = r.y + 4; y < r.y + r.h && !rowAt; y += 8)
            for (float x = r.x + 20; x < r.x + r.w && !rowAt; x += 40)
                if (PresetListItem* item = list->itemAt({x, y});
                    item && item->hasEntry() && item->entry().name == presetName)
                    rowAt = AM_Point{x, y};
        ASSERT_TRUE(rowAt.has_value());
        click(*rowAt);
        click(*rowAt);
        EXPECT_EQ(library()->currentName, presetName);
    }
}

} // namespace
