// The view manager's text input requests: the base records them; the
// drawing subclass opens the field over the editor.
#include "AM_View/AM_ViewMan.h"

void AM_ViewMan::beginTextInput(AM_ViewControl* target, uint32_t maxLength, char* buffer,
                                void* cookie, bool)
{
    ++textInputDepth;
    textInputTarget = target;
    textInputMaxLength = maxLength;
    textInputBuffer = buffer;
    textInputUser = cookie;
}
