// The sticker over a fake engine: text capacities and their dialogs,
// bounded text copies, placement from the position parameters inside the
// pane, drags that send pane-relative positions, the image strip with a
// broken PNG, the image menu and its labels, the custom folder that only
// opens inside the images folder, the script keys, and the undo steps of
// typed texts and chosen images.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_Graphic.h"
#include "AM_View/AM_MultiFrameGraphic.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/Controls/AM_View_Sticker.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/GraphicsTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using qxr_test::LogCapture;

// Records the text dialogs, the menus and the "_dir" commands.
class StickerViewMan : public AM_ViewMan
{
public:
    using AM_ViewMan::AM_ViewMan;
    // Notes the request before passing it on, so the base class still opens its text input and the
    // later done message or abort meets a real one.
    void beginTextInput(AM_ViewControl* target, uint32_t maxLength, char* text, void* cookie,
                        bool multiLine) override
    {
        dialogs.push_back({maxLength, multiLine, text});
        AM_ViewMan::beginTextInput(target, maxLength, text, cookie, multiLine);
    }
    // The folder command is noted and not passed on, so no folder window opens during a test. A
    // null argument is stored as an empty string, and other commands go to the base class.
    void performCommand(uint32_t code, const char* argument) override
    {
        if (code == AM_fourCharCode("_dir"))
            opened.push_back(argument ? argument : "");
        else
            AM_ViewMan::performCommand(code, argument);
    }
    // Menu entries are numbered from 1. The list is emptied first, so it holds the texts of the
    // latest menu alone, and entries without a text are left out.
    bool showMenu(AM_ViewControl*, int32_t) override
    {
        menus.clear();
        for (int32_t i = 1; i <= getLastMenuEntry(); ++i)
            if (const AM_MenuEntry* e = getMenuEntry(i); e && e->text)
                menus.push_back(e->text);
        return true;
    }
    struct Dialog
    {
        uint32_t maxLength;
        bool multiLine;
        // This is the pointer given to the dialog, not a copy. Writing through it stands for the
        // user's typing.
        char* buffer;
    };
    std::vector<Dialog> dialogs;
    std::vector<std::string> opened;
    std::vector<std::string> menus;
};

class Stickers : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        const int32_t module = provider.addModule("Note");
        const auto add = [&](const char* name, uint32_t type, float maximum, float initial)
        {
            return static_cast<int32_t>(
                provider.addParameter(module, name, type, -1, maximum, initial).ParamID);
        };
        // For a text block the maximum is its size in bytes. 32 and 100 lie on either side of the
        // point where the sticker changes from one-line to multi-line editing.
        shortText = add("Short", AM_ParamType::kTextBlock, 32, 0);
        longText = add("Long", AM_ParamType::kTextBlock, 100, 0);
        image = add("Image", AM_ParamType::kTextBlock, 64, 0);
        // Both positions start at -1, the value that stands for a position not set yet.
        x = add("X", AM_ParamType::kFloat, 1000, -1);
        y = add("Y", AM_ParamType::kFloat, 1000, -1);
        // Opens the rig with the recording class. The static_cast in views() relies on this type.
        open<StickerViewMan>();
        viewMan->setScriptPath(AM_ViewMan::kImagesFolder, images.path());
        // The pane spans 100 to 300 across and 50 to 150 down. A pane-relative position gets 100
        // or 50 added, and a 40 by 20 sticker fits at 0 to 160 across and 0 to 80 down.
        const AM_Rect paneRect{100, 50, 200, 100};
        area = static_cast<AM_View_Pane*>(viewMan->createControl("Pane", &paneRect));
        area->setEditMode(false);
        pane->addChild(area, kAllLayers, false);
    }
    StickerViewMan& views() { return static_cast<StickerViewMan&>(*viewMan); }
    // Creates a sticker 10 pixels right of and below the pane's corner and puts it in the pane.
    // With the default of -1 the text port stays unbound.
    AM_View_Sticker& sticker(int32_t textParameter = -1)
    {
        auto* s = new AM_View_Sticker(viewMan.get(), {110, 60, 40, 20});
        area->addChild(s, kAllLayers, false);
        s->setEditMode(false);
        if (textParameter >= 0)
            s->connectParameterPort(AM_View_Sticker::kTextPort,
                                    provider.getParamInfo(textParameter, false));
        return *s;
    }
    void bindPositions(AM_View_Sticker& s)
    {
        s.connectParameterPort(AM_View_Sticker::kXPort, provider.getParamInfo(x, false));
        s.connectParameterPort(AM_View_Sticker::kYPort, provider.getParamInfo(y, false));
    }
    float value(int32_t parameter)
    {
        return *static_cast<const float*>(provider.getValuePointer(parameter));
    }
    void setValue(int32_t parameter, float v) { provider.setValue(parameter, v); }
    // A strip of two good images and a broken one, in the sticker's slot.
    AM_MultiFrameGraphic& strip(AM_View_Sticker& s)
    {
        auto* frames = new AM_MultiFrameGraphic(viewMan.get(), 0);
        frames->setName("Notes");
        const auto png = [&](const char* name, bool broken)
        {
            const std::string path =
                broken ? images.file(name)
                       : qxr_test::writeTestPng(
                             images, name,
                             qxr_test::rgbaImage(2, 2,
                                                 {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}));
            // The file starts with the correct PNG signature and goes on with text, so it looks
            // like a PNG until it is decoded.
            if (broken)
                qxr_test::writeFile(path, "\x89PNG\r\n\x1a\nbroken");
            frames->add(new AM_AGG_Graphic(viewMan.get(), path, name, 0));
        };
        png("01_Star.png", false);
        png("02_Broken.png", true);
        png("03_Moon.png", false);
        viewMan->addGraphic(frames);
        s.setGraphic(frames, 0);
        s.connectParameterPort(AM_View_Sticker::kImagePort, provider.getParamInfo(image, false));
        return *frames;
    }
    std::string imageValue() { return provider.text(image); }

    qxr_test::TempDir images;
    AM_View_Pane* area = nullptr;
    int32_t shortText = 0, longText = 0, image = 0, x = 0, y = 0;
};

