// The progress of a running soundset operation: the interface a worker
// reports through and the one implementation, shared between the worker and
// the editor's displays (the info display follows it after object message 62).
//
// Threads: the worker writes, any thread reads; every operation says which.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AM_FileArchive
{

class Progress
{
public:
    virtual ~Progress() = default;
    // Thread: worker. The text shown to the user.
    virtual void setMessage(const std::string& text) = 0;
    // Thread: worker. Progress of the item in work, in percent.
    virtual void setProgress(float percent) = 0;
    // Thread: worker. The job is over (finished, failed or stopped).
    virtual void cancel() = 0;
    // Thread: worker. The item in work, from 1; 0 at the end.
    virtual void setDone(uint32_t index) = 0;
    // Thread: worker. The number of items; 0 at the end.
    virtual void setTotal(uint32_t count) = 0;
    // Thread: any. Copies of the current values.
    virtual std::string message() const = 0;
    virtual float progress() const = 0;
    virtual bool isCancelled() const = 0;
    virtual uint32_t done() const = 0;
    virtual uint32_t total() const = 0;
};

} // namespace AM_FileArchive

// The one progress implementation. Every value is read and written under
// one mutex and handed out as a copy, so a display never sees a text while
// the worker replaces it. Each change of text is kept, in order.
class SharedProgress : public AM_FileArchive::Progress
{
public:
    // Appends the text unless it equals the current one.
    void setMessage(const std::string& text) override;
    void setProgress(float percent) override;
    void cancel() override;
    void setDone(uint32_t index) override;
    void setTotal(uint32_t count) override;
    std::string message() const override;
    float progress() const override;
    bool isCancelled() const override;
    uint32_t done() const override;
    uint32_t total() const override;
    // Thread: any. Every text set so far, the first entry the empty text.
    std::vector<std::string> messages() const;

private:
    mutable AM_STD::Mutex mutex;
    std::vector<std::string> messageList{std::string()};
    float percent = 0;
    uint32_t doneIndex = 0;
    uint32_t totalCount = 0;
    bool stopped = false;
};
