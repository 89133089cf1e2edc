// The process-wide cache of decoded skin images, shared by every bitmap
// graphic of every editor: one pixel map per (file path, file name, display
// gamma) with a use count, the newest entry first. The gamma belongs to the
// key because the pixels are decoded for it: an editor that reloads for a
// new Graphics Gamma must not take back another editor's map of the old one. The image-loading lock
// guards it and is held for the whole of a load.
//
// Thread: any, with the lock held (lock()).
#pragma once

#include "AM_View/AM_PngReader.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"

#include <cstdint>
#include <memory>
#include <string>

namespace AM_PixelMapCache
{
// The image-loading lock.
AM_STD::Mutex& lock();

// The map of the file decoded for the gamma, with its use count raised, or
// null. Lock held.
const AM_PixelMap* acquire(const std::string& path, const std::string& fileName, float screenGamma);
// Adds a new entry (use count 1) at the head; a key already cached is
// logged ("ALERT! addToPixMapCache already has %s %s") and added all the
// same. Lock held.
const AM_PixelMap* insert(const std::string& path, const std::string& fileName, float screenGamma,
                          std::unique_ptr<AM_PixelMap> map);
// Lowers the use count of the entry holding the map; at zero the entry and
// the map are freed. A map the cache does not hold is ignored. Lock held.
void release(const AM_PixelMap* map);

// Entries, and the use counts of a file's entries summed over their gammas
// (0 when absent), for diagnostics. Lock held.
int entryCount();
uint32_t useCount(const std::string& path, const std::string& fileName);
} // namespace AM_PixelMapCache
