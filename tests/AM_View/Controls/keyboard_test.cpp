// The on-screen keyboards over a fake engine: ports and first values, the
// key counts, the first version's note and velocity under a press, ending
// sounding keys and the keyboard's own note, the second version's geometry
// from its images (and the limit of oversized ones), glissandi and note-off
// on release, the quantize buttons with their scale menu and scale walks,
// script lines, drawing to a PNG; and a note played into the product's
// engine that comes back as sounding, and that stops being the keyboard's
// once the engine ends it.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_EditMenus.h"
#include "AM_View/Controls/AM_View_KeyboardV2.h"
#include "AM_View/Controls/MenuRig.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"
#include "presets/AM_PresetStateCodec.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A key image of a fixed size that fills its rectangle in its colour at the
// opacity it is given, and notes where and how it was painted.
class KeyImage : public AM_Graphic
{
public:
    KeyImage(AM_ViewMan* owner, float w, float h, uint32_t rgba) : AM_Graphic(owner, 0), rgba(rgba)
    {
        setWidth(w);
        setHeight(h);
    }
    void paint(AM_Context* context, const AM_Rect& r, float, float, float alpha, AM_Colour*,
               AM_Colour*) override
    {
        places.push_back(r);
        alphas.push_back(alpha);
        AM_Colour c(getOwner(), "key", rgba);
        c.scaleAlpha(alpha);
        context->setPaint(&c);
        context->fillRect(r);
    }
    uint32_t rgba;
    std::vector<AM_Rect> places;
    std::vector<float> alphas;
};

class Keyboards : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        const int32_t module = provider.addModule("VCC");
        key = id(provider.addParameter(module, "RNote", AM_ParamType::kInteger, 0, 127, 0));
        vel = id(provider.addParameter(module, "RVel", AM_ParamType::kInteger, 0, 127, 0));
        notes = id(provider.addParameter(module, "KeyP", AM_ParamType::kNumberBlock, 0, 16, 1));
        meter = id(provider.addParameter(module, "KeyM", AM_ParamType::kMeter, 0, 127, 60));
        bits = id(provider.addParameter(module, "QtzKeys", AM_ParamType::kInteger, 0, 4095, 0));
        openMenus();
    }
    template <typename T>
    T& keyboard(const AM_Rect& rect = {0, 0, 720, 108})
    {
        T& k = add<T>(rect);
        k.setEditMode(false);
        k.showForLayer(true, kAllLayers, false);
        k.connectParameterPort(AM_View_Keyboard::kInternalKeyPort,
                               provider.getParamInfo(key, false));
        k.connectParameterPort(AM_View_Keyboard::kInternalVelPort,
                               provider.getParamInfo(vel, false));
        k.connectParameterPort(AM_View_Keyboard::kKeyPressedPort,
                               provider.getParamInfo(notes, false));
        return k;
    }
    // The engine reports these notes as sounding.
    void sounding(std::initializer_list<int> list)
    {
        uint8_t set[16] = {};
        for (int n : list)
            set[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
        provider.view_setParameter(notes, set);
    }
    // The note and velocity edits sent to the engine, as "note/velocity".
    std::vector<std::string> played()
    {
        std::vector<std::string> list;
        std::string pending;
        for (const std::string& e : provider.edits)
        {
            if (e.rfind("RNote=", 0) == 0)
                pending = std::to_string(std::stoi(e.substr(6)));
            else if (e.rfind("RVel=", 0) == 0)
                list.push_back(pending + "/" + std::to_string(std::stoi(e.substr(5))));
        }
        return list;
    }
    // Key images of a 61-key skin: white keys 20 wide and 100 high, black
    // keys 12 wide and 60 high, a background of 36 white keys.
    void giveImages(AM_View_Keyboard& k, float backgroundWidth = 720)
    {
        auto image = [&](float w, float h, uint32_t rgba)
        {
            auto* g = new KeyImage(viewMan.get(), w, h, rgba);
            viewMan->addGraphic(g);
            return g;
        };
        k.setGraphic(image(backgroundWidth, 100, 0xF0F0E8FF), AM_View_Keyboard::kBackgroundGraphic);
        k.setGraphic(image(20, 100, 0x80C0FFFF), AM_View_Keyboard::kWhiteKeyGraphic);
        for (int s = 0; s < 12; ++s)
        {
            const bool black = AM_View_Keyboard::isBlack(s);
            images[s] = black ? image(12, 60, 0x3060A0FF) : image(20, 100, 0x80C0FFFF);
            k.setGraphic(images[s], AM_View_Keyboard::kFirstKeyGraphic + s);
        }
    }

    int32_t key = 0;
    int32_t vel = 0;
    int32_t notes = 0;
    int32_t meter = 0;
    int32_t bits = 0;
    KeyImage* images[12] = {};
};

