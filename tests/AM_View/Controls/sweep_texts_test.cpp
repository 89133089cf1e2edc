// The text, selector and keyboard controls as a skin designer places them and
// a musician then uses them: every inspector property set away from its
// default survives a save and a read into a fresh editor and a copy made in
// the skin editor, and every control drawn and used at degenerate sizes
// (empty, one pixel, negative, huge) stays within its buffers.
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

const char* const kTypes[] = {"Label",     "Display",  "ValueDisplay",  "InfoDisplay",
                              "TextInput", "Header",   "LayerSelector", "SegmentSelector",
                              "Palette",   "Keyboard", "KeyboardV2",    "WavetableSelector On-Off"};
using qxr_test::awayFromDefault;
using qxr_test::Descriptors;
using qxr_test::kDegenerateBounds;
using qxr_test::ownLines;

class SweepTexts : public qxr_test::ControlSweepRig
{
protected:
    // Every inspector property of the control set away from its default as
    // the inspector sets it: into the property's storage, then the
    // control's change hook. The count of properties.
    static int32_t setAway(AM_ViewControl& c, Descriptors& list)
    {
        const int32_t count = c.getPropertyDescriptors(list.data());
        for (int32_t i = 0; i < count; ++i)
        {
            const AM_View_Property& d = list[static_cast<size_t>(i)];
            AM_View_Property::readProperty(c, d.name, awayFromDefault(d).c_str());
            c.propertyChanged(d.name);
        }
        return count;
    }
};

TEST_F(SweepTexts, EveryPropertySetInTheInspectorSurvivesASaveAndARead)
{
    for (const char* type : kTypes)
    {
        SCOPED_TRACE(type);
        AM_ViewControl* made = place(type, "10 10 120 80");
        ASSERT_NE(made, nullptr);
        Descriptors list;
        const int32_t count = setAway(*made, list);
        std::string own;
        made->outputControl(&own);
        made->outputProperties(&own);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_NE(own.find(std::string("name='") + list[static_cast<size_t>(i)].name + "'"),
                      std::string::npos)
                << list[static_cast<size_t>(i)].name << " is not written:\n"
                << own;
        expectWrittenAgain(written());
    }
}

TEST_F(SweepTexts, AControlCopiedInTheSkinEditorWritesWhatTheOriginalWrites)
{
    for (const char* type : kTypes)
    {
        SCOPED_TRACE(type);
        AM_ViewControl* original = place(type, "10 10 120 80");
        ASSERT_NE(original, nullptr);
        Descriptors list;
        setAway(*original, list);
        AM_ViewControl* copy = original->clone(false, nullptr, 30, 0);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(ownLines(*copy), ownLines(*original));
    }
}

TEST_F(SweepTexts, DegenerateSizesDrawResizeAndTakePresses)
{
    for (const char* type : kTypes)
        for (const char* bounds : kDegenerateBounds)
        {
            SCOPED_TRACE(std::string(type) + " " + bounds);
            AM_ViewControl* c = placeShown(type, bounds);
            ASSERT_NE(c, nullptr);
            qxr_test::TestContext target(200, 160);
            c->draw(&target);
            for (const AM_Point at : {AM_Point{11, 11}, AM_Point{6, 300}, AM_Point{45, 45}})
            {
                c->mouseDown(at, 0);
                c->mouseDrag({at.x + 20, at.y - 9}, 0);
                c->mouseUp({at.x + 20, at.y - 9}, 0);
                c->mouseDoubleClick(at, 0);
                c->mouseUp(at, 0);
            }
            c->mouseWheel(3, 0);
            c->mouseWheel(-3, 0);
            c->timer();
            c->setRectDirect(*c->getRect());
            c->draw(&target);
        }
}

// Each entry of the control's menu, in the skin editor's edit mode and in
// play: what it changes of the skin, undo takes back and redo gives again.
TEST_F(SweepTexts, EveryMenuEntryChosenIsUndoneAndRedone)
{
    for (const char* type : kTypes)
        for (const bool edit : {true, false})
        {
            AM_ViewControl* c = placeShown(type, "20 20 200 60");
            ASSERT_NE(c, nullptr);
            c->setEditMode(edit);
            const std::string name = c->getName();
            const AM_Point at{60, 40};
            menus().menus.clear();
            c->beginDrag(at, 2);
            c->endDrag(at, 2);
            if (menus().menus.empty())
                continue;
            const qxr_test::MenuViewMan::Shown shown = menus().lastMenu();
            for (size_t i = 1; i < shown.texts.size(); ++i)
            {
                const uint32_t flags = shown.entries[i].flags;
                if (shown.texts[i].empty() || (flags & AM_MenuEntry::kSeparator) != 0 ||
                    (flags & AM_MenuEntry::kSubMenu) != 0)
                    continue;
                SCOPED_TRACE(std::string(type) + (edit ? " edit " : " play ") + shown.texts[i]);
                AM_ViewControl* now = control(name.c_str());
                ASSERT_NE(now, nullptr);
                now->setEditMode(edit);
                viewMan().flushUndoHistory();
                const std::string before = written();
                menus().choices.assign(1, shown.texts[i]);
                now->beginDrag(at, 2);
                now->endDrag(at, 2);
                menus().choices.clear();
                const std::string after = written();
                if (after == before)
                    continue;
                ASSERT_TRUE(viewMan().canUndo()) << "a change with no undo step";
                viewMan().undo();
                EXPECT_EQ(written(), before);
                viewMan().redo();
                EXPECT_EQ(written(), after);
            }
        }
}

// The text controls' "+" and "-" in the skin editor step the font size, a
// step of the history as the menu's sizes are.
TEST_F(SweepTexts, AFontSizeSteppedWithTheKeysIsUndone)
{
    for (const char* type : {"Label", "Header"})
    {
        SCOPED_TRACE(type);
        AM_ViewControl* c = place(type, "20 20 200 60");
        ASSERT_NE(c, nullptr);
        viewMan().flushUndoHistory();
        const std::string before = written();
        EXPECT_TRUE(c->enterValueText('+', 0));
        const std::string after = written();
        ASSERT_NE(after, before);
        ASSERT_TRUE(viewMan().canUndo());
        viewMan().undo();
        EXPECT_EQ(written(), before);
        viewMan().redo();
        EXPECT_EQ(written(), after);
    }
}

} // namespace
