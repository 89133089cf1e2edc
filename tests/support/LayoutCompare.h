// Compares two independent declarations of one binary interface (the
// plug-in's and a test host's) row by row: sizes, field offsets, table slots
// and constant values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

struct LayoutRow
{
    template <typename A, typename B>
    LayoutRow(std::string name, A pluginValue, B hostValue)
        : what(std::move(name)), plugin(static_cast<long long>(pluginValue)),
          host(static_cast<long long>(hostValue))
    {
    }
    std::string what;
    long long plugin;
    long long host;
};

// "<what>: the plug-in has <a>, the host <b>" for every row whose two values
// differ.
inline std::vector<std::string> layoutMismatches(const std::vector<LayoutRow>& rows)
{
    std::vector<std::string> out;
    for (const LayoutRow& row : rows)
        if (row.plugin != row.host)
            out.push_back(row.what + ": the plug-in has " + std::to_string(row.plugin) +
                          ", the host " + std::to_string(row.host));
    return out;
}

// The slot of a virtual method in its table: on x86-64 a pointer to a
// virtual member holds 1 + the byte offset of its slot. -1 for a
// non-virtual one.
template <typename Member>
long long slotOf(Member member)
{
    struct Raw
    {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } raw;
    static_assert(sizeof(Member) == sizeof(Raw));
    std::memcpy(&raw, &member, sizeof raw);
    return (raw.pointer & 1) ? static_cast<long long>((raw.pointer - 1) / sizeof(void*)) : -1;
}

} // namespace qxr_test

// Rows of one record or interface P of the plug-in and its twin H of the host.
#define QXR_SAME_SIZE(P, H) qxr_test::LayoutRow("sizeof " #P, sizeof(P), sizeof(H))
#define QXR_SAME_OFFSET(P, H, field)                                                               \
    qxr_test::LayoutRow(#P "::" #field, offsetof(P, field), offsetof(H, field))
#define QXR_SAME_SLOT(P, H, method)                                                                \
    qxr_test::LayoutRow(#P "::" #method, qxr_test::slotOf(&P::method), qxr_test::slotOf(&H::method))
#define QXR_SAME_VALUE(P, H) qxr_test::LayoutRow(#P, P, H)
