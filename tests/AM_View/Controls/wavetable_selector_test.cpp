// The wavetable selector over a real wavetable folder: the menu it builds
// from the tree (small and large), the blocks it sends when a file is
// chosen, stepped to, unloaded or a formula entered, the texts it shows,
// reference blocks from presets that try to leave the folder, the folder it
// reveals, and the loading progress.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/WavetableRig.h"
#include "AM_View/TestContext.h"
#include "soundsets/ProgramRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::MenuViewMan;
using qxr_test::ProgramRecorder;

class WavetableSelector : public qxr_test::WavetableRig
{
protected:
    void SetUp() override
    {
        WavetableRig::SetUp();
        open<MenuViewMan>();
    }
    // The menu's entries of one (sub)menu: texts, submenus as
    // "name>{...}", separators as "-", checked entries with a "*".
    static std::string dump(const MenuViewMan::Shown& menu, uint32_t id = 0)
    {
        std::string out;
        for (size_t i = 1; i < menu.entries.size(); ++i)
        {
            const AM_MenuEntry& e = menu.entries[i];
            if ((e.flags & AM_MenuEntry::kMenuMask) != id)
                continue;
            if (!out.empty())
                out += ";";
            if (e.flags & AM_MenuEntry::kSeparator)
                out += "-";
            else if (e.flags & AM_MenuEntry::kSubMenu)
                out += menu.texts[i] + ">{" + dump(menu, static_cast<uint32_t>(e.command)) + "}";
            else
                out += menu.texts[i] + ((e.flags & AM_Menu::Flag::kChecked) ? "*" : "");
        }
        return out;
    }
    // Files A/x.vxm, A/y.vxm, B/z.wav and two folders without wavetables.
    void abcd() { make({"A/x.vxm", "A/y.vxm", "B/z.wav", "C/readme.txt", "D/empty/"}); }
    void listener(AM_View_WavetableSelector& s, int32_t port, float v)
    {
        s.listenerValueChanged(port, &v);
    }
    void hand(AM_View_WavetableSelector& s, const WavetableReference& block)
    {
        s.setParameterValue(0, &block);
    }
    // Folders F100 to F220 with a w.wav each: a tree large enough that the
    // menu lists folders above and one folder's files below.
    void largeTree()
    {
        for (int32_t f = 0; f < 121; ++f)
            make({"F" + std::to_string(100 + f) + "/w.wav"});
    }
    // A white text colour, so that the selector draws its lines.
    void whiteText(AM_View_WavetableSelector& s)
    {
        auto* text = new AM_Colour(viewMan.get(), "text", 0xFFFFFFFF);
        viewMan->addColour(text);
        s.setColour(text, AM_View_WavetableSelector::kTextColour);
    }
};

TEST_F(WavetableSelector, TheTypeIsRegisteredWithItsPortsAndSlots)
{
    AM_ViewControl* made = viewMan->createControl("WavetableSelector On-Off", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*made->getRect(), (AM_Rect{0, 0, 26, 12}));
    EXPECT_STREQ(made->getPortDefinition(0)->name, "Wavetable File");
    EXPECT_STREQ(made->getPortDefinition(1)->name, "Wavetable Status");
    EXPECT_STREQ(made->getListenerPort(3)->name, "Next Table");
    EXPECT_STREQ(made->getGraphicSlotName(0), "WavetableSelectorBackground");
    EXPECT_STREQ(made->getColourSlotName(4), "TextHilite");
    auto* s = static_cast<AM_View_WavetableSelector*>(made);
    EXPECT_STREQ(s->getFormulaBlock().text, "sin(pi*2*phase)");
    EXPECT_EQ(std::string(s->getCurrentBlock().tag, 4), "rDFS");
    delete made;
}

