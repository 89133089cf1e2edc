// The provider's conversations besides parameter values: delivery of the
// engine's InterCom messages to their addressees, the meta-parameter target
// table, the modulation source table with its usage flags, and the page and
// LED reactions to parameter changes.
#include "AM_View/AM_View_Interface.h"

#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewMessages.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{

// The position of "ViewMan" among the InterCom kind names.
constexpr int32_t kViewManKindBit = 8;
// Targets between these name a parameter; 0xFFFF and -1 name none.
constexpr int32_t kFirstTarget = 1;
constexpr int32_t kLastTarget = 65534;
constexpr int32_t kNoTargetWord = 0xFFFF;
// The range an unassigned column's offsets span.
constexpr float kNoTargetSpan = 100.0f;

// The kind bit an addressee names, or -1.
int32_t kindBitOf(const char* addressee)
{
    // The whole name must match, case included. A -1 tells the dispatcher to treat the addressee
    // as the name of a single object.
    for (int32_t bit = 0; bit < AM_InterComObject::kKindNameCount; ++bit)
        if (std::strcmp(AM_InterComObject::kindName(bit), addressee) == 0)
            return bit;
    return -1;
}

// Reads the value as a float, so it suits just parameters stored as one. A parameter without
// storage reads as 0.
float currentValue(AM_View_Interface& provider, int32_t index)
{
    const auto* value = static_cast<const float*>(provider.getValuePointer(index));
    return value ? *value : 0.0f;
}

} // namespace

// ------------------------------------------------------------ InterCom

void AM_View_Interface::dispatchInterComMessage(const AM_InterComMessage& message)
{
    // Delivery runs in two passes: addressees that are kind names are gathered into one mask and
    // served together, then the remaining ones are looked up by name below the root pane.
    uint32_t mask = 0;
    bool toViewMan = false;
    for (int32_t a = 0; a < message.addresseeCount; ++a)
    {
        const int32_t bit = kindBitOf(message.addressees[a]);
        if (bit < 0)
            continue;
        mask |= 1u << bit;
        toViewMan = toViewMan || bit == kViewManKindBit;
    }
    // Set before any receiver runs and cleared at the end, so the subject and body are current
    // just while the message is being delivered.
    setCurrentMessage(message.subject, message.body);
    if (mask != 0 && viewMan)
    {
        // When "ViewMan" is among the addressees the message goes to the view manager itself, and
        // the broadcast to the kinds in the mask is not sent from here.
        if (toViewMan)
            viewMan->receiveCom(message.subject, message.body);
        else
            viewMan->sendMessage(mask, AM_Msg::kInterCom, 0,
                                 const_cast<AM_InterComMessage*>(&message));
    }
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    for (int32_t a = 0; root && a < message.addresseeCount; ++a)
    {
        // Kind names were dealt with by the mask. A name that no descendant carries is passed over
        // without a word.
        if (kindBitOf(message.addressees[a]) >= 0)
            continue;
        if (AM_GuiObject* target = root->findDescendant(message.addressees[a]))
            target->receiveCom(message.subject, message.body);
    }
    setCurrentMessage(nullptr, nullptr);
}

// ------------------------------------------------------- meta parameters

const char* AM_View_Interface::getNextMetaName()
{
    const int32_t count = getNumParameters(false);
    for (int32_t step = 0; step < count; ++step)
    {
        // With 5 parameters, metas at 1 and 4 and metaCycle at 2, the call tries 2, 3 and 4,
        // returns the name at 4 and leaves metaCycle at 0; the next call then finds 1.
        const int32_t position = metaCycle % count;
        metaCycle = (position + 1) % count;
        const ParamInfo* info = getParamInfo(position, false);
        if (info && (info->type & 0xFF) == AM_ParamType::kMeta)
        {
            metaName = info->longName;
            return metaName.c_str();
        }
    }
    return "NoMeta";
}

