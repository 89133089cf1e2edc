// The process-wide table of live AAX editor views: a handle stands for a
// view only while the view lives, so a stale or forged registration
// resolves to nothing instead of to an address.
#include "AM_AAX/AM_AAX_CustomData.h"

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"

#include <map>
#include <mutex>
#include <unistd.h>

namespace
{

struct HandleTable
{
    AM_STD::Mutex lock;
    std::map<uint32_t, AM_AAX_ViewSeam*> views;
    uint32_t nextHandle = 1;
};

HandleTable& table()
{
    static HandleTable handles;
    return handles;
}

} // namespace

AM_AAX_ViewSeam::AM_AAX_ViewSeam()
{
    HandleTable& handles = table();
    std::lock_guard<AM_STD::Mutex> hold(handles.lock);
    // Handles are never reused; 0 is the withdrawal.
    handle = handles.nextHandle++;
    if (handles.nextHandle == 0)
        handles.nextHandle = 1;
    handles.views[handle] = this;
}

AM_AAX_ViewSeam::~AM_AAX_ViewSeam()
{
    HandleTable& handles = table();
    std::lock_guard<AM_STD::Mutex> hold(handles.lock);
    handles.views.erase(handle);
    tag = 0;
}

AM_AAX_ViewSeam* AM_AAX_ViewSeam::resolve(uint32_t handle, uint32_t tag)
{
    if (handle == 0 || tag != kLiveTag)
        return nullptr;
    HandleTable& handles = table();
    std::lock_guard<AM_STD::Mutex> hold(handles.lock);
    const auto found = handles.views.find(handle);
    if (found == handles.views.end() || found->second->tag != tag)
        return nullptr;
    return found->second;
}

namespace AM_AAX
{

uint64_t currentProcessID()
{
    return static_cast<uint64_t>(::getpid());
}

ViewRegistration registrationOf(const AM_AAX_ViewSeam* view)
{
    if (!view)
        return ViewRegistration{currentProcessID(), 0, 0};
    return ViewRegistration{currentProcessID(), view->viewHandle(), view->liveTag()};
}

ViewRegistration withdrawalOf(const AM_AAX_ViewSeam& view)
{
    return ViewRegistration{currentProcessID(), view.viewHandle(), 0};
}

} // namespace AM_AAX