TEST(StickerLabels, LeadingDigitsAndTheExtensionAreDropped)
{
    struct Case
    {
        const char* file;
        const char* label;
    };
    // Digits are dropped together with the underscore after them, and a lone leading underscore
    // goes too. "a1_Sun" starts with a letter and keeps its prefix, and "note_" has nothing to
    // drop in front. A path is cut to its file name and one extension is removed, so
    // "12_Dot.tar.png" becomes "Dot.tar".
    for (const Case& row : {Case{"0123_Star.png", "Star"}, Case{"_Moon.png", "Moon"},
                            Case{"note_", "note_"}, Case{"Plain.png", "Plain"},
                            Case{"a1_Sun.png", "a1_Sun"}, Case{"/x/y/12_Dot.tar.png", "Dot.tar"}})
        EXPECT_EQ(AM_View_Sticker::imageLabel(row.file), row.label) << row.file;
}

TEST_F(Stickers, ShortTextsEditOnOneLineAndLongOnesInAMultiLineDialog)
{
    AM_View_Sticker& small = sticker(shortText);
    small.setProperty("textEditable", 0, "YES");
    EXPECT_EQ(small.getTextCapacity(), 32);
    small.mouseDoubleClick({}, 0);
    ASSERT_EQ(views().dialogs.size(), 1u);
    EXPECT_EQ(views().dialogs[0].maxLength, 32u);
    EXPECT_FALSE(views().dialogs[0].multiLine);
    // Typing takes two steps: the text is written into the dialog's buffer, then the done message
    // makes the sticker send it to the parameter.
    std::snprintf(views().dialogs[0].buffer, 32, "%s", "hello");
    small.receiveMessage(nullptr, AM_ViewMsg::kTextInputDone, 0, nullptr);
    EXPECT_EQ(provider.text(shortText), "hello");
    EXPECT_STREQ(small.getText(), "hello");

    AM_View_Sticker& big = sticker(longText);
    big.setProperty("textEditable", 0, "YES");
    big.mouseDoubleClick({}, 0);
    ASSERT_EQ(views().dialogs.size(), 2u);
    EXPECT_EQ(views().dialogs[1].maxLength, 100u);
    EXPECT_TRUE(views().dialogs[1].multiLine);

    // This sticker is bound to the same parameter but never gets textEditable, so its double click
    // must not add a third dialog.
    AM_View_Sticker& locked = sticker(shortText);
    locked.mouseDoubleClick({}, 0);
    EXPECT_EQ(views().dialogs.size(), 2u) << "text editing is off by default";
}

