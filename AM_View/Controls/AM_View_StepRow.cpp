// The value commands of the step editor over a bare row of steps.
#include "AM_View/Controls/AM_View_StepRow.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{

// The process-wide state shared by every step editor (user-interface thread
// only, so no lock).
int32_t g_altDrawMode = 0;
float g_clipboard[AM_StepRow::kMaxSteps] = {};
// Tells a copied row of zeros from a clipboard that was not filled, which holds zeros too.
bool g_clipboardFilled = false;

float clampUnit(float v)
{
    // NaN fails both comparisons and passes through unchanged, which is why clampValues tests for
    // it first.
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

int32_t shownSteps(const AM_StepRow& row)
{
    // The result is at least 1, so callers can divide by it or take a remainder, and at most the
    // size of the arrays.
    return std::clamp(row.stepCount, 1, AM_StepRow::kMaxSteps);
}

// The smallest and largest of the shown values (the selected ones among
// them while a selection is active), from min 1 and max -1.
void findRange(const AM_StepRow& row, float& low, float& high)
{
    // The bounds start crossed: if no step counts, high stays below low and normalize leaves the
    // row alone.
    low = 1.0f;
    high = -1.0f;
    for (int32_t i = 0; i < shownSteps(row); ++i)
    {
        if (row.selectionActive && row.selected[i] == 0)
            continue;
        low = std::min(low, row.values[i]);
        high = std::max(high, row.values[i]);
    }
}

void shape(AM_StepRowOwner& owner, int32_t which)
{
    AM_StepRow& row = owner.stepRow();
    const int32_t n = shownSteps(row);
    // Periodic shapes divide by n, so that the step after the last would be the first again: 8
    // steps end at x = 0.875. The others divide by n - 1 and reach x = 1 on the last step.
    const bool periodic = which == 1 || which == 2 || which == 3;
    // A single step has no span to run over: it stands at the start.
    const float dx =
        periodic ? 1.0f / static_cast<float>(n) : (n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f);
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    float x = 0.0f;
    for (int32_t i = 0; i < n; ++i, x += dx)
    {
        float v = 0.0f;
        switch (which)
        {
            case 0:
                v = 2.0f * x - 1.0f;
                break;
            case 1:
                // Runs from -1 at x = 0 through 0 at 0.25 to 1 at 0.5, then back down.
                v = 1.0f - 2.0f * std::fabs(1.0f - 2.0f * x);
                break;
            case 2:
                v = std::sin(kTwoPi * x);
                break;
            case 3:
                v = -std::cos(kTwoPi * x);
                break;
            case 4:
                v = 2.0f * std::sqrt(x) - 1.0f;
                break;
            default:
                v = 2.0f * x * x - 1.0f;
                break;
        }
        row.values[i] = v;
    }
    // The order matters: the repeat overwrites the steps beyond the shown ones, so unselected
    // steps can be put back only after it.
    row.repeatShownSteps();
    owner.restoreUnselected();
}

void normalize(AM_StepRowOwner& owner, bool unipolar)
{
    AM_StepRow& row = owner.stepRow();
    float low = 0.0f;
    float high = 0.0f;
    findRange(row, low, high);
    // Equal values have no range to divide by and stay as they are.
    if (high > low)
    {
        // In double: steps only a few float steps apart have a centre that
        // float cannot hold, which sent the highest to 2 instead of 1.
        const double centre = (static_cast<double>(high) + low) / 2.0;
        const double range = static_cast<double>(high) - low;
        // The loop also scales unselected steps, with a range they had no part in;
        // restoreUnselected then has to take them back.
        for (int32_t i = 0; i < shownSteps(row); ++i)
        {
            const double offset = row.values[i] - centre;
            row.values[i] =
                static_cast<float>(unipolar ? offset / range + 0.5 : offset * 2.0 / range);
        }
    }
    owner.restoreUnselected();
}

void straighten(AM_StepRowOwner& owner)
{
    AM_StepRow& row = owner.stepRow();
    owner.prepareWorkbench();
    const int32_t n = row.workbenchCount;
    if (n >= 2)
    {
        // The first and last values stay and the rest are spread evenly between them: 0, 0.9, 0.3,
        // 0.6 becomes 0, 0.2, 0.4, 0.6. The test above keeps the divisor at 1 or more.
        const float step = (row.workbench[n - 1] - row.workbench[0]) / static_cast<float>(n - 1);
        float v = row.workbench[0];
        for (int32_t i = 0; i < n; ++i, v += step)
            row.workbench[i] = v;
    }
    owner.commitWorkbench();
}

void reverse(AM_StepRowOwner& owner)
{
    AM_StepRow& row = owner.stepRow();
    owner.prepareWorkbench();
    const int32_t n = row.workbenchCount;
    for (int32_t i = 0; i < n; ++i)
        row.workbench[i] = row.workbenchCopy[n - 1 - i];
    owner.commitWorkbench();
}

void soften(AM_StepRow& row)
{
    float old[AM_StepRow::kMaxSteps];
    // The averages need the neighbours as they were; working in place would carry each change on
    // into the next step.
    std::memcpy(old, row.values, sizeof old);
    // The weights add up to 1, so a flat stretch keeps its level. The first and last places of the
    // array have one neighbour and are not changed.
    for (int32_t i = 1; i < AM_StepRow::kMaxSteps - 1; ++i)
        row.values[i] = 0.6f * old[i] + 0.2f * (old[i - 1] + old[i + 1]);
}

void quantise(AM_StepRow& row, int32_t levels)
{
    const auto q = static_cast<float>(levels);
    // Rounds to a grid of 1 / levels counted from -1. With 4 levels, 0.3 gives floor(1.3 * 4 +
    // 0.5) = 5, and 5 / 4 - 1 = 0.25.
    for (float& v : row.values)
        v = std::floor((v + 1.0f) * q + 0.5f) / q - 1.0f;
}

// Brings a value into -1 .. 1 by as few whole turns of 2 as it takes: a
// value above 1 comes down to at most 1, one below -1 up to at least -1
// (so the top lifted a turn stays at the top).
float wrapUnit(float v)
{
    if (!std::isfinite(v))
        return 0.0f;
    // 1.3 needs one turn and becomes -0.7, 3.5 needs two and becomes -0.5; the clamp at the end
    // takes up rounding.
    if (v > 1.0f)
        v -= 2.0f * std::ceil((v - 1.0f) / 2.0f);
    else if (v < -1.0f)
        v += 2.0f * std::ceil((-1.0f - v) / 2.0f);
    return std::clamp(v, -1.0f, 1.0f);
}

void shiftDraw(AM_StepRowOwner& owner, int32_t p, int32_t c, float lift)
{
    AM_StepRow& row = owner.stepRow();
    owner.prepareWorkbench();
    const int32_t n = row.workbenchCount;
    if (n > 0)
    {
        // Moves the pressed step p to the cursor c. With 8 steps, p = 2 and c = 5 the offset is
        // -3, made 5 below because the remainder keeps the sign; place 5 then reads place (5 + 5)
        // % 8 = 2.
        int32_t off = (p - c) % n;
        if (off < 0)
            off += n;
        for (int32_t i = 0; i < n; ++i)
            row.workbench[i] = wrapUnit(row.workbenchCopy[(i + off) % n] + lift);
    }
    owner.commitWorkbench();
}

void warpDraw(AM_StepRowOwner& owner, int32_t p, float pv, int32_t c, float cv)
{
    AM_StepRow& row = owner.stepRow();
    owner.prepareWorkbench();
    const int32_t n = row.workbenchCount;
    // Keeps the arguments of the logarithms off 0, where the result is infinite, and off 1, where
    // it is 0 and would be a zero divisor.
    const auto clampOpen = [](double v) { return std::clamp(v, 0.0001, 0.9999); };
    const double a = clampOpen(cv / 2.0 + 0.5);
    const double b = clampOpen(pv / 2.0 + 0.5);
    // The exponent that takes the pressed value to the cursor's, both mapped to 0 .. 1. Pressed at
    // 0 and dragged to 0.5, that is 0.5 to 0.75, an exponent of about 0.415.
    const double ev = std::log(a) / std::log(b);
    const double steps = static_cast<double>(shownSteps(row));
    const double pressPhase = clampOpen(p / steps);
    const double curPhase = clampOpen(c / steps);
    // The same in time: the cursor's phase raised to et gives the pressed phase. Pressed at step 4
    // of 16 and dragged to 8, et is 2, so the middle of the row reads from a quarter of the way
    // in.
    const double et = std::log(pressPhase) / std::log(curPhase);
    AM_STD::log("warpPhase %f - %d sampels", et, n);
    const double dt = n > 1 ? 1.0 / (n - 1) : 0.0;
    double t = 0.0;
    for (int32_t i = 0; i < n; ++i, t += dt)
    {
        double pos = (n - 1) * std::pow(t, et);
        // Written as a negation so that NaN, which fails any comparison, also ends at 0 before the
        // conversion to an index.
        if (!(pos >= 0.0))
            pos = 0.0;
        if (pos >= n)
            pos = n - 1;
        const auto j = static_cast<int32_t>(pos);
        // At the last place both neighbours are the same step, so the interpolation does not read
        // past the gathered steps.
        const int32_t j1 = j + 1 < n ? j + 1 : n - 1;
        const auto v = static_cast<float>(
            row.workbenchCopy[j] + (row.workbenchCopy[j1] - row.workbenchCopy[j]) * (pos - j));
        row.workbench[i] = static_cast<float>(2.0 * std::pow((v + 1.0) / 2.0, ev) - 1.0);
    }
    owner.commitWorkbench();
}

} // namespace

