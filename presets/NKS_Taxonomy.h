// The NKS taxonomy: the words an NKS host understands as the "types" (type
// and sub-type pairs) and "modes" of a sound, in the NKS 1.0 and 1.5
// vocabularies for instruments and effects, and the checks of a word
// against the vocabulary that a tag model's NKS kind and version select.
//
// The lists are data of an outside standard, kept row by row as the NKS
// hosts expect them, including their irregularities (NKS 1.0 instruments
// have no row for "Brass" alone, "koto" is lower case, "Saxophone" occurs
// twice, NKS 1.0 effects have the type "Specialized Resample", "Plates" and
// "Tuner").
//
// Thread: any. The lists are built once, on first use, and never change.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// A type with its sub-type; an empty sub-type stands for the type alone.
struct NKS_TypeRow
{
    std::string_view type;
    std::string_view subType;
};

std::span<const std::string_view> NKS_InstrumentModes10(); // 19 rows
std::span<const std::string_view> NKS_EffectModes10();     // 13 rows
std::span<const std::string_view> NKS_InstrumentModes15(); // 44 rows
std::span<const std::string_view> NKS_EffectModes15();     // 13 rows
std::span<const NKS_TypeRow> NKS_InstrumentTypes10();      // 182 rows
std::span<const NKS_TypeRow> NKS_EffectTypes10();          // 130 rows
std::span<const NKS_TypeRow> NKS_InstrumentTypes15();      // 222 rows
std::span<const NKS_TypeRow> NKS_EffectTypes15();          // 129 rows

// The lists of an NKS kind (0 instrument, any other value effect) and
// version (0 NKS 1.0, 1 NKS 1.5; the tag model's AM_Tags::Description
// constants); empty for any other version.
std::span<const std::string_view> NKS_modesFor(int32_t kind, int32_t version);
std::span<const NKS_TypeRow> NKS_typesFor(int32_t kind, int32_t version);

// True when name is not empty and equals a row of the selected modes list
// byte for byte (case-sensitive).
bool NKS_isKnownType(std::string_view name, int32_t kind, int32_t version);
// True when a row of the selected types list has exactly this type and
// sub-type; an empty sub-type matches only a row of the type alone.
bool NKS_isKnownTypePair(std::string_view type, std::string_view subType, int32_t kind,
                         int32_t version);
