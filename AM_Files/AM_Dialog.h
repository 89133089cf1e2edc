// Questions asked outside the editor's own drawing: message boxes whose
// buttons carry the caller's option texts, and the folder and file pickers.
// All are modal, have no owner window and run on the calling thread.
#pragma once

#include <boost/filesystem/path.hpp>

#include <optional>
#include <string>
#include <vector>

// Shows a message box whose buttons are named after the options and holds
// the chosen option's text. One option gives an OK box, two an OK/Cancel
// box, three a Yes/No/Cancel box, the buttons in that order standing for the
// options in order. An answer that stands for no option (a closed box, a
// failure, more than three options) gives the last option and the log line
// "AM_Dialog ended unexpectedly, fallback to option \"...\"". Icon 3 shows
// the exclamation icon, 4 the stop icon, any other value none. A caller
// whose last option is not the safe one names the safe one as the fallback,
// which then stands for every answer that is no option.
//
// Thread: any. One dialog at a time in the process: a second caller waits
// until the first box is closed.
class AM_Dialog
{
public:
    AM_Dialog(const std::string& caption, const std::string& text,
              const std::vector<std::string>& options, int icon,
              const std::optional<std::string>& fallback = std::nullopt);

    const std::string& choice() const { return chosen; }
    operator const std::string&() const { return chosen; }

    // Thread: any. AM_Dialog with the two lines joined by one line feed.
    static std::string ask(const std::string& caption, const std::string& firstLine,
                           const std::string& secondLine, const std::vector<std::string>& options,
                           int icon, const std::optional<std::string>& fallback = std::nullopt);

    // Answer codes of messageBox.
    static constexpr int kAnswerOk = 1;
    static constexpr int kAnswerCancel = 2;
    static constexpr int kAnswerYes = 4;
    static constexpr int kAnswerNo = 8;

    // Thread: any. A plain box with an OK button and the two lines joined by
    // one line feed. 1 OK, 2 Cancel, 4 Yes, 8 No, nothing for anything else.
    static std::optional<int> messageBox(const std::string& caption, const std::string& firstLine,
                                         const std::string& secondLine);

private:
    std::string chosen;
};

// A file type of the file picker: a display name and extensions given with
// their leading dot (".qxp").
struct AM_FileFilter
{
    std::string name;
    std::vector<std::string> extensions;
};

// Thread: any. The picked folder; nothing on cancel or failure.
std::optional<boost::filesystem::path>
pickFolder(const std::string& title, const std::optional<boost::filesystem::path>& startFolder);

// Thread: any. The picked file; nothing on cancel or failure. The filter's
// pattern is its extensions each prefixed with "*" and joined with "; "; a
// filter without extensions is not offered.
std::optional<boost::filesystem::path>
pickFile(const std::string& title, const std::optional<AM_FileFilter>& filter,
         const std::optional<boost::filesystem::path>& startFolder);
