// The count by reason of the files a folder operation left out (a pack into
// a ZIP archive, an unpack, a folder copy), for the one box that tells the
// user what is missing. Thread: user interface.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The title of the box that tells what a pack or a folder copy left out.
constexpr const char* kPackLeftOutTitle = "Files Left Out";

class LeftOutFiles
{
public:
    // `one` heads the text for one file; `many` (with the count for "{}")
    // for more. The log line begins with `operation`. The texts must outlive
    // the object (string literals).
    LeftOutFiles(const char* operation, const char* title, const char* one, const char* many)
        : operation(operation), title(title), one(one), many(many)
    {
    }
    void add(const std::string& reason);
    // The count of each reason under the heading, logged; empty when
    // nothing was left out.
    std::string text() const;
    // One modal box when anything was left out.
    void tell() const;

private:
    const char* operation;
    const char* title;
    const char* one;
    const char* many;
    std::vector<std::string> order;
    std::map<std::string, size_t> counts;
    size_t total = 0;
};
