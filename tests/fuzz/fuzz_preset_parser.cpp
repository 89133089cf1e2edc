// Feeds arbitrary bytes to the preset text parser of an engaged test patch
// in modes 0, 1 and 2 (the first byte picks the mode), then checks that the
// state written from the result reads back to the same text.
#include "presets/LoaderRig.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

qxr_test::LoaderRig& rig()
{
    static qxr_test::LoaderRig* shared = new qxr_test::LoaderRig();
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    qxr_test::LoaderRig& patch = rig();
    const int32_t mode = data[0] % 3;
    // The audio manager hands the parser a zero-terminated copy.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode == 2)
    {
        const int32_t module = patch.owner.info(patch.id("Osc2", "Pitch")).moduleIndex;
        patch.owner.paraMan->receiveMessage(nullptr, 91, static_cast<uint32_t>(module),
                                            text.data());
    }
    else
        patch.owner.paraMan->setStateInfo(text.c_str(), static_cast<int32_t>(text.size()), mode);

    // Whatever was read, the state written from it reads back to itself. A
    // line break held as a lone LF or CR in a metadata text comes back as
    // CR LF, so the first state written may change once; from then on the
    // text is stable.
    patch.load(patch.state(), 1);
    const std::string written = patch.state();
    patch.load(written, 1);
    const std::string again = patch.state();
    if (again != written)
    {
        std::fprintf(stderr, "round trip differs:\n%s\n----\n%s\n", written.c_str(), again.c_str());
        std::abort();
    }
    return 0;
}
