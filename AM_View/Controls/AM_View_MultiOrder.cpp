// The wave order control: the editor link, the boxes' glide and the anchor
// countdown on the timer, thumbnails, presses and drags, the box menu, the
// skin editor's attach menu, the script property and the drawing.
#include "AM_View/Controls/AM_View_MultiOrder.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_MultiPoint.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ConsoleLine.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

const uint32_t kAnyTypes[] = {AM_ParamType::kInteger, AM_ParamType::kFloat,
                              AM_ParamType::kDataBlock};
// The 3 in each row is the length of kAnyTypes, so the two have to change together.
const AM_ViewPortDefinition kPorts[] = {{0, "Curve", 3, kAnyTypes},
                                        {1, "Cluster", 3, kAnyTypes},
                                        {2, "Select", 3, kAnyTypes},
                                        {3, "Mode", 3, kAnyTypes}};
const AM_SlotName kColours[] = {"Background", "Border",       "Dot",        "Line",
                                "Text",       "SelectBorder", "TweenBorder"};
const AM_SlotName kGraphics[] = {"Background"};

// Indices into kColours, which draw passes to getColour. Reordering the name table without these
// numbers would give the boxes the wrong colours: slot 5 has to stay "SelectBorder" and slot 6
// "TweenBorder".
enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kSelectBorder = 5,
    kTweenBorder = 6,
};

// Single bits of the modifiers argument, so combinations can be tested: Ctrl with Alt arrives as 4
// + 8 = 12 and passes both tests.
constexpr uint32_t kContext = 2;
constexpr uint32_t kCtrl = 4;
constexpr uint32_t kAlt = 8;
constexpr int32_t kWaves = AM_View_MultiOrder::kWaves;

// The resting place of a box as a fraction of the control's width, from 0 for the first wave to
// (kWaves - 1) / kWaves for the last. Both current and target hold such fractions; layoutWave
// turns them into pixels.
float home(int32_t w)
{
    return static_cast<float>(w) / static_cast<float>(kWaves);
}

} // namespace

AM_View_MultiOrder::AM_View_MultiOrder(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "MultiOrder", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    for (int32_t w = 0; w < kWaves; ++w)
    {
        // The boxes start together at kMiddle and spread out to their homes as the timer calls
        // glide. Until the first layoutWave each box covers the whole control.
        current[w] = kMiddle;
        target[w] = home(w);
        boxes[w] = bounds;
        // 0.5 is the middle of a box, the same height fetchThumbnail gives a sample of 0, so a
        // wave not yet fetched shows as a flat line.
        std::fill(std::begin(thumbnails[w]), std::end(thumbnails[w]), 0.5f);
    }
    // The counts 4, 7 and 1 are the lengths of kPorts, kColours and kGraphics and must follow any
    // change to those tables.
    setupColoursAndGraphics(0, 4, kPorts, 0, nullptr, 7, kColours, 1, kGraphics, true);
}

AM_View_MultiOrder::~AM_View_MultiOrder()
{
    // Stopped first, so that no tick works on the editor link while it is being taken down.
    setTimer(false);
    AM_View_Multipoint* editor = client;
    // The gesture hold is released while the editor is still linked. The member is cleared before
    // setClient, so a call back into forgetEditor from there would find no client and release
    // nothing twice. An editor that meanwhile serves another control keeps that link.
    if (editor)
        clientGestures.release(*editor);
    client = nullptr;
    if (editor && editor->getClient() == this)
        editor->setClient(nullptr);
}

AM_ViewControl* AM_View_MultiOrder::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_MultiOrder(viewMan, rect);
}

// Port values are ignored: the waves and the selection shown here come from the attached editor,
// not from this control's own ports.
void AM_View_MultiOrder::setParameterValue(int32_t, const void*) {}

// --------------------------------------------------------------- editor

void AM_View_MultiOrder::attachEditor(AM_View_Multipoint* editor)
{
    // Links both sides: client here and the client pointer in the editor. A previous editor first
    // gets its gesture hold back and, if it still points to this control, loses that pointer.
    // Attaching the same editor again skips both steps, so a hold in progress survives. Null
    // detaches.
    if (client && client != editor)
        clientGestures.release(*client);
    if (client && client != editor && client->getClient() == this)
        client->setClient(nullptr);
    client = editor;
    // All pictures belong to the previous editor now. The flags are set even when detaching; they
    // wait until a client exists, because the timer fetches nothing without one.
    for (int32_t w = 0; w < kWaves; ++w)
        waveChanged(w);
    if (editor)
        editor->setClient(this);
    invalidate();
}

