// The VST2 editor end to end under Xvfb, as a host uses it: effEditOpen in
// a window of the host's own opens the default skin over the product's
// patch, a real press, drag and release sent to the editor's window turn a
// knob whose parameter the host hears of within its begin and end of an
// edit, keys come through effEditKeyDown and the window's own keys work the
// "Save Preset" dialog, and the editor closes and opens again without
// leaving a window behind. A screenshot of the editor is kept
// in the test's output folder.
#include "AM_VST/common/AM_VST_Editor.h"
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ProductPlugin.h"
#include "platform/AM_X11Window.h"
#include "support/PngFile.h"
#include "support/X11PointerEvent.h"
#include "support/X11WindowImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

namespace
{

using vst_test::ProductPlugin;

// The host's window; the editor's picture is read where it shows in it.
constexpr int kHostWidth = 1300;
constexpr int kHostHeight = 900;

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

class Vst2EditorClick : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        if (!server.running())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
        server.useAsDisplay();
        rig = std::make_unique<ProductPlugin>();
        ASSERT_NE(rig->effect, nullptr);
        std::string error;
        parent = AM_Platform::X11ChildWindow::create(server.display(), 0, kHostWidth, kHostHeight,
                                                     error, "VST2 test host");
        ASSERT_NE(parent, nullptr) << error;
        reader = XOpenDisplay(server.display());
        ASSERT_NE(reader, nullptr);
        editor = static_cast<AM_VST_Editor*>(
            static_cast<AM_VST_base*>(rig->effect->object)->getEditor());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override
    {
        if (rig)
            rig->dispatch(effEditClose);
        if (reader)
            XCloseDisplay(reader);
        parent.reset();
        rig.reset();
        ProductDataFolder::TearDown();
    }
    bool openEditor()
    {
        return rig->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())) == 1;
    }
    AM_AGG_ViewMan& viewMan() { return *editor->getFormatEditor()->getViewMan(); }
    AM_WindowsWindow& window() { return *editor->getFormatEditor()->getWindow(); }
    // What the host does between events: lets the server deliver what the
    // test sent and gives the editor its idle call. The test ticks the view
    // manager itself, so that the picture is painted without waiting for
    // the window's timer.
    void idle()
    {
        XSync(reader, False);
        window().getWindow()->sync();
        rig->dispatch(effEditIdle);
        viewMan().timer();
        rig->dispatch(effEditIdle);
    }
    void send(int type, int x, int y, unsigned state, unsigned button = Button1)
    {
        qxr_test::sendPointerEvent(reader, window().windowId(), type, x, y, state, button);
        idle();
    }
    // A press of the key with the modifier state, as the server delivers it
    // to the editor's window.
    void pressKey(KeySym symbol, unsigned state = 0)
    {
        XEvent event{};
        event.type = KeyPress;
        event.xkey.display = reader;
        event.xkey.window = window().windowId();
        event.xkey.keycode = XKeysymToKeycode(reader, symbol);
        event.xkey.state = state;
        event.xkey.same_screen = True;
        XSendEvent(reader, window().windowId(), False, 0, &event);
        XFlush(reader);
        idle();
    }
    // A press and a release in the middle of a control, in window pixels.
    void clickOn(const AM_ViewControl& control)
    {
        const AM_Rect r = *control.getRect();
        const float scale = viewMan().getScale();
        const AM_Point offset = viewMan().getWindowOffset();
        const int x = static_cast<int>((r.x + r.w / 2) * scale + offset.x);
        const int y = static_cast<int>((r.y + r.h / 2) * scale + offset.y);
        send(ButtonPress, x, y, 0);
        send(ButtonRelease, x, y, Button1Mask);
    }
    // The first knob of the skin whose parameter the host sees.
    AM_ViewControl* publishedKnob()
    {
        AM_ViewControl* found = nullptr;
        forEachViewControl(
            viewMan().getRootPane(),
            [&](AM_ViewControl* c)
            {
                const ParamInfo* info = c->getPortCount() > 0 ? c->getParamInfo(0) : nullptr;
                const char* type = c->getTypeName();
                if (!found && type && std::strcmp(type, "Knob") == 0 && info &&
                    (info->flags & AM_ParamFlag::kPublished) != 0 && c->isVisible(true))
                    found = c;
            });
        return found;
    }
    // The editor's window as BGRA pixels, as far as the host's window
    // shows it; empty when it cannot be read.
    std::vector<uint8_t> screenshot(int& width, int& height)
    {
        width = std::min(window().getWidth(), kHostWidth);
        height = std::min(window().getHeight(), kHostHeight);
        XSync(reader, False);
        auto* previous = XSetErrorHandler(&ignoreXErrors);
        std::vector<uint8_t> pixels =
            qxr_test::shownPixels(reader, window().windowId(), width, height);
        XSync(reader, False);
        XSetErrorHandler(previous);
        return pixels;
    }

    qxr_test::Xvfb server{"1400x1000x24"};
    std::unique_ptr<ProductPlugin> rig;
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    Display* reader = nullptr;
    AM_VST_Editor* editor = nullptr;
};

