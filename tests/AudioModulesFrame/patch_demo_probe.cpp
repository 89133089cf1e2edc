// Builds the demo patch of TestPatch.h, engages it and prints its
// description (module directory, strides, run order, switch parameters,
// sources, chains, parameters) to standard output.
#include "TestPatch.h"

#include <cstdio>

int main()
{
    qxr_test::TestOwner owner;
    qxr_test::buildDemoPatch(owner);
    const std::string text = qxr_test::describePatch(owner);
    std::fputs(text.c_str(), stdout);
    return 0;
}
