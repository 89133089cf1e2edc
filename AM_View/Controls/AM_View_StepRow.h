// The row of step values a step editor reshapes, and the value commands of
// its context menu (shapes, transforms, quantising, the clipboard, the
// alt-draw transforms), kept apart from the control so that they can run
// over a bare row as well.
//
// Thread: user interface (the clipboard and the alt-draw mode are shared by
// every step editor of the process without a lock).
#pragma once

#include <cstdint>

// The step values with their press copy, selection and workbench.
struct AM_StepRow
{
    static constexpr int32_t kMaxSteps = 128;

    float values[kMaxSteps] = {};
    // The values as they stood when the current gesture or command began.
    float pressCopy[kMaxSteps] = {};
    uint32_t selected[kMaxSteps] = {};
    bool selectionActive = false;
    // 1 .. kMaxSteps.
    int32_t stepCount = 16;
    float workbench[kMaxSteps] = {};
    float workbenchCopy[kMaxSteps] = {};
    int32_t workbenchCount = 0;

    void copyToPressCopy();
    void clampValues();
    // The workbench over the press copy: the selected steps below the step
    // count while a selection is active, else the first step-count steps.
    void fillWorkbench();
    // Writes the workbench back to the steps it was taken from; answers how
    // many were written.
    int32_t writeWorkbench();
    // With a selection active, every unselected step takes back its press
    // copy value.
    void putBackUnselected();
    // The steps from the step count on repeat the first step-count steps.
    void repeatShownSteps();
};

// What a row command needs of its owner: the workbench operations, which a
// control may refine.
class AM_StepRowOwner
{
public:
    virtual ~AM_StepRowOwner() = default;
    virtual AM_StepRow& stepRow() = 0;
    virtual void prepareWorkbench() = 0;
    virtual void commitWorkbench() = 0;
    virtual void restoreUnselected() = 0;
};

// A row of its own with the plain workbench operations (no control).
class AM_PlainStepRow : public AM_StepRowOwner
{
public:
    AM_StepRow& stepRow() override { return row; }
    void prepareWorkbench() override { row.fillWorkbench(); }
    void commitWorkbench() override { row.writeWorkbench(); }
    void restoreUnselected() override { row.putBackUnselected(); }

    AM_StepRow row;
};

namespace AM_StepCommands
{
// Command numbers of the step menu (the high half of a command word whose
// low half is 5).
enum : int32_t
{
    kCopy = 1,
    kPaste = 2,
    kRandomize = 10,
    kSoften = 11,
    kNormalize = 12,
    kStraighten = 13,
    kReset = 14,
    kReverse = 15,
    kInvert = 16,
    kMakeUnipolar = 17,
    kQuantiseFirst = 20,
    kQuantiseLast = 25,
    kShapeFirst = 50, // Ramp, Triangle, Sine, Cosine, Root, Quadric
    kShapeLast = 55,
    kSpectralize = 56,
    kAltDrawFirst = 60, // Erase, Scale, Shift, Warp, Fine
    kAltDrawLast = 64,
    kDeselect = 70,
    kInvertSelection = 71,
    kShiftLeft = 72,
    kShiftRight = 73,
    kSelectEvery2nd = 74,
    kSelectEvery4th = 76,
    kStepCountFirst = 100,
    kStepCountLast = 117,
};

constexpr int32_t kStepCountTableSize = 18;
// The step counts a table index 0 .. 17 stands for.
extern const int32_t kStepCountTable[kStepCountTableSize];
// The divisions per unit of the commands "Quantise 4" .. "Quantise 24".
extern const int32_t kQuantiseLevels[6];
// The names of the shape, alt-draw and selection lists (each ended by an
// empty name) and of the step-count list.
extern const char kShapeNames[][32];
extern const char kAltDrawNames[][32];
extern const char kSelectionNames[][32];
extern const char kStepCountNames[kStepCountTableSize][32];

// The command of a menu text of the main menu or the shape list ("Quantise
// 4", "Ramp", ...): 0 when there is none.
int32_t commandForText(const char* text);

// Runs a value command (copy, paste, the transforms, quantising, shapes)
// on the owner's row, whose press copy already holds the values; the
// values end within -1 .. 1. Answers true when the command changed the row
// and the block is to be sent; false for Copy and for numbers that are no
// value command.
bool runValueCommand(AM_StepRowOwner& owner, int32_t command);
// Spectralize: the first 64 values as harmonic amplitudes; the step count
// becomes 128.
void spectralize(AM_StepRowOwner& owner);

// The process-wide alt-draw mode (0 Erase, 1 Scale, 2 Shift, 3 Warp, 4
// Fine) and the step clipboard.
int32_t altDrawMode();
void setAltDrawMode(int32_t mode);
bool clipboardFilled();
// Empties the clipboard (tests start from a fresh process state).
void resetClipboard();

// The alt-draw transform of the current mode, for a drag from (press step,
// press value) to (cur step, cur value) over low .. high.
void runAltDraw(AM_StepRowOwner& owner, int32_t pressStep, float pressValue, int32_t curStep,
                float curValue, int32_t low, int32_t high);
} // namespace AM_StepCommands
