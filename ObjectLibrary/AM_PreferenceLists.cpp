// The tables of default preferences and option names.
#include "ObjectLibrary/AM_PreferenceLists.h"

#include "AudioModulesFrame/foundation/AM_CCNames.h"

#include <array>

namespace
{

// Holds fixed option names and default preferences, and hands them out as spans and pointers into
// one shared Tables object. Its constructor copies the literal names into string arrays, adds the
// controller names, then builds rows that point into those arrays, so the option lists have to be
// complete before the rows. The accessors reach that object through tables(), which creates it on
// the first call. The menu functions select from the browser rows by position, using the flags of
// the constant source table.
const char* const kNoYes[] = {"NO", "YES"};
const char* const kStandardInverted[] = {"standard", "inverted"};
const char* const kSmoothing[] = {"OFF", "LIGHT", "SMOOTH"};
const char* const kWhen[] = {"never", "on load", "if empty"};
// Position and text differ here: "4" is entry 2.
const char* const kThreads[] = {"2", "3", "4", "5", "6", "7", "8"};
const char* const kSizes[] = {"70%",  "80%",  "90%",  "100%", "110%", "120%", "130%",
                              "140%", "150%", "160%", "170%", "180%", "190%", "200%"};
// The empty sixth name is part of the array but not of the list.
const char* const kBrightness[] = {"brighter", "bright", "neutral", "dark", "darker", ""};
// Shared by the "Graphics Gamma" row and brightness(), so both offer the same five names.
constexpr int kBrightnessCount = 5;

struct BrowserRow
{
    const char* key;
    const char* defaultValue;
    bool inMenu;
};
// The explicit bound rejects a thirteenth row at compile time, but a missing one would leave a
// zeroed entry with null texts. isMenuRow() indexes this table directly, so its order is also that
// of the built rows.
constexpr BrowserRow kBrowserRows[AM_PreferenceLists::kPresetBrowserRows] = {
    {"ShowJunk", "NO", true},
    {"ShowEmptyFolders", "NO", true},
    {"ShowTagInspector", "YES", true},
    {"ShowPresetInspector", "YES", true},
    {"Always Save Into User Folder", "YES", false},
    {"Generational Save", "YES", false},
    {"Duplicate Names Folder", "NO", true},
    {"Scan On Startup", "YES", false},
    {"Profile Preset Scan", "NO", true},
    {"Slow Preset Scan", "NO", true},
    {"Show Folder Icons", "YES", true},
    {"Consolidate Library", "NO", true},
};

// Rows hold addresses of the option lists beside them, so a copy of this object would have rows
// that still point into the original.
struct Tables
{
    std::array<AM_String32, 2> noYes = makeString32Array(kNoYes);
    std::array<AM_String32, 2> standardInverted = makeString32Array(kStandardInverted);
    std::array<AM_String32, 3> smoothing = makeString32Array(kSmoothing);
    std::array<AM_String32, 3> when = makeString32Array(kWhen);
    std::array<AM_String32, 7> threads = makeString32Array(kThreads);
    std::array<AM_String32, 14> sizes = makeString32Array(kSizes);
    std::array<AM_String32, 6> brightness = makeString32Array(kBrightness);
    std::vector<AM_String32> controllers;
    std::array<AM_String32, AM_PreferenceLists::kDefaultSkinNames> skins{};
    std::vector<AM_PrefDefault> defaults;
    std::vector<AM_PrefDefault> browser;

    Tables()
    {
        // Takes entry 0, so each name from AM_getCCNames() sits one place later than in its source
        // list.
        controllers.emplace_back("None");
        for (const AM_String32& name : AM_getCCNames())
            controllers.push_back(name);
        // Must follow the loop above: the controller rows take the address and size of the list,
        // and a later push_back could move its storage.
        buildDefaults();
        for (const BrowserRow& row : kBrowserRows)
            browser.push_back({"PresetBrowser", row.key, row.defaultValue, 0, 1, noYes.data(), 2});
    }

    // The count defaults to the whole array; a smaller one hides trailing entries, as 5 of 6 does
    // for brightness.
    template <size_t N>
    static AM_PrefDefault row(const char* section, const char* key, const char* value, int kind,
                              const std::array<AM_String32, N>& options, int count = N)
    {
        return {section, key, value, 0, kind, options.data(), count};
    }

