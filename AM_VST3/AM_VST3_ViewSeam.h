// The seam between the VST3 processor and its editor view: what the
// processor tells an open editor, and the function that makes the view. The
// product's view is AM_VST3_ViewInterface; tests may install another.
#pragma once

#include "AM_VST3/abi/AM_VST3_Interfaces.h"

#include <cstdint>

class AM_VST3_Processor;
struct AM_InterComMessage;

class AM_VST3_ViewSeam
{
public:
    virtual ~AM_VST3_ViewSeam() = default;
    // The view as the host sees it; its reference count keeps the editor
    // alive (the processor holds one reference while it lives).
    virtual Steinberg::IPlugView* getPlugView() = 0;
    // Thread: user interface. value points at the parameter's value (for a
    // data block at its bytes); published says which numbering index uses.
    virtual void extern_setParameter(int32_t index, const float* value, bool published) = 0;
    // Thread: user interface. Refreshes after a new preset or state.
    virtual void presentPresetChanged() = 0;
    // Thread: user interface. As presentPresetChanged, for a state or
    // program the host chose: it replaced whatever state the editor gave
    // the engine before, so a view that skips the notice after its own
    // state must not skip this one.
    virtual void presentHostPresetChanged() { presentPresetChanged(); }
    // Thread: user interface. The owning processor is going away; the view
    // must not call it any more.
    virtual void ownerClosing() = 0;
    // Thread: user interface. Whether the view is attached in a host's
    // window: a host that asks for a view meanwhile (a second window, a new
    // dock before the old is removed) gets a view of its own.
    virtual bool isInHostWindow() const { return false; }
    // Thread: user interface. The frame the host set on the view, or null.
    virtual Steinberg::IPlugFrame* getHostFrame() const { return nullptr; }
    // Thread: user interface. One message of the instance's InterCom ring
    // (a new MIDI assignment map, a warning for the musician); every view
    // is handed each message. A view that hears none ignores it.
    virtual void receiveInterCom(const AM_InterComMessage& message) { (void)message; }
};

// Makes the editor view of a processor with its default size in pixels, or
// null; the view starts with one reference, which the caller takes over.
using AM_VST3_ViewFactory = AM_VST3_ViewSeam* (*)(AM_VST3_Processor* owner, int32_t width,
                                                  int32_t height);
