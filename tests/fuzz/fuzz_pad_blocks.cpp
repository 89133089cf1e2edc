// Feeds arbitrary bytes to the pad controls' readers of outside data: the
// multi XY pad's engine menu block (as a block of its own size) and the
// snapshot dial's "s_parameter"/"s_offset" skin properties (the first byte
// picks the id, the rest is the value), on a view manager without an engine.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_MultiXY.h"
#include "AM_View/Controls/AM_View_SnapshotDial.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    AM_ViewMan viewMan;
    {
        AM_View_MultiXY pad(&viewMan, {0, 0, 128, 128});
        AM_Menu::Menu menu;
        pad.addEngineMenu(menu, data, size);
    }
    AM_View_SnapshotDial dial(&viewMan, {0, 0, 129, 129});
    // Signed on purpose: negative parameter IDs must be refused too.
    const int32_t id = static_cast<int32_t>(data[0]) - 128;
    const std::string value(reinterpret_cast<const char*>(data + 1), size - 1);
    dial.setProperty("s_parameter", id, value.c_str());
    dial.setProperty("s_offset", id, value.c_str());
    std::string written;
    dial.outputControl(&written);
    return 0;
}
