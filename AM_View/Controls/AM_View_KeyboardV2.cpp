// The second on-screen keyboard: geometry from the key images, the note
// under a point, presses, glissandi and releases, the quantize buttons with
// their scale menu, the script properties and the image drawing.
#include "AM_View/Controls/AM_View_KeyboardV2.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Each pattern is read by scaleBits as steps up from the root: H is one semitone, W two, and a
// digit multiplies the step after it. The steps of an entry add up to 12, as in 3H-W-W-3H-W:
// 3+2+2+3+2. The position in the table is the number the menu command carries, so the menu and
// applyScale must index the same order.
const AM_View_KeyboardV2::Scale kScales[AM_View_KeyboardV2::kScaleCount] = {
    {"Chromatic", "H-H-H-H-H-H-H-H-H-H-H-H"},
    {"Minor", "W-H-W-W-H-W-W"},
    {"Melodic Minor", "W-H-W-W-W-W-H "},
    {"Harmonic Minor", "W-H-W-W-H-3H-H"},
    {"Minor Pentatonic", "3H-W-W-3H-W"},
    {"Blues", "3H-W-H-H-3H-W"},
    {"Major", "W-W-H-W-W-W-H"},
    {"Major Pentatonic", "W-W-3H-W-3H"},
    {"Phrygian Dominant", "H-3H-H-W-H-W-W"},
    {"Diminished", "H-W-H-W-H-W-H-W"},
    {"Dorian", "W-H-W-W-W-H-W"},
    {"Locrian", "H-W-W-H-W-W-W"},
    {"Lydian", "W-W-W-H-W-W-H"},
    {"Lydian Augmented", "W-W-W-W-H-W-H"},
    {"Mixolydian", "W-W-H-W-W-H-W"},
};

constexpr uint32_t kSecondary = 2;
constexpr int32_t kVerticalEntry = 1;
// Equals the index of a scale as well; handleMenuCommand tells the two apart by the kind of menu
// the command came from.
constexpr int32_t kNoteOffEntry = 2;
constexpr float kDefaultBlackHeight = 0.65f;
// The most whole octaves whose top C is still a MIDI note: 36 + 12 * 7 = 120.
constexpr int32_t kMaxOctaves = 7;
// The semitones of the black keys, in the same order as the positions array in computeGeometry.
const int32_t kBlackOrder[5] = {1, 3, 6, 8, 10};

// Both ends are excluded, and a NaN fails too. The same test decides whether relHeightSeparation
// is used for the geometry and whether it is written to the script.
bool strictlyInside(float v)
{
    return v > 0.0f && v < 1.0f;
}

} // namespace

// An index out of range is clamped: -1 gives the first scale, too large an index the last.
const AM_View_KeyboardV2::Scale& AM_View_KeyboardV2::scale(int32_t index)
{
    return kScales[std::clamp(index, 0, kScaleCount - 1)];
}

AM_View_KeyboardV2::AM_View_KeyboardV2(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_Keyboard(viewMan, rect, true)
{
    setFactory(&create);
    // With every bit set, drawKeys shows each key that has an image; draw passes this set in edit
    // mode.
    std::memset(allNotes, 0xFF, sizeof allNotes);
    // While the base constructor runs, a virtual call does not reach this class, so this version's
    // geometry is computed here.
    computeGeometry();
}

AM_ViewControl* AM_View_KeyboardV2::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_KeyboardV2(viewMan, rect);
}

// ---------------------------------------------------------------- geometry