void AM_View_MultiOrder::forgetEditor(const AM_View_Multipoint* editor)
{
    // For an editor that drops the link from its side: it clears client without calling setClient
    // back. A call from an editor that is not the current one changes nothing.
    if (editor && client == editor)
    {
        clientGestures.release(*client);
        client = nullptr;
    }
}

// Marks a wave's thumbnail for a later fetch by the timer. The early return keeps staleCount equal
// to the number of set flags: a wave flagged twice counts once, and an index out of range is
// ignored, so callers need not check it.
void AM_View_MultiOrder::waveChanged(int32_t w)
{
    if (w < 0 || w >= kWaves || stale[w] != 0)
        return;
    stale[w] = 1;
    ++staleCount;
}

void AM_View_MultiOrder::selectedWaveChanged(int32_t w)
{
    // The anchor moves along, so no range stays highlighted after the editor picks a wave. The
    // clamp matters because receiveMessage passes on an unsigned message argument converted to a
    // signed one.
    selectedWave = anchorWave = std::clamp(w, 0, kWaves - 1);
    invalidate();
}

// Flags the waves strictly between the two, in either order: 2 and 5 flag 3 and 4, while equal or
// neighbouring waves flag none. The two ends are left out.
void AM_View_MultiOrder::flagBetween(int32_t a, int32_t b)
{
    for (int32_t w = std::min(a, b) + 1; w < std::max(a, b); ++w)
        waveChanged(w);
}

void AM_View_MultiOrder::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                        void* pointer)
{
    // An attached editor announces its selected wave under this number.
    if (message == AM_ViewMsg::kLayerChanged && client && sender == static_cast<AM_Object*>(client))
        selectedWaveChanged(static_cast<int32_t>(argument));
    // The base class gets the message as well, even when it was handled above.
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// ---------------------------------------------------------------- boxes

void AM_View_MultiOrder::layoutWave(int32_t w)
{
    if (w < 0 || w >= kWaves)
        return;
    // The left edges are spread over bounds.w - 6 but the widths share only bounds.w - 36, which
    // leaves a gap of 30 / kWaves pixels between boxes at rest. At a width of 326 the pitch is 320
    // / kWaves and the box width 290 / kWaves.
    boxes[w] = {bounds.x + 3.5f + (bounds.w - 6.0f) * current[w], bounds.y + 0.5f,
                (bounds.w - 36.0f) / static_cast<float>(kWaves), bounds.h - 1.0f};
}

void AM_View_MultiOrder::boundsChanged()
{
    // Positions are kept as fractions, so a resize in the middle of a glide only needs new pixels;
    // current and target stay as they are.
    for (int32_t w = 0; w < kWaves; ++w)
        layoutWave(w);
}

void AM_View_MultiOrder::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    // Sends the boxes back to the middle, so they spread out again, and has every thumbnail
    // fetched anew. The rectangles themselves change on the next tick, when glide calls
    // layoutWave.
    for (int32_t w = 0; w < kWaves; ++w)
    {
        current[w] = kMiddle;
        target[w] = home(w);
        waveChanged(w);
    }
    AM_ViewControl::showForLayer(show, layerBits, siblings);
}

// The edges count as inside, and where boxes overlap during a glide the lowest wave wins. A point
// in a gap or outside gives -1, which callers must test before using it as an index.
int32_t AM_View_MultiOrder::boxAt(const AM_Point& point) const
{
    for (int32_t w = 0; w < kWaves; ++w)
    {
        const AM_Rect& b = boxes[w];
        if (b.x <= point.x && point.x <= b.x + b.w && b.y <= point.y && point.y <= b.y + b.h)
            return w;
    }
    return -1;
}

// ---------------------------------------------------------------- timer

