// The cable cache worker over real view managers and contexts: a rendered
// job fills its store, a newer job of a cable replaces its queued one, a job
// without a context is dropped, a destroyed cable takes its jobs with it and
// joins the worker, and a finished store is drawn through the blit context.
// The suite crosses threads and also runs under ThreadSanitizer.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_WiresCache.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace
{

using namespace AM_Wires;

// A view manager whose off-screen contexts the test can hold back: the
// worker reports that it asked for one and waits until the test lets it go.
// A view manager that makes no context at all marks the end of the jobs
// queued before its own.
class GateViewMan : public AM_ViewMan
{
public:
    explicit GateViewMan(bool makesContexts) : makes(makesContexts) {}

    AM_Context* createOffscreenContext(const AM_Rect& rect) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        asked = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        return makes ? AM_ViewMan::createOffscreenContext(rect) : nullptr;
    }
    void waitUntilAsked()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return asked; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    void openNow() { release(); }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false;
    bool open = false;
    bool makes;
};

PaintWireJob jobFor(WireCacheTarget& target, AM_ViewMan* viewMan)
{
    PaintWireJob job;
    job.viewMan = viewMan;
    job.socket = &target;
    job.store = &target.getStore();
    AM_Point path[kMaxPathPoints];
    int count = 0;
    computeWirePath(path, {110.0f, 60.0f}, {300.0f, 80.0f}, count);
    for (int i = 0; i < count; ++i)
        job.points[i] = path[i];
    job.pointCount = static_cast<uint32_t>(count);
    AM_Rect box;
    pathBounds(box, path, count);
    job.bounds = {box.x - 8.0f, box.y - 8.0f, box.w + 16.0f, box.h + 16.0f};
    job.rgba[0] = 0.2f;
    job.rgba[1] = 0.4f;
    job.rgba[2] = 1.0f;
    job.look.fillAlpha = 1.0f;
    job.width = 3.0f;
    return job;
}

// Queues a job on a view manager without contexts behind everything queued
// so far and waits until the worker reaches it: the jobs before it are done.
void drainQueue()
{
    WireCacheTarget marker;
    GateViewMan barrier(false);
    barrier.openNow();
    marker.setCacheBusy(true);
    queuePaintWireJob(jobFor(marker, &barrier));
    barrier.waitUntilAsked();
    removePaintWireJobs(&marker);
}

TEST(WireCacheThreads, RenderedJobFillsTheStoreAndClearsBusy)
{
    AM_ViewMan viewMan;
    WireCacheTarget target;
    target.setCacheBusy(true);
    const PaintWireJob job = jobFor(target, &viewMan);
    queuePaintWireJob(job);
    drainQueue();
    EXPECT_FALSE(target.isCacheBusy());
    std::lock_guard<std::mutex> lock(target.getCacheLock());
    const AM_ViewCompressedImageData& store = target.getStore();
    EXPECT_TRUE(store.ready);
    EXPECT_FALSE(store.drawn);
    ASSERT_FALSE(store.runs.empty());
    // Every run lies inside the job's box, measured from its corner.
    for (const AM_ViewPixelRun* run : store.runs)
    {
        EXPECT_GE(run->x, 0);
        EXPECT_LT(run->x + run->length, static_cast<int>(job.bounds.w) + 1);
        EXPECT_LT(run->y, static_cast<int>(job.bounds.h));
    }
}

TEST(WireCacheThreads, NewerJobOfACableReplacesItsQueuedOne)
{
    AM_ViewMan viewMan;
    WireCacheTarget held;
    WireCacheTarget other;
    GateViewMan gate(true);
    queuePaintWireJob(jobFor(held, &gate));
    gate.waitUntilAsked(); // the worker is inside the first job
    queuePaintWireJob(jobFor(other, &viewMan));
    PaintWireJob newer = jobFor(other, &viewMan);
    newer.rgba[0] = 1.0f;
    queuePaintWireJob(newer);
    queuePaintWireJob(jobFor(held, &viewMan));
    EXPECT_EQ(getSizeOfPaintWireJobQueue(), 2u);
    queuePaintWireJob(jobFor(other, &viewMan));
    EXPECT_EQ(getSizeOfPaintWireJobQueue(), 2u);
    gate.release();
    drainQueue();
    EXPECT_EQ(getSizeOfPaintWireJobQueue(), 0u);
}

TEST(WireCacheThreads, JobWithoutAContextIsDroppedAndClearsBusy)
{
    WireCacheTarget target;
    GateViewMan none(false);
    none.openNow();
    target.setCacheBusy(true);
    queuePaintWireJob(jobFor(target, &none));
    none.waitUntilAsked();
    drainQueue();
    EXPECT_FALSE(target.isCacheBusy());
    std::lock_guard<std::mutex> lock(target.getCacheLock());
    EXPECT_FALSE(target.getStore().ready);
}

TEST(WireCacheThreads, DestroyedCableTakesItsQueuedJobsAndJoinsTheWorker)
{
    AM_ViewMan viewMan;
    GateViewMan gate(true);
    WireCacheTarget held;
    queuePaintWireJob(jobFor(held, &gate));
    gate.waitUntilAsked();
    auto doomed = std::make_unique<WireCacheTarget>();
    queuePaintWireJob(jobFor(*doomed, &viewMan));
    EXPECT_EQ(getSizeOfPaintWireJobQueue(), 1u);
    qxr_test::LogCapture log;
    // Its destructor removes its job, then stops the worker, which first
    // finishes the job it holds.
    gate.release();
    doomed.reset();
    EXPECT_EQ(getSizeOfPaintWireJobQueue(), 0u);
    EXPECT_FALSE(isWirePaintWorkerRunning());
    EXPECT_TRUE(log.contains("killing wirePaintWorker thread")) << log.text();
    EXPECT_TRUE(log.contains("WireCacheUpdater interrupted")) << log.text();
    EXPECT_TRUE(log.contains("WirePaintWorker killed")) << log.text();
    // The next job starts a new worker.
    log.clear();
    queuePaintWireJob(jobFor(held, &viewMan));
    EXPECT_TRUE(log.contains("start new WireCacheUpdater thread")) << log.text();
    drainQueue();
}

