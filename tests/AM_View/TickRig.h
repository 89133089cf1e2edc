// Stand-ins for the tick, redraw and menu tests: a view manager that paints
// into an off-screen context presented to a headless window and keeps an
// in-memory clipboard, a provider that records what the editor asks of the
// engine, a control that records its painting, timer clients and modal
// boxes with scripted answers, and the fixture that opens such an editor
// over the product's engine.
#pragma once

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/EditorRig.h"
#include "AudioModulesFrame/foundation/AM_TimerClient.h"
#include "platform/AM_PixelWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

class TestViewMan : public AM_ViewMan
{
public:
    using AM_ViewMan::AM_ViewMan;

    AM_AGG_Context* getDrawingContext() override { return context.get(); }
    // An off-screen context of the size presented to a headless window.
    void useContext(int w, int h)
    {
        window = std::make_unique<AM_Platform::HeadlessWindow>(w, h);
        context = std::make_unique<AM_AGG_Context>(w, h);
        context->setWindow(window.get());
    }
    bool handleKeyEvent(int32_t key, uint32_t modifiers) override
    {
        keys.emplace_back(key, modifiers);
        return true;
    }
    bool copyTextToClipboard(const char* text) override
    {
        if (!clipboardWritable)
            return false;
        clipboard = text ? text : "";
        return true;
    }
    std::string pasteTextFromClipboard() override
    {
        if (onPaste)
            onPaste();
        return clipboard;
    }
    bool showMenu(AM_ViewControl* owner, int32_t command) override
    {
        (void)owner;
        shownMenus.push_back(command);
        return true;
    }

    std::unique_ptr<AM_Platform::HeadlessWindow> window;
    std::unique_ptr<AM_AGG_Context> context;
    std::vector<std::pair<int32_t, uint32_t>> keys;
    std::string clipboard;
    bool clipboardWritable = true;
    std::function<void()> onPaste;
    std::vector<int32_t> shownMenus;
};

// Records the editor's InterCom messages, preset steps, window sizes and
// usage updates; its connection can be cut.
class RecordingProvider : public AM_Base_View_Interface
{
public:
    using AM_Base_View_Interface::AM_Base_View_Interface;

    struct Sent
    {
        std::string addressees, subject, body;
    };
    void sendInterComMessage(const char* addressees, const char* subject, const char* body) override
    {
        sent.push_back({addressees ? addressees : "", subject ? subject : "", body ? body : ""});
        AM_Base_View_Interface::sendInterComMessage(addressees, subject, body);
    }
    size_t sentWith(const std::string& subject) const
    {
        size_t n = 0;
        for (const Sent& message : sent)
            n += message.subject == subject ? 1 : 0;
        return n;
    }
    bool isConnected() override { return connected && AM_Base_View_Interface::isConnected(); }
    bool selectAdjacentPreset(const char* listName, bool forward) override
    {
        presetSteps.push_back(std::string(listName) + (forward ? " +" : " -"));
        return true;
    }
    void updateModSourceUsage(bool force) override { usageUpdates.push_back(force); }
    void sizeEditor(int32_t widthPx, int32_t heightPx) override
    {
        sizes.emplace_back(widthPx, heightPx);
    }
    // The {parameter, command} records written to "PCore" "MidiC".
    void view_setParameter(int32_t index, const void* value) override
    {
        const ParamInfo* learn = findParameter("PCore", "MidiC");
        if (learn && index == static_cast<int32_t>(learn->ParamID) && value)
        {
            const auto* request = static_cast<const int32_t*>(value);
            learnRequests.emplace_back(request[0], request[1]);
        }
        AM_Base_View_Interface::view_setParameter(index, value);
    }

    std::vector<Sent> sent;
    bool connected = true;
    std::vector<std::string> presetSteps;
    std::vector<bool> usageUpdates;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::vector<std::pair<int32_t, int32_t>> learnRequests;
};

