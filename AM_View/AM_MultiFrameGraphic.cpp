// Frame strips: name rules, frame order, size and painting by value.
#include "AM_View/AM_MultiFrameGraphic.h"

#include "AM_View/AM_PngGraphic.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <cmath>
#include <cstring>

AM_MultiFrameGraphic::AM_MultiFrameGraphic(AM_ViewMan* viewMan, int32_t script)
    : AM_Graphic(viewMan, script)
{
}

void AM_MultiFrameGraphic::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                          void* pointer)
{
    // An unused strip leaves itself out of script writing; every other message goes to the base
    // class whatever the use count.
    if (message == AM_GraphicMsg::kWriteScript && getUseCount() == 0)
        return;
    AM_Graphic::receiveMessage(sender, message, argument, pointer);
}

void AM_MultiFrameGraphic::setName(const char* newName)
{
    AM_Graphic::setName(newName);
    // The search runs on the name as the base class stored it, not on the argument.
    const char* stored = getName();
    const char* rot = std::strstr(stored, "_rot");
    if (rot)
    {
        int32_t degrees = 0;
        // The number starts after the four characters of "_rot", so "knob_rot270" gives 270. A
        // zero or unreadable number leaves the earlier range in place.
        SScanf(rot + 4, "%d", &degrees);
        if (degrees != 0)
            rotationRange = static_cast<float>(degrees);
    }
    // When "_rot" is present only the text from there on is searched: "a_rot90_LED" turns the mode
    // on, "a_LED_rot90" does not. A later name without the mark does not turn it off again.
    if (std::strstr(rot ? rot : stored, "_LED"))
        ledMode = true;
}

void AM_MultiFrameGraphic::add(AM_Tree* node)
{
    auto* newFrame = dynamic_cast<AM_Graphic*>(node);
    // The first child and nodes that are not graphics take the base class's route. Only graphics
    // are counted, and the counting is done here, not in insertFrame.
    if (!newFrame || !firstChild)
    {
        AM_Graphic::add(node);
        if (newFrame)
            ++frameCount;
        return;
    }
    insertFrame(newFrame);
    ++frameCount;
}

void AM_MultiFrameGraphic::insertFrame(AM_Graphic* newFrame)
{
    if (!newFrame)
        return;
    if (!firstChild)
    {
        AM_Graphic::add(newFrame);
        return;
    }
    AM_Tree* at = firstChild;
    // Stops at the first name that is not smaller, or at the last child. Among a, c, e a new d
    // stops at e and goes before it; a new f also stops at e but goes to the end. The order is by
    // bytes, so "f10" comes before "f2" and numbered frames need leading zeros.
    while (at->getNext() && std::strcmp(at->getName(), newFrame->getName()) < 0)
        at = at->getNext();
    if (std::strcmp(at->getName(), newFrame->getName()) > 0)
    {
        // insertBefore bypasses AM_Graphic::add, so the host is handed to the frame here.
        if (getHost())
            newFrame->setHost(getHost());
        newFrame->insertBefore(at);
        return;
    }
    // After `at`: in front of its successor, or at the end of the list.
    if (AM_Tree* following = at->getNext())
    {
        if (getHost())
            newFrame->setHost(getHost());
        newFrame->insertBefore(following);
    }
    else
        AM_Graphic::add(newFrame);
}

void AM_MultiFrameGraphic::use(void* user)
{
    AM_Graphic::use(user);
    // This follows the base call and sets the size that getWidth and getHeight fall back on while
    // no PNG frame is loaded.
    if (auto* first = dynamic_cast<AM_Graphic*>(firstChild))
    {
        setWidth(first->getWidth());
        setHeight(first->getHeight());
    }
}

float AM_MultiFrameGraphic::getWidth()
{
    for (AM_Tree* node = firstChild; node; node = node->getNext())
        if (auto* png = dynamic_cast<AM_PngGraphic*>(node); png && png->isLoaded())
            return png->getWidth();
    return AM_Graphic::getWidth();
}

float AM_MultiFrameGraphic::getHeight()
{
    for (AM_Tree* node = firstChild; node; node = node->getNext())
        if (auto* png = dynamic_cast<AM_PngGraphic*>(node); png && png->isLoaded())
            return png->getHeight();
    return AM_Graphic::getHeight();
}

