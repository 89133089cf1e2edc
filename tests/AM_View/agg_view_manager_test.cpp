// The drawing view manager: double clicks, the thresholds of a drag that
// leaves the editor, the "Enter Text" dialog and the in-place field with
// their line breaks and lengths, the "Save Preset" dialog, the "Preset
// exists" question, the clipboard, popup menus, the full redraw after an
// exposure and the tick guard.
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/TickRig.h"
#include "ObjectLibrary/AM_Preferences.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// A headless window whose drags are counted.
class TestWindow : public AM_Platform::EditorWindow, public AM_Platform::DragSourceWindow
{
public:
    AM_Platform::PixelSurface* acquireSurface() override { return &screen; }
    AM_Platform::TextClipboard* clipboard() override { return &memory; }
    AM_Platform::ScreenSize screenSize() override { return {2560, 1440, true}; }
    AM_Platform::DragSourceWindow* dragSource() override { return this; }
    void runDragLoop(AM_Platform::DragData&, uint32_t) override { ++dragLoops; }
    void setWaitCursor(bool) override {}

    AM_Platform::HeadlessWindow screen{600, 400};
    AM_Platform::MemoryClipboard memory;
    int dragLoops = 0;
};

// A control that notes its presses and the end of its text inputs.
class Probe : public AM_ViewControl
{
public:
    Probe(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
        setEditMode(false);
    }
    const char* getTypeName() const override { return "Probe"; }
    bool mouseDown(const AM_Point&, uint32_t) override
    {
        ++downs;
        return true;
    }
    void mouseUp(const AM_Point&, uint32_t) override { ++ups; }
    void mouseDoubleClick(const AM_Point&, uint32_t) override { ++doubleClicks; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        if (message == AM_ViewMsg::kTextInputDone)
            ended.emplace_back(argument, pointer);
        AM_ViewControl::receiveMessage(sender, message, argument, pointer);
    }
    bool handleMenuCommand(const AM_Point&, int32_t context, int32_t index,
                           const AM_MenuEntry*) override
    {
        menuCommands.emplace_back(context, index);
        return true;
    }
    int downs = 0;
    int ups = 0;
    int doubleClicks = 0;
    std::vector<std::pair<uint32_t, void*>> ended;
    std::vector<std::pair<int32_t, int32_t>> menuCommands;
};

// The preset list the save dialog saves into.
struct SavedPresets : AM_PresetListTarget
{
    bool savePreset(const char* presetName) override
    {
        saved.emplace_back(presetName);
        return true;
    }
    std::vector<std::string> saved;
};

class SavingProvider : public qxr_test::RecordingProvider
{
public:
    using RecordingProvider::RecordingProvider;
    AM_PresetListTarget* findPresetList(const char* listName) override
    {
        asked.emplace_back(listName);
        return std::string(listName) == listed ? &presets : nullptr;
    }
    std::string listed = "Osc1";
    SavedPresets presets;
    std::vector<std::string> asked;
};

class AggRig : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        openAs<AM_AGG_ViewMan, SavingProvider>();
        editor().setUpTopControl({0, 0, 600, 400});
        editor().getEditRoot()->setStateFlags(0);
        editor().getEditRoot()->showForLayer(true, kAllLayers, false);
        editor().setWindowRect({0, 0, 600, 400});
        editor().windowAttached(&window);
        editor().setClock([this] { return nowNs; });
        probe = new Probe(&editor(), {100, 100, 80, 40});
        editor().getRootView()->addChild(probe, kAllLayers, false);
        probe->showForLayer(true, kAllLayers, false);
    }
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(viewMan()); }
    SavingProvider& saving() { return static_cast<SavingProvider&>(provider()); }
    bool press(float x, float y, uint32_t modifiers = 0)
    {
        AM_Point p{x, y};
        const bool tracked = editor().handleMouseDown(p, modifiers);
        editor().handleMouseUp({x, y});
        return tracked;
    }
    AM_AGG_EditorDialog::Item* item(int32_t id)
    {
        return editor().getCurrentDialog() ? editor().getCurrentDialog()->findItem(id) : nullptr;
    }

    TestWindow window;
    uint64_t nowNs = 1000000000;
    Probe* probe = nullptr;
};

constexpr uint64_t kMs = 1000000;

TEST_F(AggRig, ASecondPressAtTheSamePixelWithinTheTimeIsADoubleClick)
{
    EXPECT_TRUE(press(120, 110));
    nowNs += 400 * kMs;
    press(120, 110);
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->doubleClicks, 1);
    nowNs += 501 * kMs;
    press(120, 110);
    EXPECT_EQ(probe->downs, 2) << "too late";
    nowNs += 10 * kMs;
    press(121, 110);
    EXPECT_EQ(probe->downs, 3) << "one pixel away";
    EXPECT_EQ(probe->doubleClicks, 1);
}

