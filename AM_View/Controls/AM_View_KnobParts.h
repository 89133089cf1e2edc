// Pieces the knob-like controls share: the drag step taken from a
// parameter's range, and the value texts of a menu parameter with the
// caption label that shows the current one.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace AM_View_KnobParts
{

struct StepRow
{
    float bound;
    float step;
};
// Ranges below these bounds take fine steps.
inline constexpr StepRow kFineSteps[] = {{8, 0.04f}, {16, 0.2f}, {75, 0.4f}};

// The step of the first `above` row whose bound the range exceeds, else of
// the first `below` row whose bound exceeds the range, else 1.
inline float stepForRange(float range, std::span<const StepRow> above,
                          std::span<const StepRow> below)
{
    for (const StepRow& row : above)
        if (range > row.bound)
            return row.step;
    for (const StepRow& row : below)
        if (range < row.bound)
            return row.step;
    return 1.0f;
}

// The value texts of an integer parameter, one per whole number from its
// minimum, looked up by value and clamped to the table.
struct MenuTexts
{
    std::unique_ptr<AM_String32[]> texts;
    int32_t count = 0;
    float minimum = 0.0f;
    float maximum = 16.0f;
    float defaultValue = 0.0f;

    void build(AM_View_Interface* provider, const ParamInfo& parameter)
    {
        minimum = parameter.minValue;
        maximum = parameter.maxValue;
        defaultValue = parameter.defaultValue;
        texts = provider ? provider->createValueStringTable(&parameter) : nullptr;
        const auto first = static_cast<int32_t>(minimum);
        const auto last = static_cast<int32_t>(maximum);
        count = texts && last >= first ? last - first + 1 : 0;
    }
    // Null without texts.
    const char* at(float value) const
    {
        if (!texts || count < 1)
            return nullptr;
        auto index = static_cast<int32_t>(value - minimum);
        index = index < 0 ? 0 : (index >= count ? count - 1 : index);
        return texts[static_cast<size_t>(index)].c_str();
    }
};

// The text a menu parameter at "none" shows on the caption.
inline constexpr const char* kInactiveText = "...";

// Whether a menu text switches the control's menu on (anything but "none").
inline bool isActiveText(const char* text)
{
    return text && std::strcmp(text, "none") != 0;
}

// A label child shows the menu text (locked against its own changes), or
// "..." while the menu is off.
inline void labelChild(AM_ViewControl* child, const char* text, bool active)
{
    auto* label = dynamic_cast<AM_View_Label*>(child);
    if (!label || !text)
        return;
    label->setTextLocked(true);
    label->setText(active ? text : kInactiveText);
}

} // namespace AM_View_KnobParts
