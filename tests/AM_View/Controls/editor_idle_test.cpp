// What the open default editor presents while little changes: at rest only
// its scope, with a knob the host automates only that knob, for a played
// note only its key, with the browser shown in the skin editor nothing, and
// for an exposure only the exposed strip; each time what the window shows
// is what a full repaint draws.
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_DefaultSkinBrowser.h"
#include "AM_View/Controls/AM_View_Keyboard.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "platform/AM_PixelWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

namespace skin = AM_View_DefaultSkin;

// A headless window that also keeps the rectangles presented to it.
class PresentRecordingWindow : public AM_Platform::EditorWindow, AM_Platform::PixelSurface
{
public:
    PresentRecordingWindow(int width, int height) : screen(width, height) {}
    AM_Platform::PixelSurface* acquireSurface() override { return this; }
    AM_Platform::TextClipboard* clipboard() override { return &memory; }
    AM_Platform::ScreenSize screenSize() override { return {1920, 1080, true}; }
    AM_Platform::DragSourceWindow* dragSource() override { return nullptr; }
    void putPixels(const uint8_t* buffer, int bufferWidth, int bufferHeight, int srcX, int srcY,
                   int dstX, int dstY, int w, int h) override
    {
        presented.push_back({static_cast<float>(dstX), static_cast<float>(dstY),
                             static_cast<float>(w), static_cast<float>(h)});
        screen.putPixels(buffer, bufferWidth, bufferHeight, srcX, srcY, dstX, dstY, w, h);
    }

    AM_Platform::HeadlessWindow screen;
    AM_Platform::MemoryClipboard memory;
    std::vector<AM_Rect> presented;
};

