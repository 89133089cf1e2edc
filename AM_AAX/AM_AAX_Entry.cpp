// The exported entry functions through which a host reaches the AAX
// description and the creators of the library.
#include "AM_AAX/AM_AAX_Entry.h"

#include "AM_AAX/AM_AAX_Describe.h"
#include "AM_AAX/AM_AAX_Parameters.h"

#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

// Gives the host its C entry points and passes the real work to the description code.
// ACFRegisterPlugin describes the effects together with their creators, while ACFGetClassFactory
// finds a single creator by effect identifier. Entries that log, describe or look up run inside
// callGuarded, so an exception becomes an error result instead of crossing the C boundary. No
// state is kept here: startup and shutdown just log, and the unload answer comes from the count of
// live parameters objects.
AM_AAX_EXPORT AAX_Result ACFStartup(void* host)
{
    (void)host;
    return AM_STD::callGuarded("ACFStartup", AAX_Result(AAX_ERROR_NULL_OBJECT),
                               []() -> AAX_Result
                               {
                                   AM_STD::log("ACFStartup");
                                   return AAX_SUCCESS;
                               });
}

AM_AAX_EXPORT AAX_Result ACFShutdown(void* host)
{
    (void)host;
    return AM_STD::callGuarded("ACFShutdown", AAX_Result(AAX_ERROR_NULL_OBJECT),
                               []() -> AAX_Result
                               {
                                   AM_STD::log("ACFShutdown");
                                   return AAX_SUCCESS;
                               });
}

AM_AAX_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* version)
{
    if (!version)
        return AAX_ERROR_NULL_OBJECT;
    *version = AAX_LayerVersion;
    return AAX_SUCCESS;
}

AM_AAX_EXPORT AAX_Result ACFRegisterPlugin(void* host, AAX_ICollection* collection)
{
    (void)host;
    return AM_STD::callGuarded("ACFRegisterPlugin", AAX_Result(AAX_ERROR_NULL_OBJECT),
                               [collection]() -> AAX_Result
                               { return GetEffectDescriptions(collection); });
}

AM_AAX_EXPORT AAX_Result ACFRegisterComponent(void* host, uint32_t index)
{
    (void)host;
    return index == 0 ? AAX_SUCCESS : AAX_ERROR_INVALID_ARGUMENT;
}

AM_AAX_EXPORT AAX_Result ACFGetClassFactory(void* host, const char* effectID, int32_t procID,
                                            void** factory)
{
    (void)host;
    return AM_STD::callGuarded("ACFGetClassFactory", AAX_Result(AAX_ERROR_NULL_OBJECT),
                               [&]() -> AAX_Result
                               {
                                   // The output is cleared before the lookup, so a refusal further
                                   // down leaves null and not whatever the caller's variable held.
                                   // A null effectID is refused as well, since rowOfEffectID
                                   // answers it with -1.
                                   if (!factory)
                                       return AAX_ERROR_NULL_OBJECT;
                                   *factory = nullptr;
                                   const int32_t row = AM_AAX::rowOfEffectID(effectID);
                                   if (row < 0)
                                       return AAX_ERROR_INVALID_ARGUMENT;
                                   // The two creators have different function types behind the
                                   // same void pointer; the caller must cast back to the type that
                                   // belongs to the procID it asked for.
                                   if (procID == kAAX_ProcPtrID_Create_EffectParameters)
                                       *factory =
                                           reinterpret_cast<void*>(AM_AAX::creatorForRow(row));
                                   else if (procID == kAAX_ProcPtrID_Create_EffectGUI)
                                       *factory = reinterpret_cast<void*>(&AM_AAX::createEffectGUI);
                                   else
                                       return AAX_ERROR_INVALID_ARGUMENT;
                                   return AAX_SUCCESS;
                               });
}

AM_AAX_EXPORT AAX_Result ACFCanUnloadNow(void* host)
{
    (void)host;
    // The constructor of AM_AAX_Parameters raises the count and its destructor lowers it as the
    // last step, after detaching from the tick. Editor objects are not counted. The answers follow
    // the COM convention, where 0 means the library may be unloaded and 1 that it may not.
    return AM_AAX_Parameters::liveInstanceCount() == 0 ? 0 : 1;
}
