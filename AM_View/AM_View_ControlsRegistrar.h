// The process-wide registry of the editor: the control types by name with
// their factories and default sizes, and the named value formatters that
// controls print parameter values with. The first view manager of the
// process creates it and the last one deletes it, so that an editor opened
// later starts with an empty table.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewMan.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"

#include <cstdint>
#include <memory>
#include <vector>

// One control type: the key is its name, compared byte for byte.
struct AM_ControlTypeRecord
{
    // The bits of captionFlags that hold the caption's placement code.
    static constexpr uint32_t kCaptionMask = 0x3F00;

    char name[32] = {};
    float defaultWidth = 0.0f;
    float defaultHeight = 0.0f;
    uint32_t captionFlags = 0; // bits 8 to 13: the caption's placement code
    AM_ControlFactory factory = nullptr;
    uint32_t instanceSize = 0;
};

class AM_View_ControlsRegistrar
{
public:
    static constexpr int32_t kHostCapacity = 256;

    // The registrar, created on the first call (logging
    // "AM_View_ControlsRegistrar instanceCounter: %d").
    static AM_View_ControlsRegistrar& instance();
    // Deletes the registrar with its types and formatters; the next
    // instance() creates a new one.
    static void destroy();
    // Whether a registrar exists now.
    static bool exists();
    // Registrars created in this process.
    static int32_t instanceCounter();

    virtual ~AM_View_ControlsRegistrar();
    AM_View_ControlsRegistrar(const AM_View_ControlsRegistrar&) = delete;
    AM_View_ControlsRegistrar& operator=(const AM_View_ControlsRegistrar&) = delete;

    // Adds a copy of the record; a name that is taken logs "warning: control
    // type already registered (call will be ignored. This might be ok, if
    // multiple ui instances are initialized)" and changes nothing.
    void registerType(const AM_ControlTypeRecord& record, uint32_t instanceSize);
    // A control class that is built takes over the row of its type: the
    // type of that name gets the factory and instance size, and keeps its
    // place, default size and caption. A name not in the table is logged and
    // changes nothing.
    void takeOverType(const char* typeName, AM_ControlFactory factory, uint32_t instanceSize);
    // The type of exactly that name, or null.
    const AM_ControlTypeRecord* findType(const char* typeName) const;

    // A layer above the GUI core (the controls) hands in the function that
    // takes over its rows; every registration of the types runs the
    // installers after the table is filled. An installer is kept once.
    using TypeInstaller = void (*)(AM_View_ControlsRegistrar& registrar);
    static void addTypeInstaller(TypeInstaller installer);
    void runTypeInstallers();
    // The instance size of the first type built by the factory; 0 for none.
    uint32_t getInstanceSize(AM_ControlFactory factory) const;
    const std::vector<AM_ControlTypeRecord>& getTypes() const { return types; }

    AM_ValueToStringList& getFormatters() { return formatters; }
    AM_ObjectHost& getHost() { return host; }

private:
    AM_View_ControlsRegistrar();

    std::vector<AM_ControlTypeRecord> types;
    AM_ObjectHost host;
    AM_ValueToStringList formatters;
};
