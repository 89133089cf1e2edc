// The interface through which a watcher of folders reports changes on disk
// to its listeners, and the watcher's own face towards them.
//
// Thread: the watcher calls its listeners on the user-interface thread.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>

class AM_FilesystemObserver
{
public:
    // Entry kinds of the reports.
    static constexpr uint32_t kFile = 0;
    static constexpr uint32_t kDirectory = 1;

    // The seven reports, in this order. Any kind other than kDirectory is a
    // file.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void created(const boost::filesystem::path& path, uint32_t kind) = 0;
        virtual void removed(const boost::filesystem::path& path, uint32_t kind) = 0;
        virtual void modified(const boost::filesystem::path& path, uint32_t kind) = 0;
        virtual void renamed(const boost::filesystem::path& oldPath,
                             const boost::filesystem::path& newPath, uint32_t kind) = 0;
        virtual void moved(const boost::filesystem::path& oldPath,
                           const boost::filesystem::path& newPath, uint32_t kind) = 0;
        // The events since the last report no longer matter.
        virtual void reset() = 0;
        // Events were lost: everything, or only the directories, may have
        // changed.
        virtual void inconclusive(bool everything) = 0;
    };

    virtual ~AM_FilesystemObserver() = default;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
    // A listener that cannot tell what changed hands the event back: the
    // watcher re-arms and reports afresh.
    virtual void inconclusive(bool everything) = 0;
};