TEST_F(Keyboards, PortsFirstValuesAndKeyCountsAreThoseOfA61KeyKeyboard)
{
    AM_View_Keyboard& one = keyboard<AM_View_Keyboard>();
    AM_View_KeyboardV2& two = keyboard<AM_View_KeyboardV2>();
    const char* names[] = {"KeyMeter",    "VelMeter",   "InternalKey",
                           "InternalVel", "KeyPressed", "QuantizeBits"};
    ASSERT_EQ(one.getPortCount(), 5);
    ASSERT_EQ(two.getPortCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(two.getPortDefinition(i)->name, names[i]);
    EXPECT_EQ(one.getKeyMeter(), 60.0f);
    EXPECT_EQ(one.getInternalKey(), 0.0f);
    EXPECT_EQ(one.getInternalVel(), 0.0f);
    EXPECT_EQ(two.getQuantizeBits(), 0xFF5u);
    EXPECT_EQ(one.getPortValuePointer(4), one.getPortValuePointer(2));
    EXPECT_EQ(one.getKeyCount(), 61);
    EXPECT_EQ(one.getWhiteCount(), 36);
    EXPECT_EQ(one.getBlackCount(), 25);
    EXPECT_STREQ(one.getTypeName(), "Keyboard");
    EXPECT_STREQ(two.getTypeName(), "KeyboardV2");
    EXPECT_EQ(std::string(two.getName()).rfind("KeyboardV2 ", 0), 0u);
}

TEST_F(Keyboards, TheFirstVersionTakesNoteAndVelocityFromThePressPosition)
{
    // 36 white keys of 20 over 720; black keys 70 high, 13 wide.
    AM_View_Keyboard& k = keyboard<AM_View_Keyboard>();
    ASSERT_FLOAT_EQ(k.getKeyWidth(), 20.0f);
    ASSERT_FLOAT_EQ(k.getBlackHeight(), 70.0f);
    struct Case
    {
        AM_Point at;
        int note;
        int sentVelocity;
        float ownVelocity;
    };
    const Case cases[] = {
        {{5, 0}, 36, 127, 128.0f},    // the very top: 128, which the parameter limits
        {{5, 71}, 36, 45, 45.0f},     // just below the black keys: 128 - int(127 * 71 / 108)
        {{5, 108}, 36, 1, 1.0f},      // the bottom edge
        {{15, 35}, 37, 65, 65.0f},    // C sharp: 128 - int(127 * 35 / 70)
        {{30, 20}, 38, 105, 105.0f},  // D between the black keys: a white key's velocity
        {{145, 100}, 48, 11, 11.0f},  // the next octave's C
        {{715, 100}, 96, 11, 11.0f},  // the top C
        {{715, 20}, 96, 105, 105.0f}, // the top C at the height of the black keys
        {{720, 20}, 96, 105, 105.0f}, // the right edge: still the top C
        {{280, 100}, 60, 11, 11.0f},  // a C's left edge: its own octave
        {{140, 20}, 48, 105, 105.0f}, // the same in the band of the black keys
    };
    for (const Case& c : cases)
    {
        provider.edits.clear();
        k.mouseDown(c.at, 0);
        const std::vector<std::string> list = played();
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.back(), std::to_string(c.note) + "/" + std::to_string(c.sentVelocity))
            << c.at.x << "," << c.at.y;
        EXPECT_EQ(k.getInternalVel(), c.ownVelocity);
        // Each press ends the previous one's note first.
        k.mouseDown({5, 108}, 0);
        k.mouseUp({5, 108}, 0);
    }
}

TEST_F(Keyboards, ClickingASoundingKeyEndsItAndANewKeyEndsTheKeyboardsOwnNoteFirst)
{
    AM_View_Keyboard& k = keyboard<AM_View_Keyboard>();
    k.mouseDown({5, 100}, 0);  // 36
    k.mouseDown({25, 100}, 0); // 38: 36 ends first
    sounding({38, 40});
    k.timer();
    EXPECT_TRUE(k.isNoteSounding(40));
    k.mouseDown({45, 100}, 0); // 40 sounds: it gets velocity 0, and 38 is left on
    EXPECT_EQ(played(), (std::vector<std::string>{"36/11", "36/0", "38/11", "40/0"}));
    // The first version does nothing on release and ignores the wheel.
    provider.edits.clear();
    k.mouseUp({45, 100}, 0);
    k.mouseWheel(1, 0);
    EXPECT_TRUE(provider.edits.empty());
}

TEST_F(Keyboards, TheSecondVersionTakesItsGeometryFromTheImages)
{
    AM_View_KeyboardV2& k = keyboard<AM_View_KeyboardV2>({0, 0, 720, 100});
    EXPECT_EQ(k.getKeyWidth(), 0.0f); // no images yet: no geometry
    giveImages(k);
    EXPECT_EQ(k.getImageWhiteCount(), 36);
    EXPECT_EQ(k.getKeyCount(), 61);
    EXPECT_FLOAT_EQ(k.getKeyWidth(), 20.0f);
    EXPECT_FLOAT_EQ(k.getBlackWidth(), 12.0f);
    EXPECT_FLOAT_EQ(k.getKeyLeft(1), 140 * 0.13f - 6);
    EXPECT_FLOAT_EQ(k.getBlackHeight(), 65.0f);
    k.setProperty("RelHeightSeparation", 0, "0.5");
    EXPECT_FLOAT_EQ(k.getBlackHeight(), 50.0f);
    k.setProperty("RelHeightSeparation", 0, "1.5"); // outside 0..1: 0.65
    EXPECT_FLOAT_EQ(k.getBlackHeight(), 65.0f);
    struct Case
    {
        AM_Point at;
        int note;
        int velocity;
    };
    const Case cases[] = {
        {{5, 0}, 36, 0},      // the top of a key is silent
        {{5, 100}, 36, 127},  // its bottom loudest
        {{18, 30}, 37, 58},   // C sharp: int(127 * 30 / 65)
        {{30, 30}, 38, 38},   // D between the black keys
        {{135, 30}, 47, 38},  // no hit in the black band: B
        {{705, 50}, 96, 63},  // the last partial octave: its C
        {{720, 50}, 96, 63},  // the right edge: still the top C
        {{720, 90}, 96, 114}, // the same below the black keys
        {{140, 80}, 48, 101}, // an octave boundary belongs to the next octave
    };
    for (const Case& c : cases)
    {
        int note = 0;
        int velocity = 0;
        k.noteAt(c.at, note, velocity);
        EXPECT_EQ(note, c.note) << c.at.x << "," << c.at.y;
        EXPECT_EQ(velocity, c.velocity) << c.at.x << "," << c.at.y;
    }
}

// The skin editor's inspector field of a black key's position: a wheel
// turn, a double click back to the default and undo each move the key the
// keyboard draws and plays, not only the value written to the skin.
TEST_F(Keyboards, TheInspectorMovesTheBlackKeysItsFieldsChange)
{
    AM_View_KeyboardV2& k = keyboard<AM_View_KeyboardV2>({0, 0, 720, 100});
    giveImages(k);
    AM_View_Property records[iView_PropertyInterface::kMaxDescriptors];
    const int32_t count = k.getPropertyDescriptors(records);
    const AM_View_Property* position = nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (std::string(records[i].name) == "cs_pos_norm")
            position = &records[i];
    ASSERT_NE(position, nullptr);
    auto& field = add<AM_View_EditMenus>({0, 200, 64, 12});
    field.bindProperty(&k, *position);
    auto noteAt = [&](float x)
    {
        int note = 0;
        int velocity = 0;
        k.noteAt({x, 30}, note, velocity);
        return note;
    };

    field.mouseWheel(70, 0);
    EXPECT_FLOAT_EQ(k.getKeyLeft(1), 140 * 0.2f - 6);
    EXPECT_EQ(noteAt(15), 36) << "C sharp moved to the right, off x = 15";
    field.mouseDoubleClick({}, 0);
    EXPECT_FLOAT_EQ(k.getKeyLeft(1), 140 * 0.13f - 6) << "the default position";
    EXPECT_EQ(noteAt(15), 37);
    viewMan->undo();
    EXPECT_FLOAT_EQ(k.getKeyLeft(1), 140 * 0.2f - 6) << "undo takes the reset back";
    viewMan->redo();
    EXPECT_FLOAT_EQ(k.getKeyLeft(1), 140 * 0.13f - 6);
}

