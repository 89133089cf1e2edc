// The skin editor's inspector: the selected control binds the edit fields
// of the inspector panes to its colours, graphics, ports, name and
// properties. A section grows by cloning its last row 20 units further down;
// rows not in use move to a layer the inspector does not show; each
// section's pane and rider are sized to the rows in use.
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_EditMenus.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstring>

namespace
{

constexpr float kRow = static_cast<float>(AM_View_EditMenus::kRowHeight);
// These two are layer masks handed to setLayerMask: 1 is bit 0 and 4 is bit 2, so a hidden row
// keeps its place in the tree and only changes layer.
constexpr uint32_t kShownRow = 1;
constexpr uint32_t kHiddenRow = 4;
constexpr int32_t kColourRows = 32;
constexpr int32_t kGraphicRows = 32;
constexpr int32_t kParameterRows = 64;
constexpr int32_t kPropertyRows = 100;
// A layer index, unlike the masks above: it is compared with getCurrentLayer.
constexpr int32_t kCollapsedRiderLayer = 1;

// The named control of the inspector, anywhere below the root pane.
class Inspector
{
public:
    // A null view manager leaves the root null; each lookup then answers null, and the callers
    // pass over the row.
    explicit Inspector(AM_ViewMan* viewMan) : root(viewMan ? viewMan->getRootPane() : nullptr) {}

