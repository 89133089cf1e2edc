// The cable cache worker, its job queue and the drawing of cached cables.
#include "AM_View/Controls/AM_View_WiresCache.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <list>
#include <memory>
#include <thread>

struct WireCacheUpdater::Control
{
    std::thread thread;
    bool stop = false; // under the queue mutex
    std::condition_variable wake;
};

namespace
{

// Set while the process ends: the log may already be gone, so the worker
// and its stop say nothing then.
std::atomic<bool> g_exiting{false};
std::atomic<int32_t> g_liveUpdaters{0};

void logUnlessExiting(const char* format, int32_t value)
{
    if (!g_exiting.load())
        AM_STD::log(format, value);
}

void logUnlessExiting(const char* text)
{
    if (!g_exiting.load())
        AM_STD::log("%s", text);
}

struct CacheState
{
    std::mutex mutex;
    std::list<PaintWireJob> queue;
    std::unique_ptr<WireCacheUpdater::Control> worker;

    // The worker is joined when the process ends, so that no thread runs
    // on into the destruction of the statics.
    ~CacheState()
    {
        g_exiting.store(true);
        std::unique_ptr<WireCacheUpdater::Control> last;
        {
            std::lock_guard<std::mutex> lock(mutex);
            last = std::move(worker);
            if (last)
                last->stop = true;
        }
        if (!last)
            return;
        last->wake.notify_all();
        if (last->thread.joinable())
            last->thread.join();
    }
};

CacheState& cache()
{
    static CacheState state;
    return state;
}

// The off-screen context into which cached images are unpacked.
// Thread: user interface.
std::unique_ptr<AM_Context>& blitContext()
{
    static std::unique_ptr<AM_Context> context;
    return context;
}

// Unpacks the runs (bytes red, green, blue, alpha) into the context's
// pixels (blue, green, red, alpha); pixels outside it are skipped.
void unpackRuns(const AM_ViewCompressedImageData& store, AM_Context& context)
{
    uint8_t* pixels = context.getPixels();
    const int w = context.getWidth();
    const int h = context.getHeight();
    const int stride = context.getStride();
    if (!pixels)
        return;
    for (const AM_ViewPixelRun* run : store.runs)
    {
        if (!run || !run->pixels || run->y < 0 || run->y >= h)
            continue;
        for (int i = 0; i < run->length; ++i)
        {
            const int64_t x = static_cast<int64_t>(run->x) + i;
            if (x < 0 || x >= w)
                continue;
            uint8_t* out = pixels + (static_cast<size_t>(run->y) * stride + x) * 4;
            const uint8_t* in = run->pixels + static_cast<size_t>(i) * 4;
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    }
}

// The device pixels an image of the box covers at the scale: whole pixels,
// from the one the box's corner falls in to the one its far corner falls
// in. At 150 % a box on an odd control unit starts in the middle of a
// pixel; the image is rendered and drawn on this grid alike, so that it
// lands where a cable painted straight onto the editor lands.
AM_Rect devicePixels(const AM_Rect& box, float scale)
{
    const float left = std::floor(box.x * scale);
    const float top = std::floor(box.y * scale);
    return {left, top, std::ceil((box.x + box.w) * scale) - left,
            std::ceil((box.y + box.h) * scale) - top};
}

} // namespace

// ------------------------------------------------------------------ target

WireCacheTarget::~WireCacheTarget()
{
    removePaintWireJobs(this);
    // A rendering of this target may be running: the join waits for it
    // while the store still exists.
    stopWirePaintWorker();
}

void WireCacheTarget::setCacheBusy(bool busy)
{
    std::lock_guard<std::mutex> lock(cacheLock);
    cacheBusy = busy;
}

bool WireCacheTarget::isCacheBusy()
{
    std::lock_guard<std::mutex> lock(cacheLock);
    return cacheBusy;
}

// ------------------------------------------------------------------- queue

void queuePaintWireJob(const PaintWireJob& job)
{
    CacheState& c = cache();
    bool started = true;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (!c.worker)
        {
            AM_STD::log("start new WireCacheUpdater thread");
            auto control = std::make_unique<WireCacheUpdater::Control>();
            try
            {
                control->thread = std::thread(WireCacheUpdater(control.get()));
                c.worker = std::move(control);
            }
            catch (const std::exception& e)
            {
                AM_STD::log("can't start WireCacheUpdater thread: %s", e.what());
                started = false;
            }
        }
        if (started)
        {
            c.queue.remove_if([&](const PaintWireJob& queued)
                              { return queued.socket == job.socket; });
            c.queue.push_back(job);
            c.worker->wake.notify_one();
        }
    }
    // Without a worker the job is dropped; the next draw paints directly.
    if (!started && job.socket)
        job.socket->setCacheBusy(false);
}

void removePaintWireJobs(const WireCacheTarget* socket)
{
    CacheState& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.queue.remove_if([&](const PaintWireJob& queued) { return queued.socket == socket; });
}

