// The core module "PCore: Core": its parameter definitions, their storage,
// value strings and data, and the side effects of changing them.
#include "AudioModulesFrame/framework/AM_CoreModule.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_HostRules.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"

#include <cmath>
#include <cstring>

namespace
{

namespace T = AM_ParamType;

// Plain constant data for one fixed parameter, turned into a ParamInfo by fixedTemplates. A row's
// position is its fixed number, so the rows must stay in the order of the AM_Core constants used
// in the switches below.
struct FixedRow
{
    const char* shortName;
    const char* longName;
    uint32_t type;
    float minValue;
    float maxValue;
    float defaultValue;
    // Raw flag bits, handed unchanged to withFlags.
    uint32_t flags;
};

// The fixed core parameters; data blocks give their size as maximum.
const FixedRow kFixedRows[AM_Core::kFixedCount] = {
    {"SBase", "SwingBase", T::kInteger, 0, 23, 4, 0},
    {"Swing", "Swing", T::kFloat, 0, 100, 0, 0x3},
    {"SLite", "Swing Light", T::kMeter, 0, 1, 0, 0},
    {"STrig", "SwingTrigger", T::kInteger, 0, 1, 1, 0x1000000},
    {"SelMod", "SelectModule", T::kInteger, 0, 1000, 0, 0x1000100},
    {"PForm", "PatchFormat", T::kInteger, 0, 2, 1, 0x21000100},
    {"PComp", "PatchCompression", T::kInteger, 0, 1, 0, 0x21000100},
    {"PName", "PatchNamed", T::kInteger, 0, 1, 1, 0x1000100},
    {"PProj", "PatchProj", T::kInteger, 0, 1000, 0, 0x1008000},
    {"PFold", "PatchFolder", T::kTextBlock, 0, 256, 0, 0x8000000},
    {"PFile", "PatchFileName", T::kTextBlock, 0, 64, 0, 0x8000080},
    {"GFile", "GUI FileName", T::kTextBlock, 0, 64, 0, 0x28008000},
    {"GScale", "GUI Scale", T::kInteger, -3, 10, 0, 0x21008000},
    {"MetaA", "MetaA", T::kTextBlock, 0, 128, 0, 0x100},
    {"MetaD", "MetaD", T::kTextBlock, 0, 512, 0, 0x100},
    {"MetaH", "MetaH", T::kTextBlock, 0, 512, 0, 0x100},
    {"ChLay", "Channel Layout", T::kInteger, 0, 8, 0, 0x1008000},
    {"SurrO", "Surround Options", T::kInteger, 0, 2, 1, 0x1008000},
    {"Levels", "Levels", T::kDataBlock, 0, 16, 0, 0x400},
    {"MidiLed", "Midi Activity", T::kMeter, 0, 1, 0, 0},
    {"ChanMet", "ChanMet", T::kMeter, 0, 9, 0, 0},
    {"Rev", "Revision", T::kInteger, 12185, 12185, 12185, 0},
    {"LED", "LED Colour", T::kFloat, 0, 1, 0, 0x1000001},
    {"PAGE", "PAGE", T::kInteger, 0, 128, 0, 0x1008080},
    {"MidiL", "MIDI Learn", T::kInteger, 0, 7, 1, 0x1000100},
    {"MidiT", "MIDI Type", T::kInteger, 0, 3, 2, 0x1000100},
    {"MidiC", "MIDI Learn Cmd", T::kDataBlock, 0, 8, 0, 0x1001180},
    {"PagesOn", "Display PAGES", T::kInteger, 0, 1, 0, 0x1008000},
    {"Slice", "Slice", T::kDataBlock, 0, 4, 0, 0x8008000},
    {"UI_op", "GUI opens", T::kInteger, 0, 100, 0, 0x1009000},
    {"inVU", "input VU", T::kMeter, -100, 6, 0, 0},
    {"inPeak", "input Peak", T::kMeter, -100, 6, 0, 0},
    {"outVU", "output VU", T::kMeter, -100, 6, 0, 0},
    {"outPeak", "output Peak", T::kMeter, -100, 6, 0, 0},
    {"MidiA", "Midi A param", T::kTextBlock, 0, 256, 0, 0},
    {"MidiP", "Midi P param", T::kTextBlock, 0, 128, 0, 0},
    {"updCplx", "update complex", T::kDataBlock, 0, sizeof(AM_ComplexUpdates), 0, 0x100},
    {"CPU", "CPU Load", T::kMeter, 0, 100, 0, 0},
    {"MetaCat", "MetaCatebories", T::kTextBlock, 0, 512, 0, 0x100},
    {"MetaF", "MetaFeatures", T::kTextBlock, 0, 512, 0, 0x100},
    {"MetaCha", "MetaCharacter", T::kTextBlock, 0, 512, 0, 0x100},
    {"0Instnc", "Do Not Save Instance", T::kInteger, 0, 1, 0, 0x1000100},
    {"outDtd", "outDated", T::kMeter, 0, 1, 0, 0},
    {"DFold", "Display Folder", T::kTextBlock, 0, 256, 0, 0x8000000},
    {"API", "Plugin API", T::kInteger, 0, 0, 0, 0x100},
    {"Arch", "Architecture", T::kInteger, 0, 0, 0, 0x100},
    {"CtrlA", "Control A", T::kInteger, 0, 128, 2, 0x1008080},
    {"CtrlB", "Control B", T::kInteger, 0, 128, 11, 0x1008080},
    {"MetaB", "MetaBank", T::kTextBlock, 0, 128, 0, 0x100},
};

// The parameter's value is the index into this list: SBase runs from 0 to 23 for these 24 names,
// and its default 4 is "1/4". Changing the order would change the meaning of stored values.
const AM_String32 kSwingBaseNames[] = {
    "1/64",     "1/32",    "1/16",    "1/8",     "1/4",       "1/2",      "1/1",      "1/32 dot",
    "1/16 dot", "1/8 dot", "1/4 dot", "1/2 dot", "1/16 trip", "1/8 trip", "1/4 trip", "1/2 trip",
    "1/1 trip", "2/1",     "3/1",     "4/1",     "5/1",       "6/1",      "7/1",      "8/1"};
const AM_String32 kPatchFormatNames[] = {"native", "qxp", "qxp extended"};
const AM_String32 kPatchCompressionNames[] = {"all modules", "active only"};
// Nine names for the values 0 to 8. coreParameterInfo relies on the order: it sets the default to
// 2, "stereo 1+2", for some hosts and leaves just entry 0 on narrow buses.
const AM_String32 kChannelLayoutNames[] = {"auto/surround", "multichannel",    "stereo 1+2",
                                           "stereo 3+4",    "stereo 5+6",      "stereo 7+8",
                                           "mono",          "stereo-surround", "mono-surround"};
// The default 1 selects "no lfe". On buses with fewer than three channels coreParameterInfo limits
// the value to 0, "all channels".
const AM_String32 kSurroundNames[] = {"all channels", "no lfe", "dry c + lfe"};
// Eight names for the values 0 to 7, with 1, "normal", as the default.
const AM_String32 kMidiLearnNames[] = {"none",    "normal",   "integer",  "fine",
                                       "octaves", "semitone", "selected", "fineSelected"};

// The count comes from the array's own type, so it follows the list when names are added. A caller
// that needs only the count may pass null.
template <size_t N>
int32_t listOf(const AM_String32 (&list)[N], const AM_String32** names)
{
    if (names)
        *names = list;
    return static_cast<int32_t>(N);
}

} // namespace

