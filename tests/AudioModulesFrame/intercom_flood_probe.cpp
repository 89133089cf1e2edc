// Sends as many InterCom messages as its argument says (70 by default) to an
// InterCom object whose ring nobody drains, then prints "unread N" with the
// number of unread messages to standard output. The log goes to standard
// error.
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 70;
    AM_InterComObject interCom(nullptr, "iCom");
    for (int n = 1; n <= count; ++n)
    {
        char body[32];
        AM_STD::sprintv(body, "message %d", n);
        interCom.send("ViewMan", "COM_TEST", body);
    }
    std::printf("unread %d\n", static_cast<int>(interCom.getQueued()));
    return 0;
}
