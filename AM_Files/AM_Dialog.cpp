// Message boxes and pickers through the platform's dialog service.
#include "AM_Files/AM_Dialog.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "platform/AM_DialogService.h"

#include <mutex>

namespace
{

// Held for the whole run of an AM_Dialog box.
AM_STD::Mutex g_dialogMutex;

// Any value other than 3 and 4 gives a box without an icon, so no number is refused.
AM_Platform::MessageIcon iconOf(int icon)
{
    if (icon == 3)
        return AM_Platform::MessageIcon::Warning;
    if (icon == 4)
        return AM_Platform::MessageIcon::Error;
    return AM_Platform::MessageIcon::None;
}

} // namespace

// Shows the box in the constructor and returns once an answer is stored in chosen. The options map
// to buttons by index: with {"Search", "Quit"} the buttons are OK and Cancel, so Cancel is found
// at index 1 and chosen becomes "Quit".
AM_Dialog::AM_Dialog(const std::string& caption, const std::string& text,
                     const std::vector<std::string>& options, int icon,
                     const std::optional<std::string>& fallback)
{
    // Taken before the box is built and released on return, so a second thread's box waits here.
    // messageBox and the two pickers do not take this lock.
    std::lock_guard<AM_STD::Mutex> lock(g_dialogMutex);
    AM_Platform::MessageQuestion question;
    question.title = caption;
    question.text = text;
    question.icon = iconOf(icon);
    // The button identifier that stands for each option, in option order.
    std::vector<int> buttons;
    switch (options.size())
    {
        case 1:
            question.buttons = AM_Platform::MessageButtons::Ok;
            buttons = {AM_Platform::kButtonOk};
            question.labels = options;
            break;
        case 2:
            question.buttons = AM_Platform::MessageButtons::OkCancel;
            buttons = {AM_Platform::kButtonOk, AM_Platform::kButtonCancel};
            question.labels = options;
            break;
        case 3:
            question.buttons = AM_Platform::MessageButtons::YesNoCancel;
            buttons = {AM_Platform::kButtonYes, AM_Platform::kButtonNo, AM_Platform::kButtonCancel};
            question.labels = options;
            break;
        // Also reached with no options. The button list stays empty here, so the loop below
        // matches nothing and the fallback decides, whatever was pressed.
        default:
            // No button set stands for more than three options: a plain box,
            // and the answer falls back to the last option.
            question.buttons = AM_Platform::MessageButtons::Ok;
            break;
    }
    // Without options no box is shown at all.
    const int pressed = options.empty() ? AM_Platform::kButtonNone
                                        : AM_Platform::dialogService().showMessage(question);
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (buttons[i] == pressed)
        {
            chosen = options[i];
            return;
        }
    }
    // A given fallback wins over the last option. The empty check must come before back(), which
    // is undefined on an empty vector; with neither options nor fallback the choice is an empty
    // string.
    chosen = fallback ? *fallback : options.empty() ? std::string() : options.back();
    AM_STD::log("AM_Dialog ended unexpectedly, fallback to option \"%s\"", chosen.c_str());
}

std::string AM_Dialog::ask(const std::string& caption, const std::string& firstLine,
                           const std::string& secondLine, const std::vector<std::string>& options,
                           int icon, const std::optional<std::string>& fallback)
{
    // The box lives only for this statement, and choice() refers into it. Returning by value
    // copies the text before the temporary is destroyed.
    return AM_Dialog(caption, firstLine + "\n" + secondLine, options, icon, fallback).choice();
}

std::optional<int> AM_Dialog::messageBox(const std::string& caption, const std::string& firstLine,
                                         const std::string& secondLine)
{
    AM_Platform::MessageQuestion question;
    question.title = caption;
    question.text = firstLine + "\n" + secondLine;
    question.buttons = AM_Platform::MessageButtons::Ok;
    // Translates the platform's button identifiers into the class's own answer codes, so callers
    // need not know the platform's values.
    switch (AM_Platform::dialogService().showMessage(question))
    {
        case AM_Platform::kButtonOk:
            return kAnswerOk;
        case AM_Platform::kButtonCancel:
            return kAnswerCancel;
        case AM_Platform::kButtonYes:
            return kAnswerYes;
        case AM_Platform::kButtonNo:
            return kAnswerNo;
        default:
            return std::nullopt;
    }
}

std::optional<boost::filesystem::path>
pickFolder(const std::string& title, const std::optional<boost::filesystem::path>& startFolder)
{
    AM_Platform::PickQuestion question;
    question.title = title;
    // Set only here; pickFile leaves the flag at its default and otherwise asks the same service.
    question.folder = true;
    if (startFolder)
        question.startFolder = startFolder->string();
    const auto picked = AM_Platform::dialogService().pick(question);
    if (!picked)
        return std::nullopt;
    return boost::filesystem::path(*picked);
}

std::optional<boost::filesystem::path>
pickFile(const std::string& title, const std::optional<AM_FileFilter>& filter,
         const std::optional<boost::filesystem::path>& startFolder)
{
    AM_Platform::PickQuestion question;
    question.title = title;
    if (startFolder)
        question.startFolder = startFolder->string();
    // A filter with a name but no extensions is dropped whole, name included, so that no empty
    // pattern is offered.
    if (filter && !filter->extensions.empty())
    {
        question.filterName = filter->name;
        // The separator depends on whether the pattern is still empty: {".qxp", ".txt"} first
        // gives "*.qxp" and then "*.qxp; *.txt".
        for (const std::string& extension : filter->extensions)
            question.filterPattern += (question.filterPattern.empty() ? "*" : "; *") + extension;
    }
    const auto picked = AM_Platform::dialogService().pick(question);
    if (!picked)
        return std::nullopt;
    return boost::filesystem::path(*picked);
}