bool AM_View_MultiOrder::glide()
{
    bool moved = false;
    for (int32_t w = 0; w < kWaves; ++w)
    {
        // Exact equality marks a box at rest. A box being reordered is kept out of the glide this
        // way too: mouseDown sets its target to its current place, otherwise layoutWave would
        // overwrite the position the drag gives it.
        if (current[w] == target[w])
            continue;
        const float d = target[w] - current[w];
        // Far boxes cover 40 percent of the remaining way per tick; within 0.01 they move by at
        // most 0.005, so they land on the target instead of creeping toward it. A distance of 0.1
        // goes 0.06, 0.036, 0.0216, 0.013, 0.0078, 0.0028, 0.
        current[w] += std::fabs(d) > 0.01f ? 0.4f * d : std::clamp(d, -0.005f, 0.005f);
        layoutWave(w);
        moved = true;
    }
    return moved;
}

// The range shown between the anchor and the selected wave shrinks one box
// at a time, faster the further the anchor lies.
void AM_View_MultiOrder::stepAnchor()
{
    // While a drag lasts the anchor is the fixed end of the range and must stay put. The equality
    // test also guarantees a distance of at least 1 for the division below.
    if (dragging || anchorWave == selectedWave)
        return;
    if (--countdown <= 0)
    {
        const int32_t distance = std::abs(selectedWave - anchorWave);
        anchorWave += anchorWave < selectedWave ? 1 : -1;
        // Integer division truncates toward zero: a distance of 1 gives (1 + 3) / 2 = 2, 2 or 3
        // give 1, and 4 or more give 1 / 2 = 0. With 2 the anchor waits one tick before the next
        // step; with 1 or 0 it steps on the very next tick. The distance is the one before this
        // step.
        countdown = (1 - (-3 / distance)) / 2;
    }
    invalidate();
}

// Refreshes one stale thumbnail per call, lowest wave first, so a full reload is spread over
// kWaves ticks. It uses client without a test; the timer calls it only with an editor attached.
void AM_View_MultiOrder::fetchThumbnail()
{
    int32_t w = 0;
    while (w < kWaves && stale[w] == 0)
        ++w;
    if (w == kWaves)
    {
        // No flag is set, so the count is brought back in line and the timer stops coming here.
        staleCount = 0;
        return;
    }
    // Samples become heights within the box, measured from the top: 1 gives 0.1, 0 gives 0.5 and
    // -1 gives 0.9. If the editor returns null the old picture stays, yet the flag is cleared, so
    // the fetch is not repeated until the wave is flagged again.
    if (const float* values = client->getWaveThumbnail(w, kThumbnailValues))
        for (int32_t k = 0; k < kThumbnailValues; ++k)
            thumbnails[w][k] = 0.5f - 0.4f * values[k];
    stale[w] = 0;
    --staleCount;
    invalidate();
}

void AM_View_MultiOrder::timer()
{
    // The glide runs first and its result is kept, because fetchThumbnail already invalidates
    // after a fetch and a second request is needed only when nothing was fetched.
    const bool moved = glide();
    stepAnchor();
    if (staleCount > 0 && client)
        fetchThumbnail();
    else if (moved)
        invalidate();
}

// ---------------------------------------------------------------- mouse

// The editor changes its waves and its selection for this control, whose
// own ports carry none of them: the press's undo step keeps the editor's
// parameters, as a press on the editor itself does. The step closes with
// the press or at the release.
void AM_View_MultiOrder::recordEditorUndo()
{
    if (!client)
        return;
    for (const int32_t port : {AM_View_Multipoint::kCurvePort, AM_View_Multipoint::kWavetablesPort,
                               AM_View_Multipoint::kSelectPort})
        recordParameterUndo(client->getParamInfo(port));
}