// --------------------------------------------------------- definitions

namespace AM_Core
{

// The table is built on the first call, and the language makes that initialisation happen once
// even if threads race for it. The rows are static, so pointers to them stay valid, and
// coreParameterInfo hands them out directly.
const ParamInfo* metaTemplates()
{
    static const ParamInfo* table = []
    {
        static ParamInfo made[kMaxMetaParameters];
        const char* shortNames[kMaxMetaParameters] = {"X_1", "Y_1", "X_2", "Y_2",
                                                      "X_3", "Y_3", "X_4", "Y_4"};
        const char* longNames[kMaxMetaParameters] = {"X1", "Y1", "X2", "Y2",
                                                     "X3", "Y3", "X4", "Y4"};
        // Rows alternate X and Y, two for each pad, and coreParameterInfo counts on the same
        // pairing when it names the targets.
        for (int32_t g = 0; g < kMaxMetaParameters; ++g)
            made[g] = AM_paramRow(shortNames[g], longNames[g], T::kMeta, -100, 100, 0)
                          .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kSmoothed |
                                     AM_ParamFlag::kPublished);
        return made;
    }();
    return table;
}

// Unlike the target and matrix rows, these two are complete as they stand and are handed out
// without a copy.
const ParamInfo* usageTemplates()
{
    static const ParamInfo made[2] = {AM_paramRow("ModU1", "Mod usage1", T::kMeter, 1, 2, 1),
                                      AM_paramRow("ModU2", "Mod usage2", T::kMeter, 1, 2, 1)};
    return made;
}

