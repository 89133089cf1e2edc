// The author, description and usage a musician types into the default
// skin's "Save Preset" dialog, over the product's engine and patch library:
// quotes, backslashes, comment marks, line breaks and Unicode reach the
// file's metadata block, the preset inspector and the preset database
// alike and come back whole on the next save; a field keeps no more than
// the save reads from it, in whole characters; and a click in a field types
// after its text.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/Controls/AM_View_DefaultSkinBrowser.h"
#include "AM_View/Controls/AM_View_Header.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_PresetBrowser.h"
#include "AM_View/Controls/AM_View_PresetInspector.h"
#include "AM_View/Controls/AM_View_TextInput.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "support/FactoryBank.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <utf8cpp/utf8.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
namespace skin = AM_View_DefaultSkin;
using Dialog = AM_AGG_EditorDialog;

class SavePresetTexts : public qxr_test::PresetViewsRig
{
protected:
    void SetUp() override
    {
        PresetViewsRig::SetUp();
        settle();
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
    }
    // The factory bank and no skin of the data folder's own: the editor
    // opens the default one.
    void fillDataFolder() override
    {
        PresetViewsRig::fillDataFolder();
        fs::remove(dataFolder + "/Data/Scripts/QuintarXR.txt");
        qxr_test::installFactoryBank(dataFolder);
    }
    // Opens the dialog from the header's Save button; dx places the press
    // (two presses at one point would be a double click).
    Dialog& openDialog(float dx)
    {
        const AM_Rect& button = *find("Save Preset")->getRect();
        click(AM_Point{button.x + dx, button.y + 3});
        Dialog* dialog = viewMan->getCurrentDialog();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    std::string field(int32_t item)
    {
        Dialog::Item* found = viewMan->getCurrentDialog()->findItem(item);
        return found ? found->field.text : "(no field)";
    }
    void setField(int32_t item, const std::string& text)
    {
        AM_AGG_ViewMan::setDialogItemTextUtf8(viewMan->getCurrentDialog(), item, text.c_str());
    }
    void ok()
    {
        viewMan->dialogCommand(Dialog::kOk);
        settle();
    }
    std::string fileNamed(const std::string& fileName) const
    {
        for (const auto& entry : fs::recursive_directory_iterator(dataFolder))
            if (entry.path().filename() == fileName)
                return entry.path().string();
        return {};
    }
    static std::string bytesOf(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The file's metadata block, from its opener to its closer.
    std::string blockOf(const std::string& presetName)
    {
        const std::string text = bytesOf(fileNamed(presetName + ".qxp"));
        const size_t end = text.find("\n*/\n");
        return text.rfind("/*@Meta", 0) == 0 && end != std::string::npos
                   ? text.substr(0, end + 4)
                   : "(no block) " + text.substr(0, 80);
    }
    AM_View_PresetInspector& inspector()
    {
        return *dynamic_cast<AM_View_PresetInspector*>(find("_PresetInspectorView"));
    }
    static std::string sectionText(AM_View_Header* section)
    {
        auto* label = section ? dynamic_cast<AM_View_Label*>(section->getContent()) : nullptr;
        return label ? label->getText() : "(no label)";
    }
    std::unique_ptr<PresetMetaData> record()
    {
        EXPECT_TRUE(library()->currentPresetID.has_value());
        return library()->getDatabase()->impl().presetMetaData(*library()->currentPresetID);
    }
    std::vector<std::string> found(const char* search)
    {
        auto* browser = dynamic_cast<AM_View_PresetBrowser*>(find(skin::kBrowserName));
        auto* input = dynamic_cast<AM_View_TextInput*>(find("_SearchTextInput"));
        EXPECT_TRUE(browser && input);
        if (!browser || !input)
            return {};
        browser->textInputEnded(input, search, false);
        viewMan->windowTick();
        return itemNames();
    }
    // The middle of a field of the open dialog, in skin coordinates.
    AM_Point middleOf(int32_t item)
    {
        Dialog& dialog = *viewMan->getCurrentDialog();
        const AM_Rect& r = dialog.findItem(item)->rect;
        return {dialog.getBounds().x + r.x + r.w / 2, dialog.getBounds().y + r.y + r.h / 2};
    }
};

// What the musician types reaches the file escaped, one value per key, so
// that no quote, backslash, "*/" or "//" ends a value or the block early;
// the inspector, the database and a search see the typed text, and a second
// save of the loaded preset writes the same block byte for byte.
TEST_F(SavePresetTexts, TypedTextsReachTheFileTheInspectorAndTheDatabaseAlike)
{
    const std::string author = "O'Brien \\ \"Zo\xC3\xAB\" */ // \xE6\x97\xA5\xE6\x9C\xAC";
    const std::string description =
        "Warm 'pad' \\ end\\\r\nsecond */ and // and /*\r\n\r\n\xF0\x9F\x98\x80 caf\xC3\xA9";
    const std::string usage = "Mod wheel\\";
    openDialog(3);
    setField(Dialog::kNameItem, "Quoted");
    setField(Dialog::kAuthorItem, author);
    setField(Dialog::kDescriptionItem, description);
    setField(Dialog::kUsageItem, usage);
    ok();
    const std::string block =
        "/*@Meta\n\nAuthor:\n'O\\'Brien \\\\ \\\"Zo\xC3\xAB\\\" *\\/ // "
        "\xE6\x97\xA5\xE6\x9C\xAC'\n\n"
        "Description:\n'Warm \\'pad\\' \\\\ end\\\\\\r\\nsecond *\\/ and // and /*\\r\\n\\r\\n"
        "\xF0\x9F\x98\x80 caf\xC3\xA9'\n\nUsage:\n'Mod wheel\\\\'\n\n*/\n";
    EXPECT_EQ(blockOf("Quoted"), block);

    library()->loadPresetFile(fileNamed("Alpha.qxp"));
    library()->loadPresetFile(fileNamed("Quoted.qxp"));
    settle();
    viewMan->windowTick();
    EXPECT_EQ(inspector().getAuthorField()->getText(), "by " + author);
    EXPECT_EQ(sectionText(inspector().getDescriptionSection()), description);
    EXPECT_EQ(sectionText(inspector().getUsageSection()), usage);
    const std::unique_ptr<PresetMetaData> stored = record();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->author, author);
    EXPECT_EQ(stored->description, description);
    EXPECT_EQ(stored->usage, usage);
    EXPECT_EQ(found("Zo\xC3\xAB"), std::vector<std::string>{"Quoted"});
    EXPECT_EQ(found("*/ and //"), std::vector<std::string>{"Quoted"});

    openDialog(5);
    EXPECT_EQ(field(Dialog::kAuthorItem), author);
    EXPECT_EQ(field(Dialog::kDescriptionItem), description);
    setField(Dialog::kNameItem, "Quoted Again");
    ok();
    EXPECT_EQ(blockOf("Quoted Again"), block);
}

// A MIDI program is named "bank:number stem", which no file name may be:
// after a program change the dialog offers the preset's own name and
// texts, and the save takes them instead of refusing the name it offered.
TEST_F(SavePresetTexts, AMidiProgramIsSavedUnderThePresetsName)
{
    // The rig's engine engaged before its preset codec was installed.
    own.engine->createMidiPrograms();
    ASSERT_TRUE(own.engine->setMidiProgram(5, nullptr));
    // As the faces tell an open editor of the program change.
    own.provider->postStoredPresetFile("program %s %s", false);
    viewMan->windowTick();
    ASSERT_EQ(library()->currentName, "0:5 Deep Pulse");
    openDialog(3);
    EXPECT_EQ(field(Dialog::kNameItem), "Deep Pulse");
    EXPECT_EQ(field(Dialog::kDescriptionItem), "A hollow double pulse, filtered dark.");
    ok();
    EXPECT_EQ(viewMan->getCurrentDialog(), nullptr) << "no box refuses the name";
    const std::string bank = dataFolder + "/Presets/QuintarXR/MIDI Programs/";
    const std::string saved = dataFolder + "/UserPresets/QuintarXR/Deep Pulse.qxp";
    ASSERT_TRUE(fs::exists(saved));
    const auto block = [](const std::string& text) { return text.substr(0, text.find("*/")); };
    EXPECT_EQ(block(bytesOf(saved)), block(bytesOf(bank + "Deep Pulse.qxp")));

    // Saved over its own file, as a loaded preset is (a click with Alt).
    ASSERT_TRUE(own.engine->setMidiProgram(3, nullptr));
    own.provider->postStoredPresetFile("program %s %s", false);
    viewMan->windowTick();
    ASSERT_EQ(library()->currentName, "0:3 Crystal Bell");
    EXPECT_TRUE(library()->saveCurrentPreset());
    settle();
    EXPECT_EQ(viewMan->getCurrentDialog(), nullptr);
    EXPECT_FALSE(fileNamed("Crystal Bell.qxp").empty());
    EXPECT_TRUE(fileNamed("0:3 Crystal Bell.qxp").empty());
}

// The dialog reads at most 127 bytes of author and 511 of description and
// usage. A loaded description longer than that is offered cut between
// characters (it was cut inside one, and the save wrote the broken byte
// into the file and the database), and what is typed past the limit is not
// taken, so that the field shows what the save keeps.
TEST_F(SavePresetTexts, AFieldHoldsWhatTheSaveKeepsInWholeCharacters)
{
    std::string accents;
    for (int i = 0; i < 300; ++i)
        accents += "\xC3\xA9";
    std::ofstream(dataFolder + "/Presets/QuintarXR/Strings/Long.qxp")
        << "/*@Meta\n\nAuthor:\n'Ann'\n\nDescription:\n'" << accents
        << "'\n\n*/\n\n#AM=Quintar\n#cm=main\nCcOp=100\n#cm=PCore\nSwing=20\n";
    library()->loadPresetFile(fileNamed("Long.qxp"));
    settle();

    openDialog(3);
    const std::string offered = field(Dialog::kDescriptionItem);
    EXPECT_EQ(offered, accents.substr(0, 510)) << "255 whole characters";
    click(middleOf(Dialog::kDescriptionItem));
    viewMan->windowText("x");
    EXPECT_EQ(field(Dialog::kDescriptionItem), offered + "x") << "one byte was left";
    viewMan->windowText("\xC3\xA9");
    EXPECT_EQ(field(Dialog::kDescriptionItem), offered + "x") << "no room for two bytes";
    click(middleOf(Dialog::kAuthorItem));
    viewMan->windowText(std::string(200, 'a'));
    EXPECT_EQ(field(Dialog::kAuthorItem), "Ann" + std::string(124, 'a'));
    setField(Dialog::kNameItem, "Long Again");
    ok();

    const std::string text = bytesOf(fileNamed("Long Again.qxp"));
    const size_t from = text.find("Description:\n'") + 14;
    const std::string saved = text.substr(from, text.find("'\n", from) - from);
    EXPECT_EQ(saved, offered + "x");
    const std::unique_ptr<PresetMetaData> stored = record();
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(utf8::is_valid(stored->description.begin(), stored->description.end()));
    EXPECT_EQ(stored->author, "Ann" + std::string(124, 'a'));
}

// The dialog opens with each field's text selected, as the name field
// shows it: a press of Tab and typing replace the text, as in any dialog.
// A click in a field puts the caret after its text, so that what is typed
// adds to it; it replaced the whole text, which was shown unselected.
TEST_F(SavePresetTexts, AClickInAFieldAddsToItsTextAndTheSelectionIsShown)
{
    openDialog(3);
    setField(Dialog::kNameItem, "Clicked");
    setField(Dialog::kAuthorItem, "");
    setField(Dialog::kDescriptionItem, "Warm pad");
    setField(Dialog::kUsageItem, "Mod wheel");
    click(middleOf(Dialog::kDescriptionItem));
    viewMan->windowText(" with glide");
    EXPECT_EQ(field(Dialog::kDescriptionItem), "Warm pad with glide");
    viewMan->windowKey(AM_ProgramKey::kKeyTab, 0);
    ASSERT_EQ(viewMan->getCurrentDialog()->getFocus(), Dialog::kUsageItem);

    // The selected usage is drawn behind its text, in the field's blue.
    AM_AGG_Context frame(editor.getWidth(), editor.getHeight());
    frame.setFontFolder(fonts.path);
    viewMan->getRootPane()->paintTree(&frame, *viewMan->getRootPane()->getRect(), true, false,
                                      false);
    viewMan->getCurrentDialog()->paint(frame);
    frame.setFontFolder("");
    fs::create_directories(QXR_TEST_OUTPUT_DIR);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/save_preset_dialog.png",
                                   frame.getPixels(), frame.getWidth(), frame.getHeight()));
    const AM_Point usage = middleOf(Dialog::kUsageItem);
    const AM_Point description = middleOf(Dialog::kDescriptionItem);
    const auto pixel = [&](const AM_Point& at, float dy)
    {
        const auto x = static_cast<size_t>(std::lround(at.x));
        const auto y = static_cast<size_t>(std::lround(at.y + dy));
        const uint8_t* bgra = frame.getPixels() + (y * frame.getStride() + x) * 4;
        return std::vector<uint8_t>(bgra, bgra + 3);
    };
    // Over the first line: the usage's is shaded, the description's white
    // behind its letters; both boxes are white below their one line.
    const auto shaded = [&](int32_t item)
    {
        Dialog& dialog = *viewMan->getCurrentDialog();
        const AM_Rect& r = dialog.findItem(item)->rect;
        const AM_Point line{dialog.getBounds().x + r.x + 4.0f, dialog.getBounds().y + r.y + 3.0f};
        int count = 0;
        for (float dx = 0.0f; dx < 40.0f; dx += 1.0f)
            for (float dy = 0.0f; dy < 12.0f; dy += 1.0f)
            {
                const std::vector<uint8_t> bgra = pixel({line.x + dx, line.y}, dy);
                count += bgra[0] > bgra[2] + 0x30 && bgra[1] >= 0x80;
            }
        return count;
    };
    EXPECT_GT(shaded(Dialog::kUsageItem), 100);
    EXPECT_EQ(shaded(Dialog::kDescriptionItem), 0);
    EXPECT_EQ(pixel(usage, 20), pixel(description, 20));

    viewMan->windowText("Aftertouch");
    ok();
    EXPECT_EQ(blockOf("Clicked"), "/*@Meta\n\nDescription:\n'Warm pad with glide'\n\nUsage:\n"
                                  "'Aftertouch'\n\n*/\n");
}

