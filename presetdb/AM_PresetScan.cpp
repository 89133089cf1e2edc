// The preset scan that fills main.presets and main.tagMap from the preset
// files below the root folders, on the scan thread.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace AM_Presets
{

bool Database::Impl::scanLibrary(int32_t, bool, bool, bool)
{
    std::lock_guard<std::mutex> hold(folderMutex);
    scanning.store(true, std::memory_order_release);
    scanProgress.store(0.0f, std::memory_order_release);
    // The walk over the root folders and the metadata pass fill in here; the
    // frame below ends every scan the same way.
    try
    {
        AM_Sqlite::execute(db, "UPDATE main.globals SET tagCreate = (SELECT creation FROM "
                               "tagsDB.tagGlobals);");
        countChange();
        scanProgress.store(100.0f, std::memory_order_release);
        setState(Ready);
        AM_Sqlite::execute(db, "UPDATE main.globals SET scan=0;");
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
        return markScanInterrupted();
    }
    scanning.store(false, std::memory_order_release);
    return true;
}

} // namespace AM_Presets
