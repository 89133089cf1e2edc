// The first on-screen keyboard: its ports and tables, the geometry from the
// control's size, the press that plays a note, the polling of the sounding
// notes, the edit menu and the outlined drawing.
#include "AM_View/Controls/AM_View_Keyboard.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

const uint32_t kMeterTypes[] = {AM_ParamType::kMeter};
const uint32_t kValueTypes[] = {AM_ParamType::kInteger, AM_ParamType::kFloat};
const uint32_t kNoteSetTypes[] = {AM_ParamType::kNumberBlock, AM_ParamType::kDataBlock};
// The tables serve both keyboards: the constructor passes five ports and three colours for the
// first and six and four for the second, so what belongs to the second alone has to stay last.
// setParameterValue uses the first four port numbers as array indexes.
const AM_ViewPortDefinition kKeyboardPorts[] = {
    {0, "KeyMeter", 1, kMeterTypes},     {1, "VelMeter", 1, kMeterTypes},
    {2, "InternalKey", 2, kValueTypes},  {3, "InternalVel", 2, kValueTypes},
    {4, "KeyPressed", 2, kNoteSetTypes}, {5, "QuantizeBits", 2, kValueTypes}};
const AM_SlotName kKeyboardColours[] = {"Background", "Border", "Value", "Quantize"};
// The twelve key images stand in semitone order from key_cp (C) to key_hp (B), so kFirstKeyGraphic
// plus a semitone gives the slot. key_wp stands before them and is used for note 96.
const AM_SlotName kKeyboardGraphics[] = {"KeyboardBackground",
                                         "KeyboardValue",
                                         "KeyboardHandle",
                                         "key_wp",
                                         "key_cp",
                                         "key_csp",
                                         "key_dp",
                                         "key_dsp",
                                         "key_ep",
                                         "key_fp",
                                         "key_fsp",
                                         "key_gp",
                                         "key_gsp",
                                         "key_ap",
                                         "key_asp",
                                         "key_hp"};

const int32_t kWhiteSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
// A white semitone gives its place among the seven white keys, a black one its place among the
// five black keys: G (7) gives 4, and G# (8) gives 3. The number alone does not tell which of the
// two it is.
const int32_t kWhiteIndexOf[12] = {0, 0, 1, 1, 2, 3, 2, 4, 3, 5, 4, 6};
// White and black keys among the first r semitones of an octave.
const int32_t kWhiteOfRest[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
// For each r the two tables add up to r: seven semitones, C to F#, are four white and three black
// keys.
const int32_t kBlackOfRest[12] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5};
// Left edges of C#, D#, F#, G# and A# as fractions of the octave.
const float kBlackFractions[5] = {0.0928571f, 0.25f, 0.5142857f, 0.6714286f, 0.8214286f};
// Runs parallel to kBlackFractions: the same index means the same key in both.
const int32_t kBlackSemitones[5] = {1, 3, 6, 8, 10};
constexpr int32_t kVerticalEntry = 1;

} // namespace

AM_View_Keyboard::AM_View_Keyboard(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_Keyboard(viewMan, rect, false)
{
}

// Shared set-up of both versions. The keys are counted before the geometry, which divides the
// width by the number of white keys. For the second version the geometry is not computed here.
AM_View_Keyboard::AM_View_Keyboard(AM_ViewMan* viewMan, const AM_Rect& rect, bool secondVersion)
    : AM_ViewControl(viewMan, rect)
{
    const char* type = secondVersion ? "KeyboardV2" : "Keyboard";
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", type, static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, secondVersion ? 6 : 5, kKeyboardPorts, 0, nullptr,
                            secondVersion ? 4 : 3, kKeyboardColours, 16, kKeyboardGraphics, true);
    countKeys();
    if (!secondVersion)
        computeGeometry();
}

AM_ViewControl* AM_View_Keyboard::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Keyboard(viewMan, rect);
}

// ------------------------------------------------------------------ tables

int32_t AM_View_Keyboard::whiteSemitone(int32_t whiteIndex)
{
    // Adding 7 after the first remainder brings negative indexes into range: -1 gives 6 and so 11,
    // the B. The result lies within one octave; the caller adds the octave.
    return kWhiteSemitones[((whiteIndex % 7) + 7) % 7];
}