TEST_F(Stickers, TypedTextsAndImagesChosenFromTheMenuAreEachOneUndoStep)
{
    AM_View_Sticker& note = sticker(shortText);
    note.setProperty("textEditable", 0, "YES");
    strip(note);
    // Plays one complete edit: open the dialog, write into the newest buffer, confirm. The limit
    // of 32 is the block size of shortText, the parameter this sticker is bound to.
    const auto type = [&](const char* text)
    {
        note.mouseDoubleClick({}, 0);
        std::snprintf(views().dialogs.back().buffer, 32, "%s", text);
        note.receiveMessage(nullptr, AM_ViewMsg::kTextInputDone, 0, nullptr);
    };
    type("first");
    type("second");
    // The command packs the item number, first image plus frame index 2, together with the group
    // of control-specific commands.
    const int32_t moonItem =
        AM_menuCommand(AM_View_Sticker::kFirstImage + 2, AM_EditMenuCmd_ControlSpecific);
    AM_MenuEntry moon;
    moon.command = moonItem;
    note.handleMenuCommand({}, AM_MenuType_EditMenu, 3, &moon);
    ASSERT_NE(imageValue().find("03_Moon.png"), std::string::npos);
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr) << "every step is closed";

    // Steps come back in reverse order. The image was chosen last, so the first undo clears it and
    // leaves both texts alone. The second one takes back the latest text.
    viewMan->undo();
    EXPECT_EQ(imageValue(), "") << "the image goes back";
    EXPECT_EQ(provider.text(shortText), "second");
    viewMan->undo();
    EXPECT_EQ(provider.text(shortText), "first");
    EXPECT_STREQ(note.getText(), "first") << "the sticker shows the text undone";
    viewMan->redo();
    EXPECT_EQ(provider.text(shortText), "second");
}

// Images stepped with the wheel in the editor: a run of notches is one
// undo step that brings back the image, as a choice from the menu is.
TEST_F(Stickers, ARunOfWheelNotchesOverTheImagesIsOneUndoStep)
{
    AM_View_Sticker& note = sticker(shortText);
    strip(note);
    note.setParameterValue(AM_View_Sticker::kImagePort, "01_Star.png");
    // The name is also written into the parameter's own block, so the sticker and the parameter
    // agree before the first notch and the undo has this name to go back to.
    std::vector<char>& block = provider.block(image);
    std::snprintf(block.data(), block.size(), "%s", "01_Star.png");
    // The point lies inside the sticker. The three notches go from Star to Moon, back to Star and
    // to Moon again, each passing over the broken image.
    viewMan->handleMouseWheel({120, 70}, 0, 1.0f);
    viewMan->handleMouseWheel({120, 70}, 0, -1.0f);
    viewMan->handleMouseWheel({120, 70}, 0, 1.0f);
    // Ends the run explicitly, so its undo step is complete before it is checked and undone.
    viewMan->endOpenWheelGesture();
    ASSERT_EQ(imageValue(), "03_Moon.png");
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr) << "the run's step is closed";
    viewMan->undo();
    EXPECT_EQ(imageValue(), "01_Star.png") << "one undo takes the whole run back";
    EXPECT_EQ(note.getSelectedImage(), 0) << "and the sticker shows it";
}

TEST_F(Stickers, OptionsAndAlignmentChosenFromTheSkinEditorsMenuAreUndone)
{
    AM_View_Sticker& s = sticker();
    // Sends the command as the edit menu would. The sticker has no parameter bound, so the steps
    // undone below are changes to its own properties.
    const auto choose = [&](int32_t item)
    {
        AM_MenuEntry entry;
        entry.command = AM_menuCommand(item, AM_EditMenuCmd_ControlSpecific);
        s.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry);
    };
    choose(AM_View_Sticker::kToggleMovable);
    // The offset from kAlignLeft is the alignment itself, so this gives 2. The first undo below
    // returns to 1, the alignment a new sticker has.
    choose(AM_View_Sticker::kAlignLeft + 2);
    ASSERT_EQ(s.movable, 1);
    ASSERT_EQ(s.getFontAlignment(), 2u);
    viewMan->undo();
    EXPECT_EQ(s.getFontAlignment(), 1u) << "back to centred";
    EXPECT_EQ(s.movable, 1);
    viewMan->undo();
    EXPECT_EQ(s.movable, 0);
    viewMan->redo();
    EXPECT_EQ(s.movable, 1);
}

