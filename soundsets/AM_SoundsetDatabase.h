// What the soundset code needs of the preset database, as a narrow seam: the
// database side implements it, and an install hands the preset files it
// wrote to it. Until the preset database is linked in, nothing implements
// it and an install updates no index.
#pragma once

#include "soundsets/AM_SoundsetInstall.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace AM_FileArchive
{

class PresetDatabaseLink
{
public:
    virtual ~PresetDatabaseLink() = default;

    // Thread: the install worker. Rescans the replaced preset files and
    // scans the new ones as one batch; progress gets (total, index) of the
    // files processed so far.
    virtual void applyFileChanges(const std::vector<boost::filesystem::path>& replaced,
                                  const std::vector<boost::filesystem::path>& added,
                                  const std::function<void(int32_t, int32_t)>& progress) = 0;
};

// The completion an install runs on its worker: when the database exists
// and the install replaced or added preset files, "scanning" is shown and
// the files go to applyFileChanges, whose progress drives the percentage.
InstallCompletion makeDatabaseUpdate(std::shared_ptr<PresetDatabaseLink> database);

} // namespace AM_FileArchive