int32_t AM_View_Keyboard::whiteIndexOf(int32_t semitone)
{
    return kWhiteIndexOf[((semitone % 12) + 12) % 12];
}

bool AM_View_Keyboard::isBlack(int32_t semitone)
{
    const int32_t s = ((semitone % 12) + 12) % 12;
    return s == 1 || s == 3 || s == 6 || s == 8 || s == 10;
}

// Each note is one bit, lowest bit first: note 60 is bit 4 of byte 7. Notes outside the set count
// as absent and are not looked up.
bool AM_View_Keyboard::isInSet(const uint8_t* set, int32_t note)
{
    if (note < 0 || note >= kNoteBytes * 8)
        return false;
    return (set[note >> 3] & (1u << (note & 7))) != 0;
}

int32_t AM_View_Keyboard::whiteKeysOf(int32_t keys)
{
    // Whole octaves hold seven white keys each, and the table adds those of the rest: 61 keys are
    // 5 octaves and 1 key, so 36. Zero or fewer keys give 0.
    return keys > 0 ? 7 * std::min(keys / 12, 12) + kWhiteOfRest[keys % 12] : 0;
}

const char* AM_View_Keyboard::keyGraphicName(int32_t semitone)
{
    return kKeyboardGraphics[kFirstKeyGraphic + ((semitone % 12) + 12) % 12];
}

// With 61 keys this gives 5 octaves, 36 white and 25 black keys. keyCount must not be negative
// here, because its remainder indexes a table directly.
void AM_View_Keyboard::countKeys()
{
    octaveCount = std::min(keyCount / 12, 12);
    const int32_t rest = keyCount % 12;
    whiteCount = whiteKeysOf(keyCount);
    blackCount = 5 * octaveCount + kBlackOfRest[rest];
}

// Derives all sizes from bounds and whiteCount, so it has to run after countKeys and again
// whenever either changes. With white keys 20 wide an octave is 140, C# starts at 13, D# at 35, F
// at 60 and F# at 72.
void AM_View_Keyboard::computeGeometry()
{
    keyWidth = whiteCount > 0 ? bounds.w / static_cast<float>(whiteCount) : 0.0f;
    octaveWidth = 7.0f * keyWidth;
    // Two units wider than the painted key. drawBlackFaces takes them off again, while noteAt
    // works with the full width.
    blackWidth = kBlackWidthFraction * octaveWidth + 2.0f;
    keyLeft[0] = 0.0f;
    for (int32_t j = 0; j < 5; ++j)
    {
        // Entries 1-2 (C#), 3-4 (D#), then F at 5 and 6-7, 8-9, 10-11.
        const int32_t at = j < 2 ? 1 + 2 * j : 6 + 2 * (j - 2);
        // Entry k is where semitone k begins at the height of the black keys, so a black key's
        // right edge is also the start of the white key after it. The entries must ascend, as
        // noteAt counts those it has passed.
        keyLeft[at] = kBlackFractions[j] * octaveWidth;
        keyLeft[at + 1] = keyLeft[at] + blackWidth;
    }
    // F follows E with no black key between them, so it begins at a white key's edge.
    keyLeft[5] = 3.0f * keyWidth;
    blackHeight = static_cast<float>(static_cast<int32_t>(kBlackHeightFraction * bounds.h));
}

// ------------------------------------------------------------------- ports

void AM_View_Keyboard::setParameterValue(int32_t i, const void* value)
{
    if (value && i >= kKeyMeterPort && i <= kInternalVelPort)
    {
        float* fields[] = {&keyMeter, &velMeter, &internalKey, &internalVel};
        *fields[i] = *static_cast<const float*>(value);
        // A note newly set through the port has not yet been found among the sounding ones. Left
        // at true, the next poll could take it for ended before it has begun.
        if (i >= kInternalKeyPort)
            ownNoteSeen = false;
    }
    AM_ViewControl::setParameterValue(i, value);
}

void AM_View_Keyboard::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    AM_ViewControl::connectParameterPort(i, parameter);
    // Here a note that is already on counts as seen, so if it no longer sounds, the next poll
    // clears it.
    if (i == kInternalKeyPort || i == kInternalVelPort)
        ownNoteSeen = internalVel > 0.5f;
}

const void* AM_View_Keyboard::getPortValuePointer(int32_t i)
{
    (void)i;
    return &internalKey;
}

