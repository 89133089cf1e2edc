// Helpers of the graphics tests: a graphic that records how it is painted,
// skin text read line by line, and test PNG files made by the tests
// themselves.
#pragma once

#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_ScriptLine.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <cstring>
#include <string>
#include <vector>

namespace qxr_test
{

// A graphic that paints nothing and notes every paint call.
class RecordingGraphic : public AM_Graphic
{
public:
    struct Call
    {
        float value, angle, alpha;
    };
    RecordingGraphic(AM_ViewMan* owner, const char* name, int32_t scriptId = 0)
        : AM_Graphic(owner, scriptId)
    {
        setName(name);
    }
    void paint(AM_Context*, const AM_Rect&, float value, float angle, float alpha, AM_Colour*,
               AM_Colour*) override
    {
        calls.push_back({value, angle, alpha});
    }
    std::vector<Call> calls;
};

// Feeds every line of the skin text to the view manager's graphic reader;
// returns how many lines it took.
inline int readGraphicLines(AM_ViewMan& viewMan, const std::string& skin)
{
    int taken = 0;
    int32_t cursor = 0;
    while (cursor < static_cast<int32_t>(skin.size()))
    {
        AM_ScriptLine line;
        line.read(cursor, skin.c_str(), static_cast<int32_t>(skin.size()));
        if (line.tokens[0] && line.tokens[0][0] && viewMan.readGraphicLine(line))
            ++taken;
    }
    return taken;
}

// An 8-bit RGBA image of straight pixels given as 0xRRGGBBAA words.
inline PngImage rgbaImage(int width, int height, const std::vector<uint32_t>& words)
{
    PngImage image;
    image.width = width;
    image.height = height;
    for (uint32_t w : words)
        for (int shift : {24, 16, 8, 0})
            image.rows.push_back(static_cast<uint8_t>(w >> shift));
    return image;
}

// Writes the image into the folder; returns the file's path.
inline std::string writeTestPng(const TempDir& dir, const std::string& name, const PngImage& image)
{
    std::string path = dir.file(name);
    writeFile(path, encodePng(image));
    return path;
}

} // namespace qxr_test
