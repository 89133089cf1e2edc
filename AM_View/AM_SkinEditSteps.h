// A change of the skin made from a control's own menu, as one step of the
// skin editor's history: undo gives back what the change took, and the skin
// counts as edited.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace AM_SkinEditSteps
{

// Runs the change of a field that the skin saves but no property table
// lists (a direction, an offset, a formatter) as one step of the skin
// editor's history, as the inspector's edits are: undo gives the field
// back, and the skin counts as edited. The field lives in the control.
template <typename Field, typename Change>
void changeSavedField(AM_ViewControl& control, const char* name, Field& field, Change change)
{
    static_assert(std::is_trivially_copyable_v<Field>, "the record keeps the field's bytes");
    // A pointer field (a formatter) is kept as the pointer's own bytes.
    size_t fieldBytes = sizeof(void*);
    if constexpr (!std::is_pointer_v<Field>)
        fieldBytes = sizeof(Field);
    AM_ViewMan* viewMan = control.getViewMan();
    if (viewMan)
    {
        auto* record = new AM_ViewControl_FieldUndo(&control, name, &field, fieldBytes);
        // A field that names a control (a pane to show, a linked control)
        // lets it go with that control: a step made after the control's
        // deletion outlives it once the deletion leaves the history.
        if constexpr (std::is_convertible_v<Field, const AM_ViewControl*>)
            record->setNamedControl(
                [](const uint8_t* bytes) -> const AM_ViewControl*
                {
                    static_assert(std::is_pointer_v<Field>, "a named control is a pointer");
                    Field named;
                    std::memcpy(&named, bytes, sizeof(void*));
                    return named;
                });
        viewMan->beginUndo(record);
    }
    change();
    if (viewMan)
        viewMan->endUndo();
}

// Records a text that an input dialog wrote into the field in place (a layer
// name) as one step of the history: the field held before until the input
// began. Nothing is recorded when the text is the same.
template <size_t Bytes>
void keepTextEntered(AM_ViewControl& control, const char* name, char (&field)[Bytes],
                     const char (&before)[Bytes])
{
    if (std::strncmp(field, before, Bytes) == 0)
        return;
    char entered[Bytes];
    std::memcpy(entered, field, Bytes);
    std::memcpy(field, before, Bytes);
    changeSavedField(control, name, field, [&] { std::memcpy(field, entered, Bytes); });
}

// Runs the change of a link between controls as one step of the skin
// editor's history: capture answers a call that puts the links as they are
// back through the controls' own connect calls (see
// AM_ViewControl_LinkUndo).
template <typename Change>
void changeLinks(AM_ViewControl& control, const char* name,
                 AM_ViewControl_LinkUndo::Capture capture, Change change)
{
    AM_ViewMan* viewMan = control.getViewMan();
    if (viewMan)
        viewMan->beginUndo(new AM_ViewControl_LinkUndo(&control, name, std::move(capture)));
    change();
    if (viewMan)
        viewMan->endUndo();
}

} // namespace AM_SkinEditSteps