class EditorIdle : public qxr_test::FactorySkinRig
{
protected:
    void SetUp() override
    {
        FactorySkinRig::SetUp();
        window = std::make_unique<PresentRecordingWindow>(editor.getWidth(), editor.getHeight());
        viewMan->windowAttached(window.get());
        viewMan->windowExposed();
        ticks(30);
    }
    void TearDown() override
    {
        viewMan->windowAttached(nullptr);
        FactorySkinRig::TearDown();
    }
    void ticks(int count)
    {
        for (int tick = 0; tick < count; ++tick)
            viewMan->windowTick();
    }
    // The pixels presented over the rectangle (window pixels at scale 1).
    double presentedOver(const AM_Rect& rect) const
    {
        double pixels = 0;
        for (AM_Rect r : window->presented)
        {
            r.intersect(rect);
            pixels += r.w > 0 && r.h > 0 ? static_cast<double>(r.w) * r.h : 0.0;
        }
        return pixels;
    }
    // Whether the window shows what a full repaint of the editor draws.
    ::testing::AssertionResult showsAFullRepaint()
    {
        const AM_Platform::HeadlessWindow& shown = window->screen;
        const int w = shown.getWidth();
        const int h = shown.getHeight();
        std::vector<uint8_t> before;
        before.reserve(static_cast<size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                before.insert(before.end(), shown.pixel(x, y), shown.pixel(x, y) + 3);
        viewMan->redrawAll();
        size_t differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing += std::memcmp(&before[(static_cast<size_t>(y) * w + x) * 3],
                                         shown.pixel(x, y), 3) != 0
                                 ? 1
                                 : 0;
        if (differing == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differing << " pixels were stale";
    }
    AM_ViewControl& control(const char* name)
    {
        AM_ViewControl* found = find(name);
        if (!found)
            throw std::runtime_error(std::string("no control ") + name);
        return *found;
    }
    void clickOn(const char* name)
    {
        const AM_Rect& r = *control(name).getRect();
        click(AM_Point{std::round(r.x + r.w / 2), std::round(r.y + r.h / 2)});
    }

    // The editor at another scale, in a window of its new size, drawn whole.
    void showAtScale(float scale)
    {
        viewMan->setScale(scale);
        viewMan->windowAttached(nullptr);
        window = std::make_unique<PresentRecordingWindow>(editor.getWidth(), editor.getHeight());
        viewMan->windowAttached(window.get());
        viewMan->windowExposed();
        ticks(12);
    }
    // A control's rectangle in window pixels, as rectangles are presented.
    AM_Rect presentedRect(const char* name)
    {
        const AM_Rect r = *control(name).getRect();
        const float s = viewMan->getScale();
        return {r.x * s, r.y * s, r.w * s, r.h * s};
    }
    // The engine renders into buffers of the fixture's own, as the host's
    // audio thread does, a tick's worth of blocks at a time.
    void prepareRender()
    {
        AM_ProcessContext* context = engine->getProcessContext();
        ASSERT_NE(context, nullptr);
        context->setSampleRate(48000.0);
        context->hostOutputs[0] = left.data();
        context->hostOutputs[1] = right.data();
        engine->reset();
    }
    void renderAndTick()
    {
        for (int block = 0; block < 5; ++block)
        {
            AM_STD::AudioThreadScope audio;
            engine->getProcessContext()->numSamples = static_cast<int32_t>(left.size());
            engine->render();
        }
        viewMan->windowTick();
    }
    void note(uint8_t key, bool on)
    {
        const uint8_t message[3] = {static_cast<uint8_t>(on ? 0x90 : 0x80), key,
                                    static_cast<uint8_t>(on ? 100 : 0)};
        engine->receiveMidiBytes(message, 0);
    }

    std::unique_ptr<PresentRecordingWindow> window;
    std::vector<float> left = std::vector<float>(256, 0.0f);
    std::vector<float> right = std::vector<float>(256, 0.0f);
};

// At rest, once the trace the editor opened with has faded, the default
// editor presents nothing (the scope rendered the picture it showed every
// third tick, about 5,600 pixels each); a knob the host automates adds only
// that knob, and the picture stays what a full repaint draws. No control of
// the skin asks for a paint at every tick while its value stands.
TEST_F(EditorIdle, AtRestNothingAndWithAnAutomatedKnobOnlyItIsPresented)
{
    const AM_Rect scope = *control("Scope Display").getRect();
    const AM_Rect knob = *control("Filt1 Cutoff").getRect();
    const auto within = [](const AM_Rect& presented, const AM_Rect& area)
    {
        // A painted rectangle is widened by a pixel on every side.
        return presented.x >= area.x - 2 && presented.y >= area.y - 2 &&
               presented.x + presented.w <= area.x + area.w + 2 &&
               presented.y + presented.h <= area.y + area.h + 2;
    };
    ticks(60);
    window->presented.clear();
    ticks(30);
    EXPECT_EQ(presentedOver({0, 0, float(editor.getWidth()), float(editor.getHeight())}), 0.0)
        << window->presented.size() << " rectangles in 30 ticks";
    EXPECT_TRUE(showsAFullRepaint());

    const int32_t cutoff = engine->findParameterID("Filt1", "Cutoff");
    ASSERT_GE(cutoff, 0);
    window->presented.clear();
    for (int tick = 0; tick < 30; ++tick)
    {
        const float value = 200.0f + 10.0f * static_cast<float>(tick);
        engine->setParameterValue(cutoff, value, false);
        provider->extern_setParameter(cutoff, &value, false);
        viewMan->windowTick();
    }
    size_t knobPresents = 0;
    for (const AM_Rect& r : window->presented)
    {
        knobPresents += within(r, knob) ? 1 : 0;
        EXPECT_TRUE(within(r, knob) || within(r, scope))
            << r.x << " " << r.y << " " << r.w << " " << r.h;
    }
    EXPECT_EQ(knobPresents, 30u) << "the knob at each tick it moved";
    EXPECT_TRUE(showsAFullRepaint());
}

// The scope still shows what sounds: a held note's trace is presented, and
// after the note it fades out and the scope is presented no more. At every
// scale a second paint shows the picture of the first (the frame drawn
// into the trace at each paint came out a shade darker at 75 %, 125 % and
// 150 %, where its edges are smoothed).
TEST_F(EditorIdle, TheScopeIsPresentedWhileItsTraceMovesAndPaintsAlikeAtEveryScale)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    for (const float scale : {1.0f, 0.75f, 1.25f, 1.5f})
    {
        SCOPED_TRACE(scale);
        if (scale != 1.0f)
            showAtScale(scale);
        const AM_Rect scope = presentedRect("Scope Display");
        note(57, true);
        window->presented.clear();
        for (int tick = 0; tick < 10; ++tick)
            renderAndTick();
        EXPECT_GT(presentedOver(scope), 0.0) << "the held note's trace";
        EXPECT_TRUE(showsAFullRepaint());
        note(57, false);
        for (int tick = 0; tick < 200; ++tick)
            renderAndTick();
        window->presented.clear();
        for (int tick = 0; tick < 30; ++tick)
            renderAndTick();
        EXPECT_EQ(presentedOver(scope), 0.0) << "the faded trace, 30 ticks";
        EXPECT_TRUE(showsAFullRepaint());
        EXPECT_TRUE(showsAFullRepaint()) << "a second full repaint";
    }
}

// A note that starts or ends repaints the key that shows it, not the whole
// keyboard (about 47,000 pixels at each note); the picture is still what a
// full repaint draws, for white and black keys and the top C.
TEST_F(EditorIdle, APlayedNoteRepaintsOnlyItsKey)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    auto* keyboard = dynamic_cast<AM_View_Keyboard*>(&control(skin::kKeyboardName));
    ASSERT_NE(keyboard, nullptr);
    for (const float scale : {1.0f, 1.5f})
    {
        SCOPED_TRACE(scale);
        if (scale != 1.0f)
            showAtScale(scale);
        const AM_Rect keys = presentedRect(skin::kKeyboardName);
        // The largest image a key shows, widened as a repaint is.
        const double keyArea = (std::ceil(keyboard->getKeyWidth() * scale) + 4.0 * scale) *
                               (std::ceil(keys.h) + 4.0 * scale);
        for (const uint8_t key : {61, 96, 36})
        {
            SCOPED_TRACE(static_cast<int>(key));
            for (const bool on : {true, false})
            {
                note(key, on);
                window->presented.clear();
                renderAndTick();
                ASSERT_EQ(keyboard->isNoteSounding(key), on);
                const double presented = presentedOver(keys);
                EXPECT_GT(presented, 0.0) << "the key is shown " << (on ? "held" : "let go");
                EXPECT_LE(presented, keyArea) << "of " << keys.w * keys.h << " pixels";
                EXPECT_TRUE(showsAFullRepaint());
            }
        }
        // A chord struck at once repaints its keys alone.
        for (const uint8_t key : {48, 52, 55})
            note(key, true);
        window->presented.clear();
        renderAndTick();
        EXPECT_LE(presentedOver(keys), 3 * keyArea);
        EXPECT_TRUE(showsAFullRepaint());
        for (const uint8_t key : {48, 52, 55})
            note(key, false);
        renderAndTick();
    }
}

