// The view manager's key dispatch: the undo shortcuts, the skin editor's
// keys (delete, walk, move the selection, show its tool panes) when the
// product has the skin editor, and otherwise the focus control's typed value
// entry with the arrow keys moving the focus to the nearest control in their
// direction, so that parameters can be played from the computer keyboard;
// while a message box shows, only its Return and Escape.
//
// Thread: user interface.
#include "AM_View/AM_EventFlag.h"
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>

namespace
{

using AM_ProgramKey::kKeyBackspace;
using AM_ProgramKey::kKeyDown;
using AM_ProgramKey::kKeyEscape;
using AM_ProgramKey::kKeyLeft;
using AM_ProgramKey::kKeyReturn;
using AM_ProgramKey::kKeyRight;
using AM_ProgramKey::kKeyTab;
using AM_ProgramKey::kKeyUp;
constexpr uint32_t kAlt = 8;
constexpr uint32_t kToolPaneLayer = 100;
// How far the arrow keys look, and how much wider than the anchor the band
// across the direction is.
constexpr float kSearchReach = 1000.0f;
constexpr float kBandFactor = 1.5f;

bool isArrow(int32_t key)
{
    return key >= kKeyLeft && key <= kKeyDown;
}

// The navigation direction of an arrow key: 1 left, 2 up, 3 right, 4 down.
int32_t directionOf(int32_t key)
{
    switch (key)
    {
        case kKeyLeft:
            return 1;
        case kKeyUp:
            return 2;
        case kKeyRight:
            return 3;
        default:
            return 4;
    }
}

bool isHorizontal(int32_t direction)
{
    return direction == 1 || direction == 3;
}

AM_Point centreOf(const AM_Rect& r)
{
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

bool containsInclusive(const AM_Rect& r, const AM_Point& p)
{
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

// The rectangle in which the arrow key looks for the next focus: from the
// focus towards the key's side, as wide across as 1.5 anchors, centred on
// the anchor, so that a run of presses keeps to the anchor's row or column.
AM_Rect searchRect(int32_t direction, const AM_Rect& anchor, const AM_Rect& focus)
{
    const AM_Rect row{0.0f, anchor.y - anchor.h / 4.0f, kSearchReach, kBandFactor * anchor.h};
    const AM_Rect column{anchor.x - anchor.w / 4.0f, 0.0f, kBandFactor * anchor.w, kSearchReach};
    switch (direction)
    {
        case 1:
            return {focus.x - kSearchReach, row.y, row.w, row.h};
        case 3:
            return {focus.x + focus.w, row.y, row.w, row.h};
        case 2:
            return {column.x, focus.y - kSearchReach, column.w, column.h};
        default:
            return {column.x, focus.y + focus.h, column.w, column.h};
    }
}

struct NearestSearch
{
    const AM_ViewControl* focus;
    AM_Rect area;
    AM_Point from;
    AM_ViewControl* best = nullptr;
    float bestDistance = 0.0f;

    // Depth first from node: a control, its children when it is visible,
    // then its later siblings; a later candidate wins only when nearer.
    void walk(AM_ViewControl* node)
    {
        for (; node; node = node->getNextControl())
        {
            const bool visible = node->isVisible(true);
            if (visible && node != focus && node->acceptsKeyControl())
            {
                const AM_Point c = centreOf(*node->getRect());
                const float distance = std::hypot(c.x - from.x, c.y - from.y);
                if (containsInclusive(area, c) && (!best || distance < bestDistance))
                {
                    best = node;
                    bestDistance = distance;
                }
            }
            if (visible)
                walk(node->getFirstChildControl());
        }
    }
};

AM_ViewControl* findPane(AM_ViewControl* root, const char* name)
{
    return root ? dynamic_cast<AM_ViewControl*>(root->findByName(name)) : nullptr;
}

// The next visible, selectable sibling after start, wrapping to the first
// child of the same parent; null when start is the only one.
AM_ViewControl* nextVisibleSibling(AM_ViewControl* start, AM_ViewControl* rootPane)
{
    AM_ViewControl* parent = start->getParentControl();
    AM_ViewControl* first = parent ? parent->getFirstChildControl() : rootPane;
    AM_ViewControl* c = start->getNextControl();
    for (;;)
    {
        if (!c)
            c = first;
        if (!c || c == start)
            return nullptr;
        // Only a control that selectControl takes: saved to the script, not
        // position-locked, offering its lock.
        const bool selectable =
            c->isSavedToScript() &&
            (c->getStateFlags() & (AM_ControlState::kLocked | AM_ControlState::kNoLockEntry)) == 0;
        if (c->isVisible(true) && selectable)
            return c;
        c = c->getNextControl();
    }
}

} // namespace

bool AM_ViewMan::handleKeyEvent(int32_t key, uint32_t modifiers)
{
    if (eventsBlocked)
        return handleTextInputKey(key, modifiers);
    if (inEvent)
    {
        AM_STD::log("not taking Key Event");
        return false;
    }
    AM_STD::log("AM_ViewMan::handleKeyEvent");
    const AM_EventFlag guard(inEvent);
    lastModifiers = modifiers;
    if (excludedRect.w > 0.0f)
        return false;
    if (tracking)
    {
        AM_STD::log("no key events while mousing please!\n");
        return false;
    }
    // A message box covers the editor: the controls under it take no key.
    if (currentModalBox && !currentModalBox->isDone())
        return answerModalBoxByKey(key);
    // Only a further step continues a run of steps (one undo record); the
    // control that made the run ends it at a digit or a point, which may make
    // the run's sign that of a typed number.
    const bool numberKey = (key >= '0' && key <= '9') || key == '.' || key == ',';
    if (key != '+' && key != '-' && !numberKey)
        endKeyStep();
    // A wheel turn still open (its gesture lasts a moment after the last
    // notch) closes first, as a press closes it: what the key changes (a
    // preset the browser's arrow keys load) is a step of its own.
    endOpenWheelGesture();
    // The window gives a letter key as its capital; a typed one comes small.
    if ((modifiers & kAlt) != 0 && (key == 'r' || key == 'u' || key == 'R' || key == 'U'))
    {
        if (key == 'r' || key == 'R')
            redo();
        else
            undo();
        return true;
    }
    if (productDescriptor.skinEditorAvailable)
    {
        const bool used = runSkinEditorKey(key, modifiers);
        if (pendingUndo && !moveUndoOpen && !keyStepControl)
            endUndo();
        draw(nullptr);
        return used;
    }
    // A key that records an edit of its own (a preset the browser's arrow
    // keys load) is one step, as a press is: its record closes with the
    // key. A run of '+' and '-' steps stays open for the run's next key.
    const bool recording = pendingUndo != nullptr;
    const bool used = passKeyToControls(key, modifiers);
    if (!recording && pendingUndo && !keyStepControl && !moveUndoOpen)
        endUndo();
    return used;
}

bool AM_ViewMan::passKeyToControls(int32_t key, uint32_t modifiers)
{
    if (!currentControl)
        return passKeyToDefaultReceiver(key, modifiers);
    if (currentControl->requestValueEntry(key, modifiers))
        return true;
    if (isArrow(key))
        return moveFocusByArrow(key, modifiers);
    navigationDirection = 0;
    return passKeyToDefaultReceiver(key, modifiers);
}

bool AM_ViewMan::answerModalBoxByKey(int32_t key)
{
    // Return presses the box's confirm button; Escape its abort button, or
    // the only button a box without one has, which just closes it.
    if (key == kKeyReturn)
        return answerModalBox(AM_fourCharCode("mmCC"), true);
    if (key == kKeyEscape)
        return answerModalBox(currentModalBox->hasAbortButton() ? AM_fourCharCode("mmAC")
                                                                : AM_fourCharCode("mmCC"),
                              true);
    return false;
}

bool AM_ViewMan::passKeyToDefaultReceiver(int32_t key, uint32_t modifiers)
{
    return defaultKeyReceiver ? defaultKeyReceiver->enterValueText(key, modifiers) : false;
}

bool AM_ViewMan::moveFocusByArrow(int32_t key, uint32_t modifiers)
{
    AM_ViewControl* focus = currentControl;
    if (!navigationAnchor)
        navigationAnchor = focus;
    const int32_t direction = directionOf(key);
    if (navigationDirection == 0 || isHorizontal(direction) != isHorizontal(navigationDirection))
    {
        navigationAnchor = focus;
        navigationDirection = direction;
    }
    const AM_Rect focusRect = *focus->getRect();
    NearestSearch search{focus, searchRect(direction, *navigationAnchor->getRect(), focusRect),
                         centreOf(focusRect)};
    search.walk(rootPane);
    if (!search.best)
        return passKeyToDefaultReceiver(key, modifiers);
    AM_STD::log("nearest is %s", search.best->getName());
    const AM_Point centre = centreOf(*search.best->getRect());
    AM_ViewControl* target = rootPane->getControlInPoint(centre, false, nullptr);
    if (!target)
        target = search.best;
    // Sending the value again makes the host show the parameter.
    const ParamInfo* info = target->getPortCount() > 0 ? target->getParamInfo(0) : nullptr;
    if (info && viewInterface)
        if (const void* value = viewInterface->getValuePointer(static_cast<int32_t>(info->ParamID)))
            viewInterface->view_setParameter(static_cast<int32_t>(info->ParamID), value);
    setCurrentControl(target);
    target->invalidate();
    return true;
}

void AM_ViewMan::toggleToolPane(AM_ViewControl* pane)
{
    if (pane->isVisible(false))
    {
        pane->invalidate();
        pane->showForLayer(false, kAllLayers, false);
        return;
    }
    // Last among its siblings, so that it is painted over them.
    if (AM_Tree* parent = pane->getParent())
    {
        pane->unlink();
        parent->addChild(pane);
    }
    pane->showForLayer(true, kAllLayers, false);
    pane->setZLayer(kToolPaneLayer);
    pane->invalidate();
}

bool AM_ViewMan::runToolPaneKey(int32_t key)
{
    struct PaneKey
    {
        int32_t key;
        const char* opening; // logged first, or null
        const char* pane;
        const char* missing; // logged when the skin has no such pane, or null
    };
    static constexpr PaneKey kPaneKeys[] = {
        {'C', "opening Colours Panel!", "*i*Colours", "no ColoursPane detected!\n"},
        {'c', "opening ColourLab!", "*i*GradientLab", "no colourlab detected!\n"},
        {'i', nullptr, "*i*Inspector", nullptr},
        {'p', "opening Pictures!", "*i*GraphicsLab", "no GraphicsLab detected!\n"},
        {'s', nullptr, "editShapeLabPane", nullptr},
        {'t', "opening Tree View!", "*i*TreeViewPane", "no TreeViewPane detected!\n"},
        {'x', nullptr, "*i*XFormTools", "no XForms tool available"},
    };
    for (const PaneKey& entry : kPaneKeys)
    {
        if (entry.key != key)
            continue;
        if (entry.opening)
            AM_STD::log("%s", entry.opening);
        // The clone-mode field of the transform tools, like the inspector's
        // fields, is bound by the root view when it hears of the editor.
        if (key == 'x' && rootView)
            rootView->receiveMessage(this, AM_ViewMsg::kViewInitialized,
                                     static_cast<uint32_t>(editorOpenCount), nullptr);
        AM_ViewControl* pane = findPane(rootView ? rootView : rootPane, entry.pane);
        if (!pane)
        {
            if (entry.missing)
                AM_STD::log("%s", entry.missing);
            return true;
        }
        toggleToolPane(pane);
        if (key == 'i' && pane->isVisible(false) && rootView)
            rootView->receiveMessage(this, AM_ViewMsg::kViewInitialized,
                                     static_cast<uint32_t>(editorOpenCount), nullptr);
        return true;
    }
    return false;
}

bool AM_ViewMan::runSkinEditorKey(int32_t key, uint32_t modifiers)
{
    // The selection outlives the edit mode but is edited only in it: while
    // the skin is played, Backspace, Tab and the arrows are the focus
    // control's, so that they neither delete nor move a control that is
    // drawn without its selection frame.
    // A run of arrow keys is one step that holds the controls selected when
    // it began: any other key ends it, so that what that key does (a Tab to
    // another control, whose moves would follow unrecorded, a deletion, a
    // font step) is a step of its own.
    if (moveUndoOpen && !isArrow(key))
        endUndo();
    if (!isEditMode() && (key == kKeyBackspace || key == kKeyTab || isArrow(key)))
        return currentControl ? currentControl->enterValueText(key, modifiers) : false;
    switch (key)
    {
        case kKeyBackspace:
            if (!firstSelected)
                return false;
            firstSelected->deleteControl();
            firstSelected = nullptr;
            return true;
        case kKeyTab:
        {
            if (!firstSelected || hasMultipleSelection())
                return false;
            AM_ViewControl* start = firstSelected;
            AM_ViewControl* next = nextVisibleSibling(start, rootPane);
            if (!next)
                return false;
            selectControl(start, false);
            selectControl(next, true);
            next->fillInspector();
            return true;
        }
        case kKeyEscape:
            // It takes the place of the Escape that drops a typed number:
            // one typed before it is dropped, so that no Enter in the other
            // mode applies it.
            if (currentControl)
                currentControl->dropTypedEntry();
            setEditMode(!isEditMode());
            return true;
        case kKeyLeft:
        case kKeyRight:
        case kKeyUp:
        case kKeyDown:
        {
            if (!firstSelected)
                return false;
            if (!moveUndoOpen)
            {
                firstSelected->recordUndo("move", 1, false, false);
                moveUndoOpen = 1;
            }
            const float dx = key == kKeyLeft ? -1.0f : key == kKeyRight ? 1.0f : 0.0f;
            const float dy = key == kKeyUp ? -1.0f : key == kKeyDown ? 1.0f : 0.0f;
            firstSelected->moveBy(dx, dy, false, true);
            return true;
        }
        case 'f':
            firstClick = firstClick ? 0 : 1;
            return true;
        case 'g':
            if (rootView)
                rootView->receiveMessage(this, AM_ViewMsg::kToggleGrid, 0, nullptr);
            return true;
        case 'h':
            constructionHistory = constructionHistory ? 0 : 1;
            return true;
        default:
            break;
    }
    if (runToolPaneKey(key))
        return true;
    return currentControl ? currentControl->enterValueText(key, modifiers) : false;
}