// Converts kFixedRows once, on first use. The result is only a starting point: coreParameterInfo
// copies a row and may then narrow its range or change its default.
const ParamInfo* fixedTemplates()
{
    static const ParamInfo* table = []
    {
        static ParamInfo made[kFixedCount];
        for (int32_t i = 0; i < kFixedCount; ++i)
        {
            const FixedRow& row = kFixedRows[i];
            made[i] = AM_paramRow(row.shortName, row.longName, row.type, row.minValue, row.maxValue,
                                  row.defaultValue)
                          .withFlags(row.flags);
        }
        return made;
    }();
    return table;
}

// One row for each part of a target slot: the reference, then the positive and the negative depth.
// The names here are placeholders, replaced with numbered ones for each slot, and -1 in the
// reference means no target.
const ParamInfo* targetTemplates()
{
    static const ParamInfo made[kTargetParts] = {
        AM_paramRow("MT", "Target", T::kReference, -1, 0, -1)
            .withFlags(AM_ParamFlag::kAlwaysSet | AM_ParamFlag::kMatrixSlot),
        AM_paramRow("ML", "Positive", T::kFloat, -100, 100, 50)
            .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kAlwaysSet |
                       AM_ParamFlag::kNotLearnable),
        AM_paramRow("MR", "Negative", T::kFloat, -100, 100, -50)
            .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kAlwaysSet |
                       AM_ParamFlag::kNotLearnable)};
    return made;
}

// One row for each part of a matrix slot, in the order target, source, depth, via source, via
// depth. coreParameterInfo and coreParameterPointer both pick the part by its remainder, so this
// order must match theirs.
const ParamInfo* matrixTemplates()
{
    static const ParamInfo made[kMatrixParts] = {
        AM_paramRow("MMT", "Target", T::kReference, -1, 0, -1)
            .withFlags(AM_ParamFlag::kAlwaysSet | AM_ParamFlag::kMatrixSlot),
        AM_paramRow("MMS", "Source", T::kInteger, 0, 0, 0)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kModSource),
        AM_paramRow("MMD", "Depth", T::kFloat, -100, 100, 0)
            .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kSmoothed |
                       AM_ParamFlag::kPublished),
        AM_paramRow("MMVS", "ViaSrc", T::kInteger, 0, 0, 0)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kModSource),
        AM_paramRow("MMVD", "Via", T::kFloat, -100, 100, 0)
            .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kSmoothed |
                       AM_ParamFlag::kPublished)};
    return made;
}

// Fixed parameters without a constant list give 0 and leave names untouched. Lists that belong to
// the instance, such as the controller names, are handled in getValueNames before it falls back to
// this function.
int32_t fixedValueNames(int32_t fixed, const AM_String32** names)
{
    switch (fixed)
    {
        case kSwingBase:
            return listOf(kSwingBaseNames, names);
        case kPatchFormat:
            return listOf(kPatchFormatNames, names);
        case kPatchCompression:
            return listOf(kPatchCompressionNames, names);
        case kChannelLayout:
            return listOf(kChannelLayoutNames, names);
        case kSurroundOptions:
            return listOf(kSurroundNames, names);
        case kMidiLearn:
            return listOf(kMidiLearnNames, names);
        default:
            return 0;
    }
}

// Squeezes a level into four bits so that levelBytes can put two in one byte. 0 stands for no
// valid level, 1 for near silence, and 2 to 15 for the audible range.
uint8_t levelCode(float level)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0.
    if (!(level >= 0.0f))
        return 0;
    const float capped = level < 1.0f ? level : 1.0f;
    if (capped < 0.001f)
        return 1;
    // A level of 0.5 gives 6.5, cut to 6, plus 2 = 8. Full level gives 13 + 2 = 15, the largest
    // value four bits can hold, which is why the level is capped at 1 first.
    return static_cast<uint8_t>(static_cast<int32_t>(capped * 13.0f) + 2);
}

} // namespace AM_Core

// ------------------------------------------------- the manager's face

