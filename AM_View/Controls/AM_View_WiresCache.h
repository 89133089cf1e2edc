// The cable cache: a process-wide queue of shaded-cable renderings, one
// shared worker thread (WireCacheUpdater) that renders them into pixel-run
// stores, and the drawing of a finished store.
//
// Locks: one process-wide mutex guards the queue and the worker; each
// cable's WireCacheTarget lock guards its store and its busy flag. The two
// are never held together.
#pragma once

#include "AM_View/AM_Geometry.h"
#include "AM_View/AM_ViewCompressedImageData.h"
#include "AM_View/Controls/AM_View_WiresPaint.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

class AM_Context;
class AM_ViewMan;

// The cache state of one cable (its socket): the store of its last shaded
// image and whether a rendering is queued or running. Destroying it takes
// its jobs out of the queue and stops the worker, so that no rendering
// outlives it.
class WireCacheTarget
{
public:
    WireCacheTarget() = default;
    WireCacheTarget(const WireCacheTarget&) = delete;
    WireCacheTarget& operator=(const WireCacheTarget&) = delete;
    virtual ~WireCacheTarget();

    // Thread: any; under the target's lock.
    void setCacheBusy(bool busy);
    bool isCacheBusy();

    // The store, guarded by cacheLock.
    AM_ViewCompressedImageData& getStore() { return store; }
    std::mutex& getCacheLock() { return cacheLock; }
    // The editor scale the store's image was drawn at (device pixels per
    // control unit); under cacheLock.
    float getStoreScale() const { return storeScale; }
    void setStoreScale(float scale) { storeScale = scale; }

private:
    std::mutex cacheLock;
    AM_ViewCompressedImageData store;
    float storeScale = 1.0f;
    bool cacheBusy = false;
};

// One request to render a shaded cable image. Everything the worker reads
// is copied in, so the user-interface thread may change the cable's path,
// colour and the style meanwhile.
struct PaintWireJob
{
    static constexpr int kPoints = 256;

    AM_ViewMan* viewMan = nullptr; // makes the off-screen context
    WireCacheTarget* socket = nullptr;
    AM_ViewCompressedImageData* store = nullptr;
    uint32_t pointCount = 0;
    AM_Point points[kPoints];
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    AM_Wires::WireLook look;
    AM_Rect bounds; // the image's rectangle in view coordinates
    float width = 3.0f;
    // The editor scale the image is drawn at, so that at 150 % or 200 % it
    // holds as many pixels as the editor shows of it.
    float scale = 1.0f;
};

// Queues the job (a queued job of the same socket is replaced; the new one
// goes to the end) and starts the worker when there is none ("start new
// WireCacheUpdater thread"). The caller sets the socket busy first.
// Thread: user interface.
void queuePaintWireJob(const PaintWireJob& job);

// Takes every queued job of the socket out of the queue. Thread: any.
void removePaintWireJobs(const WireCacheTarget* socket);

// Thread: any; under the mutex.
size_t getSizeOfPaintWireJobQueue();

// Whether a worker thread exists. Thread: any.
bool isWirePaintWorkerRunning();

// The worker's rendering of one job: an off-screen context of the job's
// bounds painted with the shader, kept as runs in the job's store. Without a
// context the job is dropped. Thread: the worker (any).
void renderWireCacheJob(const PaintWireJob& job);

// Stops and joins the worker; jobs still queued are rendered by the next
// worker. Thread: user interface.
void stopWirePaintWorker();

// The worker's loop: renders queued jobs first in first out, waits up to
// 100 ms when there are none, ends when asked to stop ("WireCacheUpdater
// interrupted"). It logs the number of its live copies.
class WireCacheUpdater
{
public:
    struct Control; // the stop flag and the wake-up of one worker

    explicit WireCacheUpdater(Control* control);
    WireCacheUpdater(const WireCacheUpdater& other);
    WireCacheUpdater& operator=(const WireCacheUpdater&) = delete;
    ~WireCacheUpdater();

    void run();
    void operator()() { run(); }

private:
    Control* control;
};

// Draws the socket's finished image into the target over the box (the
// path's box grown by 8) through the process-wide blit context, and sets
// its drawn flag. False (nothing drawn) while the store holds no image, one
// drawn at another scale than the target's, or a rendering is pending: the
// caller then paints the cable itself and queues a new image. Thread: user
// interface.
bool drawCachedWire(WireCacheTarget& socket, AM_ViewMan* viewMan, AM_Context* target,
                    const AM_Rect& box);

// Deletes the blit context (at editor close). Thread: user interface.
void releaseWireBlitContext();