TEST_F(Stickers, TextBlocksWithoutTerminatorAreCopiedWithinTheCapacity)
{
    AM_View_Sticker& small = sticker(shortText);
    // The text runs on past the 32 bytes of the block without a terminator inside it, so the copy
    // has to stop at the capacity and not look for the end of the string.
    std::string full(40, 'a');
    small.setParameterValue(AM_View_Sticker::kTextPort, full.data());
    EXPECT_EQ(std::string(small.getText()), std::string(32, 'a'));
    AM_View_Sticker& big = sticker(longText);
    std::string longer(100, 'b');
    LogCapture log;
    big.setParameterValue(AM_View_Sticker::kTextPort, longer.data());
    // A long text gives up its last byte to the terminator, so 100 characters come out as 99. The
    // short text above keeps all 32.
    EXPECT_EQ(std::string(big.getLongText()), std::string(99, 'b'));
    EXPECT_TRUE(log.contains(" new paramLongText: '"));
}

// The text dialog closed with Cancel or Escape changes nothing: not even
// when the sticker still shows a text the skin designer typed on it in the
// skin editor, which the dialog opened on.
TEST_F(Stickers, ATextDialogCancelledLeavesTheParameterAlone)
{
    // Written before the sticker exists, so binding the port is what brings the text into it.
    std::snprintf(provider.block(shortText).data(), 32, "%s", "kept note");
    AM_View_Sticker& note = sticker(shortText);
    note.setProperty("textEditable", 0, "YES");
    // The first dialog is opened in edit mode. What is typed there changes the text the sticker
    // shows, while the parameter must go on holding "kept note".
    note.setEditMode(true);
    note.mouseDoubleClick({}, 0);
    std::snprintf(views().dialogs.back().buffer, 32, "%s", "Preview");
    viewMan->abortTextInput(false);
    note.setEditMode(false);
    ASSERT_EQ(provider.text(shortText), "kept note") << "the skin editor's text is not the sound's";

    // Now the shown text and the parameter differ. Aborting this dialog must not send the shown
    // one.
    note.mouseDoubleClick({}, 0);
    viewMan->abortTextInput(true);
    EXPECT_EQ(provider.text(shortText), "kept note");
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr);
}

// The editor opens (or the skin is read again) over a sound whose notes
// were written before: each sticker shows its note as soon as its port is
// bound, and the dialog opens on it.
TEST_F(Stickers, TheTextKeptInTheParameterShowsAsThePortIsBound)
{
    // The blocks are filled directly and no sticker exists yet to be told, so the texts seen below
    // must have been read when the ports were bound.
    std::snprintf(provider.block(shortText).data(), 32, "%s", "kept note");
    std::snprintf(provider.block(longText).data(), 100, "%s", "a longer note kept with the sound");
    AM_View_Sticker& small = sticker(shortText);
    EXPECT_STREQ(small.getText(), "kept note");
    small.setProperty("textEditable", 0, "YES");
    small.mouseDoubleClick({}, 0);
    ASSERT_EQ(views().dialogs.size(), 1u);
    EXPECT_STREQ(views().dialogs[0].buffer, "kept note");

    AM_View_Sticker& big = sticker(longText);
    ASSERT_NE(big.getLongText(), nullptr);
    EXPECT_STREQ(big.getLongText(), "a longer note kept with the sound");
}

// The image name's parameter may be a text block of any size: the name
// is read within the block and sent as a block of its size.
TEST_F(Stickers, ImageNamesAreReadAndSentWithinTheBlockOfTheirParameter)
{
    AM_View_Sticker& s = sticker();
    strip(s);
    // Binds the port again, from the 64 byte image parameter that strip() used to one of 100
    // bytes. The choices below have to arrive in the new block.
    s.connectParameterPort(AM_View_Sticker::kImagePort, provider.getParamInfo(longText, false));
    AM_MenuEntry moon;
    moon.command = AM_menuCommand(AM_View_Sticker::kFirstImage + 2, AM_EditMenuCmd_ControlSpecific);
    s.handleMenuCommand({}, AM_MenuType_EditMenu, 3, &moon);
    EXPECT_EQ(provider.text(longText), "03_Moon.png");
    s.mouseWheel(-1, 0);
    EXPECT_EQ(provider.text(longText), "01_Star.png");

    s.connectParameterPort(AM_View_Sticker::kImagePort, provider.getParamInfo(shortText, false));
    std::vector<char>& unended = provider.block(shortText);
    // Fills the whole block, so no terminator is left. The name has to end at 32 characters and
    // matches no image.
    std::fill(unended.begin(), unended.end(), 'x');
    s.setParameterValue(AM_View_Sticker::kImagePort, unended.data());
    EXPECT_EQ(s.getSelectedImage(), -1) << "no image has that name";
}