TEST_F(AggRig, APressOfTheSecondaryButtonNeitherMakesNorStartsADoubleClick)
{
    constexpr uint32_t kPrimary = 0;
    constexpr uint32_t kSecondary = AM_Platform::Modifier::kSecondary;
    struct Pair
    {
        uint32_t first, second;
        int doubleClicks;
    };
    for (const Pair& pair : {Pair{kPrimary, kSecondary, 0}, Pair{kSecondary, kPrimary, 0},
                             Pair{kSecondary, kSecondary, 0}, Pair{kPrimary, kPrimary, 1}})
    {
        nowNs += 1000 * kMs;
        probe->downs = 0;
        probe->doubleClicks = 0;
        press(120, 110, pair.first);
        nowNs += 100 * kMs;
        press(120, 110, pair.second);
        EXPECT_EQ(probe->doubleClicks, pair.doubleClicks) << pair.first << " then " << pair.second;
        EXPECT_EQ(probe->downs, 2 - pair.doubleClicks) << pair.first << " then " << pair.second;
    }
}

class NoDrag : public AM_Clipboard::Initiator
{
public:
    void collectItems(AM_Clipboard::Clipboard&) override {}
    uint32_t allowedEffects() override { return 4; }
};

TEST_F(AggRig, ADragLeavesTheEditorAfterAQuarterSecondAndTenUnitsOrAtOnceOutsideTheRoot)
{
    NoDrag initiator;
    struct Move
    {
        uint64_t afterMs;
        float x, y;
        bool starts;
    };
    for (const Move& m : {Move{200, 140, 140, false}, Move{300, 105, 104, false},
                          Move{300, 106, 105, true}, Move{10, 700, 100, true}})
    {
        AM_Point down{100, 100};
        editor().handleMouseDown(down, 0);
        editor().beginClipboardDrag(&initiator);
        const int before = window.dragLoops;
        nowNs += m.afterMs * kMs;
        EXPECT_EQ(editor().handleMouseDrag({m.x, m.y}), m.starts) << m.afterMs << " " << m.x;
        EXPECT_EQ(window.dragLoops - before, m.starts ? 1 : 0);
        editor().handleMouseUp({m.x, m.y});
        EXPECT_FALSE(editor().isDragArmed());
    }
}

// A control of the skin that starts a drag of its items when pressed, as a
// preset list does.
class DragSource : public Probe, public AM_Clipboard::Initiator
{
public:
    using Probe::Probe;
    void collectItems(AM_Clipboard::Clipboard&) override {}
    uint32_t allowedEffects() override { return 4; }
};

// Another skin chosen while a press that armed a drag is held (the host or
// another editor changed the skin): the drag goes with the skin whose
// control started it, and moving the pointer on starts no drag of a control
// that is no more.
TEST_F(AggRig, ADragArmedInASkinThatGoesEndsWithIt)
{
    auto* source = new DragSource(&editor(), {300, 100, 80, 40});
    editor().getRootView()->addChild(source, kAllLayers, false);
    source->showForLayer(true, kAllLayers, false);
    editor().addTheme("/themes/A/Scripts/QuintarXR.txt", "A", 1, false);
    editor().addTheme("/themes/B/Scripts/QuintarXR.txt", "B", 2, false);
    AM_Point down{310, 110};
    ASSERT_TRUE(editor().handleMouseDown(down, 0));
    editor().beginClipboardDrag(source);
    ASSERT_TRUE(editor().isDragArmed());
    editor().selectTheme(1);
    editor().timer();
    ASSERT_EQ(editor().getCurrentTheme(), 2u) << "the skin B was chosen";
    EXPECT_FALSE(editor().isDragArmed());
    nowNs += 500 * kMs;
    EXPECT_FALSE(editor().handleMouseDrag({700, 100}));
    EXPECT_EQ(window.dragLoops, 0);
    editor().handleMouseUp({700, 100});
}

// A preset promised to the drop target, written when the drag leaves.
class PromisedPreset : public AM_Clipboard::Initiator, public AM_Clipboard::Promiser
{
public:
    void collectItems(AM_Clipboard::Clipboard& contents) override
    {
        AM_Clipboard::Item item;
        item.category = AM_Clipboard::kCategoryFiles;
        item.promised = true;
        item.content = static_cast<AM_Clipboard::Promiser*>(this);
        item.setValue(AM_Clipboard::kDropName, "Lead.qxp");
        contents.items.push_back(std::move(item));
    }
    uint32_t allowedEffects() override { return 4; }
    AM_Clipboard::Paths createPromisedFiles(AM_Clipboard::Item&,
                                            const boost::filesystem::path& folder) override
    {
        qxr_test::writeFile((folder / "Lead.qxp").string(), "#AM=QuintarXR\n");
        return {folder / "Lead.qxp"};
    }
};

// A preset dragged out of the editor when the promises folder cannot be
// made (something not the editor's own took its place in the temporary
// folder) leaves nothing for the drop target; the box "Export Folder
// Error" tells the user so at the next tick, where only the log did.
TEST_F(AggRig, ADragWhosePromisesFolderCannotBeMadeIsTold)
{
    PromisedPreset preset;
    const boost::filesystem::path folder = AM_Clipboard::makePromisesFolder();
    AM_Clipboard::removePromisesFolder();
    qxr_test::TempDir elsewhere;
    boost::filesystem::create_symlink(elsewhere.path(), folder);
    LogCapture log;
    AM_Point down{100, 100};
    editor().handleMouseDown(down, 0);
    editor().beginClipboardDrag(&preset);
    EXPECT_TRUE(editor().handleMouseDrag({700, 100}));
    editor().handleMouseUp({700, 100});
    EXPECT_EQ(window.dragLoops, 0);
    EXPECT_TRUE(log.contains("ERROR: doDragDrop - drag aborted")) << log.text();
    editor().timer();
    const AM_View_IModalMessageBox* box = editor().getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "Export Folder Error");
    EXPECT_EQ(box->getMessage(), "The folder for the dragged files could not be made at '" +
                                     folder.string() + "': File exists. Nothing was dragged.");
    EXPECT_TRUE(qxr_test::folderEntries(elsewhere.path()).empty());
    boost::filesystem::remove(folder);
}

