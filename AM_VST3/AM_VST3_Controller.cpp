// The VST3 processor as its own edit controller: the parameter list, value
// conversions and texts, parameter values, the component handler and the
// editor view.
#include "AM_VST3/AM_VST3_Processor.h"

#include "AM_VST3/AM_VST3_Text.h"
#include "AM_VST3/AM_VST3_VexoParameter.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// A whole number at the start of text (blanks skipped, an optional sign).
bool readInteger(const char* text, int64_t& number)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, number);
    return error == std::errc() && stop != text;
}

} // namespace

// ------------------------------------------------------------ lookups

int32_t AM_VST3_Processor::publishedCount() const
{
    return audioMan ? audioMan->getNumParameters(true) : 0;
}

const ParamInfo* AM_VST3_Processor::publishedDescriptor(ParamID id) const
{
    if (!audioMan || id >= kUnpublishedBase || static_cast<int32_t>(id) >= publishedCount())
        return nullptr;
    return audioMan->getParamInfo(static_cast<int32_t>(id), true);
}

// ------------------------------------------------------------ states

tresult AM_VST3_Processor::setComponentState(IBStream* state)
{
    return uiCall("AM_VST3_Processor::setComponentState", tresult(kInternalError),
                  [&]() -> tresult
                  {
                      // The controller is the component, so there is nothing
                      // to read; but a host calls this to bring its view of
                      // the values up to date, and until then holds the
                      // defaults of the parameter list, not the values the
                      // instance started with (its initial preset) or took
                      // from a state: it reads them again.
                      (void)state;
                      sendRestart(kParamValuesChanged);
                      return kResultOk;
                  });
}

// ------------------------------------------------------------ list

int32 AM_VST3_Processor::getParameterCount()
{
    return queryCall("AM_VST3_Processor::getParameterCount", int32(0),
                     [&]() -> int32
                     { return publishedCount() + kControllerParameters + (hostIsCubase ? 0 : 1); });
}

tresult AM_VST3_Processor::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    return queryCall("AM_VST3_Processor::getParameterInfo", tresult(kInternalError),
                     [&]() -> tresult
                     {
                         const int32_t published = publishedCount();
                         if (paramIndex < 0 || paramIndex >= getParameterCount())
                             return kInvalidArgument;
                         std::memset(&info, 0, sizeof info);
                         if (paramIndex < published)
                         {
                             const ParamInfo* descriptor = audioMan->getParamInfo(paramIndex, true);
                             if (!descriptor)
                                 return kInvalidArgument;
                             const VexoParameter parameter(*descriptor);
                             info = parameter.getInfo();
                             info.id = static_cast<ParamID>(paramIndex);
                             // A meter is only shown: read-only, never automatable.
                             info.flags = (descriptor->type & 0xFF) == AM_ParamType::kMeter
                                              ? ParameterInfo::kIsReadOnly
                                              : ParameterInfo::kCanAutomate;
                             if (AM_STD::equalsIgnoringCase(descriptor->longName, "Bypass") ||
                                 AM_STD::equalsIgnoringCase(descriptor->shortName, "Bypass"))
                             {
                                 info.flags |= ParameterInfo::kIsBypass;
                                 info.stepCount = 1;
                             }
                             return kResultOk;
                         }
                         const int32_t k = paramIndex - published;
                         if (k < kControllerParameters)
                         {
                             char title[64];
                             AM_STD::sprintv(title, "CC %d, CH %d", k / kMidiChannels,
                                             k % kMidiChannels + 1);
                             info.id = kControllerBase + static_cast<ParamID>(k);
                             AM_VST3_Text::copy16(info.title, 128, title);
                             AM_VST3_Text::copy16(info.shortTitle, 128, title);
                             info.stepCount = 127;
                             info.unitId = kRootUnitId;
                             info.defaultNormalizedValue = restingValue(k);
                             return kResultOk;
                         }
                         info.id = kProgramID;
                         AM_VST3_Text::copy16(info.title, 128, "Program");
                         AM_VST3_Text::copy16(info.shortTitle, 128, "PRG");
                         info.stepCount = 127;
                         info.flags = ParameterInfo::kIsProgramChange;
                         info.unitId = kRootUnitId;
                         return kResultOk;
                     });
}

