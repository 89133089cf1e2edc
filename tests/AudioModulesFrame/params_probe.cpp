// Builds the parameter test patch of ParamTestPatch.h, engages it and prints
// its parameter table to standard output, one line per parameter.
#include "ParamTestPatch.h"

#include <cstdio>

int main()
{
    qxr_test::ParamTestOwner owner;
    qxr_test::buildParamTestPatch(owner);
    owner.engage();
    const std::string text = qxr_test::describeParameterTable(*owner.paraMan);
    std::fputs(text.c_str(), stdout);
    return 0;
}
