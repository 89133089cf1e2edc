// The default skin's value menus over the product's engine, as a musician
// opens them: the popup's loop holds the editor's tick, so whatever the
// press changed (the header naming the control and its value) must be on
// the window before the popup shows.
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/ControlsRig.h"
#include "ObjectLibrary/MidiAssignMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A popup that closes without a choice (or with the entry asked for) and
// notes, as it opens, what the editor still has to paint, what the header
// names and the texts of its entries.
class PaintProbe : public AM_PopupMenuPresenter
{
public:
    int32_t choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point&) override
    {
        unpainted = 0;
        for (int32_t slot = 0; slot < AM_ViewMan::kDirtySlots; ++slot)
        {
            const AM_Rect& r = viewMan->getDirtySlot(slot);
            if (r.w * r.h >= 1.0f)
                ++unpainted;
        }
        const AM_ValueHint* hint = viewMan->getValueHint(0);
        named = hint ? std::string(hint->longName) + "=" + hint->valueText : std::string();
        ++opened;
        texts.clear();
        int32_t command = 0;
        for (const AM_PopupMenuItem& item : items)
            if (!item.separator)
            {
                if (static_cast<int32_t>(texts.size()) == choice)
                    command = item.command;
                texts.push_back(item.text);
            }
        return command;
    }
    int32_t choice = -1;            // the entry chosen (separators not counted), none below 0
    std::vector<std::string> texts; // the texts of the entries, no separators
    AM_ViewMan* viewMan = nullptr;
    int32_t unpainted = 0;
    int32_t opened = 0;
    std::string named;
};

class DefaultSkinMenus : public qxr_test::ControlsRig
{
protected:
    void SetUp() override
    {
        ControlsRig::SetUp();
        // The editor again, with the window's view manager, whose menus go
        // through a popup presenter.
        editors.clear();
        openAs<AM_AGG_ViewMan, AM_Base_View_Interface>();
        viewMan().countEditorInRecord();
        viewMan().setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        openDefaultSkin();
        viewMan().setEditMode(false);
        auto* windowed = dynamic_cast<AM_AGG_ViewMan*>(&viewMan());
        ASSERT_NE(windowed, nullptr);
        probe.viewMan = windowed;
        windowed->setMenuPresenter(&probe);
        for (int tick = 0; tick < 3; ++tick)
            viewMan().timer();
    }
    void click(const char* name)
    {
        auto* control =
            dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant(name));
        if (!control)
            throw std::runtime_error(std::string("no control ") + name);
        const AM_Rect r = *control->getRect();
        AM_Point at{std::round(r.x + r.w / 2), std::round(r.y + r.h / 2)};
        // The pointer comes over the control before it presses it.
        viewMan().handleMouseHover(at);
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseUp(at);
    }
    PaintProbe probe;
};

// The sequencer's Time and Gate/Trigger menus, opened one after the other
// as in the editor: each opens over a header that names it.
TEST_F(DefaultSkinMenus, AMenuOpensOverAPaintedHeaderThatNamesItsControl)
{
    const struct
    {
        const char* control;
        const char* named;
    } opened[] = {
        {"Seq1 Time", "Time=1/16"},
        {"Seq1 gate", "Gate/Trigger=gate"},
        {"Seq1 Time", "Time=1/16"},
        {"Seq1 Mul1", "Multiply1=1"},
    };
    int32_t count = 0;
    for (const auto& menu : opened)
    {
        click(menu.control);
        ASSERT_EQ(probe.opened, ++count) << menu.control << " opened no menu";
        EXPECT_EQ(probe.named, menu.named) << menu.control;
        EXPECT_EQ(probe.unpainted, 0)
            << menu.control << ": the popup opened over unpainted changes";
        viewMan().timer();
    }
}

} // namespace

