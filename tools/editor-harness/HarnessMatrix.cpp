// The fake matrix engine of the editor harness.
#include "HarnessMatrix.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

namespace
{

// Puts two made-up modules behind the engine's own, so that a view sees one run of parameter and
// module indices. The constructor builds the parameters, their values and the modules; fake then
// decides whether an unpublished index is one of these, and the overrides answer from the local
// vectors or pass the call to AM_Base_View_Interface. With N engine parameters, index N is the
// first made-up one, so an index holds only while the engine's count stays the same.
const char* const kSources[] = {"none", "LFO 1", "LFO 2", "Env 1", "Env 2"};
const char* const kMatrixModules[] = {"MM1", "MM2"};
constexpr int32_t kRows = 2;
// The fields of a row with their ranges: destinations are parameter
// numbers, depths percentages.
struct Field
{
    const char* name;
    uint32_t type;
    float minimum, maximum, defaultValue;
};
const Field kRowFields[] = {
    {"Dest", AM_ParamType::kInteger, -1, 100000, 0}, {"Depth", AM_ParamType::kFloat, -100, 100, 0},
    {"Curve", AM_ParamType::kInteger, 0, 8, 0},      {"Qntze", AM_ParamType::kInteger, 0, 8, 0},
    {"Rect", AM_ParamType::kInteger, 0, 1, 0},       {"Slew", AM_ParamType::kFloat, 0, 100, 0},
    {"SH", AM_ParamType::kInteger, 0, 1, 0}};

} // namespace

HarnessMatrixProvider::HarnessMatrixProvider(AM_AudioMan* audioMan, AM_View_HostEdits* hostEdits)
    : AM_Base_View_Interface(audioMan, hostEdits)
{
    // Pushes to both vectors together, so that parameters[k] and values[k] belong to the same
    // parameter; the other methods rely on this.
    const auto add =
        [this](const char* name, uint32_t type, float minimum, float maximum, float defaultValue)
    {
        parameters.emplace_back(name, name, type, minimum, maximum, defaultValue, "");
        values.push_back(defaultValue);
    };
    for (const char* name : kMatrixModules)
    {
        FakeModule module;
        AM_STD::sprintv(module.info.shortName, "%s", name);
        AM_STD::sprintv(module.info.displayName, "%s", name);
        // Taken before the first add and subtracted after the last: 2 + 2 rows * 7 fields gives
        // 16, so MM1 holds 0 to 15 and MM2 16 to 31.
        module.firstParameter = parameters.size();
        add("Source", AM_ParamType::kInteger, 0, static_cast<float>(std::size(kSources) - 1), 0);
        add("Via", AM_ParamType::kInteger, 0, static_cast<float>(std::size(kSources) - 1), 0);
        for (int32_t row = 1; row <= kRows; ++row)
        {
            for (const Field& field : kRowFields)
            {
                char numbered[ParamInfo::kShortNameBytes];
                // Gives Dest1, Depth1 and so on up to SH2; describeMatrix picks fields by how
                // these names begin.
                AM_STD::sprintv(numbered, "%s%d", field.name, row);
                add(numbered, field.type, field.minimum, field.maximum, field.defaultValue);
            }
        }
        module.parameterCount = parameters.size() - module.firstParameter;
        modules.push_back(module);
    }
}

void HarnessMatrixProvider::setFakeSources()
{
    // One entry more than the names, left value-initialised by make_unique; no count goes along
    // with the array.
    auto names = std::make_unique<AM_String32[]>(std::size(kSources) + 1);
    for (size_t i = 0; i < std::size(kSources); ++i)
        names[i] = kSources[i];
    setModSourceNames(std::move(names));
}

void HarnessMatrixProvider::attachViewMan(AM_ViewMan* manager)
{
    AM_Base_View_Interface::attachViewMan(manager);
    setFakeSources();
}

int32_t HarnessMatrixProvider::engineParameters()
{
    // The qualified call skips the override, which itself calls engineParameters and would recurse
    // without end.
    return AM_Base_View_Interface::getNumParameters(false);
}

int32_t HarnessMatrixProvider::engineModules()
{
    return AM_Base_View_Interface::getNumModules();
}

// Null means the index is not a made-up parameter, and callers then turn to the base. ID and
// module index are rewritten on every hit, because both depend on the engine's counts.
ParamInfo* HarnessMatrixProvider::fake(int32_t index)
{
    const int32_t base = engineParameters();
    if (index < base || index - base >= static_cast<int32_t>(parameters.size()))
        return nullptr;
    // Numbered after the engine's, whose count is known once the editor
    // attached.
    const auto k = static_cast<size_t>(index - base);
    ParamInfo& info = parameters[k];
    info.ParamID = static_cast<uint32_t>(index);
    // For k = 18, MM2's range 16 to 31 matches, so the module index is the engine's module count
    // plus 1.
    for (size_t m = 0; m < modules.size(); ++m)
        if (k >= modules[m].firstParameter &&
            k < modules[m].firstParameter + modules[m].parameterCount)
            info.moduleIndex = engineModules() + static_cast<int32_t>(m);
    return &info;
}

