// Colours and gradients of the skin.
#include "AM_View/AM_Colour.h"

#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewMessages.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cmath>
#include <cstring>

namespace
{

// Process-wide count of the colours made by the naming constructors; feeds
// automatic names and is never reset.
int32_t g_colourCounter = 0;

// The most names tried before a clash search gives up.
constexpr int32_t kMaxNameTries = 100000;

// A value already scaled to bytes, cut toward zero and kept within 0..255.
uint32_t byteOf(float scaled)
{
    // Written as a negation so that NaN also lands here; converting NaN to an integer is
    // undefined.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint32_t>(scaled);
}

// A thousandth of a byte step: float error, not a colour. A channel that
// went from its byte through hue, saturation and value and back lands a few
// millionths of a step below the byte it came from.
constexpr float kByteNoise = 1.0e-3f;

// A channel float as its byte: × 255, cut toward zero once float error is
// taken up.
uint32_t channelByte(float channel)
{
    // A channel that comes back as 14.999998 steps becomes 15 instead of 14, while 0.5 is still
    // cut from 127.5 to 127.
    return byteOf(channel * 255.0f + kByteNoise);
}

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

// A colour without an owner. It neither sets the kColour flag nor raises the counter, so
// temporaries such as the one in pixelAt don't disturb automatic names.
AM_Colour::AM_Colour() : AM_GuiObject(nullptr, 0)
{
    setName("plain colour");
}

AM_Colour::AM_Colour(AM_ViewMan* owner, const char* colourName) : AM_GuiObject(owner)
{
    kind |= AM_ViewKind::kColour;
    // Null asks for an automatic "Colour n" and the word GRADIENT for "Gradient n". Another name
    // is taken as given, with no search for a clash.
    if (!colourName)
        makeUniqueName(owner, "Colour");
    else if (std::string(colourName) == "GRADIENT")
        makeUniqueName(owner, "Gradient");
    else
        setName(colourName);
    // Raised after naming, so the first automatic name in the process carries the number 0.
    ++g_colourCounter;
}

AM_Colour::AM_Colour(AM_ViewMan* owner, const char* colourName, uint32_t rgba) : AM_GuiObject(owner)
{
    kind |= AM_ViewKind::kColour;
    if (!colourName)
        makeUniqueName(owner, "Colour");
    else
        setName(colourName);
    ++g_colourCounter;
    // Sets the four channels only; hue, saturation and value are not derived from them until
    // rgbToHsv is called.
    setRGBA(rgba);
}

// Makes a new colour with a name of its own and copies the stops too, each through this same
// constructor, so they also become "Copy of" their source. The walk ends at the first child that
// is not a colour.
AM_Colour::AM_Colour(const AM_Colour& source, AM_ViewMan* owner) : AM_GuiObject(owner)
{
    kind |= AM_ViewKind::kColour;
    copyColour(source);
    location = source.location;
    element = source.element;
    char copyName[kNameBytes];
    AM_STD::sprintv(copyName, "Copy of %s", source.getName());
    setName(copyName);
    AM_STD::log("created %s", getName());
    for (auto* stop = dynamic_cast<const AM_Colour*>(source.getFirstChild()); stop;
         stop = dynamic_cast<const AM_Colour*>(stop->getNext()))
        addChild(new AM_Colour(*stop, owner));
}

// Unlike the copy for an owner, this one keeps the source's number, name, kind and host. It copies
// no stops and leaves the counter as it is.
AM_Colour::AM_Colour(const AM_Colour& source)
    : AM_GuiObject(source.getViewMan(), source.getNumber())
{
    kind = source.getKind();
    setName(source.getName());
    copyColour(source);
    hue = source.hue;
    saturation = source.saturation;
    value = source.value;
    location = source.location;
    element = source.element;
    if (source.getHost())
        setHost(source.getHost());
}

int32_t AM_Colour::colourCounter()
{
    return g_colourCounter;
}

void AM_Colour::makeUniqueName(AM_ViewMan* owner, const char* base)
{
    char candidate[kNameBytes];
    AM_STD::sprintv(candidate, "%s %d", base, g_colourCounter);
    // The first try uses the counter, later ones count from 1: if "Colour 5" is taken, "Colour 1"
    // and "Colour 2" follow. Without an owner there is nothing to search and the first candidate
    // stands.
    for (int32_t next = 1; owner && owner->findColour(candidate) && next < kMaxNameTries; ++next)
    {
        AM_STD::log("Colour '%s' already exists!", candidate);
        AM_STD::sprintv(candidate, "%s %d", base, next);
    }
    setName(candidate);
}

// Renames this colour, then its stops, wherever the owner already finds another colour under the
// same name.
void AM_Colour::takeFreeNames(AM_ViewMan* owner)
{
    if (!owner)
        return;
    const auto takenByOther = [&](const char* candidate)
    {
        const AM_Colour* found = owner->findColour(candidate);
        // Finding this colour itself is no clash; otherwise a registered colour would be renamed
        // on each call.
        return found && found != this;
    };
    if (takenByOther(getName()))
    {
        // Each try starts from the original name, so suffixes don't pile up: "Sky 2" is followed
        // by "Sky 3", not "Sky 2 3".
        const std::string base = getName();
        char candidate[kNameBytes];
        for (int32_t next = 2; next < kMaxNameTries; ++next)
        {
            char suffix[16];
            AM_STD::sprintv(suffix, " %d", next);
            // The base is shortened to leave room for the suffix and the closing zero. The cut
            // falls on a character boundary, so a multi-byte UTF-8 character is not split.
            const size_t keep =
                AM_STD::utf8PrefixLength(base.c_str(), kNameBytes - 1 - std::strlen(suffix));
            AM_STD::sprintv(candidate, "%s%s", base.substr(0, keep).c_str(), suffix);
            if (!takenByOther(candidate))
            {
                AM_STD::log("Colour '%s' already exists!", base.c_str());
                setName(candidate);
                break;
            }
        }
    }
    for (AM_Tree* node = firstChild; node; node = node->getNext())
        if (auto* stop = dynamic_cast<AM_Colour*>(node))
            stop->takeFreeNames(owner);
}

void AM_Colour::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                               void* pointer)
{
    // The sender passes the script text as a std::string in pointer; writeScript ignores null. A
    // handled message is not passed on to the base class.
    if (message == AM_ViewMsg::kWriteScript)
    {
        if (isSavedToScript())
            writeScript(static_cast<std::string*>(pointer));
        return;
    }
    if (message == AM_ViewMsg::kLogLine)
    {
        AM_STD::log("AM_Colour \xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC\xC3\xA7");
        return;
    }
    AM_GuiObject::receiveMessage(sender, message, argument, pointer);
}

