// A font of the skin: one TrueType file of the fonts folder, a named object
// of the tree whose siblings are the other fonts of the process-wide font
// list. The drawing context loads the face from the path and may attach
// data of its own, which it frees through the release function.
//
// Thread: user interface.
#pragma once

#include "AudioModulesFrame/framework/AM_GuiObject.h"

#include <cstdint>
#include <string>

class AM_Font : public AM_GuiObject
{
public:
    using Release = void (*)(AM_Font* font);
    static constexpr int kGlyphMapEntries = 256;
    // The first character code of the default glyph map (the glyph order of
    // the Macintosh character set: the space, code 32, is glyph 3).
    static constexpr int kFirstMappedCode = 29;

    // Named after the file without its extension (at most 31 characters);
    // no host, no view manager, no renderer data, the default glyph map.
    explicit AM_Font(std::string fontPath);
    // Calls the release function when one was set.
    ~AM_Font() override;
    AM_Font(const AM_Font&) = delete;
    AM_Font& operator=(const AM_Font&) = delete;

    const std::string& getPath() const { return path; }
    // The file's name without its extension, whole: the name that skin
    // scripts store, since two files may agree in the 31 characters of the
    // object's name.
    const std::string& getFileName() const { return fileName; }
    // The copy the font engine loads, made once on first use; its length is
    // not limited.
    bool hasNarrowPath() const { return narrowMade; }
    const std::string& getNarrowPath() const { return narrowPath; }
    void makeNarrowPath()
    {
        narrowPath = path;
        narrowMade = true;
        ++narrowCopies;
    }
    int narrowPathCopies() const { return narrowCopies; }

    // The drawing context's own data of the font and its release.
    void setRendererData(void* data, Release release)
    {
        rendererData = data;
        rendererRelease = release;
    }
    void* getRendererData() const { return rendererData; }
    uint16_t getGlyph(uint8_t code) const { return glyphMap[code]; }

private:
    std::string path;
    std::string fileName;
    std::string narrowPath;
    bool narrowMade = false;
    int narrowCopies = 0;
    void* rendererData = nullptr;
    Release rendererRelease = nullptr;
    uint16_t glyphMap[kGlyphMapEntries] = {};
};