ParamInfo* HarnessMatrixProvider::getParamInfo(int32_t index, bool published)
{
    // Made-up parameters are left out of the published list, so such an index goes straight to the
    // base.
    if (published)
        return AM_Base_View_Interface::getParamInfo(index, true);
    if (ParamInfo* info = fake(index))
        return info;
    return AM_Base_View_Interface::getParamInfo(index, false);
}

int32_t HarnessMatrixProvider::getNumParameters(bool published)
{
    if (published)
        return AM_Base_View_Interface::getNumParameters(true);
    return engineParameters() + static_cast<int32_t>(parameters.size());
}

int32_t HarnessMatrixProvider::getNumModules()
{
    return engineModules() + static_cast<int32_t>(modules.size());
}

const AM_ModuleInfo* HarnessMatrixProvider::getModuleInfo(int32_t moduleIndex)
{
    const int32_t k = moduleIndex - engineModules();
    if (k < 0)
        return AM_Base_View_Interface::getModuleInfo(moduleIndex);
    if (k >= static_cast<int32_t>(modules.size()))
        return nullptr;
    modules[static_cast<size_t>(k)].info.moduleIndex = moduleIndex;
    return &modules[static_cast<size_t>(k)].info;
}

const AM_ModuleInfo* HarnessMatrixProvider::getModuleInfoByName(const char* name)
{
    // Searched before the engine's modules, so MM1 finds the made-up one even if the engine has
    // that name too; a null name skips the loop.
    for (size_t k = 0; name && k < modules.size(); ++k)
        if (std::strcmp(modules[k].info.shortName, name) == 0)
            return getModuleInfo(engineModules() + static_cast<int32_t>(k));
    return AM_Base_View_Interface::getModuleInfoByName(name);
}

const void* HarnessMatrixProvider::getValuePointer(int32_t index)
{
    // Values are floats even for integer types; the pointer stays good because values does not
    // grow after the constructor.
    if (fake(index))
        return &values[static_cast<size_t>(index - engineParameters())];
    return AM_Base_View_Interface::getValuePointer(index);
}

void HarnessMatrixProvider::view_setParameter(int32_t index, const void* value)
{
    if (!fake(index))
    {
        AM_Base_View_Interface::view_setParameter(index, value);
        return;
    }
    // A null value keeps the stored one, but the notification below still goes out.
    if (value)
        values[static_cast<size_t>(index - engineParameters())] = *static_cast<const float*>(value);
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): the base write is done above; only the notification is wanted
    AM_View_Interface::view_setParameter(index, value);
}

void HarnessMatrixProvider::hostGesture(int32_t index, bool begin)
{
    if (!fake(index))
        AM_Base_View_Interface::hostGesture(index, begin);
}

std::string HarnessMatrixProvider::describeMatrix()
{
    std::string text;
    for (const FakeModule& module : modules)
    {
        text += module.info.shortName;
        for (size_t k = module.firstParameter; k < module.firstParameter + module.parameterCount;
             ++k)
        {
            const std::string name = parameters[k].shortName;
            // rfind from position 0 tests only the start of the name, so Dest matches Dest1 and
            // Dest2 while Curve1 is skipped.
            if (name.rfind("Source", 0) != 0 && name.rfind("Via", 0) != 0 &&
                name.rfind("Dest", 0) != 0 && name.rfind("Depth", 0) != 0)
                continue;
            char field[96];
            std::snprintf(field, sizeof field, " %s=%g", name.c_str(),
                          static_cast<double>(values[k]));
            text += field;
            // A destination in use names the parameter it points at.
            const ParamInfo* target = name.rfind("Dest", 0) == 0 && values[k] >= 1
                                          ? getParamInfo(static_cast<int32_t>(values[k]), false)
                                          : nullptr;
            // Dest holds an unpublished index, the engine's or a made-up one; 0 and -1 have no
            // target, and without an owner only the number is printed.
            const AM_ModuleInfo* owner = target ? getModuleInfo(target->moduleIndex) : nullptr;
            if (target && owner)
            {
                std::snprintf(field, sizeof field, " (%s:%s)", owner->shortName, target->shortName);
                text += field;
            }
        }
        text += "\n";
    }
    return text;
}