// An image wider than the notes allow would have given keys above note 127,
// read past the sounding set and the velocity table.
TEST_F(Keyboards, AnOversizedBackgroundIsLimitedToNotesUpTo127)
{
    qxr_test::LogCapture log;
    AM_View_KeyboardV2& k = keyboard<AM_View_KeyboardV2>({0, 0, 2400, 100});
    giveImages(k, 20.0f * 120);
    EXPECT_TRUE(log.contains("limited to 7 octaves"));
    EXPECT_EQ(k.getKeyCount(), 85);
    EXPECT_LE(k.getKeyCount() + 35, 127);
    int note = 0;
    int velocity = 0;
    k.noteAt({2395, 90}, note, velocity);
    EXPECT_LE(note, 127);
    sounding({120, 127});
    k.timer();
    AM_AGG_Context context(2400, 100);
    k.draw(&context);
    k.mouseDown({2395, 90}, 0);
    EXPECT_LE(k.getInternalKey(), 127.0f);
}

TEST_F(Keyboards, DraggingPlaysAGlissandoAndReleaseEndsTheNoteInControlMode1)
{
    AM_View_KeyboardV2& k = keyboard<AM_View_KeyboardV2>({0, 0, 720, 100});
    giveImages(k);
    EXPECT_TRUE(k.mouseDown({5, 90}, 0));
    k.mouseDrag({8, 80}, 0);  // the same key: nothing
    k.mouseDrag({25, 90}, 0); // D
    k.mouseDrag({-5, 90}, 0); // outside: nothing
    k.mouseDrag({45, 90}, 0); // E
    k.mouseUp({45, 90}, 0);   // note-off
    EXPECT_EQ(played(),
              (std::vector<std::string>{"36/114", "36/0", "38/114", "38/0", "40/114", "40/0"}));
    EXPECT_EQ(k.getInternalVel(), 0.0f);

    // A release away from the last key played starts no note there.
    provider.edits.clear();
    k.mouseDown({5, 90}, 0);
    k.mouseDrag({25, 90}, 0);
    k.mouseUp({65, 90}, 0);
    EXPECT_EQ(played(), (std::vector<std::string>{"36/114", "36/0", "38/114", "38/0"}));
    EXPECT_EQ(k.getInternalVel(), 0.0f);
    // A glide above the keys only ends the note; back on the key it left,
    // the note sounds again.
    provider.edits.clear();
    k.mouseDown({5, 90}, 0);
    k.mouseDrag({45, -5}, 0);
    EXPECT_EQ(played(), (std::vector<std::string>{"36/114", "36/0"}));
    k.mouseDrag({5, -5}, 0);
    k.mouseDrag({5, 90}, 0);
    k.mouseDrag({8, 90}, 0);
    EXPECT_EQ(played(), (std::vector<std::string>{"36/114", "36/0", "36/114"}));
    k.mouseUp({8, 90}, 0);
    EXPECT_EQ(k.getInternalVel(), 0.0f);

    provider.edits.clear();
    k.setProperty("controlMode", 0, "0");
    k.mouseDown({65, 90}, 0);
    k.mouseUp({65, 90}, 0);
    EXPECT_EQ(played(), (std::vector<std::string>{"41/114"}));
    EXPECT_GT(k.getInternalVel(), 0.5f);
}

TEST_F(Keyboards, WithoutTheNoteParametersTheSecondVersionIgnoresPresses)
{
    AM_View_KeyboardV2& k = add<AM_View_KeyboardV2>({0, 0, 720, 100});
    k.setEditMode(false);
    giveImages(k);
    EXPECT_FALSE(k.mouseDown({5, 90}, 0));
    EXPECT_EQ(k.getInternalVel(), 0.0f);
    // The first version plays into its own fields all the same.
    AM_View_Keyboard& one = add<AM_View_Keyboard>({0, 200, 720, 108});
    one.mouseDown({5, 300}, 0);
    EXPECT_EQ(one.getInternalVel(), 11.0f);
}

TEST(KeyboardScales, AScaleSetsItsSemitonesAboveTheRoot)
{
    struct Case
    {
        const char* pattern;
        int root;
        uint32_t bits;
        const char* logged; // or null
    };
    const Case cases[] = {
        {"W-W-H-W-W-W-H", 2, 2774, nullptr}, // Major on D: D E F# G A B C#
        {"H-H-H-H-H-H-H-H-H-H-H-H", 5, 0xFFF, nullptr},
        {"W-H-W-W-H-3H-H", 0, 0x9AD, nullptr}, // Harmonic Minor on C
        {"3H-W-W-3H-W", 9, 0x295, nullptr},    // Minor Pentatonic on A: A C D E G
        {"W-W-W-W-W-W-W", 0, 0x555, "current > 12"},
        {"W-W", 0, 0x15, "ALERT! NotesSet[ 12 ] != 1"},
    };
    for (const Case& c : cases)
    {
        qxr_test::LogCapture log;
        EXPECT_EQ(AM_View_KeyboardV2::scaleBits(c.pattern, c.root), c.bits) << c.pattern;
        if (c.logged)
            EXPECT_TRUE(log.contains(c.logged)) << c.pattern;
        else
            EXPECT_FALSE(log.contains("ALERT")) << c.pattern;
    }
    EXPECT_STREQ(AM_View_KeyboardV2::scale(6).name, "Major");
    EXPECT_STREQ(AM_View_KeyboardV2::scale(14).name, "Mixolydian");
}