// ---------------------------------------------------------- text input

TEST_F(AggRig, TheTextDialogShowsLineBreaksAsCrLfAndDotsThatAreNoTextForAnEmptyText)
{
    char text[64] = "a\nb\r\nc\rd\n\re";
    editor().beginTextInput(probe, sizeof text, text, text, false);
    ASSERT_NE(item(AM_AGG_EditorDialog::kNameItem), nullptr);
    EXPECT_EQ(editor().getCurrentDialog()->getResource(), AM_AGG_EditorDialog::kEnterText);
    EXPECT_EQ(item(AM_AGG_EditorDialog::kNameItem)->field.text, "a\r\nb\r\nc\r\nd\r\ne");
    EXPECT_TRUE(editor().areEventsBlocked());
    editor().dialogCommand(AM_AGG_EditorDialog::kCancel);
    EXPECT_EQ(probe->ended.back(), (std::pair<uint32_t, void*>{1, text}));
    EXPECT_STREQ(text, "a\nb\r\nc\rd\n\re") << "a cancelled input changes nothing";
    EXPECT_FALSE(editor().areEventsBlocked());

    char empty[8] = "";
    editor().beginTextInput(probe, sizeof empty, empty, nullptr, true);
    EXPECT_EQ(editor().getCurrentDialog()->getResource(), AM_AGG_EditorDialog::kEnterTextMultiLine);
    EXPECT_EQ(item(AM_AGG_EditorDialog::kNameItem)->field.text, "...");
    editor().windowText("typed");
    EXPECT_EQ(item(AM_AGG_EditorDialog::kNameItem)->field.text, "typed") << "the dots go";
    editor().dialogCommand(AM_AGG_EditorDialog::kCancel);

    // OK over the dots leaves the text empty; dots typed are the user's.
    for (const char* typed : {"", "..."})
    {
        SCOPED_TRACE(typed);
        editor().beginTextInput(probe, sizeof empty, empty, empty, true);
        ASSERT_EQ(item(AM_AGG_EditorDialog::kNameItem)->field.text, "...");
        if (*typed)
            editor().windowText(typed);
        editor().dialogCommand(AM_AGG_EditorDialog::kOk);
        EXPECT_EQ(probe->ended.back(), (std::pair<uint32_t, void*>{0, empty}));
        EXPECT_STREQ(empty, typed);
        empty[0] = 0;
    }
}

// Each dialog's title, labels, fields and buttons lie inside it and clear of
// one another: the rename dialog's field once covered the lower part of its
// title.
TEST(EditorDialogs, TheTitleLabelsFieldsAndButtonsDoNotOverlap)
{
    const auto overlap = [](const AM_Rect& a, const AM_Rect& b)
    { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; };
    for (const int32_t resource :
         {AM_AGG_EditorDialog::kSavePreset, AM_AGG_EditorDialog::kEnterText,
          AM_AGG_EditorDialog::kEnterTextMultiLine, AM_AGG_EditorDialog::kPresetExists})
    {
        SCOPED_TRACE(resource);
        const std::unique_ptr<AM_AGG_EditorDialog> dialog = AM_AGG_EditorDialog::create(resource);
        ASSERT_NE(dialog, nullptr);
        const AM_Rect inside{0, 0, dialog->getBounds().w, dialog->getBounds().h};
        std::vector<AM_Rect> parts{dialog->getTitleRect()};
        for (const AM_AGG_EditorDialog::Item& item : dialog->getItems())
        {
            parts.push_back(item.rect);
            if (!item.label.empty())
                parts.push_back(AM_AGG_EditorDialog::labelRectOf(item));
        }
        for (const AM_AGG_EditorDialog::Button& button : dialog->getButtons())
            parts.push_back(button.rect);
        for (const AM_AGG_EditorDialog::Line& line : dialog->getLines())
            parts.push_back(line.rect);
        for (size_t i = 0; i < parts.size(); ++i)
        {
            const AM_Rect& r = parts[i];
            EXPECT_TRUE(r.x >= inside.x && r.y >= inside.y && r.x + r.w <= inside.w &&
                        r.y + r.h <= inside.h)
                << "part " << i << " inside the dialog";
            for (size_t k = i + 1; k < parts.size(); ++k)
                EXPECT_FALSE(overlap(r, parts[k])) << "parts " << i << " and " << k;
        }
    }
}

