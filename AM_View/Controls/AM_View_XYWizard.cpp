// The XY wizard: four tables of targets for the pad's two metas. A wizard
// walks its table, gives each target of an active module the next free slot
// of its axis (target number, upper and lower offset), names the pad in the
// "Trox" labels when they exist, and clears the slots it did not fill. Every
// write reaches the engine and then the connected controls, and all of
// them form one undo step.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_XY.h"
#include "AudioModulesFrame/engine/AM_AudioManDescriptor.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/AM_ConsoleLine.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// Compared as a whole string, upper and lower case included.
constexpr const char* kWizardProduct = "Strix2";

// Axis, module, parameter, upper %, lower %.
const XYWizardEntry kFilters[] = {
    {0, "VCF1", "Res", 50, -100}, {1, "VCF1", "Cut", 50, -50},  {0, "VCF2", "Res", 50, -100},
    {1, "VCF2", "Cut", 50, -50},  {0, "VCF3", "Res", 50, -100}, {1, "VCF3", "Cut", 50, -50},
    {0, "VCF4", "Res", 50, -100}, {1, "VCF4", "Cut", 50, -50},  {0, "-", "", 0, 0}};
// Like the other tables it alternates X and Y rows, four of each, which stays below the kMaxSlot
// slots of a meta. The "-" row must come last, since the walk in runWizard has no other end mark.
const XYWizardEntry kFilterMod[] = {
    {0, "VCF1", "FM1", 25, -50}, {1, "VCF1", "FM2", 25, -25}, {0, "VCF2", "FM1", 25, -50},
    {1, "VCF2", "FM2", 25, -25}, {0, "VCF3", "FM1", 25, -50}, {1, "VCF3", "FM2", 25, -25},
    {0, "VCF4", "FM1", 25, -50}, {1, "VCF4", "FM2", 25, -25}, {0, "-", "", 0, 0}};
const XYWizardEntry kEnvSpeed[] = {
    {0, "ENV1", "Dec", 50, -50}, {1, "ENV1", "Rel", 50, -25}, {0, "ENV2", "Dec", 50, -50},
    {1, "ENV2", "Rel", 50, -25}, {0, "ENV3", "Dec", 50, -50}, {1, "ENV3", "Rel", 50, -25},
    {0, "ENV4", "Dec", 50, -50}, {1, "ENV4", "Rel", 50, -25}, {0, "-", "", 0, 0}};
const XYWizardEntry kEnvDyn[] = {
    {0, "ENV1", "Vel", 50, -50}, {1, "ENV1", "Sus", 50, -50}, {0, "ENV2", "Vel", 50, -50},
    {1, "ENV2", "Sus", 50, -50}, {0, "ENV3", "Vel", 50, -50}, {1, "ENV3", "Sus", 50, -50},
    {0, "ENV4", "Vel", 50, -50}, {1, "ENV4", "Sus", 50, -50}, {0, "-", "", 0, 0}};

struct WizardRow
{
    const XYWizardEntry* table;
    const char* menuText;
    const char* title;
};
// The row index is the wizard number less kFirstWizard, so reordering rows changes what a menu
// command runs. The menu text is also written to the pad's label, and the title to its heading.
const WizardRow kWizards[] = {{kFilters, "Filters", "Cutoff & Resonance"},
                              {kFilterMod, "FilterMod", "Filter Modulation"},
                              {kEnvSpeed, "EnvSpeed", "Envelope Decay & Release Times"},
                              {kEnvDyn, "EnvDyn", "Envelope Velocity & Sustain"}};

// Falls back to the parameter's default when the interface has no value pointer for it, so that
// setUpSlot always has a number to measure its offsets from.
float currentValue(AM_View_Interface& face, const ParamInfo& parameter)
{
    const auto* v =
        static_cast<const float*>(face.getValuePointer(static_cast<int32_t>(parameter.ParamID)));
    return v ? *v : parameter.defaultValue;
}

} // namespace

// Number 1002 gives row 2, the EnvSpeed table. Both out pointers are optional, and they are left
// untouched when the number has no row.
const XYWizardEntry* AM_View_XY::wizardTable(int32_t wizard, const char** menuText,
                                             const char** title)
{
    const int32_t row = wizard - kFirstWizard;
    if (row < 0 || row >= static_cast<int32_t>(std::size(kWizards)))
        return nullptr;
    if (menuText)
        *menuText = kWizards[row].menuText;
    if (title)
        *title = kWizards[row].title;
    return kWizards[row].table;
}

