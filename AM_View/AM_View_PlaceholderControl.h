// The control types of the skin whose classes are not built yet. A
// placeholder stands in for a control of such a type: it sits in the tree
// with its name, bounds, layers and prototype like any control, and keeps
// the PROPERTY, PARAMETER and LISTENER lines a script gives it word for
// word, so that a skin that uses the type is written back as it was read.
// The 83 types of the registry are registered with placeholder factories;
// a type whose class lands takes over its row.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>
#include <string>
#include <vector>

class AM_View_ControlsRegistrar;

// One row of the table of control types.
struct AM_ControlTypeRow
{
    const char* name;
    float defaultWidth;
    float defaultHeight;
    uint32_t captionCode; // the caption's placement code (0: none)
    bool container;
};

class AM_View_PlaceholderControl : public AM_ViewControl
{
public:
    // The type of row `row` of the table; a container row makes a container.
    AM_View_PlaceholderControl(AM_ViewMan* viewMan, const AM_Rect& rect, size_t row);

    const char* getTypeName() const override { return typeName; }
    // "prototype" acts as on every control; any other line is kept.
    void setProperty(const char* name, int32_t id, const char* value) override;
    void connectParameter(const char* portName, const char* moduleName, const char* parameterName,
                          const char* valueStringName) override;
    bool connectListener(const char* portName, AM_ViewControl* provider,
                         const char* providerPort) override;
    // The kept "colours", "graphics" and PARAMETER lines after the base's.
    void outputControl(std::string* out) override;
    // The kept LISTENER and PROPERTY lines after the base's.
    void outputProperties(std::string* out) override;

    // The table of the 83 control types, in registration order.
    static const std::vector<AM_ControlTypeRow>& typeTable();
    // Registers every row with a placeholder factory.
    static void registerTypes(AM_View_ControlsRegistrar& registrar);

private:
    AM_View_PlaceholderControl(AM_ViewMan* viewMan, const AM_Rect& rect, const char* name,
                               bool isContainer);

    // A kept line: PROPERTY (a name, id, value), PARAMETER (port, module,
    // parameter, value string) or LISTENER (port, control, port).
    struct KeptLine
    {
        enum Kind
        {
            kSlot,
            kProperty,
            kParameter,
            kListener,
        } kind;
        std::string words[4];
        int32_t id = 0;
        bool hasValueString = false;
    };

    const char* typeName;
    std::vector<KeptLine> kept;
};
