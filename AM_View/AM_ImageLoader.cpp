// The image loader's worker: timed rounds of PNG decodes into private maps.
#include "AM_View/AM_ImageLoader.h"

#include "AM_Files/AM_FileNames.h"

#include <chrono>
#include <mutex>
#include <utility>

// Destroying a std::thread that is still joinable ends the process, and the worker uses the
// members, so it has to be joined first.
AM_ImageLoader::~AM_ImageLoader()
{
    stop();
}

void AM_ImageLoader::start(std::vector<Job> jobs, const std::string& threadName,
                           const Timing& timing)
{
    stop();
    {
        std::lock_guard<AM_STD::Mutex> guard(mutex);
        // stop has just left the flag set; without this reset the new worker would end at its
        // first pause.
        stopping = false;
        finished.clear();
    }
    roundCount.store(0, std::memory_order_release);
    // Set before the thread exists, so that a worker that ends quickly cannot have its false
    // overwritten by this true.
    running.store(true, std::memory_order_release);
    worker = std::thread(&AM_ImageLoader::run, this, std::move(jobs), threadName, timing);
}

void AM_ImageLoader::stop()
{
    {
        // Changing the flag under the mutex keeps the wake-up from falling between the worker's
        // check of the flag and its sleep.
        std::lock_guard<AM_STD::Mutex> guard(mutex);
        stopping = true;
    }
    wake.notify_all();
    // Joined without holding the mutex, which the worker needs to store its last result. A decode
    // under way is finished first.
    if (worker.joinable())
        worker.join();
    // Cleared only after the join, as the worker may add one more result after the flag was set.
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    finished.clear();
}

void AM_ImageLoader::join()
{
    if (worker.joinable())
        worker.join();
}

std::vector<AM_ImageLoader::Result> AM_ImageLoader::takeResults()
{
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    std::vector<Result> out;
    out.swap(finished);
    return out;
}

// Three failures can be told apart: opened false without pixels, a file read only in part, and a
// failed decode, the last two with opened true and no pixels.
AM_ImageLoader::Result AM_ImageLoader::decode(const Job& job)
{
    Result result;
    result.graphic = job.graphic;
    result.screenGamma = job.screenGamma;
    std::vector<uint8_t> bytes;
    const bool read = AM_PngReader::readFile(job.filePath, bytes, result.opened);
    if (!result.opened)
        return result;
    auto pixels = std::make_unique<AM_PixelMap>();
    if (!read)
        result.error = "the file cannot be read whole";
    else if (AM_PngReader::decode(bytes.data(), bytes.size(), job.screenGamma, *pixels,
                                  result.error))
        result.pixels = std::move(pixels);
    return result;
}

bool AM_ImageLoader::pauseUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<AM_STD::Mutex> lock(mutex);
    // The condition is rechecked on every wake-up, so a spurious one does not shorten the pause,
    // and a stop set earlier returns at once.
    wake.wait_until(lock, deadline, [this] { return stopping; });
    return !stopping;
}

void AM_ImageLoader::run(std::vector<Job> jobs, const std::string& threadName, Timing timing)
{
    // Thread: the image loader.
    SetThreadName(pthread_self(), threadName.c_str());
    using Clock = std::chrono::steady_clock;
    const Clock::time_point launched = Clock::now();
    bool go = pauseUntil(launched + std::chrono::milliseconds(timing.startDelayMs));
    size_t next = 0;
    while (go)
    {
        go = pauseUntil(Clock::now() + std::chrono::milliseconds(timing.roundPauseMs));
        if (!go)
            break;
        int32_t loaded = 0;
        // next carries on across rounds. With 25 jobs and 10 per round, the rounds take 10, 10, 5
        // and 0 jobs, and rounds() gives 4.
        for (; go && next < jobs.size() && loaded < timing.loadsPerRound; ++next, ++loaded)
        {
            const Job& job = jobs[next];
            bool decodedBefore = false;
            // The gamma has to match as well: the same file for another gamma gives different
            // pixels and is decoded again.
            for (size_t k = 0; k < next && !decodedBefore; ++k)
                decodedBefore = jobs[k].filePath == job.filePath &&
                                jobs[k].fileName == job.fileName &&
                                jobs[k].screenGamma == job.screenGamma;
            Result result;
            if (decodedBefore)
            {
                result.graphic = job.graphic;
                result.shared = true;
                result.screenGamma = job.screenGamma;
            }
            else
            {
                result = decode(job);
            }
            // Taken only after the decode, so that takeResults never waits for one.
            std::lock_guard<AM_STD::Mutex> guard(mutex);
            finished.push_back(std::move(result));
            if (stopping)
                go = false;
        }
        roundCount.fetch_add(1, std::memory_order_acq_rel);
        if (loaded == 0)
            break;
    }
    // Comes after the last result is stored, so whoever sees isRunning turn false can take them
    // all.
    running.store(false, std::memory_order_release);
}