TEST_F(AggRig, ACommittedTextHasOneLineFeedPerBreakAndFitsTheTargetBuffer)
{
    struct Case
    {
        const char* typed;
        uint32_t bufferBytes;
        const char* stored;
    };
    for (const Case& c :
         {Case{"x\r\ny\nz\r", 32, "x\ny\nz\n"}, Case{"p\n\rq\r\rr", 32, "p\nq\n\nr"},
          Case{"0123456789012345678901234567890123456789", 32, "0123456789012345678901234567890"},
          Case{"\xC3\xA4\xC3\xA4\xC3\xA4", 6, "\xC3\xA4\xC3\xA4"}})
    {
        char buffer[48];
        std::memset(buffer, '#', sizeof buffer);
        buffer[0] = 0;
        editor().beginTextInput(probe, c.bufferBytes, buffer, buffer, false);
        item(AM_AGG_EditorDialog::kNameItem)->field.text = c.typed;
        editor().dialogCommand(AM_AGG_EditorDialog::kOk);
        EXPECT_STREQ(buffer, c.stored) << c.typed;
        EXPECT_EQ(probe->ended.back().first, 0u);
        for (size_t i = c.bufferBytes; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], '#') << "written past the buffer at " << i;
    }
}

TEST_F(AggRig, ATextLongerThanTheSharedBufferIsCutAndASecondDialogIsRefused)
{
    std::string big(2000, 'q');
    std::vector<char> buffer(4096, 0);
    std::memcpy(buffer.data(), big.c_str(), big.size() + 1);
    LogCapture log;
    editor().beginTextInput(probe, 1024, buffer.data(), nullptr, false);
    EXPECT_FALSE(log.contains("cut to"));
    EXPECT_EQ(item(AM_AGG_EditorDialog::kNameItem)->field.text.size(), 1023u);
    char other[8] = "x";
    editor().beginTextInput(probe, sizeof other, other, nullptr, false);
    EXPECT_TRUE(log.contains("not starting new text input, because there seems to be one "
                             "other open input window"));
    EXPECT_EQ(item(AM_AGG_EditorDialog::kNameItem)->field.text.size(), 1023u);
    editor().dialogCommand(AM_AGG_EditorDialog::kOk);
    EXPECT_EQ(std::strlen(buffer.data()), 1023u);

    editor().beginTextInput(probe, 5000, buffer.data(), nullptr, false);
    EXPECT_TRUE(log.contains("ERROR: text input of 5000 bytes cut to 1024"));
    item(AM_AGG_EditorDialog::kNameItem)->field.text = big;
    editor().dialogCommand(AM_AGG_EditorDialog::kOk);
    EXPECT_EQ(std::strlen(buffer.data()), 1023u) << "never more than the shared buffer";
}

// Typing stops where the target's buffer ends, in the dialog's field and in
// the in-place one, so that the musician sees the limit while typing rather
// than a name cut at the commit; a character that does not fit whole is
// not taken, and Backspace makes room again.
TEST_F(AggRig, TypingStopsAtTheTargetsLimitWithWholeCharacters)
{
    char buffer[8] = "";
    editor().beginTextInput(probe, sizeof buffer, buffer, buffer, false);
    editor().windowText("abcdef");
    editor().windowText("\xC3\xA4");
    editor().windowText("g");
    EXPECT_EQ(item(AM_AGG_EditorDialog::kNameItem)->field.text, "abcdefg")
        << "the two-byte letter did not fit";
    editor().windowKey(8, 0);
    editor().windowText("\xC3\xA4\xC3\xA4");
    editor().dialogCommand(AM_AGG_EditorDialog::kOk);
    EXPECT_STREQ(buffer, "abcdef");

    char name[6] = "old";
    editor().startTextInput(probe, sizeof name, name, name);
    editor().windowText("1234567");
    ASSERT_NE(editor().getInPlaceField(), nullptr);
    EXPECT_EQ(editor().getInPlaceField()->text, "12345");
    editor().windowKey(13, 0);
    EXPECT_STREQ(name, "12345");
}

// Backspace takes the last character as the editor draws it: a whole
// sequence of two, three or four bytes, a combining mark on its own, and a
// single byte of a Latin-1 text from an older file (a byte 0x80 to 0xBF
// there is a letter, not the end of a UTF-8 sequence).
TEST_F(AggRig, BackspaceTakesTheLastCharacterAsItIsDrawn)
{
    struct Case
    {
        const char* text;
        const char* left;
    };
    for (const Case& c :
         {Case{"a\xC3\xA4", "a"}, Case{"a\xE2\x82\xAC", "a"}, Case{"a\xF0\x9F\x8E\xB9", "a"},
          Case{"e\xCC\x81", "e"}, Case{"Tune \xB1", "Tune "}, Case{"10\xB0", "10"},
          Case{"Caf\xE9", "Caf"}, Case{"x\xC3", "x"}, Case{"", ""}})
    {
        SCOPED_TRACE(c.text);
        char text[32] = {};
        std::strcpy(text, c.text);
        editor().beginTextInput(probe, sizeof text, text, nullptr, false);
        AM_AGG_EditorDialog* dialog = editor().getCurrentDialog();
        ASSERT_NE(dialog, nullptr);
        if (!*c.text)
            item(AM_AGG_EditorDialog::kNameItem)->field.text.clear();
        // A click into the field: the caret after the text, nothing selected.
        const AM_Rect field = item(AM_AGG_EditorDialog::kNameItem)->rect;
        press(dialog->getBounds().x + field.x + 5, dialog->getBounds().y + field.y + 5);
        editor().windowKey(AM_ProgramKey::kKeyBackspace, 0);
        editor().dialogCommand(AM_AGG_EditorDialog::kOk);
        EXPECT_STREQ(text, c.left);
    }
}