void AM_View_KeyboardV2::computeGeometry()
{
    AM_Graphic* white = getGraphic(kWhiteKeyGraphic);
    AM_Graphic* background = getGraphic(kBackgroundGraphic);
    // Without the images the previous geometry stays.
    if (!white || !background || white->getWidth() <= 0.0f || white->getHeight() <= 0.0f)
        return;
    // One factor scales all the key images, chosen so that a white key fills the control's height:
    // an image 200 high in a control 100 high gives 0.5.
    imageScale = bounds.h / white->getHeight();
    const float whites = background->getWidth() * imageScale / white->getWidth();
    // The bounds are tested before the cast, because converting a NaN or a float too large for
    // int32_t is undefined. The fraction is dropped, so a white key cut off at the right is not
    // counted.
    imageWhiteCount = whites > 0.0f && whites < 1.0e6f ? static_cast<int32_t>(whites) : 0;
    // Keys above note 127 would lie outside the sounding set and the
    // velocity table.
    if (imageWhiteCount / 7 > kMaxOctaves)
    {
        AM_STD::log("KeyboardV2 %s: %d white keys in the images, limited to %d octaves", getName(),
                    imageWhiteCount, kMaxOctaves);
        // Becomes 55, the largest count that still divides to 7 octaves; noteAt compares its
        // octave with this quotient, so the count and keyCount must agree.
        imageWhiteCount = 7 * kMaxOctaves + 6;
    }
    // Whole octaves plus the C above them: 36 white keys give 5 octaves and 61 keys, notes 36 to
    // 96. White keys beyond that C add nothing.
    keyCount = 12 * (imageWhiteCount / 7) + 1;
    countKeys();
    keyWidth = white->getWidth() * imageScale;
    octaveWidth = 7.0f * keyWidth;
    // The C sharp image sets the width of all five black keys. Without it the previous width
    // stays.
    if (AM_Graphic* black = getGraphic(kFirstKeyGraphic + 1))
        blackWidth = black->getWidth() * imageScale;
    for (int32_t w = 0; w < 7; ++w)
        keyLeft[whiteSemitone(w)] = static_cast<float>(w) * keyWidth;
    // A position is the centre of a black key as a fraction of the octave, hence the half width
    // taken off. With an octave 140 wide, a position of 0.13 and a black key 12 wide, the left
    // edge is 18.2 - 6 = 12.2 from the octave's C.
    const float positions[5] = {csPos, dsPos, fsPos, gsPos, asPos};
    for (int32_t j = 0; j < 5; ++j)
        keyLeft[kBlackOrder[j]] = octaveWidth * positions[j] - blackWidth / 2.0f;
    const float fraction =
        strictlyInside(relHeightSeparation) ? relHeightSeparation : kDefaultBlackHeight;
    // Cut to whole pixels: a height of 101 and a fraction of 0.65 give 65.
    blackHeight = static_cast<float>(static_cast<int32_t>(bounds.h * fraction));
}

// Finds the octave, then the key within it, then the velocity from the depth of the point on that
// key. With an octave 140 and a key 20 wide, x = 300 leaves 20 in octave 5; below the black keys
// that is white key 1, a D, so note 62.
void AM_View_KeyboardV2::noteAt(const AM_Point& point, int32_t& note, int32_t& velocity) const
{
    float x = point.x - bounds.x;
    const float y = point.y - bounds.y;
    int32_t octave = kFirstOctave;
    // The width test keeps the loop from running forever while no geometry has been computed.
    while (octaveWidth > 0.0f && x >= octaveWidth)
    {
        x -= octaveWidth;
        ++octave;
    }
    // B is what remains when no key from C to A sharp is hit. Ending the search at 10 also keeps
    // keyLeft[s + 1] inside the table.
    int32_t semitone = 11;
    // The last partial octave holds only its C, whose right edge is the
    // keyboard's: a press there plays that C, not a key above the keyboard.
    if (x <= keyWidth && octave - kFirstOctave == imageWhiteCount / 7)
        semitone = 0;
    else if (y <= blackHeight)
    {
        for (int32_t s = 0; s <= 10; ++s)
        {
            // Black keys win where they overlap white ones. On a white key's right side the next
            // key's left edge ends it; on its left side the lower black key is tested earlier in
            // the ascending loop, so the order matters.
            const bool hit =
                isBlack(s) ? keyLeft[s] <= x && x <= keyLeft[s] + blackWidth
                           : keyLeft[s] <= x && x <= keyLeft[s] + keyWidth && keyLeft[s + 1] > x;
            if (hit)
            {
                semitone = s;
                break;
            }
        }
    }
    else
        semitone = whiteSemitone(keyWidth > 0.0f ? static_cast<int32_t>(x / keyWidth) : 0);
    // Velocity grows from 0 at the top edge to 127 at the key's own lower edge. At y = 32 a black
    // key 65 high gives 62, a white key 100 high gives 40.
    const float height = isBlack(semitone) ? blackHeight : bounds.h;
    const int32_t v = height > 0.0f ? static_cast<int32_t>(127.0f * y / height) : 0;
    velocity = std::clamp(v, 0, 127);
    note = std::min(12 * octave + semitone, kHighestNote);
}