// A description of more lines than its box holds shows its last lines
// while it is typed (the box showed the first four and what was typed
// after them was nowhere to be seen); another field's box shows its start.
// Control+A selects the whole text of the field with the focus, as in the
// system's own fields: a click put the caret after the text, and the name
// typed next replaces the old one instead of joining it.
TEST_F(SavePresetTexts, ControlAInAFieldSelectsItsWholeText)
{
    openDialog(3);
    setField(Dialog::kNameItem, "Acid Glide");
    click(middleOf(Dialog::kNameItem));
    viewMan->windowKey('a', AM_Platform::Modifier::kControl);
    viewMan->windowText("Kept");
    EXPECT_EQ(field(Dialog::kNameItem), "Kept");
    click(middleOf(Dialog::kNameItem));
    viewMan->windowText(" 2");
    EXPECT_EQ(field(Dialog::kNameItem), "Kept 2") << "a click still adds to the text";
}

TEST_F(SavePresetTexts, ADescriptionLongerThanItsBoxShowsTheLinesBeingTyped)
{
    openDialog(3);
    setField(Dialog::kDescriptionItem, "");
    setField(Dialog::kUsageItem, "");
    click(middleOf(Dialog::kDescriptionItem));
    for (int line = 0; line < 6; ++line)
        viewMan->windowKey(AM_ProgramKey::kKeyReturn, 0);
    viewMan->windowText("Last line typed");
    ASSERT_EQ(field(Dialog::kDescriptionItem), "\r\n\r\n\r\n\r\n\r\n\r\nLast line typed");

    // The dark text pixels inside a field's box, its frame left out.
    const auto inked = [&](int32_t item)
    {
        AM_AGG_Context frame(editor.getWidth(), editor.getHeight());
        frame.setFontFolder(fonts.path);
        viewMan->getCurrentDialog()->paint(frame);
        frame.setFontFolder("");
        Dialog& dialog = *viewMan->getCurrentDialog();
        const AM_Rect& r = dialog.findItem(item)->rect;
        const auto x0 = static_cast<size_t>(dialog.getBounds().x + r.x) + 3;
        const auto y0 = static_cast<size_t>(dialog.getBounds().y + r.y) + 3;
        int count = 0;
        for (size_t y = y0; y + 6 < y0 + static_cast<size_t>(r.h); ++y)
            for (size_t x = x0; x + 6 < x0 + static_cast<size_t>(r.w); ++x)
                count += frame.getPixels()[(y * frame.getStride() + x) * 4 + 1] < 0x80 ? 1 : 0;
        return count;
    };
    EXPECT_GT(inked(Dialog::kDescriptionItem), 20) << "the typed line is in sight";
    viewMan->windowKey(AM_ProgramKey::kKeyTab, 0);
    EXPECT_EQ(inked(Dialog::kDescriptionItem), 0) << "without the focus the box shows the start";
    viewMan->dialogCommand(Dialog::kCancel);
}