ParamInfo* AM_ParaMan::coreParameterInfo(int32_t local)
{
    // Local indices run through metas, targets, usage, matrix and fixed parameters in that order,
    // and the tests below rely on it. Many results share descriptorBuffer, so a caller must copy
    // what it needs before asking for another parameter.
    if (local < 0 || local >= layout.count())
        return nullptr;
    if (local < layout.metas)
        return const_cast<ParamInfo*>(&AM_Core::metaTemplates()[local]);
    if (local < layout.firstUsage())
    {
        // The slots of one axis lie together, each with its three parts. With four slots per axis,
        // n = 17 gives g = 17 / 12 = 1, s = 5 % 4 + 1 = 2 and part 2, which is named "MR22" and
        // "XY1 Down2".
        const int32_t n = local - layout.firstTarget();
        const int32_t g = n / (AM_Core::kTargetParts * layout.slots);
        const int32_t s = (n / AM_Core::kTargetParts) % layout.slots + 1;
        const int32_t part = n % AM_Core::kTargetParts;
        // Two neighbouring axes form one pad: g 0 and 1 are pad 1, g 2 and 3 are pad 2. The even
        // one is X.
        const int32_t pad = g / 2 + 1;
        const bool xAxis = g % 2 == 0;
        // Works on a copy, so the shared template keeps its placeholder names for the next slot.
        descriptorBuffer = AM_Core::targetTemplates()[part];
        char shortName[16];
        char longName[64];
        static const char* const partNames[2][3] = {{"TargetY", "Up", "Down"},
                                                    {"TargetX", "Right", "Left"}};
        static const char* const prefixes[3] = {"MT", "ML", "MR"};
        AM_STD::sprintv(shortName, "%s%d%d", prefixes[part], g + 1, s);
        AM_STD::sprintv(longName, "XY%d %s%d", pad, partNames[xAxis ? 1 : 0][part], s);
        descriptorBuffer.setNames(shortName, longName);
        descriptorBuffer.localIndex = local;
        descriptorBuffer.ParamID = static_cast<uint32_t>(local);
        return &descriptorBuffer;
    }
    if (local < layout.firstMatrix())
        return const_cast<ParamInfo*>(&AM_Core::usageTemplates()[local - layout.firstUsage()]);
    if (local < layout.firstFixed())
    {
        // Five parts make a slot, and slots are numbered from 1 in the names. n = 13 gives k = 3
        // and part 3, so the short name is "MMVS3".
        const int32_t n = local - layout.firstMatrix();
        const int32_t k = n / AM_Core::kMatrixParts + 1;
        const int32_t part = n % AM_Core::kMatrixParts;
        static const char* const shortNames[AM_Core::kMatrixParts] = {"MMT%d", "MMS%d", "MMD%d",
                                                                      "MMVS%d", "MMVD%d"};
        static const char* const longNames[AM_Core::kMatrixParts] = {
            "Matrix%d Target", "Matrix%d Source", "Matrix%d Depth", "Matrix%d ViaSrc",
            "Matrix%d Via"};
        descriptorBuffer = AM_Core::matrixTemplates()[part];
        char shortName[16];
        char longName[64];
        AM_STD::sprintv(shortName, shortNames[part], k);
        AM_STD::sprintv(longName, longNames[part], k);
        descriptorBuffer.setNames(shortName, longName);
        // The two source parts also carry the short name of the depth that belongs to them: "MMS3"
        // gets "MMD3" and "MMVS3" gets "MMVD3". It lies inside longName at kPairedNameOffset, so
        // it is written after setNames has filled in the visible name.
        if (part == 1 || part == 3)
        {
            char paired[8];
            AM_STD::sprintv(paired, part == 1 ? "MMD%d" : "MMVD%d", k);
            std::memcpy(descriptorBuffer.longName + ParamInfo::kPairedNameOffset, paired,
                        sizeof paired);
        }
        descriptorBuffer.localIndex = local;
        descriptorBuffer.ParamID = static_cast<uint32_t>(local);
        return &descriptorBuffer;
    }
    const int32_t fixed = local - layout.firstFixed();
    // The copy lets the range and default depend on the bus and the host while the shared table
    // stays as it was built.
    descriptorBuffer = AM_Core::fixedTemplates()[fixed];
    descriptorBuffer.ParamID = static_cast<uint32_t>(local);
    if (fixed == AM_Core::kChannelLayout || fixed == AM_Core::kSurroundOptions)
    {
        // With one or two channels there is no surround choice to make, so the range shrinks to
        // the first entry of the list. Without a manager the full range stays.
        if (manager && manager->getChannelsPerBus() < 3)
        {
            descriptorBuffer.maxValue = 0.0f;
            descriptorBuffer.defaultValue = 0.0f;
        }
        else if (fixed == AM_Core::kChannelLayout && manager &&
                 AM_HostRules::applies(AM_HostRules::Rule::StereoPairLayout,
                                       manager->getHostName()))
        {
            // Index 2 in kChannelLayoutNames is "stereo 1+2". The user can still pick another
            // layout, as the range isn't changed.
            descriptorBuffer.defaultValue = 2.0f;
        }
    }
    return &descriptorBuffer;
}