int AM_Colour::getNumElements() const
{
    // The colour itself is the first element of its gradient, hence the extra one.
    return numChildren() + 1;
}

AM_Colour* AM_Colour::getElement(int index)
{
    if (index < 0)
        return nullptr;
    AM_Tree* node = this;
    // Index 0 is this colour and index n the n-th child. Running past the end leaves node null,
    // and the cast then returns null, as it does for a child that is not a colour.
    if (index > 0)
    {
        node = firstChild;
        for (int i = 1; node && i < index; ++i)
            node = node->getNext();
    }
    return dynamic_cast<AM_Colour*>(node);
}

void AM_Colour::addElement(AM_Colour* stop)
{
    if (!stop)
        return;
    // The flag marks a stop: writeScript then writes it as COL_ELEMENT with its parent's name, and
    // scaleAlpha passes from it to its siblings.
    stop->element = true;
    addChild(stop);
}

void AM_Colour::copyColour(const AM_Colour& other)
{
    red = other.red;
    green = other.green;
    blue = other.blue;
    alpha = other.alpha;
}

void AM_Colour::setFromPixel(uint32_t pixel)
{
    setRGBA8(static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
             static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 24));
    // The pixel word is premultiplied. In 0x80400000 alpha is 128 and red 64, so red becomes 64 /
    // 128 = 0.5.
    unpremultiply();
}

