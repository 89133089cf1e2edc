// Mapped and buffered file views.
#include "AM_Files/AM_FileView.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using qxr_test::LogCapture;
using qxr_test::TempDir;
using qxr_test::writeFile;

namespace
{

TEST(FileView, NullHandleHasNoBytes)
{
    const AM_FileView::Handle none;
    EXPECT_EQ(AM_FileView::data(none), nullptr);
    EXPECT_EQ(AM_FileView::size(none), 0u);
}

TEST(FileView, MapsTheWholeFile)
{
    TempDir t;
    const std::string content = std::string("skin\0script", 11) + std::string(70000, 'x');
    ASSERT_TRUE(writeFile(t.file("skin.txt"), content));
    const AM_FileView::Handle view = AM_FileView::mapFile(t.file("skin.txt"));
    ASSERT_TRUE(view);
    ASSERT_EQ(AM_FileView::size(view), content.size());
    EXPECT_EQ(std::memcmp(AM_FileView::data(view), content.data(), content.size()), 0);
}

TEST(FileView, UnmappableFilesGiveNullAndALogLine)
{
    TempDir t;
    ASSERT_TRUE(writeFile(t.file("empty"), ""));
    for (const char* name : {"missing", "empty", ""})
    {
        LogCapture log;
        EXPECT_FALSE(AM_FileView::mapFile(t.file(name))) << name;
        EXPECT_EQ(log.text().rfind("ERROR: FileMap::Impl::load", 0), 0u) << log.text();
        EXPECT_TRUE(log.contains("failed - ")) << name;
    }
}

TEST(FileView, BufferedViewOwnsItsBytes)
{
    AM_FileView::Handle view =
        std::make_unique<AM_FileView::Buffered::Impl>(std::vector<char>{'c', 'o', 'n', 'f'});
    ASSERT_EQ(AM_FileView::size(view), 4u);
    EXPECT_EQ(std::string(AM_FileView::data(view), 4), "conf");
}

} // namespace