bool AM_View_MultiOrder::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // mouseDrag measures its movement from this point and moves it along with each event.
    press = point;
    dragging = false;
    // Has to come before the copy and the selection below, so that the step holds the editor's
    // parameters as they were before the press.
    recordEditorUndo();
    const int32_t hit = boxAt(point);
    if ((modifiers & kContext) != 0)
    {
        // Kept for runCommand, which runs later and has no other way to know the box. The menu
        // opens on a box other than the selected one; a context press on the selected box or
        // beside the boxes goes on as an ordinary press.
        menuTarget = hit;
        if (hit >= 0 && hit != selectedWave)
        {
            openBoxMenu(point);
            return false;
        }
    }
    // Both modifiers together must be tested before either alone, or the press would start a range
    // or reorder drag. This return and the menu's come before the gesture hold is taken, so they
    // leave nothing to release.
    if ((modifiers & kCtrl) != 0 && (modifiers & kAlt) != 0)
    {
        // The copy's box shows it on a later tick, as after "Duplicate".
        if (hit >= 0 && client)
        {
            client->copyWave(selectedWave, hit);
            waveChanged(hit);
        }
        return false;
    }
    // The anchor takes the old selection before the press changes it, which makes that wave the
    // start of an Alt range. With wave 3 selected, an Alt press on 7 leaves anchor 3 and selection
    // 7; a release there morphs between them.
    anchorWave = selectedWave;
    dragKind = kSelectDrag;
    dragging = true;
    // Every drag kind selects waves in the editor until the release.
    if (client)
        clientGestures.hold(*client, {AM_View_Multipoint::kSelectPort});
    if (hit >= 0)
    {
        selectedWave = hit;
        if (client)
            client->selectWave(hit);
        invalidate();
    }
    if ((modifiers & kAlt) != 0)
    {
        dragKind = kRangeDrag;
        return true;
    }
    // Without Alt there is no range, so the anchor joins the new selection.
    anchorWave = selectedWave;
    if ((modifiers & kCtrl) != 0)
    {
        dragKind = kReorderDrag;
        // The drop slot starts at the wave's own place, so a release without movement shifts no
        // box. Pinning the target to the current position keeps glide from pulling the box away
        // from the pointer.
        insertionSlot = selectedWave;
        target[selectedWave] = current[selectedWave];
    }
    return true;
}

void AM_View_MultiOrder::mouseDrag(const AM_Point& point, uint32_t)
{
    // Starts from the selected wave, so a pointer in a gap or past the ends changes nothing. Only
    // the horizontal position counts, which lets the pointer leave the control above or below
    // during a drag.
    int32_t hovered = selectedWave;
    for (int32_t w = 0; w < kWaves; ++w)
        if (boxes[w].x < point.x && point.x - boxes[w].x < boxes[w].w)
        {
            hovered = w;
            break;
        }
    if (dragKind == kSelectDrag && hovered != selectedWave)
    {
        // A plain drag takes the anchor along; the range drag below leaves it, so the span from
        // anchor to pointer grows.
        selectedWave = anchorWave = hovered;
        invalidate();
        if (client)
            client->selectWave(hovered);
    }
    else if (dragKind == kRangeDrag && hovered != selectedWave)
    {
        selectedWave = hovered;
        if (client)
            client->selectWave(hovered);
        invalidate();
    }
    else if (dragKind == kReorderDrag && bounds.w > 0.0f)
    {
        AM_Rect& box = boxes[selectedWave];
        // The box follows the pointer by the movement since the last event and stays inside the
        // control. The inner max keeps the upper limit from falling below the lower one when the
        // box is wider than the control, which std::clamp does not allow.
        box.x = std::clamp(box.x - (press.x - point.x), bounds.x,
                           std::max(bounds.x, bounds.x + bounds.w - box.w));
        // The box's centre decides the slot: a centre a quarter of the way across gives kWaves /
        // 4. The clamp catches a centre at the right end, which would give kWaves.
        const float slot = (box.x + box.w / 2.0f - bounds.x) * kWaves / bounds.w;
        insertionSlot = std::clamp(static_cast<int32_t>(std::trunc(slot)), 0, kWaves - 1);
        // The other waves take the homes in order and skip the drop slot, so a gap opens under the
        // dragged box. With four waves, wave 1 dragged to slot 2 sends wave 0 to place 0, wave 2
        // to 1 and wave 3 to 3.
        int32_t place = 0;
        for (int32_t w = 0; w < kWaves; ++w)
        {
            if (w == selectedWave)
                continue;
            if (place == insertionSlot)
                ++place;
            target[w] = home(place++);
        }
        invalidate();
    }
    press = point;
}

