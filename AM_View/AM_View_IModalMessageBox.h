// A message that needs an answer inside the editor: the view manager queues
// boxes and shows one at a time; the command codes of the box's buttons
// reach it through the view manager.
//
// Thread: user interface.
#pragma once

#include <string>

class AM_View_IModalMessageBox
{
public:
    virtual ~AM_View_IModalMessageBox() = default;
    virtual std::string getHeadline() const = 0;
    virtual std::string getMessage() const = 0;
    virtual std::string getConfirmText() const = 0;
    virtual std::string getAbortText() const = 0;
    virtual std::string getDisagreeText() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Builds and finds the box's controls; false when it cannot be shown,
    // and the view manager then drops it.
    virtual bool init() = 0;
    virtual void onConfirmButtonClicked() = 0;
    virtual void onAbortButtonClicked() = 0;
    virtual void onDisagreeButtonClicked() = 0;
    // Whether the box has an abort button (Escape presses it).
    virtual bool hasAbortButton() const { return false; }
    // Hides the box and marks it done.
    virtual void close() = 0;
    virtual const char* getLayoutScript() const = 0;
    // Done boxes are deleted by the next tick.
    virtual bool isDone() const = 0;
};