// A line break the dialog shows as CR LF is stored as one line feed, and it
// takes one byte of the target's buffer: a text with line breaks that fills
// its buffer comes back whole from OK, and typing stops where the stored
// text, not the shown one, would no longer fit.
TEST_F(AggRig, ALineBreakTakesOneByteOfTheTargetsBuffer)
{
    char text[8] = "a\nb\nc\nd";
    editor().beginTextInput(probe, sizeof text, text, nullptr, true);
    editor().dialogCommand(AM_AGG_EditorDialog::kOk);
    EXPECT_STREQ(text, "a\nb\nc\nd") << "opened and confirmed unchanged";

    char typed[8] = "";
    editor().beginTextInput(probe, sizeof typed, typed, nullptr, true);
    for (const char* letter : {"a", "b", "c", "d"})
    {
        editor().windowText(letter);
        editor().windowKey(AM_ProgramKey::kKeyReturn, 0);
    }
    editor().windowText("e");
    editor().dialogCommand(AM_AGG_EditorDialog::kOk);
    EXPECT_STREQ(typed, "a\nb\nc\nd") << "the last break and the e did not fit";

    // The longest text the shared buffer holds, in lines: shown with a CR LF
    // per break it is longer than that buffer.
    std::string lines;
    while (lines.size() + 10 <= AM_AGG_ViewMan::kTextBufferBytes - 1)
        lines += "123456789\n";
    std::vector<char> buffer(AM_AGG_ViewMan::kTextBufferBytes, 0);
    std::memcpy(buffer.data(), lines.c_str(), lines.size() + 1);
    editor().beginTextInput(probe, AM_AGG_ViewMan::kTextBufferBytes, buffer.data(), nullptr, true);
    editor().dialogCommand(AM_AGG_EditorDialog::kOk);
    EXPECT_EQ(std::string(buffer.data()), lines);
}

TEST_F(AggRig, TheInPlaceFieldCommitsOnReturnFocusLossOrAClickAndAbortsOnEscape)
{
    char name[32] = "old";
    editor().startTextInput(probe, sizeof name, name, name);
    ASSERT_NE(editor().getInPlaceField(), nullptr);
    EXPECT_EQ(editor().getInPlaceRect(), (AM_Rect{100, 101, 80, 37}));
    EXPECT_TRUE(editor().windowTakesText());
    editor().windowText("new");
    editor().windowKey(8, 0);
    editor().windowText("w!");
    EXPECT_TRUE(editor().windowKey(13, 0));
    EXPECT_STREQ(name, "new!");
    EXPECT_EQ(editor().getInPlaceField(), nullptr);

    editor().startTextInput(probe, sizeof name, name, name);
    editor().windowText("gone");
    editor().windowKey(27, 0);
    EXPECT_STREQ(name, "new!");
    EXPECT_EQ(probe->ended.back().first, 1u);

    editor().startTextInput(probe, sizeof name, name, name);
    editor().windowText("focus");
    editor().windowFocusOut();
    EXPECT_STREQ(name, "focus");

    editor().startTextInput(probe, sizeof name, name, name);
    editor().windowText("click");
    AM_Point elsewhere{400, 300};
    editor().handleMouseDown(elsewhere, 0);
    EXPECT_STREQ(name, "click");
    EXPECT_FALSE(editor().areEventsBlocked());

    // A click into the field puts the caret after its text, as in the
    // dialog's field: what is typed next goes there instead of replacing
    // the whole text.
    editor().startTextInput(probe, sizeof name, name, name);
    EXPECT_FALSE(press(170, 120));
    ASSERT_NE(editor().getInPlaceField(), nullptr) << "a click inside keeps the field open";
    editor().windowText("ed");
    editor().windowKey(13, 0);
    EXPECT_STREQ(name, "clicked");
}

// Control+V in a field types the clipboard's text, as a system edit field
// does: over the whole selected text, within the target's limit; a one-line
// field takes the first line only, a multi-line one keeps the breaks; tabs
// are blanks and Latin-1 text from an older program arrives as its letters.
TEST_F(AggRig, ControlVPastesTheClipboardIntoTheOpenField)
{
    constexpr uint32_t kControl = AM_Platform::Modifier::kControl;
    struct Case
    {
        const char* clipboard;
        bool multiLine;
        const char* stored; // in a buffer of 8 bytes
    };
    for (const Case& c : {Case{"Warm Pad", false, "Warm Pa"},
                          Case{"first\r\nsecond", false, "first"}, Case{"a\tb\001c", false, "a bc"},
                          Case{"Caf\xE9", false, "Caf\u00e9"}, Case{"a\nb\r\nc", true, "a\nb\nc"}})
    {
        SCOPED_TRACE(c.clipboard);
        ASSERT_TRUE(editor().copyTextToClipboard(c.clipboard));
        char text[8] = "old";
        editor().beginTextInput(probe, sizeof text, text, text, c.multiLine);
        EXPECT_TRUE(editor().windowKey('V', kControl));
        editor().dialogCommand(AM_AGG_EditorDialog::kOk);
        EXPECT_STREQ(text, c.stored) << "in the dialog";
        if (c.multiLine)
            continue;

        char name[8] = "old";
        editor().startTextInput(probe, sizeof name, name, name);
        editor().windowKey('V', kControl);
        editor().windowKey(13, 0);
        EXPECT_STREQ(name, c.stored) << "in place";
    }
    // The paste goes after what was typed; without Control, V pastes nothing.
    editor().copyTextToClipboard("Pad");
    char name[8] = "old";
    editor().startTextInput(probe, sizeof name, name, name);
    editor().windowText("My ");
    editor().windowKey('V', kControl);
    editor().windowKey('V', 0);
    editor().windowKey(13, 0);
    EXPECT_STREQ(name, "My Pad");
}