TEST_F(Vst2EditorClick, ADragOnAKnobOfTheDefaultSkinReachesTheHostAsAnEdit)
{
    ASSERT_TRUE(openEditor());
    EXPECT_TRUE(std::filesystem::exists(dataFolder + "/Data/Scripts/QuintarXR.txt"))
        << "the default skin joins the data folder";
    idle();
    AM_ViewControl* knob = publishedKnob();
    ASSERT_NE(knob, nullptr) << "the default skin has the patch's knobs";
    const ParamInfo* info = knob->getParamInfo(0);

    // The knob's centre in window pixels.
    const AM_Rect r = *knob->getRect();
    const float scale = viewMan().getScale();
    const AM_Point offset = viewMan().getWindowOffset();
    const int x = static_cast<int>((r.x + r.w / 2) * scale + offset.x);
    const int y = static_cast<int>((r.y + r.h / 2) * scale + offset.y);

    rig->host.calls.clear();
    rig->host.probeLock = {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit};
    const float before =
        viewMan().getViewInterface()->getParameterValue(static_cast<int32_t>(info->ParamID), false);
    send(ButtonPress, x, y, 0);
    for (int step = 1; step <= 4; ++step)
        send(MotionNotify, x, y - 10 * step, Button1Mask);
    send(ButtonRelease, x, y - 40, Button1Mask);
    const float after =
        viewMan().getViewInterface()->getParameterValue(static_cast<int32_t>(info->ParamID), false);
    EXPECT_NE(after, before) << info->shortName;

    // One begin, automation of the same index, one end, in that order, each
    // on the host's thread once the plug-in let its lock go.
    std::vector<const vst_test::HostCall*> edits;
    for (const auto& call : rig->host.calls)
        if (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterAutomate ||
            call.opcode == audioMasterEndEdit)
        {
            edits.push_back(&call);
            EXPECT_EQ(call.thread, std::this_thread::get_id());
            EXPECT_TRUE(call.uiLockFree) << "opcode " << call.opcode;
        }
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front()->opcode, audioMasterBeginEdit);
    EXPECT_EQ(edits.back()->opcode, audioMasterEndEdit);
    for (size_t i = 1; i + 1 < edits.size(); ++i)
    {
        EXPECT_EQ(edits[i]->opcode, audioMasterAutomate);
        EXPECT_EQ(edits[i]->index, edits.front()->index);
    }
    EXPECT_EQ(edits.back()->index, edits.front()->index);

    // A wheel notch on the knob is one more edit, which ends 20 ticks on.
    rig->host.calls.clear();
    send(ButtonPress, x, y, 0, Button5);
    send(ButtonRelease, x, y, 0, Button5);
    EXPECT_EQ(rig->host.count(audioMasterBeginEdit), 1u);
    EXPECT_GE(rig->host.count(audioMasterAutomate), 1u);
    EXPECT_EQ(rig->host.count(audioMasterEndEdit), 0u) << "the wheel gesture is still open";
    for (int tick = 0; tick < AM_ViewMan::kWheelGestureTicks; ++tick)
        viewMan().timer();
    EXPECT_EQ(rig->host.count(audioMasterEndEdit), 1u);

    int width = 0;
    int height = 0;
    const std::vector<uint8_t> pixels = screenshot(width, height);
    ASSERT_FALSE(pixels.empty());
    std::set<uint32_t> colours;
    for (size_t i = 0; i < pixels.size(); i += static_cast<unsigned long>(4) * 7)
        colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16);
    EXPECT_GT(colours.size(), 8u) << "a drawn skin, not an empty window";
    EXPECT_EQ(colours.count(0x22262E), 1u) << "the default skin's background";
    std::filesystem::create_directories(QXR_TEST_OUTPUT_DIR);
    EXPECT_TRUE(
        qxr_test::writePng(QXR_TEST_OUTPUT_DIR "/vst2_editor.png", pixels.data(), width, height));
}

