// The audio preference enumerations and their value objects.
#include "ObjectLibrary/AudioPrefEnum.h"

#include "AudioModulesFrame/foundation/AM_CCNames.h"

#include <cstring>
#include <initializer_list>
#include <memory>

namespace
{

// The name is only borrowed here. The value object built from the row copies it into a
// std::string, so a row has to last only while its set is being constructed.
struct ValueRow
{
    const char* name;
    // Independent of the row's position: the thread counts start with "2", number 2, at index 0
    // and end with "8", number 8, at index 6, so a number must not be used as an index.
    int32_t number;
};

// The value objects of one enumeration, owned for the life of the process.
template <typename E>
struct ValueSet
{
    // Row order is kept. It becomes the order of all() and getValues() and decides which value a
    // name search meets first.
    ValueSet(std::initializer_list<ValueRow> rows)
    {
        for (const ValueRow& row : rows)
            add(row.name, row.number);
    }
    // The rows, then one value per controller name.
    ValueSet(std::initializer_list<ValueRow> rows, const std::vector<AM_CCNameEntry>& controllers)
        : ValueSet(rows)
    {
        // The delegated constructor has already added the rows, so the controllers follow them.
        // The c_str() pointer has to last only for the call, since the value keeps its own text.
        for (const AM_CCNameEntry& entry : controllers)
            add(entry.name.c_str(), entry.controller);
    }
    // A copied list would still point at the values of the other set, so a set stays where it was
    // built and is handed out by reference.
    ValueSet(const ValueSet&) = delete;
    ValueSet& operator=(const ValueSet&) = delete;

    void add(const char* name, int32_t number)
    {
        // Each value has its own heap allocation, so the pointers in list stay valid when owned
        // grows and moves its elements. SmartEnum can be neither copied nor moved, so the values
        // could not sit in a growing vector directly.
        owned.push_back(std::make_unique<E>(name, number));
        list.push_back(owned.back().get());
    }

    std::vector<std::unique_ptr<E>> owned;
    // Runs in step with owned: index i of both is the same value, here without the ownership.
    std::vector<const E*> list;
};

// Several enumerations share these rows, but each builds its own objects from them, so the "YES"
// of one is not the same object as the "YES" of another.
const std::initializer_list<ValueRow> kNoYes = {{"NO", 0}, {"YES", 1}};
const std::initializer_list<ValueRow> kWhen = {{"never", 0}, {"on load", 1}, {"if empty", 2}};

// The name of the first value of a default-controller preference.
constexpr char kNoController[] = "None";

// "None", then the controller name list.
template <typename E>
const ValueSet<E>& controllerValues()
{
    // Built once per E by the first caller, while concurrent callers wait. Control A and Control B
    // therefore have separate objects, and a later change to the controller names would not reach
    // a set already built.
    static const ValueSet<E> set({{kNoController, 0}}, AM_getCCNameList());
    return set;
}

} // namespace

// The list and its flag belong to this one object, so each value fills its own list on its own
// first call, and the reference lasts as long as that value.
const std::vector<const SmartEnum*>& SmartEnum::getValues() const
{
    // Threads that arrive during the first fill wait for it to end. Afterwards the list is only
    // read, which needs no lock.
    std::call_once(filled, [this] { fillValues(values); });
    return values;
}

// Compares texts in list order, so of two equal names the earlier value wins.
const SmartEnum* SmartEnum::fromString(const char* valueName) const
{
    // A std::string must not be compared with a null character pointer, so null leaves before the
    // search.
    if (!valueName)
        return nullptr;
    for (const SmartEnum* value : getValues())
    {
        if (value->name == valueName)
            return value;
    }
    return nullptr;
}

// Narrows the return type so that callers reach getValue() and getKey() without a cast. A null
// result stays null through the static_cast.
const AudioPrefEnum* AudioPrefEnum::fromString(const char* valueName) const
{
    // Every value of an audio preference enumeration is an AudioPrefEnum.
    return static_cast<const AudioPrefEnum*>(SmartEnum::fromString(valueName));
}

// Replaces the exact spelling "none" only: it becomes "None" and finds the value numbered 0, while
// "NONE" goes unchanged into the case-sensitive search.
const AudioPrefEnum* ControllerDefaultEnum::fromString(const char* valueName) const
{
    // Texts that spell the first value in lower case keep finding it.
    if (valueName && std::strcmp(valueName, "none") == 0)
        valueName = kNoController;
    return AudioPrefEnum::fromString(valueName);
}

