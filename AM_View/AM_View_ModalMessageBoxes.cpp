// The modal message boxes: the built-in layouts, building and finding the
// box's controls, showing and hiding them, texts, answers and the done flag.
#include "AM_View/AM_View_ModalMessageBoxes.h"

#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_ButtonActions.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstdio>

namespace
{

// The panes and labels every layout shares; only bounds and colours differ.
#define QXR_BOX_PANES(BOX, TITLE, HEADLINE, MESSAGE, MESSAGE_COLOUR)                               \
    "CONTROL type='Pane' name='ModalMessageBoxPane' bounds='" BOX                                  \
    "' parent='*placeholder*' layerMask=1\n"                                                       \
    "PROPERTY control='ModalMessageBoxPane' name='colours' id='0' value='grey40'\n"                \
    "PROPERTY control='ModalMessageBoxPane' name='layer' id='0' value='Layer 1'\n"                 \
    "PROPERTY control='ModalMessageBoxPane' name='BlendMode' id='0' value='normal'\n"              \
    "PROPERTY control='ModalMessageBoxPane' name='Radius' id='0' value='12'\n"                     \
    "PROPERTY control='ModalMessageBoxPane' name='isAboveOverlays' id='0' value='NO'\n"            \
    "CONTROL type='Pane' name='Pane 5891' bounds='" TITLE "' parent='ModalMessageBoxPane'\n"       \
    "PROPERTY control='Pane 5891' name='colours' id='0' value='orange'\n"                          \
    "PROPERTY control='Pane 5891' name='BlendMode' id='0' value='normal'\n"                        \
    "PROPERTY control='Pane 5891' name='Radius' id='0' value='12'\n"                               \
    "PROPERTY control='Pane 5891' name='isAboveOverlays' id='0' value='NO'\n"                      \
    "CONTROL type='Label' name='ModalMessageHeadlineLabel' bounds='" HEADLINE                      \
    "' parent='Pane 5891'\n"                                                                       \
    "PROPERTY control='ModalMessageHeadlineLabel' name='colours' id='1' value='white'\n"           \
    "PROPERTY control='ModalMessageHeadlineLabel' name='FontSize' id='0' value='18'\n"             \
    "PROPERTY control='ModalMessageHeadlineLabel' name='labeltext' id='0' value='headline'\n"      \
    "CONTROL type='Label' name='ModalMessageMessageLabel' bounds='" MESSAGE                        \
    "' parent='ModalMessageBoxPane'\n"                                                             \
    "PROPERTY control='ModalMessageMessageLabel' name='colours' id='1' value='" MESSAGE_COLOUR     \
    "'\n"                                                                                          \
    "PROPERTY control='ModalMessageMessageLabel' name='FontSize' id='0' value='12'\n"              \
    "PROPERTY control='ModalMessageMessageLabel' name='labelTextAlignment' id='0' value='0'\n"     \
    "PROPERTY control='ModalMessageMessageLabel' name='labelTextVAlignment' id='0' value='0'\n"    \
    "PROPERTY control='ModalMessageMessageLabel' name='labeltext' id='0' value='this is an "       \
    "important message'\n"

// A button with its label; the label is its parent label and lets presses
// through to it. The button's own on and off texts are invisible, so that
// only the label's text shows.
#define QXR_BOX_BUTTON(KIND, BOUNDS, COLOUR, CODE, LABEL, LABEL_COLOUR, TEXT)                      \
    "CONTROL type='Button On-Off' name='ModalMessage" KIND "Button' bounds='" BOUNDS               \
    "' parent='ModalMessageBoxPane'\n"                                                             \
    "PROPERTY control='ModalMessage" KIND "Button' name='colours' id='1' value='" COLOUR "'\n"     \
    "PROPERTY control='ModalMessage" KIND "Button' name='colours' id='2' value='invisible'\n"      \
    "PROPERTY control='ModalMessage" KIND "Button' name='colours' id='4' value='invisible'\n"      \
    "PROPERTY control='ModalMessage" KIND "Button' name='ActionID' id='1' value='" CODE "'\n"      \
    "CONTROL type='Label' name='ModalMessage" KIND "Label' bounds='" LABEL                         \
    "' parent='ModalMessage" KIND "Button'\n"                                                      \
    "PROPERTY control='ModalMessage" KIND "Label' name='colours' id='1' value='" LABEL_COLOUR      \
    "'\n"                                                                                          \
    "PROPERTY control='ModalMessage" KIND "Label' name='FontSize' id='0' value='14'\n"             \
    "PROPERTY control='ModalMessage" KIND "Label' name='parentLabel' id='0' value='yes'\n"         \
    "PROPERTY control='ModalMessage" KIND "Label' name='clickThrough' id='0' value='yes'\n"        \
    "PROPERTY control='ModalMessage" KIND "Label' name='labeltext' id='0' value='" TEXT "'\n"

// The compiler joins the macro texts into one script, so the extra PROPERTY line must come after
// the panes that create its label. The confirm button sits in the middle of the box: it starts at
// 75 and is 140 wide, so its centre is 75 + 70 = 145, half of the box's 290.
const char* const kConfirmOnlyLayout = QXR_BOX_PANES(
    "168 98 290 220", "0 0 290 34", "10 2 270 30", "15 56 265 115",
    "white") "PROPERTY control='ModalMessageMessageLabel' name='fitTextToRect' id='0' "
             "value='yes'\n" QXR_BOX_BUTTON("Confirm", "75 180 140 30", "greyA0", "6D6D4343",
                                            "22 5 96 20", "trans white", "OK");

// The two buttons share one row: abort runs from 10 to 170 and confirm from 180 to 280 in a box
// 290 wide. The texts "Cancel" and "Yes" are only starting values, which init() replaces.
const char* const kAbortAndConfirmLayout =
    QXR_BOX_PANES("96 77 290 220", "0 0 290 40", "10 5 270 30", "15 51 260 110", "orange")
        QXR_BOX_BUTTON("Abort", "10 180 160 30", "orange", "6D6D4143", "5 5 150 20", "orange",
                       "Cancel") QXR_BOX_BUTTON("Confirm", "180 180 100 30", "greyA0", "6D6D4343",
                                                "2 5 96 20", "trans white", "Yes");

#undef QXR_BOX_PANES
#undef QXR_BOX_BUTTON

// The flag value the layouts are read with.
constexpr bool kLayoutEditable = false;

} // namespace