ParamInfo* AM_ParaMan::getParameterInfo(int32_t localIndex)
{
    return coreParameterInfo(localIndex);
}

// Takes a local index and answers for the fixed parameters alone; anything before them or past the
// last gives 0. Names can be null when just the count is wanted.
int32_t AM_ParaMan::getValueNames(int32_t localIndex, const AM_String32** names)
{
    const int32_t fixed = localIndex - layout.firstFixed();
    if (localIndex < layout.firstFixed() || fixed >= AM_Core::kFixedCount)
        return 0;
    switch (fixed)
    {
        // The API and the architecture each show a single text held by this instance, so their
        // list has one entry, fitting their range of 0 to 0.
        case AM_Core::kPluginApi:
            if (names)
                *names = apiName;
            return 1;
        case AM_Core::kArchitecture:
            if (names)
                *names = architectureName;
            return 1;
        case AM_Core::kControlA:
        case AM_Core::kControlB:
            if (names)
                *names = controllerNames.data();
            return static_cast<int32_t>(controllerNames.size());
        default:
            return AM_Core::fixedValueNames(fixed, names);
    }
}

// Takes an index into the whole parameter table, unlike getValueNames, which takes a module's
// local index. It finds the owning module and passes on the parameter's localIndex.
int32_t AM_ParaMan::getParameterComplex(int32_t id, const AM_String32** list)
{
    if (!header || !table || id < 0 || id >= header->count)
        return 0;
    const ParamInfo& info = table[id];
    // Modulation source selectors share the manager's source lists whichever module owns them. One
    // whose maximum exceeds sourceCount falls through to its module's own names.
    if ((info.flags & AM_ParamFlag::kModSource) && info.maxValue <= sourceCount)
    {
        const bool reduced = (info.flags & AM_ParamFlag::kReducedSources) != 0;
        const int32_t available = reduced ? reducedCount : sourceCount;
        // A maximum of 20 means 21 choices, counting 0, but never more than the chosen list holds.
        // With just 16 names available the result is 16.
        int32_t count = AM_Relaxed::toInt(info.maxValue) + 1;
        count = count < available ? count : available;
        if (list)
            *list = reduced ? reducedNameList : sourceNameList;
        return count > 0 ? count : 0;
    }
    AM_AudioObject* module = moduleOf(info.moduleIndex);
    // The core's own parameters are asked for names whatever their type. Other modules are asked
    // only for integer parameters.
    if (module == this)
        return getValueNames(info.localIndex, list);
    if (module && info.type == AM_ParamType::kInteger)
        return module->getValueNames(info.localIndex, list);
    return 0;
}

