// The shape and look of the patch cables: the sagging curve between two
// points, the cable styles and transparencies the user picks, the shaded
// "natural" style and the preference records that hold the choice.
//
// Thread: the style, the working colour and the shader parameters belong to
// the user-interface thread. The cache worker paints through the overload
// of paintWireUsingFillPath that takes a WireLook copied when its job was
// made, so it never reads them.
#pragma once

#include "AM_View/AM_Context.h"
#include "AM_View/AM_Geometry.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "ObjectLibrary/AM_Preferences.h"

#include <cstdint>

class AM_Colour;

namespace AM_Wires
{

// The most points of a cable path.
constexpr int kMaxPathPoints = 64;
// The room of the outline of a filled cable.
constexpr int kOutlinePoints = 2000;
// Style tables: room for ten names, the used ones ended by an empty name.
constexpr int kStyleNameSlots = 10;

enum WireWeight : int32_t
{
    kThick = 0,
    kSlim = 1,
    kLine = 2,
    kHair = 3,
    kNatural = 4,
    kWeightCount = 5
};

enum WireTransparency : int32_t
{
    kSolid = 0,
    kSeeThru = 1,
    kXRay = 2,
    kGhosted = 3,
    kTransparencyCount = 4
};

// The names of the weights and the transparencies, each table ended by an
// empty name.
const AM_String32* weightNames();
const AM_String32* transparencyNames();

// The cable width of a weight (9, 7, 3, 1, 3); the slim width for an index
// outside the table.
float weightWidth(int32_t weight);

// One row of the transparency table.
struct TransparencyLook
{
    bool ownAlpha;         // the cable keeps its colour's alpha
    float cableAlpha;      // otherwise this one
    float edgeAlpha;       // of the strands' edge colour (opaque black in "solid")
    float strandLineWidth; // of every strand line
    float fillAlpha;       // of the filled outline
};
const TransparencyLook& transparencyLook(int32_t transparency);

// The lighting of the shaded cable, exposed as properties of the sockets
// (range 0 to 1, step 0.01).
struct WireShaderParams
{
    float ambientLightOffset = 0.05f;
    float roundness = 0.35f;
    float lightNShadow = 0.35f;
    float highLight = 0.18f;
};

// The process-wide cable style, shared by every editor of the process:
// starts at "slim" and "see thru" with the default shader parameters.
// Thread: user interface.
struct WireStyle
{
    int32_t weight = kSlim;
    int32_t transparency = kSeeThru;
    WireShaderParams shader;
};
WireStyle& wireStyle();

// What a filled cable needs of the style, copied so that another thread can
// paint with it while the style changes.
struct WireLook
{
    float fillAlpha = 0.5f;
    WireShaderParams shader;
};
// The look of the current style. Thread: user interface.
WireLook currentWireLook();

// The painter's working copy of the cable colour: opaque grey 128/255 at
// first, replaced by the colour of every call that gives one.
// Thread: user interface.
struct WorkingColour
{
    float r = 128.0f / 255.0f;
    float g = 128.0f / 255.0f;
    float b = 128.0f / 255.0f;
    float a = 1.0f;
};
WorkingColour& workingColour();

// The preference records "Wire In"/"WireWeight" (default "slim") and "Wire
// In"/"WireTransparency" (default "see thru"), in the section of the
// socket's type name, both of number kStylePreferenceId.
constexpr int32_t kStylePreferenceId = 1;
const AM_PrefDefault& weightPreference();
const AM_PrefDefault& transparencyPreference();

// Takes the weight and the transparency from the preference texts of the
// section; a text that names no entry of its table (or a missing one)
// leaves that choice. Thread: user interface.
void readWireStyle(AM_IPreferencesStorage& storage, const char* section);

// The points of a cable path before it is thinned: a tenth of the distance
// of its ends, at least 16 and at most kMaxPathPoints.
int pathPointCount(float distance);

// The index of the name in a table ended by an empty name (at most ten
// compared), or -1.
int32_t findStyleName(const AM_String32* table, const char* name);

} // namespace AM_Wires

// Fills the path of a cable between two points (at most kMaxPathPoints),
// running from the upper end to the lower one; count gets the points kept.
void computeWirePath(AM_Point* points, const AM_Point& start, const AM_Point& end, int& count);

// The box of the points: left and top floored, width and height rounded up.
void pathBounds(AM_Rect& box, const AM_Point* points, int count);

// The part of the path to redraw for a region: first and last point
// indices, one segment wider than the segments that meet the region grown
// by 20 on every side. False without two points or without a meeting
// segment.
bool findSegmentsInRegion(const AM_Rect& region, const AM_Point* points, int count, int& first,
                          int& last);

// Paints a cable in the current style; the part near the region for the
// strand styles, the whole path for the others. A null colour keeps the
// working colour. Thread: user interface.
void paintWire(const AM_Rect& region, AM_Context* context, const AM_Point* points, int count,
               AM_Colour* colour);

// Paints a cable as filled outlines, shaded or in the three unshaded
// layers, with the fill alpha of the current transparency. A null colour
// paints the working colour. Thread: user interface.
void paintWireUsingFillPath(AM_Context* context, const AM_Point* points, int count,
                            AM_Colour* colour, bool withShader, float width);

// The same with the colour's red, green and blue and the look given.
// Thread: any (the cache worker); it reads nothing process-wide.
void paintWireUsingFillPath(AM_Context* context, const AM_Point* points, int count,
                            const float rgb[3], bool withShader, float width,
                            const AM_Wires::WireLook& look);

// Colours the pixels of a filled cable as a lit, rounded tube.
class WireShader : public PathShader
{
public:
    // The points stay the caller's and must outlive the shader. The scale
    // is the filled context's (device pixels per control unit): the fill
    // hands the shader pixel positions, the path is in control units.
    WireShader(const AM_Point* pathPoints, uint32_t pointCount, float tubeWidth,
               const AM_Wires::WireShaderParams& params, float scale = 1.0f);
    void shade(const AM_Point& position, AM_Colour& colour) override;

private:
    const AM_Point* points;
    uint32_t count;
    float width;
    float scale;
    AM_Wires::WireShaderParams lighting;
};