TEST_F(WavetableSelector, TheMenuNestsTheTreeAndAFileChoiceAndAStepSendTheirBlocks)
{
    abcd();
    AM_View_WavetableSelector& s = selector();
    LogCapture log;
    menus().choices.push_back("y.vxm");
    press(s);
    ASSERT_EQ(menus().menus.size(), 1u);
    EXPECT_EQ(dump(menus().lastMenu()),
              "A>{x.vxm;y.vxm};B>{z.wav};-;Refresh Wavetables;Show in Explorer;Unload Current");
    EXPECT_TRUE(log.contains("before pathChanged() " + folder + "/A/y.vxm")) << log.text();
    EXPECT_TRUE(log.contains("relative File A/y.vxm"));
    EXPECT_EQ(std::string(sent().text), "A/y.vxm");

    press(s);
    EXPECT_EQ(dump(menus().lastMenu()),
              "A>{x.vxm;y.vxm*};B>{z.wav};-;Refresh Wavetables;Show in Explorer;Unload Current");

    listener(s, AM_View_WavetableSelector::kNextTable, 1.0f);
    EXPECT_TRUE(log.contains("AM_View_WavetableSelector::listenerValueChanged 3 1"));
    EXPECT_TRUE(log.contains("NEXT FILE"));
    const WavetableReference block = sent();
    EXPECT_EQ(std::string(block.text), "B/z.wav");
    EXPECT_EQ(std::string(block.tag, 4), "rDFS");
    EXPECT_EQ(block.locationKind, 2u);
    EXPECT_EQ(block.contentKind, 0u);
    ASSERT_NE(viewMan->getUndoHistory(), nullptr);
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "Change Wave Table");
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr);
    viewMan->undo();
    EXPECT_EQ(std::string(sent().text), "A/y.vxm");

    // A listener value of 0 (the button's release) does nothing.
    listener(s, AM_View_WavetableSelector::kNextTable, 0.0f);
    EXPECT_EQ(std::string(sent().text), "A/y.vxm");
}

TEST_F(WavetableSelector, StepsGoThroughTheFilesInTreeOrderAndWrap)
{
    abcd();
    AM_View_WavetableSelector& s = selector();
    struct Row
    {
        const char* from;
        int32_t port;
        const char* to;
    };
    const Row rows[] = {
        {"A/y.vxm", AM_View_WavetableSelector::kNextTable, "B/z.wav"},
        {"A/y.vxm", AM_View_WavetableSelector::kPrevTable, "A/x.vxm"},
        {"A/y.vxm", AM_View_WavetableSelector::kNextFolder, "B/z.wav"},
        {"A/y.vxm", AM_View_WavetableSelector::kPrevFolder, "B/z.wav"},
        {"B/z.wav", AM_View_WavetableSelector::kNextTable, "A/x.vxm"},
        {"B/z.wav", AM_View_WavetableSelector::kPrevFolder, "A/y.vxm"},
        {"A/x.vxm", AM_View_WavetableSelector::kPrevTable, "B/z.wav"},
        {"gone/q.wav", AM_View_WavetableSelector::kNextTable, "A/x.vxm"},
        {"gone/q.wav", AM_View_WavetableSelector::kPrevTable, "B/z.wav"},
    };
    for (const Row& row : rows)
    {
        hand(s, blockWith(row.from, 2, 0));
        listener(s, row.port, 1.0f);
        EXPECT_EQ(std::string(sent().text), row.to) << row.from << " port " << row.port;
        EXPECT_EQ(s.getResolvedPath(), folder + "/" + row.to);
    }
}

TEST_F(WavetableSelector, FilesABlockCannotNameAreNeitherOfferedNorSteppedTo)
{
    // A tab in a name, and a path of 512 bytes: the block cannot carry
    // either, so choosing one would change nothing but the two lines. A path
    // of 511 bytes fits.
    const std::string deep = std::string(200, 'L') + "/" + std::string(200, 'M') + "/";
    const std::string fits = deep + std::string(105, 'n') + ".wav";
    make({"A/x.vxm", "A/y\tz.vxm", "B/z.wav", fits, deep + std::string(106, 'N') + ".wav"});
    AM_View_WavetableSelector& s = selector();
    hand(s, blockWith("A/x.vxm", 2, 0));
    press(s);
    const MenuViewMan::Shown& menu = menus().lastMenu();
    EXPECT_EQ(dump(menu).substr(0, 22), "A>{x.vxm*};B>{z.wav};L");
    int32_t offered = 0;
    for (const std::string& text : menu.texts)
        offered += text[0] == 'n' ? 1 : (text[0] == 'N' ? 100 : 0);
    EXPECT_EQ(offered, 1) << "the 511-byte path only";
    for (const std::string& to : {std::string("B/z.wav"), fits, std::string("A/x.vxm")})
    {
        listener(s, AM_View_WavetableSelector::kNextTable, 1.0f);
        EXPECT_EQ(std::string(sent().text), to);
        EXPECT_EQ(s.getResolvedPath(), folder + "/" + to) << "the lines name what was sent";
    }
}