// Gives the address where a core parameter's value lives, or null when it has no plain storage or
// its owner isn't there yet. The pointed-to type varies between int, float and text, so the caller
// must go by the parameter's description.
void* AM_ParaMan::coreParameterPointer(int32_t local)
{
    if (local < 0 || local >= layout.count())
        return nullptr;
    if (local < layout.metas)
        return &metaValues[local];
    AM_ProcessContext* context = manager ? manager->getProcessContext() : nullptr;
    if (local < layout.firstUsage())
    {
        const int32_t n = local - layout.firstTarget();
        const int32_t slot = n / AM_Core::kTargetParts;
        const int32_t part = n % AM_Core::kTargetParts;
        // Part 0, the target reference, has no address here: it has to be checked before it is
        // stored, which metaTargetChanged does. The depths can be written directly, once the
        // target records exist.
        if (part == 0 || !header || !header->targets)
            return nullptr;
        AM_MetaTargetRecord& record = header->targets[slot];
        return part == 1 ? &record.positiveDepth : &record.negativeDepth;
    }
    if (local < layout.firstMatrix())
        return context ? &context->modUsage[local - layout.firstUsage()] : nullptr;
    if (local < layout.firstFixed())
    {
        const int32_t n = local - layout.firstMatrix();
        const uint32_t k = static_cast<uint32_t>(n / AM_Core::kMatrixParts);
        const int32_t part = n % AM_Core::kMatrixParts;
        // The context may hold fewer slots than the layout describes, so k is checked against its
        // real count before a slot is addressed.
        if (!context || !context->matrixSlots || k >= context->matrixSlotCount)
            return nullptr;
        AM_MatrixSlot& slot = context->matrixSlots[k];
        // These addresses lie in the slots that the audio side reads when it applies the matrix.
        // Part 0 gives null because a new target must pass through matrixTargetChanged.
        switch (part)
        {
            case 1:
                return &slot.source;
            case 2:
                return &slot.depth;
            case 3:
                return &slot.viaSource;
            case 4:
                return &slot.viaDepth;
            default:
                return nullptr;
        }
    }
    return fixedParameterPointer(local - layout.firstFixed());
}

// Scalars give the address of a member, texts and data blocks the array itself. The meters belong
// to the manager and are null without one.
void* AM_ParaMan::fixedParameterPointer(int32_t fixed)
{
    switch (fixed)
    {
        case AM_Core::kSwingBase:
            return &contextFields.swingBase;
        case AM_Core::kSwing:
            return &contextFields.swing;
        case AM_Core::kSwingLight:
            return &contextFields.swingLight;
        case AM_Core::kSwingTrigger:
            return &contextFields.swingTrigger;
        case AM_Core::kSelectModule:
            return &selectedModule;
        case AM_Core::kPatchFormat:
            return &patchFormat;
        case AM_Core::kPatchCompression:
            return &patchCompression;
        case AM_Core::kPatchNamed:
            return &patchNamed;
        case AM_Core::kPatchProject:
            return &patchProject;
        case AM_Core::kPatchFolder:
            return patchFolder;
        case AM_Core::kPatchFileName:
            return presetFile;
        case AM_Core::kGuiFileName:
            return guiFile;
        case AM_Core::kGuiScale:
            return &guiScale;
        case AM_Core::kMetaAuthor:
            return metadata[kAuthor];
        case AM_Core::kMetaDescription:
            return metadata[kDescription];
        case AM_Core::kMetaUsage:
            return metadata[kUsage];
        case AM_Core::kChannelLayout:
            return &contextFields.channelLayout;
        case AM_Core::kSurroundOptions:
            return &contextFields.surroundOptions;
        case AM_Core::kMidiActivity:
            return manager ? manager->getMeterValue(AM_OwnerMeter::MidiActivity) : nullptr;
        case AM_Core::kChannelMeter:
            return manager ? manager->getMeterValue(AM_OwnerMeter::ChannelMeter) : nullptr;
        case AM_Core::kLedColour:
            return &ledColour;
        case AM_Core::kPage:
            return &page;
        case AM_Core::kMidiLearn:
            return &midiLearnMode;
        case AM_Core::kMidiType:
            return &midiType;
        case AM_Core::kMidiLearnCommand:
            return midiLearnCommand;
        case AM_Core::kDisplayPages:
            return &displayPages;
        case AM_Core::kSlice:
            return contextFields.slice;
        case AM_Core::kGuiOpens:
            return &guiOpens;
        case AM_Core::kInputVU:
            return manager ? manager->getMeterValue(AM_OwnerMeter::InputVU) : nullptr;
        case AM_Core::kInputPeak:
            return manager ? manager->getMeterValue(AM_OwnerMeter::InputPeak) : nullptr;
        case AM_Core::kOutputVU:
            return manager ? manager->getMeterValue(AM_OwnerMeter::OutputVU) : nullptr;
        case AM_Core::kOutputPeak:
            return manager ? manager->getMeterValue(AM_OwnerMeter::OutputPeak) : nullptr;
        case AM_Core::kMidiAParam:
            return midiAParam;
        case AM_Core::kMidiPParam:
            return midiPParam;
        case AM_Core::kCpuLoad:
            return &cpuLoad;
        case AM_Core::kMetaCategories:
            return metadata[kCategories];
        case AM_Core::kMetaFeatures:
            return metadata[kFeatures];
        case AM_Core::kMetaCharacter:
            return metadata[kCharacter];
        case AM_Core::kDoNotSaveInstance:
            return &doNotSaveInstance;
        case AM_Core::kOutdated:
            return &outdated;
        case AM_Core::kDisplayFolder:
            return displayFolder;
        case AM_Core::kControlA:
            return &controlA;
        case AM_Core::kControlB:
            return &controlB;
        case AM_Core::kMetaBank:
            return metadata[kBank];
        default:
            return nullptr; // "Levels", "Rev", "updCplx", "API", "Arch"
    }
}

