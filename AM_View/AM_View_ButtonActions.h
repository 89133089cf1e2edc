// Button actions: named operations that a control publishes (the provider)
// and that any button of the skin runs when it is pressed (the client). A
// skin binds them with "buttonAction" lines of the form "provider->action";
// the provider owns its actions, a client only points at them.
//
// Thread: user interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AM_ViewControl;
class AM_ViewMan;
class View_ButtonActionClient;
class View_AbstractButtonActionProvider;

class View_ButtonAction
{
public:
    View_ButtonAction(View_AbstractButtonActionProvider* owner, const char* name, bool typeNamed);
    // The clients bound to it let go of it.
    virtual ~View_ButtonAction();
    View_ButtonAction(const View_ButtonAction&) = delete;
    View_ButtonAction& operator=(const View_ButtonAction&) = delete;

    // Runs the action for the button that was pressed.
    virtual void perform(View_ButtonActionClient* client) = 0;

    // actionName = name; fullName = the provider's name (its type name when
    // useTypeName), ":" and the name.
    void setActionName(const char* name);
    View_AbstractButtonActionProvider* getProvider() const { return provider; }
    const std::string& getFullName() const { return fullName; }
    const std::string& getActionName() const { return actionName; }
    bool usesTypeName() const { return useTypeName != 0; }

private:
    friend class View_ButtonActionClient;

    View_AbstractButtonActionProvider* provider;
    std::string fullName;
    std::string actionName;
    uint8_t useTypeName;
    // The clients that bind it, once per binding: an action goes with its
    // provider, and they must not run or write it after that.
    std::vector<View_ButtonActionClient*> boundBy;
};

class View_AbstractButtonActionProvider
{
public:
    View_AbstractButtonActionProvider() = default;
    // Deletes every owned action.
    virtual ~View_AbstractButtonActionProvider();
    View_AbstractButtonActionProvider(const View_AbstractButtonActionProvider&) = delete;
    View_AbstractButtonActionProvider& operator=(const View_AbstractButtonActionProvider&) = delete;

    // Appends the provider's actions to the list.
    virtual void getActions(std::vector<View_ButtonAction*>& list);
    virtual const char* getProviderName() const = 0;
    virtual const char* getProviderTypeName() const = 0;

protected:
    // Takes ownership.
    void addOwnedAction(View_ButtonAction* action) { actions.push_back(action); }

private:
    std::vector<View_ButtonAction*> actions;
};

class View_ButtonActionClient
{
public:
    // The names of provider and action are cut to this many characters when
    // read.
    static constexpr size_t kNameChars = 30;

    View_ButtonActionClient() = default;
    View_ButtonActionClient(const View_ButtonActionClient&) = delete;
    View_ButtonActionClient& operator=(const View_ButtonActionClient&) = delete;
    // Its actions forget it.
    virtual ~View_ButtonActionClient();
    virtual const char* getClientName() const = 0;
    virtual void addAction(View_ButtonAction* action);
    // Binds a bound action off (every binding of it), an unbound one on at
    // the end of the list.
    void toggleAction(View_ButtonAction* action);
    bool isBound(const View_ButtonAction* action) const;
    // Binds exactly these actions, in this order (the skin editor's undo).
    void bindActions(const std::vector<View_ButtonAction*>& actions);
    // perform on every bound action, in binding order.
    void performActions();
    const std::vector<View_ButtonAction*>& getBoundActions() const { return boundActions; }

    // Reads a "buttonAction" line ("provider->action"); other names are
    // ignored. Every failure is a log line and binds nothing.
    void setButtonActionProperty(const char* name, int32_t id, const char* value,
                                 AM_ViewMan* viewMan);

private:
    friend class View_ButtonAction;
    // Takes one binding off the list and the action's record of it.
    void unbind(std::vector<View_ButtonAction*>::iterator at);
    // Takes one binding off the action's record only.
    void dropRecord(View_ButtonAction* action);
    // Every binding of an action that goes.
    void forget(const View_ButtonAction* action);

    std::vector<View_ButtonAction*> boundActions;
};

// The "buttonAction" lines of the client's bindings; an action whose
// provider or own name holds "->" is logged and not written.
void writeButtonActions(View_ButtonActionClient* client, std::string* out);

// Fills the submenu with every action of every provider of the tree from the
// root pane (each once; the client's own name skipped), ticked when bound.
void collectButtonActions(View_ButtonActionClient* client, AM_ViewMan* viewMan,
                          AM_ViewControl* menuOwner, int32_t subMenu);