TEST_F(Keyboards, TheQuantizeButtonsToggleSemitonesAndOfferTheScales)
{
    AM_View_KeyboardV2& k = keyboard<AM_View_KeyboardV2>({0, 0, 720, 100});
    giveImages(k);
    k.connectParameterPort(AM_View_Keyboard::kQuantizePort, provider.getParamInfo(bits, false));
    // The parameter's value replaces the first bits.
    EXPECT_EQ(k.getQuantizeBits(), 0u);
    AM_AGG_Context context(720, 100);
    k.draw(&context);
    // D's button: the square of the key's width at the bottom of D's key.
    const AM_Rect& d = k.getQuantizeButton(2);
    EXPECT_EQ(d.y, 80.0f);
    EXPECT_EQ(d.w, 20.0f);
    const AM_Point onD{d.x + 10, d.y + 10};
    EXPECT_FALSE(k.mouseDown(onD, 0));
    EXPECT_EQ(k.getQuantizeBits(), 4u);
    EXPECT_EQ(provider.value(bits), 4.0f);
    EXPECT_TRUE(played().empty());

    qxr_test::LogCapture log;
    k.mouseDown(onD, 2);
    ASSERT_EQ(menus().shown.size(), 1u);
    const AM_MenuEntry* major = menus().entry("Major");
    ASSERT_NE(major, nullptr);
    EXPECT_EQ(major->command, 6 * 65536 + 5);
    ASSERT_NE(menus().entry("Clear"), nullptr);
    EXPECT_EQ(menus().entry("Clear")->command, 100 * 65536 + 5);
    EXPECT_TRUE(choose(k, AM_MenuType_ControlMenu, major));
    EXPECT_TRUE(log.contains("Setting key 2 to Major - W-W-H-W-W-W-H"));
    EXPECT_EQ(k.getQuantizeBits(), 2774u);
    EXPECT_EQ(provider.value(bits), 2774.0f);
    EXPECT_TRUE(choose(k, AM_MenuType_ControlMenu, menus().entry("Clear")));
    EXPECT_EQ(provider.value(bits), 0.0f);
}

TEST_F(Keyboards, TheSecondVersionWritesItsPropertiesAndTogglesNoteOffFromTheEditMenu)
{
    AM_View_KeyboardV2& k = keyboard<AM_View_KeyboardV2>();
    k.setProperty("cs_pos_norm", 0, "0.2");
    std::string out;
    k.outputControl(&out);
    const std::string n = k.getName();
    EXPECT_NE(out.find("\nPROPERTY control='" + n + "' name='cs_pos_norm' id='0' value='0.20'"),
              std::string::npos);
    EXPECT_NE(out.find("name='as_pos_norm' id='0' value='0.87'"), std::string::npos);
    EXPECT_NE(out.find("name='controlMode' id='0' value='1'"), std::string::npos);
    EXPECT_EQ(out.find("RelHeightSeparation"), std::string::npos);
    k.setProperty("RelHeightSeparation", 0, "0.6");
    out.clear();
    k.outputControl(&out);
    EXPECT_NE(out.find("name='RelHeightSeparation' id='0' value='0.60'"), std::string::npos);

    k.buildContextMenu({10, 10}, true);
    const AM_MenuEntry* noteOff = menus().entry("NoteOffOnMouseUp");
    ASSERT_NE(noteOff, nullptr);
    ASSERT_NE(menus().entry("vertical"), nullptr);
    qxr_test::LogCapture log;
    EXPECT_TRUE(choose(k, AM_MenuType_EditMenu, noteOff));
    EXPECT_EQ(k.getControlMode(), 0);
    EXPECT_TRUE(log.contains("controlMode = 0"));
}

// A keyboard copied in the skin editor plays as the keyboard it was copied
// from: the note-off switch and the black keys' height are script lines no
// property descriptor carries, and the black keys' positions arrive after
// the images that place the keys.
TEST_F(Keyboards, ACopyKeepsTheNoteOffSwitchAndTheBlackKeysOfTheOriginal)
{
    AM_View_KeyboardV2& k = keyboard<AM_View_KeyboardV2>({0, 0, 720, 100});
    giveImages(k);
    k.setProperty("controlMode", 0, "0");
    k.setProperty("RelHeightSeparation", 0, "0.5");
    k.setProperty("cs_pos_norm", 0, "0.2");
    auto* copy = dynamic_cast<AM_View_KeyboardV2*>(k.clone(false, nullptr, 0, 120));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getControlMode(), 0);
    EXPECT_FLOAT_EQ(copy->getBlackHeight(), 50.0f);
    EXPECT_FLOAT_EQ(copy->getKeyLeft(1), 140 * 0.2f - 6);
    std::string original;
    std::string copied;
    k.outputControl(&original);
    copy->outputControl(&copied);
    for (const char* line :
         {"name='controlMode' id='0' value='0'", "name='RelHeightSeparation' id='0' value='0.50'"})
    {
        EXPECT_NE(original.find(line), std::string::npos) << line;
        EXPECT_NE(copied.find(line), std::string::npos) << line;
    }
    // The copy bound to the same key and velocity parameters as the keyboard
    // it was copied from: its C sharp starts at x 22, so x 20 is still C,
    // and the release leaves the note on.
    copy->connectParameterPort(AM_View_Keyboard::kInternalKeyPort,
                               provider.getParamInfo(key, false));
    copy->connectParameterPort(AM_View_Keyboard::kInternalVelPort,
                               provider.getParamInfo(vel, false));
    copy->mouseDown({20, 150}, 0);
    copy->mouseUp({20, 150}, 0);
    EXPECT_EQ(played(), (std::vector<std::string>{"36/38"}));
}

