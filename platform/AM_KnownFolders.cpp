// Known folders from the environment and the XDG user-dirs file.
#include "platform/AM_KnownFolders.h"
#include "platform/AM_Environment.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string_view>
#include <vector>

namespace AM_Platform
{

namespace
{

// An unset variable and one set to nothing both come back as the empty string, so callers need
// only test empty().
std::string envValue(const char* name)
{
    const char* v = AM_getEnvironment(name);
    return v ? std::string(v) : std::string();
}

// The text of a double-quoted shell word: a backslash keeps the '"', '\',
// '$' or '`' after it and is itself dropped; before anything else it stays.
std::string unquoted(const std::string& quoted)
{
    std::string text;
    for (size_t at = 0; at < quoted.size(); ++at)
    {
        const char c = quoted[at];
        // A backslash at the very end has nothing to escape and is kept. For example, a\"b becomes
        // a"b, while a\nb keeps its backslash.
        if (c == '\\' && at + 1 < quoted.size() &&
            std::string_view("\"\\$`").find(quoted[at + 1]) != std::string_view::npos)
            text += quoted[++at];
        else
            text += c;
    }
    return text;
}

// Reads KEY="value" from user-dirs.dirs, expanding a leading $HOME.
std::optional<std::string> userDirsEntry(const std::string& configHome, const std::string& home,
                                         const std::string& key)
{
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line))
    {
        // The match must start at column 0 and include the "=", so commented or indented lines and
        // longer keys are passed over. The first entry with a usable path wins.
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = unquoted(value.substr(1, value.size() - 2));
        // The 5 is the length of "$HOME": with home /home/u, "$HOME/Music" becomes /home/u/Music.
        // The caller has already ruled out an empty home.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        else if (value.empty() || value.front() != '/')
            continue; // the format allows only absolute or $HOME-relative paths
        return stripTrailingSlash(value);
    }
    return std::nullopt;
}

// A folder that only this user may enter.
bool privateFolder(const std::string& path)
{
    struct stat st
    {
    };
    // The order matters: front() needs a non-empty path, and st is filled only once stat succeeds.
    // The mask 077 covers the group and other bits, so mode 0700 passes and 0750 fails (0750 & 077
    // is 050).
    return !path.empty() && path.front() == '/' && stat(path.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The process's own temporary folder, made on first use.
class PrivateTemporaryFolder
{
public:
    ~PrivateTemporaryFolder()
    {
        if (!path.empty())
            rmdir(path.c_str()); // only succeeds when nothing is left in it
    }

    std::optional<std::string> get()
    {
        // Held over both the check and the creation, so two threads asking first at the same time
        // get one folder between them.
        std::lock_guard<std::mutex> lock(mutex);
        // The stored folder is checked again on each call; if it was deleted or its mode was
        // opened up meanwhile, a new one takes its place.
        if (path.empty() || !privateFolder(path))
        {
            std::string base = envValue("TMPDIR");
            if (base.empty() || base.front() != '/')
                base = "/tmp";
            std::string pattern = stripTrailingSlash(base) + "/vexo-tmp-XXXXXX";
            // mkdtemp writes the chosen name over the six X characters in place, so it needs a
            // writable buffer that ends in a null byte.
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back(0);
            if (!mkdtemp(buffer.data()))
                return std::nullopt;
            path = buffer.data();
        }
        return path;
    }

private:
    std::mutex mutex;
    std::string path;
};

PrivateTemporaryFolder g_privateTemporary;

} // namespace

std::string stripTrailingSlash(std::string path)
{
    // Stopping at one character keeps the root: "/a//" becomes "/a" and "///" becomes "/". An
    // empty path is returned as it is, without reaching back().
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::optional<std::string> temporaryFolder()
{
    const std::string runtime = stripTrailingSlash(envValue("XDG_RUNTIME_DIR"));
    if (privateFolder(runtime))
        return runtime;
    return g_privateTemporary.get();
}

std::string homeFolder()
{
    std::string home = envValue("HOME");
    if (!home.empty())
        return stripTrailingSlash(home);
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // getpwuid_r also returns 0 when the user has no entry, and then found stays null. pw_dir
    // points into buffer, so it is copied to a string before buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return stripTrailingSlash(found->pw_dir);
    return {};
}

std::optional<std::string> knownFolder(KnownFolder folder)
{
    if (folder == KnownFolder::Temporary)
        return temporaryFolder(); // needs no home folder
    const std::string home = homeFolder();
    std::string configHome = envValue("XDG_CONFIG_HOME");
    // A relative value is treated like an unset one.
    if (configHome.empty() || configHome.front() != '/')
    {
        if (home.empty())
            return std::nullopt;
        configHome = home + "/.config";
    }
    configHome = stripTrailingSlash(configHome);

    // The cases below either return or set both pointers. A new enumerator must do the same,
    // because the code after the switch uses key and fallback without a null check.
    const char* key = nullptr;
    const char* fallback = nullptr;
    switch (folder)
    {
        case KnownFolder::ConfigHome:
            return configHome;
        case KnownFolder::Temporary:
            return temporaryFolder();
        case KnownFolder::DataHome:
        {
            std::string data = envValue("XDG_DATA_HOME");
            if (!data.empty() && data.front() == '/')
                return stripTrailingSlash(data);
            if (home.empty())
                return std::nullopt;
            return home + "/.local/share";
        }
        case KnownFolder::Desktop:
            key = "XDG_DESKTOP_DIR";
            fallback = "/Desktop";
            break;
        case KnownFolder::Documents:
            key = "XDG_DOCUMENTS_DIR";
            fallback = "/Documents";
            break;
        case KnownFolder::PublicDocuments:
            key = "XDG_PUBLICSHARE_DIR";
            fallback = "/Public";
            break;
        case KnownFolder::Downloads:
            key = "XDG_DOWNLOAD_DIR";
            fallback = "/Downloads";
            break;
    }
    const std::string fromEnv = envValue(key);
    if (!fromEnv.empty() && fromEnv.front() == '/')
        return stripTrailingSlash(fromEnv);
    // Home can still be empty here when XDG_CONFIG_HOME was absolute; both the $HOME entries and
    // the fallback need it.
    if (home.empty())
        return std::nullopt;
    if (auto entry = userDirsEntry(configHome, home, key))
        return entry;
    return home + fallback;
}

} // namespace AM_Platform
