// The install's update of the preset database, and the link over a real
// preset database.
#include "soundsets/AM_SoundsetDatabase.h"

#include "presetdb/AM_PresetDatabaseImpl.h"

namespace AM_FileArchive
{

// Passes the install's calls on to the preset database's implementation and builds the step that
// hands over the written preset files. The link shares ownership of the database and uses it
// without a null check, so it needs a real one.
LinkedPresetDatabase::LinkedPresetDatabase(std::shared_ptr<AM_Presets::Database> database)
    : linked(std::move(database))
{
}

uint32_t LinkedPresetDatabase::updateState() const
{
    return static_cast<uint32_t>(linked->impl().state());
}

void LinkedPresetDatabase::execute(const std::string& statement)
{
    linked->impl().write(statement);
}

void LinkedPresetDatabase::publishUpdateState(uint32_t state)
{
    // The state is stored first, so that publishState runs with the new value in place.
    linked->impl().setState(static_cast<int32_t>(state));
    linked->impl().publishState();
}

void LinkedPresetDatabase::rebuildFolderCache()
{
    linked->impl().rebuildFolderCache();
}

void LinkedPresetDatabase::applyFileChanges(const std::vector<boost::filesystem::path>& replaced,
                                            const std::vector<boost::filesystem::path>& added,
                                            const std::function<void(int32_t, int32_t)>& progress)
{
    linked->impl().applyFileChanges(replaced, added, progress);
}

InstallCompletion makeDatabaseUpdate(std::shared_ptr<PresetDatabaseLink> database)
{
    // The closure owns a share of the link and keeps it alive until the completion is destroyed.
    return [database = std::move(database)](InstallThreadContext& context, Progress& progress)
    {
        if (!database || (context.replacedPresetFiles.empty() && context.newPresetFiles.empty()))
            return;
        progress.setMessage("scanning");
        // The callback holds progress by reference, so it may be called only while this call runs.
        // Index 2 of 8 gives 25 percent; a total of 0 gives 100 and avoids the division.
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