// Polls the meters and the sounding notes and redraws as little as it can: the whole control if a
// meter moved, the changed keys if just the notes did. A hidden keyboard skips all of it,
// including followOwnNote.
void AM_View_Keyboard::timer()
{
    if (!isVisible(true))
        return;
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!provider)
        return;
    bool changed = false;
    float* meters[] = {&keyMeter, &velMeter};
    for (int32_t port = kKeyMeterPort; port <= kVelMeterPort; ++port)
    {
        const ParamInfo* parameter = getParamInfo(port);
        // Stays null for an unconnected port, and the meter then keeps its last value.
        const void* v = parameter
                            ? provider->getValuePointer(static_cast<int32_t>(parameter->ParamID))
                            : nullptr;
        if (v && *static_cast<const float*>(v) != *meters[port])
        {
            *meters[port] = *static_cast<const float*>(v);
            changed = true;
        }
    }
    // A block smaller than the note set would be read past its end.
    const ParamInfo* notes = getParamInfo(kKeyPressedPort);
    const void* block = notes && notes->maxValue >= static_cast<float>(kNoteBytes)
                            ? provider->getValuePointer(static_cast<int32_t>(notes->ParamID))
                            : nullptr;
    // The audio side writes the bits meanwhile.
    uint8_t now[kNoteBytes];
    if (block)
    {
        // Taken once into a local copy, so that followOwnNote, the comparison and the stored set
        // all work on the same bits.
        AM_Relaxed::loadBytes(now, block, kNoteBytes);
        followOwnNote(now);
    }
    if (changed)
    {
        // A meter moves marks across the whole keyboard.
        if (block)
            std::memcpy(pressedNotes, now, kNoteBytes);
        invalidate();
    }
    else if (block && std::memcmp(now, pressedNotes, kNoteBytes) != 0)
    {
        uint8_t before[kNoteBytes];
        // invalidateNotes compares this old set with the current state, so the old bits are saved
        // before pressedNotes takes the new ones.
        std::memcpy(before, pressedNotes, kNoteBytes);
        std::memcpy(pressedNotes, now, kNoteBytes);
        invalidateNotes(before);
    }
}

// Tracks the note this keyboard started. Until it first appears among the sounding notes it is
// left alone, since it may not have reached the audio side yet. Once it has been seen and then
// disappears, it was ended elsewhere, and it is forgotten without sending anything.
void AM_View_Keyboard::followOwnNote(const uint8_t* sounding)
{
    if (internalVel <= 0.5f)
    {
        ownNoteSeen = false;
        return;
    }
    if (isInSet(sounding, static_cast<int32_t>(internalKey)))
        ownNoteSeen = true;
    else if (ownNoteSeen)
    {
        // A note-off sent for it now would end a note the host holds on
        // that key since.
        internalVel = 0.0f;
        ownNoteSeen = false;
    }
}

void AM_View_Keyboard::invalidateNotes(const uint8_t* before)
{
    for (int32_t note = 0; note < kNoteBytes * 8; ++note)
    {
        AM_Rect key;
        // A key without an image has no rectangle and is not redrawn, as its press is not shown
        // either.
        if (isInSet(before, note) != isNoteSounding(note) && pressedKeyRect(note, key))
        {
            // A pixel more on every side takes in the edges the key's
            // image smooths.
            invalidatePart({key.x - 1.0f, key.y - 1.0f, key.w + 2.0f, key.h + 2.0f});
        }
    }
}

// ------------------------------------------------------------------- input

