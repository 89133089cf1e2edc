// Writes a premultiplied BGRA buffer as a PNG picture for test screenshots.
#pragma once

#include <cstdint>
#include <string>

namespace qxr_test
{

// Un-premultiplies the pixels into straight RGBA and writes them with
// libpng; creates the folder. Returns false (and writes nothing) on failure.
bool writePng(const std::string& path, const uint8_t* bgra, int width, int height);

} // namespace qxr_test
