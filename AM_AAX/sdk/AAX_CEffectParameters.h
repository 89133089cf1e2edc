// The base of a plug-in's per-instance object in our own AAX layer: it keeps
// the host's controller, the parameter manager, the packet dispatcher and
// the count of parameter changes, and gives every operation of
// AAX_IEffectParameters a default that a plug-in overrides where it has
// more to say.
#pragma once

#include "AM_AAX/sdk/AAX_Interfaces.h"
#include "AM_AAX/sdk/AAX_Parameters.h"

class AAX_CEffectParameters : public AAX_IEffectParameters
{
public:
    AAX_CEffectParameters() = default;
    AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
    AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;
    ~AAX_CEffectParameters() override = default;

    // Keeps the controller (null is refused) and runs EffectInit.
    AAX_Result Initialize(AAX_IController* controller) override;
    // Forgets the parameters and the controller.
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) override;
    AAX_Result GetNumberOfParameters(int32_t* count) const override;
    AAX_Result GetParameterNormalizedValue(const char* parameterID, double* value) const override;
    // Lets the parameter take the value and counts the change.
    AAX_Result UpdateParameterNormalizedValue(const char* parameterID, double value,
                                              int32_t source) override;
    AAX_Result GenerateCoefficients() override { return AAX_SUCCESS; }
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) override;
    // One chunk.
    AAX_Result GetNumberOfChunks(int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const override;
    AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) override;
    AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) override;
    AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk,
                        uint32_t chunkBytes) override;
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const override;
    AAX_Result GetNumberOfChanges(int32_t* changes) const override;
    AAX_Result GetCustomData(AAX_CTypeID dataBlockID, uint32_t dataSize, void* data,
                             uint32_t* dataSizeOut) override;
    AAX_Result SetCustomData(AAX_CTypeID dataBlockID, uint32_t dataSize, const void* data) override;
    // With the host's automation the requests go to the host, which answers
    // with UpdateParameterNormalizedValue; without it the value is taken at
    // once and gestures are nothing.
    AAX_Result SetParameterNormalizedValue(const char* parameterID, double value) override;
    AAX_Result TouchParameter(const char* parameterID) override;
    AAX_Result ReleaseParameter(const char* parameterID) override;

    // The plug-in's set-up, run by Initialize.
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

    AAX_IController* Controller() const { return controller; }
    AAX_CParameterManager& ParameterManager() { return mParameterManager; }
    const AAX_CParameterManager& ParameterManager() const { return mParameterManager; }
    AAX_CPacketDispatcher& PacketDispatcher() { return mPacketDispatcher; }

protected:
    AAX_CParameterManager mParameterManager;
    AAX_CPacketDispatcher mPacketDispatcher;
    // Parameter changes the host made through UpdateParameterNormalizedValue.
    int32_t mNumPlugInChanges = 0;

private:
    AAX_IController* controller = nullptr;
};
