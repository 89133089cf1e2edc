// The preset saver over a fake engine: its modes, what it draws, the patch
// saver's format menu (the NKS formats hidden, the chosen entry's own value
// applied) and tag pane entries, the module menu with copy and paste
// between modules of one type, the browser it opens on its module, and the
// drops of preset files it takes or refuses.
#include "AM_View/AM_View_PresetManager.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/Controls/AM_View_PresetSaver.h"
#include "AM_View/Controls/MenuRig.h"
#include "presets/library/ModulePresetList.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using qxr_test::MeasuringContext;

// Fixture over a provider that holds one format parameter and three modules, each with a text
// parameter for its preset name. A test makes its savers through saver(), opens a menu with
// mouseDown or buildContextMenu, reads it back with entryTexts() and picks from it with
// chooseText(). Results are then checked in the provider's values, the log or the panes.
class PresetSaver : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        core = provider.addModule("PCore");
        // The range starts at 1, so the first value name stands for 1, not 0: "native" is 1,
        // "vstpreset" is 3 and "fxp" is 5.
        ParamInfo& format = provider.addParameter(core, "PForm", AM_ParamType::kInteger, 1, 5, 1);
        formatID = static_cast<int32_t>(format.ParamID);
        // NKS formats sit between the others: the entries after them must
        // still set their own value.
        provider.setValueNames(formatID, {"native", "nksf", "vstpreset", "nksfx", "fxp"});
        // The first two names reduce to one module type, "Envelope", and the third does not. The
        // copy and paste test depends on this and on the order, because tests pick modules by
        // index.
        for (const char* name : {"Amp Envelope", "Mod Envelope", "Filter 1"})
        {
            const int32_t module = provider.addModule(name);
            names.push_back(static_cast<int32_t>(
                provider.addParameter(module, "Name", AM_ParamType::kTextBlock, 0, 16, 0, name)
                    .ParamID));
        }
        openMenus();
    }
    // Without an argument port 0 stays unconnected, which makes a patch saver; with an ID from
    // names it becomes a module saver. Each call adds another control at the same rectangle, so
    // tests call a saver directly instead of clicking through the pane.
    AM_View_PresetSaver& saver(int32_t nameParameter = -1)
    {
        auto& control = add<AM_View_PresetSaver>({0, 0, 80, 16});
        control.setEditMode(false);
        if (nameParameter >= 0)
            control.connectParameterPort(0, provider.getParamInfo(nameParameter, false));
        return control;
    }
    // Folds the state of an entry into its text, so that one comparison covers wording, order,
    // grey and check mark. An entry both disabled and checked would read "x (grey) *".
    std::vector<std::string> entryTexts()
    {
        std::vector<std::string> texts;
        for (const AM_MenuEntry* e : menus().entries())
            texts.push_back(std::string(e->text) +
                            ((e->flags & AM_Menu::Flag::kDisabled) ? " (grey)" : "") +
                            ((e->flags & AM_Menu::Flag::kChecked) ? " *" : ""));
        return texts;
    }
    // Takes the bare entry text, without the suffixes of entryTexts(), and needs a menu that is
    // already open. False can mean that no such entry is listed or that the control did not handle
    // the command.
    bool chooseText(AM_ViewControl& control, const char* text)
    {
        const AM_MenuEntry* entry = menus().entry(text);
        if (!entry)
            return false;
        // The handler takes the position as well as the entry, so the position is found by
        // comparing pointers. Menu positions count from 1.
        int32_t index = 0;
        for (int32_t i = 1; i <= menus().getLastMenuEntry(); ++i)
            if (menus().getMenuEntry(i) == entry)
                index = i;
        return control.handleMenuCommand({}, AM_MenuType_ControlMenu, index, entry);
    }

    int32_t core = 0;
    int32_t formatID = 0;
    // Parameter IDs of the name texts, not module IDs, in the order in which SetUp adds the
    // modules.
    std::vector<int32_t> names;
};