TEST_F(WavetableSelector, OnlyTheFourExtensionsAreSentAndLongPathsAreRefused)
{
    AM_View_WavetableSelector& s = selector();
    struct Row
    {
        std::string path;
        bool sent;
    };
    const Row rows[] = {
        {"A/a.wav", true},
        {"A/a.WAV", true},
        {"a.vxm", true},
        {"a.VXM", true},
        {"a.Wav", false},
        {"a.vxM", false},
        {"wav", false},
        {"A/.wav", false},
        {"../a.wav", false},
        {"/tmp/a.wav", false},
        {std::string(507, 'n') + ".wav", true},
        {std::string(508, 'n') + ".wav", false},
    };
    for (const Row& row : rows)
    {
        hand(s, blockWith("before", 2, 0));
        provider.block(reference).assign(WavetableReference::kBytes, '\0');
        LogCapture log;
        s.loadWavetableFile(row.path.c_str());
        EXPECT_EQ(std::string(sent().text) == row.path, row.sent) << row.path;
        if (row.path.size() >= WavetableReference::kTextBytes)
        {
            EXPECT_TRUE(log.contains("is too long to send (512 bytes)")) << log.text();
        }
    }
}

TEST_F(WavetableSelector, UnloadSendsAnEmptyBlockAndLeavesTheMenu)
{
    abcd();
    AM_View_WavetableSelector& s = selector();
    hand(s, blockWith("A/x.vxm", 2, 0));
    menus().choices.push_back("Unload Current");
    press(s);
    const WavetableReference block = sent();
    EXPECT_EQ(block.text[0], 0);
    EXPECT_EQ(std::string(block.tag, 4), "rDFS");
    EXPECT_EQ(block.locationKind, 0u);
    EXPECT_EQ(block.contentKind, 4u);
    s.updateDisplayTexts();
    EXPECT_STREQ(s.getLocationLine(), "Click here to");
    EXPECT_STREQ(s.getFileLine(), "Browse Wavetables");
    press(s);
    EXPECT_FALSE(menus().lastMenu().has("Unload Current"));
    EXPECT_TRUE(menus().lastMenu().has("Refresh Wavetables"));
}

TEST_F(WavetableSelector, TheTwoLinesFollowTheBlock)
{
    make({"A/x.vxm"});
    AM_View_WavetableSelector& s = selector();
    struct Row
    {
        std::string text;
        uint32_t location;
        uint32_t content;
        const char* locationLine;
        std::string fileLine;
    };
    const Row rows[] = {
        {"sin(pi*2*phase)", 0, 3, "<formula>", "sin(pi*2*phase)..."},
        {"abcdefghij0123456789ABCDEFGHIJ", 0, 3, "<formula>", "abcdefghij0123456789..."},
        {"\xC3\xA4\xC3\xB6\xC3\xBC" + std::string(20, 'x'), 0, 3, "<formula>",
         "\xC3\xA4\xC3\xB6\xC3\xBC" + std::string(17, 'x') + "..."},
        {"", 0, 4, "Click here to", "Browse Wavetables"},
        {"A/x.vxm", 6, 0, "Embedded in Preset", "x.vxm"},
        {"A/x.vxm", 0, 0, "File Not Found", "x.vxm"},
        {"A/x.vxm", 3, 0, "Preset Diretcory", "x.vxm"},
        {"A/x.vxm", 2, 0, "A", "x.vxm"},
        {"A/missing.vxm", 2, 0, "<empty>", "missing.vxm"},
        {"../../etc/passwd.wav", 2, 0, "File Not Found", "passwd.wav"},
        {"/etc/x.wav", 6, 0, "File Not Found", "x.wav"},
    };
    for (const Row& row : rows)
    {
        hand(s, blockWith(row.text, row.location, row.content));
        s.updateDisplayTexts();
        EXPECT_STREQ(s.getLocationLine(), row.locationLine) << row.text;
        EXPECT_EQ(s.getFileLine(), row.fileLine) << row.text;
    }
}