// The flags and the layout must agree: init() searches for the controls of a set flag and reports
// failure when the layout does not create them.
const AM_View_BaseModalMessageBox::ButtonSet AM_View_BaseModalMessageBox::kConfirmOnly = {
    false, false, kConfirmOnlyLayout};
// The disagree flag is false here as in the other set, so init() skips the disagree controls and
// their pointers stay null.
const AM_View_BaseModalMessageBox::ButtonSet AM_View_BaseModalMessageBox::kAbortAndConfirm = {
    true, false, kAbortAndConfirmLayout};
// The layouts do not create this pane; init() looks it up by name and builds the box under it.
const char* const AM_View_BaseModalMessageBox::kBlockerPaneName = "ModalMessageBlockerPane";
// This must stay equal to the pane name in the layout text, since init() uses it to find both the
// earlier box's pane and the new one.
const char* const AM_View_BaseModalMessageBox::kBoxPaneName = "ModalMessageBoxPane";

// Only stores the texts and pointers; the control pointers stay null until init(), and show() and
// hide() leave the view alone while they are null. The button set is kept by address, so it must
// outlive the box.
AM_View_BaseModalMessageBox::AM_View_BaseModalMessageBox(std::string boxHeadline,
                                                         std::string boxMessage,
                                                         std::string boxConfirmText,
                                                         const ButtonSet& buttonSet,
                                                         AM_ViewMan* owner)
    : buttons(&buttonSet), headline(std::move(boxHeadline)), message(std::move(boxMessage)),
      confirmText(std::move(boxConfirmText)), viewMan(owner)
{
}