// An image whose file name is longer than the name parameter holds is
// stored cut to the block; read back (a preset or the host's state loaded,
// the editor opened again) the cut name still finds that image, whether
// the skin bound a block of an image name's size or a smaller one.
TEST_F(Stickers, AnImageNameCutToItsBlockFindsItsImageWhenReadBack)
{
    // The name has 70 characters, more than either the 64 bytes of image or the 32 of shortText
    // can hold.
    const std::string longName =
        "04_Balloons and confetti for the birthday party, in bright colours.png";
    for (const int32_t parameter : {image, shortText})
    {
        AM_View_Sticker& chooser = sticker();
        AM_MultiFrameGraphic& frames = strip(chooser);
        frames.add(new AM_AGG_Graphic(
            viewMan.get(),
            qxr_test::writeTestPng(images, longName, qxr_test::rgbaImage(1, 1, {0x00FF00FF})),
            longName.c_str(), 0));
        chooser.connectParameterPort(AM_View_Sticker::kImagePort,
                                     provider.getParamInfo(parameter, false));
        AM_MenuEntry balloons;
        balloons.command =
            AM_menuCommand(AM_View_Sticker::kFirstImage + 3, AM_EditMenuCmd_ControlSpecific);
        chooser.handleMenuCommand({}, AM_MenuType_EditMenu, 4, &balloons);
        // Makes sure that the name really was cut. Otherwise the lookup below would be a plain
        // comparison and prove nothing.
        ASSERT_LT(provider.text(parameter).size(), longName.size()) << "stored cut";

        // A second sticker shares the strip and has chosen nothing itself, so it has the cut name
        // in the parameter as its sole clue to the image.
        AM_View_Sticker& reader = sticker();
        reader.setGraphic(&frames, 0);
        reader.connectParameterPort(AM_View_Sticker::kImagePort,
                                    provider.getParamInfo(parameter, false));
        EXPECT_EQ(reader.getSelectedImage(), 3) << provider.text(parameter);
        // This is also the beginning of the long name, but it is far shorter than the block. A
        // partial name counts as a match when it fills its block, not otherwise.
        reader.setParameterValue(AM_View_Sticker::kImagePort, "04_Balloons");
        EXPECT_EQ(reader.getSelectedImage(), -1) << "a shorter name is no cut one";
    }
}

TEST_F(Stickers, UnsetPositionsAreIgnoredAndOthersArePaneRelative)
{
    AM_View_Sticker& s = sticker();
    const float unset = -1.0f;
    // Taken as a real position, -1 would move the sticker to 99, just outside the pane. It has to
    // stay at 110, while the 30 sent to the other port becomes 50 + 30 = 80.
    s.setParameterValue(AM_View_Sticker::kXPort, &unset);
    EXPECT_EQ(s.getRect()->x, 110.0f);
    const float at = 30.0f;
    s.setParameterValue(AM_View_Sticker::kYPort, &at);
    EXPECT_EQ(s.getRect()->y, 80.0f);
    EXPECT_EQ(s.getRect()->x, 110.0f);
}

TEST_F(Stickers, TheFirstTickPlacesAMovableStickerInsideItsPaneAndShowsIt)
{
    AM_View_Sticker& s = sticker();
    s.setProperty("movable", 0, "YES");
    bindPositions(s);
    // Showing the layer is not enough for a movable sticker. It stays hidden until the tick has
    // placed it, so it is never seen in the wrong spot.
    s.showForLayer(true, kAllLayers, false);
    EXPECT_FALSE(s.isVisible(true)) << "hidden until placed";
    setValue(x, 190.0f); // would stick out of the pane's right edge
    setValue(y, 10.0f);
    LogCapture log;
    s.timer();
    EXPECT_TRUE(s.isPlaced());
    EXPECT_TRUE(s.isVisible(true));
    // 100 + 190 puts the left edge at 290 and the right one at 330, past the pane's 300, so the
    // left edge goes back to 260. Vertically 50 + 10 fits as it is.
    EXPECT_EQ(*s.getRect(), (AM_Rect{260, 60, 40, 20}));
    // The log gives the position as the parameter holds it, 190, not the limited one.
    EXPECT_TRUE(log.contains("AM_View_Sticker::timer x: 190.00, y: 10.00 offset"));
    EXPECT_TRUE(log.contains("parentBounds 100.00, 50.00 absoluteBounds"));
    // Placing is done once, after which the sticker no longer needs ticks.
    EXPECT_FALSE(s.hasTimer());
}

