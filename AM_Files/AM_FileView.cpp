// File views read into memory, and buffered views.
#include "AM_Files/AM_FileView.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AM_FileView
{

namespace
{

// Closes the descriptor it owns.
struct Descriptor
{
    int fd = -1;
    Descriptor() = default;
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

std::system_error systemError(const char* what)
{
    return std::system_error(errno, std::generic_category(), what);
}

// The file opened without waiting on it, its status in `status`; throws on
// a file that cannot be opened, or that is no regular file. The open does
// not block, so a named pipe or a device standing under a file's name is
// refused at once instead of waiting for a writer; a regular file opens the
// same either way, and is read or written as usual once it is open.
Descriptor openRegular(const boost::filesystem::path& path, int flags, struct stat& status)
{
    Descriptor file;
    file.fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (file.fd < 0)
        throw systemError("cannot open the file");
    if (::fstat(file.fd, &status) != 0)
        throw systemError("cannot read the file's status");
    if (!S_ISREG(status.st_mode))
        throw std::runtime_error("not a regular file");
    const int mode = ::fcntl(file.fd, F_GETFL);
    if (mode < 0 || ::fcntl(file.fd, F_SETFL, mode & ~O_NONBLOCK) != 0)
        throw systemError("cannot set the file's mode");
    return file;
}

// The file's bytes, as many as it holds at the time of reading; throws on a
// file that cannot be opened or read, or that is no regular file (see
// openRegular). The size taken before reading only sizes the buffer: a file
// cut short meanwhile ends the read early.
std::vector<char> readWholeFile(const boost::filesystem::path& path)
{
    struct stat status = {};
    const Descriptor file = openRegular(path, O_RDONLY, status);
    std::vector<char> bytes(static_cast<size_t>(status.st_size));
    size_t have = 0;
    while (have < bytes.size())
    {
        const ssize_t got = ::read(file.fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw systemError("cannot read the file");
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
    }
    bytes.resize(have);
    return bytes;
}

// The log line of a file that gives no view.
void logUnreadable(const boost::filesystem::path& path, const char* why)
{
    AM_logFormatted("ERROR: FileMap::Impl::load {} failed - {}.", path, why);
}

} // namespace

bool FileMap::Impl::load(const boost::filesystem::path& path)
{
    try
    {
        bytes = readWholeFile(path);
        // An empty file has no view, as before: callers take a null handle
        // for "nothing to read".
        if (bytes.empty())
            throw std::runtime_error("the file is empty");
    }
    catch (const std::exception& e)
    {
        bytes.clear();
        logUnreadable(path, e.what());
        return false;
    }
    return true;
}

const char* FileMap::Impl::data() const
{
    return bytes.empty() ? nullptr : bytes.data();
}

size_t FileMap::Impl::size() const
{
    return bytes.size();
}

Buffered::Impl::Impl(std::vector<char> bytesIn)
    : bytes(std::move(bytesIn)), first(bytes.data()), length(bytes.size())
{
}

Handle mapFile(const boost::filesystem::path& path)
{
    auto view = std::make_unique<FileMap::Impl>();
    if (!view->load(path))
        return nullptr;
    return view;
}

bool canReadFile(const boost::filesystem::path& path)
{
    try
    {
        struct stat status = {};
        (void)openRegular(path, O_RDONLY, status);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

Handle viewOfFile(const boost::filesystem::path& path)
{
    // One read decides: an empty file is a valid (empty) view here, so it
    // is neither logged as a failure nor looked at a second time.
    try
    {
        return std::make_unique<Buffered::Impl>(readWholeFile(path));
    }
    catch (const std::exception& e)
    {
        logUnreadable(path, e.what());
        return nullptr;
    }
}

std::FILE* openRegularFile(const boost::filesystem::path& path, bool forWriting, std::string* why)
{
    try
    {
        struct stat status = {};
        Descriptor file = openRegular(path, forWriting ? O_RDWR | O_CREAT : O_RDONLY, status);
        // Emptied only once it is known to be a regular file.
        if (forWriting && ::ftruncate(file.fd, 0) != 0)
            throw systemError("cannot empty the file");
        std::FILE* stream = ::fdopen(file.fd, forWriting ? "wb+" : "rb");
        if (!stream)
            throw systemError("cannot open the file");
        file.release();
        return stream;
    }
    catch (const std::exception& e)
    {
        if (why)
            *why = e.what();
        return nullptr;
    }
}

const char* data(const Handle& view)
{
    return view ? view->data() : nullptr;
}

size_t size(const Handle& view)
{
    return view ? view->size() : 0;
}

} // namespace AM_FileView
