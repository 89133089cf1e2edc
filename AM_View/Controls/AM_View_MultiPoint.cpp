// The multipoint wave editor: its ports and the blocks they bring, the wave
// operations its client calls, the client link, properties, menus and the
// menu commands.
#include "AM_View/Controls/AM_View_MultiPoint.h"

#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/Controls/AM_View_DotShapes.h"
#include "AM_View/Controls/AM_View_MultiOrder.h"
#include "AM_View/Controls/AM_View_WholeBlock.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ConsoleLine.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

const uint32_t kBlockTypes[] = {AM_ParamType::kDataBlock};
const uint32_t kNumberTypes[] = {AM_ParamType::kInteger, AM_ParamType::kFloat};
// The first number of each entry is the port index and must agree with PortIndex, because the code
// addresses ports by those constants. The third is the length of the type list that follows it: 1
// for blocks, 2 for numbers.
const AM_ViewPortDefinition kPorts[] = {{0, "Curve", 1, kBlockTypes},
                                        {1, "Wavetables", 1, kBlockTypes},
                                        {2, "Select", 2, kNumberTypes},
                                        {3, "Mode", 2, kNumberTypes}};
// The length of this list, like those of kPorts and kGraphics, is repeated as a literal in the
// constructor's setupColoursAndGraphics call. Adding an entry means changing the number there too.
const AM_SlotName kColours[] = {"Background", "Border",    "Dot",        "Line",
                                "Text",       "SelectDot", "MorphCurve", "Curve Fill"};
const AM_SlotName kGraphics[] = {"Background"};
constexpr int32_t kWaves = MultipointWaveset::kWaves;

// The block size a data-block port's descriptor gives, 0 for none.
int32_t blockBytes(const ParamInfo* parameter)
{
    // Written as a negated comparison so that a NaN maxValue also yields 0, as zero and negative
    // ones do.
    if (!parameter || !(parameter->maxValue > 0.0f))
        return 0;
    // Capped before the cast, since converting a float too large for int32_t is undefined
    // behaviour.
    return parameter->maxValue >= 1e9f ? 1000000000 : static_cast<int32_t>(parameter->maxValue);
}

} // namespace

AM_View_Multipoint::AM_View_Multipoint(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect), waveset(MultipointWaveset::makeDefault())
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "MultiPoint", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 4, kPorts, 0, nullptr, 8, kColours, 1, kGraphics, false);
}

AM_View_Multipoint::~AM_View_Multipoint()
{
    // The client holds a plain pointer to this editor, so it has to drop it before the editor is
    // gone.
    if (client)
        client->forgetEditor(this);
    client = nullptr;
}

AM_ViewControl* AM_View_Multipoint::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Multipoint(viewMan, rect);
}

// ----------------------------------------------------------------- ports

