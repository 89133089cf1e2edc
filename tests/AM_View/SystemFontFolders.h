// The system font folders of the window contexts, set for as long as a test
// needs them and given back as they were at its end.
#pragma once

#include "AM_View/AM_AGG_Context.h"

#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

// The folders are one setting of the whole process: a test that left its
// own behind (a temporary folder, or none) took the fonts away from every
// later test in the same run that draws text without a font folder of its
// own, such as the popup menus.
class SystemFontFolders
{
public:
    explicit SystemFontFolders(const std::vector<std::string>& folders = {})
        : before(AM_AGG_Context::systemFontFolders())
    {
        AM_AGG_Context::setSystemFontFolders(folders);
    }
    ~SystemFontFolders() { AM_AGG_Context::setSystemFontFolders(before); }
    SystemFontFolders(const SystemFontFolders&) = delete;
    SystemFontFolders& operator=(const SystemFontFolders&) = delete;

    void set(const std::vector<std::string>& folders)
    {
        AM_AGG_Context::setSystemFontFolders(folders);
    }

private:
    std::vector<std::string> before;
};

} // namespace qxr_test
