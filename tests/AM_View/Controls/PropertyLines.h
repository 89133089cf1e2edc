// Reads a control's written PROPERTY lines back into a control, as the skin
// reader hands them over: each line's name, id and value to setProperty.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstring>
#include <string>

namespace qxr_test
{

// Every "PROPERTY ... name='n' id='i' value='v'" line of the script, in
// order; answers the number of lines read.
inline int32_t readPropertyLines(AM_ViewControl& control, const std::string& script)
{
    int32_t count = 0;
    for (size_t at = script.find("PROPERTY "); at != std::string::npos;
         at = script.find("PROPERTY ", at + 1), ++count)
    {
        const auto field = [&](const char* key)
        {
            const size_t from = script.find(key, at) + std::strlen(key);
            return script.substr(from, script.find('\'', from) - from);
        };
        control.setProperty(field("name='").c_str(), std::stoi(field("id='")),
                            field("value='").c_str());
    }
    return count;
}

} // namespace qxr_test
