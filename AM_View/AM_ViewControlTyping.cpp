// The control base's typed value entry: which controls take the key focus,
// the digits that collect in a small buffer until Enter applies them, the
// '+' and '-' steps (or the sign of the number typed after them), and the
// letters that pick a named value, with the value display showing what has
// been typed so far. Escape drops the entry and gives the value display
// back what it showed before.
//
// Thread: user interface.
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace
{

using AM_ProgramKey::kKeyEscape;
using AM_ProgramKey::kKeyReturn;
constexpr int32_t kKeypadEnter = 3;
constexpr uint32_t kShift = 1;
constexpr uint32_t kControl = 4;
constexpr size_t kTypedChars = 10;
constexpr int32_t kValueHint = 0;

// The process-wide typing state: one user-interface thread types at a time.
// The flag says whether the next key continues the buffer; the entry belongs
// to the editor it was typed in, so that a key in another instance's editor
// starts an entry of its own there.
char g_typed[kTypedChars + 1] = {};
size_t g_typedLength = 0;
bool g_typingValue = false;
const AM_ViewMan* g_typingOwner = nullptr;
// What value display record 0 held before the open entry wrote to it, and
// what the entry last wrote there.
AM_ValueHint g_hintBeforeEntry;
AM_ValueHint g_hintOfEntry;
// The '+' or '-' that last stepped a control's value, with the record of its
// step, while the key after it may still make it the sign of a typed number.
// The pointers are only compared, never followed.
struct SignStep
{
    const AM_ViewControl* control = nullptr;
    const AM_UndoObject* record = nullptr;
    char sign = 0;
};
SignStep g_signStep;

void clearTyped()
{
    g_typedLength = 0;
    g_typed[0] = 0;
}

void continueTyping(const AM_ViewMan* owner)
{
    g_typingValue = true;
    g_typingOwner = owner;
}

bool isEnter(int32_t key)
{
    return key == kKeyReturn || key == kKeypadEnter;
}

// The value, kept within the values keys may set; the minimum wins when it
// lies above the maximum.
float clampToRange(float value, float minimum, float maximum)
{
    return std::max(minimum, std::min(value, maximum));
}

// Shows the entry on value display record 0; the first key of an entry
// keeps what the record held, for Escape to give back.
void showHint(AM_ViewMan* owner, bool entryStarts, const char* name, const char* text)
{
    AM_ValueHint* hint = owner ? owner->getValueHint(kValueHint) : nullptr;
    if (!hint)
        return;
    if (entryStarts)
        g_hintBeforeEntry = *hint;
    hint->module = nullptr;
    AM_STD::sprintv(hint->longName, "%s", name);
    AM_STD::sprintv(hint->valueText, "%s", text);
    owner->setValueHintShown(kValueHint, true);
    g_hintOfEntry = *hint;
}

void restoreHint(AM_ViewMan* owner)
{
    AM_ValueHint* hint = owner ? owner->getValueHint(kValueHint) : nullptr;
    if (!hint)
        return;
    *hint = g_hintBeforeEntry;
    owner->setValueHintShown(kValueHint, hint->shown != 0);
}

// An entry dropped without Escape (a press elsewhere, a key that is no part
// of it) gives the record back too, unless something else has written to
// it since (the control the press went to shows its own value).
void dropEntry(AM_ViewMan* owner)
{
    const AM_ValueHint* hint = owner ? owner->getValueHint(kValueHint) : nullptr;
    if (hint && hint->module == g_hintOfEntry.module &&
        std::strcmp(hint->longName, g_hintOfEntry.longName) == 0 &&
        std::strcmp(hint->valueText, g_hintOfEntry.valueText) == 0)
        restoreHint(owner);
}

// The entry of the named values that the typed text finds, among those a
// value menu offers for the parameter. A menu's separators ("-"), its
// closing item (no label) and its hidden entries name no value: a typed '-'
// would otherwise pick a separator, whose id (-1) Enter clamps into the
// range, and unassign a modulation source. Nor do entries the parameter does
// not take: a source beyond its range would be clamped to another source,
// one outside its mask set a source it cannot play.
const AM_MenuRegistry::Item* findTypedName(const AM_MenuRegistry::Record* names, const char* typed,
                                           const ParamInfo& info)
{
    return AM_MenuRegistry::findItem(names, typed,
                                     [&info](const AM_MenuRegistry::Item& item)
                                     { return AM_MenuRegistry::offersValueTo(item, info); });
}

// The value a '+' or '-' step (direction +1 or -1) lands on: the stepped
// value; on a selector whose mask leaves sources out, the first source from
// it on in the step's direction that the parameter takes, or the present
// value when none is left within the range.
float allowedStep(float stepped, int32_t direction, float present, const ParamInfo& info)
{
    if (!info.maskInUse)
        return stepped;
    const auto low = static_cast<long>(std::ceil(info.minValue));
    const auto high = static_cast<long>(std::floor(info.maxValue));
    for (long v = std::lround(stepped);
         v >= low && v <= high && v >= 0 && v < ParamInfo::kMaskedValues; v += direction)
        if (info.allowsValue(static_cast<int32_t>(v)))
            return static_cast<float>(v);
    return present;
}

// Takes back the closed step of a sign key when it is the history's last:
// a step that changed nothing (the value stood at its end) left no record.
void takeBackStep(AM_ViewMan& owner, const AM_UndoObject* record)
{
    AM_UndoObject* history = owner.getUndoHistory();
    if (record && history && history->lastDone() == record)
        owner.undo();
}

// The typed number as the parsers read it: a comma stands for the decimal
// point, as typed in locales that write one.
std::string typedNumber()
{
    std::string text(g_typed, g_typedLength);
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

} // namespace

void AM_ViewControl::endTypedEntry()
{
    g_typingValue = false;
    g_signStep = {};
}

void AM_ViewControl::dropTypedEntry()
{
    if (g_typingValue && owner && g_typingOwner == owner)
        dropEntry(owner);
    g_typingValue = false;
    g_signStep = {};
}

bool AM_ViewControl::isTypable(const ParamInfo* info)
{
    if (!info || (info->flags & AM_ParamFlag::kNotStored) != 0)
        return false;
    const uint32_t type = info->type & 0xFF;
    return type == AM_ParamType::kInteger || type == AM_ParamType::kFloat;
}

ParamInfo* AM_ViewControl::typedParameter(int32_t& port, float& minimum, float& maximum)
{
    port = 0;
    if (isContainer() || ports.empty() || !keysEditFirstPort())
        return nullptr;
    minimum = -std::numeric_limits<float>::max();
    maximum = std::numeric_limits<float>::max();
    port = keyPort(minimum, maximum);
    const Port* edited = getPort(port);
    ParamInfo* info = edited ? edited->parameter : nullptr;
    if (!isTypable(info))
        return nullptr;
    minimum = std::max(minimum, info->minValue);
    maximum = std::min(maximum, info->maxValue);
    return info;
}

bool AM_ViewControl::acceptsKeyControl()
{
    if (!owner || !owner->isKeyControlEnabled())
        return false;
    if (!g_typingValue)
        clearTyped();
    int32_t port = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    return typedParameter(port, minimum, maximum) != nullptr;
}

void AM_ViewControl::updatePortValueString()
{
    int32_t port = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    if (!typedParameter(port, minimum, maximum))
        return;
    if (const void* value = getPortValuePointer(port))
        updateValueString(port, value);
}

bool AM_ViewControl::requestValueEntry(int32_t key, uint32_t modifiers)
{
    return valueEntryEnabled ? enterValueText(key, modifiers) : false;
}

bool AM_ViewControl::enterValueText(int32_t key, uint32_t modifiers)
{
    const bool entryOpen = g_typingValue && g_typingOwner == owner;
    if (!entryOpen)
        clearTyped();
    g_typingValue = false;
    const SignStep sign = std::exchange(g_signStep, SignStep{});
    // A key that neither continues nor applies the entry drops it.
    const auto dropped = [this, entryOpen]
    {
        if (entryOpen)
            dropEntry(owner);
        return false;
    };
    int32_t port = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    ParamInfo* info = typedParameter(port, minimum, maximum);
    if (!info)
        return dropped();
    if (key == kKeyEscape)
    {
        // Nothing will be applied: the display stops showing the entry.
        if (entryOpen)
            restoreHint(owner);
        return false;
    }
    const bool isInteger = (info->type & 0xFF) == AM_ParamType::kInteger;
    // A value the engine holds already (a step past an end, the present
    // value typed) is no edit: the host hears no gesture, which a host in a
    // touch mode would write as automation, and the display shows the value
    // again in place of the entry.
    const auto changeValue = [this, port](float v)
    {
        const float* now = engineFloat(port);
        if (now && convertValue(port, 0, v) == *now)
            updateValueString(port, now);
        else
            changeParameterValue(port, &v);
    };
    // A value applied from the keyboard is one step of the undo history, as
    // a drag is; a wheel turn still open is a step before it.
    const auto apply = [this, info, &changeValue](float v)
    {
        if (owner)
        {
            owner->endOpenWheelGesture();
            owner->endKeyStep();
        }
        recordParameterUndo(info);
        changeValue(v);
        if (owner)
            owner->endUndo();
    };

    if (const AM_MenuRegistry::Record* names = isInteger ? getValueMenu(port, modifiers) : nullptr)
    {
        if (isEnter(key))
        {
            if (g_typedLength == 0)
                return false;
            const AM_MenuRegistry::Item* item = findTypedName(names, g_typed, *info);
            if (!item)
                return true;
            apply(clampToRange(static_cast<float>(item->id), minimum, maximum));
            return false;
        }
        // A blank inside a name keeps the entry as it is: the letters after
        // it go on with the name (its blanks need no typing to be found).
        if (key == ' ' && entryOpen && g_typedLength > 0)
        {
            continueTyping(owner);
            return false;
        }
        if (key < 33 || key > 127)
            return dropped();
        // A character that continues no name starts a new entry of its own.
        for (;;)
        {
            AM_STD::log("oh the char!");
            const bool continued = g_typedLength > 0;
            if (g_typedLength < kTypedChars)
            {
                g_typed[g_typedLength++] = static_cast<char>(key);
                g_typed[g_typedLength] = 0;
            }
            const AM_MenuRegistry::Item* item = findTypedName(names, g_typed, *info);
            continueTyping(owner);
            AM_STD::log("%s", g_typed);
            if (item)
            {
                showHint(owner, !entryOpen, "Value", item->label.c_str());
                break;
            }
            g_typingValue = false;
            if (!continued)
            {
                showHint(owner, !entryOpen, "Value", "?!?");
                break;
            }
            clearTyped();
        }
        invalidate();
        return false;
    }

    if (isEnter(key))
    {
        if (g_typedLength == 0)
            return false;
        const std::string text = typedNumber();
        // Read without the locale: a host that set one with a decimal comma
        // would make "1.5" read as 1. A point or a comma alone is no number
        // and applies nothing (read as 0 it set the minimum).
        double number = 0.0;
        bool read = false;
        if (isInteger)
        {
            char* end = nullptr;
            number = static_cast<double>(std::strtol(text.c_str(), &end, 10));
            read = end != text.c_str();
        }
        else
            read = AM_STD::readTypedNumber(text.c_str(), number);
        // A source the selector cannot play is no value to set.
        const float v = clampToRange(static_cast<float>(number), minimum, maximum);
        if (!read || (isInteger && !info->allowsValue(static_cast<int32_t>(std::lround(v)))))
            return dropped();
        apply(v);
        return false;
    }
    if (key == '+' || key == '-')
    {
        dropped();
        const auto* current = static_cast<const float*>(getPortValuePointer(port));
        if (!current)
        {
            if (key == '+')
                AM_STD::log("value is NULL");
            return false;
        }
        const float step = (!isInteger && (modifiers & kShift) != 0) ? 0.01f
                           : (modifiers & kControl) != 0             ? 10.0f
                                                                     : 1.0f;
        // A step never moves the value against its direction: a value the
        // control's limits have passed (an interval's end the host put beyond
        // the other) stays where it is.
        const float stepped = key == '+' ? std::max(*current, std::min(*current + step, maximum))
                                         : std::min(*current, std::max(*current - step, minimum));
        const float v =
            isInteger ? allowedStep(stepped, key == '+' ? 1 : -1, *current, *info) : stepped;
        // A held key repeats: the steps of one run are one undo record.
        if (!owner)
            apply(v);
        else
        {
            if (!owner->isKeyStepOpenOn(this))
            {
                owner->endOpenWheelGesture();
                owner->endKeyStep();
                recordParameterUndo(info);
            }
            changeValue(v);
            owner->continueKeyStep(this);
        }
        g_signStep = {this, owner ? owner->getPendingUndo() : nullptr, static_cast<char>(key)};
        return false;
    }
    // A comma is the decimal point too, unless the number holds a point.
    const bool decimalComma = key == ',' && std::strchr(g_typed, '.') == nullptr;
    if (key == '.' || decimalComma || (key >= '0' && key <= '9'))
    {
        // A digit ends a run of steps. One typed within the run of a sign's
        // steps on this control makes the sign the number's, and the steps
        // are taken back: "-12" sets -12, one step of the history (the sign
        // stepped, and the digits after it set +12).
        const bool takesSign =
            !entryOpen && owner && sign.control == this && owner->isKeyStepOpenOn(this);
        if (owner)
            owner->endKeyStep();
        if (takesSign)
        {
            takeBackStep(*owner, sign.record);
            g_typed[0] = sign.sign;
            g_typedLength = 1;
        }
        if (g_typedLength < kTypedChars)
        {
            g_typed[g_typedLength++] = static_cast<char>(key);
            g_typed[g_typedLength] = 0;
        }
        continueTyping(owner);
        AM_STD::log("%s", g_typed);
        showHint(owner, !entryOpen, "Number", g_typed);
        invalidate();
        return false;
    }
    return dropped();
}