namespace
{

// Every value of an oscillator's tuning menus is a mode the voice plays,
// and each is offered under its name: the last ones too ("Clocked" and
// "Multiply"), which the menus offered as bare numbers. Chosen, the value
// goes to the engine and the display and the header name it.
TEST_F(DefaultSkinMenus, TheTuningMenusOfAnOscillatorNameEveryValue)
{
    const struct
    {
        const char* control;
        const char* parameter;
        std::vector<std::string> names;
    } menus[] = {
        {"Osc1 TMode", "TuneModus", {"Semitone", "Overtone", "Undertone", "Hertz", "Clocked"}},
        {"Osc2 FineTy", "FineTuneType", {"Cents", "5 Hertz", "Beats", "Multiply"}},
    };
    for (const auto& menu : menus)
    {
        SCOPED_TRACE(menu.control);
        probe.choice = static_cast<int32_t>(menu.names.size()) - 1;
        click(menu.control);
        ASSERT_GE(probe.texts.size(), menu.names.size());
        EXPECT_EQ(std::vector<std::string>(probe.texts.begin(),
                                           probe.texts.begin() +
                                               static_cast<std::ptrdiff_t>(menu.names.size())),
                  menu.names);
        for (int tick = 0; tick < 3; ++tick)
            viewMan().timer();
        const std::string module(menu.control, std::strchr(menu.control, ' '));
        const auto last = static_cast<float>(menu.names.size() - 1);
        EXPECT_EQ(
            engine->getParameterValue(id(module.c_str(), menu.control + module.size() + 1), false),
            last);
        auto* display =
            dynamic_cast<AM_View_Display*>(viewMan().getRootView()->findDescendant(menu.control));
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->valueText(), menu.names.back());
        const AM_ValueHint* hint = viewMan().getValueHint(0);
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(std::string(hint->longName) + "=" + hint->valueText,
                  std::string(menu.parameter) + "=" + menu.names.back());
    }
}

} // namespace

namespace
{

// A display's context menu offers MIDI learn only for a parameter that may
// be learnt. The product hides the filter's high-pass mode and the second
// source of the invert stage from MIDI learn (the learn overlay and the
// assignment table leave them out), yet their displays' menus offered "MIDI
// learn", and choosing it bound the next controller to them.
TEST_F(DefaultSkinMenus, ADisplayOffersMidiLearnOnlyForALearnableParameter)
{
    constexpr uint32_t kRightButton = 2;
    const struct
    {
        const char* control;
        bool learnable;
    } displays[] = {
        {"Osc1 TMode", true},
        {"PhsIV FiltHP", false},
        {"PhsIV InvSrc2", false},
        {"PhsIV RecSrc1", true},
    };
    for (const auto& shown : displays)
    {
        SCOPED_TRACE(shown.control);
        auto* control =
            dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant(shown.control));
        ASSERT_NE(control, nullptr);
        const AM_Rect r = *control->getRect();
        AM_Point at{std::round(r.x + r.w / 2), std::round(r.y + r.h / 2)};
        const int32_t opened = probe.opened;
        viewMan().handleMouseHover(at);
        viewMan().handleMouseDown(at, kRightButton);
        viewMan().handleMouseUp(at);
        ASSERT_EQ(probe.opened, opened + 1) << "the context click opens the menu";
        const auto has = [&](const char* text)
        { return std::find(probe.texts.begin(), probe.texts.end(), text) != probe.texts.end(); };
        EXPECT_EQ(has("MIDI learn"), shown.learnable);
        EXPECT_TRUE(has("MIDI unlearn")) << "an assignment made elsewhere can still go";
        viewMan().timer();
    }

    // An assignment the high-pass mode got before (from the file, or from
    // this menu as it was) goes with "MIDI unlearn", its last entry.
    MidiAssignMap* map = engine->getMidiAssignMap();
    ASSERT_NE(map, nullptr);
    {
        std::lock_guard<AM_STD::SharedMutex> guard(map->getLock());
        MidiAssign& a = map->getAssigns()[0];
        a = MidiAssign{};
        a.channel = 1;
        a.controller = 30;
        a.paramID = id("PhsIV", "FiltHP");
        a.mode = MidiAssignMode::kNormal;
        a.controllerType = MidiControllerType::kContinuous7bit;
        map->setNumberOfMIDIassigns(1);
    }
    auto* highPass =
        dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant("PhsIV FiltHP"));
    const AM_Rect r = *highPass->getRect();
    AM_Point at{std::round(r.x + r.w / 2), std::round(r.y + r.h / 2)};
    probe.choice = 3; // "0", "1", "2", "MIDI unlearn"
    viewMan().handleMouseHover(at);
    viewMan().handleMouseDown(at, kRightButton);
    viewMan().handleMouseUp(at);
    ASSERT_EQ(probe.texts.back(), "MIDI unlearn");
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 0u);
}

} // namespace
