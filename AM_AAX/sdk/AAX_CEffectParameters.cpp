// Default behaviour of the per-instance object of our own AAX layer.
#include "AM_AAX/sdk/AAX_CEffectParameters.h"

// Default behaviour for a plug-in's parameter object: parameter calls look up the identifier in
// the parameter manager, while chunk, field and custom-data calls mostly answer with an error
// until overridden. Editor changes enter through SetParameterNormalizedValue and either become a
// request to the host's automation delegate or go directly to UpdateParameterNormalizedValue,
// where the value is stored and counted. Initialize has to succeed first for a delegate to be
// found.
AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* newController)
{
    if (!newController)
        return AAX_ERROR_NULL_OBJECT;
    // Stored before EffectInit so that an override can already use Controller(). It stays stored
    // if EffectInit returns an error.
    controller = newController;
    return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
    // Destroys the parameter objects, so pointers obtained from the manager end here. The change
    // count and packet registrations are kept.
    mParameterManager.RemoveAllParameters();
    controller = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::NotificationReceived(AAX_CTypeID, const void*, uint32_t)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* count) const
{
    if (!count)
        return AAX_ERROR_NULL_OBJECT;
    *count = mParameterManager.NumParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(const char* parameterID,
                                                              double* value) const
{
    // The identifier is checked before the output pointer, so an unknown one with a null value
    // reports the identifier error.
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(parameterID);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!value)
        return AAX_ERROR_NULL_OBJECT;
    *value = parameter->GetNormalizedValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(const char* parameterID,
                                                                 double value, int32_t)
{
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(parameterID);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->SetNormalizedValue(value);
    // Counts each accepted call, even one that repeats the current value.
    ++mNumPlugInChanges;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void*, uint32_t)
{
    return AAX_ERROR_INVALID_FIELD_INDEX;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count) const
{
    // The base reports one chunk but supplies no ID or data for it; a plug-in relying on this
    // count overrides the ID, size, get and set calls too.
    if (!count)
        return AAX_ERROR_NULL_OBJECT;
    *count = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t, AAX_CTypeID*) const
{
    return AAX_ERROR_INVALID_CHUNK_INDEX;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID, uint32_t* size)
{
    // The size is zeroed even though the call fails, so a caller that ignores the result does not
    // read an unset value.
    if (size)
        *size = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*)
{
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*, uint32_t)
{
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk*, bool* isEqual) const
{
    // Answers equal without looking at the chunk, since the base holds no chunk data to compare.
    if (isEqual)
        *isEqual = true;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t* changes) const
{
    if (!changes)
        return AAX_ERROR_NULL_OBJECT;
    *changes = mNumPlugInChanges;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetCustomData(AAX_CTypeID, uint32_t, void*, uint32_t* dataSizeOut)
{
    if (dataSizeOut)
        *dataSizeOut = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::SetCustomData(AAX_CTypeID, uint32_t, const void*)
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(const char* parameterID, double value)
{
    // Unknown identifiers are refused here and never reach the host.
    if (!mParameterManager.GetParameterByID(parameterID))
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // On this path the parameter is not changed and nothing is counted yet; both happen when
    // UpdateParameterNormalizedValue is called.
    if (AAX_IAutomationDelegate* automation =
            controller ? controller->GetAutomationDelegate() : nullptr)
        return automation->PostSetValueRequest(parameterID, AAX_clampNormalized(value));
    // No delegate, or no controller before Initialize and after Uninitialize: the value takes
    // effect before this returns.
    return UpdateParameterNormalizedValue(parameterID, value, 0);
}

AAX_Result AAX_CEffectParameters::TouchParameter(const char* parameterID)
{
    if (!mParameterManager.GetParameterByID(parameterID))
        return AAX_ERROR_INVALID_PARAMETER_ID;
    AAX_IAutomationDelegate* automation =
        controller ? controller->GetAutomationDelegate() : nullptr;
    // Without a delegate a gesture has no receiver, which counts as success.
    return automation ? automation->PostTouchRequest(parameterID) : AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(const char* parameterID)
{
    if (!mParameterManager.GetParameterByID(parameterID))
        return AAX_ERROR_INVALID_PARAMETER_ID;
    AAX_IAutomationDelegate* automation =
        controller ? controller->GetAutomationDelegate() : nullptr;
    // Mirrors TouchParameter, including success when there is no delegate.
    return automation ? automation->PostReleaseRequest(parameterID) : AAX_SUCCESS;
}