// In the skin editor the browser finds and wires its children again at each
// of its paints; that alone changes nothing to show, so it must not ask for
// the next paint (the tree, the search field and the database indicator
// were repainted and presented at every tick, about 700,000 pixels a tick).
TEST_F(EditorIdle, TheBrowserShownInTheSkinEditorIsNotRepaintedWhileNothingChanges)
{
    clickOn(skin::kBrowserButtonName);
    AM_ViewControl& pane = control(skin::kBrowserPaneName);
    ASSERT_TRUE(pane.isVisible(true));
    viewMan->setEditMode(true);
    ticks(10);

    window->presented.clear();
    ticks(20);
    EXPECT_EQ(presentedOver(*pane.getRect()), 0.0) << "20 ticks without a change";
    EXPECT_TRUE(showsAFullRepaint());

    // A change is still shown: the search field's entry follows the database.
    auto& search = control("_SearchTextInput");
    const uint32_t before = search.getInvalidationCount();
    search.setValueEntryEnabled(!search.isValueEntryEnabled());
    EXPECT_GT(search.getInvalidationCount(), before);
    search.setValueEntryEnabled(!search.isValueEntryEnabled());

    viewMan->setEditMode(false);
    ticks(10);
    window->presented.clear();
    ticks(20);
    EXPECT_EQ(presentedOver(*pane.getRect()), 0.0) << "and out of the skin editor";
    EXPECT_TRUE(showsAFullRepaint());
}

// A window moved over the editor exposes it a strip at a time: each strip
// is presented alone, not the whole editor (about 920,000 pixels) for each,
// and the strip shows the picture again; the full repaint follows a few
// ticks later as after a whole exposure.
TEST_F(EditorIdle, AnExposedStripIsPresentedAloneAndShowsThePictureAgain)
{
    for (const float scale : {1.0f, 1.5f})
    {
        if (scale != 1.0f)
            showAtScale(scale);
        const int width = editor.getWidth();
        const int height = editor.getHeight();
        struct Case
        {
            int x, y, w, h;
        };
        for (const Case& c : {Case{300, 200, 120, 16}, Case{0, 0, 8, height},
                              Case{width - 5, height - 5, 40, 40}, Case{0, 0, width, height}})
        {
            // What lay over the strip is gone from the screen.
            const std::vector<uint8_t> grey(static_cast<size_t>(width) * height * 4, 0x55);
            window->screen.putPixels(grey.data(), width, height, 0, 0, c.x, c.y, c.w, c.h);
            window->presented.clear();
            viewMan->windowExposedArea(c.x, c.y, c.w, c.h);
            const double presented = presentedOver({0, 0, float(width), float(height)});
            const int w = std::min(c.w, width - c.x);
            const int h = std::min(c.h, height - c.y);
            EXPECT_GE(presented, double(w) * h) << scale << ": " << c.x << " " << c.y;
            // The strip widened to whole units of the picture.
            EXPECT_LE(presented, double(std::min(w + 4, width)) * std::min(h + 4, height))
                << scale << ": " << c.x << " " << c.y;
            EXPECT_EQ(viewMan->getRedrawCountdown(), AM_AGG_ViewMan::kRedrawCountdown);
            // The strip shows the picture's pixels again.
            const uint8_t* picture = viewMan->getDrawingContext()->getPixels();
            size_t differing = 0;
            for (int y = c.y; y < c.y + h; ++y)
                for (int x = c.x; x < c.x + w; ++x)
                    differing +=
                        std::memcmp(window->screen.pixel(x, y),
                                    picture + (static_cast<size_t>(y) * width + x) * 4, 3) != 0
                            ? 1
                            : 0;
            EXPECT_EQ(differing, 0u) << scale << ": " << c.x << " " << c.y;
            EXPECT_TRUE(showsAFullRepaint()) << scale << ": " << c.x << " " << c.y;
        }
    }
}

} // namespace