TEST_F(WavetableSelector, ATextWithoutTerminatorIsCutAndPathsLeavingTheFolderAreNotResolved)
{
    make({"A/x.vxm"});
    AM_View_WavetableSelector& s = selector();
    std::vector<char> raw(WavetableReference::kBytes, 'a');
    s.setParameterValue(0, raw.data());
    EXPECT_EQ(std::strlen(s.getCurrentBlock().text), WavetableReference::kTextBytes - 1);

    ProgramRecorder programs;
    for (const char* text : {"../outside.wav", "A/../../x.wav", "/etc/x.wav", "A/\x01.wav"})
    {
        LogCapture log;
        hand(s, blockWith(text, 2, 0));
        EXPECT_EQ(s.getResolvedPath(), "") << text;
        EXPECT_TRUE(log.contains("refused the path")) << text;
        menus().choices.push_back("Show in Explorer");
        press(s);
    }
    EXPECT_TRUE(programs.started.empty());
}

TEST_F(WavetableSelector, ShowInExplorerRevealsOnlyFoldersInsideTheWavetableFolder)
{
    make({"A/x.vxm", "top.wav"});
    const std::string outside = root.file("Outside");
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/evil.wav") << "w";
    std::filesystem::create_directory_symlink(outside, folder + "/Escape");
    AM_View_WavetableSelector& s = selector();
    ProgramRecorder programs;

    hand(s, blockWith("A/x.vxm", 2, 0));
    menus().choices.push_back("Show in Explorer");
    press(s);
    ASSERT_EQ(programs.started.size(), 1u);
    EXPECT_EQ(programs.started[0][0], "dbus-send");
    EXPECT_EQ(programs.started[0][programs.started[0].size() - 2],
              "array:string:file://" + folder + "/A");

    // A file at the top: its folder is the wavetable folder itself, opened
    // as a folder.
    hand(s, blockWith("top.wav", 2, 0));
    menus().choices.push_back("Show in Explorer");
    press(s);
    ASSERT_EQ(programs.started.size(), 2u);
    EXPECT_EQ(programs.started[1], (std::vector<std::string>{"xdg-open", folder}));

    // A block naming no file (a module that has none yet): the wavetable
    // folder, where the user would put one.
    hand(s, blockWith("", 2, 0));
    menus().choices.push_back("Show in Explorer");
    press(s);
    ASSERT_EQ(programs.started.size(), 3u);
    EXPECT_EQ(programs.started[2], (std::vector<std::string>{"xdg-open", folder}));

    // A linked folder that leads outside is not shown.
    LogCapture log;
    hand(s, blockWith("Escape/evil.wav", 2, 0));
    menus().choices.push_back("Show in Explorer");
    press(s);
    EXPECT_EQ(programs.started.size(), 3u);
    EXPECT_TRUE(log.contains("lies outside the wavetable folder, not shown")) << log.text();
    for (const std::vector<std::string>& argv : programs.started)
        for (const std::string& argument : argv)
            EXPECT_EQ(argument.find(".wav"), std::string::npos) << "no file is ever revealed";
}

TEST_F(WavetableSelector, AMissingCurrentFileIsLoggedAndTheMenuStillOpens)
{
    abcd();
    AM_View_WavetableSelector& s = selector();
    hand(s, blockWith("A/gone.vxm", 0, 0));
    LogCapture log;
    press(s);
    EXPECT_TRUE(log.contains("current == nullptr"));
    EXPECT_FALSE(log.contains("current still == nullptr"));
    EXPECT_EQ(dump(menus().lastMenu()),
              "A>{x.vxm;y.vxm};B>{z.wav};-;Refresh Wavetables;Show in Explorer;Unload Current");
}

TEST_F(WavetableSelector, ARootWithOneFolderOpensAtItsFiles)
{
    make({"Only/Inner/a.wav", "Only/Inner/b.vxm"});
    AM_View_WavetableSelector& s = selector();
    press(s);
    EXPECT_EQ(dump(menus().lastMenu()),
              "a.wav;b.vxm;-;Refresh Wavetables;Show in Explorer;Unload Current");
}

