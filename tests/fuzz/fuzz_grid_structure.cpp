// Feeds arbitrary bytes to the cell grid as the value of its structure
// parameter (half of the inputs get the magic in front, so that the counts,
// flags and names behind it are reached), then plays presses, drags,
// releases and choices of the menus they open, read from the rest of the
// input, and draws the grid after each step.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/Controls/AM_View_Grid.h"
#include "AM_View/FakeProvider.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    qxr_test::FakeProvider provider;
    for (const char* name : {"Flt1", "Dist", "Echo", "Comp"})
        provider.addModule(name);
    const int32_t module = provider.addModule("Router");
    // The declared block size: the whole record, or a shorter one.
    const int32_t declared = (data[0] & 0x80) != 0 ? 780 : 12 + data[0] * 6;
    const ParamInfo& parameter = provider.addParameter(module, "Grid", AM_ParamType::kGridBlock, 0,
                                                       static_cast<float>(declared), 0);
    const int32_t id = static_cast<int32_t>(parameter.ParamID);
    std::vector<uint8_t> value(780, 0);
    size_t at = 1;
    if ((data[1] & 1) != 0)
    {
        const uint32_t magic = 0x47524944;
        std::memcpy(value.data(), &magic, 4);
        at = 2;
    }
    const size_t head = (data[1] & 1) != 0 ? 4 : 0;
    const size_t taken = std::min(size - at, value.size() - head);
    std::memcpy(value.data() + head, data + at, taken);
    at += taken;

    AM_ViewMan viewMan(&provider);
    viewMan.registerControls();
    viewMan.setUpTopControl({0, 0, 400, 300});
    AM_ViewControl* root = viewMan.getRootPane();
    if (!root)
        return 0;
    auto* grid = new AM_View_Grid(&viewMan, {10, 10, 200, 160});
    root->addChild(grid, 0xFFFFFFFF, false);
    grid->setEditMode(false);
    grid->connectParameterPort(0, provider.getParamInfo(id, false));
    grid->setParameterValue(0, value.data());
    AM_AGG_Context context(220, 180);
    grid->draw(&context);
    // Steps of four bytes: the kind, x, y and the menu entry to choose.
    for (; at + 4 <= size; at += 4)
    {
        const AM_Point point{static_cast<float>(data[at + 1]), static_cast<float>(data[at + 2])};
        const uint32_t modifiers = (data[at] >> 3) & 0xF;
        switch (data[at] & 7)
        {
            case 0:
                grid->mouseDown(point, modifiers);
                break;
            case 1:
                grid->mouseDrag(point, modifiers);
                break;
            case 2:
                grid->mouseUp(point, modifiers);
                break;
            case 3:
                grid->mouseDoubleClick(point, modifiers);
                break;
            default:
            {
                const int32_t last = viewMan.getLastMenuEntry();
                const AM_MenuEntry* entry =
                    last > 0 ? viewMan.getMenuEntry(1 + data[at + 3] % last) : nullptr;
                grid->handleMenuCommand(point, AM_MenuType_ControlMenu, 0, entry);
                break;
            }
        }
        grid->draw(&context);
    }
    viewMan.beforeDelete();
    return 0;
}