// Gives -1 for an unassigned column and for a column that has no parameter, so callers can't tell
// the two apart.
int32_t AM_View_Interface::getMetaTarget(int32_t meta, int32_t column)
{
    char name[16];
    AM_STD::sprintv(name, "MT%d%d", meta + 1, column + 1);
    const ParamInfo* info = findParameter("PCore", name);
    if (!info)
        return -1;
    return static_cast<int32_t>(currentValue(*this, static_cast<int32_t>(info->ParamID)));
}

// Column -1 leaves the choice of column to this method; another column is written directly. After
// the target itself, the value hint and the two offset parameters are brought in line with it.
void AM_View_Interface::assignMetaTarget(int32_t meta, int32_t target, int32_t column)
{
    if (target >= kFirstTarget && target <= kLastTarget && column == -1)
    {
        // With columns holding 12, -1 and 30, target 30 finds column 2 and turns into -1, which
        // clears it. Target 7 is found nowhere, so the loop below puts it into column 1, the first
        // free one.
        for (int32_t c = metaTargetColumns - 1; c >= 0 && column == -1; --c)
        {
            if (getMetaTarget(meta, c) == target)
            {
                column = c;
                target = -1;
            }
        }
        for (int32_t c = 0; c < metaTargetColumns && column == -1; ++c)
            if (getMetaTarget(meta, c) == -1)
                column = c;
    }
    // Turned into -1 because that is the value the free-column search and getMetaTarget's callers
    // know as unassigned.
    if (target == kNoTargetWord)
        target = -1;
    char name[16];
    AM_STD::sprintv(name, "MT%d%d", meta + 1, column + 1);
    const ParamInfo* slot = column >= 0 ? findParameter("PCore", name) : nullptr;
    if (!slot)
    {
        AM_STD::log("no free meta target column for meta %d", meta + 1);
        return;
    }
    const auto targetWord = static_cast<float>(target);
    view_setParameter(static_cast<int32_t>(slot->ParamID), &targetWord);

    const ParamInfo* targetInfo = target >= 0 ? getParamInfo(target, false) : nullptr;
    // Without a view manager just the hint is left out; the offsets below are still written.
    if (AM_ValueHint* hint = viewMan ? viewMan->getValueHint(0) : nullptr)
    {
        hint->module = getModuleInfo(slot->moduleIndex);
        hint->owner = nullptr;
        AM_STD::sprintvN(hint->longName, sizeof hint->longName, "%s", slot->longName);
        if (targetInfo)
            AM_STD::sprintvN(hint->valueText, sizeof hint->valueText, "%s -> %s", slot->longName,
                             targetInfo->longName);
        else
            AM_STD::sprintvN(hint->valueText, sizeof hint->valueText, "%s unassigned",
                             slot->longName);
        viewMan->setValueHintShown(0, true);
    }

    float minimum = -kNoTargetSpan;
    float maximum = kNoTargetSpan;
    float value = 0.0f;
    if (targetInfo)
    {
        minimum = targetInfo->minValue;
        maximum = targetInfo->maxValue;
        value = currentValue(*this, target);
    }
    // A target's offsets reach across its whole range either way; an
    // unassigned column's span kNoTargetSpan each way, as the engine's do.
    const float span = targetInfo ? maximum - minimum : kNoTargetSpan;
    // For a target ranging from 0 to 100 that stands at 30, ML gets 70 and MR gets -30, the ways
    // to its two ends. Both then have limits of -100 and 100.
    const float offsets[2] = {maximum - value, minimum - value};
    const char* prefixes[2] = {"ML", "MR"};
    for (int32_t k = 0; k < 2; ++k)
    {
        AM_STD::sprintv(name, "%s%d%d", prefixes[k], meta + 1, column + 1);
        ParamInfo* offset = findParameter("PCore", name);
        if (!offset)
            continue;
        // These lines change the offset parameter's own description, so its limits follow the
        // target assigned last. They are set before the value is written.
        offset->minValue = -span;
        offset->maxValue = span;
        offset->defaultValue = 0.0f;
        view_setParameter(static_cast<int32_t>(offset->ParamID), &offsets[k]);
    }
}

