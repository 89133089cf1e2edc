// Controls by type name: creating one from the registry, and a default
// control for every parameter of a module.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

namespace
{

// Parameters that get no default control.
constexpr uint32_t kNoDefaultControl = AM_ParamFlag::kInternal | AM_ParamFlag::kHidden;
// Serves as the inset from the parent's left, top and right edges and as the gap between
// neighbours in a row.
constexpr float kMargin = 12.0f;
constexpr float kRowGap = 24.0f;

} // namespace

// Looks the type up in the registry and has its factory build the control. The new control is not
// put into the tree here: the caller adds it, as getModalBlockerPane does. Returns null when there
// is no registry, the name is unknown or the type has no factory.
AM_ViewControl* AM_ViewMan::createControl(const char* typeName, const AM_Rect* rect)
{
    const AM_ControlTypeRecord* record = registrar ? registrar->findType(typeName) : nullptr;
    if (!record || !record->factory)
    {
        AM_STD::log("WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: %s", typeName ? typeName : "");
        return nullptr;
    }
    // Without a rectangle the control sits at the origin in its type's default size.
    const AM_Rect where = rect ? *rect : AM_Rect{0, 0, record->defaultWidth, record->defaultHeight};
    return record->factory(this, where);
}

// Lays out one control per eligible parameter of the module in rows, left to right, binds each to
// its parameter and gathers them all in one undo record.
void AM_ViewMan::createControlsForModule(AM_ViewControl* parent, int32_t moduleIndex)
{
    if (!parent || !viewInterface || !registrar)
        return;
    const float right = parent->getRect()->w - kMargin;
    AM_Point cursor{kMargin, kMargin};
    float rowHeight = 0.0f;
    // The first control made of each kind; the later ones are its clones,
    // so that they share its looks and its caption.
    enum Kind
    {
        kKnob,
        kButton,
        kDisplay,
        kKinds
    };
    AM_ViewControl* firstOfKind[kKinds] = {};
    // The count covers the parameters of all modules; the test on moduleIndex below picks out this
    // module's.
    const int32_t count = viewInterface->getNumParameters(false);
    for (int32_t index = 0; index < count; ++index)
    {
        AM_STD::log("ParamID %d", index);
        ParamInfo* info = viewInterface->getParamInfo(index, false);
        if (!info || (info->flags & kNoDefaultControl) != 0 || info->moduleIndex != moduleIndex)
            continue;
        AM_STD::log("Parameter %s", info->shortName);
        // Only the low byte tells the type; a type word of 260, for example, counts as 4.
        const uint32_t type = info->type & 0xFF;
        const char* typeName = nullptr;
        Kind kind = kKnob;
        if (type == AM_ParamType::kFloat || type == AM_ParamType::kMeta)
            typeName = "Knob";
        else if (type == AM_ParamType::kInteger)
        {
            // An integer from 0 to 1 becomes a button; one from 0 to 4 becomes a display.
            const bool onOff = info->minValue == 0.0f && info->maxValue == 1.0f;
            typeName = onOff ? "Button On-Off" : "Display";
            kind = onOff ? kButton : kDisplay;
        }
        const AM_ControlTypeRecord* record = typeName ? registrar->findType(typeName) : nullptr;
        // Parameters of other types leave here with no name, before the cursor moves, so they take
        // up no space.
        if (!record || !record->factory)
            continue;
        // In a parent 300 wide, right is 288: controls 80 wide go to x 12, 104 and 196, and the
        // fourth, which would end at 368, starts a new row.
        if (cursor.x + record->defaultWidth > right)
        {
            cursor.x = kMargin;
            cursor.y += rowHeight + kRowGap;
        }
        const AM_Rect rect{cursor.x, cursor.y, record->defaultWidth, record->defaultHeight};
        cursor.x += record->defaultWidth + kMargin;
        rowHeight = rowHeight > record->defaultHeight ? rowHeight : record->defaultHeight;
        AM_ViewControl* control = nullptr;
        if (AM_ViewControl* first = firstOfKind[kind])
        {
            // The clone is handed its parent here, so only factory-made controls need addChild.
            // moveBy takes an offset, hence the difference between the wanted and the present
            // position.
            control = first->clone(false, parent, 0.0f, 0.0f);
            if (control)
                control->moveBy(rect.x - control->getRelativeX(), rect.y - control->getRelativeY(),
                                false, false);
        }
        else
        {
            control = record->factory(this, rect);
            if (control)
            {
                parent->addChild(control, kAllLayers, true);
                if ((record->captionFlags & AM_ControlTypeRecord::kCaptionMask) != 0)
                    control->createParentLabel(record->captionFlags &
                                               AM_ControlTypeRecord::kCaptionMask);
            }
        }
        if (!control)
            continue;
        firstOfKind[kind] = control;
        // A control without ports stays in the layout unbound.
        if (control->getPortCount() > 0)
            control->connectParameterPort(0, info);
        control->setEditMode(true);
        control->showForLayer(true, 1, false);
        // The controls made for the module (each with its caption) are one
        // step of the history, as a control created from the menu is.
        beginUndo(new AM_ViewControl_CloneUndo(control, "create controls"));
    }
    // The first beginUndo opened the record and the later ones joined it as children, so this
    // closes them together.
    endUndo();
}
