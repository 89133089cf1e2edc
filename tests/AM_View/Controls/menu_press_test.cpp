// The pads, dials and the rotary switch whose right press opens their menu,
// driven through the editor as a user does: the menu's release, or the
// release a later press sends for it when the popup took the pointer,
// changes no value.
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_KnobInt.h"
#include "AM_View/Controls/AM_View_RadiusDial.h"
#include "AM_View/Controls/AM_View_SnapshotDial.h"
#include "AM_View/Controls/AM_View_XY.h"
#include "AM_View/Controls/MenuRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr uint32_t kMenuButton = 2;

class MenuPresses : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        const int32_t module = provider.addModule("Pad");
        for (const char* name : {"X", "Y", "Angle", "Radius"})
            parameters.push_back(
                id(provider.addParameter(module, name, AM_ParamType::kFloat, 0, 100, 50)));
        parameters.push_back(
            id(provider.addParameter(module, "Snap", AM_ParamType::kFloat, 0, 8, 0)));
        parameters.push_back(
            id(provider.addParameter(module, "Wave", AM_ParamType::kInteger, 0, 4, 2)));
        openMenus();
    }
    template <typename T>
    T& bound(const AM_Rect& rect, std::vector<int32_t> ids)
    {
        T& control = add<T>(rect);
        control.setEditMode(false);
        for (size_t port = 0; port < ids.size(); ++port)
            control.connectParameterPort(static_cast<int32_t>(port),
                                         provider.getParamInfo(ids[port], false));
        return control;
    }
    std::vector<float> values() const
    {
        std::vector<float> v;
        for (int32_t parameter : parameters)
            v.push_back(provider.value(parameter));
        return v;
    }
    std::vector<int32_t> parameters;
};

TEST_F(MenuPresses, TheMenusPressAndItsReleaseLeaveTheValues)
{
    bound<AM_View_XY>({10, 10, 107, 107}, {parameters[0], parameters[1]});
    bound<AM_View_RadiusDial>({150, 10, 64, 64}, {parameters[2], parameters[3]});
    bound<AM_View_SnapshotDial>({10, 130, 129, 129}, {parameters[4]});
    bound<AM_View_KnobInt>({250, 10, 40, 40}, {parameters[5]}).setSteps(1, 10);
    struct Row
    {
        const char* control;
        AM_Point press, release;
    };
    // Each control is pressed with the primary button first, so that its
    // drag state is that of a finished drag, then at another point for its
    // menu, released lower down.
    for (const Row& row :
         {Row{"XY pad", {60, 60}, {30, 100}}, Row{"radius dial", {152, 12}, {152, 60}},
          Row{"snapshot dial", {74, 194}, {74, 250}}, Row{"rotary switch", {270, 30}, {270, 45}}})
    {
        AM_Point press = row.press;
        viewMan->handleMouseDown(press, 0);
        viewMan->handleMouseUp(row.press);
        const std::vector<float> before = values();

        press = {row.press.x + 4, row.press.y + 4};
        viewMan->handleMouseDown(press, kMenuButton);
        viewMan->handleMouseDrag(row.release);
        viewMan->handleMouseUp(row.release);
        EXPECT_EQ(values(), before) << row.control << ": the menu's release";

        press = {row.press.x + 4, row.press.y + 4};
        viewMan->handleMouseDown(press, kMenuButton);
        AM_Point elsewhere{390, 290};
        viewMan->handleMouseDown(elsewhere, 0);
        viewMan->handleMouseUp(elsewhere);
        EXPECT_EQ(values(), before) << row.control << ": the next press elsewhere";
    }
}

// The entry chosen in a rotary switch's menu is the value that stays: the
// wheel turned before the menu's release steps from it, and the release
// lower down changes nothing.
TEST_F(MenuPresses, ARotarySwitchKeepsTheEntryChosenInItsMenu)
{
    const int32_t wave = parameters[5];
    provider.setValueNames(wave, {"Saw", "Square", "Pulse", "Sine", "Noise"});
    bound<AM_View_KnobInt>({250, 10, 40, 40}, {wave}).setSteps(1, 10);
    AM_Point press{270, 30};
    viewMan->handleMouseDown(press, 0);
    viewMan->handleMouseUp({270, 30});

    menus().choices.push_back("Saw");
    press = {274, 34};
    viewMan->handleMouseDown(press, kMenuButton);
    ASSERT_FLOAT_EQ(provider.value(wave), 0.0f) << "the entry chosen";
    viewMan->handleMouseWheel({274, 34}, 0, 1);
    EXPECT_FLOAT_EQ(provider.value(wave), 1.0f) << "one step from the entry chosen";
    viewMan->handleMouseDrag({270, 45});
    viewMan->handleMouseUp({270, 45});
    EXPECT_FLOAT_EQ(provider.value(wave), 1.0f);
}

} // namespace
