// The parameter manager and the packet dispatcher of our own AAX layer.
#include "AM_AAX/sdk/AAX_Parameters.h"

#include <cstring>

// Two small tables keyed by parameter identifier: the manager owns the parameters in the order
// they were added, and the dispatcher maps identifiers to field indices. Both search linearly and
// keep one entry per identifier. AddParameter takes ownership at once, so a refused duplicate is
// deleted and the caller must not use it afterwards.
AAX_Result AAX_CParameterManager::AddParameter(AAX_IParameter* parameter)
{
    std::unique_ptr<AAX_IParameter> owned(parameter);
    if (!owned)
        return AAX_ERROR_NULL_OBJECT;
    if (GetParameterByID(owned->Identifier().Get()))
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameters.push_back(std::move(owned));
    return AAX_SUCCESS;
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(const char* identifier) const
{
    const int32_t index = GetParameterIndex(identifier);
    return index < 0 ? nullptr : parameters[static_cast<size_t>(index)].get();
}

AAX_IParameter* AAX_CParameterManager::GetParameter(int32_t index) const
{
    if (index < 0 || index >= NumParameters())
        return nullptr;
    return parameters[static_cast<size_t>(index)].get();
}

int32_t AAX_CParameterManager::GetParameterIndex(const char* identifier) const
{
    // strcmp must not receive null; a null identifier counts as not found.
    if (!identifier)
        return -1;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        if (std::strcmp(parameters[i]->Identifier().Get(), identifier) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket(const char* parameterID, AAX_CFieldIndex field)
{
    if (!parameterID || field < 0)
        return AAX_ERROR_INVALID_ARGUMENT;
    for (Registration& registration : registrations)
    {
        if (registration.parameterID == parameterID)
        {
            // Registering a parameter again moves it to the new field instead of adding a second
            // entry.
            registration.field = field;
            return AAX_SUCCESS;
        }
    }
    registrations.push_back({AAX_CString(parameterID), field});
    return AAX_SUCCESS;
}

AAX_CFieldIndex AAX_CPacketDispatcher::GetPacketField(const char* parameterID) const
{
    for (const Registration& registration : registrations)
    {
        if (registration.parameterID == parameterID)
            return registration.field;
    }
    // Cannot be mistaken for a field, because RegisterPacket refuses negative ones.
    return -1;
}
