// The report of the files a folder operation left out.
#include "presets/library/AM_LeftOutFiles.h"

#include "AM_Files/AM_Dialog.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <fmt/format.h>

void LeftOutFiles::add(const std::string& reason)
{
    // A reason enters order only on its first arrival, so text lists the reasons as they were
    // first met, not in the map's sorted order.
    if (counts.count(reason) == 0)
        order.push_back(reason);
    ++counts[reason];
    ++total;
}

std::string LeftOutFiles::text() const
{
    if (total == 0)
        return {};
    std::string text = total == 1 ? std::string(one) : fmt::format(fmt::runtime(many), total);
    for (const std::string& reason : order)
        text += fmt::format("\n{}: {}", reason, counts.at(reason));
    AM_logFormatted("{}: {}", operation, text);
    return text;
}

void LeftOutFiles::tell() const
{
    // Calling text also writes the log line, so its result is kept rather than asked for twice.
    const std::string shown = text();
    if (!shown.empty())
        AM_Dialog(title, shown, {"OK"}, 0);
}
