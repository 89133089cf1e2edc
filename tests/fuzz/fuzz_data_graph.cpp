// Feeds arbitrary bytes to the data graph's path builders as the block of
// each data port (curves in the four styles, scope, spectrum, points), with
// the control's size, the block size and the style taken from the first
// bytes, then renders and paints the graph.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_DataGraph.h"
#include "AM_View/FakeProvider.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int port = data[0] % 4;
    const float width = 1.0f + static_cast<float>(data[1]) * 6.0f;
    const float height = 1.0f + static_cast<float>(data[2]);
    const int style = data[3] % 4;
    data += 4;
    size -= 4;
    static const int32_t kPorts[] = {AM_View_DataGraph::kValuePort, AM_View_DataGraph::kScopePort,
                                     AM_View_DataGraph::kSpectrumPort,
                                     AM_View_DataGraph::kPointsPort};
    static const uint32_t kTypes[] = {AM_ParamType::kNumberBlock, AM_ParamType::kNumberBlock,
                                      AM_ParamType::kDataBlock, AM_View_DataGraph::kPointBlockType};
    // The spectrum port takes only its own size; the others the input's.
    const size_t bytes = port == 2 ? AM_View_DataGraph::kSpectrumBytes : std::max<size_t>(size, 1);
    qxr_test::FakeProvider provider;
    const int32_t module = provider.addModule("Fuzz");
    const auto id = static_cast<int32_t>(
        provider.addParameter(module, "Block", kTypes[port], 0, static_cast<float>(bytes), 0)
            .ParamID);
    std::vector<char>& block = provider.block(id);
    std::memcpy(block.data(), data, std::min(size, block.size()));
    AM_ViewMan viewMan(&provider);
    viewMan.registerControls();
    viewMan.setUpTopControl({0, 0, 1600, 300});
    auto* graph = new AM_View_DataGraph(&viewMan, {0, 0, width, height});
    viewMan.getRootPane()->addChild(graph, kAllLayers, false);
    graph->setEditMode(false);
    const char* styles[] = {"0", "1", "2", "3"};
    graph->setProperty("PolygonLine", 0, styles[style]);
    graph->connectParameterPort(kPorts[port], provider.getParamInfo(id, false));
    for (int32_t mode = 0; mode < AM_View_DataGraph::kModeCount; ++mode)
    {
        AM_View_DataGraph::setGraphMode(mode);
        graph->renderGraph(true);
    }
    AM_AGG_Context context(static_cast<int>(width), static_cast<int>(height));
    graph->draw(&context);
    viewMan.beforeDelete();
    return 0;
}