TEST_F(PresetSaver, TheModeFollowsPortZero)
{
    EXPECT_EQ(saver().getSaverMode(), AM_View_PresetSaver::kModePatch);
    AM_View_PresetSaver& module = saver(names[0]);
    EXPECT_EQ(module.getSaverMode(), AM_View_PresetSaver::kModeModule);
    EXPECT_EQ(module.getModuleName(), "Amp Envelope");
}

TEST_F(PresetSaver, ItDrawsTheNameOnlyWithPortZero)
{
    AM_View_PresetSaver& patch = saver();
    AM_Colour text(nullptr, "text", 0x000000FF);
    // Both savers get the same text colour, so the missing port is what keeps the patch saver from
    // drawing.
    patch.setColour(&text, AM_View_PresetSaver::kText);
    MeasuringContext context(400, 300);
    patch.draw(&context);
    EXPECT_TRUE(context.drawn.empty());
    // Written before the saver exists: connecting port 0 is what brings "Soft" to it, with no
    // setParameterValue call in between.
    std::snprintf(provider.block(names[0]).data(), 16, "%s", "Soft");
    AM_View_PresetSaver& module = saver(names[0]);
    module.setColour(&text, AM_View_PresetSaver::kText);
    module.draw(&context);
    EXPECT_EQ(context.drawn, std::vector<std::string>{"Soft"}) << "the name the port sent";
    const char empty[16] = {};
    module.setParameterValue(0, empty);
    // The context collects texts over several draws, so "Soft" has to go before the next
    // comparison.
    context.drawn.clear();
    module.draw(&context);
    EXPECT_EQ(context.drawn, std::vector<std::string>{"none"});
}

TEST_F(PresetSaver, TheFormatMenuHidesNksAndSetsTheChosenEntrysOwnValue)
{
    AM_View_PresetSaver& patch = saver();
    auto* tags = new qxr_test::TestPane(viewMan.get(), {0, 100, 50, 50});
    tags->setName("TagPane");
    pane->addChild(tags, kAllLayers, false);
    // Hidden at first, which gives the grey "Tag this Patch" entry; once the pane is shown, the
    // menu offers "Close Tags" instead.
    tags->showForLayer(false, kAllLayers, false);
    // 3 is "vstpreset", which must carry the check mark although it is second in the list once
    // "nksf" is hidden.
    provider.setValue(formatID, 3);
    qxr_test::LogCapture log;
    patch.mouseDown({5, 5}, 2);
    EXPECT_EQ(entryTexts(),
              (std::vector<std::string>{"native", "vstpreset *", "fxp", "Tag this Patch (grey)"}));
    // "fxp" is the third entry listed (k = 2) but stands for the value 5.
    ASSERT_TRUE(chooseText(patch, "fxp"));
    EXPECT_TRUE(log.contains("menuCommand_FirstFormat -> 2"));
    // Counting from the list position would give 1 + 2 = 3, which is "vstpreset"; the entry's own
    // value is 5.
    EXPECT_EQ(provider.getPresetFormat(), 5);
    EXPECT_FLOAT_EQ(provider.value(formatID), 5.0f);

    tags->showForLayer(true, kAllLayers, false);
    // The menu is opened again because the earlier entries were made while the pane was hidden.
    patch.mouseDown({5, 5}, 2);
    EXPECT_TRUE(menus().entry("Close Tags"));
    ASSERT_TRUE(chooseText(patch, "Close Tags"));
    EXPECT_FALSE(tags->isVisible(false));
}

