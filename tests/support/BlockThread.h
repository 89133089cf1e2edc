// A player's audio thread for tests that render instances beside the main
// thread: block after block until finished, each rendered by the player's
// renderBlock, with a hold between two blocks for the main thread's work.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <thread>

namespace qxr_test
{

class BlockThread
{
public:
    BlockThread() = default;
    BlockThread(const BlockThread&) = delete;
    BlockThread& operator=(const BlockThread&) = delete;
    // A player finishes the thread in its own destructor, before what the
    // thread renders with goes.
    virtual ~BlockThread() { finish(); }

    void finish()
    {
        stopAsked.store(true);
        if (thread.joinable())
            thread.join();
    }
    // Runs work between two blocks of the thread.
    template <typename Work>
    void between(Work work)
    {
        holdAsked.store(true);
        while (!held.load())
            std::this_thread::yield();
        work();
        holdAsked.store(false);
        while (held.load())
            std::this_thread::yield();
    }
    int blocks() const { return rendered.load(); }

    // The largest finite sample rendered, and whether one was not finite.
    float peak = 0.0f;
    bool broken = false;

protected:
    // Called at the end of the player's constructor.
    void start()
    {
        thread = std::thread([this] { run(); });
    }
    // Block b of the thread.
    virtual void renderBlock(int b) = 0;
    // Notes the block's samples in peak and broken.
    void take(const float* samples, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (!std::isfinite(samples[i]))
                broken = true;
            else
                peak = std::max(peak, std::fabs(samples[i]));
        }
    }

private:
    void run()
    {
        for (int b = 0; !stopAsked.load(); ++b)
        {
            if (holdAsked.load())
            {
                held.store(true);
                while (holdAsked.load())
                    std::this_thread::yield();
                held.store(false);
            }
            renderBlock(b);
            rendered.fetch_add(1);
        }
    }

    std::atomic<bool> stopAsked{false};
    std::atomic<bool> holdAsked{false};
    std::atomic<bool> held{false};
    std::atomic<int> rendered{0};
    std::thread thread;
};

} // namespace qxr_test
