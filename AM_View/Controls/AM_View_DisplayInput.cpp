// The display's clicks, drags, wheel and double click, the beam that picks
// a modulation target, its drawing and its script lines.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr uint32_t kSecondary = 2;
constexpr float kDragRange = 49.0f;
constexpr float kMenuRange = 40.0f;
constexpr uint32_t kModDestination = AM_ParamFlag::kLearnable;
constexpr uint32_t kOpaqueBlack = 0x000000FF;
const AM_PropertyName kDragModes[] = {"auto", "force drag", "force menu", ""};

// The target of the beam under way, shared by every display.
AM_ViewControl*& beamTarget()
{
    static AM_ViewControl* target = nullptr;
    return target;
}

} // namespace

AM_ViewControl* AM_View_Display::getBeamTarget() const
{
    return beamTarget();
}

bool AM_View_Display::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    AM_ViewMan* viewMan = getViewMan();
    if (!parameter || !viewMan || parameter->minValue == parameter->maxValue)
        return false;
    const bool context = (modifiers & kSecondary) != 0;
    if (isReference())
    {
        if (context)
            return buildModulationMenu(point);
        pointer = point;
        beamOrigin = {bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f};
        beamActive = 1;
        beamTarget() = nullptr;
        invalidate();
        return true;
    }
    if (context)
    {
        viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
        if (iterate || maxValue - minValue < kMenuRange)
        {
            buildValueMenu();
            viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        }
        if (sortMenu)
            viewMan->sortMenus();
        AM_View_ControlMenus::addLearnItems(this, kValuePort);
        return viewMan->showMenu(this, AM_MenuType_ControlMenu);
    }
    if (iterate)
    {
        float v = value + 1.0f;
        if (v > maxValue)
            v = minValue;
        send(v);
        return false;
    }
    if (dragMode == kForceDrag || (dragMode == kAuto && maxValue - minValue > kDragRange))
    {
        pointer = point;
        valueDrag = 1;
        return true;
    }
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    buildValueMenu();
    if (sortMenu)
        viewMan->sortMenus();
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_Display::findBeamTarget(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootView() : nullptr;
    if (!root)
        root = viewMan ? viewMan->getRootPane() : nullptr;
    AM_ViewControl* under = root ? root->getControlInPoint(point, false, nullptr) : nullptr;
    beamTarget() = nullptr;
    if (!under || under == this)
        return;
    const ParamInfo* target = under->getParamInfo(0);
    if (target && target->type == AM_ParamType::kFloat && (target->flags & kModDestination) != 0)
        beamTarget() = under;
}

void AM_View_Display::mouseDrag(const AM_Point& point, uint32_t)
{
    if (beamActive)
    {
        invalidate();
        pointer = point;
        findBeamTarget(point);
        invalidate();
        return;
    }
    if (valueDrag)
    {
        float dy = point.y - pointer.y;
        AM_ViewMan* viewMan = getViewMan();
        const AM_ViewControl* root = viewMan ? viewMan->getRootView() : nullptr;
        if (!root)
            root = viewMan ? viewMan->getRootPane() : nullptr;
        const float travel =
            static_cast<float>(normedMouseTravel) / 100.0f * (root ? root->getRect()->h : 0.0f);
        if (normedMouseTravel != 0 && travel > 0.0f)
            dy = dy / travel * (maxValue - minValue);
        if (std::fabs(dy) >= 1.0f)
        {
            pointer = point;
            send(std::clamp(std::round(value - dy), minValue, maxValue));
        }
    }
}

void AM_View_Display::mouseUp(const AM_Point&, uint32_t)
{
    if (!beamActive)
        return;
    beamActive = 0;
    invalidate();
    AM_ViewControl* target = beamTarget();
    beamTarget() = nullptr;
    const ParamInfo* chosen = target ? target->getParamInfo(0) : nullptr;
    if (chosen && (chosen->flags & kModDestination) != 0 &&
        static_cast<float>(chosen->ParamID) != value)
        send(static_cast<float>(chosen->ParamID));
}

void AM_View_Display::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    if (isReference() || !getParamInfo(kValuePort))
        return;
    if (iterate)
    {
        float v = std::round(value + 1.0f);
        send(v > maxValue ? minValue : v);
    }
    else if (valueDrag)
        send(std::round(defaultValue));
}

void AM_View_Display::mouseWheel(int32_t steps, uint32_t)
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    AM_ViewMan* viewMan = getViewMan();
    if (!parameter || !viewMan)
        return;
    if (!viewMan->isKeepUndoOpen())
    {
        viewMan->beginUndo(
            new AM_ViewControl_ParameterUndo(viewMan, "Change Parameter", parameter, this));
        viewMan->setKeepUndoOpen(true);
    }
    if (parameter->type != AM_ParamType::kInteger ||
        (parameter->flags & AM_View_ControlMenus::kResends) != 0)
        return;
    const int32_t step = steps >= 2 ? 1 : (steps >= -1 ? steps : -1);
    const float v = std::clamp(std::round(value) + static_cast<float>(step), parameter->minValue,
                               parameter->maxValue);
    if (step != 0 && v != value)
        send(v);
}