void AM_Colour::colourAt(const AM_Colour& gradient, float at)
{
    // Negative places and NaN count as 0.
    const float place = at > 0.0f ? at : 0.0f;
    if (!gradient.isGradient())
    {
        copyColour(gradient);
        return;
    }
    // getElement is not const, but it only walks the list, so the gradient is not altered.
    auto& stops = const_cast<AM_Colour&>(gradient);
    const AM_Colour* low = &gradient;
    const AM_Colour* high = &gradient;
    float lowAt = 0.0f;
    float highAt = 1.0f;
    const int count = gradient.getNumElements();
    // Finds the nearest stop at or below the place and the nearest at or above it. All stops are
    // visited, so they need not be sorted by location.
    for (int i = 0; i < count; ++i)
    {
        const AM_Colour* stop = stops.getElement(i);
        if (!stop)
            break;
        const float l = stop->location;
        if (place >= l && l > lowAt)
        {
            low = stop;
            lowAt = l;
        }
        if (l >= place && highAt >= l)
        {
            high = stop;
            highAt = l;
        }
    }
    // If no stop was found on one side, that end still points to the gradient's own colour. When
    // its location doesn't match the assumed 0 or 1, the other end is used for both, and the
    // colour stays flat beyond the outermost stop.
    if (high->location != highAt)
        high = low;
    if (low->location != lowAt)
        low = high;
    const float span = highAt - lowAt;
    // With stops at 0.5 and 1, place 0.75 gives t = 0.5. When both ends share a location, t is 1
    // and the upper one is taken, which avoids dividing by zero.
    const float t = span == 0.0f ? 1.0f : (place - lowAt) / span;
    red = low->red + (high->red - low->red) * t;
    green = low->green + (high->green - low->green) * t;
    blue = low->blue + (high->blue - low->blue) * t;
    alpha = low->alpha + (high->alpha - low->alpha) * t;
}

uint8_t* AM_Colour::pixelAt(uint8_t out[4], float at) const
{
    AM_Colour c;
    c.colourAt(*this, at);
    // Multiplies by the uncut alpha and cuts each product once. The bytes are premultiplied, in
    // the order blue, green, red, alpha.
    const float a = c.alpha * 255.0f;
    out[2] = static_cast<uint8_t>(byteOf(c.red * a));
    out[1] = static_cast<uint8_t>(byteOf(c.green * a));
    out[0] = static_cast<uint8_t>(byteOf(c.blue * a));
    out[3] = static_cast<uint8_t>(byteOf(a));
    return out;
}

uint8_t* AM_Colour::toPixel(uint8_t out[4]) const
{
    // Alpha is cut to its byte first and the colours are scaled by that byte, so a channel of at
    // most 1 can't exceed the stored alpha. The lookup in AM_UnpremultiplyTable relies on this
    // relation.
    const uint32_t a8 = channelByte(alpha);
    const float a = static_cast<float>(a8);
    out[2] = static_cast<uint8_t>(byteOf(red * a));
    out[1] = static_cast<uint8_t>(byteOf(green * a));
    out[0] = static_cast<uint8_t>(byteOf(blue * a));
    out[3] = static_cast<uint8_t>(a8);
    return out;
}

