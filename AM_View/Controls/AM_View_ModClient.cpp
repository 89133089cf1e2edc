// The modulation client: the matrix spot's geometry, its drag, wheel and
// reset of the depth parameter, its colours and drawing, and the menu that
// removes modulation routings.
#include "AM_View/Controls/AM_View_ModClient.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_ModMatrix.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>
#include <string>

namespace
{

// Null entries are skipped, so a list may mix slots and named colours that might be missing; a
// list of nulls alone yields null.
AM_Colour* firstColour(std::initializer_list<AM_Colour*> candidates)
{
    for (AM_Colour* colour : candidates)
        if (colour)
            return colour;
    return nullptr;
}

// Accepts a null view manager, which lets the colour lists below name colours of a manager that
// may be absent without testing it each time.
AM_Colour* named(AM_ViewMan* viewMan, const char* name)
{
    return viewMan ? viewMan->findColour(name) : nullptr;
}

// The display name of a modulation source: the product's "Modulation" menu,
// else the provider's table of source names, else nothing.
std::string sourceName(AM_ViewMan* viewMan, AM_View_Interface* provider, int32_t source)
{
    // A menu that exists but has no item with this id does not end the search; the provider's
    // table is tried next.
    if (const AM_MenuRegistry::Record* menu = AM_ViewMan::findMenuForModule(viewMan, "Modulation"))
        for (const AM_MenuRegistry::Item& item : menu->items)
            if (item.id == source)
                return item.label;
    const AM_String32* names = provider ? provider->getModSourceNames() : nullptr;
    // An empty name ends the table. Walking up to the index instead of reading names[source]
    // directly keeps a source beyond the end from being read: the loop stops at the empty entry
    // and the result is an empty string. A negative source ends the loop before the first read.
    for (int32_t i = 0; names && source >= 0 && !names[i].empty(); ++i)
        if (i == source)
            return names[i].c_str();
    return std::string();
}

} // namespace

AM_View_ModClient::AM_View_ModClient(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
}

AM_View_Interface* AM_View_ModClient::provider() const
{
    AM_ViewMan* viewMan = getViewMan();
    return viewMan ? viewMan->getViewInterface() : nullptr;
}

// ------------------------------------------------------------ message 29

