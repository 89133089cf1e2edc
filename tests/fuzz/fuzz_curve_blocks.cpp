// Feeds arbitrary bytes to the curve editors as the data blocks a module or
// a preset reports (a multi-stage envelope, a segment envelope or a key and
// velocity scale, chosen by the first byte), then plays presses, drags,
// releases, double clicks and wheel steps from the remaining bytes over the
// editor and draws it. The seeds (corpus/fuzz_curve_blocks) are written by
// tests/fuzz/make_curve_seeds.py.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/Controls/AM_View_MultiStage.h"
#include "AM_View/Controls/AM_View_Scale4.h"
#include "AM_View/Controls/AM_View_SegmentEnvelope.h"
#include "AM_View/FakeProvider.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

struct Kind
{
    uint32_t size;
    int32_t port;
};
const Kind kKinds[] = {{560, 0}, {904, 0}, {16, 0}};

AM_ViewControl* make(int32_t kind, AM_ViewMan* viewMan)
{
    const AM_Rect r = {0, 0, 218, 128};
    if (kind == 0)
        return new AM_View_MultiStage(viewMan, r);
    if (kind == 1)
        return new AM_View_SegmentEnvelope(viewMan, r);
    return new AM_View_Scale4(viewMan, r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int32_t kind = data[0] % 3;
    const Kind& k = kKinds[kind];
    qxr_test::FakeProvider provider;
    const int32_t module = provider.addModule("Curves");
    const auto parameter = static_cast<int32_t>(
        provider.addParameter(module, "Block", AM_ParamType::kDataBlock, 0, k.size, 0).ParamID);
    std::vector<uint8_t> block(k.size, 0);
    const size_t taken = std::min<size_t>(size - 1, k.size);
    std::memcpy(block.data(), data + 1, taken);
    AM_ViewMan viewMan(&provider);
    viewMan.registerControls();
    viewMan.setUpTopControl({0, 0, 400, 300});
    AM_ViewControl* control = make(kind, &viewMan);
    viewMan.getRootPane()->addChild(control, kAllLayers, false);
    control->setEditMode(false);
    control->connectParameterPort(k.port, provider.getParamInfo(parameter, false));
    control->setParameterValue(k.port, block.data());
    AM_AGG_Context context(220, 130);
    control->draw(&context);
    // Three bytes a step: x, y, and the action with its modifiers.
    for (size_t at = 1 + taken; at + 3 <= size; at += 3)
    {
        const AM_Point p = {static_cast<float>(data[at]) - 20.0f,
                            static_cast<float>(data[at + 1]) - 60.0f};
        const uint32_t modifiers = data[at + 2] & 0x0F;
        switch (data[at + 2] >> 4)
        {
            case 0:
                control->mouseDown(p, modifiers & ~2u);
                break;
            case 1:
                control->mouseDrag(p, modifiers);
                break;
            case 2:
                control->mouseUp(p, modifiers);
                break;
            case 3:
                control->mouseDoubleClick(p, modifiers);
                break;
            case 4:
                control->mouseWheel((modifiers & 1) ? 1 : -1, modifiers);
                break;
            case 5:
                control->mouseMove(p, p);
                break;
            default:
                control->draw(&context);
                break;
        }
    }
    control->draw(&context);
    viewMan.beforeDelete();
    return 0;
}
