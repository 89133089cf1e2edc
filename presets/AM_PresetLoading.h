// The preset formats' loading side of a product's audio manager, installed
// in one step by every product that loads presets.
#pragma once

class AM_AudioMan;

namespace AM_Presets
{

// Thread: the engaging thread (the product's postSetup, before engage loads
// the instance data and the initial state). Installs the state codec with
// the preset reader in the manager's parameter manager, and the NKS reader
// through which loadPreset reads ".nksf" and ".nksfx" files.
void installPresetLoading(AM_AudioMan& audioMan);

} // namespace AM_Presets