// The values come last, as __VA_ARGS__, because braces do not shield commas from the preprocessor:
// {{"OFF", 0}, {"LIGHT", 1}} arrives as several arguments. fillValues pushes the pointers one by
// one because a vector of const ClassName* does not convert to a vector of const SmartEnum*.
#define AM_AUDIO_PREF_ENUM_BODY(ClassName, key, optionIndex, ...)                                  \
    const char* ClassName::getKey() const                                                          \
    {                                                                                              \
        return key;                                                                                \
    }                                                                                              \
    int32_t ClassName::getOptionIndex() const                                                      \
    {                                                                                              \
        return optionIndex;                                                                        \
    }                                                                                              \
    const std::vector<const ClassName*>& ClassName::all()                                          \
    {                                                                                              \
        static const ValueSet<ClassName> set __VA_ARGS__;                                          \
        return set.list;                                                                           \
    }                                                                                              \
    void ClassName::fillValues(std::vector<const SmartEnum*>& list) const                          \
    {                                                                                              \
        for (const ClassName* value : all())                                                       \
            list.push_back(value);                                                                 \
    }

// A row added to kNoYes or kWhen appears in each enumeration that names it, while rows written out
// in an invocation belong to that class alone.
AM_AUDIO_PREF_ENUM_BODY(BaseLatency, "BaseLatencyBuffer16", 1, {kNoYes})
AM_AUDIO_PREF_ENUM_BODY(MidiControlSmoothing, "SmoothMidiCtrls", 4,
                        {{"OFF", 0}, {"LIGHT", 1}, {"SMOOTH", 2}})
AM_AUDIO_PREF_ENUM_BODY(RT_LatencyCompensation, "RT Latency Compensation", -1, {kNoYes})
AM_AUDIO_PREF_ENUM_BODY(NKS_AutoMap, "NKS Auto Map", -1, {kNoYes})
AM_AUDIO_PREF_ENUM_BODY(NKS_ColourFit, "NKS Colour Fit", -1, {kNoYes})
AM_AUDIO_PREF_ENUM_BODY(XY_AutoSetup, "XY Auto Setup", -1, {kWhen})
AM_AUDIO_PREF_ENUM_BODY(AutoTag_Features, "Auto Tag Features", -1, {kWhen})
AM_AUDIO_PREF_ENUM_BODY(Sequencer_AutoRootNote, "SequencerAutoRoot", -1, {kNoYes})
AM_AUDIO_PREF_ENUM_BODY(Multicore_NumberOfThreads, "Number Of Threads", -1,
                        {{"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}})
AM_AUDIO_PREF_ENUM_BODY(HQ_On_By_Default, "HQ Default", -1, {kNoYes})
AM_AUDIO_PREF_ENUM_BODY(Sleepy_On_By_Default, "Sleepy Default", -1, {kNoYes})

#undef AM_AUDIO_PREF_ENUM_BODY

#define AM_CONTROLLER_ENUM_BODY(ClassName, key)                                                    \
    const char* ClassName::getKey() const                                                          \
    {                                                                                              \
        return key;                                                                                \
    }                                                                                              \
    int32_t ClassName::getOptionIndex() const                                                      \
    {                                                                                              \
        return -1;                                                                                 \
    }                                                                                              \
    const std::vector<const ClassName*>& ClassName::all()                                          \
    {                                                                                              \
        return controllerValues<ClassName>().list;                                                 \
    }                                                                                              \
    void ClassName::fillValues(std::vector<const SmartEnum*>& list) const                          \
    {                                                                                              \
        for (const ClassName* value : all())                                                       \
            list.push_back(value);                                                                 \
    }

AM_CONTROLLER_ENUM_BODY(ControlADefaultCC, "Control A Default")
AM_CONTROLLER_ENUM_BODY(ControlBDefaultCC, "Control B Default")

#undef AM_CONTROLLER_ENUM_BODY

namespace AM_AudioPrefValues
{

// Calling all() is enough to construct each static set, so the returned lists are ignored.
void buildControllerLists()
{
    ControlADefaultCC::all();
    ControlBDefaultCC::all();
}

} // namespace AM_AudioPrefValues
