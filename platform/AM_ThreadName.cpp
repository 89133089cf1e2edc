// Thread naming with pthread_setname_np.
#include "platform/AM_ThreadName.h"

namespace AM_Platform
{

std::string shortThreadName(const std::string& name)
{
    std::string cut = name.substr(0, name.find('\0'));
    if (cut.size() <= kThreadNameBytes)
        return cut;
    size_t end = kThreadNameBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
        --end;
    return cut.substr(0, end);
}

bool setThreadName(pthread_t thread, const std::string& name)
{
    return pthread_setname_np(thread, shortThreadName(name).c_str()) == 0;
}

} // namespace AM_Platform
