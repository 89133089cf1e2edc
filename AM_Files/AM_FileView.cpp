// File views read into memory, and buffered views.
#include "AM_Files/AM_FileView.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <stdexcept>
#include <system_error>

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
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::system_error systemError(const char* what)
{
    return std::system_error(errno, std::generic_category(), what);
}

// The file's bytes, as many as it holds at the time of reading; throws as
// openRegularFile does, and on a file that cannot be read. The size taken
// before reading only sizes the buffer: a file cut short meanwhile ends the
// read early.
// The file opened for reading, and its status; throws on a file that cannot
// be opened, or that is no regular file. The open does not block, so a named
// pipe or a device standing under a file's name is refused at once instead
// of waiting for a writer; a regular file reads the same either way.
struct stat openRegularFile(const boost::filesystem::path& path, Descriptor& file)
{
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file.fd < 0)
        throw systemError("cannot open the file");
    struct stat status = {};
    if (::fstat(file.fd, &status) != 0)
        throw systemError("cannot read the file's status");
    if (!S_ISREG(status.st_mode))
        throw std::runtime_error("not a regular file");
    return status;
}

std::vector<char> readWholeFile(const boost::filesystem::path& path)
{
    Descriptor file;
    const struct stat status = openRegularFile(path, file);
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
        AM_logFormatted("ERROR: FileMap::Impl::load {} failed - {}.", path, e.what());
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
        Descriptor file;
        (void)openRegularFile(path, file);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

Handle viewOfFile(const boost::filesystem::path& path)
{
    if (Handle view = mapFile(path))
        return view;
    boost::system::error_code error;
    if (boost::filesystem::is_regular_file(path, error) &&
        boost::filesystem::file_size(path, error) == 0 && !error)
        return std::make_unique<Buffered::Impl>(std::vector<char>());
    return nullptr;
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