// ------------------------------------------------------------------ the row

void AM_StepRow::copyToPressCopy()
{
    std::memcpy(pressCopy, values, sizeof values);
}

void AM_StepRow::clampValues()
{
    for (float& v : values)
        v = std::isnan(v) ? 0.0f : clampUnit(v);
}

// Packs the shown steps that may change into neighbouring places: with steps 1 and 4 selected they
// become places 0 and 1. It starts from pressCopy, so repeated calls during a drag do not build on
// each other's results.
void AM_StepRow::fillWorkbench()
{
    workbenchCount = 0;
    for (int32_t i = 0; i < shownSteps(*this); ++i)
    {
        if (selectionActive && selected[i] == 0)
            continue;
        workbench[workbenchCount] = workbenchCopy[workbenchCount] = pressCopy[i];
        ++workbenchCount;
    }
}

// Undoes the packing with the same test as fillWorkbench. The selection and step count must
// therefore not change between the two, or values land on other steps.
int32_t AM_StepRow::writeWorkbench()
{
    int32_t written = 0;
    for (int32_t i = 0; i < shownSteps(*this) && written < workbenchCount; ++i)
    {
        if (selectionActive && selected[i] == 0)
            continue;
        values[i] = workbench[written++];
    }
    return written;
}

void AM_StepRow::putBackUnselected()
{
    if (!selectionActive)
        return;
    // Goes through the whole array, not just the shown steps, since commands such as reset write
    // all of it.
    for (int32_t i = 0; i < kMaxSteps; ++i)
        if (selected[i] == 0)
            values[i] = pressCopy[i];
}

