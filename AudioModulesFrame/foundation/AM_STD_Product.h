// Names of the product that the foundation needs before any instance exists.
#pragma once

namespace AM_STD
{

// The data folder beside the library; the log file takes its stem.
inline constexpr const char* kDataFolderName = "QuintarXR.data";

} // namespace AM_STD
