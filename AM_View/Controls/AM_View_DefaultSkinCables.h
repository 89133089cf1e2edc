// The patch cables of the default skin: a patch bay over the panels, shown
// and hidden by the "Patch" button beside them. The bay holds a jack for
// every source the patch's routing inputs can take, grouped by the module
// that makes it, and a socket for every routing input, grouped by the
// module it feeds, each socket beside a menu of the same input. A cable
// from a jack to a socket sets the input's source selector; a menu choice
// shows the cable. The first socket keeps the chains and colours of all
// cables in the oscillator module's "WSeq" and "Cmap" texts, so a preset
// restores them.
//
// Thread: user interface.
#pragma once

#include <string>
#include <vector>

class AM_View_Interface;
struct ParamInfo;

namespace AM_View_DefaultSkin
{

// The names the other sections and the tests find the bay by.
constexpr const char* kPatchBayName = "Patch Bay";
constexpr const char* kPatchButtonName = "Patch";
// The module and the texts of the boss.
constexpr const char* kWireModule = "PhsIV";
constexpr const char* kWireSequenceName = "WSeq";
constexpr const char* kWireColourMapName = "Cmap";

// Whether a parameter routes a source into a module: a shown integer
// selector of more than ten values whose lowest one is named "none".
bool isRoutingInput(AM_View_Interface& provider, const ParamInfo& parameter);

// The control names of a routing input's socket and bay menu, and of the
// jack of a source.
std::string socketName(const char* module, const char* parameter);
std::string jackName(const char* source);

// The sources that get a jack, in the order of the bay: those of the bay's
// groups that some routing input names.
std::vector<std::string> patchSources(AM_View_Interface& provider);

// The bay (under the root, hidden until its button shows it) and the button
// (under "MainPane", right of the panels), with the cable colours.
std::string writeCables(AM_View_Interface& provider);

} // namespace AM_View_DefaultSkin