TEST_F(PresetSaver, PasteTakesSettingsOnlyFromTheSameModuleType)
{
    AM_View_PresetSaver& amp = saver(names[0]);
    AM_View_PresetSaver& mod = saver(names[1]);
    AM_View_PresetSaver& filter = saver(names[2]);
    amp.mouseDown({5, 5}, 2);
    qxr_test::LogCapture log;
    ASSERT_TRUE(chooseText(amp, "Copy"));
    EXPECT_TRUE(log.contains("void AM_View_PresetSaver::copy()"));
    // The copied settings are reached through the class, not through one saver, which is how mod
    // and filter can judge what amp copied.
    ASSERT_NE(AM_View_PresetSaver::copiedSettings(), nullptr);
    EXPECT_EQ(AM_View_PresetSaver::copiedSettings()->moduleType, "Envelope");
    EXPECT_TRUE(mod.canPaste()) << "\"Amp Envelope\" and \"Mod Envelope\" are one type";
    EXPECT_FALSE(filter.canPaste());
    filter.mouseDown({5, 5}, 2);
    ASSERT_NE(menus().entry("Paste"), nullptr);
    // For another module type "Paste" stays listed but grey, so a test for its absence would not
    // do.
    EXPECT_NE(menus().entry("Paste")->flags & AM_Menu::Flag::kDisabled, 0u);
    EXPECT_NE(menus().entry("Save Filter 1 Settings"), nullptr)
        << ::testing::PrintToString(entryTexts());
}

TEST_F(PresetSaver, ALongNameIsCutToTheParameter)
{
    AM_View_PresetSaver& amp = saver(names[0]);
    // The name has 30 characters and the parameter holds 16 bytes, one of them for the terminator,
    // so 15 remain. Cutting still counts as success.
    EXPECT_TRUE(amp.setPresetNameValue("A very long preset name indeed"));
    EXPECT_EQ(provider.text(names[0]).size(), 15u);
    EXPECT_FALSE(saver().setPresetNameValue("x")) << "no port 0";
}

// A drag of one or more preset files of a type.
struct FileDrag
{
    FileDrag(const std::vector<std::string>& paths, AM_Clipboard::Type type, const char* shortType)
    {
        AM_Clipboard::Item item;
        item.category = AM_Clipboard::kCategoryFiles;
        item.type = type;
        AM_Clipboard::Paths list;
        for (const std::string& path : paths)
            list.emplace_back(path);
        item.content = list;
        // A null short type leaves the value unset, as for a patch preset that belongs to no
        // module.
        if (shortType)
            item.setValue(AM_Clipboard::kShortModuleType, std::string(shortType));
        // The item is copied into the core here, so its content and values must be complete before
        // this line.
        core.contents.items.push_back(item);
        core.contents.allowedEffects = AM_DragDrop::Effect::kCopy | AM_DragDrop::Effect::kAny;
    }
    AM_DragDrop::SessionCore core;
    // Built from core, so it must be declared after it. The constructor body fills core only when
    // the session already exists.
    AM_DragDrop::Session session{core};
};

TEST_F(PresetSaver, DropsTakeExactlyOnePresetOfTheModulesType)
{
    AM_View_PresetSaver& amp = saver(names[0]);
    ModulePresetList* list = amp.findList();
    if (!list)
        GTEST_SKIP() << "no preset library for the fake engine's modules";
    // The cases keep raw pointers into this string, so it must outlive them.
    const std::string type = list->moduleTypeShortName;
    struct Case
    {
        const char* what;
        std::vector<std::string> paths;
        const char* shortType;
        std::string message;
    };
    // The paths name files that the test never creates: getDropAction is judged here by count,
    // type and name, and no drop is performed.
    const std::vector<Case> cases = {
        {"one preset of the type",
         {"/tmp/x/Soft Attack.qxp"},
         type.c_str(),
         "Load Amp Envelope Preset %1"},
        {"two files", {"/tmp/x/A.qxp", "/tmp/x/B.qxp"}, type.c_str(), "Not Allowed"},
        {"another module type", {"/tmp/x/A.qxp"}, "Other", "Not Allowed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FileDrag drag(c.paths, AM_Clipboard::Type::ModulePresets, c.shortType);
        const AM_DragDrop::ReceiverResponse response = amp.getDropAction(drag.session);
        EXPECT_EQ(response.message, c.message);
        if (c.message != "Not Allowed")
        {
            // The insert is the file name without folder and extension, meant for the %1 of the
            // message.
            EXPECT_EQ(response.insert, "Soft Attack");
        }
    }
    FileDrag patch({"/tmp/x/A.qxp"}, AM_Clipboard::Type::LibraryPresets, nullptr);
    EXPECT_EQ(amp.getDropAction(patch.session).message, "Not Allowed") << "no item of the type";
}

} // namespace

