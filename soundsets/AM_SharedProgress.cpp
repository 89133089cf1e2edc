// The shared progress: every value under one mutex, handed out as a copy.
#include "soundsets/AM_SharedProgress.h"

#include <mutex>

// Each setter and getter takes the one mutex for a single value, so a call is consistent in itself
// but two calls are not: between done() and total() the worker may write, and a display can pair a
// new index with an old total. The lock is released before a getter's caller uses its copy.
void SharedProgress::setMessage(const std::string& text)
{
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    // back() needs a non-empty list; the header starts it with one empty text and nothing removes
    // entries.
    if (messageList.back() != text)
        messageList.push_back(text);
}

void SharedProgress::setProgress(float value)
{
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    percent = value;
}

void SharedProgress::cancel()
{
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    stopped = true;
}

void SharedProgress::setDone(uint32_t index)
{
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    doneIndex = index;
}

void SharedProgress::setTotal(uint32_t count)
{
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    totalCount = count;
}

std::string SharedProgress::message() const
{
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    return messageList.back();
}

float SharedProgress::progress() const
{
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    return percent;
}

bool SharedProgress::isCancelled() const
{
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    return stopped;
}

uint32_t SharedProgress::done() const
{
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    return doneIndex;
}

uint32_t SharedProgress::total() const
{
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    return totalCount;
}

std::vector<std::string> SharedProgress::messages() const
{
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    return messageList;
}
