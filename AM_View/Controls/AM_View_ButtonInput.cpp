// The button's press and release: clones and their master, the toggle with
// its mirror, the commands with the web menu and the documents it opens,
// the push-only countdown, the pane it follows and the menu port's menu.
#include "AM_Files/AM_ProductNames.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "platform/AM_Reveal.h"

#include <filesystem>
#include <system_error>

namespace
{

constexpr uint32_t kSecondary = 2;
constexpr uint32_t kNoActionsCommand = 0x86;
constexpr uint32_t kMenuTypeBits = 0x804;

const char* const kSiteAddress = "https://vexo.example/";
const char* const kForumAddress = "https://vexo.example/forum";
// Indexed by the item's number less kTwitterItem, so the Twitter, Facebook and YouTube items must
// stay consecutive and in this order.
const char* const kNetworkAddresses[] = {
    "https://twitter.com/vexo", "https://www.facebook.com/vexo", "https://www.youtube.com/vexo"};

AM_View_Button::ShellOpener& shellOpener()
{
    // Built on the first call, so setShellOpener can run at any point of start-up. While it is
    // empty, openTarget goes to the platform instead.
    static AM_View_Button::ShellOpener opener;
    return opener;
}

std::string documentationFolder(const AM_ViewMan* viewMan)
{
    return viewMan ? viewMan->getDocumentationFolder() : std::string();
}

// Opens the target through the opener; only addresses and files of the
// documentation folder are opened.
void openTarget(const AM_ViewMan* viewMan, const std::string& target)
{
    if (target.empty())
        return;
    // An opener that is set takes the target over: the platform is not called and no failure is
    // logged here.
    if (shellOpener())
    {
        shellOpener()(target);
        return;
    }
    if (!AM_Platform::openExternal(target, {documentationFolder(viewMan)}))
        AM_STD::log("could not open %s", target.c_str());
}

} // namespace

void AM_View_Button::setShellOpener(ShellOpener opener)
{
    shellOpener() = std::move(opener);
}

// Prefers the guide named after the product. Failing that, it takes a file whose name contains
// "user guide.pdf" (case counts), but only when there is exactly one: with two matches the choice
// would depend on directory order, so the answer is empty. openWebMenu then leaves the entry out.
std::string AM_View_Button::findUserGuide() const
{
    const std::string folder = documentationFolder(getViewMan());
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return {};
    const std::string product = quintarProductNames().productName;
    const std::filesystem::path named =
        std::filesystem::path(folder) / (product + " user guide.pdf");
    if (std::filesystem::is_regular_file(named, error))
        return named.string();
    std::string found;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().find("user guide.pdf") != std::string::npos)
        {
            found = entry.path().string();
            ++count;
        }
    return count == 1 ? found : std::string();
}

// ------------------------------------------------------------------ press

bool AM_View_Button::pressClone()
{
    // The master's parameter is no port of this member: the press's record
    // of its own ports does not hold it.
    recordParameterUndo(master->getParamInfo(kValuePort));
    // The cast goes through int32_t because converting a negative float straight to unsigned is
    // undefined: -1.0 arrives as 0xFFFFFFFF. Fractions are cut, so 2.7 arrives as 2.
    master->sendMessage(0, AM_ViewMsg::kMasterValue,
                        static_cast<uint32_t>(static_cast<int32_t>(onValue)), nullptr);
    // A clone sends its own onValue whatever the current state, so pressing one that is already on
    // does not switch it off as toggle would. Its own value stays untouched here: draw copies the
    // master's, which is why a repaint is enough.
    master->sendValue(kValuePort, onValue);
    master->postValueInfo();
    invalidate();
    return false;
}

void AM_View_Button::toggle()
{
    if (isMaster)
        sendMessage(0, AM_ViewMsg::kMasterValue,
                    static_cast<uint32_t>(static_cast<int32_t>(onValue)), nullptr);
    // A button that only shows a pane follows the pane, which another
    // button or a key may have shown or hidden since this one was pressed.
    const bool on = clientPane && !getParamInfo(kValuePort) ? clientPane->isVisible(false) : isOn();
    // With minValue 0 and onValue 1, a button that is on sends 0 and one that is off sends 1. The
    // mirror port, if bound, gets the same number as the value port.
    const float next = on ? minValue : onValue;
    if (getParamInfo(kMirrorPort))
        sendValue(kMirrorPort, next);
    sendValue(kValuePort, next);
    if (!getParamInfo(kValuePort))
        applyToPane();
    postValueInfo();
    if (clientPane)
    {
        // The value is read back from the pane as 1 or 0, the scale draw uses too, so the button
        // shows what the pane really did and not what was asked for.
        value = clientPane->isVisible(false) ? 1.0f : 0.0f;
        applyToPane();
    }
}