namespace
{

TEST_F(PresetSaver, AClickOpensTheBrowserOnTheModuleAndASecondClickClosesThePane)
{
    auto* tree = new AM_View_PresetManager(viewMan.get(), {100, 0, 100, 100});
    tree->setName(AM_View_PresetSaver::kFolderTreeName);
    pane->addChild(tree, kAllLayers, false);
    auto* list = new AM_View_PresetSelector(viewMan.get(), {200, 0, 100, 100});
    list->setName(AM_View_PresetSaver::kPresetListName);
    pane->addChild(list, kAllLayers, false);
    auto* browser = new qxr_test::TestPane(viewMan.get(), {0, 150, 100, 100});
    pane->addChild(browser, kAllLayers, false);
    browser->showForLayer(false, kAllLayers, false);
    AM_View_PresetSaver& amp = saver(names[0]);
    AM_View_PresetSaver& mod = saver(names[1]);
    // Both savers share one pane, so a click has to tell "open for me" from "open for another
    // module".
    amp.setClientPane(browser);
    mod.setClientPane(browser);

    EXPECT_FALSE(amp.mouseDown({5, 5}, 0));
    EXPECT_TRUE(browser->isVisible(false));
    EXPECT_EQ(list->getLinkedSaver(), &amp);
    EXPECT_EQ(list->getModuleName(), "Amp Envelope");
    // Another module's saver keeps the pane open and switches it.
    mod.mouseDown({5, 5}, 0);
    EXPECT_TRUE(browser->isVisible(false));
    EXPECT_EQ(list->getLinkedSaver(), &mod);
    EXPECT_EQ(list->getModuleName(), "Mod Envelope");
    // The same saver again closes it.
    mod.mouseDown({5, 5}, 0);
    // The list was linked to mod by the click before, so this click closes the pane, where the
    // first click on mod only switched it.
    EXPECT_FALSE(browser->isVisible(false));
    EXPECT_TRUE(menus().shown.empty()) << "a plain click opens no menu";
}

} // namespace

namespace
{

TEST_F(PresetSaver, TheEditMenuAttachesAPaneThatTheScriptLinesKeep)
{
    auto* browser = new qxr_test::TestPane(viewMan.get(), {0, 150, 100, 100});
    // The pane's name is the menu text and also the value written to the script line, so all the
    // lookups below depend on it.
    browser->setName("Browser");
    pane->addChild(browser, kAllLayers, false);
    AM_View_PresetSaver& amp = saver(names[0]);
    amp.setName("AmpSaver");
    qxr_test::LogCapture log;
    ASSERT_TRUE(amp.buildContextMenu({5, 5}, true));
    const AM_MenuEntry* entry = menus().entry("Browser");
    ASSERT_NE(entry, nullptr) << ::testing::PrintToString(entryTexts());
    int32_t index = 0;
    // The position is searched here because chooseText() sends its command as a control menu
    // choice, while this entry belongs to the edit menu.
    for (int32_t i = 1; i <= menus().getLastMenuEntry(); ++i)
        if (menus().getMenuEntry(i) == entry)
            index = i;
    EXPECT_TRUE(amp.handleMenuCommand({}, 0x7fffffff, index, entry));
    EXPECT_EQ(amp.getClientPane(), browser);
    EXPECT_TRUE(log.contains("adding clientPane to AmpSaver"));
    std::string script;
    amp.outputProperties(&script);
    EXPECT_NE(script.find("PROPERTY control='AmpSaver' name='clientpane' id='1' value='Browser'"),
              std::string::npos)
        << script;
    AM_View_PresetSaver& other = saver(names[1]);
    // The reverse of outputProperties: the same key, id and pane name must lead a second saver
    // back to the same pane.
    other.setProperty("clientpane", 1, "Browser");
    EXPECT_EQ(other.getClientPane(), browser);
}

} // namespace