void AM_View_Keyboard::noteAt(const AM_Point& point, int32_t& note, int32_t& velocity) const
{
    float x = point.x - bounds.x;
    const float y = point.y - bounds.y;
    int32_t octave = kFirstOctave;
    // A C's left edge belongs to that C, not to the B an octave below.
    while (octaveWidth > 0.0f && x >= octaveWidth)
    {
        x -= octaveWidth;
        ++octave;
    }
    // The press is louder the higher it lands on the key: halfway down a height of 100 it is 128 -
    // 63 = 65, at the bottom edge 1. Black keys use the same scale over their own shorter height.
    const int32_t whiteVelocity =
        bounds.h > 0.0f ? 128 - static_cast<int32_t>(127.0f * y / bounds.h) : 0;
    // The keys above the last whole octave are white ones: no black key is
    // drawn over them.
    const bool partialOctave = octave - kFirstOctave >= octaveCount;
    int32_t semitone = 0;
    // Below the black keys, or where there are none, the white key widths alone decide. A point
    // exactly at blackHeight still belongs to the black keys' band.
    if (y > blackHeight || keyWidth <= 0.0f || partialOctave)
    {
        semitone = whiteSemitone(keyWidth > 0.0f ? static_cast<int32_t>(x / keyWidth) : 0);
        velocity = whiteVelocity;
    }
    else
    {
        // Counts the keys whose left edge has been reached, which is the semitone itself. With
        // white keys 20 wide, x = 10 has passed none and is C, while x = 14 has passed the edge at
        // 13 and is C#.
        for (int32_t k = 1; k < 12; ++k)
            semitone += keyLeft[k] <= x ? 1 : 0;
        velocity = isBlack(semitone) && blackHeight > 0.0f
                       ? 128 - static_cast<int32_t>(127.0f * y / blackHeight)
                       : whiteVelocity;
    }
    // The control's right edge lies past the top key.
    note = std::min(12 * octave + semitone, kLowestNote + keyCount - 1);
}

void AM_View_Keyboard::sendNote(float note, float velocity)
{
    // The key goes first, so that it is already set when the velocity arrives that starts or ends
    // the note.
    changeParameterValue(kInternalKeyPort, &note);
    changeParameterValue(kInternalVelPort, &velocity);
}

// Ends the keyboard's own note if one is on. The velocity is cleared before sending, so a second
// call finds nothing to end.
void AM_View_Keyboard::endOwnNote()
{
    if (internalVel <= 0.5f)
        return;
    internalVel = 0.0f;
    sendNote(internalKey, 0.0f);
}

// A press on a sounding key ends that note; a press on a silent one first ends the keyboard's own
// note. With 60 held, pressing 64 sends 60 at velocity 0 and then 64 at its velocity; once 64
// sounds, pressing it again sends 64 at velocity 0.
void AM_View_Keyboard::playPress(int32_t note, int32_t velocity)
{
    if (isNoteSounding(note))
        velocity = 0;
    else
        endOwnNote();
    sendNote(static_cast<float>(note), static_cast<float>(velocity));
}

bool AM_View_Keyboard::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    int32_t note = 0;
    int32_t velocity = 0;
    noteAt(point, note, velocity);
    playPress(note, velocity);
    return false;
}

void AM_View_Keyboard::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    // Counts as another press, so a quick second click can end the note the first one started.
    mouseDown(point, modifiers);
}

// Releasing the button sends nothing: a pressed note goes on sounding until a later press ends it
// or it is ended elsewhere.
void AM_View_Keyboard::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
}

void AM_View_Keyboard::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)delta;
    (void)modifiers;
}

// ------------------------------------------------------------------- menus

bool AM_View_Keyboard::buildContextMenu(const AM_Point& point, bool open)
{
    using namespace AM_View_EditMenu;
    if (!begin(*this, point, open))
        return false;
    item(*this, kVerticalEntry, "vertical", checkable(false));
    return finish(*this, open);
}

