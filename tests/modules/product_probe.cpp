// Engages one instance of the product's audio manager in a process of its
// own and answers one question about it on standard output:
//   product_probe tree [--id CODE]   the module tree, one "name parameters"
//                                    line per module, indented by depth
//   product_probe get MODULE:PARAM   the parameter's value after engage
// CODE is a four-character plug-in identifier (default "vQXR"). Exit status 2
// for a bad command line or an unknown parameter.
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "modules/QuintarXR_AudioMan.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

void printTree(AM_AudioObject* object, int32_t depth)
{
    for (; object; object = object->getNextObject())
    {
        std::printf("%*s%s %d\n", 2 * depth, "", object->getName(), object->getParameterCount());
        printTree(object->getFirstChildObject(), depth + 1);
    }
}

uint32_t codeOf(const char* text)
{
    if (std::strlen(text) != 4)
        return 0;
    uint32_t code = 0;
    for (int32_t i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<uint8_t>(text[i]);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: product_probe tree [--id CODE] | get MODULE:PARAM\n");
        return 2;
    }
    const std::string command = argv[1];
    uint32_t id = QuintarXR_AudioMan::kPluginID;
    if (command == "tree" && argc == 4 && std::strcmp(argv[2], "--id") == 0)
        id = codeOf(argv[3]);
    if (id == 0 || (command != "tree" && command != "get") || (command == "get" && argc != 3))
    {
        std::fprintf(stderr, "bad command line\n");
        return 2;
    }
    QuintarXR_AudioMan manager(id);
    manager.engage();
    if (command == "tree")
    {
        printTree(manager.getMainLoop(), 0);
        return 0;
    }
    const std::string name = argv[2];
    const size_t colon = name.find(':');
    const int32_t parameter = colon == std::string::npos
                                  ? -1
                                  : manager.findParameterID(name.substr(0, colon).c_str(),
                                                            name.substr(colon + 1).c_str());
    if (parameter < 0)
    {
        std::fprintf(stderr, "no parameter %s\n", name.c_str());
        return 2;
    }
    std::printf("%g\n", static_cast<double>(manager.getParameterValue(parameter, false)));
    return 0;
}
