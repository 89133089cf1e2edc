// The modal message boxes: a box with its texts, its buttons and its done
// flag. To show one, the view manager builds the box's controls from its
// built-in layout script into the skin's blocker pane, which covers the
// editor; the box's buttons send the command codes ("mmCC", "mmAC", "mmDC")
// back through the view manager.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_View_IModalMessageBox.h"

#include <string>

class AM_ViewControl;
class View_ButtonAction;
class View_ButtonActionClient;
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
    // Confirm only, and abort plus confirm.
    static const ButtonSet kConfirmOnly;
    static const ButtonSet kAbortAndConfirm;
    static const char* const kBlockerPaneName;
    static const char* const kBoxPaneName;

    AM_View_BaseModalMessageBox(std::string headline, std::string message, std::string confirmText,
                                const ButtonSet& buttons, AM_ViewMan* viewMan);

    std::string getHeadline() const override { return headline; }
    std::string getMessage() const override { return message; }
    std::string getConfirmText() const override { return confirmText; }
    std::string getAbortText() const override { return "Cancel"; }
    std::string getDisagreeText() const override { return "No"; }
    // Shows the box pane centred in the blocker pane, its controls, then the
    // blocker pane, raised by its z layer.
    void show() override;
    void hide() override;
    // Builds the box pane from the layout into the blocker pane (the pane of
    // an earlier box is deleted first) and finds its controls; false, with a
    // line per missing control, when any is missing.
    bool init() override;
    void onAbortButtonClicked() override { done = true; }
    bool hasAbortButton() const override { return buttons->hasAbort; }
    void close() override;
    const char* getLayoutScript() const override { return buttons->layoutScript; }
    bool isDone() const override { return done; }

    AM_ViewControl* getBoxPane() const { return boxPane; }
    AM_ViewControl* getBlockerPane() const { return blockerPane; }

protected:
    AM_ViewMan* getViewMan() const { return viewMan; }
    bool done = false;

private:
    AM_ViewControl* find(const char* name, bool& complete) const;
    void placeInOverlays(bool insert);

    const ButtonSet* buttons;
    std::string headline;
    std::string message;
    std::string confirmText;
    AM_ViewMan* viewMan;
    AM_ViewControl* blockerPane = nullptr;
    AM_ViewControl* boxPane = nullptr;
    AM_ViewControl* abortButton = nullptr;
    AM_ViewControl* confirmButton = nullptr;
    AM_ViewControl* disagreeButton = nullptr;
    AM_ViewControl* abortLabel = nullptr;
    AM_ViewControl* confirmLabel = nullptr;
    AM_ViewControl* disagreeLabel = nullptr;
    AM_ViewControl* headlineLabel = nullptr;
    AM_ViewControl* messageLabel = nullptr;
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
    // The message is cut to 1,023 bytes between letters, whatever the file
    // name's length.
    AM_View_WavetableFileMissingMessageBox(AM_ViewMan* viewMan, const char* fileName);
    static constexpr size_t kMessageBytes = 1024;
    static const char* const kHeadline;
    static const char* const kFormat;
};

// "Skin changed on disk": the skin editor's save would write over a script
// that another editor saved since this one read it. Confirming saves all the
// same; cancelling keeps the script on disk and the edits unsaved.
class AM_View_SkinChangedMessageBox : public AM_View_BaseModalMessageBox
{
public:
    explicit AM_View_SkinChangedMessageBox(AM_ViewMan* viewMan);
    void onConfirmButtonClicked() override;
    void onDisagreeButtonClicked() override { done = true; }
    static const char* const kHeadline;
};

// "Load Init Preset?": the init-preset action asks first; confirming runs
// it for the button that was pressed. Abort and confirm buttons.
class AM_View_InitPlugiStateMessageBox : public AM_View_BaseModalMessageBox
{
public:
    AM_View_InitPlugiStateMessageBox(AM_ViewMan* viewMan, View_ButtonAction* initAction,
                                     View_ButtonActionClient* pressed);
    void onConfirmButtonClicked() override;
    void onAbortButtonClicked() override;
    void onDisagreeButtonClicked() override;
    static const char* const kHeadline;
    static const char* const kMessage;

private:
    View_ButtonAction* action;
    View_ButtonActionClient* client;
};
