// Read-only byte views of whole files or of bytes already in memory, behind
// one small interface.
//
// Thread: any. A view is never written, so several threads may read one at
// once; its bytes stay valid and unchanged while its handle lives, whatever
// other programs do to the file meanwhile.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace AM_FileView
{

struct Buffer
{
    // The abstract view.
    class Impl
    {
    public:
        virtual ~Impl() = default;
        virtual const char* data() const = 0;
        virtual size_t size() const = 0;
    };
};

struct FileMap
{
    // The bytes of a whole file, read into memory when it is loaded. A
    // memory mapping would fault (SIGBUS, the host's end) when another
    // program cuts the file short while it is read, and would show writes
    // made into the file in place; a copy does neither.
    class Impl : public Buffer::Impl
    {
    public:
        // Reads the whole file; false (with a log line beginning "ERROR:
        // FileMap::Impl::load") when it cannot be read, an empty file
        // included. Anything but a regular file (a named pipe, a device) is
        // refused without waiting on it ("not a regular file"). A file that
        // shrinks while it is read gives the bytes that were there.
        bool load(const boost::filesystem::path& path);
        const char* data() const override;
        size_t size() const override;

    private:
        std::vector<char> bytes;
    };
};

struct Buffered
{
    // Bytes that the view owns.
    class Impl : public Buffer::Impl
    {
    public:
        explicit Impl(std::vector<char> bytes);
        const char* data() const override { return first; }
        size_t size() const override { return length; }

    private:
        std::vector<char> bytes;
        const char* first = nullptr;
        size_t length = 0;
    };
};

// Owns one view, or is null.
using Handle = std::unique_ptr<Buffer::Impl>;

// Whether the file is a regular file this process may open for reading, told
// without reading any of it (nor waiting on a named pipe or a device).
bool canReadFile(const boost::filesystem::path& path);
// The file mapped as a view; null when it could not be mapped.
Handle mapFile(const boost::filesystem::path& path);
// The whole file as a view, an empty regular file as an empty buffer (a
// mapping refuses those) without a log line; null, with the log line of
// mapFile, when the file cannot be read.
Handle viewOfFile(const boost::filesystem::path& path);

// The file opened as a stream, without waiting on it: anything but a
// regular file (a named pipe, a socket, a device, a folder) is refused at
// once, as the views refuse it, where a plain open would wait for a writer
// or read for ever. For writing the file is made when missing and emptied
// (as "wb+"), else it is read ("rb"). Null when the file cannot be opened or
// is no regular file, with the reason in `why` when given ("not a regular
// file", or the system's text). The caller closes the stream.
std::FILE* openRegularFile(const boost::filesystem::path& path, bool forWriting,
                           std::string* why = nullptr);

// The view's first byte and length; null and 0 for a null handle.
const char* data(const Handle& view);
size_t size(const Handle& view);

} // namespace AM_FileView