// A position that arrives later (a preset or the host's state loaded, one
// saved with a skin whose pane was larger, or an automated value) keeps
// the sticker inside its pane, as its first placement does, where it can
// be seen and dragged back.
TEST_F(Stickers, APositionLoadedLaterKeepsTheStickerInsideItsPane)
{
    AM_View_Sticker& s = sticker();
    s.setProperty("movable", 0, "YES");
    bindPositions(s);
    setValue(x, 10.0f);
    setValue(y, 10.0f);
    s.timer();
    ASSERT_TRUE(s.isPlaced());
    const float farRight = 500.0f;
    const float farDown = 400.0f;
    s.setParameterValue(AM_View_Sticker::kXPort, &farRight);
    s.setParameterValue(AM_View_Sticker::kYPort, &farDown);
    // 600 and 450 are both beyond the pane, so the sticker ends in its lower right corner: 300 -
    // 40 = 260 and 150 - 20 = 130.
    EXPECT_EQ(*s.getRect(), (AM_Rect{260, 130, 40, 20}));
    const float inside = 30.0f;
    // The two ports act independently. A new horizontal position gives 100 + 30 = 130 and leaves
    // the vertical one at its limit.
    s.setParameterValue(AM_View_Sticker::kXPort, &inside);
    EXPECT_EQ(*s.getRect(), (AM_Rect{130, 130, 40, 20}));
}

// A sticker that was neither movable nor bound to a position when the
// editor's first tick ran, and that the skin editor makes so afterwards:
// hidden when its pane's page is shown again, it is placed and shown by
// the next tick, as it would be had the skin been read that way.
TEST_F(Stickers, AStickerMadeMovableAfterItsFirstTickIsPlacedWhenShownAgain)
{
    AM_View_Sticker& s = sticker();
    // Lets the sticker take its first tick while it is neither movable nor bound, which is what
    // removes it from the chain.
    viewMan->updateTimerChain();
    viewMan->timer();
    ASSERT_FALSE(s.hasTimer()) << "a plain sticker leaves the chain";
    viewMan->setEditMode(true);
    bindPositions(s);
    setValue(x, 30.0f);
    setValue(y, 20.0f);
    s.setProperty("Movable", 0, "YES");
    viewMan->setEditMode(false);
    // The page is hidden and shown again while the sticker is movable but not yet placed. The test
    // does not call updateTimerChain() a second time, so the sticker has to be back in the chain
    // without it.
    area->showForLayer(false, kAllLayers, false);
    area->showForLayer(true, kAllLayers, false);
    viewMan->timer();
    EXPECT_TRUE(s.isPlaced());
    EXPECT_TRUE(s.isVisible(true));
    EXPECT_EQ(*s.getRect(), (AM_Rect{130, 70, 40, 20}));
}

TEST_F(Stickers, DragsStopAtThePaneEdgesAndSendPaneRelativePositions)
{
    AM_View_Sticker& s = sticker();
    s.setProperty("movable", 0, "YES");
    bindPositions(s);
    // The press lands 10 pixels right of and below the sticker's corner, and the drag keeps that
    // distance.
    EXPECT_TRUE(s.mouseDown({120, 70}, 0));
    s.mouseDrag({130.4f, 75.6f}, 0);
    // The pointer moved by 10.4 and 5.6, which would give 120.4 and 65.6. The sticker is set on
    // whole pixels, 120 and 66, and the parameters get 20 and 16, the same place less the pane's
    // corner.
    EXPECT_EQ(*s.getRect(), (AM_Rect{120, 66, 40, 20}));
    EXPECT_EQ(value(x), 20.0f);
    EXPECT_EQ(value(y), 16.0f);
    s.mouseDrag({500, -100}, 0);
    // Far outside, each axis stops at its own edge: 260 on the right, sent as 160, and 50 at the
    // top, sent as 0.
    EXPECT_EQ(*s.getRect(), (AM_Rect{260, 50, 40, 20}));
    EXPECT_EQ(value(x), 160.0f);
    EXPECT_EQ(value(y), 0.0f);
    s.mouseUp({500, -100}, 0);
}

