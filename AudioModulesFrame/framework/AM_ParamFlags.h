// The bits of a parameter descriptor's flags word and options word, and of a
// modulation source entry's flags, by name: the one definition that the
// module tables, the parameter manager, the preset formats, the adapters and
// the editor read. The values are those stored presets, published tables and
// the editor already agree on, so they never move; a bit means one thing on
// every parameter except where a comment says otherwise.
#pragma once

#include <cstdint>

// The flags word of a ParamInfo.
namespace AM_ParamFlag
{
// The editor steps the value finely (wheel and drag tables).
constexpr uint32_t kContinuous = 0x1;
// Changes run through the parameter manager's ramp.
constexpr uint32_t kSmoothed = 0x2;
// Published to the host and automatable.
constexpr uint32_t kPublished = 0x4;
// MIDI-learnable, and a target that metaparameters can modulate.
constexpr uint32_t kLearnable = 0x8;
// A modulation-source selector: the value indexes the source list, so the
// type must be an integer.
constexpr uint32_t kModSource = 0x10;
// A change is announced to the owning module (AM_Msg::kProcessChanged),
// because the module may then run another process function.
constexpr uint32_t kAnnounce = 0x20;
// A modulation parameter (the editor offers modulation on it).
constexpr uint32_t kModulation = 0x40;
// A change reaches the module's setParameter even when the value has
// storage of its own.
constexpr uint32_t kAlwaysSet = 0x80;
// Hidden: not offered, not stored in presets, left alone by randomising.
constexpr uint32_t kHidden = 0x100;
// The range wraps round: smoothing takes the shorter way.
constexpr uint32_t kWraps = 0x200;
// Not stored in presets nor read from module presets; left alone by
// randomising.
constexpr uint32_t kNotStored = 0x400;
// Locked: kept when a preset or program snapshot is applied, and left alone
// by randomising.
constexpr uint32_t kLocked = 0x800;
// Carried by the InterCom input row; nothing in this product reads it.
constexpr uint32_t kReserved12 = 0x1000;
// The preset-name parameter: setting it changes other parameters.
constexpr uint32_t kPresetName = 0x2000;
// The value is stored as the text of its named value.
constexpr uint32_t kHasValueTexts = 0x4000;
// Belongs to the instance, not the sound: not stored while "Do Not Save
// Instance" is on, kept by program snapshots.
constexpr uint32_t kInstanceSpecific = 0x8000;
// On a selector, bits 16 to 19 name the category of its default source (see
// sourceCategory); category kMaskedCategory makes the source mask apply.
constexpr uint32_t kSourceCategoryShift = 16;
constexpr uint32_t kSourceCategoryMask = 0xF0000;
constexpr uint32_t kMaskedCategory = 14;
constexpr uint32_t sourceCategory(uint32_t category)
{
    return category << kSourceCategoryShift;
}
// On a parameter that is no selector, bit 16 marks a modulation-matrix slot
// whose following parameters travel with it.
constexpr uint32_t kMatrixSlot = 0x10000;
// Bit 17 marks the other kind of matrix slot with followers; the editor
// treats both alike.
constexpr uint32_t kMatrixSlotAlt = 0x20000;
// Selector rules; the source entries carry the same bits (AM_ModSourceFlag):
// the default is the preferred entry of the reduced list,
constexpr uint32_t kPreferredSource = 0x100000;
// the value indexes the reduced (second) source list,
constexpr uint32_t kReducedSources = 0x400000;
// the default is the first default source.
constexpr uint32_t kDefaultSource = 0x800000;
// Hidden from MIDI learn by the audio manager.
constexpr uint32_t kNotLearnable = 0x1000000;
// Transient mark of the state writer: a data block was written and its chunk
// is still to come (cleared again by the state writer and the scripts).
constexpr uint32_t kChunkPending = 0x4000000;
// A data block of bytes: its byte order is kept.
constexpr uint32_t kByteBlock = 0x8000000;
// Internal: left out of the editor's parameter menus and refreshes.
constexpr uint32_t kInternal = 0x10000000;
// An editor drag on the parameter is the host's gesture only: no undo record.
constexpr uint32_t kNoDragUndo = 0x20000000;
// An editor drag on the parameter records the whole preset state once.
constexpr uint32_t kDragRecordsState = 0x40000000;
// The editor sends an unchanged value again (a re-triggering command), so
// its controls never tick it as the current entry; the audio manager passes
// such a set on although the value is unchanged.
constexpr uint32_t kResendsUnchanged = 0x80000000u;

// The usual row of a continuous control that the host automates and MIDI
// learns, its changes ramped.
constexpr uint32_t kSmoothControl = kContinuous | kSmoothed | kPublished | kLearnable;
// Never stored in presets.
constexpr uint32_t kNeverStored = kHidden | kNotStored;
} // namespace AM_ParamFlag

// The options word (displayFlags) of a ParamInfo.
namespace AM_ParamOption
{
// A module preset leaves the parameter alone.
constexpr uint32_t kNotInModulePresets = 0x2;
// A selector's range also reaches the module's own sources.
constexpr uint32_t kOwnSources = 0x8;
// Scripts may not write the parameter.
constexpr uint32_t kNoScriptWrite = 0x10;
} // namespace AM_ParamOption

// The flags word of a modulation source entry (AM_ModSourceInfo).
namespace AM_ModSourceFlag
{
// Counted in the process context's two source mask words.
constexpr uint32_t kInContextMask = 0x1;
// Offered by the selectors whose category is AM_ParamFlag::kMaskedCategory.
constexpr uint32_t kMaskable = 0x2;
// Bits 16 to 19: the source's category, which selectors of that category
// take as their default.
constexpr uint32_t category(uint32_t number)
{
    return AM_ParamFlag::sourceCategory(number);
}
// The rule bits that selectors read, on the sources they pick.
constexpr uint32_t kPreferred = AM_ParamFlag::kPreferredSource;
constexpr uint32_t kReduced = AM_ParamFlag::kReducedSources;
constexpr uint32_t kDefault = AM_ParamFlag::kDefaultSource;
} // namespace AM_ModSourceFlag
