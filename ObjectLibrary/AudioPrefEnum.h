// Named enumerator values and the enumerations of the audio preferences:
// each preference is a fixed set of value objects that carry a name and a
// number, and any value of an enumeration finds its siblings by name.
//
// Thread: any. The value objects are made at load (those of Control A and
// Control B by the first audio preferences object) and never change; the
// lists of siblings are filled once, on first use.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// A named enumerator value.
class SmartEnum
{
public:
    explicit SmartEnum(std::string valueName) : name(std::move(valueName)) {}
    SmartEnum(const SmartEnum&) = delete;
    SmartEnum& operator=(const SmartEnum&) = delete;
    virtual ~SmartEnum() = default;

    // The value of this enumeration whose name equals valueName exactly
    // (case-sensitive), or null. Fills the list of values on first use.
    virtual const SmartEnum* fromString(const char* valueName) const;

    const std::string& getName() const { return name; }
    // Every value of the enumeration, this one included, in its fixed order.
    const std::vector<const SmartEnum*>& getValues() const;

protected:
    // Appends every value of the enumeration to `list`, in its fixed order.
    virtual void fillValues(std::vector<const SmartEnum*>& list) const = 0;

private:
    std::string name;
    mutable std::vector<const SmartEnum*> values;
    mutable std::once_flag filled;
};

// A value of an audio preference: a number, the preference's key and the
// option index under which the audio manager mirrors the value.
class AudioPrefEnum : public SmartEnum
{
public:
    AudioPrefEnum(const char* valueName, int32_t number) : SmartEnum(valueName), value(number) {}

    const AudioPrefEnum* fromString(const char* valueName) const override;
    virtual const char* getKey() const = 0;
    // The index of the audio manager's option values (setOptionValue), or
    // -1 when the value is not mirrored there.
    virtual int32_t getOptionIndex() const = 0;

    int32_t getValue() const { return value; }

private:
    int32_t value;
};

// A value of a default-controller preference. The first value is named
// "None", as the editor's preferences offer, save and show it; "none" names
// it too.
class ControllerDefaultEnum : public AudioPrefEnum
{
public:
    using AudioPrefEnum::AudioPrefEnum;
    const AudioPrefEnum* fromString(const char* valueName) const override;
};

// Declares an enumeration class with its base, key, option index and values.
// NOLINTBEGIN(bugprone-macro-parentheses): the arguments name the classes
#define AM_AUDIO_PREF_ENUM_OF(ClassName, Base)                                                     \
    class ClassName : public Base                                                                  \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char* getKey() const override;                                                       \
        int32_t getOptionIndex() const override;                                                   \
        /* The enumeration's values in their fixed order. */                                       \
        static const std::vector<const ClassName*>& all();                                         \
                                                                                                   \
    protected:                                                                                     \
        void fillValues(std::vector<const SmartEnum*>& list) const override;                       \
    }
#define AM_AUDIO_PREF_ENUM(ClassName) AM_AUDIO_PREF_ENUM_OF(ClassName, AudioPrefEnum)
// NOLINTEND(bugprone-macro-parentheses)

// "BaseLatencyBuffer16": "NO" 0, "YES" 1; option index 1.
AM_AUDIO_PREF_ENUM(BaseLatency);
// "SmoothMidiCtrls": "OFF" 0, "LIGHT" 1, "SMOOTH" 2; option index 4.
AM_AUDIO_PREF_ENUM(MidiControlSmoothing);
// "Control A Default" and "Control B Default": "None" 0, then one value per
// entry of the controller name list ("CC 1 Mod Wheel" ... "CC 119"),
// numbered with its controller.
AM_AUDIO_PREF_ENUM_OF(ControlADefaultCC, ControllerDefaultEnum);
AM_AUDIO_PREF_ENUM_OF(ControlBDefaultCC, ControllerDefaultEnum);
// "RT Latency Compensation": "NO" 0, "YES" 1.
AM_AUDIO_PREF_ENUM(RT_LatencyCompensation);
// "NKS Auto Map", "NKS Colour Fit": "NO" 0, "YES" 1.
AM_AUDIO_PREF_ENUM(NKS_AutoMap);
AM_AUDIO_PREF_ENUM(NKS_ColourFit);
// "XY Auto Setup", "Auto Tag Features": "never" 0, "on load" 1, "if empty" 2.
AM_AUDIO_PREF_ENUM(XY_AutoSetup);
AM_AUDIO_PREF_ENUM(AutoTag_Features);
// "SequencerAutoRoot": "NO" 0, "YES" 1.
AM_AUDIO_PREF_ENUM(Sequencer_AutoRootNote);
// "Number Of Threads": "2" 2 ... "8" 8.
AM_AUDIO_PREF_ENUM(Multicore_NumberOfThreads);
// "HQ Default", "Sleepy Default": "NO" 0, "YES" 1.
AM_AUDIO_PREF_ENUM(HQ_On_By_Default);
AM_AUDIO_PREF_ENUM(Sleepy_On_By_Default);

#undef AM_AUDIO_PREF_ENUM
#undef AM_AUDIO_PREF_ENUM_OF

namespace AM_AudioPrefValues
{
// Thread: any. Builds the Control A and Control B value lists once per
// process (from the controller name list); later calls do nothing.
void buildControllerLists();
} // namespace AM_AudioPrefValues