// The order decides who gets the press: first the handler, whose answer counts only if it takes
// the press, then the secondary button's menu, then the master of a clone, and last the button's
// own toggle and command. A clone therefore never runs its command.
bool AM_View_Button::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    bool answer = false;
    if (pressHandler && pressHandler->handlePress(this, point, modifiers, answer))
        return answer;
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    // Without a parameter on the value port there is nothing for the menu to offer, and a
    // secondary press goes on as an ordinary one.
    if ((modifiers & kSecondary) != 0 && getParamInfo(kValuePort))
    {
        viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
        collectPortParams(0);
        return viewMan->showMenu(this, AM_MenuType_ControlMenu);
    }
    if (master)
        return pressClone();
    toggle();
    return runCommand(point, modifiers);
}

// Uses the view manager unchecked: mouseDown has already returned when there is none. The web and
// link commands end the press here, without the normal actions.
bool AM_View_Button::runCommand(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    if (command == 0)
        return normalActions(point, modifiers);
    if (command == kWebCommand)
        return openWebMenu(point);
    if (command == kLinkCommand)
    {
        // For this command the on text is also the command's argument, so changing the label
        // changes what is passed.
        viewMan->performCommand(command, onText.c_str());
        return false;
    }
    viewMan->performCommand(command, nullptr);
    // The command may have closed a box whose pane held this button: the
    // normal actions then run on a control that is still in the tree (boxes
    // are deleted by the next tick).
    return command == kNoActionsCommand ? false : normalActions(point, modifiers);
}

bool AM_View_Button::normalActions(const AM_Point& point, uint32_t modifiers)
{
    performActions();
    // A push-only button stops here: it neither starts the timer for a pane nor shows a pending
    // menu.
    if (pushOnly)
    {
        AM_STD::log("AM_View_Button::mouseDown PushOnly");
        pushCountdown = kPushTicks;
        setTimer(true);
        return true;
    }
    // The timer is what notices that the pane has been hidden elsewhere and resets the button.
    if (clientPane)
        setTimer(true);
    AM_ViewMan* viewMan = getViewMan();
    const ParamInfo* menuParameter = getParamInfo(kMenuPort);
    AM_View_Interface* provider = viewMan->getViewInterface();
    if (viewMan->isEditMode() || !menuParameter || !provider ||
        (menuParameter->type & kMenuTypeBits) == 0)
        return false;
    AM_View_Interface::PendingMenu* pending =
        provider->getPendingMenu(static_cast<int32_t>(menuParameter->ParamID));
    if (!pending || !pending->pending || !pending->menu)
        return false;
    // Cleared before the menu is shown, so one request of the provider gives one menu and the next
    // press does not show it again.
    pending->pending = false;
    // The view manager shows its own copy of the menu.
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    viewMan->showMenuModel(*pending->menu, static_cast<int32_t>(modifiers));
    return false;
}

bool AM_View_Button::openWebMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    const auto item = [&](int32_t sub, const char* text, uint32_t flags, uint64_t data)
    {
        viewMan->addMenuItem(0, AM_menuCommand(sub, AM_EditMenuCmd_ControlSpecific), text, this,
                             flags, data);
    };
    item(kSiteItem, "vexo.example", 0, 0);
    // The guide and the folder share one item number. Non-zero data marks the guide; the pointer
    // serves only as that mark and is not read back as an object.
    if (!findUserGuide().empty())
        item(kDocsItem, "User Guide", 0, reinterpret_cast<uintptr_t>(this));
    item(kDocsItem, "Docs Folder", 0, 0);
    item(kForumItem, "Support Forum", 0, 0);
    item(kTwitterItem, "vexo on Twitter", 0, 0);
    item(kFacebookItem, "vexo on Facebook", 0, 0);
    item(kYouTubeItem, "vexo on YouTube", 0, 0);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    const bool busy = viewMan->isArchiveInstallRunning() || viewMan->checkPresetLibraryState();
    item(kInstallItem, "Install Soundset...", busy ? AM_Menu::Flag::kDisabled : 0u, 0);
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_Button::runWebItem(int32_t sub, const AM_MenuEntry* entry)
{
    AM_ViewMan* viewMan = getViewMan();
    switch (sub)
    {
        case kSiteItem:
            // A button named by a web address opens that address.
            openTarget(viewMan,
                       std::string(getName()).rfind("http", 0) == 0 ? getName() : kSiteAddress);
            return;
        case kForumItem:
            openTarget(viewMan, kForumAddress);
            return;
        case kTwitterItem:
        case kFacebookItem:
        case kYouTubeItem:
            openTarget(viewMan, kNetworkAddresses[sub - kTwitterItem]);
            return;
        case kDocsItem:
        {
            // The guide is searched for again when chosen. If it has gone since the menu was
            // built, the empty path makes openTarget return without opening anything.
            if (entry && entry->data != 0)
                openTarget(viewMan, findUserGuide());
            else
            {
                const std::string folder = documentationFolder(viewMan);
                std::error_code error;
                if (!folder.empty() && std::filesystem::is_directory(folder, error))
                    openTarget(viewMan, folder);
            }
            return;
        }
        case kReportItem:
            if (AM_View_Interface* provider = viewMan->getViewInterface())
                provider->sendInterComMessage(AM_InterComAddressee::kAudioMan,
                                              AM_InterComSubject::kCreateReport, "for me");
            return;
        case kInstallItem:
            viewMan->installSoundsetFromFileDialog();
            return;
        default:
            return;
    }
}