// A control that fills its bounds with its colour and records each paint
// with the clip it was painted in; it may claim to cover rectangles.
class PaintProbe : public AM_ViewControl
{
public:
    PaintProbe(AM_ViewMan* viewMan, const AM_Rect& rect, uint32_t colourWord = 0x000000FF,
               bool isContainer = false)
        : AM_ViewControl(viewMan, rect), colour(colourWord)
    {
        setContainer(isContainer);
        setupColoursAndGraphics(0, 2, kKnobPorts, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "PaintProbe"; }
    void draw(AM_Context* context) override
    {
        clips.push_back(context->getClipRect());
        context->setColour(colour);
        context->fillRect(bounds);
    }
    void paintOverlay(AM_Context* context, const AM_Rect& clip) override
    {
        overlayClips.push_back(clip);
        paintTree(context, clip, true, false, false);
    }
    bool coversRect(const AM_Rect&) override { return covers; }
    bool isRound() const override { return round; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        messages.emplace_back(message, argument);
        if (message == AM_ViewMsg::kHintText && pointer)
            hints.emplace_back(argument, static_cast<const char*>(pointer));
        AM_ViewControl::receiveMessage(sender, message, argument, pointer);
    }
    bool handleMenuCommand(const AM_Point&, int32_t, int32_t, const AM_MenuEntry*) override
    {
        ++menuCommands;
        return answersMenu;
    }
    void timer() override
    {
        ++ticks;
        if (onTick)
            onTick();
    }
    void endWheelGesture() override { ++wheelGesturesEnded; }
    size_t received(uint32_t message) const
    {
        size_t n = 0;
        for (const auto& entry : messages)
            n += entry.first == message ? 1 : 0;
        return n;
    }

    uint32_t colour;
    bool covers = false;
    bool round = false;
    bool answersMenu = true;
    int menuCommands = 0;
    int ticks = 0;
    int wheelGesturesEnded = 0;
    std::function<void()> onTick;
    std::vector<AM_Rect> clips;
    std::vector<AM_Rect> overlayClips;
    std::vector<std::pair<uint32_t, uint32_t>> messages;
    std::vector<std::pair<uint32_t, std::string>> hints;
};

// A timer client that counts its calls and answers as told.
class CountingClient : public AM_TimerClient
{
public:
    bool onTimer() override
    {
        ++calls;
        if (whenCalled)
            whenCalled();
        return keep;
    }
    int calls = 0;
    bool keep = true;
    std::function<void()> whenCalled;
};

// A modal box whose init answers as scripted and that is done once told;
// it notes its life in a shared journal.
class ScriptedBox : public AM_View_IModalMessageBox
{
public:
    ScriptedBox(std::string boxName, std::vector<std::string>& boxJournal, bool initAnswer = true)
        : name(std::move(boxName)), journal(boxJournal), initResult(initAnswer)
    {
    }
    ~ScriptedBox() override { journal.push_back(name + " deleted"); }
    std::string getHeadline() const override { return name; }
    std::string getMessage() const override { return {}; }
    std::string getConfirmText() const override { return "OK"; }
    std::string getAbortText() const override { return "Cancel"; }
    std::string getDisagreeText() const override { return "No"; }
    void show() override { journal.push_back(name + " shown"); }
    void hide() override {}
    bool init() override
    {
        journal.push_back(name + " init");
        return initResult;
    }
    void onConfirmButtonClicked() override { done = true; }
    void onAbortButtonClicked() override { done = true; }
    void onDisagreeButtonClicked() override {}
    void close() override { done = true; }
    const char* getLayoutScript() const override { return ""; }
    bool isDone() const override { return done; }

    std::string name;
    std::vector<std::string>& journal;
    bool initResult;
    bool done = false;
};

// An editor of the test types over the product's engine, with a visible
// root pane at the origin.
class TickRig : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        openAs<TestViewMan, RecordingProvider>();
        viewManager().countEditorInRecord();
    }
    TestViewMan& viewManager() { return static_cast<TestViewMan&>(viewMan()); }
    RecordingProvider& recorder() { return static_cast<RecordingProvider&>(provider()); }
    PaintProbe& root(const AM_Rect& rect = {0, 0, 1200, 600})
    {
        auto* pane = new PaintProbe(&viewMan(), rect, 0x202020FF, true);
        pane->setStateFlags(0);
        viewMan().addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
        return *pane;
    }
    // The editor's top control with its root view, as an opened editor has
    // it: modal boxes build their panes there.
    void topControl() { viewMan().setUpTopControl({0, 0, 1200, 600}); }
    // A probe out of edit mode under the parent (parent-relative bounds).
    PaintProbe& probe(AM_ViewControl& parent, const AM_Rect& rect, uint32_t colour = 0xFF0000FF)
    {
        auto* control = new PaintProbe(&viewMan(), rect, colour);
        parent.addChild(control, kAllLayers, true);
        control->setEditMode(false);
        return *control;
    }
    // Ticks the view manager n times (the test's clock).
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            viewMan().timer();
    }
};

} // namespace qxr_test