void* AM_ParaMan::getParameterPointer(int32_t localIndex)
{
    return coreParameterPointer(localIndex);
}

// Serves the two data blocks that are put together at the moment of reading and so have no entry
// in fixedParameterPointer. Any other index is logged and gives null.
void* AM_ParaMan::getParameterData(int32_t localIndex)
{
    const int32_t fixed = localIndex - layout.firstFixed();
    if (localIndex >= layout.firstFixed() && fixed == AM_Core::kLevels)
        return levelBytes();
    if (localIndex >= layout.firstFixed() && fixed == AM_Core::kUpdateComplex)
        return nextComplexUpdate();
    AM_STD::log("AM_ParaMan::getParameterData ( int id ) wrong id!!!|n");
    return nullptr;
}

void* AM_ParaMan::levelBytes()
{
    // Without a manager, or where it has no levels for one of the two sets, that half of each byte
    // becomes 0.
    const float* first = manager ? manager->getLevels(0) : nullptr;
    const float* second = manager ? manager->getLevels(1) : nullptr;
    // The audio side writes the levels as it renders.
    for (int32_t c = 0; c < 16; ++c)
    {
        const uint8_t high = first ? AM_Core::levelCode(AM_Relaxed::loadFloat(&first[c])) : 0;
        const uint8_t low = second ? AM_Core::levelCode(AM_Relaxed::loadFloat(&second[c])) : 0;
        // The first set goes in the upper four bits and the second in the lower. Levels 0.5 and
        // 1.0 have the codes 8 and 15, which makes 8 * 16 + 15 = 143.
        levels[c] = static_cast<uint8_t>((high << 4) | low);
    }
    // Each read asks the manager for levels again, so the request is repeated for as long as
    // somebody polls.
    if (manager)
        manager->requestLevels();
    return levels;
}

// ---------------------------------------------------------- side effects

void AM_ParaMan::setParameter(int32_t localIndex, float value, float)
{
    // The side effect works on this function's own copy of the value. A target that is refused is
    // still cleared inside, but the caller doesn't see the -1; updateParameter is the way to get
    // it back.
    coreSideEffect(localIndex, &value);
}

// The value is passed by address so that a refused target comes back to the caller as -1. Null is
// ignored.
void AM_ParaMan::updateParameter(int32_t localIndex, float* value, float)
{
    if (value)
        coreSideEffect(localIndex, value);
}

// Runs what has to follow a change beyond storing the value. Metas lie before firstTarget and have
// no such effect, so they leave at once, as does an index outside the layout.
void AM_ParaMan::coreSideEffect(int32_t local, float* value)
{
    if (local < layout.firstTarget() || local >= layout.count())
        return;
    if (local < layout.firstUsage())
    {
        const int32_t n = local - layout.firstTarget();
        const int32_t slot = n / AM_Core::kTargetParts;
        // The slot number splits into axis and place within it. With four slots per axis, slot 6
        // is g = 1 and t = 2.
        const int32_t g = slot / layout.slots;
        const int32_t t = slot % layout.slots;
        if (n % AM_Core::kTargetParts == 0)
        {
            metaTargetChanged(local, value);
        }
        else if (AM_MetaTargetRecord* record = getMetaTargetRecord(g, t))
        {
            // A changed depth sets the same target again, so setMetaTarget runs for depth changes
            // as well as for target changes.
            setMetaTarget(g, t, record->target);
        }
        return;
    }
    if (local >= layout.firstMatrix() && local < layout.firstFixed())
    {
        // Only the target part needs checking and a matrix update. Source, depth and via are read
        // from the slot each time the matrix is applied, so a new value there takes effect by
        // itself.
        if ((local - layout.firstMatrix()) % AM_Core::kMatrixParts == 0)
            matrixTargetChanged(local, value);
        return;
    }
    // Usage parameters also get this far. They lie before firstFixed, so the difference is
    // negative and ends in the default branch.
    switch (local - layout.firstFixed())
    {
        case AM_Core::kPatchFileName:
            // The host isn't told while parsing is set, so a file name that arrives in the middle
            // of a parse causes no program change call.
            if (!parsing && manager)
                manager->callHost(AM_HostCode::kProgramChanged, 0);
            break;
        case AM_Core::kControlA:
        case AM_Core::kControlB:
            if (manager)
                manager->callHost(AM_HostCode::kMidiAssignChanged, 0);
            break;
        case AM_Core::kMidiLearnCommand:
            // The command block has to be filled in before this parameter is reported as changed,
            // because the command is read from it here.
            runMidiLearnCommand();
            break;
        default:
            break;
    }
}

