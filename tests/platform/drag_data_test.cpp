// The drag data object's values and the text/uri-list codec.
#include "platform/AM_DragData.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>

namespace
{

using AM_Platform::pathsFromUriList;
using AM_Platform::uriListFromPaths;

TEST(UriList, LocalFileUrisBecomePaths)
{
    // Mixes CRLF, a bare LF, an empty line and a last line without an end, all of which the parser
    // must accept. Escapes are decoded byte by byte: %C3%A4 becomes the two bytes of one UTF-8
    // character.
    const std::string list = "# a comment\r\n"
                             "file:///home/u/Lead%20Synth.qxp\r\n"
                             "file://localhost/tmp/b.qxp\n"
                             "\r\n"
                             "file:///tmp/%C3%A4.qxp";
    EXPECT_EQ(
        pathsFromUriList(list),
        (std::vector<std::string>{"/home/u/Lead Synth.qxp", "/tmp/b.qxp", "/tmp/\xC3\xA4.qxp"}));
}

// File managers that write the host put this machine's own name in (in
// any case), and some write the short form without a host part.
TEST(UriList, ThisMachinesHostNameAndTheShortFormAreLocal)
{
    // One byte is held back from gethostname and stays zero, so the name is terminated even if it
    // fills the rest of the buffer.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    ASSERT_NE(host[0], 0);
    std::string upper = host;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Five URIs give four paths: the last host is this machine's name plus "x", so comparing just
    // the beginning of the name would wrongly accept it.
    const std::string list = "file://" + std::string(host) + "/tmp/My%20Pad.qxp\r\n" + "file://" +
                             upper + "/tmp/b.qxp\r\n" + "file:/tmp/c%C3%A4.qxp\r\n" +
                             "file://LocalHost/tmp/d.qxp\r\n" + "file://" + host +
                             "x/tmp/e.qxp\r\n";
    EXPECT_EQ(pathsFromUriList(list),
              (std::vector<std::string>{"/tmp/My Pad.qxp", "/tmp/b.qxp", "/tmp/c\xC3\xA4.qxp",
                                        "/tmp/d.qxp"}));
}

TEST(UriList, ForeignHostileAndBrokenUrisAreSkipped)
{
    // Covers other schemes, a foreign host, a relative and a missing path, a cut-off escape, one
    // with non-hex digits, and %00, which would put a zero byte into the path.
    const char* const skipped[] = {
        "http://example.org/a.qxp", "file://otherhost/tmp/a.qxp",
        "file:relative.qxp",        "file://",
        "file:///tmp/a%2",          "file:///tmp/a%zz",
        "file:///tmp/a%00b",        "smb://share/a",
    };
    for (const char* uri : skipped)
        EXPECT_TRUE(pathsFromUriList(uri).empty()) << uri;
    // Raw control bytes, a zero among them, are no part of a URI.
    for (const std::string& uri :
         {std::string("file:///tmp/a\0b.qxp", 19), std::string("file:///tmp/a\rb.qxp"),
          std::string("file:///tmp/a\x01.qxp")})
        EXPECT_TRUE(pathsFromUriList(uri).empty()) << uri.size();
}

TEST(UriList, PathsRoundTripThroughTheList)
{
    // A raw newline would split the entry in two, and a bare % or # has its own meaning in a URI,
    // so these must be escaped to survive the round trip.
    const std::vector<std::string> paths = {"/tmp/a b%c.qxp", "/tmp/\xC3\xA4\n#x", "/x"};
    const std::string list = uriListFromPaths(paths);
    // The first URI takes 25 characters and its CRLF 2, so 29 characters also show the start of
    // the second entry.
    EXPECT_EQ(list.substr(0, 29), "file:///tmp/a%20b%25c.qxp\r\nfi");
    EXPECT_EQ(pathsFromUriList(list), paths);
}

TEST(DragDataValues, NamedValuesAreKeptByName)
{
    AM_Platform::DragData data;
    EXPECT_FALSE(data.getValue(AM_Platform::kPerformedDropEffect));
    data.setValue(AM_Platform::kPerformedDropEffect, AM_Platform::DropEffect::kMove);
    EXPECT_EQ(data.getValue(AM_Platform::kPerformedDropEffect), AM_Platform::DropEffect::kMove);
    // Setting one name leaves another unset.
    EXPECT_FALSE(data.hasValue(AM_Platform::kDisableDragText));
}

} // namespace