// Renders both keyboards with pressed keys and quantize buttons to a PNG.
TEST_F(Keyboards, DrawsPressedKeysFadedByVelocityAndTheQuantizeButtons)
{
    viewMan->addColour(new AM_Colour(viewMan.get(), "kbBack", 0x202020FF));
    viewMan->addColour(new AM_Colour(viewMan.get(), "kbBorder", 0xC0C0C0FF));
    AM_View_Keyboard& one = keyboard<AM_View_Keyboard>({0, 0, 720, 108});
    one.setColour(viewMan->findColour("kbBack"), AM_View_Keyboard::kBackground);
    one.setColour(viewMan->findColour("kbBorder"), AM_View_Keyboard::kBorder);
    AM_View_KeyboardV2& two = keyboard<AM_View_KeyboardV2>({0, 120, 720, 100});
    giveImages(two);
    two.connectParameterPort(AM_View_Keyboard::kQuantizePort, provider.getParamInfo(bits, false));
    two.setProperty("velocityEffectOnAlpha", 0, "1");
    sounding({36, 49, 60, 96});
    one.timer();
    two.timer();
    // The velocities shown for middle C (soft) and the second C sharp (loud).
    const float values[] = {60.0f, 32.0f, 49.0f, 127.0f};
    for (int i = 0; i < 4; i += 2)
    {
        two.setParameterValue(AM_View_Keyboard::kInternalKeyPort, &values[i]);
        two.setParameterValue(AM_View_Keyboard::kInternalVelPort, &values[i + 1]);
    }
    AM_AGG_Context context(720, 220);
    one.draw(&context);
    two.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/keyboards.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    // C sharp of the second octave is drawn at full opacity, middle C at a
    // quarter.
    ASSERT_FALSE(images[1]->alphas.empty());
    EXPECT_FLOAT_EQ(images[1]->alphas.back(), 1.0f);
    ASSERT_EQ(images[0]->alphas.size(), 2u);
    EXPECT_NEAR(images[0]->alphas.back(), 32.0f / 127.0f, 1e-6);
    // The low C sounds from MIDI input, with no velocity seen for it: it is
    // drawn at full opacity, not faded out of sight.
    EXPECT_FLOAT_EQ(images[0]->alphas.front(), 1.0f);
    // In edit mode every key is shown pressed.
    images[4]->places.clear();
    two.setEditMode(true);

    two.draw(&context);
    EXPECT_EQ(images[4]->places.size(), 5u); // E of each whole octave
}

// Without a background image the first version fills the black keys' faces
// with the edges' colour, under the pressed keys; with one, the image shows
// them and nothing is filled.
TEST_F(Keyboards, TheFirstVersionFillsTheBlackKeysUnlessAnImageDrawsThem)
{
    viewMan->addColour(new AM_Colour(viewMan.get(), "kbBack", 0xE0E0E0FF));
    viewMan->addColour(new AM_Colour(viewMan.get(), "kbBorder", 0x101010FF));
    AM_View_Keyboard& one = keyboard<AM_View_Keyboard>({0, 0, 720, 100});
    one.setColour(viewMan->findColour("kbBack"), AM_View_Keyboard::kBackground);
    one.setColour(viewMan->findColour("kbBorder"), AM_View_Keyboard::kBorder);
    const auto pixel = [](AM_AGG_Context& c, float x, float y)
    {
        const uint8_t* px =
            c.getPixels() + (static_cast<size_t>(y) * c.getWidth() + static_cast<size_t>(x)) * 4;
        return static_cast<int>(px[2]); // red
    };
    // C sharp of the first octave, and the C below the black keys.
    const float sharpX = one.getKeyLeft(1) + one.getBlackWidth() / 2;
    const float sharpY = one.getBlackHeight() / 2;
    {
        AM_AGG_Context context(720, 100);
        one.draw(&context);
        EXPECT_EQ(pixel(context, sharpX, sharpY), 0x10) << "a black face";
        EXPECT_EQ(pixel(context, one.getKeyWidth() / 2, 90), 0xE0) << "a white key";
        EXPECT_EQ(pixel(context, one.getKeyWidth() / 2, sharpY), 0xE0) << "beside the black key";
    }
    // A sounding C sharp shows its pressed image over the face.
    giveImages(one);
    one.setGraphic(nullptr, AM_View_Keyboard::kBackgroundGraphic);
    sounding({37});
    one.timer();
    {
        AM_AGG_Context context(720, 100);
        one.draw(&context);
        ASSERT_FALSE(images[1]->places.empty());
        EXPECT_EQ(pixel(context, sharpX, sharpY), 0x30) << "the pressed image over the face";
    }
    // With a background image (under the fill) the faces are not filled.
    one.setColour(nullptr, AM_View_Keyboard::kBackground);
    giveImages(one);
    sounding({});
    one.timer();
    {
        AM_AGG_Context context(720, 100);
        one.draw(&context);
        EXPECT_NE(pixel(context, sharpX, sharpY), 0x10);
    }
}

// The keyboard plays into the product's engine: the note it sends comes back
// in the engine's set of sounding notes.
class EngineKeyboard : public qxr_test::ControlsRig
{
protected:
    // Whether the engine holds the note in its set of pressed keys after a
    // few blocks rendered.
    bool sounding(int note)
    {
        for (int block = 0; block < 4; ++block)
            renderBlock();
        const auto* set =
            static_cast<const uint8_t*>(engine->getParameterValueComplex(id("VCC", "KeyP")));
        return set && AM_View_Keyboard::isInSet(set, note);
    }
    // Ready to play, bound to the engine's note and velocity, and with
    // pressed to its set of pressed keys.
    void bindToEngine(AM_View_Keyboard& k, bool pressed = false)
    {
        k.setEditMode(false);
        k.showForLayer(true, kAllLayers, false);
        k.connectParameterPort(AM_View_Keyboard::kInternalKeyPort, descriptor("VCC", "RNote"));
        k.connectParameterPort(AM_View_Keyboard::kInternalVelPort, descriptor("VCC", "RVel"));
        if (pressed)
            k.connectParameterPort(AM_View_Keyboard::kKeyPressedPort, descriptor("VCC", "KeyP"));
    }
    // Grey key images for the second keyboard, over a background width wide.
    void giveKeyImages(AM_View_KeyboardV2& k, float width)
    {
        auto image = [&](float w, float h)
        {
            auto* g = new KeyImage(&viewMan(), w, h, 0x808080FF);
            viewMan().addGraphic(g);
            return g;
        };
        k.setGraphic(image(width, 100), AM_View_Keyboard::kBackgroundGraphic);
        k.setGraphic(image(20, 100), AM_View_Keyboard::kWhiteKeyGraphic);
        for (int s = 0; s < 12; ++s)
            k.setGraphic(AM_View_Keyboard::isBlack(s) ? image(12, 60) : image(20, 100),
                         AM_View_Keyboard::kFirstKeyGraphic + s);
    }
    // A keyboard for playing over the whole pane, bound to the engine's
    // note, velocity and set of pressed keys.
    AM_View_Keyboard& addPlayingKeyboard(AM_ViewControl& parent)
    {
        auto& k = add<AM_View_Keyboard>(parent, {0, 0, 720, 108});
        bindToEngine(k, true);
        return k;
    }
    // The second keyboard with its images, ending the note on release, bound
    // to the engine's note, velocity and pressed keys.
    AM_View_KeyboardV2& addPlayingKeyboardV2(AM_ViewControl& parent)
    {
        auto& k = add<AM_View_KeyboardV2>(parent, {110, 60, 360, 100});
        giveKeyImages(k, 360);
        bindToEngine(k, true);
        return k;
    }
};

