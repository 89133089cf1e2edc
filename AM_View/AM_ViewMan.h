// The view manager of an open editor, as far as the drawing core needs it:
// the object host of its skin objects and the skin's colour list, with the
// reader of the COLOUR and COL_ELEMENT script lines. The GUI core builds the
// rest of the view manager on this class.
//
// Thread: user interface.
#pragma once

#include "AudioModulesFrame/framework/AM_Object.h"
#include "AudioModulesFrame/framework/AM_ViewManBase.h"

#include <string>

class AM_Colour;
struct AM_ScriptLine;

class AM_ViewMan : public AM_ViewManBase
{
public:
    static constexpr int32_t kHostCapacity = 10000;

    AM_ViewMan();
    ~AM_ViewMan() override;

    AM_ObjectHost& getHost() { return host; }

    // Registers the colour in the host and appends it to the top-level
    // colours; the list owns it.
    void addColour(AM_Colour* colour);
    // The colour or gradient element of exactly that name; with a null name
    // the first colour. Null when there is none.
    AM_Colour* findColour(const char* colourName) const;
    // Reads one COLOUR or COL_ELEMENT line: an existing colour of the name
    // takes the word, otherwise a new one is made (an element as the last
    // child of its parent). Lines without a name or with a zero word, and
    // elements without their parent, are logged and ignored. Returns
    // whether the line was taken.
    bool readColourLine(AM_ScriptLine& line);
    // The colour section of the skin: every colour's line, in list order.
    void writeColours(std::string& script) const;

private:
    AM_ObjectHost host;
    AM_Colour* firstColour = nullptr; // owns its later siblings
};
