// The text preset writer: walks the parameter table in order and reports
// the metadata block, the header lines, the source lists, the module lines,
// one value line per stored parameter and the lock lines.
#include "presets/AM_PresetWriter.h"

#include "presets/AM_PresetParserSupport.h"
#include "presets/AM_PresetWriterParts.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace
{

// Turns a manager's current parameter values into preset text, handed piece by piece to a report
// callback. createSetting puts out the metadata (whole presets only), then the header, then runs
// one SectionWriter over the parameter table. That walk filters the entries, opens a section when
// the module index changes and picks the line form by parameter type. Data blocks appear in the
// text only as running numbers; the walk adds up their sizes and flags them. A selected module
// other than 0 narrows the walk to a module preset, and patch format 2 adds comments to the text.
constexpr const char* kBanner = "\n/*\n\n\tModulator Reference Table\n\n*/\n\n";

// One walk over the table: the state of the module sections.
class SectionWriter
{
public:
    // The settings are read once here and stay fixed for the whole walk. With kDoNotSaveInstance
    // set, the mask also drops instance-specific parameters; a parameter is left out when it
    // carries at least one flag of the mask.
    SectionWriter(AM_ParaMan& paraMan, const AM_PresetWriterParts::Output& output, int64_t* bytes)
        : manager(paraMan), out(output), binaryBytes(bytes),
          commented(AM_PresetWriterParts::coreInt(paraMan, AM_Core::kPatchFormat) == 2),
          compressed(AM_PresetWriterParts::coreInt(paraMan, AM_Core::kPatchCompression) != 0),
          selected(paraMan.getSelectedModule()),
          exclusion(AM_PresetWriterParts::coreInt(paraMan, AM_Core::kDoNotSaveInstance) != 0
                        ? AM_ParamFlag::kNeverStored | AM_ParamFlag::kInstanceSpecific
                        : AM_ParamFlag::kNeverStored)
    {
    }

    void run();

private:
    bool partOfModulePreset(const ParamInfo& info);
    // False when the parameters of the new module are not written.
    bool enterModule(int32_t module);
    void writeModuleLine(const AM_ModuleInfo& entry);
    void writeValueLine(ParamInfo& info, int32_t id);
    void writeIntegerLine(const ParamInfo& info, int32_t id);
    void writeReferenceLine(const ParamInfo& info, int32_t id);
    AM_AudioObject* moduleObject(int32_t module) const;

    AM_ParaMan& manager;
    // Held by reference, so the Output has to outlive the writer.
    const AM_PresetWriterParts::Output& out;
    int64_t* binaryBytes;
    const bool commented;
    const bool compressed;
    const int32_t selected;
    const uint32_t exclusion;
    // Counts only the data blocks that are written, so a block that is filtered out leaves no gap
    // in the numbers.
    int32_t chunkNumber = 0;
    // Keeps the answer of enterModule for the remaining parameters of the same module.
    bool skipModule = false;
    int32_t lastFiltered = -1;
    // Shared by all line writers. The report receives a pointer into this buffer, and the next
    // line overwrites it, so each line must be put before another is formatted.
    char line[1024] = {};
};

// The manager is itself a module with an index of its own, so that index is answered here and not
// looked up. The result can be null, and the callers test for it.
AM_AudioObject* SectionWriter::moduleObject(int32_t module) const
{
    if (module == manager.getModuleIndex())
        return &manager;
    return manager.getModule(module);
}

// Keeps the selected module's own parameters and, if the selected module is a circuit, those of
// everything nested below it at any depth. With circuit 5 selected, a module 7 whose parent is 6
// and whose grandparent is 5 is kept; if 5 is no circuit, only its own parameters are.
bool SectionWriter::partOfModulePreset(const ParamInfo& info)
{
    if (selected == 0 || info.moduleIndex == selected)
        return true;
    AM_AudioObject* object = moduleObject(info.moduleIndex);
    for (AM_AudioObject* up = object ? object->getParentObject() : nullptr; up;
         up = up->getParentObject())
        if (up->getModuleIndex() == selected && up->isCircuit())
            return true;
    // One line per module that is left out, not one per parameter.
    if (info.moduleIndex != lastFiltered)
    {
        lastFiltered = info.moduleIndex;
        if (object)
            AM_STD::log("%s not part of save", object->getName());
        else
            AM_STD::log("ALERT: Module with ID %d is NULL", info.moduleIndex);
    }
    return false;
}

bool SectionWriter::enterModule(int32_t module)
{
    // The current module moves before the checks below, so it also lands on modules whose
    // parameters are then skipped.
    manager.setCurrentModule(module);
    const AM_ModuleInfo* entry =
        manager.getManager() ? manager.getManager()->getModuleInfo(module) : nullptr;
    if (!entry)
    {
        AM_STD::log("ALERT! AM_ParaMan::createSetting: no module record for module %d, its "
                    "parameters are not written",
                    module);
        return false;
    }
    AM_AudioObject* object = moduleObject(module);
    // With compression on, a whole preset leaves out modules that are not running. A module preset
    // writes the module regardless, and a module without an object is not skipped.
    if (object && compressed && selected == 0 && !object->isRunning())
        return false;
    writeModuleLine(*entry);
    return true;
}

void SectionWriter::writeModuleLine(const AM_ModuleInfo& entry)
{
    if (commented)
    {
        AM_STD::sprintv(line, "\n/*\n\n\t%s\n\n*/\n\n", entry.displayName);
        out.put(line);
    }
    // A module preset names the module without its trailing number, so
    // that it loads into every module whose short name begins the same.
    const std::string_view name(entry.shortName, strnlen(entry.shortName, sizeof entry.shortName));
    out.put("#cm=" + (selected != 0 ? AM_PresetWriter::modulePresetName(name) : std::string(name)) +
            "\n");
}

void SectionWriter::run()
{
    manager.setCurrentModule(-1);
    if (selected != 0)
        AM_STD::log("ParaMan selectedModule: %d\n", selected);
    ParamInfo* table = manager.getParamsInfo();
    const int32_t count = manager.getNumParams();
    // No section is open yet, so the first stored parameter of a module with an index of 0 or more
    // opens one.
    int32_t current = -1;
    for (int32_t id = 0; table && id < count; ++id)
    {
        ParamInfo& info = table[id];
        if (!partOfModulePreset(info))
            continue;
        const uint32_t kind = info.type & 0xFF;
        // This filter runs before the module change is looked at, so a module with no storable
        // parameter gets no "#cm=" line at all. Only the low byte of the type selects the kind.
        if (kind == AM_ParamType::kMeter || kind > AM_ParamType::kReference ||
            (info.flags & exclusion) != 0)
            continue;
        // Sections follow table order: if a module's parameters were split by those of another
        // module, each run would get its own "#cm=" line.
        if (info.moduleIndex != current)
        {
            current = info.moduleIndex;
            skipModule = !enterModule(current);
        }
        if (skipModule)
            continue;
        writeValueLine(info, id);
        // The lock line comes straight after the value line of the same parameter, and names the
        // module with its full short name even in a module preset.
        if (info.flags & AM_ParamFlag::kLocked)
        {
            AM_STD::sprintv(line, "#lock=%s:%s\n",
                            AM_PresetWriterParts::moduleShortName(manager, info.moduleIndex),
                            info.shortName);
            out.put(line);
        }
    }
}

// The info is not const because writing a data block sets a flag in the table entry itself.
void SectionWriter::writeValueLine(ParamInfo& info, int32_t id)
{
    switch (info.type & 0xFF)
    {
        case AM_ParamType::kInteger:
            writeIntegerLine(info, id);
            break;
        case AM_ParamType::kFloat:
        case AM_ParamType::kMeta:
        {
            const std::string value =
                AM_PresetWriter::formatValue(manager.getParameterValue(id, false));
            if (commented)
                AM_STD::sprintv(line, "%s=%s\t\t\t// %s\n", info.shortName, value.c_str(),
                                info.longName);
            else
                AM_STD::sprintv(line, "%s=%s\n", info.shortName, value.c_str());
            out.put(line);
            break;
        }
        case AM_ParamType::kDataBlock:
        {
            // The line carries the block's number, not its contents: the first two blocks written
            // read "name=0" and "name=1". A block of 1000 bytes adds 1016 to the total, which is
            // summed in 64 bits so that many large blocks cannot overflow it.
            const int32_t blockBytes = AM_PresetWriterParts::blockSize(info);
            if (binaryBytes)
                *binaryBytes += static_cast<int64_t>(blockBytes) + 16;
            if (commented)
                AM_STD::sprintv(line, "%s=%d\t\t\t\t// binary data for %s\n", info.shortName,
                                chunkNumber, info.longName);
            else
                AM_STD::sprintv(line, "%s=%d\n", info.shortName, chunkNumber);
            out.put(line);
            ++chunkNumber;
            info.flags |= AM_ParamFlag::kChunkPending;
            break;
        }
        case AM_ParamType::kReference:
            writeReferenceLine(info, id);
            break;
        default:
            break;
    }
}

// The value is written as a quoted text only if the parameter has kHasValueTexts and the list has
// an entry for it; otherwise the number is written, and a text that exists still shows in the
// comment.
void SectionWriter::writeIntegerLine(const ParamInfo& info, int32_t id)
{
    const float value = manager.getParameterValue(id, false);
    const int32_t number = AM_PresetWriter::roundValue(value);
    const AM_String32* names = nullptr;
    const int32_t count = manager.getParameterComplex(id, &names);
    // The list starts at the parameter's minimum, not at 0. With a minimum of 1 and a value of 3
    // the entry is 2, the third text; if the list has only two texts, the line gets the number 3.
    const int32_t entry = AM_PresetWriter::roundValue(value - info.minValue);
    // A list shorter than the range has no text for the higher values:
    // they are written as numbers.
    const char* text = names && entry >= 0 && entry < count ? names[entry].c_str() : nullptr;
    std::string valueText;
    if ((info.flags & AM_ParamFlag::kHasValueTexts) && text)
        valueText = std::string("'") + text + "'";
    else
        valueText = std::to_string(number);
    if (commented && text)
        AM_STD::sprintv(line, "%s=%s\t\t\t\t// %s=%s\n", info.shortName, valueText.c_str(),
                        info.longName, text);
    else if (commented)
        AM_STD::sprintv(line, "%s=%s\t\t\t\t// %s\n", info.shortName, valueText.c_str(),
                        info.longName);
    else
        AM_STD::sprintv(line, "%s=%s\n", info.shortName, valueText.c_str());
    out.put(line);
}

// The value is the table index of another parameter, stored as a float. It is written as module
// and parameter short names, so the text does not depend on table positions.
void SectionWriter::writeReferenceLine(const ParamInfo& info, int32_t id)
{
    const float value = manager.getParameterValue(id, false);
    // Converting a float outside the 32-bit range to an integer is undefined, so NaN, infinities
    // and huge values become -1 first. A value of 41.9 refers to parameter 41.
    const int32_t target = std::isfinite(value) && std::fabs(value) < 2.0e9f
                               ? static_cast<int32_t>(std::trunc(value))
                               : -1;
    const ParamInfo* table = manager.getParamsInfo();
    const bool known = target >= 0 && target < manager.getNumParams();
    // A negative target is an ordinary "none" and is written silently; only an index past the end
    // of the table is logged.
    if (target >= 0 && !known)
        AM_STD::log("ALERT! AM_ParaMan::createSetting: %s refers to parameter %d, which does not "
                    "exist; written as none",
                    info.shortName, target);
    if (known && commented)
        AM_STD::sprintv(line, "%s=%s:%s\t// %s\n", info.shortName,
                        AM_PresetWriterParts::moduleShortName(manager, table[target].moduleIndex),
                        table[target].shortName, info.longName);
    else if (known)
        AM_STD::sprintv(line, "%s=%s:%s\n", info.shortName,
                        AM_PresetWriterParts::moduleShortName(manager, table[target].moduleIndex),
                        table[target].shortName);
    else if (commented)
        AM_STD::sprintv(line, "%s=none:assigned\t// %s\n", info.shortName, info.longName);
    else
        AM_STD::sprintv(line, "%s=none:assigned\n", info.shortName);
    out.put(line);
}

// Without an owner the product name is empty and the version is 0, but the lines are still
// written.
void writeHeader(AM_ParaMan& manager, const AM_PresetWriterParts::Output& out, bool commented)
{
    AM_ParaManOwner* owner = manager.getManager();
    const char* product = owner && owner->getProductName() ? owner->getProductName() : "";
    AM_ProcessContext* context = owner ? owner->getProcessContext() : nullptr;
    out.put("#AM=" + std::string(AM_PresetWriter::presetProductName(product)) + "\n");
    char text[64];
    AM_STD::sprintv(text, "#Vers=%X\n", context ? context->patchVersion : 0u);
    out.put(text);
    out.put(std::endian::native == std::endian::big ? "#Endian=big\n" : "#Endian=little\n");
    if (commented)
        out.put(kBanner);

    const AM_ModSourceInfo* lists[2] = {manager.getModSourceNames(),
                                        manager.getReducedSourceNames()};
    const int32_t counts[2] = {manager.getNumModSources(), manager.getReducedSourceCount()};
    const char* keys[2][2] = {{"#nm=", "#ms="}, {"#nv=", "#mv="}};
    // Both lists take the same form: a count line, then one line per name, such as "#nm=2"
    // followed by two "#ms=" lines. A null list or a count below 1 still writes its count line,
    // with 0. The names are bounded by their array size, as one may fill it without a terminator.
    for (int k = 0; k < 2; ++k)
    {
        const int32_t n = lists[k] && counts[k] > 0 ? counts[k] : 0;
        out.put(keys[k][0] + std::to_string(n) + "\n");
        for (int32_t i = 0; i < n; ++i)
        {
            const char* name = lists[k][i].name;
            out.put(keys[k][1] + std::string(name, strnlen(name, sizeof lists[k][i].name)) + "\n");
        }
    }
}

} // namespace