TEST_F(EngineKeyboard, APressedKeyComesBackAsSoundingFromTheEngine)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    auto& k = addPlayingKeyboard(*pane);
    ASSERT_NE(k.getParamInfo(AM_View_Keyboard::kKeyPressedPort), nullptr);
    auto render = [&]
    {
        for (int block = 0; block < 4; ++block)
            renderBlock();
        k.timer();
    };
    // Middle C: the fourth octave's first key.
    k.mouseDown({5 + 2 * 140, 100}, 0);
    render();
    EXPECT_TRUE(k.isNoteSounding(60));
    // Clicking it again ends it.
    k.mouseDown({5 + 2 * 140, 100}, 0);
    render();
    EXPECT_FALSE(k.isNoteSounding(60));
}

// Major on D through the quantize button's menu reaches the engine's
// quantize parameter as 2774 (D, E, F sharp, G, A, B and C sharp).
TEST_F(EngineKeyboard, AScaleChosenOnAButtonSetsTheEnginesQuantizeBits)
{
    auto& k = add<AM_View_KeyboardV2>(*pane, {0, 0, 720, 100});
    bindToEngine(k);
    k.connectParameterPort(AM_View_Keyboard::kQuantizePort, descriptor("VCC", "QtzKeys"));
    ASSERT_NE(k.getParamInfo(AM_View_Keyboard::kQuantizePort), nullptr);
    giveKeyImages(k, 720);
    AM_AGG_Context context(720, 100);
    k.draw(&context);
    const AM_Rect& d = k.getQuantizeButton(2);
    k.mouseDown({d.x + d.w / 2, d.y + d.h / 2}, 2);
    const AM_MenuEntry* major = nullptr;
    for (int32_t i = 1; i <= viewMan().getLastMenuEntry() && !major; ++i)
        if (const AM_MenuEntry* e = viewMan().getMenuEntry(i);
            e && e->text && std::string(e->text) == "Major")
            major = e;
    ASSERT_NE(major, nullptr);
    EXPECT_TRUE(k.handleMenuCommand({}, AM_MenuType_ControlMenu, 0, major));
    const auto* stored =
        static_cast<const float*>(provider().getValuePointer(id("VCC", "QtzKeys")));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, 2774.0f);
}

// Keys played take no place in the undo history, on either keyboard; a
// quantize button, which sets the sound's scale, is undone like any edit.
TEST_F(EngineKeyboard, KeysPlayedRecordNoUndoAndAQuantizeButtonDoes)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    auto& one = add<AM_View_Keyboard>(*pane, {110, 60, 360, 40});
    auto& two = add<AM_View_KeyboardV2>(*pane, {110, 200, 360, 100});
    bindToEngine(one);
    bindToEngine(two);
    two.connectParameterPort(AM_View_Keyboard::kQuantizePort, descriptor("VCC", "QtzKeys"));
    giveKeyImages(two, 360);
    AM_AGG_Context context(480, 320);
    two.draw(&context); // places the quantize buttons
    const auto click = [&](AM_Point point)
    {
        viewMan().handleMouseDown(point, 0);
        viewMan().handleMouseUp(point);
    };
    click({115, 70});  // the first keyboard's lowest C
    click({135, 70});  // and its D, which ends the C
    click({115, 220}); // the second keyboard's C, above its button
    EXPECT_FALSE(viewMan().canUndo()) << "three keys played, nothing to undo";
    const AM_Rect& d = two.getQuantizeButton(2);
    const int32_t bits = id("VCC", "QtzKeys");
    const float before = engine->getParameterValue(bits, false);
    click({d.x + d.w / 2, d.y + d.h / 2});
    ASSERT_NE(engine->getParameterValue(bits, false), before);
    ASSERT_TRUE(viewMan().canUndo());
    viewMan().undo();
    EXPECT_EQ(engine->getParameterValue(bits, false), before) << "the button's edit is undone";
}

// The second keyboard ends its note when the button is released: after a
// key struck twice quickly (the second press a double click), and when the
// editor closes with a key held (the host closes it, or its window goes),
// where no release comes any more and the note would sound on with no key
// left to click.
TEST_F(EngineKeyboard, ANoteHeldWithTheButtonEndsAtTheReleaseOrWhenTheEditorCloses)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    auto& k = add<AM_View_KeyboardV2>(*pane, {110, 60, 360, 100});
    bindToEngine(k);
    giveKeyImages(k, 360);
    // A key struck twice quickly: the second press comes as a double click,
    // and its release ends the note as the first release did.
    AM_Point press{115, 140};
    viewMan().handleMouseDown(press, 0);
    viewMan().handleMouseUp(press);
    viewMan().handleDoubleClick(press, 0);
    EXPECT_TRUE(sounding(36)) << "struck again";
    viewMan().handleMouseUp(press);
    EXPECT_FALSE(sounding(36)) << "and released";
    // The lowest C, pressed and held.
    press = {115, 140};
    EXPECT_TRUE(viewMan().handleMouseDown(press, 0)) << "the keyboard tracks the press";
    ASSERT_TRUE(sounding(36));
    editors.front()->close();
    EXPECT_FALSE(sounding(36)) << "the note ends with the editor";
}

// A key latched with a click (the first version, and the second with its
// note-off on release switched off) sounds on after the release; when the
// editor closes, nothing is left to click it off, so the note ends with the
// editor.
TEST_F(EngineKeyboard, ALatchedKeyEndsWhenTheEditorCloses)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    for (const bool second : {false, true})
    {
        SCOPED_TRACE(second ? "KeyboardV2 without note-off on release" : "Keyboard");
        if (second)
        {
            // A new editor over the same engine.
            editors.erase(editors.begin());
            open();
            pane = &rootPane();
        }
        AM_View_Keyboard* k = nullptr;
        if (second)
        {
            auto& two = add<AM_View_KeyboardV2>(*pane, {110, 60, 360, 100});
            two.setProperty("controlMode", 0, "0");
            giveKeyImages(two, 360);
            k = &two;
        }
        else
            k = &add<AM_View_Keyboard>(*pane, {110, 60, 360, 100});
        bindToEngine(*k);
        // The lowest C, clicked: pressed and released.
        AM_Point press{115, 150};
        viewMan().handleMouseDown(press, 0);
        viewMan().handleMouseUp(press);
        ASSERT_TRUE(sounding(36)) << "the key latches";
        editors.front()->close();
        EXPECT_FALSE(sounding(36)) << "the note ends with the editor";
    }
}