TEST_F(WavetableSelector, LargeTreesListFoldersAboveAndOneFoldersFilesBelow)
{
    largeTree();
    make({"F105/v.wav"});
    AM_View_WavetableSelector& s = selector({0, 0, 120, 24});
    hand(s, blockWith("F101/w.wav", 2, 0));
    ASSERT_TRUE(WaveTableTree::isLargeTree());

    menus().choices.push_back("F105");
    press(s, 2.0f);
    const MenuViewMan::Shown& upper = menus().lastMenu();
    EXPECT_TRUE(upper.has("F100"));
    EXPECT_TRUE(upper.has("F220"));
    EXPECT_FALSE(upper.has("w.wav"));
    EXPECT_NE(upper.flagsOf("F101") & AM_Menu::Flag::kChecked, 0u);
    EXPECT_TRUE(s.isBrowsingFolder());
    EXPECT_STREQ(s.getBrowsedFolderName(), "F105");
    EXPECT_STREQ(s.getLocationLine(), "F105");

    press(s, 20.0f);
    EXPECT_EQ(dump(menus().lastMenu()),
              "v.wav;w.wav;-;Refresh Wavetables;Show in Explorer;Unload Current");

    // A layer change ends the browsing; the lower half then lists the
    // current file's folder.
    s.showForLayer(false, kAllLayers, false);
    EXPECT_FALSE(s.isBrowsingFolder());
    s.showForLayer(true, kAllLayers, false);
    press(s, 20.0f);
    EXPECT_EQ(dump(menus().lastMenu()),
              "w.wav*;-;Refresh Wavetables;Show in Explorer;Unload Current");
}

TEST_F(WavetableSelector, AFormulaFromTheTextEntryIsSentAsContentKindThree)
{
    AM_View_WavetableSelector& s = selector();
    AM_MenuEntry term;
    term.text = "Enter Term";
    term.command = AM_menuCommand(AM_View_WavetableSelector::kEnterTerm, 5);
    s.handleMenuCommand({}, AM_MenuType_ControlMenu, 0, &term);
    EXPECT_EQ(viewMan->getTextInputTarget(), &s);
    EXPECT_EQ(viewMan->getTextInputMaxLength(), WavetableReference::kTextBytes);
    EXPECT_EQ(viewMan->getTextInputBuffer(), s.getFormulaBlock().text);

    // An aborted entry sends nothing.
    s.receiveMessage(nullptr, AM_ViewMsg::kTextInputDone, 1, nullptr);
    EXPECT_EQ(sent().contentKind, 0u);

    // A buffer filled to its end is cut before its last byte.
    std::memset(s.getFormulaBlock().text, 'x', WavetableReference::kTextBytes);
    LogCapture log;
    s.receiveMessage(nullptr, AM_ViewMsg::kTextInputDone, 0, nullptr);
    const WavetableReference block = sent();
    EXPECT_EQ(block.contentKind, 3u);
    EXPECT_EQ(std::strlen(block.text), WavetableReference::kTextBytes - 1);
    EXPECT_TRUE(log.contains("Input: xxxx"));
    EXPECT_EQ(s.getResolvedPath(), "");
    s.updateDisplayTexts();
    EXPECT_STREQ(s.getLocationLine(), "<formula>");
}

TEST_F(WavetableSelector, ProgressIsLoggedAndOneReachingOneReappliesTheBlockOnce)
{
    make({"A/x.vxm"});
    AM_View_WavetableSelector& s = selector();
    const WavetableReference echoed = blockWith("A/x.vxm", 3, 0);
    std::memcpy(provider.block(reference).data(), &echoed, sizeof echoed);
    LogCapture log;
    provider.setValue(status, 0.5f);
    s.timer();
    EXPECT_TRUE(log.contains("AM_View_WavetableSelector progress 0.50")) << log.text();
    EXPECT_EQ(s.getCurrentBlock().locationKind, 0u) << "not before the load is complete";
    provider.setValue(status, 1.0f);
    s.timer();
    EXPECT_EQ(s.getCurrentBlock().locationKind, 3u);
    // Another block arrives without a new progress value: not re-applied.
    const WavetableReference later = blockWith("A/x.vxm", 6, 0);
    std::memcpy(provider.block(reference).data(), &later, sizeof later);
    s.timer();
    EXPECT_EQ(s.getCurrentBlock().locationKind, 3u);
    EXPECT_FLOAT_EQ(s.getProgress(), 1.0f);
}

TEST_F(WavetableSelector, HoverFollowsTheParameterFlagAndSkinMenuListsAreHandled)
{
    AM_View_WavetableSelector& s = selector();
    EXPECT_TRUE(s.mouseEnter({}, {}));
    provider.getParamInfo(reference, false)->flags |= AM_View_WavetableSelector::kNoHoverFlag;
    EXPECT_FALSE(s.mouseEnter({}, {}));
    AM_MenuEntry listed;
    listed.command = AM_menuCommand(3, AM_EditMenuCmd_Object);
    EXPECT_TRUE(s.handleMenuCommand({}, AM_MenuType_EditMenu, 0, &listed));
}