// Without a view manager the answer is no. The menu and runWizard both ask here, so a wizard
// command that arrives by another way than the menu is held to the same product.
bool AM_View_XY::isWizardProduct() const
{
    const AM_ViewMan* viewMan = getViewMan();
    return viewMan && std::strcmp(viewMan->getProductDescriptor().productName, kWizardProduct) == 0;
}

void AM_View_XY::writeParameter(AM_View_Interface& face, const ParamInfo& parameter, float value)
{
    AM_ViewMan* viewMan = getViewMan();
    if (viewMan)
    {
        // A record is begun for each write and ahead of it, while the parameter still has its old
        // value. Nothing is closed here: undoOpen tells runWizard that its single endUndo is due.
        viewMan->beginUndo(
            new AM_ViewControl_ParameterUndo(viewMan, "XY Wizard", &parameter, this));
        undoOpen = 1;
    }
    const auto index = static_cast<int32_t>(parameter.ParamID);
    face.view_setParameter(index, &value);
    face.extern_setParameter(index, &value, false);
}

void AM_View_XY::writeText(AM_View_Interface& face, const ParamInfo& parameter, const char* text)
{
    // A text parameter takes a whole block of its size, the text cut to fit
    // and terminated.
    const auto bytes = static_cast<size_t>(std::max(parameter.maxValue, 0.0f));
    if (bytes == 0)
        return;
    // The block starts out zeroed and at most bytes - 1 characters are copied, so the last byte
    // stays a terminator. With a maxValue of 8, "FilterMod" is stored as "FilterM" plus the zero.
    std::vector<char> block(bytes, '\0');
    std::memcpy(block.data(), text, std::min(std::strlen(text), bytes - 1));
    AM_ViewMan* viewMan = getViewMan();
    if (viewMan)
    {
        viewMan->beginUndo(
            new AM_ViewControl_ParameterUndo(viewMan, "XY Wizard", &parameter, this));
        undoOpen = 1;
    }
    const auto index = static_cast<int32_t>(parameter.ParamID);
    face.view_setParameter(index, block.data());
    face.extern_setParameter(index, block.data(), false);
}

// Returning true means go on, also when the row was skipped for an inactive module or an unknown
// parameter. Such a row takes no slot, because the counts rise only after those checks, so the
// filled slots stay contiguous. False ends the walk.
bool AM_View_XY::setUpSlot(AM_View_Interface& face, const XYWizardEntry& entry, int32_t& xCount,
                           int32_t& yCount)
{
    if (!face.isModuleActive(entry.module))
    {
        AM_printLine("XY Wizard: Module inactive: %s\n", entry.module);
        return true;
    }
    const ParamInfo* target = face.findParameter(entry.module, entry.parameter);
    if (!target)
    {
        AM_printLine("XY Wizard can't find parameter %s:%s\n", entry.module, entry.parameter);
        return true;
    }
    // Each pad owns two neighbouring metas, the odd one for X and the even one for Y: pad 3 gives
    // 5 and 6.
    const int32_t meta = 2 * padNumber - 1 + static_cast<int32_t>(entry.axis);
    // Only 1 to 8 pass, which means pads 1 to 4. The unsigned comparison also turns down
    // negatives: an unset pad number of -1 gives -3 for X, which becomes a huge unsigned value.
    if (meta == 0 || static_cast<uint32_t>(meta) > static_cast<uint32_t>(kMaxMeta))
    {
        AM_printLine("XY Wizard: Meta out of range...\n");
        return false;
    }
    // Counted up before use, so slots start at 1. After the walk the count is also the number of
    // the last slot filled on that axis.
    const int32_t slot = entry.axis == 0 ? ++xCount : ++yCount;
    char upperName[16];
    char lowerName[16];
    char targetName[16];
    // The names join meta and slot as digits: meta 5, slot 1 gives "ML51", "MR51" and "MT51".
    AM_STD::sprintv(upperName, "ML%d%d", meta, slot);
    AM_STD::sprintv(lowerName, "MR%d%d", meta, slot);
    AM_STD::sprintv(targetName, "MT%d%d", meta, slot);
    const ParamInfo* upper = face.findParameter("PCore", upperName);
    const ParamInfo* lower = face.findParameter("PCore", lowerName);
    const ParamInfo* slotTarget = face.findParameter("PCore", targetName);
    // All three parameters must exist before the first write, so a slot is never left with a
    // target but no offsets.
    if (!upper || !lower || !slotTarget)
    {
        AM_printLine("XY Wizard: Can't find meta parameters...\n");
        return false;
    }
    AM_printLine("XY Setup: %s - %s - %s -> %s\n", slotTarget->longName, upper->longName,
                 lower->longName, target->longName);
    const auto number = static_cast<float>(target->ParamID);
    AM_printLine("setting %s to %f -> %s\n", slotTarget->shortName, static_cast<double>(number),
                 target->longName);
    // The slot stores its target as the parameter's ID in a float; clearSlots writes -1 into the
    // same parameter.
    writeParameter(face, *slotTarget, number);
    const float c = currentValue(face, *target);
    const float low = target->minValue;
    const float high = target->maxValue;
    const float r = high - low;
    // The offset is a distance from the current value, cut so that value plus offset stays within
    // the target's range. With a range of 0 to 100 and a value of 80, an upper 50 % aims at 130,
    // is held to 100 and is written as 20. A lower -100 % aims at -20, is held to 0 and is written
    // as -80.
    writeParameter(face, *upper, std::clamp(c + r * entry.upperPercent * 0.01f, low, high) - c);
    writeParameter(face, *lower, std::clamp(c + r * entry.lowerPercent * 0.01f, low, high) - c);
    return true;
}