// ------------------------------------------------------------ texts

tresult AM_VST3_Processor::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                 String128 string)
{
    return queryCall(
        "AM_VST3_Processor::getParamStringByValue", tresult(kInternalError),
        [&]() -> tresult
        {
            if (!string)
                return kInvalidArgument;
            char text[128];
            if (isProgramID(id) || isControllerID(id))
            {
                AM_STD::sprintv(text, "%d", VexoParameter::toSevenBit(valueNormalized));
                AM_VST3_Text::copy16(string, 128, text);
                return kResultOk;
            }
            const ParamInfo* descriptor = publishedDescriptor(id);
            if (!descriptor)
                return kInvalidArgument;
            const VexoParameter parameter(*descriptor);
            // A value beyond the range plays its end, and is shown so; one
            // that is no number is shown as its plain value, the minimum.
            valueNormalized =
                std::isfinite(valueNormalized) ? std::clamp(valueNormalized, 0.0, 1.0) : 0.0;
            if ((descriptor->type & 0xFF) == AM_ParamType::kInteger)
            {
                const AM_String32* list = nullptr;
                const int32_t count =
                    audioMan->getParameterValueStrings(static_cast<int32_t>(id), &list, true);
                // The entry of the value asked about, not of the current value.
                const double position = parameter.toPlain(valueNormalized) - descriptor->minValue;
                if (list && position >= 0.0 && position < count)
                {
                    AM_VST3_Text::copy16(string, 128, list[static_cast<int32_t>(position)].c_str());
                    return kResultOk;
                }
            }
            AM_VST3_Text::copy16(string, 128, parameter.toString(valueNormalized).c_str());
            return kResultOk;
        });
}

tresult AM_VST3_Processor::getParamValueByString(ParamID id, char16* string,
                                                 ParamValue& valueNormalized)
{
    return queryCall("AM_VST3_Processor::getParamValueByString", tresult(kInternalError),
                     [&]() -> tresult
                     {
                         if (!string)
                             return kInvalidArgument;
                         const std::string text = AM_VST3_Text::toUtf8(string, 128);
                         if (isProgramID(id) || isControllerID(id))
                         {
                             int64_t number = 0;
                             if (!readInteger(text.c_str(), number))
                                 return kInvalidArgument;
                             const double v = static_cast<double>(number) / 127.0;
                             valueNormalized = v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
                             return kResultOk;
                         }
                         const ParamInfo* descriptor = publishedDescriptor(id);
                         if (!descriptor)
                             return kInvalidArgument;
                         const VexoParameter parameter(*descriptor);
                         // A named value reads back as its entry, before any
                         // number: a list's names may be numbers of their own
                         // (the last of "2" .. "8" voices is not the value 8).
                         const int32_t entry = audioMan->findTypedValueString(
                             static_cast<int32_t>(id), text.c_str(), true);
                         if (entry >= 0)
                         {
                             valueNormalized = parameter.toNormalized(
                                 static_cast<double>(descriptor->minValue) + entry);
                             return kResultOk;
                         }
                         ParamValue v = valueNormalized;
                         if (parameter.fromString(text.c_str(), v))
                             valueNormalized = v;
                         return kResultOk;
                     });
}

// ------------------------------------------------------ conversions

ParamValue AM_VST3_Processor::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    return queryCall("AM_VST3_Processor::normalizedParamToPlain", ParamValue(0.0),
                     [&]() -> ParamValue
                     {
                         // The value the engine plays for v: the program it
                         // selects, a stepped parameter's step, and beyond
                         // the range its end.
                         if (isProgramID(id) || isControllerID(id))
                             return VexoParameter::toSevenBit(valueNormalized);
                         const ParamInfo* descriptor = publishedDescriptor(id);
                         if (!descriptor)
                             return 0.0;
                         const double v = std::isfinite(valueNormalized)
                                              ? std::clamp(valueNormalized, 0.0, 1.0)
                                              : 0.0;
                         return VexoParameter(*descriptor).toPlain(v);
                     });
}

