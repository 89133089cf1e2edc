// Value formatters: the short texts an editor shows for parameter values
// (frequencies, times, ratios, mixes, levels, switches), each a named object
// found by name in the list that the editor registers.
//
// Thread: user interface. Formatters keep no state between calls.
#pragma once

#include "AudioModulesFrame/framework/AM_Object.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class AM_ViewManBase;

// The size of the value-text field of the editor's parameter records: 38
// characters and the zero.
constexpr size_t kValueTextBytes = 39;

// The generic formatter and the base of the others.
class AM_ValueToStringObject : public AM_Tree
{
public:
    static constexpr int kNameBytes = 32;

    // A null name keeps "noSetATValueToStringObject"; longer names are cut to
    // 31 characters.
    explicit AM_ValueToStringObject(const char* formatterName = nullptr);
    ~AM_ValueToStringObject() override = default;

    const char* getName() const override { return name; }
    // The first formatter named exactly `wanted` in pre-order over this
    // node, its children and its later siblings; null when none is, and for
    // names of 32 or more characters.
    virtual AM_ValueToStringObject* findValueToString(const char* wanted);
    // Every formatter answers yes.
    virtual bool isValueToString() const { return true; }
    // Writes the text for *value into text (textBytes bytes, cut to fit).
    // The context is the editor's view manager (may be null), info the
    // parameter's descriptor; with a null descriptor nothing is written.
    // Allocates nothing.
    virtual void valueToString(AM_ViewManBase* context, const ParamInfo* info, const float* value,
                               char* text, size_t textBytes);

private:
    char name[kNameBytes] = {};
};

// The formatters that write a number with a unit, a mix or a balance, and
// the empty one; every one of them leaves types it does not cover to the
// generic rules.
enum class AM_ValueUnit
{
    Ratio,   // "ratio"
    Hertz,   // "hertz"
    Msec,    // "msec"
    Percent, // "percent"
    Mix,     // "mix": two parts of 100
    Balance, // "balance": left and right levels around 50
    Decibel, // "dbval"
    Ips,     // "ips": inches per second
    Empty,   // "empty": the empty text for every type
};

template <AM_ValueUnit Unit>
class AM_UnitValueToStringObject : public AM_ValueToStringObject
{
public:
    using AM_ValueToStringObject::AM_ValueToStringObject;
    void valueToString(AM_ViewManBase* context, const ParamInfo* info, const float* value,
                       char* text, size_t textBytes) override;
};

using AM_RatioValueToStringObject = AM_UnitValueToStringObject<AM_ValueUnit::Ratio>;
using AM_HertzValueToStringObject = AM_UnitValueToStringObject<AM_ValueUnit::Hertz>;
using AM_MsecValueToStringObject = AM_UnitValueToStringObject<AM_ValueUnit::Msec>;
using AM_PercentValueToStringObject = AM_UnitValueToStringObject<AM_ValueUnit::Percent>;
using AM_MixValueToStringObject = AM_UnitValueToStringObject<AM_ValueUnit::Mix>;
using AM_BalanceValueToStringObject = AM_UnitValueToStringObject<AM_ValueUnit::Balance>;
using AM_DBValueToStringObject = AM_UnitValueToStringObject<AM_ValueUnit::Decibel>;
using AM_IpsValueToStringObject = AM_UnitValueToStringObject<AM_ValueUnit::Ips>;
using AM_EmptyValueToStringObject = AM_UnitValueToStringObject<AM_ValueUnit::Empty>;

// A switch: the off text for 0 or less, the on text above. The labels are
// constant texts without "%".
class AM_BtnValueToStringObject : public AM_ValueToStringObject
{
public:
    AM_BtnValueToStringObject(const char* formatterName, const char* offLabel, const char* onLabel);
    void valueToString(AM_ViewManBase* context, const ParamInfo* info, const float* value,
                       char* text, size_t textBytes) override;

private:
    const char* offText;
    const char* onText;
};

// The list of formatters of the process, looked up by name. The GUI core's
// controls registrar keeps one; every editor registers its set into it, and
// the sets of later editors are refused name by name.
class AM_ValueToStringList
{
public:
    // Formatters that join the list are registered in `host` (may be null).
    explicit AM_ValueToStringList(AM_ObjectHost* host);
    ~AM_ValueToStringList();
    AM_ValueToStringList(const AM_ValueToStringList&) = delete;
    AM_ValueToStringList& operator=(const AM_ValueToStringList&) = delete;

    // Appends the formatter unless its name is taken; a taken name logs
    // "warning: ValueToStringObject already registered (call will be
    // ignored. This might be ok, if multiple ui instances are initialized)"
    // and the refused formatter is deleted. Returns whether it joined.
    bool registerValueToString(std::unique_ptr<AM_ValueToStringObject> formatter);
    // Creates and registers the thirteen standard formatters, "generic"
    // first.
    void registerStandardFormatters();
    // The formatter of that name, or null.
    AM_ValueToStringObject* find(const char* formatterName) const;
    // What a control without a formatter takes: "generic", or null after the
    // log line "WARNING: NO SUCH VALUE TO STRING OBJECT KNOWN: %s".
    AM_ValueToStringObject* findDefault() const;
    AM_ValueToStringObject* getHead() const { return head; }

private:
    AM_ValueToStringObject* head = nullptr; // owns its later siblings
    AM_ObjectHost* host;
};
