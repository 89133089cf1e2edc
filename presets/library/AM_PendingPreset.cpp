// The sequence-locked hand-over slot of a host preset name.
#include "presets/library/AM_PendingPreset.h"

#include <cstring>

namespace
{

// The layout of the slot's bytes: a length byte and the name, then a length
// byte and the extension.
constexpr size_t kNameOffset = 0;
constexpr size_t kExtensionOffset = 1 + AM_PendingPreset::kNameBytes;
// How often a reader tries for a consistent copy before it leaves the
// hand-over to its next tick.
constexpr int kReadAttempts = 4;

} // namespace

void AM_PendingPreset::storeText(size_t offset, std::string_view text, size_t capacity)
{
    const size_t length = text.size() < capacity ? text.size() : capacity;
    auto* bytes = reinterpret_cast<unsigned char*>(staging.data());
    bytes[offset] = static_cast<unsigned char>(length);
    if (length > 0)
        std::memcpy(bytes + offset + 1, text.data(), length);
}

std::string AM_PendingPreset::loadText(const std::array<uint64_t, kWords>& copy,
                                       size_t offset) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(copy.data());
    return std::string(reinterpret_cast<const char*>(bytes + offset + 1), bytes[offset]);
}

void AM_PendingPreset::post(std::string_view name, std::string_view extension)
{
    while (writing.test_and_set(std::memory_order_acquire))
    {
        // Another writer copies its bytes; that takes a few hundred cycles.
    }
    storeText(kNameOffset, name, kNameBytes);
    storeText(kExtensionOffset, extension, kExtensionBytes);

    // The odd count is taken with acquire, so that no word is stored before
    // it; each word is stored with release, so that a reader that sees a new
    // word also sees the odd count; the even count comes after every word.
    sequence.fetch_add(1, std::memory_order_acq_rel);
    for (size_t i = 0; i < kWords; ++i)
        words[i].store(staging[i], std::memory_order_release);
    sequence.fetch_add(1, std::memory_order_release);
    pending.store(true, std::memory_order_release);
    writing.clear(std::memory_order_release);
}

std::optional<std::pair<std::string, std::string>> AM_PendingPreset::take()
{
    if (!pending.load(std::memory_order_acquire))
        return std::nullopt;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt)
    {
        const uint32_t before = sequence.load(std::memory_order_acquire);
        if (before & 1u)
            continue;
        std::array<uint64_t, kWords> copy{};
        // Acquire loads: the count read after them is not read before them,
        // and it shows a write whose words they saw.
        for (size_t i = 0; i < kWords; ++i)
            copy[i] = words[i].load(std::memory_order_acquire);
        if (sequence.load(std::memory_order_acquire) != before)
            continue;
        pending.exchange(false, std::memory_order_acq_rel);
        // A write that finished after the copy stays pending for the next
        // tick, so the last name posted always arrives.
        if (sequence.load(std::memory_order_acquire) != before)
            pending.store(true, std::memory_order_release);
        return std::make_pair(loadText(copy, kNameOffset), loadText(copy, kExtensionOffset));
    }
    return std::nullopt;
}
