// What the objects below the GUI core need of an open editor's view manager:
// the numbers of its GUI objects, its parameter provider and the drag
// modifiers of the control under the pointer. The GUI core's view manager
// derives from it.
//
// Thread: user interface.
#pragma once

#include <cstdint>
#include <optional>

class AM_IParameterProvider;

class AM_ViewManBase
{
public:
    AM_ViewManBase() = default;
    AM_ViewManBase(const AM_ViewManBase&) = delete;
    AM_ViewManBase& operator=(const AM_ViewManBase&) = delete;
    virtual ~AM_ViewManBase() = default;

    // The object counter, then counts on: the numbers that one view manager
    // hands its GUI objects are distinct and rising.
    uint32_t nextObjectId() { return objectCounter++; }
    // The number the next object will get, without taking it.
    uint32_t peekObjectId() const { return objectCounter; }
    // A skin's saved counter: generated names go on from there.
    void setObjectCounter(uint32_t next) { objectCounter = next; }

    // The editor's parameter provider; null until the editor sets it.
    AM_IParameterProvider* getParameterProvider() const { return parameterProvider; }
    void setParameterProvider(AM_IParameterProvider* provider) { parameterProvider = provider; }

    // The modifier flags that the control under the pointer recorded when its
    // last drag began (bit 0: fine adjust), or nothing when no control lies
    // under the pointer.
    virtual std::optional<uint32_t> getMouseOverDragModifiers() const { return std::nullopt; }

private:
    uint32_t objectCounter = 0;
    AM_IParameterProvider* parameterProvider = nullptr;
};