TEST_F(WavetableSelector, RefreshRescansTheFolder)
{
    abcd();
    AM_View_WavetableSelector& s = selector();
    press(s);
    EXPECT_FALSE(menus().lastMenu().has("new.wav"));
    make({"B/new.wav"});
    menus().choices.push_back("Refresh Wavetables");
    press(s);
    press(s);
    EXPECT_EQ(dump(menus().lastMenu()), "A>{x.vxm;y.vxm};B>{new.wav;z.wav};-;Refresh Wavetables;"
                                        "Show in Explorer;Unload Current");
}

TEST_F(WavetableSelector, AStaleMenuEntryAfterARescanIsIgnored)
{
    abcd();
    AM_View_WavetableSelector& s = selector();
    press(s);
    const MenuViewMan::Shown shown = menus().lastMenu();
    const int32_t index = shown.find("z.wav");
    ASSERT_GE(index, 0);
    s.receiveMessage(nullptr, AM_View_WavetableSelector::kRescanMessage, 0, nullptr);
    LogCapture log;
    s.handleMenuCommand({}, AM_MenuType_ControlMenu, index,
                        &shown.entries[static_cast<size_t>(index)]);
    EXPECT_TRUE(log.contains("no longer in the tree")) << log.text();
    EXPECT_EQ(sent().text[0], 0);
}

// A name longer than a menu entry holds is cut there, between characters:
// a table named in Cyrillic keeps whole letters in its entry and still
// loads when chosen.
TEST_F(WavetableSelector, ALongUtf8NameIsCutBetweenCharactersInTheMenu)
{
    std::string cyrillic;
    for (int32_t i = 0; i < 40; ++i)
        cyrillic += "\xD0\x96";
    make({"A/" + cyrillic + ".wav", "B/z.wav"});
    AM_View_WavetableSelector& s = selector();
    press(s);
    const MenuViewMan::Shown& menu = menus().lastMenu();
    const int32_t index = menu.find(cyrillic.substr(0, 62));
    ASSERT_GE(index, 0) << dump(menu);
    const std::string& shown = menu.texts[static_cast<size_t>(index)];
    EXPECT_EQ(shown, cyrillic.substr(0, 62)) << "31 whole letters, not 31 and a half";
    EXPECT_TRUE(utf8::is_valid(shown.begin(), shown.end()));
    menus().choices.push_back(shown);
    press(s);
    EXPECT_EQ(std::string(sent().text), "A/" + cyrillic + ".wav");
}

// A skin may bind the file port to a data block larger than a reference:
// what goes out is the reference followed by zeros, never bytes from past
// the selector's own block.
TEST_F(WavetableSelector, ABlockLargerThanAReferenceGetsTheReferenceAndZeros)
{
    make({"A/x.vxm", "B/z.wav"});
    const auto large = static_cast<int32_t>(
        provider.addParameter(module, "Big", AM_ParamType::kDataBlock, 0, 8192, 0).ParamID);
    std::vector<char>& bytes = provider.block(large);
    std::fill(bytes.begin(), bytes.end(), '\x55');
    AM_View_WavetableSelector& s = selector();
    s.connectParameterPort(AM_View_WavetableSelector::kFilePort,
                           provider.getParamInfo(large, false));
    menus().choices.push_back("z.wav");
    press(s);
    EXPECT_EQ(std::string(bytes.data()), "B/z.wav");
    EXPECT_EQ(std::string(bytes.data() + 512, 4), "rDFS");
    EXPECT_EQ(std::count(bytes.begin() + WavetableReference::kBytes, bytes.end(), '\0'),
              8192 - static_cast<std::ptrdiff_t>(WavetableReference::kBytes));
    menus().choices.push_back("Unload Current");
    press(s);
    EXPECT_EQ(reinterpret_cast<const WavetableReference*>(bytes.data())->contentKind,
              WavetableReference::kNothing);
}