    AM_ViewControl* find(const char* name) const
    {
        // A descendant that carries the name but is no AM_ViewControl counts as not found.
        return root && name ? dynamic_cast<AM_ViewControl*>(root->findDescendant(name)) : nullptr;
    }
    AM_ViewControl* find(const char* format, int32_t number) const
    {
        char name[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(name, format, number);
        return find(name);
    }
    // A copy of the row above, named and placed as row `number`.
    static AM_ViewControl* cloneRow(AM_ViewControl* above, const char* format, int32_t number,
                                    float down)
    {
        AM_ViewControl* copy = above ? above->clone(false, nullptr, 0, 0) : nullptr;
        if (!copy)
            return nullptr;
        char name[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(name, format, number);
        // The rows are looked up by name, so the copy must give up the name of the row above and
        // take its own number.
        copy->setName(name);
        copy->moveBy(0, down, false, false);
        return copy;
    }

private:
    AM_ViewControl* root;
};

// One section of slot rows: each row's field is bound for the slots the
// control has, and the first row stays shown even without slots. Answers the
// rows in use.
template <typename Bind>
int32_t fillRows(const Inspector& inspector, const char* format, int32_t limit, int32_t slots,
                 const char* cloneLog, Bind bind)
{
    // The count includes row 0 when it is shown without slots, so a section whose first row exists
    // never shrinks to nothing. With 3 slots and only rows 0 and 1 present, row 2 is cloned from
    // row 1 and the answer is 3.
    int32_t counted = 0;
    AM_ViewControl* above = nullptr;
    for (int32_t i = 0; i < limit; ++i)
    {
        AM_ViewControl* row = inspector.find(format, i);
        // Cloning needs the row just above. If that one is missing too, the slot gets no row, and
        // cloning resumes only after a row that exists.
        if (!row && i < slots && above)
        {
            if (cloneLog)
                AM_STD::log("%s", cloneLog);
            row = Inspector::cloneRow(above, format, i, kRow);
            if (row)
                ++counted;
            // After a failed clone the row is null here, so a binder must accept null; those in
            // fillInspector do, through fieldOf.
            bind(row, true, i);
            above = row;
            continue;
        }
        if (row)
        {
            // Rows past the slots are still passed to the binder, with used false, so that it can
            // drop the target they had from a control selected earlier.
            const bool used = i < slots;
            bind(row, used, i);
            row->setLayerMask(used || i == 0 ? kShownRow : kHiddenRow);
            counted += used || i == 0 ? 1 : 0;
        }
        above = row;
    }
    return counted;
}

// Answers null for a null row as well as for a control of another class, so callers need just one
// test.
AM_View_EditMenus* fieldOf(AM_ViewControl* row)
{
    return dynamic_cast<AM_View_EditMenus*>(row);
}

} // namespace

// Goes through colours, graphics, parameters and then name with properties, and sizes each section
// after its rows are settled. It may run again for another control: rows found by name are bound
// anew, and clones are made only for missing numbers.
void AM_ViewControl::fillInspector()
{
    const Inspector inspector(owner);

    AM_STD::log("COLOURS");
    const int32_t colourRows =
        fillRows(inspector, "*i*CtrlColour%d", kColourRows, colourCount, "creating clone!",
                 [this](AM_ViewControl* row, bool used, int32_t i)
                 {
                     if (AM_View_EditMenus* field = fieldOf(row))
                         field->bindColour(used ? this : nullptr, i);
                 });
    // The second set of colour rows is numbered from 1, so slot 0 is shown by row 1. It binds no
    // field, and without colours its first row is hidden too, unlike in fillRows.
    AM_ViewControl* above = nullptr;
    for (int32_t i = 0; i < kColourRows; ++i)
    {
        AM_ViewControl* row = inspector.find("*i*Ctrl_Co%d", i + 1);
        const bool used = i < colourCount;
        if (!row && used && above)
        {
            AM_STD::log("creating clone!");
            row = Inspector::cloneRow(above, "*i*Ctrl_Co%d", i + 1, kRow);
        }
        else if (row)
        {
            if (used)
                AM_STD::log("UpdateInspector Colour on existing View");
            row->setLayerMask(used ? kShownRow : kHiddenRow);
        }
        above = row;
    }
    // Comes after the loop above so that rows cloned there can get their colour as well.
    showColoursInInspector();
    AM_STD::log("/COLOURS");
    sizeInspector("*i*ColoursRider", "*i*CtrlColours", colourRows);

    const int32_t graphicRows = fillRows(inspector, "*i*CtrlGraphic%d", kGraphicRows, graphicCount,
                                         "creating clone for graphics!",
                                         [this](AM_ViewControl* row, bool used, int32_t i)
                                         {
                                             if (AM_View_EditMenus* field = fieldOf(row))
                                                 field->bindGraphic(used ? this : nullptr, i);
                                         });
    sizeInspector("*i*GraphicsRider", "*i*CtrlGraphics", graphicRows);

    const int32_t parameterRows =
        fillRows(inspector, "*i*CtrlParam%d", kParameterRows, portCount, nullptr,
                 [this](AM_ViewControl* row, bool used, int32_t i)
                 {
                     if (AM_View_EditMenus* field = fieldOf(row))
                         field->bindParam(used ? this : nullptr, i);
                 });
    sizeInspector("*i*ParamsRider", "*i*CtrlParams", parameterRows);

    int32_t propertyRows = 0;
    // The name row is both the first line of this section and the pattern from which missing
    // property rows are cloned.
    AM_ViewControl* nameRow = inspector.find("*i*CtrlName");
    if (AM_View_EditMenus* field = fieldOf(nameRow))
    {
        // The field writes the name field itself, 31 characters and the zero.
        field->bindText(this, const_cast<char*>(getName()), AM_GuiObject::kNameBytes, "Control");
        nameRow->setLayerMask(kShownRow);
    }
    AM_View_Property records[kMaxDescriptors];
    const int32_t count = getPropertyDescriptors(records);
    for (int32_t i = 0; i < count && i < kPropertyRows; ++i)
    {
        AM_ViewControl* row = inspector.find("*i*CtrlProperty%d", i);
        // Each clone is taken from the name row, not from the property above, so the distance
        // grows with the index: property 2 lies 3 rows, or 60 units, below the name.
        if (!row && nameRow)
        {
            AM_STD::log("creating clone for props!");
            row = Inspector::cloneRow(nameRow, "*i*CtrlProperty%d", i,
                                      kRow * static_cast<float>(i + 1));
        }
        if (!row)
            continue;
        row->setLayerMask(kShownRow);
        if (AM_View_EditMenus* field = fieldOf(row))
            field->bindProperty(this, records[i]);
    }
    // Hides the property rows that a control with more properties left behind. Rows are numbered
    // without gaps, so the first missing number ends the search.
    for (int32_t i = count; i < kPropertyRows - 1; ++i)
    {
        AM_ViewControl* row = inspector.find("*i*CtrlProperty%d", i);
        if (!row)
            break;
        row->setLayerMask(kHiddenRow);
    }
    // One row more than the properties, for the name: 3 properties make 4 rows, 80 units high.
    if (nameRow)
        propertyRows = count + 1;
    sizeInspector("*i*CtrlRider", "*i*CtrlProps", propertyRows);
}

void AM_ViewControl::releaseInspector()
{
    // The fields stay where they are and keep their captions; only their
    // links into this control go. The control keeps its own links (parent,
    // place, ports) for an undo that puts it back.
    if (AM_ViewControl* root = owner ? owner->getRootPane() : nullptr)
        forEachViewControl(root,
                           [this](AM_ViewControl* control)
                           {
                               // The walk covers the whole tree under the root pane and picks
                               // fields by class, so it does not depend on row names or on how
                               // many rows there are.
                               if (AM_View_EditMenus* field = fieldOf(control))
                                   field->releaseTargetWithin(this);
                           });
}

// Sends to each row that exists, also past the colour count, where the colour is null. It binds
// and sizes nothing, so it can refresh the colours alone.
void AM_ViewControl::showColoursInInspector()
{
    const Inspector inspector(owner);
    for (int32_t i = 0; i < kColourRows; ++i)
        if (AM_ViewControl* row = inspector.find("*i*Ctrl_Co%d", i + 1))
            row->receiveMessage(this, AM_ViewMsg::kInspectorShowColour, static_cast<uint32_t>(i),
                                i < colourCount ? getColour(i) : nullptr);
}

// Fits the pane to its rows, then the rider to the pane plus one header row, and places the pane
// right under that header. With 3 rows the pane is 60 high and the rider 80, or 20 when collapsed.
void AM_ViewControl::sizeInspector(const char* riderName, const char* paneName, int32_t rows)
{
    const Inspector inspector(owner);
    AM_ViewControl* pane = inspector.find(paneName);
    if (!pane)
    {
        AM_STD::log("sizeInsopector inPane NULL");
        return;
    }
    AM_STD::log("sizeInsopector inPane %s", pane->getName());
    // A pane whose current layer is named "-" is folded: it still gets its full height, but the
    // rider keeps just the header row.
    const char* layerName = pane->getLayerName(pane->getCurrentLayer());
    const bool collapsed = layerName && std::strcmp(layerName, "-") == 0;
    const float height = kRow * static_cast<float>(rows);
    // Invalidated before and after the change, so that the old area is repainted too when the pane
    // shrinks.
    pane->invalidate();
    // growBy takes a difference, not a height; a second call with the same number of rows grows by
    // 0.
    pane->growBy(0, 0, 0, height - pane->getRect()->h, false);
    pane->invalidate();
    AM_ViewControl* rider = inspector.find(riderName);
    if (!rider)
    {
        AM_STD::log("Rider NULL");
        return;
    }
    if (rider->getCurrentLayer() != kCollapsedRiderLayer)
    {
        const float riderHeight = collapsed ? kRow : height + kRow;
        rider->growBy(0, 0, 0, riderHeight - rider->getRect()->h, false);
        rider->invalidate();
        if (rider->isVisible(true))
            pane->showForLayer(true, kAllLayers, false);
    }
    else
    {
        rider->growBy(0, 0, 0, kRow - rider->getRect()->h, false);
        rider->invalidate();
    }
    // The pane's top belongs one row below the rider's top: with the rider at 100 and the pane at
    // 150, dy is -30 and the pane lands at 120.
    const float dy = rider->getRect()->y + kRow - pane->getRect()->y;
    if (dy != 0.0f)
        pane->moveBy(0, dy, false, false);
}