// Returns null for a missing control, logs its name and clears the flag. The flag is never set to
// true here, so one variable can collect the result of a whole series of lookups.
AM_ViewControl* AM_View_BaseModalMessageBox::find(const char* name, bool& complete) const
{
    AM_ViewControl* found = nullptr;
    // The root pane goes first, and the edit root is searched only if that gave no hit. A null
    // root is skipped, and a descendant of another type counts as not found because the cast gives
    // null.
    for (AM_ViewControl* top : {viewMan->getRootPane(), viewMan->getEditRoot()})
        if (top && !found)
            found = dynamic_cast<AM_ViewControl*>(top->findDescendant(name));
    if (!found)
    {
        AM_STD::log("Error! AM_View_BaseModalMessageBox::init can't find %s", name);
        complete = false;
    }
    return found;
}

// Gives up at once without a view manager or blocker pane. Any other missing control only clears
// the flag, so one run logs all the missing names and the controls that do exist still get their
// texts.
bool AM_View_BaseModalMessageBox::init()
{
    // The later uses of the view manager have no check of their own. They rely on this one:
    // without a manager the blocker pane stays null, and show() and hide() then return early.
    if (!viewMan)
        return false;
    viewMan->getModalBlockerPane();
    bool complete = true;
    blockerPane = find(kBlockerPaneName, complete);
    if (!blockerPane)
        return false;
    // The pane of an earlier box is not in use once the next box is built;
    // it goes with its buttons and labels rather than staying registered.
    if (auto* old = dynamic_cast<AM_ViewControl*>(blockerPane->findDescendant(kBoxPaneName)))
    {
        // The pane is invalidated while it is still in the tree and unlinked before it is freed.
        // With two panes of the same name in the tree, the lookups below could return the old
        // one's controls. A box built earlier still points at the deleted controls, so it needs
        // its own init() before it is shown again.
        old->invalidate();
        old->unlink();
        delete old;
    }
    // The script names '*placeholder*' as the box pane's parent; the blocker pane passed here is
    // the real one. The lookups below must follow this call, which creates what they search for.
    viewMan->parseSetupWithParent(getLayoutScript(), kLayoutEditable, blockerPane);
    boxPane = find(kBoxPaneName, complete);
    // Searched for only when the set has the button; otherwise find() would report the box as
    // incomplete for a control it is not meant to have.
    if (buttons->hasAbort)
    {
        abortButton = find("ModalMessageAbortButton", complete);
        abortLabel = find("ModalMessageAbortLabel", complete);
        // The getter returns a temporary string, so the pointer is valid only until this call
        // ends.
        if (abortLabel)
            abortLabel->setText(getAbortText().c_str());
    }
    confirmButton = find("ModalMessageConfirmButton", complete);
    if (buttons->hasDisagree)
    {
        disagreeButton = find("ModalMessageDisagreeButton", complete);
        disagreeLabel = find("ModalMessageDisagreeLabel", complete);
        if (disagreeLabel)
            disagreeLabel->setText(getDisagreeText().c_str());
    }
    confirmLabel = find("ModalMessageConfirmLabel", complete);
    headlineLabel = find("ModalMessageHeadlineLabel", complete);
    messageLabel = find("ModalMessageMessageLabel", complete);
    // Replaces the layout's own text: the skin box, for example, uses the layout that says "Yes"
    // but shows "Save".
    if (confirmLabel)
        confirmLabel->setText(getConfirmText().c_str());
    if (headlineLabel)
        headlineLabel->setText(getHeadline().c_str());
    if (messageLabel)
        messageLabel->setText(getMessage().c_str());
    return complete;
}

// Takes the blocker pane out of the overlay list and, if asked, puts it back in. A pane on z layer
// 0 is left out of this altogether.
void AM_View_BaseModalMessageBox::placeInOverlays(bool insert)
{
    if (!blockerPane || blockerPane->getZLayer() == 0)
        return;
    // Removing first means that showing a box twice in a row does not enter the pane twice.
    viewMan->addToOverlayList(blockerPane, false);
    if (insert)
        viewMan->addToOverlayList(blockerPane, true);
}