bool AM_View_Display::mouseEnter(const AM_Point&, const AM_Point&)
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (!parameter)
        return true;
    if ((parameter->flags & AM_View_ControlMenus::kNoValueHint) != 0)
        return false;
    postValueInfo();
    return true;
}

// ---------------------------------------------------------------- drawing

void AM_View_Display::drawBeam(AM_Context* context, const AM_Point& from, const AM_Point& to)
{
    context->setColour(kBeamOuter);
    context->drawLine(from, to, 3.0f);
    context->setColour(kBeamInner);
    context->drawLine(from, to, 1.0f);
}

void AM_View_Display::paintOverlay(AM_Context* context, const AM_Rect&)
{
    if (!beamActive)
        return;
    drawBeam(context, pointer, beamOrigin);
    for (const uint32_t colour : {kBeamOuter, kBeamInner})
    {
        context->setColour(colour);
        context->drawCircle(pointer, 10.0f, colour == kBeamOuter ? 3.0f : 1.0f);
    }
}

void AM_View_Display::draw(AM_Context* context)
{
    if (invisibleDefault && std::round(value) == defaultValue)
        return;
    context->setFont(getFont());
    context->setFontSize(getFontSize());
    if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Colour* fill = getColour(0))
    {
        context->setPaint(fill);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(1))
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           1.0f);
    }
    if (AM_Graphic* shown = getGraphic(1))
    {
        float at = 0.0f;
        if (onOffFeedback)
            at = std::round(value) == defaultValue ? 0.0f : 1.0f;
        else if (getParamInfo(kMeterPort))
            at = meterMax != meterMin ? (meterValue - meterMin) / (meterMax - meterMin) : 0.0f;
        else
            at = maxValue != minValue ? (value - minValue) / (maxValue - minValue) : 0.0f;
        shown->paintSimple(context, bounds, at);
        return;
    }
    if (onOffFeedback)
        return;
    AM_Colour* inactive = getColour(3);
    if (inactive && value == static_cast<float>(inactiveValue))
        context->setPaint(inactive);
    else if (AM_Colour* text = getColour(2))
        context->setPaint(text);
    else
        context->setColour(kOpaqueBlack);
    AM_Rect r = bounds;
    r.y += getFontVOffset();
    const std::string text = valueText();
    context->drawText(text.c_str(), r, static_cast<int>(getFontAlignment()),
                      static_cast<int>(getFontVAlignment()));
}

// ----------------------------------------------------------- script lines

int32_t AM_View_Display::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    int32_t n = AM_FontControl::getPropertyDescriptors(d);
    d[n++] = {kYesNo, "Value Menu upside down", nullptr, &reverseMenu, 0, 1, 0, 1};
    d[n++] = {kYesNo, "Sort Menu alphabetically", nullptr, &sortMenu, 0, 1, 0, 1};
    d[n++] = {kInteger, "normedMouseTravel", nullptr, &normedMouseTravel, 0, 100, 0, 1};
    d[n++] = {kInteger, "inactiveValue", nullptr, &inactiveValue, -100, 100, 0, 1};
    d[n++] = {kYesNo, "only On-Off Feedback", nullptr, &onOffFeedback, 0, 1, 0, 1};
    d[n++] = {kInteger, "Drag Mode", kDragModes, &dragMode, 0, 2, 0, 1};
    return n;
}

void AM_View_Display::outputProperties(std::string* out)
{
    AM_FontControl::outputProperties(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    if (iterate)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='iterate' id='1' value='yes'",
                              name.c_str());
    if (invisibleDefault)
        AM_ScriptText::append(*out,
                              "\nPROPERTY control='%s' name='invisibleDefault' id='1' value='yes'",
                              name.c_str());
    if (normedMouseTravel != 0)
        AM_ScriptText::append(*out,
                              "\nPROPERTY control='%s' name='normedMouseTravel' id='0' value='%i'",
                              name.c_str(), normedMouseTravel);
}

void AM_View_Display::setProperty(const char* name, int32_t id, const char* text)
{
    AM_FontControl::setProperty(name, id, text);
    if (!name || !text)
        return;
    if (std::strcmp(name, "iterate") == 0)
        iterate = 1;
    else if (std::strcmp(name, "forceDrag") == 0)
        dragMode = kForceDrag;
    else if (std::strcmp(name, "invisibleDefault") == 0)
        invisibleDefault = 1;
    else if (std::strcmp(name, "displayTextAlignment") == 0 ||
             std::strcmp(name, "displayTextVAlignment") == 0)
    {
        int32_t alignment = 0;
        SScanf(text, "%d", &alignment);
        if (name[11] == 'V')
            setFontVAlignment(static_cast<uint32_t>(alignment));
        else
            setFontAlignment(static_cast<uint32_t>(alignment));
    }
    else if (std::strcmp(name, "displayTextSize") == 0 ||
             std::strcmp(name, "displayTextVOffset") == 0)
    {
        float number = 0.0f;
        SScanf(text, "%f", &number);
        if (name[11] == 'V')
            setFontVOffset(number);
        else
            setFontSize(number);
    }
    else if (std::strcmp(name, "normedMouseTravel") == 0)
        SScanf(text, "%d", &normedMouseTravel);
}
