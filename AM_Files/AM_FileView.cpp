// Memory-mapped and buffered file views.
#include "AM_Files/AM_FileView.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <boost/filesystem.hpp>

#include <stdexcept>

namespace AM_FileView
{

bool FileMap::Impl::load(const boost::filesystem::path& path)
{
    try
    {
        // An empty file cannot be mapped; the mapping layer reports it like
        // any other failure.
        boost::system::error_code ec;
        if (boost::filesystem::is_regular_file(path, ec) && boost::filesystem::is_empty(path, ec) &&
            !ec)
            throw std::runtime_error("the file is empty");
        mapping.open(path);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: FileMap::Impl::load {} failed - {}.", path, e.what());
        return false;
    }
    if (!mapping.is_open())
    {
        AM_logFormatted("ERROR: FileMap::Impl::load {} failed - is_open() returned false.", path);
        return false;
    }
    return true;
}

const char* FileMap::Impl::data() const
{
    return mapping.data();
}

size_t FileMap::Impl::size() const
{
    return mapping.size();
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

const char* data(const Handle& view)
{
    return view ? view->data() : nullptr;
}

size_t size(const Handle& view)
{
    return view ? view->size() : 0;
}

} // namespace AM_FileView