void AM_View_ModClient::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                       void* pointer)
{
    if (message == AM_ViewMsg::kModulationDisplay)
    {
        // The argument travels unsigned; the cast turns 0xFFFFFFFF back into -1, which the
        // withdrawal test below relies on.
        const auto destination = static_cast<int32_t>(argument);
        // A withdrawal is a null pointer together with a negative destination. It is ignored when
        // nothing is attached, so repeated withdrawals neither log nor redraw. The assigner's own
        // client list is not touched here.
        if (!pointer && destination < 0 && depthParameter)
        {
            AM_STD::log("Knob %s will not show %s anymore", getName(), depthParameter->longName);
            depthParameter = nullptr;
            assigner = nullptr;
            invalidate();
        }
        // The first port alone decides whether the message concerns this control. A control
        // without ports, or one whose parameter has another ID, keeps its present attachment.
        const ParamInfo* own = getPortCount() > 0 ? getParamInfo(0) : nullptr;
        if (pointer && own && static_cast<int32_t>(own->ParamID) == destination)
        {
            // The pointer is stored, not the data behind it, so the ParamInfo has to outlive the
            // attachment. A later matching message simply replaces it.
            depthParameter = static_cast<ParamInfo*>(pointer);
            // A sender that is no assigner gives null. The spot still works then, with the colours
            // of this control's own view manager.
            assigner = dynamic_cast<AM_View_IModAssigner*>(sender);
            invalidate();
            AM_STD::log("Knob %s will now show %s", getName(), depthParameter->longName);
            // Beyond kMaxClients the client still shows its spot but is not added to the
            // assigner's list.
            if (assigner && assigner->getClientCount() < AM_View_IModAssigner::kMaxClients)
                assigner->addClient(this);
        }
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// --------------------------------------------------------------- geometry

AM_Point AM_View_ModClient::spotCentre() const
{
    // spotX and spotY are percentages of the bounds: with x 100, width 50 and spotX 90 the centre
    // lies at 145.
    return {bounds.x + bounds.w * spotX / 100.0f, bounds.y + bounds.h * spotY / 100.0f};
}

bool AM_View_ModClient::isInMatrixSpot(const AM_Point& point) const
{
    const AM_Point c = spotCentre();
    // Offsets are cut towards zero before squaring, and the comparison is strict. With
    // activeRadius 10 the limit is 100: an offset of 9.9 counts as 9 and hits (81), an offset of
    // 10 misses (100). Unlike spotRadius, activeRadius is a plain distance and does not grow with
    // the control.
    const auto dx = static_cast<int64_t>(std::trunc(point.x - c.x));
    const auto dy = static_cast<int64_t>(std::trunc(point.y - c.y));
    const auto r2 = static_cast<int64_t>(std::trunc(activeRadius * activeRadius));
    return dx * dx + dy * dy < r2;
}

bool AM_View_ModClient::isSpotActive() const
{
    // Also the null guard for depthParameter: methods that test this first may dereference it.
    return depthParameter && isVisible(true);
}

AM_ViewControl* AM_View_ModClient::getControlInPoint(const AM_Point& point, bool relative,
                                                     AM_ViewControl* best)
{
    AM_ViewControl* hit = AM_ViewControl::getControlInPoint(point, relative, best);
    // In edit mode the base's answer stands, so the spot does not capture points there.
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        return hit;
    return isSpotActive() && isInMatrixSpot(point) ? this : hit;
}

int32_t AM_View_ModClient::getPropertyDescriptors(AM_View_Property* d)
{
    using AM_PropertyType::kFloat;
    // The rows are appended after the base's, so the caller's array needs room for kPropertyCount
    // more. The returned count has to match the rows written here; change both together.
    const int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    d[n] = {kFloat, "MatrixSpot X", nullptr, &spotX, 0, 100, 90, 1};
    d[n + 1] = {kFloat, "MatrixSpot Y", nullptr, &spotY, 0, 100, 10, 1};
    d[n + 2] = {kFloat, "MatrixSpot Radius", nullptr, &spotRadius, 4, 30, 8, 0.2f};
    d[n + 3] = {kFloat, "MatrixSpot Active", nullptr, &activeRadius, 5, 50, 10, 1};
    return n + kPropertyCount;
}

// ------------------------------------------------------------ the depth

void AM_View_ModClient::writeDepth(float value, const char* recordName)
{
    // Callers must have checked depthParameter, since it is dereferenced below. Without a view
    // manager or an interface nothing is written and no record is opened.
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = provider();
    if (!viewMan || !face)
        return;
    // A drag keeps the record of its first step: a record per step would be
    // undone in step order and leave the depth of the last step but one.
    // A wheel step writes into the record its turn opened.
    if (!spotWheeling && (!spotDragging || !spotDragRecorded))
        viewMan->beginUndo(
            new AM_ViewControl_ParameterUndo(viewMan, recordName, depthParameter, this));
    // Turns to 1 with the first step of a drag, so the following steps skip beginUndo. Outside a
    // drag it returns to 0 and each write gets its own record, unless a wheel step is running.
    spotDragRecorded = spotDragging;
    // Written after the undo record is begun, so that the record is constructed while the old
    // depth still stands.
    face->view_setParameter(static_cast<int32_t>(depthParameter->ParamID), &value);
}

void AM_View_ModClient::MC_adjustMatrixParameter(float delta)
{
    if (!depthParameter)
    {
        AM_STD::log("AM_View_ModClient::MC_adjustMatrixParameter /w nullptr");
        return;
    }
    AM_View_Interface* face = provider();
    if (!face)
        return;
    // The step is added to the value the interface reports now, not to shownDepth, which dates
    // from the last paint. With the fine flag set a delta of 5 adds 0.05.
    const float current =
        face->getParameterValue(static_cast<int32_t>(depthParameter->ParamID), false);
    // No clamping here: the parameter manager keeps the depth in its range.
    writeDepth(current + (spotFine ? delta * kFineFactor : delta), "Change Mod Depth");
    invalidate();
}

bool AM_View_ModClient::beginMatrixSpotDrag(const AM_Point& point, uint32_t modifiers)
{
    if (!isSpotActive() || !isInMatrixSpot(point))
        return false;
    spotDragging = 1;
    // No record is opened at the press; the first step does that. This flag stays 1 after an
    // earlier drag, so without clearing it the new drag would change the depth with no record of
    // its own.
    spotDragRecorded = 0;
    // Bit 0 of the modifiers selects fine steps. It is read at the press and not again by
    // dragMatrixSpot, so pressing or releasing the key during the drag has no effect.
    spotFine = (modifiers & 1u) != 0 ? 1 : 0;
    lastX = point.x;
    lastY = point.y;
    return true;
}

void AM_View_ModClient::dragMatrixSpot(const AM_Point& point)
{
    // The delta is the way since the last event, not since the press, hence the update of the last
    // point afterwards. Moving from y 50 to 47 adds 3, so a smaller y raises the depth.
    MC_adjustMatrixParameter(lastY - point.y);
    lastX = point.x;
    lastY = point.y;
}

bool AM_View_ModClient::resetMatrixParameter(const AM_Point& point, uint32_t)
{
    if (!isSpotActive() || !isInMatrixSpot(point))
        return false;
    // Outside a drag this opens its own record, so one undo step brings back the depth from before
    // the reset.
    writeDepth(depthParameter->defaultValue, "Reset Parameter");
    invalidate();
    return true;
}

bool AM_View_ModClient::pressEditsParameters(const AM_Point& point) const
{
    return !(isSpotActive() && isInMatrixSpot(point)) &&
           AM_ViewControl::pressEditsParameters(point);
}

bool AM_View_ModClient::pressRecordsUndo() const
{
    // Tests the point where the press began, not the present one, so the answer does not change
    // when the pointer leaves the spot during the drag.
    return !(isSpotActive() && isInMatrixSpot(dragStart)) && AM_ViewControl::pressRecordsUndo();
}

void AM_View_ModClient::beginWheelGesture()
{
    AM_ViewMan* viewMan = getViewMan();
    // Decided once per run and set before the base call, so that wheelMovesPort already answers
    // for the new run when the base begins it.
    wheelRunOnSpot = viewMan && isSpotActive() && isInMatrixSpot(viewMan->getLastMousePoint());
    AM_ViewControl::beginWheelGesture();
}

void AM_View_ModClient::endWheelGesture()
{
    // The ports' gestures end as the run's start chose them.
    AM_ViewControl::endWheelGesture();
    wheelRunOnSpot = 0;
}

bool AM_View_ModClient::wheelMovesPort(int32_t port) const
{
    return !wheelRunOnSpot && AM_ViewControl::wheelMovesPort(port);
}

bool AM_View_ModClient::spotWheelRecordOpen() const
{
    AM_ViewMan* viewMan = getViewMan();
    // Being kept open is not enough, as the control's own wheel can hold a record open too. The
    // record must contain this depth parameter and this control before a step may join it.
    return viewMan && depthParameter && viewMan->isKeepUndoOpen() &&
           AM_ViewControl_ParameterUndo::heldIn(viewMan->getPendingUndo(), depthParameter, this);
}

bool AM_View_ModClient::wheelMatrixSpot(int32_t delta, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    // The pointer moved off the spot or onto it within the view manager's
    // run: the run ends and one of the other kind begins, so that the
    // control's own steps are framed by its gesture and the spot's are not.
    const bool onSpot = viewMan && isSpotActive() && isInMatrixSpot(viewMan->getLastMousePoint());
    if (viewMan && viewMan->getWheelGestureControl() == this && onSpot != (wheelRunOnSpot != 0))
    {
        // The old run is ended while wheelRunOnSpot still describes it; beginWheelGesture then
        // samples the pointer again and sets the flag for the new run. A run that belongs to
        // another control is left alone.
        viewMan->endOpenWheelGesture();
        beginWheelGesture();
    }
    // False tells the caller that the spot did not take the step. With a null view manager
    // spotWheelRecordOpen is false as well, so endUndo is not reached through the null pointer.
    if (!viewMan || !isSpotActive() || !isInMatrixSpot(viewMan->getLastMousePoint()))
    {
        if (spotWheelRecordOpen())
            viewMan->endUndo();
        return false;
    }
    spotFine = (modifiers & 1u) != 0 ? 1 : 0;
    // The first step of a turn opens the record and marks it to be kept open; later steps find it
    // here and go straight to the change.
    if (!spotWheelRecordOpen())
    {
        // Another run still open (the control's own wheel) ends here.
        if (viewMan->isKeepUndoOpen())
            viewMan->endUndo();
        viewMan->beginUndo(
            new AM_ViewControl_ParameterUndo(viewMan, "Change Mod Depth", depthParameter, this));
        viewMan->setKeepUndoOpen(true);
    }
    // Set just around the change: it tells writeDepth that the record is already open. Without it
    // each wheel step would begin a record of its own and the turn could not be undone as one.
    spotWheeling = 1;
    MC_adjustMatrixParameter(static_cast<float>(delta));
    spotWheeling = 0;
    return true;
}

void AM_View_ModClient::checkMC_ModValueUpdate()
{
    if (!depthParameter)
    {
        AM_STD::log("AM_View_ModClient::checkMC_ModValueUpdate /w nullptr");
        return;
    }
    AM_View_Interface* face = provider();
    // Compared with the depth drawAfterChildren last stored, so a change from elsewhere, such as
    // automation, asks for a redraw, and the paint that follows makes the two equal again.
    if (face &&
        face->getParameterValue(static_cast<int32_t>(depthParameter->ParamID), false) != shownDepth)
        invalidate();
}

// --------------------------------------------------------------- drawing

AM_Colour* AM_View_ModClient::spotColourA() const
{
    AM_ViewMan* own = getViewMan();
    // With an assigner attached its colours come first, so that the spot matches the beam that
    // made the assignment; this control's own view manager is the last resort.
    if (!assigner)
        return firstColour({named(own, "ModMatrixBeamOver"), named(own, "orange")});
    AM_ViewMan* theirs = assigner->getAssignerViewMan();
    return firstColour({assigner->getAssignerColour("ModColour"),
                        named(theirs, "ModMatrixBeamOver"), named(theirs, "orange"),
                        named(own, "ModMatrixBeamOver"), named(own, "orange")});
}

AM_Colour* AM_View_ModClient::spotColourB() const
{
    if (!assigner)
        return spotColourA();
    AM_ViewMan* theirs = assigner->getAssignerViewMan();
    // Ends with spotColourA, so the second colour is null just when the first is null too.
    return firstColour({assigner->getAssignerColour("BeamHighlight"),
                        assigner->getAssignerColour("ModColour"),
                        named(theirs, "ModMatrixBeamOver"), named(theirs, "white"), spotColourA()});
}

void AM_View_ModClient::paintMatrixSpot(AM_Context* context)
{
    if (!context || !isSpotActive())
        return;
    if (AM_Colour* colour = spotColourA())
        context->setPaint(colour);
    // The drawn radius is a percentage of the width: width 50 and spotRadius 8 give 4. The hit
    // area uses activeRadius instead, so the two can differ.
    context->fillCircle(spotCentre(), bounds.w * spotRadius / 100.0f);
}

void AM_View_ModClient::drawAfterChildren(AM_Context* context)
{
    AM_View_Interface* face = provider();
    if (context && face && isSpotActive())
    {
        // Stored as well as drawn: checkMC_ModValueUpdate compares against it to decide on the
        // next redraw.
        shownDepth = face->getParameterValue(static_cast<int32_t>(depthParameter->ParamID), false);
        paintModulationDepth(context, shownDepth, spotColourA(), spotColourB());
    }
    // Independent of the modulation: the lock state is painted even with no depth attached, and
    // after the range so that it lies on top.
    if (context && isVisible(false))
        paintLockState(context, bounds);
}

// Draws nothing by default; subclasses override it to show the range in their own shape.
void AM_View_ModClient::paintModulationDepth(AM_Context*, float, AM_Colour*, AM_Colour*) {}

// ------------------------------------------------------------------ menu

std::unique_ptr<AM_Menu::Menu> AM_View_ModClient::buildModulationMenu(const ParamInfo* parameter)
{
    AM_View_Interface* face = provider();
    if (!parameter || !face)
        return nullptr;
    const std::vector<AM_ModMatrix::Row> rows = AM_ModMatrix::findRowsWithDestination(
        face->getModulationSources(), static_cast<int32_t>(parameter->ParamID));
    // No routing means no menu at all, so callers have to expect null and not an empty section.
    if (rows.empty())
        return nullptr;
    AM_Menu::Menu removal("remove modulation");
    for (const AM_ModMatrix::Row& row : rows)
    {
        // Rows count from 0 inside and from 1 in the label: source "LFO", module "Matrix" and row
        // 2 read "LFO (Matrix:3)".
        const std::string label = sourceName(getViewMan(), face, row.source) + " (" +
                                  row.moduleName + ":" + std::to_string(row.row + 1) + ")";
        // Block and row number go into the action by value, because the loop's variables are gone
        // when the user picks the entry. viewMan and owner are captured as bare pointers and must
        // still be alive then.
        const AM_ModMatrix::Block block{row.provider, row.moduleName, row.rowCount, true};
        const uint32_t number = row.row;
        AM_ViewMan* viewMan = getViewMan();
        AM_View_IModAssigner* owner = assigner;
        removal.addActionCopy(
            label,
            [block, number, viewMan, owner]
            {
                AM_ModMatrix::clearRow(block, number);
                // The row is cleared in any case; the rest just refreshes controls, and is skipped
                // unless the assigner shows the matrix.
                if (!owner || !owner->showsMatrix() || !viewMan)
                    return;
                // Finds the parameter of the cleared row's destination field, so that the controls
                // bound to it can notify their parents. When it is null no control matches.
                const ParamInfo* dest =
                    AM_ModMatrix::getRowFieldParameter(block, AM_ModMatrix::kDest, number);
                forEachViewControl(viewMan->getRootPane(),
                                   [dest](AM_ViewControl* control)
                                   {
                                       for (int32_t i = 0; i < control->getPortCount(); ++i)
                                           if (dest && control->getPort(i)->parameter == dest)
                                               control->notifyParent(control);
                                   });
            });
    }
    auto menu = std::make_unique<AM_Menu::Menu>();
    // The submenu is moved away here, so entries have to be added before this point.
    menu->addSubMenu(std::move(removal));
    return menu;
}
