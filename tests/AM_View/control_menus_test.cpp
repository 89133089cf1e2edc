// The control base's menus: the skin editor's control menu over a fake
// engine (parameter menus by port and module, the layer mask, front and
// back, creating children, listeners), and the normal popup's MIDI-learn,
// lock, wheel-raster and "assign to" entries over the product's engine.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControlMenuCommands.h"
#include "AM_View/FakeProvider.h"
#include "AM_View/GraphicsTestSupport.h"
#include "AM_View/MenuViewMan.h"
#include "AM_View/SkinEditorRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qxr_test
{
namespace
{

// A control with one value port.
class OnePort : public AM_ViewControl
{
public:
    OnePort(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        // The 1 takes only the first row of kKnobPorts, the port that the menus show as "value".
        setupColoursAndGraphics(0, 1, kKnobPorts, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "OnePort"; }
};

// The skin editor over a fake engine of the test's modules: a pane under
// the root view, in edit mode, with knobs added by the test.
class FakeSkinEditor : public ::testing::Test
{
protected:
    // beforeDelete() has to run while the view manager is still whole, so it comes before the
    // reset. The check covers a test that ends before open() has made one.
    void TearDown() override
    {
        if (viewMan)
            viewMan->beforeDelete();
        viewMan.reset();
    }
    // Modules "M0" ... with one float parameter "P" each and, in "M0", an
    // internal one that menus never offer.
    void open(int32_t modules)
    {
        // Tests may add modules of their own before open(), so M0 need not have index 0. Its real
        // index is kept here for the internal parameter.
        int32_t first = -1;
        for (int32_t m = 0; m < modules; ++m)
        {
            const int32_t module = provider.addModule(("M" + std::to_string(m)).c_str());
            first = first < 0 ? module : first;
            provider.addParameter(module, "P", AM_ParamType::kFloat, 0, 1, 0, "Param");
        }
        // Added after the loop, so the "P" parameters of neighbouring modules follow each other
        // without a gap. The clone test relies on this when it counts parameter numbers.
        provider.addParameter(first, "Hid", AM_ParamType::kFloat, 0, 1, 0, "Hidden")
            .withFlags(AM_ParamFlag::kInternal);
        viewMan = std::make_unique<MenuViewMan>(&provider);
        viewMan->registerControls();
        viewMan->setUpTopControl({0, 0, 800, 600});
        pane = new TestPane(viewMan.get(), {0, 0, 400, 300});
        viewMan->getRootView()->addChild(pane, kAllLayers, false);
        viewMan->getEditRoot()->showForLayer(true, kAllLayers, false);
        viewMan->setEditMode(true);
        // The chosen module is static and outlives a test, so it is reset here; otherwise the
        // previous test would decide which module the menu lists.
        AM_ViewControl::setMenuModule(0);
    }
    // Needs open() first, as the knob goes into the pane made there. The view manager entered edit
    // mode before this knob existed, so the knob is switched over by itself.
    TestKnob& knob(const AM_Rect& rect)
    {
        auto* k = new TestKnob(viewMan.get(), rect);
        pane->addChild(k, kAllLayers, false);
        k->setEditMode(true);
        return *k;
    }
    const MenuViewMan::Shown& menuOf(AM_ViewControl& control)
    {
        // No choice is queued, so the menu is only shown and recorded. The reference is to the
        // latest record and has to be read before another menu opens.
        control.buildContextMenu({}, true);
        return viewMan->lastMenu();
    }
    void choose(AM_ViewControl& control, const std::string& text)
    {
        // The queued text is picked when the menu opens in the next line, and its command runs
        // within that call.
        viewMan->choices.push_back(text);
        control.buildContextMenu({10, 10}, true);
    }
    // The texts of the entries that a submenu holds.
    static std::vector<std::string> entriesOf(const MenuViewMan::Shown& menu,
                                              const std::string& subMenu)
    {
        const int32_t at = menu.find(subMenu);
        std::vector<std::string> texts;
        if (at < 0)
            return texts;
        // A submenu entry holds its menu's number in command, and the entries inside carry the
        // same number in the masked bits of their flags: a submenu with command 3 owns the entries
        // whose masked flags are 3. A submenu that is missing gives the same empty list as one
        // without entries.
        const int32_t id = menu.entries[static_cast<size_t>(at)].command;
        for (size_t i = 1; i < menu.entries.size(); ++i)
            if (static_cast<int32_t>(menu.entries[i].flags & AM_MenuEntry::kMenuMask) == id)
                texts.push_back(menu.texts[i]);
        return texts;
    }

    // The provider is declared before the view manager, which holds a pointer to it. Members are
    // destroyed in reverse order, so the provider outlives its user.
    FakeProvider provider;
    std::unique_ptr<MenuViewMan> viewMan;
    TestPane* pane = nullptr;
};

TEST_F(FakeSkinEditor, ParametersAreListedPerModuleOnlyBelowAHundredAndOneCombinations)
{
    // 60 modules times the knob's two ports make 120 combinations, which is above the limit of
    // 100.
    open(60);
    TestKnob& k = knob({10, 10, 40, 40});
    // Two ports: 120 combinations, so one module at a time.
    const MenuViewMan::Shown& few = menuOf(k);
    const std::vector<std::string> parameters = entriesOf(few, "Parameters");
    EXPECT_EQ(parameters,
              (std::vector<std::string>{"Module: M0", "value", "second", "Select Module"}));
    // M0 is the listed module and also the one with the internal parameter, so this is where
    // "Hidden" would turn up.
    EXPECT_EQ(entriesOf(few, "value"), (std::vector<std::string>{"Param"}))
        << "the internal parameter is never offered";
    EXPECT_EQ(entriesOf(few, "Select Module").size(), 60u);
    EXPECT_NE(few.flagsOf("M0") & AM_Menu::Flag::kChecked, 0u);

    // A stored module index out of range falls back to the first module.
    AM_ViewControl::setMenuModule(75);
    // The valid indices are 0 to 59. The stored 75 is corrected when the menu is built, so the
    // menu has to be opened before the value is read.
    menuOf(k);
    EXPECT_EQ(AM_ViewControl::getMenuModule(), 0);

    // Choosing a module under "Select Module" lists that module's parameter,
    // which binds the port when chosen.
    choose(k, "M7");
    EXPECT_EQ(AM_ViewControl::getMenuModule(), 7);
    const MenuViewMan::Shown& seventh = menuOf(k);
    EXPECT_TRUE(seventh.has("Module: M7"));
    // Both ports list a "Param"; the search returns the first, which stands under "value" and
    // therefore binds port 0.
    const int32_t at = seventh.find("Param");
    ASSERT_GT(at, 0);
    const AM_MenuEntry entry = seventh.entries[static_cast<size_t>(at)];
    k.handleMenuCommand({}, AM_MenuType_EditMenu, at, &entry);
    ASSERT_NE(k.getParamInfo(0), nullptr);
    EXPECT_EQ(k.getParamInfo(0)->moduleIndex, 7);
    EXPECT_NE(menuOf(k).flagsOf("Param") & AM_Menu::Flag::kChecked, 0u) << "the current one";
}

TEST_F(FakeSkinEditor, FewCombinationsGiveEveryModuleItsOwnSubmenuPerPort)
{
    // 40 modules times one port stay below the limit, so the step of selecting a module first is
    // left out.
    open(40);
    // A control of one port: 40 combinations.
    auto* single = new OnePort(viewMan.get(), {10, 10, 40, 40});
    pane->addChild(single, kAllLayers, false);
    const MenuViewMan::Shown& menu = menuOf(*single);
    EXPECT_EQ(entriesOf(menu, "Parameters"), (std::vector<std::string>{"value"}));
    EXPECT_EQ(entriesOf(menu, "value").size(), 40u);
    EXPECT_EQ(entriesOf(menu, "M39"), (std::vector<std::string>{"Param"}));
    EXPECT_FALSE(menu.has("Select Module"));
}

TEST_F(FakeSkinEditor, TheLayerMaskKeepsItsLastBitAndAllLayersSetsEveryBit)
{
    open(1);
    TestKnob& k = knob({10, 10, 40, 40});
    // 0x5 is binary 101, so layers 1 and 3 are set: layer n is bit n - 1.
    k.setLayerMask(0x5);
    const MenuViewMan::Shown& menu = menuOf(k);
    EXPECT_EQ(entriesOf(menu, "LayerMask").size(), 34u) << "32 bits, a separator, all layers";
    EXPECT_NE(menu.flagsOf("Layer 1") & AM_Menu::Flag::kChecked, 0u);
    EXPECT_EQ(menu.flagsOf("Layer 2") & AM_Menu::Flag::kChecked, 0u);
    // Choosing a layer flips its bit: 0x5 without bit 0 is 0x4. Layer 3 is then the last one left,
    // and clearing it would give a mask of 0, which the next choice shows to be refused.
    choose(k, "Layer 1");
    EXPECT_EQ(k.getLayerMask(), 0x4u);
    choose(k, "Layer 3");
    EXPECT_EQ(k.getLayerMask(), 0x4u) << "unchecking the last bit leaves it set";
    // Bit 31 is added to 0x4, giving 0x80000004, so the highest layer must not be lost to signed
    // arithmetic.
    choose(k, "Layer 32");
    EXPECT_EQ(k.getLayerMask(), 0x80000004u);
    choose(k, "all layers");
    EXPECT_EQ(k.getLayerMask(), kAllLayers);
}

TEST_F(FakeSkinEditor, FrontAndBackMoveAControlToTheEndsOfItsSiblings)
{
    open(1);
    TestKnob& a = knob({10, 10, 40, 40});
    TestKnob& b = knob({60, 10, 40, 40});
    TestKnob& c = knob({110, 10, 40, 40});
    a.setName("a");
    b.setName("b");
    c.setName("c");
    // Follows the sibling chain from the first child, which lies at the back, to the last, which
    // lies in front.
    const auto order = [&]
    {
        std::string names;
        for (AM_ViewControl* k = pane->getFirstChildControl(); k; k = k->getNextControl())
            names += k->getName();
        return names;
    };
    choose(a, "bring to front");
    EXPECT_EQ(order(), "bca") << "painted last, hit first";
    choose(a, "send to back");
    EXPECT_EQ(order(), "abc");
    choose(c, "send to back");
    EXPECT_EQ(order(), "cab");
    EXPECT_EQ(pane->getFirstChildControl(), &c);
}

TEST_F(FakeSkinEditor, TheEditingEntriesLockRenameAndSelectChildren)
{
    open(1);
    TestKnob& k = knob({10, 10, 40, 40});
    const MenuViewMan::Shown& plain = menuOf(k);
    EXPECT_TRUE(plain.has("locked"));
    EXPECT_TRUE(plain.has("Rename Control"));
    EXPECT_FALSE(plain.has("Select Children")) << "no children";
    EXPECT_FALSE(plain.has("create control")) << "no container";
    EXPECT_FALSE(plain.has("size to fit")) << "no graphic";
    choose(k, "locked");
    EXPECT_NE(k.getStateFlags() & AM_ControlState::kLocked, 0u);
    EXPECT_NE(menuOf(k).flagsOf("locked") & AM_Menu::Flag::kChecked, 0u);
    // This flag hides the entry even though the control is still locked, so a menu cannot be used
    // to unlock such a control.
    k.setStateFlags(k.getStateFlags() | AM_ControlState::kNoLockEntry);
    EXPECT_FALSE(menuOf(k).has("locked"));

    k.setStateFlags(k.getStateFlags() &
                    ~(AM_ControlState::kLocked | AM_ControlState::kNoLockEntry));
    // The pane now has two children, which the selection below has to return in the order they
    // were added.
    knob({60, 10, 40, 40}).setName("second");
    pane->setEditMode(true);
    const MenuViewMan::Shown& container = menuOf(*pane);
    EXPECT_TRUE(container.has("create control"));
    EXPECT_TRUE(container.has("reassign children"));
    choose(*pane, "Select Children");
    EXPECT_EQ(viewMan->getFirstSelected(), &k);
    ASSERT_NE(k.getNextSelected(), nullptr);
    EXPECT_STREQ(k.getNextSelected()->getName(), "second");

    // A new child of a registered type where the menu was opened.
    AM_ControlTypeRecord type;
    std::snprintf(type.name, sizeof type.name, "TestKnob");
    type.defaultWidth = 30;
    type.defaultHeight = 20;
    type.factory = &TestKnob::create;
    // The registrar is shared by the whole process and the type is not taken out again here, so it
    // stays known to tests that run later.
    AM_View_ControlsRegistrar::instance().registerType(type, sizeof(TestKnob));
    // The pane is moved away from the origin, so a mix-up of the pane's coordinates with its
    // parent's would show in the new control's position.
    pane->moveBy(5, 5, false, false);
    const MenuViewMan::Shown& types = menuOf(*pane);
    const int32_t at = types.find("TestKnob");
    ASSERT_GT(at, 0);
    const AM_MenuEntry create = types.entries[static_cast<size_t>(at)];
    EXPECT_TRUE(pane->handleMenuCommand({10, 10}, AM_MenuType_EditMenu, at, &create));
    // The two knobs come first and the new control is appended behind them, so it is the third
    // child.
    AM_ViewControl* made = pane->getFirstChildControl()->getNextControl()->getNextControl();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "TestKnob");
    EXPECT_EQ(*made->getRect(), (AM_Rect{10, 10, 30, 20})) << "at the menu's point";
    EXPECT_NE(made->getStateFlags() & AM_ControlState::kEditMode, 0u);
}

TEST_F(FakeSkinEditor, AssignToListsTheMetaParametersAndTicksTheAssignedOne)
{
    // The meta parameter and its columns have to exist before open() builds the view manager over
    // the provider.
    const int32_t core = provider.addModule("PCore");
    provider.addParameter(core, "Meta1", AM_ParamType::kMeta, 0, 1, 0, "Macro One");
    for (const char* column : {"MT11", "MT12"})
        provider.addParameter(core, column, AM_ParamType::kInteger, -1, 65535, -1);
    open(2);
    ParamInfo* depth = provider.getParamInfo(provider.id("M1", "P"), false);
    // The parameter is made learnable before it is connected; the test after this one keeps the
    // same setup and leaves out only the meta parameters.
    depth->flags |= AM_ParamFlag::kLearnable;
    TestKnob& k = knob({10, 10, 40, 40});
    k.connectParameterPort(0, depth);
    const auto popup = [&]() -> const MenuViewMan::Shown&
    {
        viewMan->beginMenu(&k, {}, AM_MenuType_ControlMenu);
        k.buildAssignMenu(0);
        viewMan->showMenu(&k, AM_MenuType_ControlMenu);
        return viewMan->lastMenu();
    };
    const MenuViewMan::Shown& menu = popup();
    EXPECT_EQ(entriesOf(menu, "assign to"), (std::vector<std::string>{"Macro One"}));
    EXPECT_EQ(menu.flagsOf("Macro One") & AM_Menu::Flag::kChecked, 0u);
    const int32_t at = menu.find("Macro One");
    const AM_MenuEntry entry = menu.entries[static_cast<size_t>(at)];
    EXPECT_TRUE(k.handleMenuCommand({}, AM_MenuType_ControlMenu, at, &entry));
    // The assignment is stored as a number: the column takes the ID of the assigned parameter as a
    // float. The tick in the next popup is worked out from it.
    EXPECT_EQ(provider.value("PCore", "MT11"), static_cast<float>(depth->ParamID));
    EXPECT_NE(popup().flagsOf("Macro One") & AM_Menu::Flag::kChecked, 0u);

    k.connectParameterPort(0, provider.getParamInfo(provider.id("PCore", "MT11"), false));
    EXPECT_FALSE(popup().has("assign to")) << "an integer port is not assignable";
}

// An engine without meta parameters (as the product's) offers no "assign
// to": the submenu would open empty.
TEST_F(FakeSkinEditor, AssignToIsLeftOutWithoutMetaParameters)
{
    // M1's parameter is learnable and connected as in the test above, so the lack of PCore is the
    // only reason for the entry to be missing.
    open(2);
    ParamInfo* depth = provider.getParamInfo(provider.id("M1", "P"), false);
    depth->flags |= AM_ParamFlag::kLearnable;
    TestKnob& k = knob({10, 10, 40, 40});
    k.connectParameterPort(0, depth);
    viewMan->beginMenu(&k, {}, AM_MenuType_ControlMenu);
    k.buildAssignMenu(0);
    viewMan->showMenu(&k, AM_MenuType_ControlMenu);
    EXPECT_FALSE(viewMan->lastMenu().has("assign to"));
}

TEST_F(FakeSkinEditor, ColoursAndGraphicsAreOfferedPerSlotAndAGraphicSizesTheControl)
{
    open(1);
    viewMan->addColour(new AM_Colour(viewMan.get(), "red", 0xFF0000FF));
    // A colour whose name begins with "default" is listed in the slot's "default" submenu, while
    // "red" goes directly into the slot's menu.
    viewMan->addColour(new AM_Colour(viewMan.get(), "defaultGrey", 0x808080FF));
    auto* face = new RecordingGraphic(viewMan.get(), "face");
    viewMan->addGraphic(face);
    TestKnob& k = knob({10, 10, 40, 40});
    const MenuViewMan::Shown& menu = menuOf(k);
    EXPECT_EQ(entriesOf(menu, "Colours"), (std::vector<std::string>{"Background", "Text"}));
    const std::vector<std::string> background = entriesOf(menu, "Background");
    ASSERT_GE(background.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(background.begin(), background.begin() + 3),
              (std::vector<std::string>{"standard", "default", "none"}));
    EXPECT_NE(std::find(background.begin(), background.end(), "red"), background.end())
        << "saved colours of other names in the slot's own menu";
    EXPECT_EQ(entriesOf(menu, "default"), (std::vector<std::string>{"defaultGrey"}));
    EXPECT_TRUE(entriesOf(menu, "Knob").size() >= 2u) << "none and the skin's graphics";

    // Every colour slot offers "red"; the queued text picks the first, which belongs to
    // "Background", and so slot 0 changes.
    choose(k, "red");
    ASSERT_NE(k.getColour(0), nullptr);
    EXPECT_STREQ(k.getColour(0)->getName(), "red");
    choose(k, "face");
    EXPECT_EQ(k.getGraphic(0), face);

    const MenuViewMan::Shown& fit = menuOf(k);
    EXPECT_EQ(entriesOf(fit, "size to fit"), (std::vector<std::string>{"face"}));
    // The last "face" is the one under "size to fit" (the graphic slot's
    // menu comes first).
    size_t last = 0;
    for (size_t i = 1; i < fit.texts.size(); ++i)
        last = fit.texts[i] == "face" ? i : last;
    ASSERT_GT(last, static_cast<size_t>(fit.find("size to fit")));
    const AM_MenuEntry entry = fit.entries[last];
    // The handler returns false here although it resizes the control; the new width and height are
    // the proof that it ran.
    EXPECT_FALSE(k.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry));
    EXPECT_EQ(k.getRect()->w, face->getWidth());
    EXPECT_EQ(k.getRect()->h, face->getHeight());
    viewMan->undo();
    EXPECT_EQ(*k.getRect(), (AM_Rect{10, 10, 40, 40})) << "one undo step: \"size to fit\"";
}

TEST_F(FakeSkinEditor, CloneModesBindByNumberOrByNameInTheNextModule)
{
    open(6);
    TestKnob& source = knob({10, 10, 40, 40});
    // The source is bound in M3 of M0 to M5, which leaves two modules above it for the modes that
    // count upwards.
    source.connectParameterPort(0, provider.getParamInfo(provider.id("M3", "P"), false));
    struct Case
    {
        uint32_t mode;
        const char* module; // of the copy's parameter; null: unbound
    };
    // Mode 0 leaves the copy unbound. Modes 1 and 2 move on by that many parameter numbers, and
    // with one "P" per module this leads from M3 to M4 and M5. Mode 17 is 16 + 1 and reaches the
    // parameter of the same name one module further, again M4.
    for (const Case& c : {Case{0, nullptr}, Case{1, "M4"}, Case{2, "M5"}, Case{17, "M4"}})
    {
        viewMan->setCloneMode(c.mode);
        AM_ViewControl* copy = source.clone(false, nullptr, 50, 0);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getPrototype(), &source);
        const ParamInfo* bound = copy->getParamInfo(0);
        if (!c.module)
            EXPECT_EQ(bound, nullptr) << c.mode;
        else
        {
            ASSERT_NE(bound, nullptr) << c.mode;
            EXPECT_EQ(bound->ParamID, static_cast<uint32_t>(provider.id(c.module, "P"))) << c.mode;
        }
    }

    // A child whose type cannot be copied is reported; the copy stays.
    source.addChild(new TestPane(viewMan.get(), {12, 12, 5, 5}), kAllLayers, false);
    qxr_test::LogCapture log;
    // A failed child does not fail the whole clone: the copy of the parent is still returned, and
    // the log line names the parent and not the child.
    EXPECT_NE(source.clone(false, nullptr, 0, 60), nullptr);
    EXPECT_NE(log.text().find(std::string("ERROR: couldn't clone child of ") + source.getName()),
              std::string::npos);
}

TEST_F(FakeSkinEditor, OutsideEditModeTheMenuHasOnlyItsTitle)
{
    open(1);
    TestKnob& k = knob({10, 10, 40, 40});
    // Switched off after the knob was set up for editing, so the same control that had a full menu
    // before is now left with only its title.
    viewMan->setEditMode(false);
    EXPECT_EQ(menuOf(k).texts.size(), 2u) << "the main menu and the title";
}

} // namespace
} // namespace qxr_test
