// The preferences pane of the default skin ("PreferencesMenu.txt").
#include "AM_View/Controls/AM_View_DefaultSkinPreferences.h"
#include "AM_View/Controls/AM_View_DefaultSkinScript.h"

#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_PreferencesMenu.h"

namespace AM_View_DefaultSkin
{

namespace
{

// The pane's own colours, so that it reads the same over any skin, one
// that names none of the default skin's colours too.
constexpr const char* kColours = "COLOUR name='preferencesPanel' rgba=2C323CFF\n"
                                 "COLOUR name='preferencesBorder' rgba=3A4454FF\n"
                                 "COLOUR name='preferencesTitle' rgba=8FC4F0FF\n"
                                 "COLOUR name='preferencesList' rgba=22262EFF\n"
                                 "COLOUR name='preferencesHeader' rgba=3A4250FF\n"
                                 "COLOUR name='preferencesName' rgba=C8D0DCFF\n"
                                 "COLOUR name='preferencesCell' rgba=303844FF\n"
                                 "COLOUR name='preferencesValue' rgba=E8ECF2FF\n"
                                 "COLOUR name='preferencesHandle' rgba=5C6878FF\n"
                                 "COLOUR name='preferencesButton' rgba=3A4250FF\n"
                                 "COLOUR name='preferencesNone' rgba=22262E00\n";

constexpr float kPaneWidth = 460.0f;
constexpr float kPaneHeight = 620.0f;
constexpr float kInset = 10.0f;
constexpr float kTitleTop = 8.0f;
constexpr float kPaneTitleHeight = 20.0f;
constexpr float kListTop = 36.0f;
constexpr float kListHeight = 480.0f;
constexpr float kInfoHeight = 48.0f;
constexpr float kCloseWidth = 72.0f;
constexpr float kCloseHeight = 20.0f;

// The list: a header per group as wide as the list, each preference's
// name on the left and its value cell on the right, in the list's colour
// slots from "Background" to "PropertyNameColour".
void writeList(std::string& out, const std::string& pane)
{
    const std::string list = kPreferencesListName;
    writeControl(out, "PreferencesMenu", list,
                 {kInset, kListTop, kPaneWidth - 2 * kInset, kListHeight}, pane);
    writeProperty(out, list, "font", "DejaVu Sans");
    const char* const numbers[][2] = {{"FontSize", "11"},           {"headerFontSize", "11"},
                                      {"headerWidth", "416"},       {"padding", "2"},
                                      {"propertyNameWidth", "230"}, {"propertyNameOffsetX", "4"},
                                      {"valueWidth", "150"},        {"scrollbarWidth", "12"},
                                      {"scrollbarOffsetX", "4"},    {"valueTextAlignment", "1"}};
    for (const auto& number : numbers)
        writeProperty(out, list, number[0], number[1]);
    writeColours(out, list,
                 {"preferencesCell", "preferencesBorder", "preferencesValue", "preferencesList",
                  "preferencesBorder", "preferencesList", "preferencesHandle", "preferencesTitle",
                  "preferencesHeader", "preferencesName"});
}

} // namespace

std::string writePreferencesMenu()
{
    std::string out = kColours;
    // Loaded into the main pane ("*placeholder*" names it), centred over
    // the panels of the default skin's width.
    const std::string pane = kPreferencesPaneName;
    writeControl(out, "Pane", pane,
                 {(kSkinWidth - kPaneWidth) / 2, kMargin + kHeaderHeight, kPaneWidth, kPaneHeight},
                 "*placeholder*");
    writeColours(out, pane, {"preferencesPanel", "preferencesTitle"});
    writeLabel(out, "Preferences title",
               {kInset, kTitleTop, kPaneWidth - 2 * kInset, kPaneTitleHeight}, pane, "Preferences",
               "preferencesTitle", kTitleSize + 2, true);
    writeList(out, pane);
    // The list writes its advice here (the base latency's).
    const std::string info = AM_View_PreferencesMenu::kInfoLabel;
    writeLabel(out, info,
               {kInset, kListTop + kListHeight + 6, kPaneWidth - 2 * kInset, kInfoHeight}, pane, "",
               "preferencesName", kCaptionSize + 1, false);
    writeProperty(out, info, "fitTextToRect", "yes");

    const std::string close = kPreferencesCloseName;
    const AM_Rect place{kPaneWidth - kInset - kCloseWidth, kPaneHeight - kInset - kCloseHeight,
                        kCloseWidth, kCloseHeight};
    writeControl(out, "Button On-Off", close, place, pane);
    // It follows the pane, but as all it does is close, it is never lit.
    writeColours(out, close,
                 {"preferencesButton", "preferencesBorder", "preferencesNone", "preferencesButton",
                  "preferencesNone"});
    writeProperty(out, close, "clientpane", pane.c_str());
    writeLabel(out, close + " text", {0, 0, place.w, place.h}, close, "Close", "preferencesValue",
               kCaptionSize + 1, true);
    writeProperty(out, close + " text", "clickThrough", "yes");
    out += "\n";
    return out;
}

} // namespace AM_View_DefaultSkin
