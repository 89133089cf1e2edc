// Feeds arbitrary bytes to the skin-script reader of a view manager without
// an engine (as editable and as not editable, by the first byte), writes the
// skin that results and reads that back into a fresh tree.
#include "AM_View/AM_ViewMan.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool editable = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string written;
    {
        AM_ViewMan viewMan;
        viewMan.registerControls();
        viewMan.setUpTopControl({0, 0, 1200, 600});
        viewMan.parseSetup(text.c_str(), static_cast<int32_t>(text.size()), editable);
        viewMan.writeSetup(written);
    }
    AM_ViewMan again;
    again.registerControls();
    again.setUpTopControl({0, 0, 1200, 600});
    again.parseSetup(written.c_str(), static_cast<int32_t>(written.size()), true);
    return 0;
}