// The boxes between the dragged box's wave and its drop slot shift one
// place toward the wave; the editor moves the wave the same way.
void AM_View_MultiOrder::dropReordered()
{
    const int32_t s = selectedWave;
    const int32_t d = insertionSlot;
    // The drop position is turned back into a fraction, so the box glides home from about where it
    // was let go. The stored current value is still the one from before the drag and serves only
    // when the width is not positive.
    const float dropped = bounds.w > 0.0f ? (boxes[s].x - bounds.x) / bounds.w : current[s];
    float thumbnail[kThumbnailValues];
    // Saved first, since the loop overwrites the dragged wave's slot with its neighbour's picture.
    std::copy(std::begin(thumbnails[s]), std::end(thumbnails[s]), thumbnail);
    const int32_t step = s < d ? 1 : -1;
    // Each entry takes its neighbour's data on the side of the drop slot, before that neighbour is
    // overwritten. From 1 to 3, entry 1 takes 2 and entry 2 takes 3; entry 3 then receives the
    // saved picture. Positions move with the pictures, so no box jumps, and the pictures need no
    // new fetch.
    for (int32_t k = s; k != d; k += step)
    {
        current[k] = current[k + step];
        target[k] = target[k + step];
        std::copy(std::begin(thumbnails[k + step]), std::end(thumbnails[k + step]), thumbnails[k]);
    }
    if (client)
    {
        client->moveWave(s, d);
        client->selectWave(d);
    }
    selectedWave = anchorWave = d;
    std::copy(std::begin(thumbnail), std::end(thumbnail), thumbnails[d]);
    current[d] = dropped;
    // The indices match the new order now, so each wave heads for its ordinary home, which closes
    // the gap the drag opened.
    for (int32_t w = 0; w < kWaves; ++w)
    {
        target[w] = home(w);
        layoutWave(w);
    }
    invalidate();
}

void AM_View_MultiOrder::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    if (dragKind == kReorderDrag)
    {
        dropReordered();
    }
    else if (dragKind == kRangeDrag)
    {
        // The highlighted range stays for one more tick before stepAnchor, free again once
        // dragging is false, begins to shrink it.
        countdown = 2;
        if (client)
            client->morphWaves(anchorWave, selectedWave);
        flagBetween(anchorWave, selectedWave);
    }
    // Back to the plain kind, so that a release after a press that returned early does not repeat
    // a drop or a morph.
    dragKind = kSelectDrag;
    dragging = false;
    // Released last, so the hold still covers the moves, selections and morphs made above.
    if (client)
        clientGestures.release(*client);
}

// The empty override keeps the base class's wheel handling from running.
void AM_View_MultiOrder::mouseWheel(int32_t, uint32_t) {}

// ----------------------------------------------------------------- menus

void AM_View_MultiOrder::openBoxMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    static const char* const kNames[] = {"Morph", "Duplicate", "Exchange"};
    // The command number goes into the upper 16 bits, which handleMenuCommand shifts back out.
    // kNames[n - 1] needs kMorph to be 1 and the names to stand in the order of the enum.
    for (int32_t n = kMorph; n <= kExchange; ++n)
        viewMan->addMenuItem(0, AM_menuCommand(n, AM_EditMenuCmd_ControlSpecific), kNames[n - 1],
                             this, 0, 0);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

bool AM_View_MultiOrder::runCommand(int32_t command)
{
    const int32_t t = menuTarget;
    // The menu was opened without a box under the pointer, or the index is out of range. The
    // menu's own commands still count as handled, while other numbers return false and go on to
    // the base class.
    if (t < 0 || t >= kWaves)
    {
        invalidate();
        return command >= kMorph && command <= kExchange;
    }
    switch (command)
    {
        case kMorph:
            countdown = 2;
            // The anchor jumps to the target so that the morphed range lights up and then shrinks
            // toward the selected wave, as after an Alt drag.
            anchorWave = t;
            if (client)
                client->morphWaves(t, selectedWave);
            flagBetween(t, selectedWave);
            break;
        case kDuplicate:
            // The selected wave is the source and the box under the menu is overwritten.
            if (client)
                client->copyWave(selectedWave, t);
            waveChanged(t);
            break;
        case kExchange:
            // Every wave from the selected one to the target shifts, so all
            // their thumbnails go stale.
            if (client)
                client->moveWave(selectedWave, t);
            for (int32_t w = std::min(t, selectedWave); w <= std::max(t, selectedWave); ++w)
                waveChanged(w);
            break;
        default:
            return false;
    }
    invalidate();
    return true;
}

