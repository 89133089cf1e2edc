// Renaming a control in the skin editor: the name is typed into the
// process-wide rename buffer through the view manager's text input, and the
// end of the input (message 67) gives the control the new name, as a step of
// the undo history, unless it is too short, already taken or unfit for a
// skin script, which a message box tells.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// The shortest name a control may be given.
constexpr size_t kShortestName = 3;
constexpr const char* kNotRenamed = "Control not renamed";

// The name being typed (larger than a name, so that a text too long for one
// is seen and refused rather than cut), the name before, and the control.
char g_renameBuffer[4 * AM_GuiObject::kNameBytes] = {};
char g_oldName[AM_GuiObject::kNameBytes] = {};
AM_ViewControl* g_renamed = nullptr;

// Why a typed name cannot be written into a skin script and read back: names
// stand between single quotes, lines end at a line break, and "->" parts a
// button action's target from its name. Null when the name is fit.
const char* unfitReason(const char* name, size_t length)
{
    if (length >= AM_GuiObject::kNameBytes)
        return "it is longer than 31 characters";
    if (std::strpbrk(name, "'\r\n"))
        return "it holds a quote or a line break";
    if (std::strstr(name, "->"))
        return "it holds \"->\"";
    return nullptr;
}

} // namespace

char* AM_ViewControl::getRenameBuffer()
{
    return g_renameBuffer;
}

size_t AM_ViewControl::getRenameBufferBytes()
{
    return sizeof g_renameBuffer;
}

void AM_ViewControl::startRename()
{
    AM_STD::log("AM_EditMenuCmd_RenameControl, ok");
    std::snprintf(g_oldName, sizeof g_oldName, "%s", getName());
    std::snprintf(g_renameBuffer, sizeof g_renameBuffer, "%s", getName());
    g_renamed = this;
    if (owner)
        owner->beginTextInput(this, static_cast<uint32_t>(sizeof g_renameBuffer), g_renameBuffer,
                              g_renameBuffer, false);
}

bool AM_ViewControl::finishRename(uint32_t aborted, const void* cookie)
{
    if (cookie != g_renameBuffer || g_renamed != this || !owner || !owner->isEditMode())
        return false;
    g_renamed = nullptr;
    g_renameBuffer[sizeof g_renameBuffer - 1] = 0;
    if (aborted != 0 || std::strcmp(g_renameBuffer, getName()) == 0)
        return true;
    renameTo(g_renameBuffer, g_oldName);
    return true;
}

void AM_ViewControl::renameTo(const char* typed, const char* previous)
{
    if (!typed || !previous || !owner)
        return;
    char wanted[sizeof g_renameBuffer];
    std::snprintf(wanted, sizeof wanted, "%s", typed);
    const size_t length = std::strlen(wanted);
    const char* reason = unfitReason(wanted, length);
    // A name that another control bears is reported whatever its length.
    AM_ViewControl* root = owner->getRootPane();
    setName("###");
    const bool taken = root && !reason && root->findDescendant(wanted);
    setName(previous);
    // A refusal is told in a box, not only logged: the control keeps its
    // name, which otherwise looks as if the typing was lost.
    std::string refusal;
    if (taken)
    {
        AM_STD::log("A Control called %s already exists!", wanted);
        refusal = std::string("A control called '") + wanted + "' already exists.";
    }
    else if (reason)
    {
        AM_STD::log("ERROR: can't rename %s: %s", previous, reason);
        refusal = reason;
    }
    else if (length < kShortestName)
        refusal = "it is shorter than 3 characters";
    // Giving back the name it had (an input ended unchanged) is no rename.
    const bool same = std::strcmp(wanted, previous) == 0;
    if (!refusal.empty() && !same)
        owner->queueModalBox(new AM_View_SimpleMessageBox(
            owner, kNotRenamed,
            taken ? refusal + " '" + previous + "' keeps its name."
                  : "'" + std::string(previous) + "' can not be named '" + wanted +
                        "': " + refusal + "."));
    else if (refusal.empty() && !same)
    {
        // A step of the history like every other edit of the skin.
        owner->beginUndo(new AM_ViewControl_SkinUndo(this, "rename control"));
        setName(wanted);
        owner->endUndo();
    }
    invalidate();
}

void AM_ViewControl::forgetRename(const AM_ViewControl* control)
{
    if (g_renamed == control)
        g_renamed = nullptr;
}
