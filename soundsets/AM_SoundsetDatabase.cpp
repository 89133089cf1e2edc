// The install's update of the preset database.
#include "soundsets/AM_SoundsetDatabase.h"

namespace AM_FileArchive
{

InstallCompletion makeDatabaseUpdate(std::shared_ptr<PresetDatabaseLink> database)
{
    return [database = std::move(database)](InstallThreadContext& context, Progress& progress)
    {
        if (!database || (context.replacedPresetFiles.empty() && context.newPresetFiles.empty()))
            return;
        progress.setMessage("scanning");
        database->applyFileChanges(context.replacedPresetFiles, context.newPresetFiles,
                                   [&progress](int32_t total, int32_t index)
                                   {
                                       progress.setProgress(
                                           total > 0 ? 100.0f * static_cast<float>(index) /
                                                           static_cast<float>(total)
                                                     : 100.0f);
                                   });
    };
}

} // namespace AM_FileArchive
