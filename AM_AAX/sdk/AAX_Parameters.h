// Parameters of our own AAX layer: the string type, taper delegates (value
// to normalized and back), display delegates (value to text), typed
// parameters, the parameter manager that owns them and the packet
// dispatcher that ties a parameter to a data-in port of the algorithm.
//
// Thread: parameters are created on the host's main thread; values are read
// and written from any host thread (each value is one atomic word).
#pragma once

#include "AM_AAX/sdk/AAX_Defs.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class AAX_CString
{
public:
    AAX_CString() = default;
    AAX_CString(const char* text) : text(text ? text : "") {}
    const char* Get() const { return text.c_str(); }
    void Set(const char* newText) { text = newText ? newText : ""; }
    uint32_t Length() const { return static_cast<uint32_t>(text.size()); }
    bool operator==(const char* other) const { return other && text == other; }
    bool operator==(const AAX_CString& other) const { return text == other.text; }

private:
    std::string text;
};

template <typename T>
class AAX_ITaperDelegate
{
public:
    virtual ~AAX_ITaperDelegate() = default;
    virtual AAX_ITaperDelegate* Clone() const = 0;
    virtual T GetMinimumValue() const = 0;
    virtual T GetMaximumValue() const = 0;
    virtual T ConstrainRealValue(T value) const = 0;
    // normalized is clamped to 0..1 first.
    virtual T NormalizedToReal(double normalized) const = 0;
    virtual double RealToNormalized(T value) const = 0;
};

template <typename T>
class AAX_IDisplayDelegate
{
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual AAX_IDisplayDelegate* Clone() const = 0;
    virtual bool ValueToString(T value, AAX_CString* text) const = 0;
};

inline double AAX_clampNormalized(double normalized)
{
    if (!(normalized >= 0.0))
        return 0.0;
    return normalized > 1.0 ? 1.0 : normalized;
}

template <typename T>
class AAX_CBinaryTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
    AAX_ITaperDelegate<T>* Clone() const override { return new AAX_CBinaryTaperDelegate(*this); }
    T GetMinimumValue() const override { return T(false); }
    T GetMaximumValue() const override { return T(true); }
    T ConstrainRealValue(T value) const override { return value; }
    T NormalizedToReal(double normalized) const override
    {
        return T(AAX_clampNormalized(normalized) >= 0.5);
    }
    double RealToNormalized(T value) const override { return value ? 1.0 : 0.0; }
};

template <typename T>
class AAX_CLinearTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
    AAX_CLinearTaperDelegate(T minValue, T maxValue) : minValue(minValue), maxValue(maxValue) {}
    AAX_ITaperDelegate<T>* Clone() const override { return new AAX_CLinearTaperDelegate(*this); }
    T GetMinimumValue() const override { return minValue; }
    T GetMaximumValue() const override { return maxValue; }
    T ConstrainRealValue(T value) const override
    {
        const T low = minValue < maxValue ? minValue : maxValue;
        const T high = minValue < maxValue ? maxValue : minValue;
        return value < low ? low : (value > high ? high : value);
    }
    T NormalizedToReal(double normalized) const override
    {
        const double real =
            AAX_clampNormalized(normalized) * (double(maxValue) - double(minValue)) +
            double(minValue);
        if constexpr (std::is_integral_v<T>)
            return ConstrainRealValue(static_cast<T>(std::floor(real + 0.5)));
        else
            return ConstrainRealValue(static_cast<T>(real));
    }
    double RealToNormalized(T value) const override
    {
        const double range = double(maxValue) - double(minValue);
        if (range == 0.0)
            return 0.0;
        return AAX_clampNormalized((double(ConstrainRealValue(value)) - double(minValue)) / range);
    }

private:
    T minValue;
    T maxValue;
};

template <typename T>
class AAX_CBinaryDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CBinaryDisplayDelegate(const char* falseText, const char* trueText)
        : falseText(falseText), trueText(trueText)
    {
    }
    AAX_IDisplayDelegate<T>* Clone() const override
    {
        return new AAX_CBinaryDisplayDelegate(*this);
    }
    bool ValueToString(T value, AAX_CString* text) const override
    {
        text->Set(value ? trueText.Get() : falseText.Get());
        return true;
    }

private:
    AAX_CString falseText;
    AAX_CString trueText;
};

template <typename T, int32_t Precision = 2>
class AAX_CNumberDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
    AAX_IDisplayDelegate<T>* Clone() const override
    {
        return new AAX_CNumberDisplayDelegate(*this);
    }
    bool ValueToString(T value, AAX_CString* text) const override
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(Precision),
                      static_cast<double>(value));
        text->Set(buffer);
        return true;
    }
};

