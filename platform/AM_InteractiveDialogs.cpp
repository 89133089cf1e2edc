// The interactive dialog backend: zenity or kdialog started with an
// argument vector; texts are passed as option values, never as markup or
// shell text.
#include "platform/AM_DialogService.h"
#include "platform/AM_Environment.h"
#include "platform/AM_Process.h"

#include <cstdlib>

namespace AM_Platform
{

namespace
{

bool displayPresent()
{
    const char* x = AM_getEnvironment("DISPLAY");
    const char* wayland = AM_getEnvironment("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

std::vector<std::string> patterns(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(start, end - start);
        const size_t first = item.find_first_not_of(' ');
        const size_t last = item.find_last_not_of(' ');
        if (first != std::string::npos)
            out.push_back(item.substr(first, last - first + 1));
        start = end + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : " ") + item;
    return out;
}

std::vector<std::string> zenityMessage(const MessageQuestion& q,
                                       const std::vector<std::string>& labels)
{
    std::vector<std::string> argv{"zenity"};
    if (q.buttons == MessageButtons::Ok)
        argv.push_back(q.icon == MessageIcon::Error     ? "--error"
                       : q.icon == MessageIcon::Warning ? "--warning"
                                                        : "--info");
    else
        argv.push_back("--question");
    argv.push_back("--no-markup");
    argv.push_back("--title=" + q.title);
    argv.push_back("--text=" + q.text);
    if (q.buttons != MessageButtons::Ok && q.icon != MessageIcon::None)
        argv.push_back(q.icon == MessageIcon::Error ? "--icon-name=dialog-error"
                                                    : "--icon-name=dialog-warning");
    argv.push_back("--ok-label=" + labels[0]);
    if (q.buttons == MessageButtons::YesNoCancel)
    {
        argv.push_back("--cancel-label=" + labels[2]);
        argv.push_back("--extra-button=" + labels[1]);
    }
    else if (labels.size() > 1)
    {
        argv.push_back("--cancel-label=" + labels[1]);
    }
    return argv;
}

std::vector<std::string> kdialogMessage(const MessageQuestion& q,
                                        const std::vector<std::string>& labels)
{
    const bool warn = q.icon != MessageIcon::None;
    std::vector<std::string> argv{"kdialog", "--title", q.title};
    switch (q.buttons)
    {
        case MessageButtons::Ok:
            argv.insert(argv.end(), {q.icon == MessageIcon::Error ? "--error"
                                     : warn                       ? "--sorry"
                                                                  : "--msgbox",
                                     q.text, "--ok-label", labels[0]});
            break;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNo:
            argv.insert(argv.end(), {warn ? "--warningyesno" : "--yesno", q.text, "--yes-label",
                                     labels[0], "--no-label", labels[1]});
            break;
        case MessageButtons::YesNoCancel:
            argv.insert(argv.end(),
                        {warn ? "--warningyesnocancel" : "--yesnocancel", q.text, "--yes-label",
                         labels[0], "--no-label", labels[1], "--cancel-label", labels[2]});
            break;
    }
    return argv;
}

} // namespace

InteractiveDialogService::InteractiveDialogService()
{
    if (!displayPresent())
        tool = Tool::None;
    else if (programOnPath("zenity"))
        tool = Tool::Zenity;
    else if (programOnPath("kdialog"))
        tool = Tool::Kdialog;
}

std::vector<std::string>
InteractiveDialogService::messageCommand(const MessageQuestion& question) const
{
    const std::vector<std::string> labels = buttonLabels(question);
    if (tool == Tool::Zenity)
        return zenityMessage(question, labels);
    if (tool == Tool::Kdialog)
        return kdialogMessage(question, labels);
    return {};
}

int InteractiveDialogService::messageAnswer(const MessageQuestion& question, int exitStatus,
                                            const std::string& output) const
{
    const std::vector<std::string> labels = buttonLabels(question);
    std::string printed = output;
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r'))
        printed.pop_back();
    switch (question.buttons)
    {
        case MessageButtons::Ok:
            // Closing a box that has only OK answers OK.
            return exitStatus == 0 || exitStatus == 1 ? kButtonOk : kButtonNone;
        case MessageButtons::OkCancel:
            return exitStatus == 0 ? kButtonOk : exitStatus == 1 ? kButtonCancel : kButtonNone;
        case MessageButtons::YesNo:
            return exitStatus == 0 ? kButtonYes : exitStatus == 1 ? kButtonNo : kButtonNone;
        case MessageButtons::YesNoCancel:
            if (exitStatus == 0)
                return kButtonYes;
            if (tool == Tool::Kdialog)
                return exitStatus == 1 ? kButtonNo : exitStatus == 2 ? kButtonCancel : kButtonNone;
            if (exitStatus == 1)
                return printed == labels[1] ? kButtonNo : kButtonCancel;
            return kButtonNone;
    }
    return kButtonNone;
}

int InteractiveDialogService::showMessage(const MessageQuestion& question)
{
    const std::vector<std::string> argv = messageCommand(question);
    if (argv.empty())
        return kButtonNone;
    const ProgramResult result = runProgram(argv, true);
    if (!result.started)
        return kButtonNone;
    return messageAnswer(question, result.exitStatus, result.output);
}

std::vector<std::string> InteractiveDialogService::pickCommand(const PickQuestion& question) const
{
    std::string start = question.startFolder;
    if (!start.empty() && start.back() != '/')
        start += '/';
    if (tool == Tool::Zenity)
    {
        std::vector<std::string> argv{"zenity", "--file-selection", "--title=" + question.title};
        if (question.folder)
            argv.push_back("--directory");
        if (!start.empty())
            argv.push_back("--filename=" + start);
        if (!question.folder && !question.filterName.empty())
            argv.push_back("--file-filter=" + question.filterName + " | " +
                           joined(patterns(question.filterPattern)));
        return argv;
    }
    if (tool == Tool::Kdialog)
    {
        std::vector<std::string> argv{"kdialog", "--title", question.title};
        argv.push_back(question.folder ? "--getexistingdirectory" : "--getopenfilename");
        argv.push_back(start.empty() ? std::string(".") : start);
        if (!question.folder && !question.filterName.empty())
            argv.push_back(question.filterName + " (" + joined(patterns(question.filterPattern)) +
                           ")");
        return argv;
    }
    return {};
}

std::optional<std::string> InteractiveDialogService::pick(const PickQuestion& question)
{
    const std::vector<std::string> argv = pickCommand(question);
    if (argv.empty())
        return std::nullopt;
    const ProgramResult result = runProgram(argv, true);
    if (!result.started || result.exitStatus != 0)
        return std::nullopt;
    std::string path = result.output;
    if (!path.empty() && path.back() == '\n')
        path.pop_back();
    if (path.empty() || path.find('\n') != std::string::npos)
        return std::nullopt;
    return path;
}

} // namespace AM_Platform