// ------------------------------------------------------------------- ports

void AM_View_KeyboardV2::setParameterValue(int32_t i, const void* value)
{
    if (value)
    {
        const float v = *static_cast<const float*>(value);
        // The velocity is filed under the key number held at this moment, so a key must arrive
        // before its velocity, or the velocity goes to the note before it.
        if (i == kVelMeterPort || i == kInternalVelPort)
        {
            const float key = i == kVelMeterPort ? keyMeter : internalKey;
            const auto note = static_cast<int32_t>(key);
            // The key comes from a parameter and indexes noteVelocity; one outside the table is
            // ignored.
            if (note >= 0 && note <= kHighestNote)
                noteVelocity[note] = v / 127.0f;
        }
        else if (i == kQuantizePort)
        {
            // The parameter carries the bit set as a float, so it is rounded to the nearest whole
            // number: 144.9999 becomes 145, bits 0, 4 and 7, or C, E and G. Zero, negative values,
            // NaN and anything from 2 to the power 32 up give an empty set, as the cast would be
            // undefined for most of them.
            const float bits = std::floor(v + 0.5f);
            quantizeBits = bits > 0.0f && bits < 4294967296.0f ? static_cast<uint32_t>(bits) : 0u;
        }
    }
    AM_View_Keyboard::setParameterValue(i, value);
}

void AM_View_KeyboardV2::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // The quantize buttons are drawn and can be clicked once a parameter has been connected here;
    // a later call with null does not hide them again.
    AM_View_Keyboard::connectParameterPort(i, parameter);
    if (i == kQuantizePort && parameter)
        quantizeConnected = true;
}

// ------------------------------------------------------------------- input

bool AM_View_KeyboardV2::playing() const
{
    // Without both note parameters the keyboard ignores key presses.
    auto* self = const_cast<AM_View_KeyboardV2*>(this);
    return self->getParamInfo(kInternalKeyPort) && self->getParamInfo(kInternalVelPort);
}

// Returns the semitone of the button under the point, or -1. The rectangles are those the last
// drawKeys stored, so hits follow what was last drawn; where two overlap, the lower semitone wins.
int32_t AM_View_KeyboardV2::quantizeButtonAt(const AM_Point& point) const
{
    for (int32_t s = 0; quantizeConnected && s < 12; ++s)
        if (quantizeButtons[s].w > 0.0f && quantizeButtons[s].contains(point))
            return s;
    return -1;
}

bool AM_View_KeyboardV2::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // Buttons lie on top of the keys and are tested first. The root is kept in a field because
    // applyScale needs it later, when a scale is chosen from the menu.
    quantizeRoot = quantizeButtonAt(point);
    if (quantizeRoot >= 0 && (modifiers & kSecondary) != 0)
        return openScaleMenu(point);
    if (quantizeRoot >= 0)
    {
        // Flips one semitone and leaves the others: bits 145 with a click on E (4) become 129.
        quantizeBits ^= 1u << quantizeRoot;
        sendQuantizeBits();
        return false;
    }
    if (!playing())
        return false;
    // A new press forgets an earlier glide off the top edge, so moving within the pressed key does
    // not strike it again.
    glideLeftKeys = 0;
    int32_t note = 0;
    int32_t velocity = 0;
    noteAt(point, note, velocity);
    playPress(note, velocity);
    return true;
}

