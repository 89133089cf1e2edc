// Vector shapes: graphics that draw themselves from a few numbers and the
// skin's colours (panels, dial rings, pointers, ticks, stars). The base
// keeps 16 colour slots (not owned), the parameters the shape edit view
// changes, their script lines, and the colour rules every kind paints by.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Graphic.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace AM_ShapeKind
{
// The kind-word bit of vector shapes.
constexpr uint32_t kShape = 0x400000;
constexpr int kColourSlots = 16;
// The value-display record the own-parameter kinds report their changes
// in, for the status line.
constexpr int kStatusRecord = 1;
// The smallest corner radius roundRectPoints rounds.
constexpr float kMinRoundedRadius = 2.0f;
} // namespace AM_ShapeKind

// The outline of a rectangle with rounded corners, clockwise from the top
// of the left side: 4n points, n = trunc(radius) limited to 2..63 per
// corner (at most 252). A radius below 2 (or not a number) gives the four
// corners, from the top-left down the left side first.
int roundRectPoints(AM_Point* out, const AM_Rect& r, float radius);

class AM_Shape : public AM_Graphic
{
public:
    // The numbers and colours the shape is drawn from: the fields of its
    // parameters in parameter order and its colour slots. An undo step of a
    // shape edit keeps the state from before and the one from after.
    struct State
    {
        std::vector<float> parameters;
        std::array<AM_Colour*, AM_ShapeKind::kColourSlots> colours{};
        bool operator==(const State&) const = default;
    };

    // "Shape %d", 256 × 256, kind code 2, all colour slots empty.
    AM_Shape(AM_ViewMan* owner, int32_t scriptId);

    // 56 (a colour was edited; pointer: the colour) makes a shape that uses
    // the colour ask the controls to redraw it; then as every graphic.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // The graphic's lines, one line per colour set, then the own fields.
    void writeScript(std::string* script) override;
    // The graphic's lines, "colour" (slot id: the colour of that name, or
    // none), then the own fields. Values are kept within the parameter
    // ranges; ids outside the slots are logged and ignored.
    void readProperty(const char* propertyName, int32_t id, const char* value) override;

    virtual int numColours() const = 0;
    // Stores the colour (not owned) and asks the controls to redraw; an
    // index outside 0..15 is logged and ignored.
    virtual void setColour(int index, AM_Colour* colour);
    // Null outside 0..15.
    virtual AM_Colour* getColour(int index) const;
    virtual int numParams();
    // "none" (or "huh?" for the own-parameter kinds) outside the list. The
    // text lasts until the next call on this shape.
    virtual const char* paramName(int index);
    // Changes parameter index by delta steps within its range; delta 0
    // shows the current value. The own-parameter kinds report the value in
    // the status line and ask the controls to redraw.
    virtual void adjustParam(int index, float delta);
    // The outline for the rectangle and value into out (room for maxPoints);
    // the number of points, 0 without an outline.
    virtual int buildOutline(AM_Point* out, const AM_Rect& r, float value, float angle,
                             int maxPoints);

    State getState();
    // Takes the state's numbers (none when it has another count of them)
    // and colours, and asks the controls to redraw.
    void setState(const State& state);

protected:
    // A parameter of an own-parameter kind: the field changes by delta ×
    // factor, limited first below, then above, then by its partners.
    struct Parameter
    {
        const char* name;
        const char* label; // the status text's label; null: the name
        float* field;
        double factor;
        float minimum, maximum;
        const float* atLeast = nullptr; // a partner field it may not go below
        const float* atMost = nullptr;  // a partner field it may not exceed
    };
    // A field in the script: its key and id, and the range a value read is
    // kept in.
    struct ScriptField
    {
        const char* key;
        int32_t id;
        float* field;
        float minimum, maximum;
    };
    // The own-parameter kinds list theirs; descriptor kinds none.
    virtual std::vector<Parameter> ownParameters() { return {}; }
    virtual std::vector<ScriptField> scriptFields() { return {}; }
    virtual const char* statusName() const { return "RRParam"; }
    // Names itself "<base> <object-instance number>".
    void nameAfter(const char* base);
    void askRedraw();

    AM_Colour* colours[AM_ShapeKind::kColourSlots] = {};

private:
    // The fields of the parameters, in parameter order.
    std::vector<float*> parameterFields();
    void adjustOwnParameter(std::vector<Parameter>& parameters, int index, float delta);

    char parameterName[32] = {};
};

// The colours of one paint call: below alpha 1 each colour used is a copy
// with its alpha scaled, and afterwards the context's paint is reset and the
// copies go.
class AM_ShapePaints
{
public:
    AM_ShapePaints(AM_Context* context, float alpha);
    AM_ShapePaints(const AM_ShapePaints&) = delete;
    AM_ShapePaints& operator=(const AM_ShapePaints&) = delete;
    ~AM_ShapePaints();

    // Null stays null.
    AM_Colour* use(AM_Colour* colour);
    bool scaled() const { return alpha < 1.0f; }

private:
    AM_Context* context;
    float alpha;
    std::vector<AM_Colour*> copies;
};

// Fills the points with the colour as the paint; nothing for null.
void AM_fillShape(AM_Context* context, AM_Colour* colour, const AM_Point* points, int count);
// Draws the outline with the colour as the paint; nothing for null.
void AM_strokeShape(AM_Context* context, AM_Colour* colour, const AM_Point* points, int count,
                    float width, bool closed);
