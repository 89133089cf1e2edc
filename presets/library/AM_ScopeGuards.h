// Small guards the preset library's operations hold for their whole run:
// a counter raised and a flag set until the scope ends, however it ends.
//
// Thread: the owner's.
#pragma once

#include <cstdint>

// Raises a counter for the life of the scope.
struct DepthRaise
{
    explicit DepthRaise(int32_t& depth) : depth(depth) { ++depth; }
    ~DepthRaise() { --depth; }
    DepthRaise(const DepthRaise&) = delete;
    DepthRaise& operator=(const DepthRaise&) = delete;
    int32_t& depth;
};

// Sets a flag for the life of the scope.
struct FlagScope
{
    explicit FlagScope(bool& flag) : flag(flag) { flag = true; }
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    bool& flag;
};