// Takes an index into the whole table and first turns it into a local one. True for the positive
// and negative depths of the targets, false for the target references.
bool AM_ParaMan::isMetaDepth(int32_t id)
{
    const int32_t local = id - getParameterBase();
    return local >= layout.firstTarget() && local < layout.firstUsage() &&
           (local - layout.firstTarget()) % AM_Core::kTargetParts != 0;
}

// Checks a new target for one axis slot and stores the result through setMetaTarget. A refused
// value is treated as no target, so the slot never keeps its earlier one.
void AM_ParaMan::metaTargetChanged(int32_t local, float* value)
{
    const int32_t n = local - layout.firstTarget();
    const int32_t slot = n / AM_Core::kTargetParts;
    const int32_t g = slot / layout.slots;
    const int32_t t = slot % layout.slots;
    // Without a header the count is 0, so every target fails the range test and the table is never
    // read.
    const int32_t count = header ? header->count : 0;
    int32_t target = static_cast<int32_t>(*value);
    // The type is tested last, once the range tests have shown that the index lies within the
    // table. Only float parameters can be moved by a pad.
    const bool accepted = target != -1 &&
                          target >= AM_Core::kTargetParts * layout.metas * layout.slots &&
                          target < count && table[target].type == AM_ParamType::kFloat;
    if (!accepted)
    {
        *value = -1.0f;
        target = -1;
    }
    setMetaTarget(g, t, target);
}

// Checks a new target for one matrix slot, writes it into the slot and asks for the matrix to be
// updated. Refused values become -1, both in the slot and for the caller.
void AM_ParaMan::matrixTargetChanged(int32_t local, float* value)
{
    const uint32_t k =
        static_cast<uint32_t>((local - layout.firstMatrix()) / AM_Core::kMatrixParts);
    const int32_t count = header ? header->count : 0;
    int32_t target = static_cast<int32_t>(*value);
    // A slot may not point at a parameter that lies before its own target entry. Since local is
    // never negative here, this also refuses -1 and other negative values before the table is
    // read.
    bool accepted = target >= local && target < count && table[target].type == AM_ParamType::kFloat;
    if (accepted)
    {
        // The target's module must be known to the manager and have a group number of 0 or more.
        // Without a manager no target can be accepted.
        const AM_ModuleInfo* entry =
            manager ? manager->getModuleInfo(table[target].moduleIndex) : nullptr;
        accepted = entry && entry->groupNumber >= 0;
    }
    if (!accepted)
    {
        *value = -1.0f;
        target = -1;
    }
    AM_ProcessContext* context = manager ? manager->getProcessContext() : nullptr;
    if (context && context->matrixSlots && k < context->matrixSlotCount)
        context->matrixSlots[k].target = target;
    // Requested for refused targets too, because a slot that has just been cleared changes what
    // the matrix has to do.
    if (manager)
        manager->requestMatrixUpdate();
}

// Entry 1 of the block chooses the command and entry 0 is its argument: {5, 1} learns parameter 5
// and {5, 0} unlearns it. Command 4 clears all assignments and ignores the argument, and unlisted
// numbers do nothing.
void AM_ParaMan::runMidiLearnCommand()
{
    if (!manager)
        return;
    const int32_t argument = midiLearnCommand[0];
    switch (midiLearnCommand[1])
    {
        case 0:
            manager->unlearnParameter(argument);
            break;
        case 1:
            manager->learnParameter(argument);
            break;
        case 3:
            manager->addLearnParameter(argument);
            break;
        case 4:
            manager->clearMidiAssignments();
            break;
        default:
            break;
    }
}