void AM_View_Multipoint::setParameterValue(int32_t i, const void* value)
{
    if (i == kModePort)
    {
        // The 0.1 makes truncation tolerant of values slightly below a whole number: 1.95 becomes
        // 2.05 and gives 2. A null value counts as 0, which is cyclic.
        const float v = value ? *static_cast<const float*>(value) + 0.1f : 0.0f;
        // The range test comes before the cast, so NaN, negative and too large values become -1
        // and end up as cyclic below.
        const int32_t k = v >= 0.0f && v < 4.0f ? static_cast<int32_t>(v) : -1;
        const int32_t next = k == 1 ? kOneShot : (k == 2 || k == 3 ? kDraw : kCyclic);
        if (next != mode)
        {
            mode = next;
            // Rendering depends on the mode, both for the choice between points and drawn values
            // and for the closing, so a change makes all 16 thumbnails stale.
            allWavesChanged();
            invalidate();
        }
        return;
    }
    AM_ViewControl::setParameterValue(i, value);
    const ParamInfo* parameter = getParamInfo(i);
    if (i == kCurvePort || i == kWavetablesPort)
    {
        // A value that points at the editor's own block is already the current state. Returning
        // here avoids a memcpy onto itself and a needless refresh of every thumbnail.
        void* own = i == kCurvePort ? static_cast<void*>(&waveset) : static_cast<void*>(&values);
        if (value == own)
            return;
        if (!parameter || !value)
        {
            AM_printLine(
                "AM_View_Multipoint::setParameterValue ( int inNumPort, void* inValue ) value "
                "NULL\n");
            return;
        }
        // This is 0 when the descriptor gives no size; the copies below then move nothing. A block
        // shorter than the editor's struct replaces the leading bytes and leaves the rest as it
        // was.
        const int32_t bytes = blockBytes(parameter);
        if (i == kCurvePort)
        {
            if (bytes != static_cast<int32_t>(sizeof waveset))
                AM_STD::log("AM_View_Multipoint: a point block of %d bytes, not %d; the first "
                            "%d are edited",
                            bytes, static_cast<int32_t>(sizeof waveset),
                            std::min(bytes, static_cast<int32_t>(sizeof waveset)));
            // Has to be read before the memcpy overwrites it, as it is compared with the new count
            // further down.
            const int32_t count = waveset.count();
            std::memcpy(&waveset, value, std::min<size_t>(bytes, sizeof waveset));
            // The incoming bytes are arbitrary, so they are brought into range before count() is
            // compared and before any wave is rendered from them.
            if (const int32_t fixed = AM_Multipoint::bound(waveset))
                AM_STD::log("AM_View_Multipoint: %d fields of the point block out of range", fixed);
            // Other points (a preset, an undone insertion): the flags of the
            // old ones would mark handles that are not there, or others.
            if (waveset.count() != count)
                clearSelection();
        }
        else
        {
            if (bytes != static_cast<int32_t>(sizeof values))
                AM_printLine("oops... Wavevalues size is %d\n", bytes);
            std::memcpy(&values, value, std::min<size_t>(bytes, sizeof values));
            if (const int32_t fixed = AM_Multipoint::bound(values))
                AM_STD::log("AM_View_Multipoint: %d wave values out of range", fixed);
        }
        allWavesChanged();
        invalidate();
        return;
    }
    if (i == kSelectPort && parameter && value)
    {
        // The port's values start at minValue while waves count from 0. With a minValue of 1, a
        // value of 4.4 gives position 3.4 and wave 3. selectWave does the reverse.
        const float position = *static_cast<const float*>(value) - parameter->minValue;
        // A NaN would pass through round and clamp unchanged, and casting it to an integer is
        // undefined.
        if (!std::isfinite(position))
            return;
        // Keeps the fraction that the rounded wave index below loses.
        selectPosition = position;
        const int32_t w = static_cast<int32_t>(std::clamp(std::round(position), 0.0f, 15.0f));
        // The client hears real changes of the wave alone, while the redraw below happens either
        // way because the fractional position may have moved.
        if (w != selectedWave)
        {
            selectedWave = w;
            if (client)
                client->selectedWaveChanged(w);
        }
        invalidate();
    }
}

// Recognises the editor's own block by its address. In that case, given a descriptor and a
// provider, AM_wholeBlock builds the bytes to send; any other value, or an empty result, goes to
// the base as it came.
void AM_View_Multipoint::sendParameterValue(int32_t i, const void* value)
{
    const void* own = i == kCurvePort ? static_cast<const void*>(&waveset)
                                      : (i == kWavetablesPort ? &values : nullptr);
    // Has a meaning for the two block ports alone; for the others own is null and this size is not
    // used.
    const size_t ownBytes = i == kCurvePort ? sizeof waveset : sizeof values;
    const ParamInfo* parameter = getParamInfo(i);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    // Kept in a local because the base call below reads from its storage.
    const std::vector<uint8_t> whole = own && value == own && parameter && provider
                                           ? AM_wholeBlock(*provider, *parameter, own, ownBytes)
                                           : std::vector<uint8_t>();
    AM_ViewControl::sendParameterValue(i, whole.empty() ? value : whole.data());
}

// Draw mode reports cyclic as well, since one-shot is the single mode that is told apart.
AM_Multipoint::Closing AM_View_Multipoint::closing() const
{
    return mode == kOneShot ? AM_Multipoint::Closing::kOneShot : AM_Multipoint::Closing::kCyclic;
}

void AM_View_Multipoint::sendCurve()
{
    // The float pointer merely carries the block's address. It must be the member itself and not a
    // copy, because setParameterValue and sendParameterValue identify the block by comparing
    // addresses.
    changeParameterValue(kCurvePort, reinterpret_cast<const float*>(&waveset));
    invalidate();
}

