// Button actions: binding by name from the skin, writing the bindings back,
// the actions menu and running the bound actions.
#include "AM_View/AM_View_ButtonActions.h"

#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <algorithm>
#include <cstring>

namespace
{

// The reader splits a skin line at the first occurrence of this mark and skips its two characters,
// while the writer refuses names that contain it. The two must keep using the same mark, or saved
// bindings could not be read back.
constexpr const char* kDelimiter = "->";
constexpr uint32_t kTicked = 0x60000;

} // namespace

View_ButtonAction::View_ButtonAction(View_AbstractButtonActionProvider* owner, const char* name,
                                     bool typeNamed)
    : provider(owner), useTypeName(typeNamed ? 1 : 0)
{
    // The owner and the type-name flag are set first, because setActionName reads both to build
    // the full name.
    setActionName(name);
}

View_ButtonAction::~View_ButtonAction()
{
    // A client that bound this action twice stands in the list twice. Its first forget removes
    // both bindings and the second finds nothing, so repeats do no harm.
    const std::vector<View_ButtonActionClient*> clients = boundBy;
    for (View_ButtonActionClient* client : clients)
        client->forget(this);
}

void View_ButtonAction::setActionName(const char* name)
{
    // A null name becomes an empty one. With a provider named "Seq", the action "start" gets the
    // full name "Seq:start"; without a provider it is ":start".
    actionName = name ? name : "";
    const char* owner = nullptr;
    if (provider)
        owner = useTypeName ? provider->getProviderTypeName() : provider->getProviderName();
    fullName = std::string(owner ? owner : "") + ":" + actionName;
}

View_AbstractButtonActionProvider::~View_AbstractButtonActionProvider()
{
    // Each delete runs the action's destructor, which takes the action off the lists of its
    // clients, so no client keeps a pointer to it.
    for (View_ButtonAction* action : actions)
        delete action;
}

void View_AbstractButtonActionProvider::getActions(std::vector<View_ButtonAction*>& list)
{
    list.insert(list.end(), actions.begin(), actions.end());
}

View_ButtonActionClient::~View_ButtonActionClient()
{
    // Unbinding also removes this client from each action's record. Otherwise an action that
    // outlives the client would later call forget on a destroyed object.
    while (!boundActions.empty())
        unbind(boundActions.end() - 1);
}

void View_ButtonActionClient::addAction(View_ButtonAction* action)
{
    if (!action)
        return;
    // The two lists grow together: an action stands in boundActions as often as this client stands
    // in the action's boundBy. The other binding methods keep that balance.
    boundActions.push_back(action);
    action->boundBy.push_back(this);
}

void View_ButtonActionClient::dropRecord(View_ButtonAction* action)
{
    // Removes a single entry, so an action bound twice keeps the record of its other binding.
    std::vector<View_ButtonActionClient*>& clients = action->boundBy;
    if (const auto mine = std::find(clients.begin(), clients.end(), this); mine != clients.end())
        clients.erase(mine);
}

void View_ButtonActionClient::unbind(std::vector<View_ButtonAction*>::iterator at)
{
    // The record goes first, because the erase below makes the iterator invalid and the action
    // could no longer be reached through it.
    dropRecord(*at);
    boundActions.erase(at);
}

void View_ButtonActionClient::forget(const View_ButtonAction* action)
{
    // The action's own record is left alone, since this is called from the action's destructor.
    // The pointer is compared but not followed.
    std::erase(boundActions, action);
}

bool View_ButtonActionClient::isBound(const View_ButtonAction* action) const
{
    return std::find(boundActions.begin(), boundActions.end(), action) != boundActions.end();
}

void View_ButtonActionClient::toggleAction(View_ButtonAction* action)
{
    // An action bound more than once (two lines of a skin) is shown ticked
    // once: unbinding it takes every binding, or it would stay ticked.
    if (!isBound(action))
    {
        addAction(action);
        return;
    }
    // Each unbind erases from the vector and invalidates the iterator, so the search starts again
    // from the beginning until no binding is left.
    for (auto found = std::find(boundActions.begin(), boundActions.end(), action);
         found != boundActions.end();
         found = std::find(boundActions.begin(), boundActions.end(), action))
        unbind(found);
}

void View_ButtonActionClient::bindActions(const std::vector<View_ButtonAction*>& actions)
{
    // The old records must go before the list is replaced, as the old actions are known from this
    // list alone. When the caller passes the client's own list, the records dropped here are added
    // again below.
    for (View_ButtonAction* action : boundActions)
        dropRecord(action);
    // A copy assignment: the list may be this client's own.
    boundActions = actions;
    std::erase(boundActions, nullptr);
    // One record per entry: a list that names an action twice leaves two records, as two calls of
    // addAction would.
    for (View_ButtonAction* action : boundActions)
        action->boundBy.push_back(this);
}

void View_ButtonActionClient::performActions()
{
    // An action may rebuild the skin; the list is copied first, and an
    // action that went with its provider meanwhile is passed by.
    const std::vector<View_ButtonAction*> actions = boundActions;
    // isBound compares addresses without reading the action, so an entry deleted by an earlier
    // perform is skipped without being touched.
    for (View_ButtonAction* action : actions)
        if (isBound(action))
            action->perform(this);
}

