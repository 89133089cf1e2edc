// The modal message boxes the view manager raises for the audio side's
// messages: a box with its texts and its done flag, answered by the button
// commands. Building the box's controls from its layout script belongs to
// the skin's message-box panes; until they exist a box shows nothing but its
// log line and counts as shown.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_View_IModalMessageBox.h"

#include <string>

class AM_ViewMan;

class AM_View_BaseModalMessageBox : public AM_View_IModalMessageBox
{
public:
    // Which buttons a kind of box has, and the layout that places them.
    struct ButtonSet
    {
        bool hasAbort;
        bool hasDisagree;
        const char* layoutScript;
    };
    // Confirm only.
    static const ButtonSet kConfirmOnly;

    AM_View_BaseModalMessageBox(std::string headline, std::string message, std::string confirmText,
                                const ButtonSet& buttons, AM_ViewMan* viewMan);

    std::string getHeadline() const override { return headline; }
    std::string getMessage() const override { return message; }
    std::string getConfirmText() const override { return confirmText; }
    std::string getAbortText() const override { return "Cancel"; }
    std::string getDisagreeText() const override { return "No"; }
    // Logs "modal message box: %s" with the headline.
    void show() override;
    void hide() override {}
    bool init() override { return true; }
    void onAbortButtonClicked() override { done = true; }
    void close() override;
    const char* getLayoutScript() const override { return buttons->layoutScript; }
    bool isDone() const override { return done; }

protected:
    AM_ViewMan* getViewMan() const { return viewMan; }
    bool done = false;

private:
    const ButtonSet* buttons;
    std::string headline;
    std::string message;
    std::string confirmText;
    AM_ViewMan* viewMan;
};

// A box with one "OK" button.
class AM_View_SimpleMessageBox : public AM_View_BaseModalMessageBox
{
public:
    AM_View_SimpleMessageBox(AM_ViewMan* viewMan, std::string headline, std::string message);
    // Each sets done (but disagree) and logs its own name.
    void onConfirmButtonClicked() override;
    void onAbortButtonClicked() override;
    void onDisagreeButtonClicked() override;
};

// "Base Latency Reset": the audio side reset the base latency.
class AM_View_BaseLatencyEmergencyMessageBox : public AM_View_SimpleMessageBox
{
public:
    explicit AM_View_BaseLatencyEmergencyMessageBox(AM_ViewMan* viewMan);
    static const char* const kHeadline;
    static const char* const kMessage;
};

// "File Missing": a wavetable file named by a preset is not there.
class AM_View_WavetableFileMissingMessageBox : public AM_View_SimpleMessageBox
{
public:
    // The message is cut to 1,023 characters, whatever the file name's length.
    AM_View_WavetableFileMissingMessageBox(AM_ViewMan* viewMan, const char* fileName);
    static constexpr size_t kMessageBytes = 1024;
    static const char* const kHeadline;
    static const char* const kFormat;
};
