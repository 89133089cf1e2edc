// The library's service exports.
#include "AM_Files/AM_ServiceExports.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_String.h"
#include "platform/AM_AccessCheck.h"
#include "platform/AM_ShellLink.h"

#include <boost/filesystem.hpp>

#include <cstring>
#include <string>

namespace fs = boost::filesystem;

namespace
{

// Answers service calls that take wide strings: logging a text, testing whether a folder could be
// written, and reading where a link points. Wide input goes through toUtf8 first, because the path
// and platform calls here work on byte strings. The exports that do real work catch exceptions and
// pass them to reportFailure, returning a fallback where they have a result. resolveShortcut
// leaves its answer in static buffers of this size, which includes the closing zero.
constexpr size_t kLinkBufferSize = 260;

// The two result buffers of resolveShortcut.
wchar_t g_wideTarget[kLinkBufferSize];
// The pointer that resolveShortcut returns aims here, so callers must not free it and must copy
// the text before the next call overwrites it.
char g_narrowTarget[kLinkBufferSize];

void appendUtf8(std::string& out, uint32_t c)
{
    // Surrogates and values past the Unicode range have no UTF-8 form; the replacement character
    // then takes the three-byte branch as EF BF BD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        // U+20AC, for example, becomes E2 82 AC: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-32 to UTF-8; invalid code points become U+FFFD.
std::string toUtf8(const wchar_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (const wchar_t* p = text; *p; ++p)
        appendUtf8(out, static_cast<uint32_t>(*p));
    return out;
}

// UTF-8 (or other bytes) to UTF-32, at most `room` - 1 characters and a zero.
void toWide(const std::string& text, wchar_t* out, size_t room)
{
    size_t n = 0;
    for (size_t at = 0; at < text.size() && n + 1 < room;)
    {
        const auto lead = static_cast<unsigned char>(text[at]);
        size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three following bytes. E2 82 AC starts with 2, grows to 0x82 and ends as 0x20AC.
        uint32_t c = lead < 0x80 ? lead : lead & (0x3F >> extra);
        bool valid = lead < 0x80 || extra > 0;
        for (size_t i = 1; valid && i <= extra; ++i)
        {
            if (at + i >= text.size() || (static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        }
        out[n++] = valid ? static_cast<wchar_t>(c) : static_cast<wchar_t>(0xFFFD);
        // After a bad sequence just one byte is skipped, so a valid character right behind it is
        // still read.
        at += valid ? extra + 1 : 1;
    }
    out[n] = 0;
}

// Copies at most room - 1 bytes, stepping back to a character boundary when
// the text is cut.
void copyBounded(const std::string& text, char* out, size_t room)
{
    size_t n = text.size();
    if (n >= room)
    {
        n = room - 1;
        // text[n] is the first byte dropped. While it is a continuation byte, the cut lies inside
        // a character, so n moves back to that character's lead byte, which is dropped too.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// Logs an escaped exception; the log itself must not throw out of here.
void reportFailure(const char* function)
{
    // Callers are already inside a catch handler, so an exception from the log would otherwise
    // leave the exported function.
    try
    {
        AM_STD::log("ERROR: %s failed with an exception", function);
    }
    catch (...)
    {
    }
}

} // namespace

bool InitDll()
{
    return true;
}

bool ExitDll()
{
    return true;
}

void postInstall() {}

int32_t getBuildNo()
{
    return kBuildNumber;
}

void Function1()
{
    try
    {
        AM_STD::log("HELLO WORLD!");
    }
    catch (...)
    {
        reportFailure("Function1");
    }
}

void Function2(const wchar_t* text)
{
    try
    {
        if (!text)
        {
            AM_STD::log("Log: (null)");
            return;
        }
        const AM_String wide(toUtf8(text).c_str());
        AM_STD::log("Log: %S", &wide);
    }
    catch (...)
    {
        reportFailure("Function2");
    }
}

bool checkWritePermissions(const wchar_t* path)
{
    try
    {
        if (!path)
            return false;
        fs::path folder(toUtf8(path));
        // Climbs to the nearest existing folder, so a path still to be created is judged by where
        // it would be made: for /a/b/c with just /a present, /a is tested. A file at the path is
        // judged by its parent. A relative path with no existing folder in it runs out of parents
        // and gives false.
        for (;;)
        {
            boost::system::error_code ec;
            if (fs::is_directory(folder, ec))
                break;
            if (!folder.has_parent_path() || folder.parent_path() == folder)
                return false;
            folder = folder.parent_path();
        }
        return AM_Platform::mayWriteFolder(folder.string());
    }
    catch (...)
    {
        reportFailure("checkWritePermissions");
        return false;
    }
}

const char* resolveShortcut(const wchar_t* linkPath)
{
    try
    {
        const std::string link = toUtf8(linkPath);
        const AM_String called(link.c_str());
        AM_STD::log("Trying to resolve link called %S", &called);
        // Cleared before the lookup, so a null or empty path, or an entry that is no link, yields
        // an empty string and not the previous answer.
        g_wideTarget[0] = 0;
        g_narrowTarget[0] = 0;
        if (!link.empty())
        {
            // The stored target, whether or not it exists, like a link file's
            // recorded path.
            const AM_Platform::LinkResolution resolved = AM_Platform::resolveLink(link);
            if (resolved.status != AM_Platform::LinkStatus::NotALink)
            {
                toWide(resolved.target, g_wideTarget, kLinkBufferSize);
                // The limit here counts bytes, while toWide counts characters, so a long non-ASCII
                // target can be cut earlier in this buffer than in the wide one.
                copyBounded(resolved.target, g_narrowTarget, kLinkBufferSize);
            }
        }
        const AM_String found(toUtf8(g_wideTarget).c_str());
        AM_STD::log("What we found was: %S", &found);
        AM_STD::log("(equally): %s", static_cast<const char*>(g_narrowTarget));
        return g_narrowTarget;
    }
    catch (...)
    {
        reportFailure("resolveShortcut");
        g_narrowTarget[0] = 0;
        return g_narrowTarget;
    }
}
