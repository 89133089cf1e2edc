// Feeds arbitrary bytes to the two blocks of wave content that arrive from
// modules and presets: as a wavetable reference block (read, its text
// checked as a contained path) and as the multi data graph's render data
// block, which a graph of the size taken from the first bytes maps, renders
// in every graph mode and paints.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_DataGraph.h"
#include "AM_View/Controls/AM_View_MultiDataGraph.h"
#include "AM_View/Controls/AM_View_WavetableReference.h"
#include "AM_View/FakeProvider.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

void readReference(const uint8_t* data, size_t size)
{
    const WavetableReference block = WavetableReference::fromBytes(data, size);
    const std::string text = block.textString();
    if (text.size() >= WavetableReference::kTextBytes)
        __builtin_trap();
    (void)WavetableReference::isContainedRelativePath(text);
}

void renderSeries(const uint8_t* data, size_t size)
{
    if (size < 3)
        return;
    const float width = 1.0f + static_cast<float>(data[0]);
    const float height = 1.0f + static_cast<float>(data[1]);
    const bool withConfig = (data[2] & 1) != 0;
    data += 3;
    size -= 3;
    qxr_test::FakeProvider provider;
    const int32_t module = provider.addModule("Fuzz");
    const size_t bytes = std::max<size_t>(size, 1);
    const auto id =
        static_cast<int32_t>(provider
                                 .addParameter(module, "Series", AM_ParamType::kDataBlock, 0,
                                               static_cast<float>(bytes), 0)
                                 .ParamID);
    const auto config = static_cast<int32_t>(
        provider.addParameter(module, "Config", AM_ParamType::kDataBlock, 0, 24, 0).ParamID);
    std::vector<char>& block = provider.block(id);
    std::memcpy(block.data(), data, std::min(size, block.size()));
    std::memcpy(provider.block(config).data(), data, std::min<size_t>(size, 24));
    AM_ViewMan viewMan(&provider);
    viewMan.registerControls();
    viewMan.setUpTopControl({0, 0, 300, 300});
    auto* graph = new AM_View_MultiDataGraph(&viewMan, {0, 0, width, height});
    viewMan.getRootPane()->addChild(graph, kAllLayers, false);
    graph->setEditMode(false);
    auto* colour = new AM_Colour(&viewMan, "series", 0xFFFFFFFF);
    viewMan.addColour(colour);
    for (int32_t c = 0; c <= AM_View_MultiDataGraph::kBlurColour; ++c)
        graph->setColour(colour, c);
    graph->connectParameterPort(AM_View_MultiDataGraph::kRenderDataPort,
                                provider.getParamInfo(id, false));
    if (withConfig)
        graph->connectParameterPort(AM_View_MultiDataGraph::kRenderConfigPort,
                                    provider.getParamInfo(config, false));
    for (int32_t mode = 0; mode < AM_View_DataGraph::kModeCount; ++mode)
    {
        AM_View_MultiDataGraph::setGraphMode(mode);
        graph->renderMultiGraph();
        // A changed counter byte makes the next render draw again.
        block[64 % block.size()] = static_cast<char>(block[64 % block.size()] + 1);
    }
    AM_AGG_Context context(static_cast<int>(width), static_cast<int>(height));
    graph->draw(&context);
    viewMan.beforeDelete();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if ((data[0] & 1) == 0)
        readReference(data + 1, size - 1);
    else
        renderSeries(data + 1, size - 1);
    return 0;
}