// The editor at the address a menu entry carries, when it still lives in the
// control tree.
AM_View_Multipoint* AM_View_MultiOrder::findEditor(uintptr_t address) const
{
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    AM_View_Multipoint* found = nullptr;
    if (root)
        forEachViewControl(root,
                           [&](AM_ViewControl* control)
                           {
                               // The address is compared with controls found in the tree and not
                               // dereferenced itself, so an entry that outlived its editor finds
                               // nothing. The type is checked by the cast, which gives null for
                               // another kind of control.
                               if (reinterpret_cast<uintptr_t>(control) == address &&
                                   (control->getStateFlags() & AM_ControlState::kDeleted) == 0)
                                   found = dynamic_cast<AM_View_Multipoint*>(control);
                           });
    return found;
}

bool AM_View_MultiOrder::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                           int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (entry && menuContext == AM_MenuType_ControlMenu &&
        (entry->command & 0xFFFF) == AM_EditMenuCmd_ControlSpecific &&
        runCommand(entry->command >> 16))
        return true;
    if (entry && menuContext == AM_MenuType_EditMenu &&
        (entry->command & 0xFFFF) == AM_EditMenuCmd_Object)
    {
        if (AM_View_Multipoint* editor = findEditor(static_cast<uintptr_t>(entry->data)))
        {
            // One step of the skin editor's history: undo gives this control
            // its editor back and the chosen editor to the order control it
            // served. A deleted control (which the history may free) is kept
            // as none, as the saved skin has it.
            const auto live = [](auto* control)
            {
                return control && (control->getStateFlags() & AM_ControlState::kDeleted) == 0
                           ? control
                           : nullptr;
            };
            AM_View_EditMenu::changeLinks(
                *this, "Attach MultiPoint",
                [this, editor, live]() -> AM_ViewControl_LinkUndo::Restore
                {
                    // Both links are captured when the outer function runs, so it has to run
                    // before attachEditor changes them. If the editor already served this control,
                    // the first call restores everything and the second is skipped.
                    return [this, editor, kept = live(client), served = live(editor->getClient())]
                    {
                        attachEditor(kept);
                        if (served && served != this)
                            served->attachEditor(editor);
                    };
                },
                [this, editor] { attachEditor(editor); });
            return true;
        }
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

bool AM_View_MultiOrder::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::begin(*this, point, open))
        return false;
    AM_ViewMan* viewMan = getViewMan();
    const int32_t menu = viewMan->addSubMenu(0, "Attach MultiPoint", this, false);
    AM_TypeEntryQuery query;
    AM_STD::sprintv(query.typeName, "%s", "MultiPoint");
    // The current editor is passed as the entry to be checked. The query lives on this stack
    // frame, so its address is good only during the call below.
    query.checked = client;
    viewMan->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kTypeEntries,
                         static_cast<uint32_t>(menu), &query);
    return AM_View_EditMenu::finish(*this, open);
}

// ------------------------------------------------------------ properties

void AM_View_MultiOrder::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    // An editor deleted in the skin editor (kept while the deletion can be
    // undone) is not in the script, so no line names it.
    if (!out || !client || (client->getStateFlags() & AM_ControlState::kDeleted) != 0)
        return;
    // Written in the form setProperty reads back: the editor is found again by name, so the link
    // depends on the editor's name leading to that control in the tree.
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='clientmultipoint' id='1' value='%s'",
                          AM_STD::quotableText(getName()).c_str(),
                          AM_STD::quotableText(client->getName()).c_str());
}

void AM_View_MultiOrder::setProperty(const char* name, int32_t id, const char* value)
{
    if (!name || !value || std::strcmp(name, "clientmultipoint") != 0)
    {
        AM_ViewControl::setProperty(name, id, value);
        return;
    }
    // The old link is dropped before the search, so a name that is not found, or belongs to
    // another kind of control, leaves this control without an editor. The editor must already be
    // in the tree when the property is set.
    attachEditor(nullptr);
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    auto* control = root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(value)) : nullptr;
    // Only a multipoint editor can serve; this control never names itself.
    auto* editor = control != this ? dynamic_cast<AM_View_Multipoint*>(control) : nullptr;
    if (!editor)
    {
        AM_printLine("WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", getName(),
                     value);
        return;
    }
    attachEditor(editor);
}

