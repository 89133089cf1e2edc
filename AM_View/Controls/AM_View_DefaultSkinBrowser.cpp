// The default skin's preset browser pane with the header's button that
// opens it, and the on-screen keyboard.
#include "AM_View/Controls/AM_View_DefaultSkinBrowser.h"
#include "AM_View/Controls/AM_View_DefaultSkinScript.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_Keyboard.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cmath>
#include <cstdint>

namespace AM_View_DefaultSkin
{

namespace
{

using AM_ScriptText::append;

// A button drawn in the skin's button colours with its text in a label it
// holds, which lets presses through; without a text the button draws the
// one the browser gives it.
void writeButton(std::string& out, const std::string& name, const AM_Rect& r,
                 const std::string& parent, const char* text)
{
    writeControl(out, "Button On-Off", name, r, parent);
    // A button with a label of its own draws no value text under it.
    const char* valueText = text ? "skinNone" : "skinValueText";
    writeColours(out, name,
                 {"skinButtonOff", "skinPanelBorder", valueText, "skinButtonOn", valueText});
    if (!text)
        return;
    const std::string caption = name + " text";
    constexpr float kButtonTextSize = 10.0f;
    writeLabel(out, caption, {0, 0, r.w, r.h}, name, text, "skinValueText", kButtonTextSize, true);
    writeProperty(out, caption, "clickThrough", "yes");
}

// A layout stack that grows with its parent in both directions.
void writeStack(std::string& out, const std::string& name, const AM_Rect& r,
                const std::string& parent)
{
    writeControl(out, "Layout-Stack", name, r, parent);
    writeProperty(out, name, "Resize Type H", "1");
    writeProperty(out, name, "Resize Type V", "1");
}

// The three columns of the browser: the folder tree or the tag filter, the
// preset list over two units and the inspector. The browser places them
// itself; these are the places it gives them at its size.
void writeColumns(std::string& out, const std::string& browser, const AM_Rect& area)
{
    constexpr float kSpacing = 6.0f;
    constexpr float kUnits = 4.0f;
    const float unit = (area.w - (kUnits - 1) * kSpacing) / kUnits;
    const float single = std::floor(unit);
    const float twice = std::floor(kSpacing + 2 * unit);
    const AM_Rect first{0, 0, single, area.h};
    const AM_Rect second{single + kSpacing, 0, twice, area.h};
    const AM_Rect third{second.x + twice + kSpacing, 0, single, area.h};
    const AM_Rect inside{0, 0, single, area.h};

    writeStack(out, "_PresetManagerStack", first, browser);
    writeStack(out, "_PresetManagerFrameStack", inside, "_PresetManagerStack");
    writeStack(out, "_TagFilterFrameStack", inside, "_PresetManagerStack");
    writeStack(out, "_PresetSelectorStack", second, browser);
    writeStack(out, "_PresetInspectorStack", third, browser);

    const std::string tree = "_PresetManagerView";
    writeControl(out, "PresetManager", tree, inside, "_PresetManagerFrameStack");
    const std::string list = "_PresetSelectorView";
    writeControl(out, "PresetSelector", list, {0, 0, twice, area.h}, "_PresetSelectorStack");
    for (const std::string& view : {tree, list})
    {
        writeProperty(out, view, "Resize Type H", "1");
        writeProperty(out, view, "Resize Type V", "1");
        writeColours(out, view,
                     {"skinDisplay", "skinCaption", "skinButtonOn", "skinValueText",
                      "skinPanelBorder", "skinMenu"});
    }
    // The favourites stand out in the list.
    writeColour(out, list, 6, "skinTitle");
    writeColour(out, list, 7, "skinValueText");

    const std::string filter = "_TagFilterView";
    writeControl(out, "TagFilter", filter, inside, "_TagFilterFrameStack");
    const std::string inspector = "_PresetInspectorView";
    writeControl(out, "PresetInspector", inspector, {0, 0, single, area.h},
                 "_PresetInspectorStack");
    // Background, frame, headers, then the pairs of background, frame and
    // text; the scroll bar last.
    writeColours(out, filter,
                 {"skinDisplay",     "skinPanelBorder", "skinMenu",        "skinTitle",
                  "skinPanelBorder", "skinPanelBorder", "skinPanelBorder", "skinButtonOff",
                  "skinPanelBorder", "skinCaption",     "skinButtonOn",    "skinPanelBorder",
                  "skinValueText",   "skinButtonOff",   "skinPanelBorder", "skinCaption",
                  "skinDisplay",     "skinPanelBorder", "skinMenu",        "skinButtonOff",
                  "skinMenu",        "skinPanelBorder", "skinValueText",   "skinButtonOn"});
    writeColours(out, inspector,
                 {"skinDisplay", "skinPanelBorder", "skinMenu", "skinTitle", "skinPanelBorder",
                  "skinPanelBorder", "skinButtonOff", "skinPanelBorder", "skinCaption",
                  "skinDisplay", "skinValueText", "skinDisplay", "skinCaption", "skinDisplay",
                  "skinCaption", "skinDisplay", "skinPanelBorder", "skinMenu"});
}

// The row above the columns: the modes, the search field, the database's
// state, junk, the snapshot to go back to, the view menu and the close
// button; below it the folder up button and the path. They follow the
// browser, which looks for them among its later siblings.
void writeToolbar(std::string& out, const std::string& pane, float width)
{
    constexpr float kRow = 6.0f;
    constexpr float kHeight = 20.0f;
    writeLabel(out, "Preset Browser title", {8, kRow, 132, kHeight}, pane, "Preset Browser",
               "skinTitle", 13.0f, false);
    writeButton(out, "_DirectoryButton", {148, kRow, 80, kHeight}, pane, nullptr);
    writeButton(out, "_SearchButton", {234, kRow, 80, kHeight}, pane, nullptr);

    const std::string field = "_SearchTextInput";
    writeControl(out, "TextInput", field, {322, kRow, 300, kHeight}, pane);
    writeColours(out, field,
                 {"skinDisplay", "skinMenu", "skinValueText", "skinFaintText", "skinCaption",
                  "skinFaintText", "skinValueText"});

    writeControl(out, "StateButton", "_DatabaseUpdateIndicator", {630, kRow, 64, kHeight}, pane);
    writeButton(out, "_ShowJunkButton", {702, kRow, 56, kHeight}, pane, "Junk");
    writeAction(out, "_ShowJunkButton", AM_fourCharCode("tgsj"));
    // The browser turns the button on while junk is hidden: it is lit while
    // junk is shown.
    writeColour(out, "_ShowJunkButton", 0, "skinButtonOn");
    writeColour(out, "_ShowJunkButton", 3, "skinButtonOff");
    writeButton(out, "_RestoreButton", {766, kRow, 80, kHeight}, pane, nullptr);
    writeLabel(out, "_RestoreLabel", {852, kRow, 220, kHeight}, pane, "", "skinCaption", 10.0f,
               false);
    writeButton(out, "_ViewMenuButtonPS", {1078, kRow, 28, kHeight}, pane, "...");
    writeButton(out, "_ViewMenuButtonPI", {1110, kRow, 28, kHeight}, pane, "...");
    writeButton(out, "Preset Browser Close", {width - 8 - 72, kRow, 72, kHeight}, pane, "Close");
    writeProperty(out, "Preset Browser Close", "clientpane", kBrowserPaneName);
    // It follows the pane as the header's button does, but as all it does
    // is close, it is never lit.
    writeColour(out, "Preset Browser Close", 3, "skinButtonOff");

    constexpr float kPathRow = 32.0f;
    writeButton(out, "_FolderUpButton", {8, kPathRow, 40, kHeight}, pane, "Up");
    writeAction(out, "_FolderUpButton", AM_fourCharCode("folU"));
    writeStack(out, "_DisplayRootStack", {56, kPathRow, width - 64, kHeight}, pane);
    writeLabel(out, "_DisplayPathLabel", {0, 0, width - 64, kHeight}, "_DisplayRootStack", "",
               "skinCaption", 10.0f, false);
}

// The skin's pressed-key image of a semitone.
std::string keyImageName(int semitone)
{
    return std::string("defaultKeyboard ") + AM_View_Keyboard::keyGraphicName(semitone);
}

// The pressed-key images of the keyboard at the sizes its keys take: a
// white key in a see-through blue over its whole height, so that the black
// keys beside it still show, and a black key in the full blue.
void writeKeyGraphics(std::string& out, const AM_Rect& place)
{
    // The keyboard's own geometry for its keys.
    using Keyboard = AM_View_Keyboard;
    const float white = place.w / static_cast<float>(Keyboard::whiteKeysOf(Keyboard::kDefaultKeys));
    const float black = Keyboard::kBlackWidthFraction * 7.0f * white + 2.0f;
    const float blackHeight = std::floor(Keyboard::kBlackHeightFraction * place.h);
    out += "\nCOLOUR name='keyboardKeys' rgba=C8D0DCFF"
           "\nCOLOUR name='keyboardEdges' rgba=22262EFF"
           "\nCOLOUR name='keyboardHeldWhite' rgba=3A8FD8B0"
           "\nCOLOUR name='keyboardHeldBlack' rgba=6FC2FFFF";
    for (int semitone = 0; semitone < 12; ++semitone)
    {
        const bool isBlack = Keyboard::isBlack(semitone);
        const std::string name = keyImageName(semitone);
        append(out, "\nGRAPHIC name='%s' path='0' type='rounded rect'", name.c_str());
        append(out, "\nGR_PROPERTY graphic='%s' name='width' id='0' value='%.0f'", name.c_str(),
               static_cast<double>(std::floor(isBlack ? black : white - 1.0f)));
        append(out, "\nGR_PROPERTY graphic='%s' name='height' id='0' value='%.0f'", name.c_str(),
               static_cast<double>(isBlack ? blackHeight : place.h - 2.0f));
        append(out, "\nGR_PROPERTY graphic='%s' name='colour' id='0' value='%s'", name.c_str(),
               isBlack ? "keyboardHeldBlack" : "keyboardHeldWhite");
        append(out, "\nGR_PROPERTY graphic='%s' name='border' id='0' value='0'", name.c_str());
        append(out, "\nGR_PROPERTY graphic='%s' name='radius' id='0' value='0'", name.c_str());
    }
}

} // namespace

void writePresetBrowser(std::string& out, const AM_Rect& buttonPlace, const std::string& header,
                        const AM_Rect& pane)
{
    // The pane first, so that the buttons can name it; it shows over the
    // panels and starts hidden.
    const std::string paneName = kBrowserPaneName;
    writeControl(out, "Pane", paneName, pane, "root");
    writeColours(out, paneName, {"skinPanel", "skinTitle"});
    writeProperty(out, paneName, "hideOnInit", "YES");
    // Raised as high as the learn overlay: opened from the header while
    // learning, it goes above the overlay (a raised pane shown goes to the
    // front of its layer), draws over it and takes its own clicks.
    writeProperty(out, paneName, "Z Layer", "1");

    const std::string browser = kBrowserName;
    const AM_Rect area{8, 60, pane.w - 16, std::floor((pane.h - 68) / 16) * 16};
    writeControl(out, "PresetBrowser", browser, area, paneName);
    writeProperty(out, browser, "columns", "4");
    writeProperty(out, browser, "spacing", "6");
    // The background, then (from id 2) the database indicator's states.
    writeColours(out, browser,
                 {"skinPanel", nullptr, "skinMenu", "skinPanelBorder", "skinCaption",
                  "skinButtonOn", "skinButtonOff", "skinButtonOn", "skinValueText",
                  "skinButtonOn"});
    writeColumns(out, browser, area);
    writeToolbar(out, paneName, pane.w);

    const std::string button = kBrowserButtonName;
    constexpr float kButtonTop = 4.0f;
    constexpr float kButtonHeight = 24.0f;
    writeButton(out, button,
                {buttonPlace.x, buttonPlace.y + kButtonTop, buttonPlace.w, kButtonHeight}, header,
                "Browse Presets");
    writeProperty(out, button, "clientpane", kBrowserPaneName);
    writeLabel(
        out, "Browser caption",
        {buttonPlace.x, buttonPlace.y + kCaptionTop - kButtonTop, buttonPlace.w, kCaptionHeight},
        header, "Preset Browser", "skinCaption", kCaptionSize, true);
}

void writeKeyboard(std::string& out, const AM_Rect& place, const std::string& parent)
{
    writeKeyGraphics(out, place);
    const std::string keyboard = kKeyboardName;
    writeControl(out, "Keyboard", keyboard, place, parent);
    writeColour(out, keyboard, AM_View_Keyboard::kBackground, "keyboardKeys");
    writeColour(out, keyboard, AM_View_Keyboard::kBorder, "keyboardEdges");
    for (int semitone = 0; semitone < 12; ++semitone)
        append(out, "\nPROPERTY control='%s' name='graphics' id='%d' value='%s'", keyboard.c_str(),
               AM_View_Keyboard::kFirstKeyGraphic + semitone, keyImageName(semitone).c_str());
    // The top C, above the last whole octave, shows with the image of its
    // own slot.
    append(out, "\nPROPERTY control='%s' name='graphics' id='%d' value='%s'", keyboard.c_str(),
           AM_View_Keyboard::kWhiteKeyGraphic, keyImageName(0).c_str());
    writeParameter(out, keyboard, "InternalKey", "VCC", "RNote");
    writeParameter(out, keyboard, "InternalVel", "VCC", "RVel");
    writeParameter(out, keyboard, "KeyPressed", "VCC", "KeyP");
}

} // namespace AM_View_DefaultSkin