// Control+C in a multi-line field hands other programs the text with LF
// line breaks, as X11 programs expect (the field keeps its own CR-LF pairs);
// a paste back gives the same lines.
TEST_F(AggRig, ACopyFromAMultiLineFieldGivesTheClipboardLineFeeds)
{
    constexpr uint32_t kControl = AM_Platform::Modifier::kControl;
    char text[32] = "first\nsecond\nthird";
    editor().beginTextInput(probe, sizeof text, text, text, true);
    EXPECT_TRUE(editor().windowKey('A', kControl));
    EXPECT_TRUE(editor().windowKey('C', kControl));
    EXPECT_EQ(editor().pasteTextFromClipboard(), "first\nsecond\nthird");
    EXPECT_TRUE(editor().windowKey('V', kControl));
    editor().dialogCommand(AM_AGG_EditorDialog::kOk);
    EXPECT_STREQ(text, "first\nsecond\nthird");
}

// A control whose text is being edited can go while the field or the dialog
// is open (a panel rebuilt behind it): the commit then writes nowhere, and
// the editor takes events again.
TEST_F(AggRig, ATextInputWhoseControlWentCommitsIntoNothing)
{
    struct Owner : Probe
    {
        using Probe::Probe;
        char text[32] = "old";
    };
    for (const bool inPlace : {true, false})
    {
        SCOPED_TRACE(inPlace ? "in place" : "dialog");
        auto* owner = new Owner(&editor(), {10, 10, 60, 20});
        editor().getRootView()->addChild(owner, kAllLayers, false);
        if (inPlace)
            editor().startTextInput(owner, sizeof owner->text, owner->text, nullptr);
        else
            editor().beginTextInput(owner, sizeof owner->text, owner->text, nullptr, false);
        owner->unlink();
        delete owner;
        editor().windowText("typed after the control went");
        editor().windowKey(13, 0);
        EXPECT_EQ(editor().getTextInputBuffer(), nullptr);
        EXPECT_FALSE(editor().areEventsBlocked());
        EXPECT_EQ(editor().getCurrentDialog(), nullptr);
        EXPECT_EQ(editor().getInPlaceField(), nullptr);
    }
}

// ------------------------------------------------------------ presets

TEST_F(AggRig, TheSaveDialogOffersUntitledAndTheStoredAuthorAndCleansTheAuthor)
{
    editor().setAuthor("Stored Author");
    editor().showSavePresetDialog("Osc1", "", 32);
    EXPECT_EQ(editor().getCurrentDialog()->getResource(), AM_AGG_EditorDialog::kSavePreset);
    EXPECT_EQ(item(AM_AGG_EditorDialog::kNameItem)->field.text, "untitled");
    EXPECT_EQ(item(AM_AGG_EditorDialog::kAuthorItem)->field.text, "Stored Author");
    EXPECT_EQ(saving().getSelectedModuleName(), "Osc1");
    EXPECT_EQ(saving().getSelectionTag(), 32u);
    editor().dialogCommand(AM_AGG_EditorDialog::kCancel);
    EXPECT_TRUE(saving().presets.saved.empty());

    struct Case
    {
        const char* typed;
        const char* stored;
    };
    for (const Case& c : {Case{" Bob\tand\x01"
                               "Al ",
                               "Bob and Al"},
                          Case{"[no Author]", ""}, Case{"    ", ""}})
    {
        editor().showSavePresetDialog("Osc1", "Lead", 32);
        item(AM_AGG_EditorDialog::kAuthorItem)->field.text = c.typed;
        item(AM_AGG_EditorDialog::kDescriptionItem)->field.text = "bright";
        editor().dialogCommand(AM_AGG_EditorDialog::kOk);
        // An empty stored author falls back to the product's notice.
        if (*c.stored)
        {
            EXPECT_STREQ(editor().getAuthor(), c.stored) << c.typed;
        }
        const auto* author =
            static_cast<const char*>(saving().getValuePointer(id("PCore", "MetaA")));
        ASSERT_NE(author, nullptr);
        EXPECT_STREQ(author, c.stored);
        EXPECT_STREQ(static_cast<const char*>(saving().getValuePointer(id("PCore", "MetaD"))),
                     "bright");
    }
    EXPECT_EQ(saving().presets.saved, (std::vector<std::string>{"Lead", "Lead", "Lead"}));
    EXPECT_FALSE(editor().areEventsBlocked());
}