void AM_MultiFrameGraphic::setValue(float v)
{
    // LED painting picks its frame from the stored value instead of the one passed to paint, so
    // the controls must be told when it changes.
    if (ledMode)
        sendMessage(AM_GraphicKind::kControls, AM_GraphicMsg::kRedraw, 0, this);
    value = v;
    AM_Graphic::setValue(v);
}

AM_Graphic* AM_MultiFrameGraphic::frame(int32_t k) const
{
    // Without this test a negative k would skip the loop and answer the first frame.
    if (k < 0)
        return nullptr;
    AM_Tree* node = firstChild;
    for (int32_t i = 0; node && i < k; ++i)
        node = node->getNext();
    return dynamic_cast<AM_Graphic*>(node);
}

AM_Graphic* AM_MultiFrameGraphic::findFrame(const char* wanted)
{
    const int32_t i = frameIndex(wanted);
    return i < 0 ? nullptr : frame(i);
}

int32_t AM_MultiFrameGraphic::frameIndex(const char* wanted)
{
    if (!wanted)
        return -1;
    // Every child is counted, graphic or not, which keeps the position in step with the walk in
    // frame.
    int32_t i = 0;
    for (AM_Tree* node = firstChild; node; node = node->getNext(), ++i)
        if (std::strcmp(node->getName(), wanted) == 0)
            return i;
    return -1;
}

void AM_MultiFrameGraphic::frameName(int32_t i, char* out)
{
    if (!out)
        return;
    AM_Tree* node = firstChild;
    // The walk halts on the last child, so too large an index gives the last name and a negative
    // one the first.
    for (int32_t k = 0; node && node->getNext() && k < i; ++k)
        node = node->getNext();
    const char* name = node ? node->getName() : "";
    std::strncpy(out, name, kNameBytes - 1);
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand
    // and longer names are cut.
    out[kNameBytes - 1] = 0;
}

void AM_MultiFrameGraphic::paint(AM_Context* context, const AM_Rect& r, float paintValue, float,
                                 float, AM_Colour*, AM_Colour*)
{
    // At least 1, so that steps is never negative; a single frame gives steps 0 and always index
    // 0.
    const int32_t n = frameCount > 1 ? frameCount : 1;
    const float steps = static_cast<float>(n - 1);
    if (ledMode)
    {
        // Here paintValue serves as the opacity. Five frames and a stored value of 0.6 give x =
        // 2.4: frame 2 is painted at paintValue and frame 3 over it at about 0.4 of that.
        const float x = steps * value;
        const float k = std::floor(x);
        const float fr = x - k;
        AM_Graphic* current = frame(AM_math::saturatedInt(k));
        if (!current)
            return;
        current->paint(context, r, 1.0f, 0.0f, paintValue, nullptr, nullptr);
        if (auto* following = dynamic_cast<AM_Graphic*>(current->getNext()))
            following->paint(context, r, 1.0f, 0.0f, fr * paintValue, nullptr, nullptr);
        return;
    }
    // The end values 0 and 1 go to the nearest-frame branch and are painted without rotation.
    // Requiring more than one frame also keeps the division by steps below from dividing by zero.
    if (n > 1 && rotationRange != 0.0f && paintValue != 0.0f && paintValue != 1.0f)
    {
        const float x = steps * paintValue;
        const float k = std::floor(x);
        const float fr = x - k;
        // The angle between neighbouring frames. With range 270, four frames and paintValue 0.5, x
        // is 1.5 and d is -90: frame 1 is turned by -45 at full opacity, and frame 2 by +45 at 0.5
        // on top.
        const float d = -rotationRange / steps;
        AM_Graphic* current = frame(AM_math::saturatedInt(k));
        if (!current)
            return;
        current->paint(context, r, paintValue, d * fr, 1.0f, nullptr, nullptr);
        // As fr nears 1 this frame's angle goes to 0 and its opacity to 1, so the picture does not
        // jump when it becomes the current one. The last frame has no successor and is painted
        // alone.
        if (auto* following = dynamic_cast<AM_Graphic*>(current->getNext()))
            following->paint(context, r, paintValue, d * (fr - 1.0f), fr, nullptr, nullptr);
        return;
    }
    // Adding 0.5 makes the conversion pick the nearest frame: five frames at 0.6 give 2.9 and
    // frame 2, at 0.7 they give 3.3 and frame 3.
    if (AM_Graphic* nearest = frame(AM_math::saturatedInt(steps * paintValue + 0.5f)))
        nearest->paintSimple(context, r, paintValue);
}