ParamValue AM_VST3_Processor::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    return queryCall("AM_VST3_Processor::plainParamToNormalized", ParamValue(0.0),
                     [&]() -> ParamValue
                     {
                         // A value outside 0 .. 127 is the nearest end, as
                         // for the published parameters.
                         if (isProgramID(id) || isControllerID(id))
                             return std::clamp(plainValue / 127.0, 0.0, 1.0);
                         const ParamInfo* descriptor = publishedDescriptor(id);
                         if (!descriptor)
                             return 0.0;
                         return VexoParameter(*descriptor).toNormalized(plainValue);
                     });
}

ParamValue AM_VST3_Processor::getParamNormalized(ParamID id)
{
    return queryCall(
        "AM_VST3_Processor::getParamNormalized", ParamValue(0.0),
        [&]() -> ParamValue
        {
            if (isProgramID(id))
                return std::max(currentProgram.load(), 0) / 127.0;
            if (isControllerID(id))
            {
                const auto k = static_cast<int32_t>(id - kControllerBase);
                if (const int32_t wheel = wheelIndex(k); wheel >= 0)
                    return wheelValues[static_cast<size_t>(wheel)].load(std::memory_order_relaxed);
                return getControllerValue(k) / 127.0;
            }
            const ParamInfo* descriptor = publishedDescriptor(id);
            if (!descriptor)
                return 0.0;
            // The value the engine holds, on its step: from here on it is the
            // one the host holds too.
            if (static_cast<int64_t>(id) < hostOffStepCount)
                hostOffStep[id].store(0, std::memory_order_relaxed);
            const float value = audioMan->getParameterValue(static_cast<int32_t>(id), true);
            return VexoParameter(*descriptor).toNormalized(value);
        });
}

// ------------------------------------------------------------ values

bool AM_VST3_Processor::takeProgramChoice(int32_t program, int32_t& old)
{
    const int32_t bank = audioMan->getMidiBank();
    old = currentProgram.load();
    if (program == old && bank == currentProgramBank.load() &&
        audioMan->getStateLoadCount() == currentProgramLoads.load() &&
        !currentProgramRefused.load())
        return false;
    currentProgram.store(program);
    currentProgramBank.store(bank);
    return true;
}

void AM_VST3_Processor::playProgram(int32_t program)
{
    // A program of the bank that the engine refused (a block's choice while
    // a state call or a load holds the state) still waits to be played; a
    // number the bank has no program for plays nothing however often chosen.
    char name[AM_AudioMan::kProgramNameBytes];
    const bool applied = audioMan->setMidiProgram(program, nullptr);
    currentProgramRefused.store(!applied && audioMan->getMidiProgramName(program, name));
    currentProgramLoads.store(audioMan->getStateLoadCount());
}

void AM_VST3_Processor::adoptLoadedProgram()
{
    char loaded[AM_AudioMan::kProgramNameBytes] = {};
    audioMan->getCurrentPresetName(loaded, static_cast<int32_t>(sizeof loaded));
    int32_t found = kNoProgram;
    char name[AM_AudioMan::kProgramNameBytes] = {};
    for (int32_t program = 0; program < kProgramCount && found == kNoProgram; ++program)
        if (audioMan->getMidiProgramName(program, name) && std::strcmp(name, loaded) == 0)
            found = program;
    currentProgram.store(found);
    currentProgramRefused.store(false);
    currentProgramBank.store(audioMan->getMidiBank());
    currentProgramLoads.store(audioMan->getStateLoadCount());
}

