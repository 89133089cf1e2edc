// Soundset unpack and pack on worker threads: dropped archives are
// extracted into folders beside them, and dropped folders, once verified,
// are written into ".vexo-soundset" archives beside them. An output that
// exists already is replaced (it goes to the trash) or skipped, as the user
// answers once per operation.
//
// Thread: the job's worker, except the thread starters (UI).
#pragma once

#include "soundsets/AM_ArchiveThreads.h"
#include "soundsets/AM_SoundsetVerify.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace AM_FileArchive
{

// (source, target) of one dropped path.
using WorkItem = std::pair<boost::filesystem::path, boost::filesystem::path>;

// The folder an archive unpacks into: a zip file's path without its last two
// extensions ("D/Alpha.beta.zip" gives "D/Alpha"), a soundset or locale
// archive's without its own ("D/Pads 1.2.vexo-soundset" gives "D/Pads 1.2",
// the folder it was packed from). What is left of a name that begins with
// "." is kept: "D/.a.zip" gives "D/.a", and "D/.zip" stays "D/.zip", which
// names no folder to unpack into.
boost::filesystem::path unpackTarget(const boost::filesystem::path& archive);

// Thread: worker. Asks, on the user-interface thread, what to do with an
// existing output and stores the answer in the context (3 "Replace", 1 any
// other answer; 1 as well when the editor is gone).
void askUnpackConflict(PackThreadContext& context, const boost::filesystem::path& existing);
void askPackConflict(PackThreadContext& context, const boost::filesystem::path& existing);

void unpackSoundset(const std::vector<WorkItem>& items, Progress& progress,
                    PackThreadContext& context);
void unpackThreadMain(const std::vector<boost::filesystem::path>& paths, Progress& progress,
                      PackThreadContext& context);
// Thread: UI. std::system_error when the thread cannot be started.
std::thread startUnpackThread(std::vector<boost::filesystem::path> paths,
                              std::shared_ptr<Progress> progress,
                              std::shared_ptr<PackThreadContext> context);

void packSoundset(uint32_t kind, const std::vector<WorkItem>& items, Progress& progress,
                  PackThreadContext& context);
void packFolders(uint32_t kind, const std::vector<boost::filesystem::path>& folders,
                 Progress& progress, PackThreadContext& context);
// Verifies the folders and, when all pass and the context is not for
// verifying only, packs them.
void packThreadMain(uint32_t kind, const std::vector<boost::filesystem::path>& folders,
                    Progress& progress, VerifyThreadContext& context);
// Thread: UI. Packs into ".vexo-soundset" archives.
std::thread startPackThread(std::vector<boost::filesystem::path> folders,
                            std::shared_ptr<Progress> progress,
                            std::shared_ptr<VerifyThreadContext> context);

// The pack writer flushes once it holds more views than this.
constexpr size_t kPackFlushViews = 99;

} // namespace AM_FileArchive