// The author typed into the dialog is kept in the preferences file, which
// holds no quote: the next session's dialog still offers it whole.
TEST_F(AggRig, TheNextSessionsSaveDialogOffersAnAuthorWithAnApostropheWhole)
{
    editor().countEditorInRecord();
    editor().showSavePresetDialog("Osc1", "Lead", 32);
    item(AM_AGG_EditorDialog::kAuthorItem)->field.text = "O'Brien";
    editor().dialogCommand(AM_AGG_EditorDialog::kOk);
    ASSERT_STREQ(editor().getAuthor(), "O'Brien");
    // Any saved setting writes the file with the author's line.
    ASSERT_TRUE(editor().setUserPreference("AllViews", "KeyControl", "NO", 0, 1));

    // As a new process starts: no author yet, and a sound without one.
    AM_Preferences::clearAuthor();
    saving().setParameterText(saving().getParamInfo(id("PCore", "MetaA"), false), "");
    editor().readPreferences();
    editor().showSavePresetDialog("Osc1", "", 32);
    EXPECT_EQ(item(AM_AGG_EditorDialog::kAuthorItem)->field.text, "O'Brien");
    editor().dialogCommand(AM_AGG_EditorDialog::kCancel);
}

TEST_F(AggRig, ANameTooLongIsCutWithAMessageAndAMissingListSavesNothing)
{
    editor().showSavePresetDialog("Osc1", "abcdefghij", 8);
    editor().dialogCommand(AM_AGG_EditorDialog::kOk);
    EXPECT_EQ(saving().presets.saved, (std::vector<std::string>{"abcdefg"}));
    ASSERT_EQ(editor().getQueuedModalBoxCount(), 1u);
    editor().timer();
    ASSERT_NE(editor().getCurrentModalBox(), nullptr);
    EXPECT_EQ(editor().getCurrentModalBox()->getHeadline(), "Preset name too long");
    EXPECT_EQ(editor().getCurrentModalBox()->getMessage(), "Preset name shortened to 'abcdefg'.");

    LogCapture log;
    editor().showSavePresetDialog("Filt1", "Pad", 32);
    editor().dialogCommand(AM_AGG_EditorDialog::kOk);
    EXPECT_TRUE(log.contains("no preset list 'Filt1': the preset is not saved"));
    editor().showSavePresetDialog("", "   ", 32);
    editor().dialogCommand(AM_AGG_EditorDialog::kOk);
    EXPECT_EQ(saving().presets.saved.size(), 1u) << "a blank name is not saved";
}

// The "Preset exists" question is a dialog over the editor: it names the
// file and blocks the editor while it is open, and a button or a key gives
// the answer once to the asker. Tab and Shift+Tab move the focus over the
// buttons and Return presses the one that has it, so that "Overwrite" is
// chosen from the keyboard too (Return could only answer "Backup + Save").
TEST_F(AggRig, TheOverwriteQuestionIsADialogOverTheEditorThatAnswersOnce)
{
    struct Case
    {
        bool byKey;
        int32_t input; // a button of the dialog, or a key
        int32_t answer;
        int32_t tabs = 0; // Tab presses before the key; Shift+Tab below 0
    };
    for (const Case& c : {Case{false, AM_AGG_EditorDialog::kBackupAndSave, 1},
                          Case{false, AM_AGG_EditorDialog::kOverwrite, 2},
                          Case{false, AM_AGG_EditorDialog::kCancel, 0}, Case{true, 13, 1},
                          Case{true, 27, 0}, Case{true, 13, 2, 1}, Case{true, 13, 0, 2},
                          Case{true, 13, 1, 3}, Case{true, 13, 0, -1}, Case{true, 27, 0, 1}})
    {
        SCOPED_TRACE(c.input);
        std::vector<int32_t> answers;
        EXPECT_EQ(editor().askOverwritePreset("Lead.qxp", [&](int32_t a) { answers.push_back(a); }),
                  -1);
        AM_AGG_EditorDialog* dialog = editor().getCurrentDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getTitle(), "Preset exists");
        std::vector<std::string> lines;
        for (const AM_AGG_EditorDialog::Line& line : dialog->getLines())
            lines.push_back(line.text);
        EXPECT_EQ(lines, (std::vector<std::string>{"Lead.qxp",
                                                   "A preset with that filename already exists!",
                                                   "What do you want me to do?"}));
        std::vector<std::string> labels;
        for (const AM_AGG_EditorDialog::Button& button : dialog->getButtons())
            labels.push_back(button.label);
        EXPECT_EQ(labels, (std::vector<std::string>{"Backup + Save", "Overwrite", "Cancel"}));
        EXPECT_TRUE(editor().areEventsBlocked());
        EXPECT_EQ(editor().askOverwritePreset("Pad.qxp", [&](int32_t) { answers.push_back(9); }), 0)
            << "not asked over an open dialog";

        EXPECT_FALSE(press(1, 1)) << "a press beside the dialog answers nothing";
        EXPECT_TRUE(answers.empty());
        for (int32_t tab = 0; tab < std::abs(c.tabs); ++tab)
            editor().windowKey(AM_ProgramKey::kKeyTab,
                               c.tabs < 0 ? AM_Platform::Modifier::kShift : 0u);
        if (c.byKey)
            editor().windowKey(c.input, 0);
        else
            for (const AM_AGG_EditorDialog::Button& button : dialog->getButtons())
                if (button.id == c.input)
                {
                    // The press closes the dialog with its buttons.
                    press(dialog->getBounds().x + button.rect.x + button.rect.w / 2,
                          dialog->getBounds().y + button.rect.y + button.rect.h / 2);
                    break;
                }
        EXPECT_EQ(answers, std::vector<int32_t>{c.answer});
        EXPECT_EQ(editor().getCurrentDialog(), nullptr);
        EXPECT_FALSE(editor().areEventsBlocked());
    }
}