class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;
    virtual const AAX_CString& Identifier() const = 0;
    virtual const AAX_CString& Name() const = 0;
    virtual bool Automatable() const = 0;
    virtual double GetNormalizedValue() const = 0;
    virtual void SetNormalizedValue(double normalized) = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    // Each getter and setter answers false when the parameter holds another
    // type; a setter constrains the value to the taper's range.
    virtual bool GetValueAsBool(bool* value) const = 0;
    virtual bool GetValueAsInt32(int32_t* value) const = 0;
    virtual bool GetValueAsFloat(float* value) const = 0;
    virtual bool SetValueWithBool(bool value) = 0;
    virtual bool SetValueWithInt32(int32_t value) = 0;
    virtual bool SetValueWithFloat(float value) = 0;
    virtual bool GetValueString(AAX_CString* text) const = 0;
    virtual uint32_t GetNumberOfSteps() const = 0;
    virtual void SetNumberOfSteps(uint32_t steps) = 0;
    virtual AAX_EParameterType GetType() const = 0;
    virtual void SetType(AAX_EParameterType type) = 0;
};

template <typename T>
class AAX_CParameter final : public AAX_IParameter
{
public:
    AAX_CParameter(const char* identifier, const char* name, T defaultValue,
                   const AAX_ITaperDelegate<T>& taper, const AAX_IDisplayDelegate<T>& display,
                   bool automatable)
        : identifier(identifier), name(name), taper(taper.Clone()), display(display.Clone()),
          defaultValue(taper.ConstrainRealValue(defaultValue)), value(this->defaultValue),
          automatable(automatable)
    {
    }

    const AAX_CString& Identifier() const override { return identifier; }
    const AAX_CString& Name() const override { return name; }
    bool Automatable() const override { return automatable; }
    double GetNormalizedValue() const override { return taper->RealToNormalized(value.load()); }
    void SetNormalizedValue(double normalized) override
    {
        value.store(taper->NormalizedToReal(normalized));
    }
    double GetNormalizedDefaultValue() const override
    {
        return taper->RealToNormalized(defaultValue);
    }
    bool GetValueAsBool(bool* out) const override { return get(out); }
    bool GetValueAsInt32(int32_t* out) const override { return get(out); }
    bool GetValueAsFloat(float* out) const override { return get(out); }
    bool SetValueWithBool(bool newValue) override { return set(newValue); }
    bool SetValueWithInt32(int32_t newValue) override { return set(newValue); }
    bool SetValueWithFloat(float newValue) override { return set(newValue); }
    bool GetValueString(AAX_CString* text) const override
    {
        return text && display->ValueToString(value.load(), text);
    }
    uint32_t GetNumberOfSteps() const override { return steps; }
    void SetNumberOfSteps(uint32_t newSteps) override { steps = newSteps; }
    AAX_EParameterType GetType() const override { return type; }
    void SetType(AAX_EParameterType newType) override { type = newType; }
    T GetValue() const { return value.load(); }

private:
    template <typename U>
    bool get(U* out) const
    {
        if constexpr (std::is_same_v<T, U>)
        {
            if (out)
                *out = value.load();
            return out != nullptr;
        }
        else
        {
            (void)out;
            return false;
        }
    }
    template <typename U>
    bool set(U newValue)
    {
        if constexpr (std::is_same_v<T, U>)
        {
            value.store(taper->ConstrainRealValue(newValue));
            return true;
        }
        else
        {
            (void)newValue;
            return false;
        }
    }

    AAX_CString identifier;
    AAX_CString name;
    std::unique_ptr<AAX_ITaperDelegate<T>> taper;
    std::unique_ptr<AAX_IDisplayDelegate<T>> display;
    T defaultValue;
    std::atomic<T> value;
    bool automatable;
    uint32_t steps = 0;
    AAX_EParameterType type = AAX_eParameterType_Continuous;
};

// Owns the parameters of one instance in the order they were added.
// Thread: the list is built on the host's main thread before processing
// and then only read.
class AAX_CParameterManager
{
public:
    // Takes ownership; a null parameter or a repeated identifier is refused
    // (and deleted).
    AAX_Result AddParameter(AAX_IParameter* parameter);
    AAX_IParameter* GetParameterByID(const char* identifier) const;
    AAX_IParameter* GetParameter(int32_t index) const;
    int32_t GetParameterIndex(const char* identifier) const;
    int32_t NumParameters() const { return static_cast<int32_t>(parameters.size()); }
    void RemoveAllParameters() { parameters.clear(); }

private:
    std::vector<std::unique_ptr<AAX_IParameter>> parameters;
};

// Which data-in port of the algorithm context a parameter's value is posted
// to.
class AAX_CPacketDispatcher
{
public:
    AAX_Result RegisterPacket(const char* parameterID, AAX_CFieldIndex field);
    // The field registered for the parameter, or -1.
    AAX_CFieldIndex GetPacketField(const char* parameterID) const;

private:
    struct Registration
    {
        AAX_CString parameterID;
        AAX_CFieldIndex field;
    };
    std::vector<Registration> registrations;
};
