// The radio group: rows over the set bits of up to eight integer
// parameters, a press flipping one bit.
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

namespace
{

const uint32_t kIntegerTypes[] = {AM_ParamType::kInteger};
// The position in this table is the port number used throughout the class, and the constructor
// passes it with kPorts as its length, so the two must agree.
const AM_ViewPortDefinition kRadioPorts[] = {
    {0, "Radio 1", 1, kIntegerTypes}, {1, "Radio 2", 1, kIntegerTypes},
    {2, "Radio 3", 1, kIntegerTypes}, {3, "Radio 4", 1, kIntegerTypes},
    {4, "Radio 5", 1, kIntegerTypes}, {5, "Radio 6", 1, kIntegerTypes},
    {6, "Radio 7", 1, kIntegerTypes}, {7, "Radio 8", 1, kIntegerTypes}};
const AM_SlotName kRadioColours[] = {"Background", "Border", "Text", "BackgroundHilite",
                                     "TextHilite"};
const AM_SlotName kRadioGraphics[] = {"RadioBackground", "RadioForeGround"};

constexpr uint32_t kSecondary = 2;

int32_t popcount(int32_t bits)
{
    // The cast is there because the builtin counts the bits of an unsigned value.
    return __builtin_popcount(static_cast<uint32_t>(bits));
}

} // namespace

AM_View_Radio::AM_View_Radio(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Radio/Buttongroup", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, kPorts, kRadioPorts, 0, nullptr, 5, kRadioColours, 2, kRadioGraphics,
                            false);
}

AM_ViewControl* AM_View_Radio::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Radio(viewMan, rect);
}

int32_t AM_View_Radio::maximumOf(int32_t port) const
{
    // A port without a parameter yields 0 and so has no rows. A maximum of 5 has bits 0 and 2 set
    // and gives two rows.
    const ParamInfo* parameter = const_cast<AM_View_Radio*>(this)->getParamInfo(port);
    // Negative maxima have no rows.
    return parameter && parameter->maxValue > 0.0f ? static_cast<int32_t>(parameter->maxValue) : 0;
}

int32_t AM_View_Radio::countRows() const
{
    int32_t rows = 0;
    for (int32_t p = 0; p < kPorts; ++p)
        rows += popcount(maximumOf(p));
    return rows;
}

int32_t AM_View_Radio::rowAt(const AM_Point& point) const
{
    const int32_t rows = countRows();
    // Leaves early so that neither an empty group nor a flat rectangle reaches the division.
    if (rows < 1 || bounds.h <= 0.0f)
        return -1;
    // The height is shared by half a row more than there are. With 4 rows in 90 units each takes
    // 20, and the last 10 units belong to none and give -1.
    const auto row =
        static_cast<int32_t>((point.y - bounds.y) / (bounds.h / (static_cast<float>(rows) + 0.5f)));
    return row >= 0 && row < rows ? row : -1;
}

int32_t AM_View_Radio::flipBitForMaxValue(int32_t value, int32_t maximum, int32_t row)
{
    int32_t seen = 0;
    // Stops before bit 31, the sign bit. For maximum 10 (binary 1010) row 1 is bit 3, so value 2
    // becomes 10.
    for (int32_t bit = 0; bit < 31; ++bit)
        if ((maximum >> bit) & 1)
        {
            if (seen++ == row)
                return value ^ (1 << bit);
        }
    // Reached when the maximum has no more than row set bits; the value is returned unchanged.
    AM_STD::log("can't flipBitForMaxValue");
    return value;
}

bool AM_View_Radio::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    int32_t row = rowAt(point);
    AM_ViewMan* viewMan = getViewMan();
    if (row < 0 || !viewMan)
        return false;
    // The secondary press opens the menu and flips nothing. The row test above comes first, so it
    // too needs a point on a row.
    if ((modifiers & kSecondary) != 0)
    {
        viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
        collectPortParams(0);
        return viewMan->showMenu(this, AM_MenuType_ControlMenu);
    }
    // A maximum whose bits are not the lowest ones: the row names the n-th
    // set bit of the maximum, which is the bit the press flips.
    int32_t port = 0;
    // row goes in by value and comes back through the reference as the row within its port, so
    // from here on it no longer counts from the top of the group.
    if (!portOfRow(row, port, row))
        return false;
    const auto current = static_cast<int32_t>(getValue(port));
    const auto v = static_cast<float>(flipBitForMaxValue(current, maximumOf(port), row));
    // The change is enclosed by the begin and the end of one gesture, so each press is a complete
    // edit.
    portGesture(port, true);
    changeParameterValue(port, &v);
    portGesture(port, false);
    return false;
}

bool AM_View_Radio::portOfRow(int32_t row, int32_t& port, int32_t& rowInPort) const
{
    if (row < 0)
        return false;
    for (int32_t p = 0; p < kPorts; ++p)
    {
        // Ports are stacked in order, each taking as many rows as its maximum has set bits. With
        // maxima 5 and 7, row 3 passes the two rows of port 0 and becomes row 1 of port 1. On
        // failure the outputs stay untouched.
        const int32_t rows = popcount(maximumOf(p));
        if (row < rows)
        {
            port = p;
            rowInPort = row;
            return true;
        }
        row -= rows;
    }
    return false;
}

int32_t AM_View_Radio::portAtPoint(const AM_Point& point)
{
    int32_t port = -1;
    int32_t row = 0;
    // A point on no row arrives as -1, which portOfRow() refuses, so the answer is -1 as well.
    return portOfRow(rowAt(point), port, row) ? port : -1;
}

void AM_View_Radio::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    // In the skin editor the second click flips no bit, as the first does not.
    if ((getStateFlags() & AM_ControlState::kEditMode) == 0)
        mouseDown(point, modifiers);
}

bool AM_View_Radio::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                      int32_t entryIndex, const AM_MenuEntry* entry)
{
    // A missing entry or command 0 is reported as handled in every menu context and never reaches
    // the base class.
    if (!entry || entry->command == 0)
        return true;
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

bool AM_View_Radio::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::title(*this, point, open))
        return false;
    // The base adds its entries between the title and the finish. It gets false for open, and the
    // caller's own flag goes to finish(), the last step.
    AM_ViewControl::buildContextMenu(point, false);
    return AM_View_EditMenu::finish(*this, open);
}