bool AM_View_Keyboard::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                         int32_t entryIndex, const AM_MenuEntry* entry)
{
    const int32_t code = entry ? entry->command & 0xFFFF : 0;
    if (menuContext == AM_MenuType_EditMenu && code == AM_EditMenuCmd_ControlSpecific &&
        (entry->command >> 16) == kVerticalEntry)
        return true;
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ----------------------------------------------------------------- drawing

void AM_View_Keyboard::drawEdges(AM_Context* context)
{
    const float left = bounds.x;
    const float top = bounds.y;
    const float bandBottom = top + static_cast<float>(static_cast<int32_t>(0.65f * bounds.h));
    const auto meterNote = static_cast<int32_t>(keyMeter);
    for (int32_t i = 0; i < whiteCount; ++i)
    {
        const int32_t semitone = whiteSemitone(i);
        // The half unit puts a line one unit thick onto the middle of a pixel column instead of
        // across two.
        const float x = left + static_cast<float>(i) * keyWidth + 0.5f;
        const float bottom = top + bounds.h - 1.5f;
        // C and F have no black key at their left edge, so their line runs the full height. The
        // others stop below the black keys.
        const bool blackBefore = semitone != 0 && semitone != 5;
        context->drawLine({x, bottom}, {x, blackBefore ? bandBottom + 0.5f : top + 0.5f}, 1.0f);
        // Seven white keys make an octave: i = 9 is the third white key of the second octave, an
        // E. The key the meter names gets a bottom line four units thick.
        const int32_t note = semitone + 12 * (i / 7 + kFirstOctave);
        context->drawLine({x, bottom}, {x + keyWidth - 2.0f, bottom},
                          note == meterNote ? 4.0f : 1.0f);
    }
    for (int32_t j = 0; j < blackCount; ++j)
    {
        const int32_t octave = j / 5; // five black keys per octave
        const float x = left + static_cast<float>(octave) * octaveWidth +
                        kBlackFractions[j % 5] * octaveWidth - 0.5f;
        const float bottom = bandBottom - 0.5f;
        context->drawLine({x, bottom}, {x, top + 0.5f}, 1.0f);
        const int32_t note = kBlackSemitones[j % 5] + 12 * (j / 5 + kFirstOctave);
        context->drawLine({x, bottom}, {x + kBlackWidthFraction * octaveWidth - 2.0f, bottom},
                          note == meterNote ? 4.0f : 1.0f);
    }
}

void AM_View_Keyboard::drawBlackFaces(AM_Context* context)
{
    for (int32_t j = 0; j < blackCount; ++j)
    {
        const int32_t octave = j / 5; // five black keys per octave
        const float x = bounds.x + static_cast<float>(octave) * octaveWidth +
                        kBlackFractions[j % 5] * octaveWidth;
        context->fillRect({x, bounds.y, blackWidth - 2.0f, blackHeight});
    }
}

// Gives the place of a key's pressed image, with the image's own size and not the key's. False
// means there is nothing to draw: the note lies outside the range or its slot has no image.
bool AM_View_Keyboard::pressedKeyRect(int32_t note, AM_Rect& rect) const
{
    if (note < kLowestNote || note > 96)
        return false;
    // The C above the last whole octave has an image slot of its own.
    const int32_t semitone = note % 12;
    AM_Graphic* key = getGraphic(note == 96 ? kWhiteKeyGraphic : kFirstKeyGraphic + semitone);
    if (!key)
        return false;
    const int32_t octave = note / 12 - kFirstOctave;
    const float octaveX = static_cast<float>(octave) * octaveWidth + bounds.x;
    // Note 96 is placed right after five whole octaves. A black semitone indexes keyLeft directly,
    // because entries 1, 3, 6, 8 and 10 are the black keys' left edges.
    const float x =
        note == 96
            ? bounds.x + 5.0f * octaveWidth
            : octaveX + (isBlack(semitone) ? keyLeft[semitone] - 1.0f
                                           : static_cast<float>(whiteIndexOf(semitone)) * keyWidth);
    rect = {x, bounds.y, key->getWidth(), key->getHeight()};
    return true;
}

void AM_View_Keyboard::drawPressedKeys(AM_Context* context)
{
    for (int32_t note = kLowestNote; note <= 96; ++note)
    {
        AM_Rect key;
        // The image needs no null test, because pressedKeyRect has already returned false without
        // one. The choice of slot must therefore stay the same in both places.
        if (isNoteSounding(note) && pressedKeyRect(note, key))
            getGraphic(note == 96 ? kWhiteKeyGraphic : kFirstKeyGraphic + note % 12)
                ->paintSimple(context, key, 1.0f);
    }
}

void AM_View_Keyboard::draw(AM_Context* context)
{
    if (!context)
        return;
    if (AM_Graphic* background = getGraphic(kBackgroundGraphic))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Colour* fill = getColour(kBackground))
    {
        // Painted over the background image, so an opaque background colour hides it.
        context->setPaint(fill);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(kBorder))
    {
        context->setPaint(border);
        // Without a background image nothing else marks the black keys:
        // their faces take the edges' colour, under the pressed keys.
        if (!getGraphic(kBackgroundGraphic))
            drawBlackFaces(context);
        drawEdges(context);
    }
    drawPressedKeys(context);
    // Last of all, so this image lies over the edges and the pressed keys too.
    if (AM_Graphic* value = getGraphic(kValueGraphic))
        value->paintSimple(context, bounds, 1.0f);
}