void AM_View_Multipoint::sendValues()
{
    changeParameterValue(kWavetablesPort, reinterpret_cast<const float*>(&values));
    invalidate();
}

void AM_View_Multipoint::waveChanged(int32_t w)
{
    if (client)
        client->waveChanged(w);
}

void AM_View_Multipoint::allWavesChanged()
{
    for (int32_t w = 0; w < kWaves; ++w)
        waveChanged(w);
}

// ------------------------------------------------------ wave operations

void AM_View_Multipoint::selectWave(int32_t w)
{
    // Set before the value is sent, so that if the same value comes back through setParameterValue
    // it finds no change and does not notify the client again.
    selectedWave = std::clamp(w, 0, kWaves - 1);
    if (const ParamInfo* parameter = getParamInfo(kSelectPort))
    {
        const float v = static_cast<float>(selectedWave) + parameter->minValue;
        changeParameterValue(kSelectPort, &v);
    }
    invalidate();
}

// Checks both indices itself, then sends even when from equals to. Neither this method nor
// copyWave or morphWaves calls waveChanged, so a caller that shows thumbnails has to mark the
// affected ones itself.
void AM_View_Multipoint::moveWave(int32_t from, int32_t to)
{
    if (from < 0 || from >= kWaves || to < 0 || to >= kWaves)
        return;
    if (mode == kDraw)
    {
        AM_Multipoint::moveWave(values, from, to);
        sendValues();
        return;
    }
    AM_Multipoint::moveWave(waveset, from, to);
    sendCurve();
}

void AM_View_Multipoint::copyWave(int32_t from, int32_t to)
{
    // The block goes out only if the copy reports success, so a refused one causes no parameter
    // change.
    if (mode == kDraw)
    {
        if (AM_Multipoint::copyWave(values, from, to))
            sendValues();
        return;
    }
    if (AM_Multipoint::copyWave(waveset, from, to))
        sendCurve();
}

void AM_View_Multipoint::morphWaves(int32_t a, int32_t b)
{
    if (mode == kDraw)
    {
        if (AM_Multipoint::morphWaves(values, a, b))
            sendValues();
        return;
    }
    if (AM_Multipoint::morphWaves(waveset, a, b))
        sendCurve();
}

void AM_View_Multipoint::setClient(AM_View_MultiOrder* order)
{
    // The comparison with order keeps a repeated call with the same client from detaching it; such
    // a call just repeats the selected wave to it.
    if (client && client != order)
        client->forgetEditor(this);
    client = order;
    if (client)
        client->selectedWaveChanged(selectedWave);
}

// Searches the whole view tree for copies of this editor's client and offers each one the new
// editor. Earlier copies have the same prototype, so a match here is not enough; editorCloned
// makes the final decision. Without a client there is no pair to rebuild.
void AM_View_Multipoint::cloned(AM_ViewControl* made)
{
    AM_ViewControl::cloned(made);
    auto* copy = dynamic_cast<AM_View_Multipoint*>(made);
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    if (!copy || !client || !root)
        return;
    forEachViewControl(root,
                       [&](AM_ViewControl* control)
                       {
                           auto* order = dynamic_cast<AM_View_MultiOrder*>(control);
                           if (order && order->getPrototype() == client &&
                               (order->getStateFlags() & AM_ControlState::kDeleted) == 0)
                               order->editorCloned(*this, *copy);
                       });
}

void AM_View_Multipoint::renderWave(int32_t w)
{
    AM_Multipoint::renderWave(waveset, values, w, mode == kDraw, closing());
}

// The reduction takes no wave index: it works on what renderWave has just left in the shared
// buffer, so no other rendering may come between the two calls.
float* AM_View_Multipoint::getWaveThumbnail(int32_t w, int32_t count)
{
    renderWave(w);
    return AM_Multipoint::reduceThumbnail(count);
}

// ------------------------------------------------------------- selection

void AM_View_Multipoint::clearSelection()
{
    // selectedCount must equal the number of nonzero flags, the end handle's included. Code that
    // changes a flag has to adjust the count with it.
    std::fill(std::begin(selection), std::end(selection), 0);
    selectedCount = 0;
}

void AM_View_Multipoint::selectOnly(int32_t h)
{
    clearSelection();
    // An index out of range, such as -1, leaves nothing selected.
    if (h >= 0 && h < kHandles)
    {
        selection[h] = 1;
        selectedCount = 1;
    }
}

