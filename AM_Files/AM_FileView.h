// Read-only byte views of whole files (memory-mapped) or of bytes already in
// memory, behind one small interface.
//
// Thread: any. A view is never written, so several threads may read one at
// once; its bytes stay valid while its handle lives.
#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/iostreams/device/mapped_file.hpp>

#include <cstddef>
#include <memory>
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
    // A read-only mapping of a whole file.
    class Impl : public Buffer::Impl
    {
    public:
        // Maps the whole file; false (with a log line beginning "ERROR:
        // FileMap::Impl::load") when it cannot be mapped, an empty file
        // included.
        bool load(const boost::filesystem::path& path);
        const char* data() const override;
        size_t size() const override;

    private:
        boost::iostreams::mapped_file_source mapping;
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

// The file mapped as a view; null when it could not be mapped.
Handle mapFile(const boost::filesystem::path& path);

// The view's first byte and length; null and 0 for a null handle.
const char* data(const Handle& view);
size_t size(const Handle& view);

} // namespace AM_FileView