TEST_F(WavetableSelector, TheLinesAreShortenedByWholeCharacters)
{
    qxr_test::MeasuringContext context(400, 100);
    // Ten pixels a byte: "äöü" is six bytes, 60 pixels.
    EXPECT_EQ(
        AM_View_WavetableSelector::shortenToWidth(&context, "\xC3\xA4\xC3\xB6\xC3\xBC", 45.0f),
        "\xC3\xA4\xC3\xB6");
    EXPECT_EQ(AM_View_WavetableSelector::shortenToWidth(&context, "abc", 30.0f), "abc");
    EXPECT_EQ(AM_View_WavetableSelector::shortenToWidth(&context, "abc", 5.0f), "");

    make({"Folder/a-long-file-name.wav"});
    AM_View_WavetableSelector& s = selector({0, 0, 80, 24});
    whiteText(s);
    hand(s, blockWith("Folder/a-long-file-name.wav", 2, 0));
    s.draw(&context);
    ASSERT_EQ(context.drawn.size(), 2u);
    EXPECT_EQ(context.drawn[0], "Folder");
    EXPECT_EQ(context.drawn[1], "a-long-f");
}

} // namespace

// Through the view manager's press, as the editor delivers it: a file chosen
// from the menu and "Unload Current" are each one step that undo takes back
// to the file before and redo gives again, and a rescan makes no step.
TEST_F(WavetableSelector, AMenuChoiceThroughAPressIsOneUndoStep)
{
    abcd();
    AM_View_WavetableSelector& s = selector();
    AM_Point at{5.0f, 2.0f};
    const auto choose = [&](const char* entry)
    {
        menus().choices.push_back(entry);
        viewMan->handleMouseDown(at, 0);
        viewMan->handleMouseUp(at);
    };
    choose("x.vxm");
    choose("z.wav");
    EXPECT_EQ(std::string(sent().text), "B/z.wav");
    viewMan->undo();
    EXPECT_EQ(std::string(sent().text), "A/x.vxm");
    s.updateDisplayTexts();
    EXPECT_STREQ(s.getFileLine(), "x.vxm");
    EXPECT_STREQ(s.getLocationLine(), "A");
    viewMan->redo();
    EXPECT_EQ(std::string(sent().text), "B/z.wav");

    choose("Unload Current");
    EXPECT_EQ(sent().contentKind, WavetableReference::kNothing);
    viewMan->undo();
    EXPECT_EQ(std::string(sent().text), "B/z.wav");
    EXPECT_EQ(sent().contentKind, WavetableReference::kFile);
    s.updateDisplayTexts();
    EXPECT_STREQ(s.getFileLine(), "z.wav");
    viewMan->redo();
    EXPECT_EQ(sent().contentKind, WavetableReference::kNothing);

    const AM_UndoObject* top = viewMan->getUndoHistory();
    choose("Refresh Wavetables");
    EXPECT_EQ(viewMan->getUndoHistory(), top);
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr);
}

// A double click opens the same menu as a press, and its choice is one undo
// step as well: undo gives back the file chosen before, not the edit before
// that.
TEST_F(WavetableSelector, AMenuChoiceThroughADoubleClickIsOneUndoStep)
{
    abcd();
    AM_View_WavetableSelector& s = selector();
    AM_Point at{5.0f, 2.0f};
    menus().choices.push_back("x.vxm");
    viewMan->handleMouseDown(at, 0);
    viewMan->handleMouseUp(at);
    menus().choices.push_back("z.wav");
    viewMan->handleDoubleClick(at, 0);
    viewMan->handleMouseUp(at);
    EXPECT_EQ(std::string(sent().text), "B/z.wav");
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr);
    viewMan->undo();
    EXPECT_EQ(std::string(sent().text), "A/x.vxm");
    s.updateDisplayTexts();
    EXPECT_STREQ(s.getFileLine(), "x.vxm");
    viewMan->redo();
    EXPECT_EQ(std::string(sent().text), "B/z.wav");
}

