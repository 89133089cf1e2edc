// A font of the skin, as far as the drawing contexts need it: the path of
// its TrueType file and the copy of that path the window context loads the
// font from. The GUI core's font list builds on it.
//
// Thread: user interface.
#pragma once

#include <string>

class AM_Font
{
public:
    explicit AM_Font(std::string fontPath) : path(std::move(fontPath)) {}

    const std::string& getPath() const { return path; }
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

private:
    std::string path;
    std::string narrowPath;
    bool narrowMade = false;
    int narrowCopies = 0;
};
