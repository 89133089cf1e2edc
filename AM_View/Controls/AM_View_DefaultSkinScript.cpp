/*
 * Builds skin script as plain text: the functions append to the caller's string, and nothing is
 * parsed or checked here. Each CONTROL, PROPERTY or PARAMETER line begins with its own newline and
 * leaves the end open, so calls chain freely and the caller closes the script. Properties and
 * parameters name their control by string, so the same name has to be passed to writeControl and
 * to the calls that follow it. The label and menu writers are built from the smaller ones.
 */
#include "AM_View/Controls/AM_View_DefaultSkinScript.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

namespace AM_View_DefaultSkin
{

using AM_ScriptText::append;

// Each of the four numbers rounds by itself: x 10.4 with width 20.4 gives 10 and 20, though the
// exact right edge, 30.8, is nearer to 31.
void appendBounds(std::string& out, const AM_Rect& r)
{
    append(out, " bounds='%.0f %.0f %.0f %.0f'", static_cast<double>(r.x), static_cast<double>(r.y),
           static_cast<double>(r.w), static_cast<double>(r.h));
}

void writeControl(std::string& out, const char* type, const std::string& name, const AM_Rect& r,
                  const std::string& parent, uint32_t layerMask)
{
    append(out, "\nCONTROL type='%s' name='%s'", type, name.c_str());
    appendBounds(out, r);
    append(out, " parent='%s'", parent.c_str());
    // The mask is written in hexadecimal without quotes, so bit 4 alone appears as 10.
    if (layerMask != 0)
        append(out, " layerMask=%x", layerMask);
}

void writeColours(std::string& out, const std::string& control,
                  std::initializer_list<const char*> colours)
{
    int32_t id = 0;
    for (const char* colour : colours)
    {
        // A skipped colour still uses up its id: {"a", nullptr, "b"} writes ids 0 and 2.
        if (colour)
            writeColour(out, control, id, colour);
        ++id;
    }
}

void writeColour(std::string& out, const std::string& control, int32_t id, const char* colour)
{
    append(out, "\nPROPERTY control='%s' name='colours' id='%d' value='%s'", control.c_str(), id,
           colour);
}

void writeProperty(std::string& out, const std::string& control, const char* property,
                   const char* value)
{
    append(out, "\nPROPERTY control='%s' name='%s' id='0' value='%s'", control.c_str(), property,
           value);
}

void writeAction(std::string& out, const std::string& control, uint32_t code)
{
    append(out, "\nPROPERTY control='%s' name='ActionID' id='1' value='%X'", control.c_str(), code);
}

void writeMenuLook(std::string& out, const std::string& control)
{
    writeColours(out, control, {"skinMenu", "skinPanelBorder", "skinValueText"});
    writeProperty(out, control, "forceMenu", "yes");
    append(out, "\nPROPERTY control='%s' name='displayTextSize' id='0' value='%.1f'",
           control.c_str(), static_cast<double>(kCaptionSize));
    writeProperty(out, control, "displayTextAlignment", "1");
}

void writeParameter(std::string& out, const std::string& control, const char* port,
                    const char* module, const char* parameter)
{
    append(out, "\nPARAMETER control='%s' port='%s' module='%s' parameter='%s'", control.c_str(),
           port, module, parameter);
}

void writeLabel(std::string& out, const std::string& name, const AM_Rect& r,
                const std::string& parent, const std::string& text, const char* colour, float size,
                bool centred, uint32_t layerMask)
{
    writeControl(out, "Label", name, r, parent, layerMask);
    // Only the text is quoted here; the name goes in as it is, so a caller quotes it first where
    // it needs that.
    writeProperty(out, name, "labeltext", AM_STD::quotableText(text.c_str()).c_str());
    writeColour(out, name, 1, colour);
    append(out, "\nPROPERTY control='%s' name='displayTextSize' id='0' value='%.1f'", name.c_str(),
           static_cast<double>(size));
    if (centred)
        writeProperty(out, name, "labelTextAlignment", "1");
}

} // namespace AM_View_DefaultSkin