// Refuses handle 0, the end handle n and any removal that would go below kMinPoints. The -1 of an
// unset menuPoint is refused by the same test.
void AM_View_Multipoint::removeAt(int32_t h)
{
    const int32_t n = waveset.count();
    if (h <= 0 || h >= n || n <= MultipointWaveset::kMinPoints)
        return;
    // Done before the removal because removePoint is given the flags but not the count, which
    // would otherwise still include the removed point.
    if (selection[h] != 0)
    {
        selection[h] = 0;
        --selectedCount;
    }
    // With n = 5 the end handle has slot 5 before this call and slot 4 after it, so its flag is
    // moved by hand below and the vacated slot 5 is cleared.
    AM_Multipoint::removePoint(waveset, h, selectedWave, selection);
    // The end handle follows the last point down by one slot.
    selection[n - 1] = selection[n];
    selection[n] = 0;
    // The waves share one point count, so removing a point alters all of them and not just the
    // selected one.
    allWavesChanged();
    sendCurve();
}

void AM_View_Multipoint::insertAt(float x, float y)
{
    if (waveset.count() >= MultipointWaveset::kMaxPoints)
        return;
    // Old flags are dropped first, so none has to follow its point to a new index; the inserted
    // point ends up as the only selected one.
    clearSelection();
    selectOnly(AM_Multipoint::insertPoint(waveset, selectedWave, x, y, closing(), selection));
    sendCurve();
    allWavesChanged();
}

// ------------------------------------------------------------ properties

int32_t AM_View_Multipoint::getPropertyDescriptors(AM_View_Property* descriptors)
{
    // The base fills the leading entries and returns their number. The three below are appended,
    // so the caller's array needs room for both.
    int32_t count = AM_ViewControl::getPropertyDescriptors(descriptors);
    descriptors[count++] = floatDescriptor("line width", &lineWidth, 1.0f, 10.0f, 1.0f, 0.1f);
    descriptors[count++] = floatDescriptor("dot size", &dotSize, 3.0f, 10.0f, 5.0f, 0.1f);
    descriptors[count++] = integerDescriptor("dot shape", &dotShape, 0, 1, 0, kDotShapeNames);
    return count;
}

// ----------------------------------------------------------------- menus

void AM_View_Multipoint::openDrawMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    // The command goes into the upper 16 bits and the control-specific code 5 into the lower ones:
    // kBlur, 0x32 or 50, becomes 50 * 65536 + 5 = 3276805. handleMenuCommand takes it apart again.
    const auto item = [&](int32_t command, const char* text)
    {
        viewMan->addMenuItem(0, AM_menuCommand(command, AM_EditMenuCmd_ControlSpecific), text, this,
                             0, 0);
    };
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    item(kBlur, "blur");
    item(kSharpen, "sharpen");
    item(kMaximize, "maximize");
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    item(kCopyWaveset, "copy waveset");
    // The clipboard belongs to no single editor, so a waveset copied in one can be pasted in
    // another.
    if (AM_Multipoint::clipboard().filled)
        item(kPasteWaveset, "paste waveset");
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

// Offers insertion on empty ground and removal on an inner point, under the same limits that
// insertAt and removeAt test again. Handle 0 and the end handle get neither entry.
void AM_View_Multipoint::openPointMenu(const AM_Point& point, int32_t hit)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    const auto item = [&](int32_t command, const char* text)
    {
        viewMan->addMenuItem(0, AM_menuCommand(command, AM_EditMenuCmd_ControlSpecific), text, this,
                             0, 0);
    };
    const auto separator = [&]
    { viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0); };
    const int32_t n = waveset.count();
    const AM_Rect area = drawingArea();
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    // Forgets the target of an earlier menu, so that a removal can only concern the point hit this
    // time.
    menuPoint = -1;
    // The size tests protect the divisions below.
    if (hit < 0 && n < MultipointWaveset::kMaxPoints && area.w > 0.0f && area.h > 0.0f)
    {
        // Converts pixels to x in 0..1 and y in -1..1 with -1 at the top. In an area at (5, 5)
        // sized 200 by 100, the point (55, 30) gives x = 0.25 and y = -0.5. Both are stored
        // because the command is run later, from handleMenuCommand.
        menuX = (point.x - area.x) / area.w;
        menuY = 2.0f * (point.y - area.y) / area.h - 1.0f;
        item(kInsertPoint, "insert point");
        separator();
    }
    else if (hit > 0 && hit < n && n > MultipointWaveset::kMinPoints)
    {
        menuPoint = hit;
        item(kRemovePoint, "remove point");
        separator();
    }
    // The labels follow the rule in runCommand: with no handle selected, the shape applies to all
    // points.
    const bool none = selectedCount == 0;
    item(kSmooth, none ? "all smooth" : "smooth selected");
    item(kLinear, none ? "all linear" : "linear selected");
    item(kPeaks, none ? "all peaks" : "peaks selected");
    separator();
    item(kDistribute, "distribute all");
    // The limit of 3 must stay equal to the one in runCommand, or the label would announce the
    // other action.
    item(kClearOrLineUp, selectedCount < 3 ? "clear" : "line up selected");
    separator();
    item(kCopyWaveset, "copy waveset");
    if (AM_Multipoint::clipboard().filled)
        item(kPasteWaveset, "paste waveset");
    separator();
    collectPortParams(0);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

