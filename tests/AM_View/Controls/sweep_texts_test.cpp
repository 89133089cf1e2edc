// The text, selector and keyboard controls as a skin designer places them and
// a musician then uses them: every inspector property set away from its
// default survives a save and a read into a fresh editor and a copy made in
// the skin editor; every control drawn and used at degenerate sizes (empty,
// one pixel, negative, huge) stays within its buffers; every entry of their
// menus is undone and redone; bound to the product's engine, their edits are
// gestures of their parameter alone that undo takes back; and a press where
// a cell or key is drawn reaches it at the editor's scales.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/Controls/AM_View_Keyboard.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

const char* const kTypes[] = {"Label",     "Display",  "ValueDisplay",  "InfoDisplay",
                              "TextInput", "Header",   "LayerSelector", "SegmentSelector",
                              "Palette",   "Keyboard", "KeyboardV2",    "WavetableSelector On-Off"};
using qxr_test::awayFromDefault;
using qxr_test::Descriptors;
using qxr_test::kDegenerateBounds;
using qxr_test::ownLines;
// The command code of a value's entry in a value menu.
constexpr int32_t kValueEntry = 23;

class SweepTexts : public qxr_test::ControlSweepRig
{
protected:
    // The engine's plain values, one line each, but for the core module's
    // (the editor's scale and the plug-in's settings): what an edit of the
    // sound changes.
    std::string sound()
    {
        std::string text;
        for (int32_t i = 0; i < engine->getNumParameters(false); ++i)
        {
            const ParamInfo* info = engine->getParamInfo(i, false);
            const AM_ModuleInfo* module = info ? engine->getModuleInfo(info->moduleIndex) : nullptr;
            if (info && !info->isDataBlock() &&
                !(module && std::strcmp(module->shortName, "PCore") == 0))
                text += std::string("\n") + info->shortName + "=" +
                        std::to_string(engine->getParameterValue(i, false));
        }
        return text;
    }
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

// Each choice of every choice property, and every property set back to its
// default, in the inspector: the skin written and read into a fresh editor
// has that value (a value equal to the property's default is left out of
// the skin unless the control starts elsewhere).
TEST_F(SweepTexts, EveryChoiceAndEveryDefaultSetInTheInspectorSurvivesASaveAndARead)
{
    for (const char* type : kTypes)
    {
        SCOPED_TRACE(type);
        AM_ViewControl* made = place(type, "10 10 120 80");
        ASSERT_NE(made, nullptr);
        Descriptors list;
        const int32_t count = made->getPropertyDescriptors(list.data());
        const auto set = [&](const AM_View_Property& d, const std::string& text)
        {
            SCOPED_TRACE(std::string(d.name) + " " + text);
            AM_View_Property::readProperty(*made, d.name, text.c_str());
            made->propertyChanged(d.name);
            expectWrittenAgain(written());
        };
        for (int32_t i = 0; i < count; ++i)
        {
            const AM_View_Property& d = list[static_cast<size_t>(i)];
            if (d.type == AM_PropertyType::kInteger && d.names)
                for (auto v = static_cast<int32_t>(d.minimum); v <= static_cast<int32_t>(d.maximum);
                     ++v)
                    set(d, d.names[v]);
            else if (d.type == AM_PropertyType::kFloat || d.type == AM_PropertyType::kInteger)
                set(d, std::to_string(d.defaultValue));
            else if (d.type == AM_PropertyType::kYesNo)
                set(d, d.defaultValue == 1.0f ? "YES" : "NO");
        }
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

// The options only the skin script (or the edit menu) sets, which no
// property table lists, are the copy's too.
TEST_F(SweepTexts, ACopyKeepsTheOptionsOnlyTheScriptSets)
{
    struct Case
    {
        const char* type;
        std::vector<std::pair<const char*, const char*>> lines;
    };
    const Case cases[] = {
        {"Label",
         {{"labeltext", "Cutoff"},
          {"metaDisplay", "yes"},
          {"hasShadow", "yes"},
          {"clickThrough", "yes"},
          {"fitTextToRect", "yes"},
          {"displayTextSize", "14"},
          {"labelTextAlignment", "2"}}},
        {"TextInput",
         {{"labeltext", "typed"}, {"fitTextToRect", "yes"}, {"empty string replace", "none"}}},
        {"Header",
         {{"labeltext", "Filter"}, {"displayTextSize", "14"}, {"labelTextAlignment", "0"}}},
        {"Display",
         {{"iterate", "yes"},
          {"invisibleDefault", "yes"},
          {"forceDrag", "yes"},
          {"normedMouseTravel", "40"},
          {"displayTextSize", "14"},
          {"clientpane", "Main"}}},
        {"ValueDisplay", {{"Decimal Places", "3"}, {"displayTextSize", "14"}}},
        {"InfoDisplay", {{"infodisplaytype", "3"}, {"channel", "1"}}},
        {"LayerSelector",
         {{"skipselected", "yes"},
          {"vertical", "yes"},
          {"scrolling", "yes"},
          {"throughMidiLearn", "yes"},
          {"clientpane", "Main"}}},
        {"KeyboardV2", {{"controlMode", "0"}, {"RelHeightSeparation", "0.5"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        AM_ViewControl* original = place(c.type, "10 10 120 80");
        ASSERT_NE(original, nullptr);
        const std::string plain = ownLines(*original);
        for (const auto& [name, value] : c.lines)
            original->setProperty(name, 0, value);
        ASSERT_NE(ownLines(*original), plain);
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
                const std::string before = written() + sound();
                menus().choices.assign(1, shown.texts[i]);
                now->beginDrag(at, 2);
                now->endDrag(at, 2);
                menus().choices.clear();
                const std::string after = written() + sound();
                if (after == before)
                    continue;
                ASSERT_TRUE(viewMan().canUndo()) << "a change with no undo step";
                viewMan().undo();
                EXPECT_EQ(written() + sound(), before);
                viewMan().redo();
                EXPECT_EQ(written() + sound(), after);
            }
        }
}

// The text controls' "+" and "-" in the skin editor step the font size, a
// step of the history as the menu's sizes are, once the run of the key ends.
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
        viewMan().endKeyStep();
        const std::string after = written();
        ASSERT_NE(after, before);
        ASSERT_TRUE(viewMan().canUndo());
        viewMan().undo();
        EXPECT_EQ(written(), before);
        viewMan().redo();
        EXPECT_EQ(written(), after);
    }
}

// Bound to a published selector of the product's engine, the controls that
// edit their value send the host begin, perform and end for that parameter
// only, each gesture is one step that undo takes back, and a value the host
// sets shows at the next tick.
TEST_F(SweepTexts, ABoundSelectorEditsItsParameterInGesturesThatUndoTakesBack)
{
    AM_ViewMan& v = viewMan();
    const int32_t mode = engine->findParameterID("VCC", "Mode");
    ParamInfo* info = provider().getParamInfo(mode, false);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->flags & AM_ParamFlag::kPublished, 0u);
    const std::string published = std::to_string(engine->getPublishedIndex(mode));
    for (const char* type : {"Display", "LayerSelector"})
    {
        SCOPED_TRACE(type);
        AM_ViewControl* c = placeShown(type, "20 20 200 60");
        ASSERT_NE(c, nullptr);
        c->connectParameterPort(0, info);
        const std::vector<std::pair<const char*, std::function<void()>>> gestures = {
            {"click",
             [&]
             {
                 AM_Point at{150, 40};
                 v.handleMouseDown(at, 0);
                 v.handleMouseUp(at);
             }},
            {"value chosen from the menu",
             [&]
             {
                 AM_Point at{150, 40};
                 menus().menus.clear();
                 v.handleMouseDown(at, 0);
                 v.handleMouseUp(at);
                 if (menus().menus.empty())
                     return;
                 const qxr_test::MenuViewMan::Shown shown = menus().lastMenu();
                 for (size_t i = 1; i < shown.entries.size(); ++i)
                     if ((shown.entries[i].command & 0xFFFF) == kValueEntry &&
                         (shown.entries[i].flags & AM_Menu::Flag::kChecked) == 0)
                     {
                         menus().choices.assign(1, shown.texts[i]);
                         break;
                     }
                 v.handleMouseDown(at, 0);
                 v.handleMouseUp(at);
                 menus().choices.clear();
             }},
            {"drag",
             [&]
             {
                 AM_Point at{60, 50};
                 v.handleMouseDown(at, 0);
                 v.handleMouseDrag({60, 10});
                 v.handleMouseDrag({61, -30});
                 v.handleMouseUp({61, -30});
             }},
            {"wheel",
             [&]
             {
                 v.handleMouseWheel({60, 40}, 0, 1.0f);
                 v.handleMouseWheel({60, 40}, 0, 1.0f);
                 v.handleMouseHover({590, 390});
             }},
            {"double click",
             [&]
             {
                 AM_Point at{100, 40};
                 v.handleMouseDown(at, 0);
                 v.handleMouseUp(at);
                 v.handleDoubleClick(at, 0);
                 v.handleMouseUp(at);
             }},
        };
        for (const auto& [name, gesture] : gestures)
        {
            SCOPED_TRACE(name);
            v.flushUndoHistory();
            host.calls.clear();
            host.performed.clear();
            const float before = engine->getParameterValue(mode, false);
            gesture();
            for (const std::string& call : host.calls)
                EXPECT_EQ(call.substr(call.find(' ') + 1, published.size()), published) << call;
            EXPECT_EQ(host.count("beginEdit"), host.count("endEdit"));
            for (const double n : host.performed)
                EXPECT_TRUE(n >= 0.0 && n <= 1.0) << n;
            const float after = engine->getParameterValue(mode, false);
            if (after == before)
                continue;
            EXPECT_GE(host.count("beginEdit"), 1u);
            ASSERT_TRUE(v.canUndo());
            v.undo();
            EXPECT_EQ(engine->getParameterValue(mode, false), before);
            v.redo();
            EXPECT_EQ(engine->getParameterValue(mode, false), after);
        }
        // The host's value.
        for (const float value : {2.0f, 0.0f, 3.0f})
        {
            engine->setParameterValue(mode, value, false);
            provider().extern_setParameter(mode, &value, false);
            c->timer();
            EXPECT_EQ(c->getValue(0), value);
        }
        c->connectParameterPort(0, nullptr);
    }
}

// A selector display at the first or last entry of its list: a wheel notch
// past it sends the host nothing and makes no step.
TEST_F(SweepTexts, AWheelNotchPastTheEndOfASelectorsListIsNoEditForTheHost)
{
    const int32_t mode = engine->findParameterID("VCC", "Mode");
    AM_ViewControl* c = placeShown("Display", "20 20 200 60");
    ASSERT_NE(c, nullptr);
    c->connectParameterPort(0, provider().getParamInfo(mode, false));
    expectAWheelNotchPastAnEndIsNoEdit(*c, 0, {60, 40});
}

// At the editor's smallest and largest scales, a press where a cell or key
// is drawn (its place in the skin times the scale) reaches that cell or key.
TEST_F(SweepTexts, APressWhereACellIsDrawnReachesItAtEveryScale)
{
    AM_ViewMan& v = viewMan();
    float scale = 1.0f;
    const auto pressAt = [&](float x, float y)
    {
        AM_Point window{x * scale, y * scale};
        v.handleMouseDown(window, 0);
        v.handleMouseUp(window);
    };
    const float scales[] = {0.7f, 2.0f};
    // Each control in a pane of its own, over the earlier ones.
    const int32_t mode = engine->findParameterID("VCC", "Mode");
    AM_ViewControl* selector = placeShown("LayerSelector", "20 20 200 60");
    ASSERT_NE(selector, nullptr);
    selector->connectParameterPort(0, provider().getParamInfo(mode, false));
    const float cells = selector->getMaxValue(0) - selector->getMinValue(0) + 1.0f;
    ASSERT_GE(cells, 3.0f);
    for (const float s : scales)
    {
        SCOPED_TRACE(s);
        v.setScale(scale = s);
        // The middle of the third cell, then of the first.
        pressAt(20 + 200 / cells * 2.5f, 50);
        EXPECT_EQ(engine->getParameterValue(mode, false), 2.0f);
        pressAt(20 + 200 / cells * 0.5f, 50);
        EXPECT_EQ(engine->getParameterValue(mode, false), 0.0f);
    }
    v.setScale(scale = 1.0f);
    const int32_t note = engine->findParameterID("VCC", "RNote");
    AM_ViewControl* keys = placeShown("Keyboard", "20 100 360 100");
    ASSERT_NE(keys, nullptr);
    keys->connectParameterPort(AM_View_Keyboard::kInternalKeyPort,
                               provider().getParamInfo(note, false));
    keys->connectParameterPort(
        AM_View_Keyboard::kInternalVelPort,
        provider().getParamInfo(engine->findParameterID("VCC", "RVel"), false));
    for (const float s : scales)
    {
        SCOPED_TRACE(s);
        v.setScale(scale = s);
        // Ten pixels a white key: the third white key (E, note 40), then
        // the first key of the next octave (C, note 48).
        pressAt(20 + 25, 190);
        EXPECT_EQ(engine->getParameterValue(note, false), 40.0f);
        pressAt(20 + 75, 190);
        EXPECT_EQ(engine->getParameterValue(note, false), 48.0f);
    }
    v.setScale(1.0f);
}

// A module's name typed into a label outside the skin editor is an edit of
// the sound: one step that undo takes back and redo gives again.
TEST_F(SweepTexts, AModuleNameTypedIntoALabelIsUndone)
{
    const ParamInfo* name = nullptr;
    for (int32_t i = 0; i < engine->getNumParameters(false) && !name; ++i)
    {
        const ParamInfo* info = engine->getParamInfo(i, false);
        if (info && info->type == AM_ParamType::kTextBlock &&
            std::strcmp(info->shortName, "Label") == 0)
            name = info;
    }
    ASSERT_NE(name, nullptr);
    const auto id = static_cast<int32_t>(name->ParamID);
    const auto text = [&]
    { return std::string(static_cast<const char*>(engine->getParameterValueComplex(id))); };
    AM_ViewControl* c = placeShown("Label", "20 20 200 60");
    ASSERT_NE(c, nullptr);
    c->connectParameterPort(0, provider().getParamInfo(id, false));
    const std::string before = text();
    viewMan().flushUndoHistory();
    c->mouseDoubleClick({60, 40}, 0);
    ASSERT_EQ(viewMan().getTextInputTarget(), c);
    std::strcpy(viewMan().getTextInputBuffer(), "Pluck");
    viewMan().abortTextInput(false);
    ASSERT_EQ(text(), "Pluck");
    ASSERT_TRUE(viewMan().canUndo());
    viewMan().undo();
    EXPECT_EQ(text(), before);
    viewMan().redo();
    EXPECT_EQ(text(), "Pluck");
}

// Bound to the product's engine, the controls that send values send the
// engine and the host only values inside their range at degenerate sizes
// too, wherever they are pressed.
TEST_F(SweepTexts, DegenerateSizesSendTheHostOnlyValuesInTheirRange)
{
    const auto bound = [&](const char* module, const char* name)
    { return provider().getParamInfo(engine->findParameterID(module, name), false); };
    for (const char* type : {"Display", "LayerSelector", "Keyboard", "KeyboardV2"})
        for (const char* bounds : kDegenerateBounds)
        {
            SCOPED_TRACE(std::string(type) + " " + bounds);
            AM_ViewControl* c = placeShown(type, bounds);
            ASSERT_NE(c, nullptr);
            if (std::strncmp(type, "Keyboard", 8) == 0)
            {
                c->connectParameterPort(AM_View_Keyboard::kInternalKeyPort, bound("VCC", "RNote"));
                c->connectParameterPort(AM_View_Keyboard::kInternalVelPort, bound("VCC", "RVel"));
            }
            else
                c->connectParameterPort(0, bound("VCC", "Mode"));
            host.calls.clear();
            host.performed.clear();
            qxr_test::TestContext target(200, 160);
            c->draw(&target);
            for (const AM_Point at :
                 {AM_Point{11, 11}, AM_Point{6, 300}, AM_Point{45, 45}, AM_Point{-500, -500}})
            {
                c->beginDrag(at, 0);
                c->dragTo({at.x + 20, at.y - 9}, 0);
                c->dragTo({at.x - 3000, at.y + 4000}, 0);
                c->endDrag({at.x - 3000, at.y + 4000}, 0);
                c->mouseDoubleClick(at, 0);
                c->mouseUp(at, 0);
            }
            c->mouseWheel(3, 0);
            c->mouseWheel(-3, 0);
            viewMan().endInputOnClose();
            for (const double n : host.performed)
                EXPECT_TRUE(n >= 0.0 && n <= 1.0) << n;
            EXPECT_EQ(host.count("beginEdit"), host.count("endEdit"));
            for (int32_t port = 0; port < c->getPortCount(); ++port)
                if (const ParamInfo* info = c->getParamInfo(port); info && !info->isDataBlock())
                {
                    const float v =
                        engine->getParameterValue(static_cast<int32_t>(info->ParamID), false);
                    EXPECT_TRUE(v >= info->minValue && v <= info->maxValue) << info->shortName;
                }
            // A parameter takes a few controls only.
            for (int32_t port = 0; port < c->getPortCount(); ++port)
                c->connectParameterPort(port, nullptr);
        }
}

} // namespace