// The host hears a touch of the position parameters only from a press that
// can move the sticker: a click on one that is not movable edits nothing,
// and in a touch mode a gesture would write automation nobody made.
TEST_F(Stickers, OnlyAMovableStickersPressTouchesItsPositionInTheHost)
{
    // Changes the provider's own parameter records, so the setting holds for both clicks below.
    for (const int32_t parameter : {x, y})
        provider.getParamInfo(parameter, false)->flags |= AM_ParamFlag::kPublished;
    const auto click = [&](bool movable)
    {
        AM_View_Sticker& s = sticker();
        s.movable = movable ? 1 : 0;
        bindPositions(s);
        // Cleared after binding, so the list returned holds what the click itself caused.
        provider.gestures.clear();
        AM_Point at{120, 70};
        viewMan->handleMouseDown(at, 0);
        viewMan->handleMouseDrag({125, 70});
        viewMan->handleMouseUp({125, 70});
        // Both calls put a sticker at the same place. Hiding this one keeps it out of the way of
        // the next click.
        s.showForLayer(false, kAllLayers, false);
        return provider.gestures;
    };
    EXPECT_EQ(click(false), std::vector<std::string>{});
    const std::string bx = std::to_string(x);
    const std::string by = std::to_string(y);
    // Both gestures are open together during the drag, and they begin and end with the horizontal
    // position first.
    EXPECT_EQ(click(true),
              (std::vector<std::string>{"begin " + bx, "begin " + by, "end " + bx, "end " + by}));
}

TEST_F(Stickers, TheImageMenuLabelsImagesAndMarksTheBrokenOne)
{
    AM_View_Sticker& s = sticker();
    strip(s);
    // A press with modifier value 2 opens the image menu.
    s.mouseDown({120, 70}, 2);
    EXPECT_EQ(views().menus, (std::vector<std::string>{"Star", "Broken (Format Error)", "Moon"}));
    s.setProperty("imageCustomizable", 0, "YES");
    s.mouseDown({120, 70}, 2);
    ASSERT_FALSE(views().menus.empty());
    // The folder entry comes after the images and appears once imageCustomizable is set.
    EXPECT_EQ(views().menus.back(), "Open custom folder.. ");
}

TEST_F(Stickers, ImagesAreChosenByNameByMenuAndByWheelSkippingTheBrokenOne)
{
    AM_View_Sticker& s = sticker();
    strip(s);
    s.setParameterValue(AM_View_Sticker::kImagePort, "03_Moon.png");
    EXPECT_EQ(s.getSelectedImage(), 2);
    // A name that no image has selects nothing, -1, whereas the empty name below selects the first
    // image, 0.
    s.setParameterValue(AM_View_Sticker::kImagePort, "nothing.png");
    EXPECT_EQ(s.getSelectedImage(), -1);
    s.setParameterValue(AM_View_Sticker::kImagePort, "");
    EXPECT_EQ(s.getSelectedImage(), 0);

    AM_MenuEntry broken;
    broken.command =
        AM_menuCommand(AM_View_Sticker::kFirstImage + 1, AM_EditMenuCmd_ControlSpecific);
    {
        LogCapture log;
        // The position passed is 1, yet the broken image is second in the menu: the command in the
        // entry decides which image is meant. The choice is refused and the selection stays where
        // it was.
        s.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &broken);
        EXPECT_TRUE(log.contains(
            "the image 02_Broken.png has failed to load. we should do something about it."));
        EXPECT_EQ(s.getSelectedImage(), 0);
    }
    // One notch from index 0 passes over the broken image at 1 and lands on 2. The wheel also
    // writes the name to the parameter, as a choice from the menu does.
    s.mouseWheel(1, 0);
    EXPECT_EQ(s.getSelectedImage(), 2) << "the broken image is skipped";
    EXPECT_EQ(imageValue(), "03_Moon.png");
    s.mouseWheel(-1, 0);
    EXPECT_EQ(s.getSelectedImage(), 0);
    EXPECT_EQ(imageValue(), "01_Star.png");
}

TEST_F(Stickers, AWrongGraphicTypeCountsAsNoImages)
{
    AM_View_Sticker& s = sticker();
    // A single picture is put where the sticker expects a strip of frames.
    auto* frame = new AM_AGG_Graphic(viewMan.get(), images.file("x.png"), "x.png", 0);
    viewMan->addGraphic(frame);
    s.setGraphic(frame, 0);
    s.connectParameterPort(AM_View_Sticker::kImagePort, provider.getParamInfo(image, false));
    // Capturing starts after the port is bound, so the message checked must come from the wheel
    // step.
    LogCapture log;
    s.mouseWheel(1, 0);
    EXPECT_TRUE(log.contains("that's totally the wrong graphic type (png)!"));
}

