// The background image loader of an open editor: a worker thread that
// decodes the skin's PNG files into private pixel maps, a few per round,
// while the interface thread installs the finished maps into their graphics
// at its own pace.
//
// The worker never touches a graphic, the object host or any other object
// of the editor: it works on the list of files it was handed when it
// started and only hands pixel maps back. So the interface thread may go on
// creating, painting and deleting controls meanwhile; only the graphics of
// the list must stay alive until the loader is stopped (the view manager
// stops it before it unloads, reloads or deletes graphics, or switches
// themes).
//
// Thread: start, stop, join and takeResults on the user-interface thread;
// the worker runs on its own thread.
#pragma once

#include "AM_View/AM_PngReader.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class AM_AGG_Graphic;

class AM_ImageLoader
{
public:
    // The pauses of the worker, in milliseconds, and the decodes per round.
    struct Timing
    {
        uint32_t startDelayMs = 500;
        uint32_t roundPauseMs = 10;
        int32_t loadsPerRound = 10;
    };

    // One file to decode for one graphic. The graphic is only carried back
    // with the result, never used by the worker.
    struct Job
    {
        AM_AGG_Graphic* graphic = nullptr;
        std::string filePath;
        std::string fileName;
        float screenGamma = 2.2f;
    };

    // What the worker made of one job: the pixels, or why there are none.
    // A job whose file an earlier job of the same run decoded carries no
    // pixels and shared set: the earlier result put them into the cache.
    struct Result
    {
        AM_AGG_Graphic* graphic = nullptr;
        std::unique_ptr<AM_PixelMap> pixels;
        bool opened = true;
        bool shared = false;
        std::string error;
        // The display gamma the pixels were decoded for.
        float screenGamma = 2.2f;
    };

    AM_ImageLoader() = default;
    // Stops and joins the worker.
    ~AM_ImageLoader();
    AM_ImageLoader(const AM_ImageLoader&) = delete;
    AM_ImageLoader& operator=(const AM_ImageLoader&) = delete;

    // Starts the worker on the jobs (a running worker is stopped first). It
    // names itself threadName, waits startDelayMs, then runs rounds: a pause
    // of roundPauseMs, then at most loadsPerRound jobs; it ends after the
    // first round that found no job left.
    void start(std::vector<Job> jobs, const std::string& threadName, const Timing& timing);
    // Wakes the worker out of any pause, waits for it and drops the results
    // not taken yet. Returns at once when no worker runs.
    void stop();
    // Waits until the worker has run out of work (results are kept).
    void join();
    // The results finished since the last call, in job order.
    std::vector<Result> takeResults();
    // The worker has been started and not joined yet.
    bool isStarted() const { return worker.joinable(); }
    // The worker still has work (false once it ended, also before a join).
    bool isRunning() const { return running.load(std::memory_order_acquire); }
    // The rounds the last worker ran.
    int rounds() const { return roundCount.load(std::memory_order_acquire); }

    // Thread: any. Reads and decodes one file with the display gamma.
    static Result decode(const Job& job);

private:
    void run(std::vector<Job> jobs, const std::string& threadName, Timing timing);
    // Sleeps until the deadline or a stop; false when stopped.
    bool pauseUntil(std::chrono::steady_clock::time_point deadline);

    std::thread worker;
    std::atomic<bool> running{false};
    std::atomic<int> roundCount{0};
    AM_STD::Mutex mutex;
    std::condition_variable_any wake;
    bool stopping = false;        // guarded by mutex
    std::vector<Result> finished; // guarded by mutex
};
