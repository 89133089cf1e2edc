// Child program for the tracked-allocator tests: cases that need a process of
// their own, because they end it or exhaust its heap.
//
// Commands: unload  allocates three blocks, frees one and leaves two for an
//                   exit-time destructor that runs after the record's teardown
//           huge    asks for a block no heap can give and prints the
//                   assertion text it catches as "caught:<text>"
//           late    allocates 201 blocks, frees one more it allocated, tears
//                   the record down and frees the 201 newest first, printing
//                   "block <n> <address>" for the block freed with <n> left,
//                   so the test can read the late-free lines against them
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

void* g_kept[2] = {nullptr, nullptr};

// Constructed before the allocator's own statics, so destroyed after its
// teardown: its frees are late frees.
struct LateFreer
{
    ~LateFreer()
    {
        for (void*& block : g_kept)
        {
            AM_STD::trackedFree(block, "/src/probe/Probe.cpp", 9);
            block = nullptr;
        }
    }
};
__attribute__((init_priority(101))) LateFreer g_lateFreer;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string command = argv[1];
    if (command == "unload")
    {
        void* freedNow = AM_STD::trackedMalloc(16, "/src/probe/Probe.cpp", 5);
        g_kept[0] = AM_STD::trackedMalloc(16, "/src/probe/Probe.cpp", 5);
        g_kept[1] = AM_STD::trackedMalloc(16, "/src/probe/Probe.cpp", 5);
        AM_STD::trackedFree(freedNow, "/src/probe/Probe.cpp", 6);
        return 0;
    }
    if (command == "late")
    {
        // A process of its own: a forked test child would inherit the blocks
        // other tests' statics hold, and the late-free rule counts them all.
        constexpr int kBlocks = 201;
        void* blocks[kBlocks];
        for (void*& block : blocks)
            block = AM_STD::trackedMalloc(8, "/src/late/Late.cpp", 77);
        AM_STD::trackedFree(AM_STD::trackedMalloc(8, "/src/late/Late.cpp", 78), "x", 1);
        AM_MemoryRecord::closeDown();
        std::fprintf(stderr, "active after closeDown: %d\n", AM_STD::memoryStats().active ? 1 : 0);
        for (int left = kBlocks - 1; left >= 0; --left)
        {
            void* block = blocks[left];
            std::fprintf(stderr, "block %d %X\n", left,
                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(block) & 0xFFFFFFFFu));
            std::fflush(stderr);
            AM_STD::trackedFree(block, "/src/late/Free.cpp", 90);
        }
        std::fprintf(stderr, "frees: %d\n", AM_STD::memoryStats().frees);
        return 0;
    }
    if (command == "huge")
    {
        try
        {
            void* block = AM_STD::trackedMalloc(size_t{1} << 48, "/src/probe/Probe.cpp", 7);
            AM_STD::trackedFree(block, "/src/probe/Probe.cpp", 8);
        }
        catch (const char* text)
        {
            std::printf("caught:%s\n", text);
            return 0;
        }
        return 1;
    }
    return 2;
}