void AM_View_KeyboardV2::glide(const AM_Point& point)
{
    // The limit applies to x alone. Above or below the control the glide goes on, with the
    // velocity clamped to 0 or 127.
    if (!playing() || !(point.x > bounds.x && point.x < bounds.x + bounds.w))
        return;
    int32_t note = 0;
    int32_t velocity = 0;
    noteAt(point, note, velocity);
    // Movement inside one key does not repeat its note. After a glide over the top edge the note
    // has been ended, and glideLeftKeys lets the same key start again.
    if (static_cast<float>(note) == internalKey && !glideLeftKeys)
        return;
    // Ended before the next note starts, so a glide does not leave the previous key sounding.
    endOwnNote();
    // At the top edge and above it the velocity is 0: nothing starts, and a
    // note held on that key from elsewhere is not ended by the glide.
    if (velocity == 0)
    {
        glideLeftKeys = 1;
        return;
    }
    glideLeftKeys = 0;
    internalVel = static_cast<float>(velocity);
    sendNote(static_cast<float>(note), static_cast<float>(velocity));
}

void AM_View_KeyboardV2::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    glide(point);
}

void AM_View_KeyboardV2::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // Ending the note on release leaves nothing to glide to: a note started
    // at the release point would sound on until the next press.
    if (controlMode == 1)
    {
        // Velocities are whole numbers, so above 0.5 means a note is held.
        if (internalVel > 0.5f && playing())
            endOwnNote();
        return;
    }
    // Otherwise the release counts as a last step of the drag: on the key already held it changes
    // nothing and the note sounds on, on another key it moves the note there.
    glide(point);
}

// ------------------------------------------------------------------ scales

uint32_t AM_View_KeyboardV2::scaleBits(const char* pattern, int32_t root)
{
    // The remainder of a negative number is negative in C++, so 12 is added: -1 becomes 11.
    root = ((root % 12) + 12) % 12;
    // Indexed by distance from the root. The root itself is in every scale; entry 12 is the root
    // an octave up, reached when the steps fill the octave exactly.
    bool set[13] = {true};
    int32_t p = 0;
    int32_t m = 1;
    for (const char* c = pattern; c && *c; ++c)
    {
        // The factor holds for the next step alone, since m returns to 1 after it. Dashes and
        // spaces are skipped below.
        if (*c >= '2' && *c <= '9')
        {
            m = *c - '0';
            continue;
        }
        if (*c != 'H' && *c != 'W')
            continue;
        const int32_t step = *c == 'W' ? 2 * m : m;
        // Stops before set is written past its end; the notes found so far are kept.
        if (p + step > 12)
        {
            AM_STD::log("current > 12");
            break;
        }
        p += step;
        set[p] = true;
        m = 1;
    }
    // An incomplete pattern is reported, but its notes are still returned. A null pattern yields
    // the root alone.
    if (!set[12])
        AM_STD::log("ALERT! NotesSet[ 12 ] != 1");
    // Turns distances into semitones counted from C, wrapping past B. Major on D (2) gives 2, 4,
    // 6, 7, 9, 11 and 1, which is 2774. Entry 12 is left out, being the root again.
    uint32_t bits = 0;
    for (int32_t i = 0; i < 12; ++i)
        if (set[i])
            bits |= 1u << ((root + i) % 12);
    return bits;
}

void AM_View_KeyboardV2::sendQuantizeBits()
{
    // A float holds whole numbers exactly up to 16777216, so the twelve button bits pass
    // unchanged.
    const auto v = static_cast<float>(quantizeBits);
    changeParameterValue(kQuantizePort, &v);
}