// Empties the slots from the given one up to kMaxSlot. A start beyond kMaxSlot does nothing and
// counts as success. The first missing parameter stops it, and the slots cleared before that stay
// cleared.
bool AM_View_XY::clearSlots(AM_View_Interface& face, int32_t meta, int32_t from,
                            const char* failure)
{
    for (int32_t n = from; n <= kMaxSlot; ++n)
    {
        char name[16];
        AM_STD::sprintv(name, "MT%d%d", meta, n);
        const ParamInfo* slot = face.findParameter("PCore", name);
        if (!slot)
        {
            AM_printLine("%s", failure);
            return false;
        }
        // Only the target is reset; the two offsets of the slot keep their values.
        writeParameter(face, *slot, -1.0f);
    }
    return true;
}

void AM_View_XY::runWizard(int32_t wizard)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    const char* menuText = nullptr;
    const char* title = nullptr;
    const XYWizardEntry* table = wizardTable(wizard, &menuText, &title);
    // Everything is checked before the first write, so a refused call changes no parameter and
    // opens no undo step.
    if (!face || !isWizardProduct() || !table)
    {
        AM_printLine("NO WIZARD SELECTED\n");
        return;
    }
    undoOpen = 0;
    int32_t xCount = 0;
    int32_t yCount = 0;
    bool carryOn = true;
    // carryOn is tested before the next row is read, so a failed row ends the walk at once.
    for (const XYWizardEntry* entry = table; carryOn && std::strcmp(entry->module, "-") != 0;
         ++entry)
        carryOn = setUpSlot(*face, *entry, xCount, yCount);
    // Labels and clearing need at least one filled slot on both axes. When all the modules of a
    // table are inactive nothing is written, and the pad keeps its earlier targets and texts.
    if (carryOn && xCount >= 1 && yCount >= 1)
    {
        char name[16];
        // A filled slot has already proved the pad number to be 1 to 4, so the names are "XY1L" to
        // "XY4L" and, below, "XY1T" to "XY4T".
        AM_STD::sprintv(name, "XY%dL", padNumber);
        if (const ParamInfo* label = face->findParameter("Trox", name))
            writeText(*face, *label, menuText);
        AM_STD::sprintv(name, "XY%dT", padNumber);
        if (const ParamInfo* heading = face->findParameter("Trox", name))
            writeText(*face, *heading, title);
        // Clearing starts one past the last filled slot: four X targets leave 5 to 8 to be
        // emptied. The Y meta is cleared only when X succeeded.
        if (clearSlots(*face, 2 * padNumber - 1, xCount + 1,
                       "XY Wizard: Can't find X meta parameters for clearing...\n"))
            clearSlots(*face, 2 * padNumber, yCount + 1,
                       "XY Wizard: Can't find Y meta parameters for clearing...\n");
    }
    // Reached after a stopped walk too, so slots written before the stop still end up in a closed
    // undo step. Without any write there is nothing to close.
    if (undoOpen && viewMan)
        viewMan->endUndo();
    undoOpen = 0;
}
