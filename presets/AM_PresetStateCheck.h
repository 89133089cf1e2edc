// The checks a host state must pass before any of it is applied, and the
// "#pgm=" program line that the plug-in adapters put in front of it.
//
// A host hands back what the adapters wrote: an optional "#pgm=" line, the
// state text, its terminating zero with padding or its binary section. A
// state that is cut short (no terminating zero, or no binary section where
// the text needs one), has foreign bytes after its end, belongs to another
// product, names no module of this patch or carries a binary section that
// does not decode is refused as a whole, so a bad chunk never leaves the
// instance half loaded. A preset file is read the same way, except that a
// text written by hand may end with the file instead of a zero; one with the
// header lines of the writer, which always ends its text with a zero, may
// not.
//
// Thread: any but audio; the check only reads the patch's module directory.
#pragma once

#include "AudioModulesFrame/framework/AM_ParaManStateCodec.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class AM_ParaMan;

namespace AM_Presets
{

// Why a host state (origin host) or the bytes of a preset file (origin
// file) were refused; empty when they are sound. A host's state carries its
// terminating zero; a file's hand-written text may run to the end of its
// bytes.
std::string checkHostState(AM_ParaMan& manager, const char* bytes, size_t size,
                           AM_StateOrigin origin);

// The longest "#pgm=" line readers take, without its line feed.
constexpr size_t kProgramLineBytes = 255;

// "#pgm=" and name, each byte that the state text reader would take for a
// line end, a comment, a script or the text's end (control characters,
// "\", "$", "/", "<" and DEL) written as "\x" and two hex digits, so that
// any name comes back unchanged. Whole characters are dropped from the end
// until the line fits maxBytes (at least the five of "#pgm=").
std::string programLine(std::string_view name, size_t maxBytes);

// Where the state text begins: after a leading "#pgm=" line and its line
// feed, 0 without such a line; npos when the line has no end. The metadata
// block is looked for from there, so that no program name can be read as
// metadata.
size_t stateTextStart(std::string_view bytes);

// The name of a leading "#pgm=" line (up to its line feed, at most
// kProgramLineBytes bytes, never past size) with its escapes resolved; a
// backslash not followed by "x" and two hex digits is kept, as lines
// written before names were escaped have it. Nothing when the bytes do not
// begin with "#pgm=".
std::optional<std::string> readProgramLine(const char* bytes, size_t size);

} // namespace AM_Presets
