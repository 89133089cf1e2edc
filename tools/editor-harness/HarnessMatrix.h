// The editor harness's fake matrix engine: the product's engine as an
// editor in the same process sees it, with two matrix modules of its own
// ("MM1" and "MM2": Source, Via and two rows of destination, depth and
// shaping) after the engine's modules and parameters, and a table of
// modulation source names. The matrix values live here.
//
// Thread: the harness's main thread, playing the user-interface thread.
#pragma once

#include "AM_View/AM_Base_View_Interface.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class HarnessMatrixProvider : public AM_Base_View_Interface
{
public:
    // The sources of the table: "none", "LFO 1", "LFO 2", "Env 1", "Env 2".
    HarnessMatrixProvider(AM_AudioMan* audioMan, AM_View_HostEdits* hostEdits);

    ParamInfo* getParamInfo(int32_t index, bool published) override;
    int32_t getNumParameters(bool published) override;
    int32_t getNumModules() override;
    const AM_ModuleInfo* getModuleInfo(int32_t moduleIndex) override;
    const AM_ModuleInfo* getModuleInfoByName(const char* name) override;
    const void* getValuePointer(int32_t index) override;
    // The base setup, whose source table (the engine's) the fake table then
    // replaces.
    void attachViewMan(AM_ViewMan* manager) override;
    // The matrix's parameters are kept here; the engine's go to the engine.
    void view_setParameter(int32_t index, const void* value) override;
    void hostGesture(int32_t index, bool begin) override;

    // "MM1 Source=1 Via=0 Dest1=195 (Osc1:Vol) Depth1=0 ..." a line per
    // matrix module; a destination names the parameter it points at.
    std::string describeMatrix();

private:
    struct FakeModule
    {
        AM_ModuleInfo info{};
        size_t firstParameter = 0;
        size_t parameterCount = 0;
    };
    void setFakeSources();
    int32_t engineParameters();
    int32_t engineModules();
    // The matrix parameter of the index, numbered after the engine's; null
    // for an engine parameter.
    ParamInfo* fake(int32_t index);

    std::vector<FakeModule> modules;
    std::deque<ParamInfo> parameters;
    std::vector<float> values;
};