// A theme chosen while a key is latched replaces the keyboard that holds
// it: the note ends with that keyboard (the new one never started it, and a
// key of it clicked would start the note again once it has ended).
TEST_F(EngineKeyboard, ALatchedKeyEndsWhenAThemeReplacesItsKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    viewMan().setUpTopControl({0, 0, 720, 200});
    qxr_test::TempDir folder;
    for (const char* theme : {"Day", "Night"})
    {
        std::string script = std::string("CONTROL type='Keyboard' name='") + theme +
                             "Keys' bounds='0 0 720 108' parent='root'\n";
        const std::pair<const char*, const char*> ports[] = {
            {"InternalKey", "RNote"}, {"InternalVel", "RVel"}, {"KeyPressed", "KeyP"}};
        for (const auto& [port, parameter] : ports)
            script += std::string("PARAMETER control='") + theme + "Keys' port='" + port +
                      "' module='VCC' parameter='" + parameter + "'\n";
        const std::string path = folder.file(std::string(theme) + "/Scripts/QuintarXR.txt");
        ASSERT_TRUE(qxr_test::writeFile(path, script));
        viewMan().addTheme(path, theme, theme[0] == 'D' ? 1 : 2, false);
    }
    // The editor may know themes of its data folder before these.
    const auto position = [&](const char* name)
    {
        int32_t at = 0;
        while (viewMan().getTheme(static_cast<size_t>(at)) &&
               viewMan().getTheme(static_cast<size_t>(at))->name != name)
            ++at;
        return at;
    };
    ASSERT_NE(viewMan().loadTheme(position("Day")), nullptr);
    auto* day = dynamic_cast<AM_View_Keyboard*>(viewMan().getRootPane()->findDescendant("DayKeys"));
    ASSERT_NE(day, nullptr);
    day->setEditMode(false);
    // Middle C, clicked: pressed and released.
    AM_Point press{5 + 2 * 140, 100};
    viewMan().handleMouseDown(press, 0);
    viewMan().handleMouseUp(press);
    ASSERT_TRUE(sounding(60)) << "the key latches";
    ASSERT_NE(viewMan().loadTheme(position("Night")), nullptr);
    ASSERT_NE(viewMan().getRootPane()->findDescendant("NightKeys"), nullptr);
    EXPECT_FALSE(sounding(60)) << "the note ends with the keyboard that held it";
}

// A key the keyboard latched that the engine ends by itself (the host's All
// Notes Off, a bypass) is no longer the keyboard's note: when the host then
// holds that key, a click on another key and the editor's close leave the
// host's note alone.
TEST_F(EngineKeyboard, ANoteTheEngineEndedIsNoLongerTheKeyboardsToEnd)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    const std::pair<const char*, std::function<void()>> endings[] = {
        {"All Notes Off",
         [&] { engine->queueMidiEvent(AM_MidiEventType::kAllNotesOff, 0, 123, 0, 0); }},
        {"bypass",
         [&]
         {
             AM_STD::AudioThreadScope audio;
             engine->getProcessContext()->numSamples = kRenderBlock;
             engine->renderOrBypass(true);
             engine->renderOrBypass(false);
         }},
    };
    for (const auto& [name, end] : endings)
    {
        SCOPED_TRACE(name);
        if (editors.empty())
        {
            open();
            pane = &rootPane();
        }
        auto& k = addPlayingKeyboard(*pane);
        const auto click = [&](AM_Point point)
        {
            viewMan().handleMouseDown(point, 0);
            viewMan().handleMouseUp(point);
        };
        // A tick before the engine has the note keeps it the keyboard's: the
        // next key ends it.
        click({5 + 2 * 140 + 20, 100});
        k.timer();
        // Middle C, latched, then ended by the engine.
        click({5 + 2 * 140, 100});
        ASSERT_TRUE(sounding(60));
        ASSERT_FALSE(sounding(62));
        k.timer();
        end();
        ASSERT_FALSE(sounding(60));
        k.timer();
        // The host holds middle C; the user plays the E above it.
        engine->queueMidiEvent(AM_MidiEventType::kNote, 0, 60, 100, 0);
        ASSERT_TRUE(sounding(60));
        k.timer();
        click({5 + 2 * 140 + 40, 100});
        EXPECT_TRUE(sounding(64)) << "the key played";
        EXPECT_TRUE(sounding(60)) << "the host's note";
        editors.front()->close();
        editors.erase(editors.begin());
        EXPECT_FALSE(sounding(64)) << "the keyboard's note ends with the editor";
        EXPECT_TRUE(sounding(60)) << "the host's note goes on";
        engine->queueMidiEvent(AM_MidiEventType::kNote, 0, 60, 0, 0);
        ASSERT_FALSE(sounding(60));
    }
}

