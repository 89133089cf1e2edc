// The parameter objects of the VST3 controller side: the record a host sees
// with its normalized value and display precision, and VexoParameter, which
// carries one engine descriptor's range and converts between the host's
// normalized values, the engine's plain values and text.
//
// Thread: the host's user-interface thread.
#pragma once

#include "AM_VST3/abi/AM_VST3_Types.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <string>

namespace Steinberg
{
namespace Vst
{

class Parameter
{
public:
    Parameter() = default;
    virtual ~Parameter() = default;

    const ParameterInfo& getInfo() const { return info; }
    ParameterInfo& getInfo() { return info; }
    void setUnitID(UnitID id) { info.unitId = id; }
    UnitID getUnitID() const { return info.unitId; }
    ParamValue getNormalized() const { return valueNormalized; }
    // Clamps to 0..1; true when the value changed.
    virtual bool setNormalized(ParamValue value);
    // The plain value as text; the base formats the normalized value.
    virtual std::string toString(ParamValue valueNormalized) const;
    // False when the text holds no number.
    virtual bool fromString(const char* text, ParamValue& valueNormalized) const;
    virtual ParamValue toPlain(ParamValue valueNormalized) const { return valueNormalized; }
    virtual ParamValue toNormalized(ParamValue plainValue) const { return plainValue; }
    int32 getPrecision() const { return precision; }
    void setPrecision(int32 digits) { precision = digits; }
    bool canAutomate() const { return (info.flags & ParameterInfo::kCanAutomate) != 0; }

protected:
    ParameterInfo info{};
    ParamValue valueNormalized = 0.0;
    int32 precision = 4;
};

} // namespace Vst
} // namespace Steinberg

class VexoParameter : public Steinberg::Vst::Parameter
{
public:
    static constexpr Steinberg::Vst::ParamID kUnpublishedBase = 100000;
    static constexpr int32_t kTitleChars = 60;
    static constexpr int32_t kShortTitleChars = 32;

    // The record of a descriptor: identifier, titles, step count, flags,
    // unit (module + 1) and default, as the host sees them.
    explicit VexoParameter(const ParamInfo& descriptor);

    // min + (max - min) x v (min when max = min); for integer parameters
    // rounded half up. Both conversions work in double precision, so that
    // a value converted to normalized and back is the value it was.
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
    // clamp((p - min) / (max - min), 0, 1); 0 when max = min.
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;
    // toPlain (v) as "%.2f", at most 32 characters.
    std::string toString(Steinberg::Vst::ParamValue valueNormalized) const override;

    const ParamInfo& getDescriptor() const { return descriptor; }

    // Thread: any. toNormalized of a descriptor's plain value.
    static Steinberg::Vst::ParamValue normalizedOf(const ParamInfo& descriptor,
                                                   Steinberg::Vst::ParamValue plainValue);
    // Thread: any. The engine value of a host's normalized value v:
    // min + (max - min) x v (min when max = min), not rounded.
    static float plainFor(const ParamInfo& descriptor, Steinberg::Vst::ParamValue valueNormalized);

    // Thread: any. A normalized value as a 7-bit MIDI value: v x 127 rounded
    // half up, limited to 0..127 (NaN is 0).
    static int32_t toSevenBit(Steinberg::Vst::ParamValue value);

private:
    ParamInfo descriptor;
};