// Needs both panes from init(); the headline is logged even when they are missing and nothing is
// shown.
void AM_View_BaseModalMessageBox::show()
{
    AM_STD::log("modal message box: %s", headline.c_str());
    if (!blockerPane || !boxPane)
        return;
    boxPane->showForLayer(true, kAllLayers, false);
    // Both rectangles are copied, so the move below cannot change the numbers it is worked out
    // from.
    const AM_Rect blocker = *blockerPane->getRect();
    const AM_Rect box = *boxPane->getRect();
    // With a blocker of 800 by 600 at 0, 0 and a box of 290 by 220 at 168, 98, the target is 255,
    // 190 and the move is 87, 92. Showing the box again with the blocker unchanged gives a move of
    // 0, 0.
    const AM_Point centred{blocker.x + blocker.w / 2.0f - box.w / 2.0f,
                           blocker.y + blocker.h / 2.0f - box.h / 2.0f};
    boxPane->moveBy(centred.x - box.x, centred.y - box.y, false, false);
    // Pointers of buttons the box does not have are null and skipped, so one list serves both
    // button sets.
    for (AM_ViewControl* control : {confirmButton, confirmLabel, headlineLabel, messageLabel,
                                    abortButton, abortLabel, disagreeLabel, disagreeButton})
        if (control)
            control->showForLayer(true, kAllLayers, false);
    blockerPane->showForLayer(true, kAllLayers, false);
    placeInOverlays(true);
    blockerPane->invalidate();
}

// The box's controls stay built, so show() can bring it back without another init(). The done flag
// is not touched.
void AM_View_BaseModalMessageBox::hide()
{
    if (!blockerPane)
        return;
    // Invalidated before it is hidden, while show() invalidates after showing: both ask for the
    // redraw while the pane is visible.
    blockerPane->invalidate();
    blockerPane->showForLayer(false, kAllLayers, false);
    placeInOverlays(false);
}

// Unlike the button handlers, which only set the flag and leave the panes as they are, this also
// hides the box. Nothing in these classes sets the flag back to false, so a box is answered once.
void AM_View_BaseModalMessageBox::close()
{
    hide();
    done = true;
}

// The parameters hide the base class's members of the same names, so the moves take from the
// arguments.
AM_View_SimpleMessageBox::AM_View_SimpleMessageBox(AM_ViewMan* viewMan, std::string headline,
                                                   std::string message)
    : AM_View_BaseModalMessageBox(std::move(headline), std::move(message), "OK", kConfirmOnly,
                                  viewMan)
{
}

void AM_View_SimpleMessageBox::onConfirmButtonClicked()
{
    done = true;
    AM_STD::log("onConfirmButtonClicked");
}

// Ends the box just as confirming does, although its button set has no abort button.
void AM_View_SimpleMessageBox::onAbortButtonClicked()
{
    done = true;
    AM_STD::log("onAbortButtonClicked");
}

// Leaves the done flag alone, so this answer does not end the box.
void AM_View_SimpleMessageBox::onDisagreeButtonClicked()
{
    AM_STD::log("onDisagreeButtonClicked");
}

const char* const AM_View_BaseLatencyEmergencyMessageBox::kHeadline = "Base Latency Reset";
// The 16 is plain text and not read from the setting, so a change of the default needs a change
// here too.
const char* const AM_View_BaseLatencyEmergencyMessageBox::kMessage =
    "'Base Latency' was reset to the default setting of '16 samples' due to your host sending "
    "irregular buffer sizes.\n\nFor more information refer to the manual section Configuration "
    "> Audio > Base Latency\n";

AM_View_BaseLatencyEmergencyMessageBox::AM_View_BaseLatencyEmergencyMessageBox(AM_ViewMan* viewMan)
    : AM_View_SimpleMessageBox(viewMan, kHeadline, kMessage)
{
}

const char* const AM_View_WavetableFileMissingMessageBox::kHeadline = "File Missing";
// Must keep exactly one %s: missingFileMessage() formats it twice, each time with the file name as
// the only argument.
const char* const AM_View_WavetableFileMissingMessageBox::kFormat =
    "Wavetable file '%s' could not be found in preset or wavetable directory. Maybe it was moved "
    "or renamed.\nPlease check wavetable settings.";