void AM_View_MultiOrder::cloned(AM_ViewControl* made)
{
    AM_ViewControl::cloned(made);
    auto* copy = dynamic_cast<AM_View_MultiOrder*>(made);
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    if (!copy || !client || !root)
        return;
    // The editor's copy, when the clone made it before this control's; an
    // editor copied later links the pair itself (editorCloned).
    AM_View_Multipoint* pair = nullptr;
    // A match is a live copy of this control's own editor, made in the same copying as this copy
    // and not yet serving anyone. Without the last two tests the new control could take an editor
    // from an earlier copy.
    forEachViewControl(root,
                       [&](AM_ViewControl* control)
                       {
                           auto* editor = dynamic_cast<AM_View_Multipoint*>(control);
                           if (editor && editor->getPrototype() == client && !editor->getClient() &&
                               (editor->getStateFlags() & AM_ControlState::kDeleted) == 0 &&
                               AM_ViewControl::copiedTogether(*copy, *editor))
                               pair = editor;
                       });
    if (pair)
        copy->attachEditor(pair);
}

void AM_View_MultiOrder::editorCloned(const AM_View_Multipoint& original, AM_View_Multipoint& copy)
{
    // The counterpart of cloned for the other order of copying: it runs on the copied order
    // control, whose prototype tells which editor it should be paired with. It does nothing if
    // either side is already linked, so a pair joined by cloned is left alone.
    auto* prototypeOrder = dynamic_cast<AM_View_MultiOrder*>(getPrototype());
    if (client || !prototypeOrder || prototypeOrder->client != &original || copy.getClient() ||
        !AM_ViewControl::copiedTogether(*this, copy))
        return;
    attachEditor(&copy);
}

// -------------------------------------------------------------- drawing

void AM_View_MultiOrder::draw(AM_Context* context)
{
    if (!context)
        return;
    if (AM_Graphic* graphic = getGraphic(0))
        graphic->paint(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    AM_ViewMan* viewMan = getViewMan();
    const auto paint = [&](int32_t slot, const char* fallback)
    {
        AM_Colour* colour = getColour(slot);
        // A colour set for the slot wins; the named one is looked up only when the slot is empty.
        // Without a view manager the result may be null, which drawBox allows for.
        return colour || !viewMan ? colour : viewMan->findColour(fallback);
    };
    AM_Colour* fill = paint(kBackground, "trans black");
    AM_Colour* frame = paint(kBorder, "grey");
    AM_Colour* selected = paint(kSelectBorder, "orange");
    AM_Colour* tween = paint(kTweenBorder, "yellow");
    const int32_t lo = std::min(anchorWave, selectedWave);
    const int32_t hi = std::max(anchorWave, selectedWave);
    const auto drawBox = [&](int32_t w)
    {
        const AM_Rect& b = boxes[w];
        // The selected wave's colour goes before the range colour. With anchor 3 and selection 6,
        // boxes 3 to 5 take the tween colour and box 6 the select colour.
        AM_Colour* edge = w == selectedWave ? selected : (w >= lo && w <= hi ? tween : frame);
        if (fill)
        {
            context->setPaint(fill);
            context->fillRect(b);
        }
        // Without an edge colour the curve is left out as well, since it is drawn in the same
        // paint.
        if (!edge)
            return;
        context->setPaint(edge);
        context->frameRect(b, 1.0f);
        // The thumbnail values are spread so that the first and last points lie one pixel inside
        // the box's sides; there is one step fewer than there are values.
        const float step = (b.w - 2.0f) / static_cast<float>(kThumbnailValues - 1);
        const auto at = [&](int32_t k)
        {
            return AM_Point{b.x + 1.0f + step * static_cast<float>(k),
                            b.y + 1.0f + (b.h - 2.0f) * thumbnails[w][k]};
        };
        for (int32_t k = 0; k + 1 < kThumbnailValues; ++k)
            context->drawLine(at(k), at(k + 1), 0.5f);
    };
    for (int32_t w = 0; w < kWaves; ++w)
        if (w != selectedWave)
            drawBox(w);
    // Drawn last, so a box dragged or gliding across its neighbours stays on top of them.
    drawBox(selectedWave);
}
