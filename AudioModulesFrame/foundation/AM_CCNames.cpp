// The MIDI controller name list.
#include "AudioModulesFrame/foundation/AM_CCNames.h"

#include <mutex>

namespace
{

// Builds the controller names once into a function-local list and hands them out by reference or
// as shortened copies. Both getters go through AM_buildCCNameList, whose once-flag makes
// concurrent first callers wait until the list is filled. After that the list is only read, so
// readers need no lock.
constexpr int32_t kFirstController = 1;
constexpr int32_t kLastController = 119;

struct Label
{
    int32_t controller;
    const char* text;
};

// Controllers whose name carries a label. Controller 9 has an empty label
// and so a trailing blank.
constexpr Label kLabels[] = {
    {1, "Mod Wheel"},
    {2, "Breath"},
    {4, "Foot Ctrl"},
    {5, "Portamento"},
    {7, "Volume"},
    {8, "Balance"},
    {9, ""},
    {10, "Pan"},
    {11, "Expression"},
    {12, "Effects 1"},
    {13, "Effects 2"},
    {16, "General 1"},
    {17, "General 2"},
    {18, "General 3"},
    {19, "General 4"},
    {64, "Sustain"},
    {65, "Portamento"},
    {66, "Sostenuto"},
    {67, "Soft Pedal"},
    {68, "Legato"},
    {69, "Hold 2"},
    {70, "Sound 1"},
    {71, "Sound 2"},
    {72, "Sound 3"},
    {73, "Sound 4"},
    {74, "Sound 5"},
    {75, "Sound 6"},
    {76, "Sound 7"},
    {77, "Sound 8"},
    {78, "Sound 9"},
    {79, "Sound 10"},
    {80, "General 5"},
    {81, "General 6"},
    {82, "General 7"},
    {83, "General 8"},
    {84, "Portamento"},
    {91, "FX1 Depth"},
    {92, "FX2 Depth"},
    {93, "FX3 Depth"},
    {94, "FX4 Depth"},
    {95, "FX5 Depth"},
};

// Null means that the controller has no label, which differs from the empty label of controller 9;
// callers must test the pointer, not the text.
const char* labelOf(int32_t controller)
{
    for (const Label& label : kLabels)
    {
        if (label.controller == controller)
            return label.text;
    }
    return nullptr;
}

// Constructed on first use, so that static initialisers of other files may
// ask for the names; released at unload.
std::vector<AM_CCNameEntry>& storage()
{
    static std::vector<AM_CCNameEntry> list;
    return list;
}

std::once_flag g_built;

} // namespace

void AM_buildCCNameList()
{
    std::call_once(g_built,
                   []
                   {
                       std::vector<AM_CCNameEntry>& list = storage();
                       if (!list.empty())
                           return;
                       // Both ends count, so this reserves 119 - 1 + 1 = 119 entries and the loop
                       // appends without reallocating.
                       list.reserve(kLastController - kFirstController + 1);
                       for (int32_t cc = kFirstController; cc <= kLastController; ++cc)
                       {
                           std::string name = "CC " + std::to_string(cc);
                           // The blank is added for a non-null label, even an empty one: 1 gives
                           // "CC 1 Mod Wheel", 3 gives "CC 3" and 9 gives "CC 9 ".
                           if (const char* label = labelOf(cc))
                               name += std::string(" ") + label;
                           list.push_back(AM_CCNameEntry{cc, std::move(name)});
                       }
                   });
}

const std::vector<AM_CCNameEntry>& AM_getCCNameList()
{
    // The build must come before storage() is returned, or a first caller would get an empty list.
    AM_buildCCNameList();
    return storage();
}

std::vector<AM_String32> AM_getCCNames()
{
    const std::vector<AM_CCNameEntry>& list = AM_getCCNameList();
    std::vector<AM_String32> names;
    names.reserve(list.size());
    // Walking the list in order puts controller n at index n - 1 of the result.
    for (const AM_CCNameEntry& entry : list)
        names.emplace_back(entry.name.c_str());
    return names;
}