// A one-line text wider than its box is drawn shortened inside it, and
// the caret stays at the box's end (it was drawn where the whole text would
// end, a stray line on the editor beside the dialog).
TEST_F(SavePresetTexts, TheCaretOfALongAuthorStaysInItsBox)
{
    openDialog(3);
    click(middleOf(Dialog::kAuthorItem));
    setField(Dialog::kAuthorItem, std::string(40, 'W'));
    AM_AGG_Context frame(editor.getWidth(), editor.getHeight());
    frame.setFontFolder(fonts.path);
    viewMan->getCurrentDialog()->paint(frame);
    frame.setFontFolder("");
    const AM_Rect& bounds = viewMan->getCurrentDialog()->getBounds();
    const AM_Rect& r = viewMan->getCurrentDialog()->findItem(Dialog::kAuthorItem)->rect;
    int outside = 0;
    for (auto y = static_cast<size_t>(bounds.y + r.y); y < bounds.y + r.y + r.h; ++y)
        for (auto x = static_cast<size_t>(bounds.x + bounds.w) + 1;
             x < static_cast<size_t>(frame.getWidth()); ++x)
            outside += frame.getPixels()[(y * frame.getStride() + x) * 4 + 3] != 0 ? 1 : 0;
    EXPECT_EQ(outside, 0) << "nothing is drawn beside the dialog";
    viewMan->dialogCommand(Dialog::kCancel);
}

} // namespace