bool AM_View_Button::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                       int32_t entryIndex, const AM_MenuEntry* entry)
{
    // Separators carry command 0 and end here, as does a missing entry.
    if (!entry || entry->command == 0)
        return true;
    // The low 16 bits hold the edit code and the bits above them the item: 0x30010 splits into
    // code 0x10 and item 3.
    const int32_t code = entry->command & 0xFFFF;
    const int32_t sub = entry->command >> 16;
    if (menuContext == AM_MenuType_ControlMenu)
    {
        // The range test needs every web item to be numbered from kSiteItem to kInstallItem. The
        // base class still gets the entry afterwards.
        if (code == AM_EditMenuCmd_ControlSpecific && sub >= kSiteItem && sub <= kInstallItem)
            runWebItem(sub, entry);
    }
    else if (menuContext == AM_MenuType_EditMenu && handleEditCommand(code, sub, entry))
        return true;
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ------------------------------------------------- release, timer, hover

void AM_View_Button::mouseUp(const AM_Point&, uint32_t)
{
    if (!pushOnly)
        return;
    // A countdown that has run out sends minValue at once. Otherwise the sign is flipped to mark
    // the release as waiting: let go at 3, it becomes -3, and the timer sends minValue three ticks
    // later. This keeps a quick click on for the full countdown.
    if (pushCountdown < 1)
    {
        sendValue(kValuePort, minValue);
        postValueInfo();
    }
    else
        pushCountdown = -pushCountdown;
}

// A toggling button always records. A push-only one does so only if its parameter has one of the
// two flags, and not at all without a parameter.
bool AM_View_Button::pressRecordsUndo() const
{
    if (!pushOnly)
        return true;
    const ParamInfo* parameter = const_cast<AM_View_Button*>(this)->getParamInfo(kValuePort);
    return parameter &&
           (parameter->flags & (AM_ParamFlag::kDragRecordsState | AM_ParamFlag::kPresetName)) != 0;
}

void AM_View_Button::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    // In the skin editor a press edits the skin, not the sound: the second
    // click of a double click neither toggles nor runs the command.
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        return;
    // The second click toggles again: a step of the history of its own, as
    // the first click's press record is.
    if (!pushOnly)
    {
        // Recorded before mouseDown, which changes the values. Both ports are needed because
        // toggle writes both.
        recordParameterUndo(getParamInfo(kValuePort));
        recordParameterUndo(getParamInfo(kMirrorPort));
    }
    mouseDown(point, modifiers);
    // The release follows the press directly, so a countdown just started is negated and the timer
    // finishes the push.
    if (pushOnly)
        mouseUp(point, modifiers);
}

bool AM_View_Button::mouseEnter(const AM_Point&, const AM_Point&)
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    // The flag suppresses the hint; a button without a parameter still posts its value info.
    if (parameter && (parameter->flags & AM_View_ControlMenus::kNoValueHint) != 0)
        return false;
    postValueInfo();
    return true;
}

void AM_View_Button::timer()
{
    // Positive counts down while the button is held and rests at 0; negative counts up after the
    // release. minValue is sent only on the step from -1 to 0, so it goes out once.
    if (pushCountdown > 0)
        --pushCountdown;
    else if (pushCountdown < 0 && ++pushCountdown == 0)
    {
        sendValue(kValuePort, minValue);
        postValueInfo();
    }
    // draw sets followPane once it has seen the pane visible, so a pane that was never shown does
    // not trigger the reset. Only the displayed value changes, no parameter is sent, and clearing
    // the flag keeps later ticks from repeating it.
    if (followPane && (!clientPane || !clientPane->isVisible(false)))
    {
        AM_STD::log("resetting button state because client pane is null / not visible");
        value = 0.0f;
        invalidate();
        followPane = 0;
    }
}