bool AM_View_KeyboardV2::openScaleMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    for (int32_t k = 0; k < kScaleCount; ++k)
        viewMan->addMenuItem(0, AM_menuCommand(k, AM_EditMenuCmd_ControlSpecific), kScales[k].name,
                             this, 0, 0);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    // handleMenuCommand tests for this code before the scale indices, so a kClearCode below
    // kScaleCount would hide a scale.
    viewMan->addMenuItem(0, AM_menuCommand(kClearCode, AM_EditMenuCmd_ControlSpecific), "Clear",
                         this, 0, 0);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    collectPortParams(0);
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_KeyboardV2::applyScale(int32_t index)
{
    // The root comes from the button the menu was opened on.
    if (quantizeRoot < 0 || quantizeRoot > 11)
    {
        AM_STD::log("KeyboardV2 %s: a scale was chosen without a key, nothing set", getName());
        return;
    }
    // Not clamped as in scale(): the caller must pass an index inside the table, as
    // handleMenuCommand checks.
    const Scale& chosen = kScales[index];
    AM_STD::log("Setting key %d to %s - %s", quantizeRoot, chosen.name, chosen.pattern);
    // The chosen scale replaces the whole set, including buttons switched on by hand.
    quantizeBits = scaleBits(chosen.pattern, quantizeRoot);
    sendQuantizeBits();
}

// ------------------------------------------------------------------- menus

bool AM_View_KeyboardV2::buildContextMenu(const AM_Point& point, bool open)
{
    using namespace AM_View_EditMenu;
    if (!begin(*this, point, open))
        return false;
    item(*this, kVerticalEntry, "vertical", checkable(false));
    item(*this, kNoteOffEntry, "NoteOffOnMouseUp", checkable(controlMode == 1));
    return finish(*this, open);
}

bool AM_View_KeyboardV2::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                           int32_t entryIndex, const AM_MenuEntry* entry)
{
    // The low 16 bits hold the command code, the bits above them the value packed by the menu
    // builder: 0x00020005 is code 5, value 2.
    const int32_t code = entry ? entry->command & 0xFFFF : 0;
    const int32_t value = entry ? entry->command >> 16 : 0;
    if (code == AM_EditMenuCmd_ControlSpecific && menuContext == AM_MenuType_ControlMenu)
    {
        if (value == kClearCode)
        {
            quantizeBits = 0;
            sendQuantizeBits();
            return true;
        }
        if (value >= 0 && value < kScaleCount)
        {
            applyScale(value);
            return true;
        }
    }
    if (code == AM_EditMenuCmd_ControlSpecific && menuContext == AM_MenuType_EditMenu &&
        value == kNoteOffEntry)
    {
        // Switches between 0 and 1; any other mode read from a script becomes 0.
        AM_View_EditMenu::changeSavedField(*this, "NoteOffOnMouseUp", controlMode,
                                           [this] { controlMode = controlMode == 0 ? 1 : 0; });
        AM_STD::log("controlMode = %d", controlMode);
        return true;
    }
    return AM_View_Keyboard::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ------------------------------------------------------ script properties

int32_t AM_View_KeyboardV2::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The base fills the first entries and returns their count; six more follow, so the caller's
    // array must have room for the total. The descriptors point at this control's own fields and
    // are valid as long as it lives.
    int32_t n = AM_View_Keyboard::getPropertyDescriptors(d);
    struct Position
    {
        const char* name;
        float* field;
        float defaultValue;
    };
    const Position positions[] = {{"cs_pos_norm", &csPos, 0.13f},
                                  {"ds_pos_norm", &dsPos, 0.3f},
                                  {"fs_pos_norm", &fsPos, 0.55f},
                                  {"gs_pos_norm", &gsPos, 0.71f},
                                  {"as_pos_norm", &asPos, 0.87f}};
    for (const Position& p : positions)
    {
        d[n] = {kFloat, "", nullptr, p.field, 0.0f, 1.0f, p.defaultValue, 0.001f};
        // Must follow the assignment, which replaces the whole descriptor including its name.
        AM_STD::sprintv(d[n].name, "%s", p.name);
        ++n;
    }
    d[n++] = {kFloat, "velocityEffectOnAlpha", nullptr, &velocityEffectOnAlpha, 0, 1, 0, 0.01f};
    return n;
}

void AM_View_KeyboardV2::setGraphic(AM_Graphic* graphic, int32_t index)
{
    AM_View_Keyboard::setGraphic(graphic, index);
    // The geometry is derived from the images, so each one that arrives recomputes it; the images
    // may therefore be set in any order.
    computeGeometry();
}