void AM_Colour::rgbToHsv()
{
    const float maxC = std::fmax(red, std::fmax(green, blue));
    const float minC = std::fmin(red, std::fmin(green, blue));
    value = maxC;
    const float delta = maxC - minC;
    // Black has no largest channel to divide by and gets saturation 0.
    saturation = maxC > 0.0f ? delta / maxC : 0.0f;
    // Greys have no hue; 0 is stored and the divisions by delta are skipped.
    if (delta == 0.0f)
    {
        hue = 0.0f;
        return;
    }
    // The largest channel picks the part of the circle. Red 1, green 0.5, blue 0 gives 0.5 * 60 =
    // 30 degrees; with green and blue exchanged it is -30, wrapped to 330.
    if (red >= maxC)
        hue = (green - blue) / delta;
    else if (green >= maxC)
        hue = (blue - red) / delta + 2.0f;
    else
        hue = (red - green) / delta + 4.0f;
    hue *= 60.0f;
    if (hue < 0.0f)
        hue += 360.0f;
}

void AM_Colour::hsvToRgb()
{
    if (saturation < 0.0f)
        saturation = 0.0f;
    const float s = saturation;
    const float v = value;
    // A hue of 360 is the same as 0 and would otherwise fall into the default case, which belongs
    // to the sixth sector.
    const float h = (hue >= 360.0f ? 0.0f : hue) / 60.0f;
    const int i = static_cast<int>(h);
    const float f = h - static_cast<float>(i);
    const float p = (1.0f - s) * v;
    const float q = (1.0f - s * f) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    // The sector decides which channel is full, which is lowest and which lies between. Hue 30 at
    // full saturation and value is sector 0 with f = 0.5, giving red 1, green 0.5, blue 0. Alpha
    // passes through unchanged.
    switch (i)
    {
        case 0:
            setRGBAf(v, t, p, alpha);
            break;
        case 1:
            setRGBAf(q, v, p, alpha);
            break;
        case 2:
            setRGBAf(p, v, t, alpha);
            break;
        case 3:
            setRGBAf(p, q, v, alpha);
            break;
        case 4:
            setRGBAf(t, p, v, alpha);
            break;
        default:
            setRGBAf(v, p, q, alpha);
            break;
    }
}

void AM_Colour::shiftHsv(float dHue, float dSaturation, float dValue)
{
    // Works on the stored hue, saturation and value, so rgbToHsv must have filled them, and
    // hsvToRgb must follow for the channels to change. One turn is corrected: 350 + 20 becomes 10,
    // so a shift should stay within 360 degrees.
    hue += dHue;
    if (hue < 0.0f)
        hue += 360.0f;
    else if (hue >= 360.0f)
        hue -= 360.0f;
    saturation = clamp01(saturation + dSaturation);
    value = clamp01(value + dValue);
}

void AM_Colour::setHsv(float h, float s, float v)
{
    hue = h;
    saturation = s;
    value = v;
}

void AM_Colour::colourise(const AM_Colour& tint)
{
    const float n =
        std::sqrt(tint.red * tint.red + tint.green * tint.green + tint.blue * tint.blue);
    // Scales the tint to this colour's brightness, measured as the length of the RGB vector. A
    // grey of 0.5 has length 0.866, so pure opaque red turns it into red 0.866. A black tint has
    // length 0 and takes the factor 1.
    float k = n == 0.0f ? 1.0f : std::sqrt(red * red + green * green + blue * blue) / n;
    k *= tint.alpha;
    const float w = 1.0f - tint.alpha;
    // The tint's alpha weighs tint against original. The cap is needed because white has length
    // 1.73, which pure red would carry into one channel. This colour's own alpha is not touched.
    red = std::fmin(1.0f, tint.red * k + red * w);
    green = std::fmin(1.0f, tint.green * k + green * w);
    blue = std::fmin(1.0f, tint.blue * k + blue * w);
}

void AM_Colour::setRGBA8(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    red = static_cast<float>(r) / 255.0f;
    green = static_cast<float>(g) / 255.0f;
    blue = static_cast<float>(b) / 255.0f;
    alpha = static_cast<float>(a) / 255.0f;
}

