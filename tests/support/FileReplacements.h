// Counts how often files in a folder are put in place by a rename, as a
// writer that writes a temporary file and renames it over its target does
// (libzip at every close of an archive).
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace qxr_test
{

class FileReplacements
{
public:
    explicit FileReplacements(const std::string& folder)
        : descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (descriptor >= 0)
            // The temporary names moved away keep two renames onto one name from
            // being merged into one event.
            watch = inotify_add_watch(descriptor, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~FileReplacements()
    {
        if (descriptor >= 0)
            close(descriptor);
    }
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    bool watching() const { return descriptor >= 0 && watch >= 0; }

    // The renames onto `name` since the watch began (or the last call).
    int countOnto(const std::string& name)
    {
        alignas(inotify_event) char buffer[16384];
        ssize_t got = 0;
        while ((got = read(descriptor, buffer, sizeof buffer)) > 0)
            for (char* at = buffer; at < buffer + got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name == event->name)
                    ++count;
                at += sizeof(inotify_event) + event->len;
            }
        const int result = count;
        count = 0;
        return result;
    }

private:
    int descriptor = -1;
    int watch = -1;
    int count = 0;
};

} // namespace qxr_test
