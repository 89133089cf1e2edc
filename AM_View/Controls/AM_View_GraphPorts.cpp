// The graph controls' port reads and trail smear.
#include "AM_View/Controls/AM_View_GraphPorts.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_DataGraph.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>

namespace
{

// The smear strengths of the trail modes: start right, left, down, up, then
// the end strengths in the same order.
constexpr float kGlowSmear[8] = {0.2f, 0.2f, 0.8f, 0.8f, 0.2f, 0.2f, 0.1f, 0.1f};
constexpr float kFireSmear[8] = {0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f, 0.8f, 0.8f};
constexpr float kWindSmear[8] = {0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f};

AM_View_Interface* providerOf(AM_ViewControl& control)
{
    AM_ViewMan* viewMan = control.getViewMan();
    return viewMan ? viewMan->getViewInterface() : nullptr;
}

} // namespace

namespace AM_GraphPorts
{

bool isConnected(AM_ViewControl& control, int32_t port)
{
    return control.getParamInfo(port) != nullptr;
}

float readValue(AM_ViewControl& control, int32_t port)
{
    const ParamInfo* info = control.getParamInfo(port);
    AM_View_Interface* provider = providerOf(control);
    if (!info || !provider || info->isDataBlock())
        return 0.0f;
    const auto* value =
        static_cast<const float*>(provider->getValuePointer(static_cast<int32_t>(info->ParamID)));
    return value ? *value : 0.0f;
}

const uint8_t* readBlock(AM_ViewControl& control, int32_t port, const ParamInfo*& info,
                         size_t& bytes)
{
    info = control.getParamInfo(port);
    bytes = 0;
    AM_View_Interface* provider = providerOf(control);
    if (!info || !provider || !info->isDataBlock())
        return nullptr;
    // The descriptor's maximum is the block's size: nothing past it is read.
    bytes = info->maxValue > 0.0f ? static_cast<size_t>(std::min(info->maxValue, 1.0e9f)) : 0;
    return static_cast<const uint8_t*>(
        provider->getValuePointer(static_cast<int32_t>(info->ParamID)));
}

void smearTrails(AM_AGG_Context& image, int32_t mode)
{
    const float* s = mode == AM_View_DataGraph::kGlow   ? kGlowSmear
                     : mode == AM_View_DataGraph::kFire ? kFireSmear
                                                        : kWindSmear;
    image.directionalSmear(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
}

} // namespace AM_GraphPorts
