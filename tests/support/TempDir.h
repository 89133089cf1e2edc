// A fresh temporary folder for one test, removed with everything in it.
#pragma once

#include <string>
#include <vector>

namespace qxr_test
{

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return root; }
    // path() + "/" + relative
    std::string file(const std::string& relative) const;

private:
    std::string root;
};

// Writes a whole file (creating parent folders); returns false on failure.
bool writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
// The names of a folder's entries, sorted; empty for no folder.
std::vector<std::string> folderEntries(const std::string& folder);
// The lines of a text, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);
// The value of the first "key=value" line of a program's output, or
// "<missing key>".
std::string field(const std::string& out, const std::string& key);

// Runs a program with extra environment entries ("NAME=value") and waits.
// Returns its exit status, and its standard output and error if asked. The
// program's log shows every level (QXR_LOG_LEVEL=debug) unless the entries
// name QXR_LOG_LEVEL.
struct ProcessResult
{
    int status = -1;
    std::string out;
    std::string err;
};
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment);

// The running test program, for tests that run some of its own (disabled,
// planted) tests in a child process; empty when it cannot be found.
std::string ownProgram();

} // namespace qxr_test