void AM_VST3_Processor::selectProgram(int32_t program)
{
    int32_t old = kNoProgram;
    if (!takeProgramChoice(program, old))
        return;
    playProgram(program);
    presentPresetChanged();
    // The program set new values: the host reads them again.
    sendRestart(kParamValuesChanged);
}

void AM_VST3_Processor::setPublishedValue(ParamID id, const ParamInfo& descriptor, ParamValue value)
{
    const float plain = VexoParameter::plainFor(descriptor, value);
    // The engine rounds integer types to their steps and keeps values within
    // the range: the editor shows what it took, not the host's value (a
    // switch sent 0.6 plays "On" and was shown "Off").
    audioMan->setParameterValue(static_cast<int32_t>(id), plain, true);
    tellView(static_cast<int32_t>(id), audioMan->getParameterValue(static_cast<int32_t>(id), true),
             true);
}

tresult AM_VST3_Processor::setParamNormalized(ParamID id, ParamValue value)
{
    return queryCall("AM_VST3_Processor::setParamNormalized", tresult(kInternalError),
                     [&]() -> tresult
                     {
                         if (!audioMan || !std::isfinite(value))
                             return kInvalidArgument;
                         if (isProgramID(id))
                         {
                             selectProgram(VexoParameter::toSevenBit(value));
                             return kResultOk;
                         }
                         if (isControllerID(id))
                         {
                             applyControllerValue(static_cast<int32_t>(id - kControllerBase), value,
                                                  0, ControllerSource::kHostSet);
                             return kResultOk;
                         }
                         const ParamInfo* descriptor = publishedDescriptor(id);
                         if (!descriptor)
                             return kInvalidArgument;
                         setPublishedValue(id, *descriptor, value);
                         // A value between the steps stays the host's until it
                         // reads the one the engine holds; a restart at the next
                         // tick tells it to.
                         noteHostValue(id, *descriptor, value);
                         return kResultOk;
                     });
}

tresult AM_VST3_Processor::setComponentHandler(IComponentHandler* handler)
{
    return uiCall("AM_VST3_Processor::setComponentHandler", tresult(kInternalError),
                  [&]() -> tresult
                  {
                      IComponentHandler* old = componentHandler.load();
                      if (handler == old)
                          return kResultOk;
                      if (handler)
                          handler->addRef();
                      componentHandler.store(handler);
                      if (old)
                          old->release();
                      return kResultOk;
                  });
}

IPlugView* AM_VST3_Processor::createView(FIDString name)
{
    return uiCall("AM_VST3_Processor::createView", static_cast<IPlugView*>(nullptr),
                  [&]() -> IPlugView*
                  {
                      if (!name ||
                          (std::strcmp(name, "editor") != 0 && std::strcmp(name, "Editor") != 0))
                          return nullptr;
                      // A view is bound to the engine it is created for: none
                      // before initialize or after terminate.
                      if (!audioMan)
                          return nullptr;
                      AM_VST3_ViewFactory factory = installedViewFactory();
                      if (!view)
                      {
                          view = factory ? factory(this, kEditorWidth, kEditorHeight) : nullptr;
                          viewOpen.store(view != nullptr);
                      }
                      if (!view)
                          return nullptr;
                      // A view attached in a host's window stays there: a
                      // host asking meanwhile (for a second window, or for
                      // a new dock before it removes the old view) gets one
                      // that is not attached, made for it when none is.
                      AM_VST3_ViewSeam* free = nullptr;
                      forEachView(
                          [&free](AM_VST3_ViewSeam& candidate)
                          {
                              if (!free && !candidate.isInHostWindow())
                                  free = &candidate;
                          });
                      if (!free)
                      {
                          AM_VST3_ViewSeam* made =
                              factory ? factory(this, kEditorWidth, kEditorHeight) : nullptr;
                          if (!made)
                              return nullptr;
                          // Its first reference is the host's.
                          besideViews.push_back(made);
                          return made->getPlugView();
                      }
                      IPlugView* plugView = free->getPlugView();
                      plugView->addRef();
                      return plugView;
                  });
}