bool AM_View_Multipoint::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                           int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (entry && menuContext == AM_MenuType_ControlMenu &&
        (entry->command & 0xFFFF) == AM_EditMenuCmd_ControlSpecific)
    {
        const int32_t command = entry->command >> 16;
        // The range has gaps, such as 0x22. Those values, and commands that runCommand declines,
        // still count as handled and do not reach the base.
        if (command >= kCopyWaveset && command <= kMaximize)
        {
            runCommand(command);
            return true;
        }
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

bool AM_View_Multipoint::runCommand(int32_t command)
{
    AM_Multipoint::Clipboard& store = AM_Multipoint::clipboard();
    float* wave = values.v[selectedWave];
    switch (command)
    {
        case kCopyWaveset:
            // Points and drawn values are both stored, whatever the mode, so a paste replaces the
            // complete state.
            store.set = waveset;
            store.values = values;
            store.filled = true;
            return true;
        case kPasteWaveset:
            if (!store.filled)
                return false;
            waveset = store.set;
            // Writes the result of count() back into the field, so that the block sent below
            // carries the number the editor works with.
            waveset.pointCount = waveset.count();
            values = store.values;
            sendCurve();
            sendValues();
            // The flags described handles of the replaced points.
            clearSelection();
            allWavesChanged();
            return true;
        case kInsertPoint:
            insertAt(menuX, menuY);
            return true;
        case kRemovePoint:
            removeAt(menuPoint);
            menuPoint = -1;
            return true;
        case kSmooth:
        case kLinear:
        case kPeaks:
        {
            // Indexed by command - kSmooth, so kLinear (0x29 - 0x28) picks entry 1. The three
            // command values must stay consecutive and in the order of this table.
            static const float kShapes[] = {AM_Multipoint::kSmooth, AM_Multipoint::kLinear,
                                            AM_Multipoint::kPeaks};
            // A null selection stands for every point of the wave.
            AM_Multipoint::applyShape(waveset, selectedWave, kShapes[command - kSmooth],
                                      selectedCount > 0 ? selection : nullptr);
            break;
        }
        case kDistribute:
            AM_Multipoint::distribute(waveset, selectedWave);
            break;
        case kClearOrLineUp:
            // Evaluated when the command runs. If lineUp fails, the return skips the send at the
            // end.
            if (selectedCount < 3)
                AM_Multipoint::clearLevels(waveset, selectedWave);
            else if (!AM_Multipoint::lineUp(waveset, selectedWave, selection))
                return false;
            break;
        case kBlur:
        case kSharpen:
        case kMaximize:
            if (command == kBlur)
                AM_Multipoint::blur(wave);
            else if (command == kSharpen)
                AM_Multipoint::sharpen(wave);
            else
                AM_Multipoint::maximize(wave);
            // These three edit the drawn values and not the points, so they send the other block
            // and return before the common ending.
            sendValues();
            waveChanged(selectedWave);
            return true;
        default:
            return false;
    }
    // Reached by the cases that break, all of which edit points of the selected wave alone. One
    // stale thumbnail is therefore enough here, unlike after an insertion or a paste.
    sendCurve();
    waveChanged(selectedWave);
    return true;
}
