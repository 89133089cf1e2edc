// The skin's font objects: the name from the file and the default glyph map.
#include "AM_View/AM_Font.h"

#include <filesystem>

AM_Font::AM_Font(std::string fontPath)
    : AM_GuiObject(nullptr), path(std::move(fontPath)),
      fileName(std::filesystem::path(path).stem().string())
{
    setName(fileName);
    for (int code = kFirstMappedCode; code < kGlyphMapEntries; ++code)
        glyphMap[code] = static_cast<uint16_t>(code - kFirstMappedCode);
}

AM_Font::~AM_Font()
{
    if (rendererRelease)
        rendererRelease(this);
}