void AM_View_KeyboardV2::cloned(AM_ViewControl* control)
{
    AM_View_Keyboard::cloned(control);
    auto* copy = dynamic_cast<AM_View_KeyboardV2*>(control);
    if (!copy)
        return;
    copy->controlMode = controlMode;
    copy->relHeightSeparation = relHeightSeparation;
    // Comes after the copy of relHeightSeparation, from which the black keys' height is derived.
    copy->computeGeometry();
    copy->invalidate();
}

void AM_View_KeyboardV2::propertyChanged(const char* name)
{
    (void)name;
    // An edit through a descriptor writes the field directly, leaving keyLeft on the old positions
    // until this runs.
    computeGeometry();
    invalidate();
}

void AM_View_KeyboardV2::setProperty(const char* name, int32_t id, const char* value)
{
    AM_View_Keyboard::setProperty(name, id, value);
    if (!name || !value)
        return;
    struct Field
    {
        const char* name;
        float* field;
    };
    // Values are stored without a range check; computeGeometry falls back to its default for a
    // RelHeightSeparation outside 0..1. The names must match those outputControl writes, or a
    // saved setting is not read back.
    const Field fields[] = {{"cs_pos_norm", &csPos},
                            {"ds_pos_norm", &dsPos},
                            {"fs_pos_norm", &fsPos},
                            {"gs_pos_norm", &gsPos},
                            {"as_pos_norm", &asPos},
                            {"velocityEffectOnAlpha", &velocityEffectOnAlpha},
                            {"RelHeightSeparation", &relHeightSeparation}};
    bool known = false;
    for (const Field& f : fields)
        if (std::strcmp(name, f.name) == 0)
        {
            SScanf(value, "%f", f.field);
            known = true;
        }
    if (std::strcmp(name, "controlMode") == 0)
    {
        SScanf(value, "%d", &controlMode);
        known = true;
    }
    if (!known)
        return;
    computeGeometry();
    invalidate();
}

void AM_View_KeyboardV2::outputControl(std::string* out)
{
    AM_View_Keyboard::outputControl(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    // Points into name, which must outlive the appends below.
    const char* n = name.c_str();
    const struct
    {
        const char* name;
        float value;
    } positions[] = {{"cs_pos_norm", csPos},
                     {"ds_pos_norm", dsPos},
                     {"fs_pos_norm", fsPos},
                     {"gs_pos_norm", gsPos},
                     {"as_pos_norm", asPos}};
    for (const auto& p : positions)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='%s' id='0' value='%f'", n,
                              p.name, static_cast<double>(p.value));
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='controlMode' id='0' value='%d'", n,
                          controlMode);
    if (strictlyInside(relHeightSeparation))
        AM_ScriptText::append(
            *out, "\nPROPERTY control='%s' name='RelHeightSeparation' id='0' value='%f'", n,
            static_cast<double>(relHeightSeparation));
}

// ----------------------------------------------------------------- drawing

float AM_View_KeyboardV2::keyOpacity(int32_t note) const
{
    // A note that sounds was started with a velocity above 0; a stored 0
    // means no velocity was seen for it (a note from MIDI input, whose
    // velocity no port reported), and such a key is drawn as played loud
    // rather than faded out of sight.
    const float velocity = noteVelocity[note] > 0.0f ? noteVelocity[note] : 1.0f;
    // Blends between full opacity and the velocity: an effect of 0 gives 1 for every note, an
    // effect of 1 the velocity itself, and 0.5 with velocity 0.5 gives 0.75. The note indexes the
    // table unchecked, so callers pass 0..kHighestNote.
    return velocityEffectOnAlpha * velocity + 1.0f - velocityEffectOnAlpha;
}