// A keyboard of an editor opened later takes the velocity parameter's value,
// the last velocity any keyboard sent: when the engine has ended that note
// meanwhile, it is not this keyboard's to end (a click on another key and
// the editor's close leave a note the host holds on that key alone); when
// it still sounds (latched in another editor), the new keyboard's next key
// ends it as its own.
TEST_F(EngineKeyboard, AKeyboardOpenedLaterEndsOnlyANoteThatStillSounds)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    const auto keyboardIn = [&](qxr_test::Editor& editor)
    {
        auto* k = new AM_View_Keyboard(editor.viewMan.get(), {0, 0, 720, 108});
        editor.viewMan->addControl(k, nullptr);
        k->setEditMode(false);
        k->showForLayer(true, kAllLayers, false);
        for (const auto& [port, parameter] :
             {std::pair{AM_View_Keyboard::kInternalKeyPort, "RNote"},
              {AM_View_Keyboard::kInternalVelPort, "RVel"},
              {AM_View_Keyboard::kKeyPressedPort, "KeyP"}})
            k->connectParameterPort(port,
                                    editor.provider->getParamInfo(id("VCC", parameter), false));
        return k;
    };
    const auto click = [](qxr_test::Editor& editor, AM_Point point)
    {
        editor.viewMan->handleMouseDown(point, 0);
        editor.viewMan->handleMouseUp(point);
    };
    const AM_Point middleC{5 + 2 * 140, 100};
    const AM_Point e{5 + 2 * 140 + 40, 100};

    // Middle C latched, ended by the host's All Notes Off, and the editor
    // closed.
    AM_View_Keyboard* first = keyboardIn(*editors.front());
    click(*editors.front(), middleC);
    ASSERT_TRUE(sounding(60));
    first->timer();
    engine->queueMidiEvent(AM_MidiEventType::kAllNotesOff, 0, 123, 0, 0);
    ASSERT_FALSE(sounding(60));
    first->timer();
    editors.front()->close();
    editors.clear();
    // Opened again; then the host holds middle C.
    qxr_test::Editor& again = open();
    AM_View_Keyboard* k = keyboardIn(again);
    k->timer();
    engine->queueMidiEvent(AM_MidiEventType::kNote, 0, 60, 100, 0);
    ASSERT_TRUE(sounding(60));
    k->timer();
    click(again, e);
    EXPECT_TRUE(sounding(64)) << "the key played";
    EXPECT_TRUE(sounding(60)) << "the host's note";
    again.close();
    EXPECT_FALSE(sounding(64)) << "the keyboard's note ends with the editor";
    EXPECT_TRUE(sounding(60)) << "the host's note goes on";
    engine->queueMidiEvent(AM_MidiEventType::kNote, 0, 60, 0, 0);
    ASSERT_FALSE(sounding(60));
    editors.clear();

    // Middle C latched in one editor, then a second editor opened.
    qxr_test::Editor& one = open();
    AM_View_Keyboard* latched = keyboardIn(one);
    click(one, middleC);
    ASSERT_TRUE(sounding(60));
    latched->timer();
    qxr_test::Editor& two = open();
    AM_View_Keyboard* later = keyboardIn(two);
    later->timer();
    click(two, e);
    EXPECT_TRUE(sounding(64));
    EXPECT_FALSE(sounding(60)) << "the second editor's key ends the note that sounds";
}

// A key held on the second keyboard while the host plays: the note ends at
// the release wherever the button comes up, after the sound was replaced or
// the host played the same key meanwhile; a glissando ends each key as the
// next starts. None of it reaches the host as an edit or takes an undo step.
TEST_F(EngineKeyboard, AHeldKeyEndsAtItsReleaseAndTellsTheHostNothing)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    AM_Presets::installStateCodec(*engine->getParaMan());
    auto& k = addPlayingKeyboardV2(*pane);
    // The lowest C, low on the key.
    const AM_Point c{115, 140};
    const std::pair<const char*, std::function<AM_Point()>> cases[] = {
        {"released where it was pressed", [&] { return c; }},
        {"released below the keyboard",
         [&] {
             return AM_Point{115, 400};
         }},
        {"released right of the editor",
         [&] {
             return AM_Point{900, 140};
         }},
        {"released after the sound was replaced",
         [&]
         {
             int32_t size = 0;
             const char* text = engine->getStateInfo(&size, 0, nullptr);
             const std::string state(text, static_cast<size_t>(size));
             EXPECT_TRUE(engine->setHostState(state.data(), size, 0));
             return c;
         }},
        {"released after the host played the same key",
         [&]
         {
             engine->queueMidiEvent(AM_MidiEventType::kNote, 0, 36, 90, 0);
             EXPECT_TRUE(sounding(36));
             k.timer();
             engine->queueMidiEvent(AM_MidiEventType::kNote, 0, 36, 0, 0);
             return c;
         }},
    };
    for (const auto& [name, before] : cases)
    {
        SCOPED_TRACE(name);
        host.calls.clear();
        AM_Point press = c;
        ASSERT_TRUE(viewMan().handleMouseDown(press, 0));
        ASSERT_TRUE(sounding(36));
        k.timer();
        const AM_Point release = before();
        sounding(36);
        k.timer();
        viewMan().handleMouseUp(release);
        EXPECT_FALSE(sounding(36)) << "no note left ringing";
        k.timer();
        EXPECT_EQ(k.getInternalVel(), 0.0f);
        EXPECT_TRUE(host.calls.empty()) << host.calls.front();
        EXPECT_FALSE(viewMan().canUndo());
        // The host's key afterwards is the host's: it sounds and ends.
        engine->queueMidiEvent(AM_MidiEventType::kNote, 0, 36, 90, 0);
        EXPECT_TRUE(sounding(36));
        engine->queueMidiEvent(AM_MidiEventType::kNote, 0, 36, 0, 0);
        ASSERT_FALSE(sounding(36));
        k.timer();
    }

    // A glissando from C over D to E: one key sounds at a time.
    host.calls.clear();
    AM_Point press = c;
    ASSERT_TRUE(viewMan().handleMouseDown(press, 0));
    for (const auto& [x, note] : {std::pair{135.0f, 38}, {155.0f, 40}})
    {
        viewMan().handleMouseDrag({x, 140});
        EXPECT_TRUE(sounding(note)) << note;
        EXPECT_FALSE(sounding(note - 2)) << "the key before ends as " << note << " starts";
        k.timer();
    }
    viewMan().handleMouseUp({155, 140});
    EXPECT_FALSE(sounding(40));
    EXPECT_TRUE(host.calls.empty()) << host.calls.front();
    EXPECT_FALSE(viewMan().canUndo());
}

// A state the host saved while a key was held on the screen (an autosave
// during an audition) starts no note when the host loads it back.
TEST_F(EngineKeyboard, AStateSavedWhileAKeyIsHeldStartsNoNoteWhenLoaded)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    AM_Presets::installStateCodec(*engine->getParaMan());
    addPlayingKeyboardV2(*pane);
    AM_Point press{115, 140};
    ASSERT_TRUE(viewMan().handleMouseDown(press, 0));
    ASSERT_TRUE(sounding(36));
    int32_t size = 0;
    const char* text = engine->getStateInfo(&size, 0, nullptr);
    const std::string state(text, static_cast<size_t>(size));
    viewMan().handleMouseUp(press);
    ASSERT_FALSE(sounding(36));
    ASSERT_TRUE(engine->setHostState(state.data(), size, 0));
    EXPECT_FALSE(sounding(36));
    EXPECT_EQ(engine->getParameterValue(id("VCC", "RVel"), false), 0.0f);
}

} // namespace