// A large tree's lower half lists one folder's files; a folder of more files
// than a menu holds is listed as far as the menu goes, around the current
// file, and the menu keeps its own entries after the list.
TEST_F(WavetableSelector, AFolderOfMoreFilesThanAMenuHoldsKeepsTheCurrentFileAndTheCommands)
{
    const std::string big = folder + "/Big";
    std::filesystem::create_directories(big);
    const int32_t count = AM_ViewMan::kMenuEntries + 100;
    for (int32_t i = 0; i < count; ++i)
        std::ofstream(big + "/t" + std::to_string(10000 + i) + ".wav");
    make({"Small/s.wav"});
    AM_View_WavetableSelector& s = selector({0, 0, 120, 24});
    const std::string last = "t" + std::to_string(10000 + count - 1) + ".wav";
    hand(s, blockWith("Big/" + last, 2, 0));
    ASSERT_TRUE(WaveTableTree::isLargeTree());

    LogCapture log;
    press(s, 20.0f);
    const MenuViewMan::Shown& lower = menus().lastMenu();
    EXPECT_FALSE(log.contains("more than max MenuItems"));
    EXPECT_NE(lower.flagsOf(last) & AM_Menu::Flag::kChecked, 0u);
    EXPECT_TRUE(lower.has("Refresh Wavetables"));
    EXPECT_TRUE(lower.has("Show in Explorer"));
    EXPECT_TRUE(lower.has("Unload Current"));
    const std::string tail = last + "*;-;Refresh Wavetables;Show in Explorer;Unload Current";
    const std::string shown = dump(lower);
    EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), tail.size())), tail);
    // Files before the current one fill the rest of the menu.
    EXPECT_TRUE(lower.has("t" + std::to_string(10000 + count - 2) + ".wav"));
    EXPECT_FALSE(lower.has("t10000.wav"));
}

// A folder chosen in a large tree shows its name in the upper line until a
// table is chosen. A step to another table, or another table arriving from a
// preset, ends that too: the upper line then names the folder of the table
// the module holds, and the lower half lists that folder. The same table
// given again (a finished load) keeps the folder chosen.
TEST_F(WavetableSelector, FolderBrowsingEndsWhenTheTableChangesByAStepOrAPreset)
{
    largeTree();
    make({"F101/v.wav"});
    AM_View_WavetableSelector& s = selector({0, 0, 400, 24});
    qxr_test::MeasuringContext context(400, 100);
    whiteText(s);
    hand(s, blockWith("F101/v.wav", 2, 0));
    ASSERT_TRUE(WaveTableTree::isLargeTree());
    const auto browse = [&]
    {
        menus().choices.push_back("F105");
        press(s, 2.0f);
        ASSERT_TRUE(s.isBrowsingFolder());
    };
    const auto upperLine = [&]
    {
        context.drawn.clear();
        s.draw(&context);
        return context.drawn.empty() ? std::string() : context.drawn[0];
    };

    browse();
    EXPECT_EQ(upperLine(), "F105");
    hand(s, blockWith("F101/v.wav", 2, 0));
    EXPECT_TRUE(s.isBrowsingFolder());
    EXPECT_EQ(upperLine(), "F105");

    listener(s, AM_View_WavetableSelector::kNextTable, 1.0f);
    EXPECT_EQ(std::string(sent().text), "F101/w.wav");
    hand(s, sent());
    EXPECT_FALSE(s.isBrowsingFolder());
    EXPECT_EQ(upperLine(), "F101");
    press(s, 20.0f);
    EXPECT_EQ(dump(menus().lastMenu()),
              "v.wav;w.wav*;-;Refresh Wavetables;Show in Explorer;Unload Current");

    browse();
    hand(s, blockWith("F110/w.wav", 3, 0));
    EXPECT_FALSE(s.isBrowsingFolder());
    EXPECT_EQ(upperLine(), "Preset Diretcory");
}

// The wavetable folder itself heads a large tree's folder list as
// "Wavetables"; chosen there, the upper line names it so, not by the path it
// has on the disk, and the lower half lists the files at its top.
TEST_F(WavetableSelector, TheWavetableFolderChosenInALargeTreeIsNamedAsInTheMenu)
{
    largeTree();
    make({"top.wav"});
    AM_View_WavetableSelector& s = selector({0, 0, 400, 24});
    qxr_test::MeasuringContext context(400, 100);
    whiteText(s);
    hand(s, blockWith("F101/w.wav", 2, 0));
    ASSERT_TRUE(WaveTableTree::isLargeTree());

    menus().choices.push_back("Wavetables");
    press(s, 2.0f);
    ASSERT_TRUE(s.isBrowsingFolder());
    EXPECT_STREQ(s.getBrowsedFolderName(), "Wavetables");
    s.draw(&context);
    ASSERT_EQ(context.drawn.size(), 2u);
    EXPECT_EQ(context.drawn[0], "Wavetables");
    press(s, 20.0f);
    EXPECT_EQ(dump(menus().lastMenu()),
              "top.wav;-;Refresh Wavetables;Show in Explorer;Unload Current");
}