void AM_Colour::setRGBA(uint32_t rgba)
{
    // Red sits in the high byte and alpha in the low one, unlike the pixel word that setFromPixel
    // takes.
    setRGBA8(static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
             static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba));
}

void AM_Colour::setRGBAf(float r, float g, float b, float a)
{
    red = r;
    green = g;
    blue = b;
    alpha = a;
}

float* AM_Colour::getRGBAf(float out[4]) const
{
    out[0] = red;
    out[1] = green;
    out[2] = blue;
    out[3] = alpha;
    return out;
}

void AM_Colour::unpremultiply()
{
    // A fully transparent pixel keeps its channels, since there is no alpha to divide by.
    if (alpha == 0.0f)
        return;
    red /= alpha;
    green /= alpha;
    blue /= alpha;
}

void AM_Colour::scaleAlpha(float factor)
{
    alpha *= factor;
    if (auto* first = dynamic_cast<AM_Colour*>(firstChild))
        first->scaleAlpha(factor);
    // Stops hand the factor along their sibling chain. The flag keeps the colour where the call
    // began from passing it to unrelated colours beside it, unless that colour is itself a stop.
    if (element)
        if (auto* sibling = dynamic_cast<AM_Colour*>(next))
            sibling->scaleAlpha(factor);
}

uint32_t AM_Colour::getRGBA() const
{
    // The inverse of setRGBA: straight channels, not premultiplied, with each byte restored by
    // channelByte.
    return channelByte(red) << 24 | channelByte(green) << 16 | channelByte(blue) << 8 |
           channelByte(alpha);
}

void AM_Colour::writeScript(std::string* script) const
{
    if (!script)
        return;
    // The texts are names of at most 31 characters; numbers add at most 60.
    char line[3 * kNameBytes + 96];
    // Names as the other skin lines write them, so that a quote or a comment
    // start in a name cannot end the value early or swallow what follows.
    const std::string name = AM_STD::quotableText(getName());
    // "%.6f": six decimals, as the skin format writes locations.
    if (element)
    {
        // A stop is tied to its gradient by the parent's name, so both names must be unique by the
        // time the script is written.
        const std::string parentName = AM_STD::quotableText(parent ? parent->getName() : "");
        // "%x" writes no leading zeros: 0x00ff00ff appears as ff00ff, so the text has to be read
        // as a number and not digit by digit.
        AM_STD::sprintv(line, "\n\nCOL_ELEMENT name='%s' parent='%s' rgba='%x' location='%.6f'",
                        name.c_str(), parentName.c_str(), getRGBA(), static_cast<double>(location));
    }
    else if (location == 0.0f)
        AM_STD::sprintv(line, "\n\nCOLOUR name='%s' rgba='%x'", name.c_str(), getRGBA());
    else
        AM_STD::sprintv(line, "\n\nCOLOUR name='%s' rgba='%x' location='%.6f'", name.c_str(),
                        getRGBA(), static_cast<double>(location));
    // Appends this colour's line alone; its stops are not visited here.
    script->append(line);
}

bool AM_Colour::isTransparent(bool alsoNext) const
{
    // Any alpha short of 1 counts, even 254 / 255.
    if (alpha < 1.0f)
        return true;
    if (alsoNext)
        if (auto* sibling = dynamic_cast<const AM_Colour*>(next))
            if (sibling->isTransparent(false))
                return true;
    if (auto* first = dynamic_cast<const AM_Colour*>(firstChild))
        return first->isTransparent(false);
    return false;
}

float* AM_Colour::componentField(uint32_t component)
{
    // The order is the component numbering: 0 to 3 are the channels, 4 the location, 5 to 7 hue,
    // saturation and value. Larger numbers give null. Callers write straight into the member, so
    // no clamping takes place and RGB and HSV are not brought into step.
    float* const fields[] = {&red, &green, &blue, &alpha, &location, &hue, &saturation, &value};
    return component < sizeof fields / sizeof fields[0] ? fields[component] : nullptr;
}
