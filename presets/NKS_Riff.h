// libgig's RIFF module as the NKS code includes it. The header lays out its
// file class by the POSIX macro of the build that made the library, which
// is 1 for the Debian library (it reads and writes through descriptors);
// every file that uses the RIFF classes includes them through here, so that
// its view of the classes matches the library's.
#pragma once

#ifndef POSIX
#define POSIX 1
#endif
#include <RIFF.h>