void AM_StepRow::repeatShownSteps()
{
    const int32_t n = shownSteps(*this);
    // With 3 shown steps, step 3 takes step 0 and step 4 takes step 1. The source index stays
    // below n, so no repeated value is read.
    for (int32_t i = n; i < kMaxSteps; ++i)
        values[i] = values[i % n];
}

// ------------------------------------------------------------- commands

namespace AM_StepCommands
{

const int32_t kStepCountTable[kStepCountTableSize] = {2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                      11, 12, 16, 24, 32, 48, 64, 96, 128};
const int32_t kQuantiseLevels[6] = {4, 6, 8, 12, 16, 24};
// The order is fixed by shape: a name's index is added to kShapeFirst here and arrives there as
// the case number.
const char kShapeNames[][32] = {"Ramp", "Triangle", "Sine", "Cosine", "Root", "Quadric", ""};
const char kAltDrawNames[][32] = {"Erase", "Scale", "Shift", "Warp", "Fine", ""};
const char kSelectionNames[][32] = {
    "Deselect",         "Invert",           "Shift Left",       "Shift Right",
    "Select every 2nd", "Select every 3rd", "Select every 4th", ""};
// Entry i is the text for kStepCountTable[i], so the two tables have to be changed together.
const char kStepCountNames[kStepCountTableSize][32] = {"2",  "3",  "4",  "5",  "6",  "7",
                                                       "8",  "9",  "10", "11", "12", "16",
                                                       "24", "32", "48", "64", "96", "128"};

// Matches the whole text, case included, first among the fixed commands and then among the shapes.
// 0 means no command.
int32_t commandForText(const char* text)
{
    struct Entry
    {
        const char* text;
        int32_t command;
    };
    static const Entry kMain[] = {
        {"Copy", kCopy},
        {"Paste", kPaste},
        {"Randomize", kRandomize},
        {"Soften", kSoften},
        {"Normalize", kNormalize},
        {"Straighten", kStraighten},
        {"Reset", kReset},
        {"Reverse", kReverse},
        {"Invert", kInvert},
        {"Make Unipolar", kMakeUnipolar},
        {"Spectralize", kSpectralize},
        {"Quantise 4", 20},
        {"Quantise 6", 21},
        {"Quantise 8", 22},
        {"Quantise 12", 23},
        {"Quantise 16", 24},
        {"Quantise 24", 25},
    };
    if (!text)
        return 0;
    for (const Entry& entry : kMain)
        if (std::strcmp(entry.text, text) == 0)
            return entry.command;
    for (int32_t i = 0; kShapeNames[i][0] != '\0'; ++i)
        if (std::strcmp(kShapeNames[i], text) == 0)
            return kShapeFirst + i;
    return 0;
}

// The command itself; runValueCommand keeps its result within range.
static bool runRowCommand(AM_StepRowOwner& owner, int32_t command)
{
    AM_StepRow& row = owner.stepRow();
    switch (command)
    {
        case kCopy:
            // Places beyond the shown steps are stored as 0, and a paste writes those zeros as
            // well. Copying leaves the row as it was, hence the false.
            for (int32_t i = 0; i < AM_StepRow::kMaxSteps; ++i)
                g_clipboard[i] = i < shownSteps(row) ? row.values[i] : 0.0f;
            g_clipboardFilled = true;
            return false;
        case kPaste:
            if (!g_clipboardFilled)
                return false;
            std::memcpy(row.values, g_clipboard, sizeof g_clipboard);
            return true;
        case kRandomize:
            for (float& v : row.values)
                v = clampUnit(v + AM_processNoise() - 0.5f);
            owner.restoreUnselected();
            return true;
        case kSoften:
            soften(row);
            owner.restoreUnselected();
            return true;
        case kNormalize:
        case kMakeUnipolar:
            normalize(owner, command == kMakeUnipolar);
            return true;
        case kStraighten:
            if (row.stepCount < 2)
                return false;
            straighten(owner);
            return true;
        case kReset:
            std::fill(std::begin(row.values), std::end(row.values), 0.0f);
            owner.restoreUnselected();
            return true;
        case kReverse:
            reverse(owner);
            return true;
        case kInvert:
            for (float& v : row.values)
                v = -v;
            owner.restoreUnselected();
            return true;
        default:
            break;
    }
    if (command >= kQuantiseFirst && command <= kQuantiseLast)
    {
        quantise(row, kQuantiseLevels[command - kQuantiseFirst]);
        return true;
    }
    if (command >= kShapeFirst && command <= kShapeLast)
    {
        shape(owner, command - kShapeFirst);
        return true;
    }
    return false;
}

// Returns whether the row was changed: false after a copy, a paste from an empty clipboard,
// straightening a single step, or an unknown command.
bool runValueCommand(AM_StepRowOwner& owner, int32_t command)
{
    // A shape summed in float steps (Quadric over 127 steps ends at
    // 1.00001) and a normalised row can end a rounding beyond -1 .. 1; the
    // block goes to the module within its range.
    const bool changed = runRowCommand(owner, command);
    if (changed)
        owner.stepRow().clampValues();
    return changed;
}

// Takes the first 64 steps as the strengths of 64 sine partials and replaces the row with their
// sum, step k giving k + 1 cycles over the whole row. The sum is built in a separate buffer
// because the values are still being read as strengths.
void spectralize(AM_StepRowOwner& owner)
{
    AM_StepRow& row = owner.stepRow();
    constexpr int32_t kSize = AM_StepRow::kMaxSteps;
    double buffer[kSize] = {};
    row.stepCount = kSize;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    for (int32_t k = 0; k < 64; ++k)
    {
        // Any uniform phase of 0 .. 127 serves; the shared generator gives
        // one.
        const auto r = static_cast<int32_t>(AM_processNoise() * 128.0f) % kSize;
        const double phase = kTwoPi * r / kSize;
        for (int32_t i = 0; i < kSize; ++i)
            buffer[i] += row.values[k] * std::sin(kTwoPi * (k + 1) * i / kSize + phase);
    }
    double peak = 0.0;
    for (double v : buffer)
        peak = std::max(peak, std::fabs(v));
    // The sum is scaled so that its largest swing is 1; a peak of 0.001 or less is left unscaled,
    // which avoids dividing by 0 and blowing up a nearly empty row.
    for (int32_t i = 0; i < kSize; ++i)
        row.values[i] = static_cast<float>(peak > 0.001 ? buffer[i] / peak : buffer[i]);
    owner.restoreUnselected();
}

int32_t altDrawMode()
{
    return g_altDrawMode;
}

void setAltDrawMode(int32_t mode)
{
    // The range matches the five modes of runAltDraw, so 7 is stored as 4.
    g_altDrawMode = std::clamp(mode, 0, 4);
}

bool clipboardFilled()
{
    return g_clipboardFilled;
}

void resetClipboard()
{
    g_clipboardFilled = false;
    std::fill(std::begin(g_clipboard), std::end(g_clipboard), 0.0f);
}

void runAltDraw(AM_StepRowOwner& owner, int32_t pressStep, float pressValue, int32_t curStep,
                float curValue, int32_t low, int32_t high)
{
    AM_StepRow& row = owner.stepRow();
    const float lift = curValue - pressValue;
    switch (g_altDrawMode)
    {
        case 0:
            // The step range is cut to the array, so a drag beyond either end writes nothing
            // outside it.
            for (int32_t i = std::max(low, 0); i <= std::min(high, AM_StepRow::kMaxSteps - 1); ++i)
                row.values[i] = 0.0f;
            return;
        case 1:
            for (int32_t i = 0; i < shownSteps(row); ++i)
                row.values[i] = row.pressCopy[i] * (1.0f + lift);
            return;
        case 2:
            shiftDraw(owner, pressStep, curStep, lift);
            return;
        case 3:
            warpDraw(owner, pressStep, pressValue, curStep, curValue);
            return;
        default:
            for (int32_t i = 0; i < shownSteps(row); ++i)
                row.values[i] = std::trunc(row.pressCopy[i] * 100.0f + lift) * 0.01f;
            return;
    }
}

} // namespace AM_StepCommands
