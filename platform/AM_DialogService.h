// The one dialog service behind message boxes and file and folder pickers:
// an interactive backend (zenity or kdialog) and a scripted backend that
// records every question and answers from a script, which the tests use.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace AM_Platform
{

enum class MessageButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
};

enum class MessageIcon
{
    None,
    Warning, // the exclamation icon
    Error,   // the stop icon
};

// The buttons' identifiers, as message boxes answer them. kButtonNone: the
// box was closed without a button or could not be shown.
constexpr int kButtonNone = 0;
constexpr int kButtonOk = 1;
constexpr int kButtonCancel = 2;
constexpr int kButtonYes = 6;
constexpr int kButtonNo = 7;

struct MessageQuestion
{
    std::string title;
    std::string text;
    MessageButtons buttons = MessageButtons::Ok;
    // One label per button in the order of the button set (OK; OK, Cancel;
    // Yes, No; Yes, No, Cancel). Missing or empty labels show the button's
    // usual text.
    std::vector<std::string> labels;
    MessageIcon icon = MessageIcon::None;
};

struct PickQuestion
{
    std::string title;
    bool folder = false;       // pick a folder, else a file to open
    std::string startFolder;   // empty: the tool's default
    std::string filterName;    // empty: no filter
    std::string filterPattern; // "*.qxp; *.fxp"
};

// The labels the buttons of a question show, defaults filled in.
std::vector<std::string> buttonLabels(const MessageQuestion& question);

class DialogService
{
public:
    virtual ~DialogService() = default;
    // Thread: any; modal, returns when the user answered. A button code.
    virtual int showMessage(const MessageQuestion& question) = 0;
    // Thread: any; modal. The chosen path, nothing on cancel or failure.
    virtual std::optional<std::string> pick(const PickQuestion& question) = 0;
};

// Thread: any. The installed service, else the process's interactive one.
DialogService& dialogService();
// Installs a service (tests install a ScriptedDialogService); null restores
// the interactive one. The caller keeps the service alive while installed.
void setDialogService(DialogService* service);

// Dialogs shown by a desktop tool started with an argument vector. Without a
// display or a tool every message answers kButtonNone and every pick nothing.
class InteractiveDialogService : public DialogService
{
public:
    enum class Tool
    {
        None,
        Zenity,
        Kdialog,
    };

    // Takes zenity, else kdialog, when one is on PATH and a display is set.
    InteractiveDialogService();
    explicit InteractiveDialogService(Tool tool) : tool(tool) {}

    int showMessage(const MessageQuestion& question) override;
    std::optional<std::string> pick(const PickQuestion& question) override;

    // The argument vectors the tool is started with (empty without a tool).
    std::vector<std::string> messageCommand(const MessageQuestion& question) const;
    std::vector<std::string> pickCommand(const PickQuestion& question) const;
    // The button code of a finished message tool.
    int messageAnswer(const MessageQuestion& question, int exitStatus,
                      const std::string& output) const;

    Tool activeTool() const { return tool; }

private:
    Tool tool = Tool::None;
};

// Answers from a script and records every question. Answers are used in
// order; when the script is exhausted a message answers kButtonNone and a
// pick answers nothing. Thread: any (guarded by a mutex).
class ScriptedDialogService : public DialogService
{
public:
    struct Record
    {
        bool isPick = false;
        MessageQuestion message; // with the labels the buttons showed
        PickQuestion pick;
    };

    void answerButton(int code);
    void answerPick(std::optional<std::string> path);

    int showMessage(const MessageQuestion& question) override;
    std::optional<std::string> pick(const PickQuestion& question) override;

    std::vector<Record> questions() const;
    size_t unusedAnswers() const;

private:
    struct Answer
    {
        bool isPick = false;
        int code = kButtonNone;
        std::optional<std::string> path;
    };

    mutable std::mutex mutex;
    std::vector<Answer> answers;
    size_t nextAnswer = 0;
    std::vector<Record> records;
};

} // namespace AM_Platform
