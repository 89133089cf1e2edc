// Soundset verify: a soundset folder (or archive) is checked against the
// soundset rules for its layout, its configuration and its content, and one
// report of errors and notes is kept per checked path. After the worker has
// ended, every report is written beside its folder and the failed ones are
// opened for the user.
//
// Thread: verifySoundset runs on the pack worker; writing and opening the
// reports runs on the user-interface thread.
#pragma once

#include "soundsets/AM_ArchiveThreads.h"
#include "soundsets/AM_SoundsetConfig.h"

#include <boost/filesystem/path.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace AM_FileArchive
{

// The context of a pack, which verifies first.
class VerifyThreadContext : public PackThreadContext
{
public:
    // Thread: UI, after the worker was joined. Writes the reports.
    void finish() override { writeVerifyLogs(); }
    // Writes every report beside its checked path and, while the editor is
    // open, shows the ones with errors.
    void writeVerifyLogs();

    std::string makerName;
    std::string mainProductName;
    std::string subProductName; // the edition the product and module errors expect
    std::vector<VerifyReport> reports;
    uint32_t verifyOnly = 1; // 0: pack the folders when they pass
};

// The module short name of a module's preset folder, as the preset library
// knows it; the library installs the lookup once it exists. Without one no
// folder has a short name.
using ModuleShortNameLookup = std::function<std::optional<std::string>(const std::string&)>;
// Thread: set before workers run.
void setModuleShortNameLookup(ModuleShortNameLookup lookup);

// Checks every path and appends one report per path to the context; true
// when none of them has an error. Does not end the job.
bool verifySoundset(const std::vector<boost::filesystem::path>& paths, Progress& progress,
                    VerifyThreadContext& context);

// The file's path below its top folder and product folder, without the
// extension of its kind (".qxp", ".nksf", or ".nksf.ogg" of a preview):
// "Presets/QuintarXR/Bass/Deep.qxp" and its preview
// "NKS Previews/QuintarXR/Bass/Deep.nksf.ogg" both give "Bass/Deep". Dots
// in the name itself stay: "Pad 1.5.qxp" gives "Pad 1.5".
std::string contentKey(const boost::filesystem::path& file);

// The names (keys' last elements) that occur more than once, with their
// counts, in name order.
std::map<std::string, size_t>
findDuplicateNames(const std::vector<std::pair<std::string, std::string>>& namesAndKeys);

// The report as text: a header, the errors, then the notes under
// "manifest:", lines ended by CR LF.
std::string verifyReportText(const VerifyReport& report);
// Writes the report's text to an open stream.
void writeVerifyReport(const VerifyReport& report, std::FILE* stream);
// "<path without one trailing separator>.vexo-soundset-log.txt".
boost::filesystem::path verifyReportPath(const VerifyReport& report);

} // namespace AM_FileArchive