// ------------------------------------------------- clipboard and menus

TEST_F(AggRig, TheClipboardIsTheWindowsAndThereIsNoneWithoutAWindow)
{
    EXPECT_TRUE(editor().copyTextToClipboard("copied"));
    EXPECT_EQ(editor().pasteTextFromClipboard(), "copied");
    EXPECT_EQ(editor().getScreenSize().width, 2560);
    editor().windowAttached(nullptr);
    EXPECT_FALSE(editor().copyTextToClipboard("lost"));
    EXPECT_EQ(editor().pasteTextFromClipboard(), "");
    EXPECT_FALSE(editor().getScreenSize().valid);
}

class ScriptedMenu : public AM_PopupMenuPresenter
{
public:
    int32_t choose(const std::vector<AM_PopupMenuItem>& shown, const AM_Point&) override
    {
        items = shown;
        return answer;
    }
    std::vector<AM_PopupMenuItem> items;
    int32_t answer = 0;
};

TEST_F(AggRig, APopupMenuShowsTheVisibleEntriesAndRunsTheChosenOne)
{
    ScriptedMenu menu;
    editor().setMenuPresenter(&menu);
    editor().beginMenu(probe, {10, 10}, AM_MenuType_ControlMenu);
    editor().addMenuItem(0, 1, "Save & Load", probe, 0, 0);
    const int32_t greyed = editor().addMenuItem(0, 2, "Greyed", probe, 0x400000 | 0x40000, 0);
    editor().addMenuItem(0, 3, "Hidden", probe, 0x800000, 0);
    editor().addMenuItem(0, 0, "-", probe, AM_MenuEntry::kSeparator, 0);
    const int32_t sub = editor().addSubMenu(0, "More", probe, false);
    const int32_t inner = editor().addMenuItem(sub, 4, "Inner", probe, 0, 0);
    menu.answer = inner;
    EXPECT_TRUE(editor().showMenu(probe, 0));
    ASSERT_EQ(menu.items.size(), 4u);
    EXPECT_EQ(menu.items[0].text, "Save && Load");
    EXPECT_EQ(menu.items[1].command, greyed);
    EXPECT_TRUE(menu.items[1].disabled);
    EXPECT_TRUE(menu.items[1].checked);
    EXPECT_TRUE(menu.items[2].separator);
    ASSERT_TRUE(menu.items[3].isSubMenu);
    ASSERT_EQ(menu.items[3].children.size(), 1u);
    EXPECT_EQ(menu.items[3].children[0].command, inner);
    EXPECT_EQ(probe->menuCommands.back(), (std::pair<int32_t, int32_t>{0, inner}));
    EXPECT_FALSE(editor().isMenuOpen());

    editor().beginMenu(probe, {10, 10}, AM_MenuType_ControlMenu);
    editor().addMenuItem(0, 3, "Hidden", probe, 0x800000, 0);
    editor().addMenuItem(0, 5, "Only without option", probe, 0x1000000, 0);
    menu.answer = 0;
    editor().showMenu(probe, 4);
    ASSERT_EQ(menu.items.size(), 1u);
    EXPECT_EQ(menu.items[0].text, "Hidden") << "option 4 hides the other set";
    EXPECT_EQ(probe->menuCommands.back(), (std::pair<int32_t, int32_t>{0, 0}))
        << "closed without a choice";
}

// ---------------------------------------------------------- the window

TEST_F(AggRig, AnExposurePresentsAtOnceAndTheTenthTickRedrawsEverything)
{
    editor().windowExposed();
    EXPECT_EQ(editor().getRedrawCountdown(), AM_AGG_ViewMan::kRedrawCountdown);
    const int presented = window.screen.putCount();
    EXPECT_GE(presented, 1);
    for (int tick = 0; tick < 8; ++tick)
        editor().timer();
    EXPECT_EQ(editor().getRedrawCountdown(), 2u);
    const int beforeRedraw = window.screen.putCount();
    editor().timer();
    EXPECT_EQ(editor().getRedrawCountdown(), 1u);
    EXPECT_GT(window.screen.putCount(), beforeRedraw) << "everything redrawn";
    editor().timer();
    EXPECT_EQ(editor().getRedrawCountdown(), 0u);
}

class ReentrantListener : public AM_EnflateListener
{
public:
    explicit ReentrantListener(AM_AGG_ViewMan& viewMan) : owner(viewMan) {}
    void enflate() override
    {
        ++calls;
        owner.timer(); // a nested message loop's tick
    }
    AM_AGG_ViewMan& owner;
    int calls = 0;
};

TEST_F(AggRig, ATickFromInsideATickReturnsAtOnce)
{
    ReentrantListener listener(editor());
    editor().addEnflateListener(&listener);
    editor().timer();
    EXPECT_EQ(listener.calls, 1);
    editor().removeEnflateListener(&listener);
    editor().timer();
    EXPECT_EQ(listener.calls, 1);
}

} // namespace
