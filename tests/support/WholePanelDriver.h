// The musician's walk through the default skin that the whole-panel tests
// of both plug-in faces share: real X events sent to the editor's window
// open the header's browser, pick the factory bank's folder, load one of
// its presets with a double click, close the browser with Escape and play a
// key of the on-screen keyboard; what the server shows is kept as a PNG.
// The face gives the host's idle step between events.
#pragma once

#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_PresetManager.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/Controls/AM_View_DefaultSkinBrowser.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AM_View/Controls/AM_View_Keyboard.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolder.h"
#include "support/PngFile.h"
#include "support/X11PointerEvent.h"
#include "support/X11WindowImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qxr_test
{

class WholePanelDriver
{
public:
    WholePanelDriver(Display* client, unsigned long window, AM_AGG_ViewMan& viewMan,
                     std::function<void()> idle)
        : client(client), window(window), viewMan(viewMan), idle(std::move(idle))
    {
    }

    AM_ViewControl* control(const char* name) const
    {
        AM_ViewControl* root = viewMan.getRootPane();
        return root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(name)) : nullptr;
    }
    ModulePresetList* library() const
    {
        AM_View_Interface* provider = viewMan.getViewInterface();
        return provider ? provider->findModulePresetList("Presets") : nullptr;
    }
    // Lets the database's scan end and its state reach the views; false
    // when the editor has no patch library.
    bool settle()
    {
        ModulePresetList* list = library();
        if (!list || !list->getDatabase())
            return false;
        while (list->getDatabase()->impl().isScanning())
            std::this_thread::yield();
        for (int i = 0; i < 3; ++i)
            idle();
        return list->hasReadyDatabase();
    }

    // A press and a release at a point of the skin; two of them for a
    // double click.
    void click(const AM_Point& at, int times = 1)
    {
        const int x =
            static_cast<int>(std::lround(at.x * viewMan.getScale() + viewMan.getWindowOffset().x));
        const int y =
            static_cast<int>(std::lround(at.y * viewMan.getScale() + viewMan.getWindowOffset().y));
        for (int i = 0; i < times; ++i)
        {
            sendPointerEvent(client, window, ButtonPress, x, y, 0);
            idle();
            sendPointerEvent(client, window, ButtonRelease, x, y, Button1Mask);
            idle();
        }
    }
    bool click(const char* name, int times = 1)
    {
        AM_ViewControl* target = control(name);
        if (!target)
            return false;
        const AM_Rect& r = *target->getRect();
        click(AM_Point{r.x + r.w / 2, r.y + r.h / 2}, times);
        return true;
    }
    void key(KeySym symbol)
    {
        XEvent event{};
        event.type = KeyPress;
        event.xkey.display = client;
        event.xkey.window = window;
        event.xkey.keycode = XKeysymToKeycode(client, symbol);
        event.xkey.same_screen = True;
        XSendEvent(client, window, False, 0, &event);
        event.type = KeyRelease;
        XSendEvent(client, window, False, 0, &event);
        XFlush(client);
        idle();
        idle();
    }

    // Where the browser's tree shows a folder of that name.
    std::optional<AM_Point> folderRow(const std::string& name)
    {
        auto* tree = dynamic_cast<AM_View_PresetManager*>(control("_PresetManagerView"));
        if (!tree)
            return std::nullopt;
        const AM_Rect& r = *tree->getRect();
        constexpr float kStep = 4.0f;
        for (float y = r.y + 2; y < r.y + r.h; y += kStep)
            if (PresetFolder* f = tree->folderAt({r.x + r.w / 2, y}); f && f->getNameRef() == name)
                return AM_Point{r.x + r.w / 2, y};
        return std::nullopt;
    }
    // Where the browser's list shows a preset of that name.
    std::optional<AM_Point> presetRow(const std::string& name)
    {
        auto* list = dynamic_cast<AM_View_PresetSelector*>(control("_PresetSelectorView"));
        if (!list)
            return std::nullopt;
        const AM_Rect& r = *list->getRect();
        constexpr float kStep = 4.0f;
        for (float y = r.y + 2; y < r.y + r.h; y += kStep)
            for (float x = r.x + 24; x < r.x + r.w; x += 48)
                if (PresetListItem* item = list->itemAt({x, y});
                    item && item->hasEntry() && item->entry().name == name)
                    return AM_Point{x, y};
        return std::nullopt;
    }
    // The middle of a white key of the keyboard, low on the key.
    std::optional<AM_Point> keyOf(int32_t note)
    {
        auto* keyboard =
            dynamic_cast<AM_View_Keyboard*>(control(AM_View_DefaultSkin::kKeyboardName));
        if (!keyboard || AM_View_Keyboard::isBlack(note % 12))
            return std::nullopt;
        const AM_Rect& r = *keyboard->getRect();
        const int32_t octave = note / 12 - AM_View_Keyboard::kFirstOctave;
        const float x = r.x + static_cast<float>(octave) * keyboard->getOctaveWidth() +
                        (static_cast<float>(AM_View_Keyboard::whiteIndexOf(note % 12)) + 0.5f) *
                            keyboard->getKeyWidth();
        return AM_Point{x, r.y + r.h - 4};
    }
    std::string status() const
    {
        auto* display = dynamic_cast<AM_View_InfoDisplay*>(control("Status"));
        return display ? display->getStatusText() : "(no status display)";
    }

    // What the server shows of the editor's window, as a PNG.
    bool shot(const std::string& path, int width, int height)
    {
        XSync(client, False);
        return writeShownWindow(client, window, width, height, path);
    }

    // The whole walk, as a musician takes it: the header's button opens the
    // browser, the bank's folder is picked and the wanted preset loaded with
    // a double click (the library, the face's engine and the header name
    // it), Escape closes the browser, and C4 played on the keyboard sounds
    // (finite, not silent) and shows held. The shots go to prefix +
    // "_browser.png" (the browser open) and prefix + ".png".
    struct Face
    {
        std::function<std::string()> enginePreset;
        std::function<float(int blocks)> render;
        int width = 0;
        int height = 0;
    };
    void pickAPresetAndPlayAKey(const std::string& wanted, const Face& face,
                                const std::string& prefix)
    {
        namespace skin = AM_View_DefaultSkin;
        AM_ViewControl* pane = control(skin::kBrowserPaneName);
        ASSERT_NE(pane, nullptr) << "the default skin";
        EXPECT_FALSE(pane->isVisible(true));
        ASSERT_TRUE(click(skin::kBrowserButtonName));
        ASSERT_TRUE(pane->isVisible(true)) << "the header's button opened the browser";

        std::optional<AM_Point> folder = folderRow("MIDI Programs");
        ASSERT_TRUE(folder.has_value()) << "the bank's folder in the tree";
        click(*folder);
        const std::optional<AM_Point> row = presetRow(wanted);
        ASSERT_TRUE(row.has_value()) << wanted << " in the list";
        click(*row, 2);
        EXPECT_EQ(library()->currentName, wanted);
        EXPECT_EQ(face.enginePreset(), wanted) << "the engine loaded it";
        for (int i = 0; i < 4; ++i)
            idle();
        EXPECT_EQ(status(), wanted) << "the header names it";
        std::filesystem::create_directories(std::filesystem::path(prefix).parent_path());
        EXPECT_TRUE(shot(prefix + "_browser.png", face.width, face.height));

        key(XK_Escape);
        EXPECT_FALSE(pane->isVisible(true)) << "Escape closed the browser";

        EXPECT_LT(face.render(4), 1e-4f) << "silence before a key is played";
        const std::optional<AM_Point> c4 = keyOf(60);
        ASSERT_TRUE(c4.has_value());
        click(*c4);
        const float peak = face.render(16);
        EXPECT_TRUE(std::isfinite(peak));
        EXPECT_GT(peak, 1e-3f) << "the key sounds";
        for (int i = 0; i < 4; ++i)
            idle();
        auto* keyboard = dynamic_cast<AM_View_Keyboard*>(control(skin::kKeyboardName));
        ASSERT_NE(keyboard, nullptr);
        EXPECT_TRUE(keyboard->isNoteSounding(60)) << "the keyboard shows the held key";
        EXPECT_TRUE(shot(prefix + ".png", face.width, face.height));
    }

private:
    Display* client;
    unsigned long window;
    AM_AGG_ViewMan& viewMan;
    std::function<void()> idle;
};

} // namespace qxr_test