TEST_F(Stickers, TheCustomFolderOpensOnlyAnExistingFolderInsideTheImagesFolder)
{
    AM_View_Sticker& s = sticker();
    AM_MultiFrameGraphic& frames = strip(s);
    AM_MenuEntry openFolder;
    openFolder.command =
        AM_menuCommand(AM_View_Sticker::kOpenCustomFolder, AM_EditMenuCmd_ControlSpecific);
    s.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &openFolder);
    EXPECT_TRUE(views().opened.empty()) << "no such folder yet";
    // The custom folder is put together from the images folder, the folder name for the strip's
    // path id and the strip's own name, here "Notes".
    const std::string folder =
        images.file(std::string(viewMan->getGraphicFolderName(frames.getPathId())) + "/Notes");
    std::filesystem::create_directories(folder);
    s.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &openFolder);
    ASSERT_EQ(views().opened.size(), 1u);
    // Compared in canonical form, so links or dots in the temporary directory's path make no
    // difference.
    EXPECT_EQ(std::filesystem::path(views().opened[0]), std::filesystem::weakly_canonical(folder));

    // Two steps up from the graphic's folder lead to a place beside the images folder. That
    // directory is created too, so the refusal cannot be put down to a missing folder as in the
    // first attempt.
    frames.setName("../../escape");
    std::filesystem::create_directories(images.file("../escape"));
    LogCapture log;
    s.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &openFolder);
    EXPECT_EQ(views().opened.size(), 1u) << "a name from skin data may not leave the folder";
}

TEST_F(Stickers, TheScriptKeysAreReadAndTheFlagsAndOffsetsWritten)
{
    AM_View_Sticker& s = sticker();
    s.setProperty("stickerTextAlignment", 0, "2");
    s.setProperty("displayTextSize", 0, "14.5");
    s.setProperty("textOffsetX", 0, "3.5");
    s.setProperty("movable", 0, "YES");
    s.setProperty("textEditable", 0, "no");
    EXPECT_EQ(s.getFontAlignment(), 2u);
    EXPECT_EQ(s.getFontSize(), 14.5f);
    EXPECT_EQ(s.textOffsetX, 3.5f);
    EXPECT_EQ(s.textEditable, 0);
    std::string script;
    // Numbers are written with two decimals, so 3.5 becomes 3.50. A flag that is off and an offset
    // never set leave no line in the script.
    s.outputProperties(&script);
    const std::string name = s.getName();
    EXPECT_NE(script.find("\nPROPERTY control='" + name + "' name='movable' id='0' value='YES'"),
              std::string::npos);
    EXPECT_NE(
        script.find("\nPROPERTY control='" + name + "' name='textOffsetX' id='0' value='3.50'"),
        std::string::npos);
    EXPECT_EQ(script.find("name='textEditable'"), std::string::npos);
    EXPECT_EQ(script.find("name='textOffsetY'"), std::string::npos);
}

TEST_F(Stickers, TheSelectedImageIsPaintedUnderTheText)
{
    AM_View_Sticker& s = sticker();
    AM_MultiFrameGraphic& frames = strip(s);
    frames.use(&s);
    ASSERT_FALSE(dynamic_cast<AM_PngGraphic*>(frames.frame(0))->loadOnce());
    s.setParameterValue(AM_View_Sticker::kImagePort, "01_Star.png");
    s.setText("Note");
    AM_AGG_Context context(400, 300);
    s.draw(&context);
    // The stride counts pixels, not bytes, so the multiplication by 4 comes after the column is
    // added.
    const auto at = [&](int px, int py)
    { return context.getPixels() + (static_cast<size_t>(py) * context.getStride() + px) * 4; };
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/sticker.png",
                                   context.getPixels(), 400, 300));
    // This is the middle of the sticker, so the 2 by 2 picture has been stretched over its 40 by
    // 20 bounds. The point checked next lies outside the sticker and the pane and must still be
    // fully transparent.
    EXPECT_EQ(at(130, 70)[2], 255) << "the red image fills the bounds";
    EXPECT_EQ(at(100, 40)[3], 0);
}

} // namespace
