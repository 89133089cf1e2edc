// Feeds arbitrary bytes to the multipoint wave editor as the point block a
// module or a preset reports (the first byte picks the mode and the block's
// size), with the rendered block zeroed, then plays presses, drags,
// releases and menu commands from the remaining bytes over the editor and a
// wave order control attached to it, drawing both. The seeds
// (corpus/fuzz_multipoint_blocks) are written by
// tests/fuzz/make_multipoint_seeds.py.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/Controls/AM_View_MultiOrder.h"
#include "AM_View/Controls/AM_View_MultiPoint.h"
#include "AM_View/FakeProvider.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const float mode = static_cast<float>(data[0] & 3);
    // Bit 2: a point block shorter than the editor's, as a descriptor may say.
    const uint32_t bytes = (data[0] & 4) != 0 ? 4096 : sizeof(MultipointWaveset);
    qxr_test::FakeProvider provider;
    const int32_t module = provider.addModule("Wave");
    const auto curve = static_cast<int32_t>(
        provider.addParameter(module, "Curve", AM_ParamType::kDataBlock, 0, bytes, 0).ParamID);
    const auto tables = static_cast<int32_t>(
        provider.addParameter(module, "Tables", AM_ParamType::kDataBlock, 0, 8192, 0).ParamID);
    std::vector<uint8_t> block(bytes, 0);
    const size_t taken = std::min<size_t>(size - 1, bytes);
    std::memcpy(block.data(), data + 1, taken);
    std::vector<uint8_t> values(8192, 0);
    AM_ViewMan viewMan(&provider);
    viewMan.registerControls();
    viewMan.setUpTopControl({0, 0, 400, 300});
    auto* editor = new AM_View_Multipoint(&viewMan, {0, 20, 210, 110});
    auto* order = new AM_View_MultiOrder(&viewMan, {0, 0, 216, 16});
    viewMan.getRootPane()->addChild(editor, kAllLayers, false);
    viewMan.getRootPane()->addChild(order, kAllLayers, false);
    editor->setEditMode(false);
    order->setEditMode(false);
    editor->connectParameterPort(0, provider.getParamInfo(curve, false));
    editor->connectParameterPort(1, provider.getParamInfo(tables, false));
    editor->setParameterValue(0, block.data());
    editor->setParameterValue(1, values.data());
    editor->setParameterValue(3, &mode);
    order->setProperty("clientmultipoint", 0, editor->getName());
    AM_AGG_Context context(220, 140);
    // Three bytes a step: x, y, and the action with its modifiers.
    for (size_t at = 1 + taken; at + 3 <= size; at += 3)
    {
        const AM_Point p = {static_cast<float>(data[at]) - 20.0f,
                            static_cast<float>(data[at + 1]) - 20.0f};
        const uint32_t modifiers = data[at + 2] & 0x0F;
        AM_ViewControl* target =
            (modifiers & 1) != 0 ? static_cast<AM_ViewControl*>(order) : editor;
        switch (data[at + 2] >> 4)
        {
            case 0:
                target->mouseDown(p, modifiers & ~1u);
                break;
            case 1:
                target->mouseDrag(p, modifiers);
                break;
            case 2:
                target->mouseUp(p, modifiers);
                break;
            case 3:
            {
                AM_MenuEntry entry;
                entry.command = AM_menuCommand(data[at] & 0x3F, AM_EditMenuCmd_ControlSpecific);
                target->handleMenuCommand(p, AM_MenuType_ControlMenu, 0, &entry);
                break;
            }
            case 4:
                order->timer();
                break;
            case 5:
            {
                const float v = static_cast<float>(data[at]) / 8.0f - 8.0f;
                editor->setParameterValue(static_cast<int32_t>(2 + (modifiers & 1)), &v);
                break;
            }
            default:
                editor->draw(&context);
                order->draw(&context);
                break;
        }
    }
    editor->draw(&context);
    order->draw(&context);
    viewMan.beforeDelete();
    return 0;
}