size_t getSizeOfPaintWireJobQueue()
{
    CacheState& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.queue.size();
}

bool isWirePaintWorkerRunning()
{
    CacheState& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.worker != nullptr;
}

void stopWirePaintWorker()
{
    CacheState& c = cache();
    std::unique_ptr<WireCacheUpdater::Control> worker;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        worker = std::move(c.worker);
        if (worker)
            worker->stop = true;
    }
    if (!worker || !worker->thread.joinable())
        return;
    logUnlessExiting("killing wirePaintWorker thread");
    worker->wake.notify_all();
    worker->thread.join();
    worker.reset();
    logUnlessExiting("WirePaintWorker killed");
}

// ---------------------------------------------------------------- rendering

void renderWireCacheJob(const PaintWireJob& job)
{
    if (!job.socket || !job.store)
        return;
    // The image in device pixels at the job's scale; at scale 1 the box
    // itself.
    const float scale = job.scale > 0.0f ? job.scale : 1.0f;
    const AM_Rect pixels = devicePixels(job.bounds, scale);
    std::unique_ptr<AM_Context> context;
    try
    {
        if (job.viewMan)
            context.reset(job.viewMan->createOffscreenContext(pixels));
    }
    catch (const std::exception& e)
    {
        AM_STD::log("no context for cable image: %s", e.what());
        context.reset();
    }
    if (!context || !context->getPixels() || context->getWidth() <= 0 || context->getHeight() <= 0)
    {
        job.socket->setCacheBusy(false);
        return;
    }
    if (scale != 1.0f)
    {
        context->setScale(scale);
        context->setSize(context->getWidth(), context->getHeight()); // its clip at the scale
    }
    context->clear();
    context->setOrigin(-pixels.x, -pixels.y);
    const int count = static_cast<int>(std::min<uint32_t>(job.pointCount, PaintWireJob::kPoints));
    paintWireUsingFillPath(context.get(), job.points, count, job.rgba, true, job.width, job.look);
    {
        std::lock_guard<std::mutex> lock(job.socket->getCacheLock());
        job.store->clear();
        job.store->setFromContext(*context);
        job.socket->setStoreScale(scale);
    }
    context.reset();
    job.socket->setCacheBusy(false);
}

// ------------------------------------------------------------------ worker

WireCacheUpdater::WireCacheUpdater(Control* workerControl) : control(workerControl)
{
    logUnlessExiting("WireCacheUpdater count: %d", ++g_liveUpdaters);
}

WireCacheUpdater::WireCacheUpdater(const WireCacheUpdater& other) : control(other.control)
{
    logUnlessExiting("copy constructor WireCacheUpdater count: %d", ++g_liveUpdaters);
}

WireCacheUpdater::~WireCacheUpdater()
{
    logUnlessExiting("~WireCacheUpdater count: %d", --g_liveUpdaters);
}

void WireCacheUpdater::run()
{
    CacheState& c = cache();
    std::unique_lock<std::mutex> lock(c.mutex);
    while (!control->stop)
    {
        if (c.queue.empty())
        {
            control->wake.wait_for(lock, std::chrono::milliseconds(100));
            continue;
        }
        PaintWireJob job = c.queue.front();
        c.queue.pop_front();
        lock.unlock();
        try
        {
            renderWireCacheJob(job);
        }
        catch (const std::exception& e)
        {
            // Nothing may leave the thread; the cable is painted directly.
            AM_STD::log("cable image failed: %s", e.what());
            job.socket->setCacheBusy(false);
        }
        lock.lock();
    }
    lock.unlock();
    logUnlessExiting("WireCacheUpdater interrupted");
}

// ----------------------------------------------------------------- drawing

bool drawCachedWire(WireCacheTarget& socket, AM_ViewMan* viewMan, AM_Context* target,
                    const AM_Rect& box)
{
    if (!target || !viewMan || socket.isCacheBusy())
        return false;
    // The blit holds the image's device pixels, as the rendering sized them.
    const float scale = target->getScale();
    const AM_Rect pixels = devicePixels(box, scale);
    std::unique_ptr<AM_Context>& blit = blitContext();
    const int w = static_cast<int>(pixels.w);
    const int h = static_cast<int>(pixels.h);
    if (blit && (blit->getWidth() != w || blit->getHeight() != h))
        blit.reset();
    {
        std::lock_guard<std::mutex> lock(socket.getCacheLock());
        AM_ViewCompressedImageData& store = socket.getStore();
        if (!store.ready || socket.getStoreScale() != scale)
            return false;
        if (!blit)
            blit.reset(viewMan->createOffscreenContext(pixels));
        if (!blit || !blit->getPixels())
            return false;
        blit->clear();
        unpackRuns(store, *blit);
        store.drawn = true;
    }
    // On the device pixels themselves: the box's own corner may lie
    // between two of them.
    blit->drawContextPixels(target, pixels, 0);
    return true;
}

void releaseWireBlitContext()
{
    blitContext().reset();
}