namespace
{

// The message of a missing wavetable, cut to the box's buffer whatever the
// file name's length, between letters: a name cut inside a letter would
// show a broken character.
std::string missingFileMessage(const char* fileName)
{
    // A null pointer for %s is undefined behaviour, so a missing name becomes an empty one.
    const char* name = fileName ? fileName : "";
    // This pass writes nothing and returns the full length in bytes, without the terminator.
    const int whole =
        std::snprintf(nullptr, 0, AM_View_WavetableFileMissingMessageBox::kFormat, name);
    // A negative result means the formatting failed. It must be caught before the cast to size_t
    // below, which would turn it into a huge length.
    if (whole <= 0)
        return std::string();
    std::string text(static_cast<size_t>(whole), '\0');
    // The extra byte is for the terminator, which lands on the string's own closing null; without
    // it the last character would be lost.
    std::snprintf(text.data(), text.size() + 1, AM_View_WavetableFileMissingMessageBox::kFormat,
                  name);
    // The limit is 1024 - 1 = 1023 bytes. If a three-byte letter fills bytes 1022 to 1024, the
    // text ends after byte 1021; a message within the limit stays whole.
    text.resize(AM_STD::utf8PrefixLength(
        text.c_str(), AM_View_WavetableFileMissingMessageBox::kMessageBytes - 1));
    return text;
}

} // namespace

AM_View_WavetableFileMissingMessageBox::AM_View_WavetableFileMissingMessageBox(AM_ViewMan* viewMan,
                                                                               const char* fileName)
    : AM_View_SimpleMessageBox(viewMan, kHeadline, missingFileMessage(fileName))
{
}

const char* const AM_View_SkinChangedMessageBox::kHeadline = "Skin changed on disk";

// The message is one line of the two-button box.
AM_View_SkinChangedMessageBox::AM_View_SkinChangedMessageBox(AM_ViewMan* viewMan)
    : AM_View_BaseModalMessageBox(kHeadline, "Another editor saved it. Save over it?", "Save",
                                  kAbortAndConfirm, viewMan)
{
}

// The abort answer is not overridden: the base class only sets the done flag, so nothing is saved.
void AM_View_SkinChangedMessageBox::onConfirmButtonClicked()
{
    // Set before saving, so the box already counts as answered for whatever the save calls, and
    // also when there is no view manager.
    done = true;
    if (AM_ViewMan* owner = getViewMan())
        owner->saveSetup(true);
}

const char* const AM_View_InitPlugiStateMessageBox::kHeadline = "Load Init Preset?";
const char* const AM_View_InitPlugiStateMessageBox::kMessage =
    "Beware, current setting will be lost!";

// The action and the client are kept as plain pointers and not deleted by the box, so they must
// stay valid until it is answered.
AM_View_InitPlugiStateMessageBox::AM_View_InitPlugiStateMessageBox(AM_ViewMan* viewMan,
                                                                   View_ButtonAction* initAction,
                                                                   View_ButtonActionClient* pressed)
    : AM_View_BaseModalMessageBox(kHeadline, kMessage, "OK", kAbortAndConfirm, viewMan),
      action(initAction), client(pressed)
{
}

void AM_View_InitPlugiStateMessageBox::onConfirmButtonClicked()
{
    // Set before the action runs, so isDone() is already true for anything the action calls.
    // Without an action, confirming just ends the box.
    done = true;
    if (action)
        action->perform(client);
}

// Ends the box without performing the action, so the current setting stays.
void AM_View_InitPlugiStateMessageBox::onAbortButtonClicked()
{
    done = true;
    AM_STD::log("onAbortButtonClicked");
}

// Ends the box too, unlike the one-button box's handler, and does not perform the action.
void AM_View_InitPlugiStateMessageBox::onDisagreeButtonClicked()
{
    done = true;
    AM_STD::log("onDisagreeButtonClicked");
}
