// A single-slot hand-over of a preset name and extension from whatever
// thread the host changes the preset on (the audio thread among them) to the
// user-interface thread, which applies it on its next tick.
//
// A sequence lock over fixed storage: the writer never waits for the reader
// and never allocates; the reader takes a consistent copy or, while a write
// is under way, tries again on its next tick. No fences: every word is an
// atomic stored with release and loaded with acquire. Two writers at once serialise
// on a spin flag held only for the copy of the bytes. The bytes live in
// atomic words, so the reader's copy is never a data race.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class AM_PendingPreset
{
public:
    // The longest name and extension kept; longer texts are cut.
    static constexpr size_t kNameBytes = 255;
    static constexpr size_t kExtensionBytes = 31;

    // Thread: any. Replaces whatever is pending.
    void post(std::string_view name, std::string_view extension);
    // Thread: the one reader. The pending name and extension, taken out;
    // none when nothing is pending or a write is under way.
    std::optional<std::pair<std::string, std::string>> take();
    // Thread: any.
    bool isPending() const { return pending.load(std::memory_order_acquire); }

private:
    static constexpr size_t kBytes = 1 + kNameBytes + 1 + kExtensionBytes;
    static constexpr size_t kWords = (kBytes + 7) / 8;

    void storeText(size_t offset, std::string_view text, size_t capacity);
    std::string loadText(const std::array<uint64_t, kWords>& copy, size_t offset) const;

    std::atomic_flag writing = ATOMIC_FLAG_INIT;
    std::atomic<uint32_t> sequence{0};
    std::atomic<bool> pending{false};
    std::array<std::atomic<uint64_t>, kWords> words{};
    // The writer's staging bytes, touched only under the spin flag.
    std::array<uint64_t, kWords> staging{};
};
