// The view manager's text-input requests and the save-preset selection.
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace
{
using AM_ProgramKey::kKeyEscape;
using AM_ProgramKey::kKeyReturn;
} // namespace

void AM_ViewMan::recordTextInput(AM_ViewControl* target, uint32_t maxLength, char* text,
                                 void* cookie)
{
    ++textInputDepth;
    textInputTarget = target;
    textInputMaxLength = maxLength;
    textInputBuffer = text;
    textInputUser = cookie;
}

void AM_ViewMan::beginTextInput(AM_ViewControl* target, uint32_t maxLength, char* text,
                                void* cookie, bool)
{
    recordTextInput(target, maxLength, text, cookie);
}

void AM_ViewMan::startTextInput(AM_ViewControl* target, uint32_t maxLength, char* text,
                                void* cookie)
{
    if (textInputMode != 0)
        return;
    textInputMode = 1;
    beginTextInput(target, maxLength, text, cookie, false);
}

void AM_ViewMan::abortTextInput(bool aborted)
{
    textInputMode = 0;
    // The log says how the input ended: taken or dropped.
    AM_STD::log(aborted ? "AM_ViewMan::abortTextInput()" : "AM_ViewMan::commitTextInput()");
    if (AM_ViewControl* target = textInputTarget)
    {
        AM_STD::log(aborted ? "the text input of %s was aborted"
                            : "the text input of %s was committed",
                    target->getName());
        target->receiveMessage(this, AM_ViewMsg::kTextInputDone, aborted ? 1 : 0, textInputUser);
    }
    textInputTarget = nullptr;
    textInputMaxLength = 0;
    textInputUser = nullptr;
    textInputBuffer = nullptr;
    inEvent = 0;
    if (textInputDepth > 0)
        --textInputDepth;
    AM_STD::log(aborted ? "AM_ViewMan::abortTextInput called"
                        : "AM_ViewMan::commitTextInput called");
}

bool AM_ViewMan::handleTextInputKey(int32_t key, uint32_t)
{
    if ((textInputMode == 1 || textInputMode == 2) && key == kKeyReturn)
    {
        commitTextInput();
        return true;
    }
    if ((textInputMode == 1 || textInputMode == 2 || textInputMode == 4) && key == kKeyEscape)
    {
        cancelTextInput();
        return true;
    }
    return false;
}

void AM_ViewMan::showSavePresetDialog(const char* moduleName, const char*, uint32_t maxLength)
{
    textInputKind = maxLength;
    if (viewInterface)
        viewInterface->moduleSelected(moduleName, maxLength);
}

// Taken by value: the drawing subclass keeps it; here, where nothing can
// ask, it is dropped.
int32_t AM_ViewMan::askOverwritePreset(
    const char*, std::function<void(int32_t)>) // NOLINT(performance-unnecessary-value-param)
{
    return 0;
}