void AM_View_KeyboardV2::drawKeys(AM_Context* context, const uint8_t* shown)
{
    AM_Colour* quantize = getColour(kQuantize);
    AM_Colour red;
    red.setRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    AM_Colour* buttonColour = quantize ? quantize : &red;
    float rgba[4] = {};
    buttonColour->getRGBAf(rgba);
    // Runs to the B below the top C: with 61 keys to note 95. The top C follows after the loop,
    // with the plain white key image.
    for (int32_t note = kLowestNote; note <= keyCount + 34 && note <= kHighestNote; ++note)
    {
        const int32_t semitone = note % 12;
        AM_Graphic* image = getGraphic(kFirstKeyGraphic + semitone);
        if (!image)
            continue;
        const int32_t octave = note / 12 - kFirstOctave;
        const AM_Rect key{static_cast<float>(octave) * octaveWidth + bounds.x + keyLeft[semitone],
                          bounds.y, isBlack(semitone) ? blackWidth : keyWidth,
                          image->getHeight() * imageScale};
        if (isInSet(shown, note))
            image->paint(context, key, 1.0f, 0.0f, keyOpacity(note), nullptr, nullptr);
        // Just the lowest octave, notes 36 to 47, carries quantize buttons.
        if (note > kLowestNote + 11)
            continue;
        AM_Rect& button = quantizeButtons[semitone];
        // A square as wide as the key at the lower end of its image, so the buttons of shorter
        // black keys sit higher. It is stored even while no parameter is connected.
        button = {key.x, key.y + key.h - key.w, key.w, key.w};
        if (!quantizeConnected)
            continue;
        const AM_Point centre{button.x + button.w / 2.0f, button.y + button.h / 2.0f};
        const bool on = (quantizeBits & (1u << semitone)) != 0;
        // A semitone that is off gets a ring at half opacity, one that is on a filled circle.
        context->setColour(rgba[0], rgba[1], rgba[2], on ? rgba[3] : rgba[3] * 0.5f);
        if (on)
            context->fillCircle(centre, 5.0f);
        else
            context->drawCircle(centre, 4.0f, 2.0f);
    }
    // The highest key, kLowestNote + keyCount - 1: note 96 with 61 keys. The test against
    // kHighestNote keeps keyOpacity inside its table.
    const int32_t top = keyCount + 35;
    AM_Graphic* white = getGraphic(kWhiteKeyGraphic);
    if (white && top <= kHighestNote && isInSet(shown, top))
    {
        const int32_t semitone = top % 12;
        const int32_t octave = top / 12 - kFirstOctave;
        const AM_Rect key{static_cast<float>(octave) * octaveWidth + bounds.x +
                              static_cast<float>(whiteIndexOf(semitone)) * keyWidth,
                          bounds.y, white->getWidth() * imageScale,
                          white->getHeight() * imageScale};
        white->paint(context, key, 1.0f, 0.0f, keyOpacity(top), nullptr, nullptr);
    }
}

void AM_View_KeyboardV2::draw(AM_Context* context)
{
    if (!context)
        return;
    const bool editing = (getStateFlags() & AM_ControlState::kEditMode) != 0;
    // Size and settings can change while editing, so the geometry is refreshed before each
    // drawing.
    if (editing)
        computeGeometry();
    if (AM_Graphic* background = getGraphic(kBackgroundGraphic))
        background->paintSimple(context, bounds, 1.0f);
    drawKeys(context, editing ? allNotes : pressedNotes);
}

void AM_View_KeyboardV2::paintLockState(AM_Context* context, const AM_Rect& rect)
{
    (void)rect;
    if (!quantizeConnected)
        return;
    // The lock state is confined to the strip between the two rows of buttons, from the left of C
    // to the right of B. With C sharp's button ending at 65 and B's starting at 80, it is 15 high.
    // The rectangles come from drawKeys, so it must have run first.
    const AM_Rect& c = quantizeButtons[0];
    const AM_Rect& cs = quantizeButtons[1];
    const AM_Rect& b = quantizeButtons[11];
    AM_ViewControl::paintLockState(context,
                                   {c.x, cs.y + cs.h, b.x + b.w - c.x, b.y - (cs.y + cs.h)});
}