    // The index is unchecked and must be below the size of the list. With "None" at 0, entry 2 is
    // the second name from AM_getCCNames().
    AM_PrefDefault controllerRow(const char* key, size_t defaultEntry) const
    {
        return {"AudioPrefs",
                key,
                controllers[defaultEntry].c_str(),
                0,
                3,
                controllers.data(),
                static_cast<int32_t>(controllers.size())};
    }

    void buildDefaults()
    {
        // Each default is spelled like one of its row's options. The list has kDefaultRows (18)
        // entries, so that constant changes with it.
        defaults = {
            row("All", "MouseWheel Raster", "YES", 1, noYes),
            row("All", "Scroll Horizontal", "standard", 4, standardInverted),
            row("AllViews", "Graphics Gamma", "neutral", 1, brightness, kBrightnessCount),
            row("AllViews", "DefaultUISize", "100%", 1, sizes),
            row("AllViews", "KeyControl", "NO", 1, noYes),
            row("AllViews", "Text Antialiasing", "YES", 1, noYes),
            row("AudioPrefs", "BaseLatencyBuffer16", "YES", 3, noYes),
            row("AudioPrefs", "SmoothMidiCtrls", "LIGHT", 3, smoothing),
            controllerRow("Control A Default", 2),
            controllerRow("Control B Default", 11),
            row("AudioPrefs", "NKS Colour Fit", "NO", 3, noYes),
            row("AudioPrefs", "XY Auto Setup", "if empty", 3, when),
            row("AudioPrefs", "NKS Auto Map", "NO", 3, noYes),
            row("AudioPrefs", "Auto Tag Features", "never", 3, when),
            row("AudioPrefs", "Number Of Threads", "4", 3, threads),
            row("AudioPrefs", "SequencerAutoRoot", "YES", 3, noYes),
            row("AudioPrefs", "HQ Default", "NO", 3, noYes),
            row("AudioPrefs", "Sleepy Default", "NO", 3, noYes),
        };
    }
};

// Built on first use, so that initialisers of other files may ask for it.
Tables& tables()
{
    // The language runs this initialisation once, even if several threads arrive together.
    static Tables all;
    return all;
}

// Builds the tables while the library loads.
const bool builtAtLoad = (tables(), true);

} // namespace

namespace AM_PreferenceLists
{

std::span<const AM_String32> noYes()
{
    return tables().noYes;
}
std::span<const AM_String32> standardInverted()
{
    return tables().standardInverted;
}
std::span<const AM_String32> smoothing()
{
    return tables().smoothing;
}
std::span<const AM_String32> controllers()
{
    return tables().controllers;
}
std::span<const AM_String32> when()
{
    return tables().when;
}
std::span<const AM_String32> threads()
{
    return tables().threads;
}
std::span<const AM_String32> sizes()
{
    return tables().sizes;
}
std::span<const AM_String32> brightness()
{
    // The length is given explicitly because converting the array itself would expose all six
    // entries.
    return {tables().brightness.data(), kBrightnessCount};
}

AM_String32* defaultSkinNames()
{
    // A bare pointer carries no length: callers must stay below kDefaultSkinNames.
    return tables().skins.data();
}

std::span<const AM_PrefDefault> defaultRows()
{
    return tables().defaults;
}

std::span<const AM_PrefDefault> presetBrowserRows()
{
    return tables().browser;
}

bool isMenuRow(int presetBrowserRow)
{
    // The range tests come first, so -1 or 12 gives false without touching the table.
    return presetBrowserRow >= 0 && presetBrowserRow < kPresetBrowserRows &&
           kBrowserRows[presetBrowserRow].inMenu;
}

void buildSetupList(std::vector<const AM_PrefDefault*>& rows)
{
    // Earlier contents of the list stay, so a second call on it adds the rows again. The pointers
    // refer to the shared rows, which the caller must not free.
    for (const AM_PrefDefault& row : presetBrowserRows())
        rows.push_back(&row);
}

std::vector<const AM_PrefDefault*> buildMenuList()
{
    std::vector<const AM_PrefDefault*> rows;
    const auto all = presetBrowserRows();
    // One index serves both the flag table and the built rows; rows 4, 5 and 7 are skipped, which
    // leaves nine.
    for (int i = 0; i < kPresetBrowserRows; ++i)
        if (isMenuRow(i))
            rows.push_back(&all[static_cast<size_t>(i)]);
    return rows;
}

} // namespace AM_PreferenceLists
