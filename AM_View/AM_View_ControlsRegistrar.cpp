// The controls registrar: one per process while any editor is open.
#include "AM_View/AM_View_ControlsRegistrar.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstring>
#include <vector>

namespace
{
// Null means that no registrar exists. The counter below is not reset by destroy, so it goes on
// counting across registrars.
AM_View_ControlsRegistrar* g_registrar = nullptr;
int32_t g_created = 0;

std::vector<AM_View_ControlsRegistrar::TypeInstaller>& installers()
{
    // A static inside the function is built on first use, so an installer can be added during
    // static initialisation of another source file. The list is separate from the registrar and
    // survives destroy, which lets the next registrar run the same installers.
    static std::vector<AM_View_ControlsRegistrar::TypeInstaller> list;
    return list;
}
} // namespace

AM_View_ControlsRegistrar& AM_View_ControlsRegistrar::instance()
{
    if (!g_registrar)
    {
        g_registrar = new AM_View_ControlsRegistrar();
        ++g_created;
        AM_STD::log("AM_View_ControlsRegistrar instanceCounter: %d", g_created);
    }
    return *g_registrar;
}

void AM_View_ControlsRegistrar::destroy()
{
    delete g_registrar;
    g_registrar = nullptr;
}

bool AM_View_ControlsRegistrar::exists()
{
    return g_registrar != nullptr;
}

int32_t AM_View_ControlsRegistrar::instanceCounter()
{
    return g_created;
}

// The formatters receive the address of the host. The class declares host first, so it is built
// before them and destroyed after them.
AM_View_ControlsRegistrar::AM_View_ControlsRegistrar() : host(kHostCapacity), formatters(&host) {}

AM_View_ControlsRegistrar::~AM_View_ControlsRegistrar() = default;

void AM_View_ControlsRegistrar::registerType(const AM_ControlTypeRecord& record,
                                             uint32_t instanceSize)
{
    if (findType(record.name))
    {
        AM_STD::log("warning: control type already registered (call will be ignored. This might "
                    "be ok, if multiple ui instances are initialized)");
        return;
    }
    types.push_back(record);
    // The size argument replaces whatever instanceSize the record brought along.
    types.back().instanceSize = instanceSize;
}

void AM_View_ControlsRegistrar::takeOverType(const char* typeName, AM_ControlFactory factory,
                                             uint32_t instanceSize)
{
    for (AM_ControlTypeRecord& record : types)
    {
        if (typeName && std::strcmp(record.name, typeName) == 0)
        {
            record.factory = factory;
            record.instanceSize = instanceSize;
            return;
        }
    }
    AM_STD::log("warning: no control type %s to take over", typeName ? typeName : "");
}

void AM_View_ControlsRegistrar::addTypeInstaller(TypeInstaller installer)
{
    for (TypeInstaller known : installers())
        if (known == installer)
            return;
    if (installer)
        installers().push_back(installer);
}

void AM_View_ControlsRegistrar::runTypeInstallers()
{
    // An installer must not add another installer from here, since growing the list would
    // invalidate this loop.
    for (TypeInstaller installer : installers())
        installer(*this);
}

const AM_ControlTypeRecord* AM_View_ControlsRegistrar::findType(const char* typeName) const
{
    if (!typeName)
        return nullptr;
    // The result points into the vector, so a later registerType may move the rows and leave it
    // dangling.
    for (const AM_ControlTypeRecord& record : types)
        if (std::strcmp(record.name, typeName) == 0)
            return &record;
    return nullptr;
}

uint32_t AM_View_ControlsRegistrar::getInstanceSize(AM_ControlFactory factory) const
{
    // Types may share a factory; the one registered first answers.
    for (const AM_ControlTypeRecord& record : types)
        if (record.factory == factory)
            return record.instanceSize;
    return 0;
}