TEST(WireCacheThreads, StoppedWorkerLeavesQueuedJobsForTheNextOne)
{
    AM_ViewMan viewMan;
    GateViewMan gate(true);
    WireCacheTarget held;
    WireCacheTarget waiting;
    queuePaintWireJob(jobFor(held, &gate));
    gate.waitUntilAsked();
    waiting.setCacheBusy(true);
    queuePaintWireJob(jobFor(waiting, &viewMan));
    gate.release();
    stopWirePaintWorker();
    // Either the worker took the job before it saw the stop, or the job
    // still waits; a new worker renders what is left.
    if (getSizeOfPaintWireJobQueue() == 1u)
        queuePaintWireJob(jobFor(held, &viewMan));
    drainQueue();
    EXPECT_FALSE(waiting.isCacheBusy());
}

TEST(WireCacheThreads, FinishedStoreIsDrawnThroughTheBlitContext)
{
    AM_ViewMan viewMan;
    WireCacheTarget target;
    const PaintWireJob job = jobFor(target, &viewMan);
    AM_AGG_Context screen(400, 200);
    screen.clear();
    target.setCacheBusy(true);
    EXPECT_FALSE(drawCachedWire(target, &viewMan, &screen, job.bounds)); // busy, no image
    queuePaintWireJob(job);
    drainQueue();
    ASSERT_TRUE(drawCachedWire(target, &viewMan, &screen, job.bounds));
    {
        std::lock_guard<std::mutex> lock(target.getCacheLock());
        EXPECT_TRUE(target.getStore().drawn);
    }
    // The cable's first point (110, 60) is now covered, blue over red.
    const uint8_t* p =
        screen.getPixels() + (60 * static_cast<size_t>(screen.getStride()) + 111) * 4;
    EXPECT_GT(p[3], 128);
    EXPECT_GT(p[0], p[2]);
    const uint8_t* away =
        screen.getPixels() + (150 * static_cast<size_t>(screen.getStride()) + 20) * 4;
    EXPECT_EQ(away[3], 0);
    // A new rendering pending: the caller paints itself.
    target.setCacheBusy(true);
    EXPECT_FALSE(drawCachedWire(target, &viewMan, &screen, job.bounds));
    releaseWireBlitContext();
}

// At 150 % and 200 % a cable's image holds the editor's device pixels and
// shows exactly what painting the cable straight onto the editor shows, not
// an image of scale 1 stretched; an image of another scale is not drawn, so
// that the caller paints the cable and asks for one at the new scale. A box
// that starts between two device pixels (an odd control unit at 150 %) is
// no exception: the image is not moved by half a pixel.
TEST(WireCacheThreads, ImageIsDrawnAtTheEditorsScaleAndNotAtAnother)
{
    AM_ViewMan viewMan;
    for (const float scale : {1.0f, 1.5f, 2.0f})
        for (const float odd : {0.0f, 1.0f})
        {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " odd " << odd);
            WireCacheTarget target;
            PaintWireJob job = jobFor(target, &viewMan);
            // The box on even control units, or moved by one onto odd ones.
            const auto even = [](float v, bool up)
            { return 2.0f * (up ? std::ceil(v / 2.0f) : std::floor(v / 2.0f)); };
            const float left = even(job.bounds.x, false) + odd;
            const float top = even(job.bounds.y, false) + odd;
            job.bounds = {left, top, even(job.bounds.x + job.bounds.w, true) - left,
                          even(job.bounds.y + job.bounds.h, true) - top};
            job.scale = scale;
            const int w = static_cast<int>(400 * scale);
            const int h = static_cast<int>(200 * scale);
            const auto screenAt = [&](float s)
            {
                auto screen = std::make_unique<AM_AGG_Context>(w, h);
                screen->setScale(s, static_cast<float>(w), static_cast<float>(h));
                screen->clear();
                return screen;
            };
            const auto expected = screenAt(scale);
            paintWireUsingFillPath(expected.get(), job.points, static_cast<int>(job.pointCount),
                                   job.rgba, true, job.width, job.look);
            target.setCacheBusy(true);
            queuePaintWireJob(job);
            drainQueue();
            const auto other = screenAt(scale == 1.0f ? 2.0f : 1.0f);
            EXPECT_FALSE(drawCachedWire(target, &viewMan, other.get(), job.bounds));
            const auto got = screenAt(scale);
            ASSERT_TRUE(drawCachedWire(target, &viewMan, got.get(), job.bounds));
            // Alike within the rounding of a fill moved by whole pixels.
            int differing = 0;
            int inked = 0;
            for (size_t i = 0; i < static_cast<size_t>(w) * h * 4; i += 4)
            {
                int worst = 0;
                for (size_t k = 0; k < 4; ++k)
                    worst = std::max(
                        worst, std::abs(got->getPixels()[i + k] - expected->getPixels()[i + k]));
                differing += worst > 2 ? 1 : 0;
                inked += expected->getPixels()[i + 3] != 0;
            }
            EXPECT_GT(inked, 100);
            EXPECT_EQ(differing, 0);
        }
    releaseWireBlitContext();
}

} // namespace