// ---------------------------------------------------- modulation sources

void AM_View_Interface::createModulatorList(const ParamInfo* selector)
{
    if (!selector)
        return;
    if (modSourceString)
        AM_STD::logDebug("Warning: AM_View_Interface::createModulatorList probably called multiple "
                         "times ( ModSourceString != nullptr )");
    modSourceString = createValueStringTable(selector);
    // The table names the selector's values from its minimum on: one that
    // starts above 0 has fewer names than its maximum + 1.
    const int32_t names =
        static_cast<int32_t>(selector->maxValue) - static_cast<int32_t>(selector->minValue) + 1;
    // For a selector from 0 to 20 both terms are 21. From 1 to 20 there are 20 names, and the
    // smaller term keeps later lookups inside the table. A maximum below the minimum counts as no
    // names.
    modSourceCount = std::min(static_cast<int32_t>(selector->maxValue) + 1, std::max(names, 0));
}

// Compares the usage words with those of the last run and reports the sources whose bit changed.
// The first completed run, or force, reports them whatever they were. Without modules or a table
// it returns early and the first report is still due.
void AM_View_Interface::updateModSourceUsage(bool force)
{
    if (modules.empty() || !modSourceString)
        return;
    const int32_t words[2] = {modUsage1, modUsage2};
    // Starting from the last masks makes a word that can't be read count as unchanged instead of
    // switching its sources off.
    uint32_t masks[2] = {lastUsageMask[0], lastUsageMask[1]};
    for (int32_t g = 0; g < 2; ++g)
    {
        const void* raw = words[g] >= 0 ? getValuePointer(words[g]) : nullptr;
        // The engine's callback writes the words (floats whose mantissa holds
        // the bits) while the editor reads them.
        if (raw)
            masks[g] = std::bit_cast<uint32_t>(AM_Relaxed::loadFloat(raw));
    }
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    const bool reportAll = force || !usageReported;
    for (int32_t g = 0; g < 2; ++g)
    {
        for (int32_t i = 0; i < kSourcesPerUsageWord; ++i)
        {
            // Entry 0 of the table has no bit. If a word held 20 sources, bit 3 of the second word
            // would belong to entry 20 + 1 + 3 = 24.
            const int32_t entry = kSourcesPerUsageWord * g + 1 + i;
            if (entry >= modSourceCount)
                break;
            const bool on = ((masks[g] >> i) & 1u) != 0;
            const bool was = ((lastUsageMask[g] >> i) & 1u) != 0;
            if (!reportAll && on == was)
                continue;
            const char* source = modSourceString[static_cast<size_t>(entry)].c_str();
            setModuleActiveByBaseName(source, on);
            if (root)
                root->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kModSourceUsage, on ? 1 : 0,
                                  const_cast<char*>(source));
        }
    }
    // Stored after both loops, because they compare against the old masks.
    lastUsageMask[0] = masks[0];
    lastUsageMask[1] = masks[1];
    usageReported = true;
}

// ------------------------------------------------------- pages and LED

void AM_View_Interface::reactToPageAndLed(int32_t index, const void* value)
{
    if (!viewMan || !value)
        return;
    const float v = *static_cast<const float*>(value);
    // There is no return here, so one parameter may drive both the LED and the page.
    if (index == ledParameter)
        viewMan->setLedValue(v);
    if (index != pageParameter)
        return;
    // A negative index means there is no switch for the page reaction; where there is one, it must
    // be exactly 1.
    if (pagesOnParameter >= 0 && currentValue(*this, pagesOnParameter) != 1.0f)
        return;
    char page[16];
    // The fraction is dropped: 3.0 and 3.7 both give "#page3".
    AM_STD::sprintv(page, "#page%d", static_cast<int32_t>(v));
    AM_STD::log("touch selecting page '%s'", page);
    viewMan->setHintText(page);
}
