// The core module's parameter definitions: the local numbering of the core
// parameters for given metaparameter, target-slot and matrix-slot counts, and
// the static templates and value names of the fixed core parameters.
//
// Thread: the tables are built on first use (thread-safe statics) and are
// read-only afterwards.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstdint>

namespace AM_Core
{

// The fixed core parameters, in table order.
enum Fixed : int32_t
{
    kSwingBase,
    kSwing,
    kSwingLight,
    kSwingTrigger,
    kSelectModule,
    kPatchFormat,
    kPatchCompression,
    kPatchNamed,
    kPatchProject,
    kPatchFolder,
    kPatchFileName,
    kGuiFileName,
    kGuiScale,
    kMetaAuthor,
    kMetaDescription,
    kMetaUsage,
    kChannelLayout,
    kSurroundOptions,
    kLevels,
    kMidiActivity,
    kChannelMeter,
    kRevision,
    kLedColour,
    kPage,
    kMidiLearn,
    kMidiType,
    kMidiLearnCommand,
    kDisplayPages,
    kSlice,
    kGuiOpens,
    kInputVU,
    kInputPeak,
    kOutputVU,
    kOutputPeak,
    kMidiAParam,
    kMidiPParam,
    kUpdateComplex,
    kCpuLoad,
    kMetaCategories,
    kMetaFeatures,
    kMetaCharacter,
    kDoNotSaveInstance,
    kOutdated,
    kDisplayFolder,
    kPluginApi,
    kArchitecture,
    kControlA,
    kControlB,
    kMetaBank,
    kFixedCount
};

constexpr int32_t kMaxMetaParameters = 8;
constexpr int32_t kMaxMetaTargets = 64;
constexpr int32_t kMatrixParts = 5;
constexpr int32_t kTargetParts = 3;
constexpr int32_t kBuildNumber = 12185;
// What the "Arch" parameter names: this build's platform.
inline constexpr const char* kArchitectureName = "Linux x64";

// Where each group of core parameters begins in the core module's local
// numbering.
struct Layout
{
    int32_t metas = 0;
    int32_t slots = 0;
    int32_t matrix = 0;

    int32_t firstTarget() const { return metas; }
    int32_t firstUsage() const { return metas + kTargetParts * metas * slots; }
    int32_t firstMatrix() const { return firstUsage() + 2; }
    int32_t firstFixed() const { return firstMatrix() + kMatrixParts * matrix; }
    int32_t count() const { return firstFixed() + kFixedCount; }
};

// The eight metaparameter descriptors "X_1" to "Y_4".
const ParamInfo* metaTemplates();
// "ModU1" and "ModU2".
const ParamInfo* usageTemplates();
// The 49 fixed descriptors, indexed by Fixed.
const ParamInfo* fixedTemplates();
// The templates of the three parts of a target slot (target, positive
// depth, negative depth) and of the five parts of a matrix slot; the names
// are filled in per slot.
const ParamInfo* targetTemplates();
const ParamInfo* matrixTemplates();

// The static value names of a fixed parameter and their number; 0 for a
// parameter without a static list ("API", "CtrlA" and "CtrlB" have lists of
// the manager's own).
int32_t fixedValueNames(int32_t fixed, const AM_String32** names);

// The level code of one level: 0 below 0 (and for NaN), 1 when below
// 0.001, else 2 to 15.
uint8_t levelCode(float level);

} // namespace AM_Core