// The "Save Preset" dialog worked from the computer keyboard in the
// editor's own window: Tab and Shift+Tab move between the fields, then the
// buttons, and select the text of a field they reach, and Return presses
// the button with the focus (Tab never reached the dialog: the window left
// it to the host), Delete removes only a selection (it removed
// the character before the caret at the end of the text), Control+X and
// Control+C put the selection on the clipboard (they did nothing), and the
// keypad's digits type with Num Lock on (those on the arrows did not).
TEST_F(Vst2EditorClick, TheSavePresetDialogIsWorkedFromTheKeyboard)
{
    ASSERT_TRUE(openEditor());
    idle();
    const auto* save =
        dynamic_cast<AM_ViewControl*>(viewMan().getRootPane()->findDescendant("Save Preset"));
    ASSERT_NE(save, nullptr);
    clickOn(*save);
    AM_AGG_EditorDialog* dialog = viewMan().getCurrentDialog();
    ASSERT_NE(dialog, nullptr);
    const auto field = [&](int32_t item) { return dialog->findItem(item)->field.text; };
    const auto typeText = [&](const char* text)
    {
        for (const char* c = text; *c; ++c)
            pressKey(static_cast<KeySym>(*c));
    };
    ASSERT_EQ(dialog->getFocus(), AM_AGG_EditorDialog::kNameItem);
    ASSERT_FALSE(field(AM_AGG_EditorDialog::kNameItem).empty()) << "the name, selected";
    pressKey(XK_Delete);
    EXPECT_EQ(field(AM_AGG_EditorDialog::kNameItem), "") << "the selection goes";
    typeText("pad");
    pressKey(XK_Delete);
    pressKey(XK_KP_Delete);
    EXPECT_EQ(field(AM_AGG_EditorDialog::kNameItem), "pad") << "nothing after the caret";
    pressKey(XK_BackSpace);
    EXPECT_EQ(field(AM_AGG_EditorDialog::kNameItem), "pa");
    pressKey(XK_KP_Left, Mod2Mask);
    pressKey(XK_KP_Up, Mod2Mask);
    EXPECT_EQ(field(AM_AGG_EditorDialog::kNameItem), "pa48") << "Num Lock types the digits";

    pressKey(XK_a, ControlMask);
    pressKey(XK_x, ControlMask);
    EXPECT_EQ(field(AM_AGG_EditorDialog::kNameItem), "");
    EXPECT_EQ(viewMan().pasteTextFromClipboard(), "pa48");
    typeText("lead");
    pressKey(XK_c, ControlMask);
    EXPECT_EQ(viewMan().pasteTextFromClipboard(), "pa48") << "nothing selected, nothing copied";
    pressKey(XK_a, ControlMask);
    pressKey(XK_c, ControlMask);
    EXPECT_EQ(field(AM_AGG_EditorDialog::kNameItem), "lead");
    EXPECT_EQ(viewMan().pasteTextFromClipboard(), "lead");

    pressKey(XK_Tab);
    EXPECT_EQ(dialog->getFocus(), AM_AGG_EditorDialog::kAuthorItem);
    typeText("ann");
    EXPECT_EQ(field(AM_AGG_EditorDialog::kAuthorItem), "ann") << "the author was selected";
    pressKey(XK_Tab);
    pressKey(XK_Tab);
    EXPECT_EQ(dialog->getFocus(), AM_AGG_EditorDialog::kUsageItem);
    pressKey(XK_Tab);
    EXPECT_EQ(dialog->getFocusedButton(), AM_AGG_EditorDialog::kOk) << "the buttons come next";
    EXPECT_EQ(dialog->getFocus(), 0);
    pressKey(XK_Tab);
    pressKey(XK_Tab);
    EXPECT_EQ(dialog->getFocus(), AM_AGG_EditorDialog::kNameItem) << "round to the first field";
    pressKey(XK_Tab, ShiftMask);
    EXPECT_EQ(dialog->getFocusedButton(), AM_AGG_EditorDialog::kCancel);
    pressKey(XK_ISO_Left_Tab, ShiftMask);
    EXPECT_EQ(dialog->getFocusedButton(), AM_AGG_EditorDialog::kOk);
    pressKey(XK_Tab, ShiftMask);
    EXPECT_EQ(dialog->getFocus(), AM_AGG_EditorDialog::kUsageItem);
    for (int back = 0; back < 3; ++back)
        pressKey(XK_Tab, ShiftMask);
    typeText("keys");
    EXPECT_EQ(field(AM_AGG_EditorDialog::kNameItem), "keys") << "Shift+Tab selects too";

    // Return presses the button with the focus: Cancel saves nothing.
    pressKey(XK_Tab, ShiftMask);
    pressKey(XK_Return);
    EXPECT_EQ(viewMan().getCurrentDialog(), nullptr);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder))
        EXPECT_NE(entry.path().filename(), "keys.qxp");
}

TEST_F(Vst2EditorClick, KeysComeThroughTheHostAndTheEditorReopensWithoutALeak)
{
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(openEditor());
        idle();
        // A character without a virtual value has no code: the host's.
        EXPECT_EQ(rig->dispatch(effEditKeyDown, 'a', 0, nullptr, 0.0f), 0);
        EXPECT_EQ(rig->dispatch(effEditKeyUp, 'a', 0, nullptr, 0.0f), 0);
        EXPECT_EQ(AM_VST_Editor::keyCodeOf('a', 0), 0);
        EXPECT_EQ(AM_VST_Editor::keyCodeOf(0, 11), 28);
        EXPECT_EQ(AM_VST_Editor::keyCodeOf(0, 40), 'g');
        EXPECT_EQ(AM_VST_Editor::keyCodeOf('k', 58), 'k');
        rig->dispatch(effEditKeyDown, 0, 11, nullptr, 0.0f);
        rig->dispatch(effEditClose);
        EXPECT_FALSE(editor->isOpen());
        EXPECT_EQ(AM_WindowsWindow::windowCount(), 0);
    }
}

} // namespace
