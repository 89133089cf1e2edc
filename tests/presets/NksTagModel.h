// A small tag model for the NKS mapping and converter tests: two category
// groups, "Features" (with "Mono") and "Character", each with alternative
// names.
#pragma once

#include "presets/AM_TagModel.h"

namespace nks_test
{

inline AM_Tags::Description tagModel()
{
    AM_Tags::Description tags;
    tags.groups = {
        {"Bass", {"Basses"}, {{"Sub", {"SubBass"}}, {"Synth Bass", {}}}},
        {"Pad", {}, {{"Warm", {}}, {"", {}}}},
        {"Features", {}, {{"Mono", {"Monophonic"}}, {"Poly", {}}}},
        {"Character", {}, {{"Bright", {"Shiny"}}, {"Dark", {}}}},
    };
    return tags;
}

} // namespace nks_test
