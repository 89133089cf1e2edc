// The parameters of the stand-alone host's audio interface choice: the
// selected interface and the interface list as text. The audio manager adds
// the module to the main loop at engage when it runs in the stand-alone host;
// the module produces no audio.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"

#include <cstdint>

class AM_StandAloneParams : public AM_AudioObject
{
public:
    static constexpr const char* kName = "StdAlne: StandAloneParams";
    static constexpr int32_t kParameters = 2;
    static constexpr int32_t kInterfaceListBytes = 2048;

    explicit AM_StandAloneParams(AM_AudioOwner* owner);

    // One 32-bit word per voice.
    int32_t getStateSize() override { return 4; }
    // "IF" (float), then "IFList" (2048 bytes of text).
    int32_t getParameterBlockSize() override { return static_cast<int32_t>(sizeof(Block)); }
    // "IF" "Audio Interface" and "IFList" "Interface List", both hidden and
    // announced to the module (kAlwaysSet and kHidden).
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    void* getParameterPointer(int32_t localIndex) override;
    // Thread: any. For "IFList": the text "comma separated,list"; null for
    // "IF".
    void* getParameterData(int32_t localIndex) override;
    // Clears every voice's state word.
    void setup(AM_ProcessContext* context) override;

    // Keeps the stand-alone value of the audio manager; the module does not
    // read it.
    virtual void setStandAloneHost(uint64_t value) { standAloneHost = value; }
    uint64_t getStandAloneHost() const { return standAloneHost; }

private:
    struct Block
    {
        float selectedInterface;
        char interfaceList[kInterfaceListBytes];
    };
    Block* block() { return reinterpret_cast<Block*>(paramBlock); }

    uint64_t standAloneHost = 0;
};
