// The changed data blocks an instance reports to its editors ("updCplx"):
// a ring of the latest changes, each stamped with its place in the count of
// changes, which every open editor reads with a cursor of its own, so that
// each editor hears each change once however many editors poll.
#pragma once

#include <cstdint>

// What "updCplx" hands out: a copy of the ring as it was at the read.
struct AM_ComplexUpdates
{
    static constexpr uint32_t kRoom = 128;

    // The entry of a change: its serial above, the block's internal ID below.
    static constexpr uint64_t entry(uint32_t serial, int32_t id)
    {
        return (static_cast<uint64_t>(serial) << 32) | static_cast<uint32_t>(id);
    }

    // The changes reported since the instance started (it wraps); change s
    // is entries[s % kRoom] until change s + kRoom overwrites it.
    uint32_t count = 0;
    uint32_t reserved = 0;
    uint64_t entries[kRoom] = {};
};

// One editor's place in the changes. Thread: the editor's.
class AM_ComplexUpdateCursor
{
public:
    // Places the cursor after every change reported so far: an editor opened
    // now reads every block as it opens.
    void startAt(const AM_ComplexUpdates& updates) { next = updates.count; }

    // Calls show(id) once for each block changed since the last call, in the
    // order of their first change. Returns false when changes were
    // overwritten before this editor read them: the cursor is then past
    // every change and the caller shows every block again. A change whose
    // entry was not yet written when the copy was made is read next time.
    template <class Show>
    bool take(const AM_ComplexUpdates& updates, Show&& show)
    {
        const uint32_t pending = updates.count - next;
        if (pending > AM_ComplexUpdates::kRoom)
        {
            next = updates.count;
            return false;
        }
        int32_t shown[AM_ComplexUpdates::kRoom] = {};
        uint32_t shownCount = 0;
        for (; next != updates.count; ++next)
        {
            const uint64_t e = updates.entries[next % AM_ComplexUpdates::kRoom];
            const auto serial = static_cast<uint32_t>(e >> 32);
            if (serial != next)
            {
                // Older: not written yet. Newer: overwritten meanwhile.
                if (static_cast<int32_t>(serial - next) < 0)
                    return true;
                next = updates.count;
                return false;
            }
            const auto id = static_cast<int32_t>(e & 0xFFFFFFFFu);
            if (id <= 0)
                return true; // the first lap's empty entry: not written yet
            bool seen = false;
            for (uint32_t k = 0; k < shownCount && !seen; ++k)
                seen = shown[k] == id;
            if (seen)
                continue;
            shown[shownCount++] = id;
            show(id);
        }
        return true;
    }

private:
    uint32_t next = 0;
};