namespace AM_PresetWriter
{

// Returns a literal or the argument itself, so the result must not be used after the argument's
// storage is gone.
const char* presetProductName(const char* productName)
{
    if (!productName)
        return "";
    return std::strcmp(productName, "QuintarXR") == 0 ? "Quintar" : productName;
}

std::string modulePresetName(std::string_view shortName)
{
    std::string name(shortName);
    // "Osc12" loses both digits and becomes "Osc", while "Osc123" stops at "Osc1". The unsigned
    // cast keeps bytes of 128 and more, as in UTF-8 names, from counting as negative and being cut
    // off.
    for (int k = 0; k < 2 && name.size() > 1 && static_cast<unsigned char>(name.back()) <= 64; ++k)
        name.pop_back();
    return name;
}

std::string formatValue(float value)
{
    char text[64];
    std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    std::string shortest(text, written.ptr);
    // The reader takes the digits as a double and rounds that to a float;
    // where the two roundings could part, 17 digits give the float exactly.
    float back = 0.0f;
    // The bits are compared, not the values, so that -0 has to come back as -0. Values that are
    // not finite skip the check, since they could not pass it.
    if (!std::isfinite(value) || (AM_PresetParserSupport::readDecimal(shortest, &back) ==
                                      AM_PresetParserSupport::NumberRead::Number &&
                                  std::bit_cast<uint32_t>(back) == std::bit_cast<uint32_t>(value)))
        return shortest;
    written = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                            std::chars_format::general, 17);
    return std::string(text, written.ptr);
}

int32_t roundValue(float value)
{
    // NaN fails both range tests below and would reach the cast, where the conversion is
    // undefined.
    if (std::isnan(value))
        return 0;
    // Done in double because a float cannot hold 2147483647 exactly. The limits are tested before
    // the cast, so infinities saturate too.
    const double rounded = std::round(static_cast<double>(value));
    if (rounded >= 2147483647.0)
        return INT32_MAX;
    if (rounded <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

void createSetting(AM_ParaMan& manager, AM_SettingReport report, void* context,
                   int64_t* binaryBytes)
{
    // Returns before anything is touched: no flag is set and *binaryBytes keeps its value.
    if (!report)
    {
        AM_STD::log("AM_ParaMan::createSetting: inParamReportProc is NULL!\n");
        return;
    }
    AM_PresetWriterParts::Output out{report, context};
    if (manager.getSelectedModule() == 0)
        AM_PresetWriterParts::writeMetadata(manager, out);
    writeHeader(manager, out, AM_PresetWriterParts::coreInt(manager, AM_Core::kPatchFormat) == 2);
    SectionWriter sections(manager, out, binaryBytes);
    sections.run();
}

} // namespace AM_PresetWriter