void View_ButtonActionClient::setButtonActionProperty(const char* name, int32_t, const char* value,
                                                      AM_ViewMan* viewMan)
{
    if (!name || std::strcmp(name, "buttonAction") != 0)
        return;
    const std::string text = value ? value : "";
    // The first mark decides: "A->B->C" names the provider "A" and the action "B->C".
    const size_t at = text.find(kDelimiter);
    if (at == std::string::npos)
    {
        AM_STD::log(
            "View_ButtonActionClient::setButtonActionProperty no delimiter '->' found, will "
            "ignore: %s",
            text.c_str());
        return;
    }
    // A provider name of 35 characters is first looked up by its leading 30.
    std::string providerName = text.substr(0, std::min(at, kNameChars));
    const std::string actionName = text.substr(at + 2).substr(0, kNameChars);
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    const auto find = [root](const std::string& wanted) {
        return root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(wanted.c_str())) : nullptr;
    };
    AM_ViewControl* control = find(providerName);
    // A control's name may be one character longer than the cut one (the
    // writer writes it whole): without a control of the cut name, the
    // name as written finds it.
    if (!control && at > kNameChars && at < static_cast<size_t>(AM_GuiObject::kNameBytes))
    {
        providerName = text.substr(0, at);
        control = find(providerName);
    }
    if (!control)
    {
        AM_STD::log("Okay.. provider control with name %s totally not found..",
                    providerName.c_str());
        return;
    }
    View_AbstractButtonActionProvider* provider = control->getButtonActionProvider();
    if (!provider)
        return;
    std::vector<View_ButtonAction*> actions;
    provider->getActions(actions);
    // Every action of that name is bound, without a check for an existing binding, so reading the
    // same line twice binds the action twice.
    for (View_ButtonAction* action : actions)
        if (action->getActionName() == actionName)
        {
            AM_STD::log("yo, action found");
            addAction(action);
        }
}

void writeButtonActions(View_ButtonActionClient* client, std::string* out)
{
    if (!client || !out)
        return;
    // One line is written per binding and in binding order, so that reading the lines back
    // restores repeats and order. A provider "Seq" with the action "start" gives the value
    // 'Seq->start'.
    for (View_ButtonAction* action : client->getBoundActions())
    {
        const char* providerName =
            action->getProvider() ? action->getProvider()->getProviderName() : "";
        providerName = providerName ? providerName : "";
        const std::string& actionName = action->getActionName();
        // Such a name would be split in the wrong place on reading. The binding is left out and
        // the loop goes on with the rest.
        if (std::strstr(providerName, kDelimiter) ||
            actionName.find(kDelimiter) != std::string::npos)
        {
            AM_STD::log("ERROR! And the lord said: You shall not use \"->\" in your action or "
                        "control names for that will be see as a separator in the script file! "
                        "Now go forth and multiply..");
            AM_STD::log("provider: %s", providerName);
            AM_STD::log("provider: %s", actionName.c_str());
            continue;
        }
        // The names as the skin's other lines write them (the provider's
        // own line among them), so that the reader finds the same names.
        *out += "\nPROPERTY control='";
        *out += AM_STD::quotableText(client->getClientName());
        *out += "' name='buttonAction' id='0' value='";
        *out += AM_STD::quotableText(providerName);
        *out += kDelimiter;
        *out += AM_STD::quotableText(actionName.c_str());
        *out += "'";
    }
}

namespace
{

// Two actions count as one entry when their own names match and their providers match by the name
// the new action uses. Two controls of one type that both publish a type-named "next" give one
// entry; actions named by control give one entry for each differently named control.
bool isDuplicate(const std::vector<View_ButtonAction*>& listed, const View_ButtonAction* action)
{
    for (const View_ButtonAction* other : listed)
    {
        if (other->getActionName() != action->getActionName())
            continue;
        const View_AbstractButtonActionProvider* a = other->getProvider();
        const View_AbstractButtonActionProvider* b = action->getProvider();
        // Without both providers there is nothing more to compare, so equal action names are
        // enough.
        if (!a || !b)
            return true;
        const char* nameA =
            action->usesTypeName() ? a->getProviderTypeName() : a->getProviderName();
        const char* nameB =
            action->usesTypeName() ? b->getProviderTypeName() : b->getProviderName();
        if (std::strcmp(nameA ? nameA : "", nameB ? nameB : "") == 0)
            return true;
    }
    return false;
}

} // namespace

void collectButtonActions(View_ButtonActionClient* client, AM_ViewMan* viewMan,
                          AM_ViewControl* menuOwner, int32_t subMenu)
{
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    if (!client || !root)
        return;
    // Shared by the whole walk, so that duplicates are found across controls and not just within
    // one provider.
    std::vector<View_ButtonAction*> listed;
    const std::string clientName = client->getClientName() ? client->getClientName() : "";
    forEachViewControl(
        root,
        [&](AM_ViewControl* control)
        {
            // A control without a provider is passed by. The client itself is recognised by name,
            // not by address, so a provider that shares the client's name is skipped too.
            View_AbstractButtonActionProvider* provider = control->getButtonActionProvider();
            if (!provider ||
                clientName == (provider->getProviderName() ? provider->getProviderName() : ""))
                return;
            std::vector<View_ButtonAction*> actions;
            provider->getActions(actions);
            for (View_ButtonAction* action : actions)
            {
                if (isDuplicate(listed, action))
                    continue;
                listed.push_back(action);
                // Setting the name again rebuilds the full name from the provider's present name;
                // it would otherwise still show the name from before a rename. The copy keeps the
                // text independent of the member being assigned.
                const std::string name = action->getActionName();
                action->setActionName(name.c_str());
                // The entry carries the address of the action, not its name, so the action has to
                // exist for as long as the entry is used.
                viewMan->addMenuItem(subMenu, AM_menuCommand(2, AM_EditMenuCmd_ControlSpecific),
                                     action->getFullName().c_str(), menuOwner,
                                     client->isBound(action) ? kTicked : 0,
                                     reinterpret_cast<uintptr_t>(action));
            }
        });
}
