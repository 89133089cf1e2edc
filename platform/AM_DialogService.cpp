// The dialog service registry, the shared label rules and the scripted
// backend.
#include "platform/AM_DialogService.h"

#include <atomic>

namespace AM_Platform
{

namespace
{

std::atomic<DialogService*> g_service{nullptr};

} // namespace

std::vector<std::string> buttonLabels(const MessageQuestion& question)
{
    std::vector<std::string> defaults;
    switch (question.buttons)
    {
        case MessageButtons::Ok:
            defaults = {"OK"};
            break;
        case MessageButtons::OkCancel:
            defaults = {"OK", "Cancel"};
            break;
        case MessageButtons::YesNo:
            defaults = {"Yes", "No"};
            break;
        case MessageButtons::YesNoCancel:
            defaults = {"Yes", "No", "Cancel"};
            break;
    }
    for (size_t i = 0; i < defaults.size() && i < question.labels.size(); ++i)
        if (!question.labels[i].empty())
            defaults[i] = question.labels[i];
    return defaults;
}

DialogService& dialogService()
{
    if (DialogService* service = g_service.load(std::memory_order_acquire))
        return *service;
    static InteractiveDialogService interactive;
    return interactive;
}

void setDialogService(DialogService* service)
{
    g_service.store(service, std::memory_order_release);
}

void ScriptedDialogService::answerButton(int code)
{
    std::lock_guard<std::mutex> lock(mutex);
    answers.push_back({false, code, std::nullopt});
}

void ScriptedDialogService::answerPick(std::optional<std::string> path)
{
    std::lock_guard<std::mutex> lock(mutex);
    answers.push_back({true, kButtonNone, std::move(path)});
}

int ScriptedDialogService::showMessage(const MessageQuestion& question)
{
    std::lock_guard<std::mutex> lock(mutex);
    Record record;
    record.message = question;
    record.message.labels = buttonLabels(question);
    records.push_back(record);
    if (nextAnswer >= answers.size())
        return kButtonNone;
    const Answer& answer = answers[nextAnswer++];
    return answer.isPick ? kButtonNone : answer.code;
}

std::optional<std::string> ScriptedDialogService::pick(const PickQuestion& question)
{
    std::lock_guard<std::mutex> lock(mutex);
    Record record;
    record.isPick = true;
    record.pick = question;
    records.push_back(record);
    if (nextAnswer >= answers.size())
        return std::nullopt;
    const Answer& answer = answers[nextAnswer++];
    return answer.isPick ? answer.path : std::nullopt;
}

std::vector<ScriptedDialogService::Record> ScriptedDialogService::questions() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return records;
}

size_t ScriptedDialogService::unusedAnswers() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return answers.size() - nextAnswer;
}

} // namespace AM_Platform
