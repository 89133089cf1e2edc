// The patch cables' state round trip through the real boss and sockets: an
// editor whose cables were plugged, chained, cloned and recoloured leaves its
// selector values and the boss's chain and colour texts in its engine; a
// fresh editor over a fresh engine that takes them as a preset does gives
// them back unchanged, an editor opened again over the engine shows the
// colours the last one showed, a chain text with a cycle taken the same way
// ends, and a colour text filled by entries naming no socket still takes the
// colours of the editor's cables.
#include "AM_View/Controls/AM_View_Wires.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr const char* kSelectors[] = {"SrcA", "SrcB", "SrcC", "SrcD"};
constexpr uint32_t kShift = 1;

// One editor over its own engine: two jacks, four sockets, the first of them
// the boss. A patch given is in the engine before the editor opens, as when
// an editor is opened again over the engine it was closed on.
class CableEditor
{
public:
    explicit CableEditor(const std::string& fonts,
                         const std::map<std::string, std::string>* patch = nullptr)
    {
        const int32_t osc = provider.addModule("Osc");
        for (const char* name : kSelectors)
        {
            ParamInfo& p = provider.addParameter(osc, name, AM_ParamType::kInteger, 0, 3, 0,
                                                 (std::string(name) + " Source").c_str());
            p.flags = AM_ParamFlag::kModSource;
            const auto id = static_cast<int32_t>(p.ParamID);
            provider.setValueNames(id, {"none", "LFO", "Env", "Velo"});
            if (patch)
                provider.setValue(id, std::stof(patch->at(name)));
        }
        for (const auto& [name, longName] :
             {std::pair{"WSeq", "WireSequence"}, std::pair{"Cmap", "WireColorMap"}})
        {
            ParamInfo& p =
                provider.addParameter(osc, name, AM_ParamType::kTextBlock, 0, 2048, 0, longName);
            std::vector<char>& block = provider.block(static_cast<int32_t>(p.ParamID));
            const std::string text = patch ? patch->at(name) : std::string();
            std::memcpy(block.data(), text.data(), std::min(text.size(), block.size() - 1));
        }
        viewMan = std::make_unique<AM_ViewMan>(&provider);
        viewMan->registerControls();
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts);
        pane = new qxr_test::TestPane(viewMan.get(), {0, 0, 400, 300});
        viewMan->addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
        lfo = add<AM_View_WireOut>({10, 10, 24, 24}, "Wire@LFO");
        env = add<AM_View_WireOut>({10, 200, 24, 24}, "Wire@Env");
        for (int i = 0; i < 4; ++i)
        {
            sockets[i] =
                add<AM_View_WireIn>({300, 10 + 70.0f * static_cast<float>(i), 24, 24}, nullptr);
            sockets[i]->connectParameterPort(0, parameter(kSelectors[i]));
        }
        sockets[0]->connectParameterPort(1, parameter("WSeq"));
        sockets[0]->connectParameterPort(2, parameter("Cmap"));
        pane->sendMessage(0, AM_ViewMsg::kViewInitialized, 0, nullptr);
    }
    ~CableEditor() { viewMan->beforeDelete(); }
    CableEditor(const CableEditor&) = delete;
    CableEditor& operator=(const CableEditor&) = delete;

    ParamInfo* parameter(const char* name)
    {
        return provider.getParamInfo(provider.id("Osc", name), false);
    }
    static AM_Point centre(const AM_ViewControl& control)
    {
        const AM_Rect* r = control.getRect();
        return {r->x + r->w / 2, r->y + r->h / 2};
    }
    // A press, a drag over the middle and a release, as the view manager
    // hands them to the pressed control, ending the undo step after it.
    void drag(AM_ViewControl& from, AM_ViewControl& to, uint32_t modifiers)
    {
        from.mouseDown(centre(from), modifiers);
        from.mouseDrag({150, 150}, modifiers);
        from.mouseUp(centre(to), modifiers);
        viewMan->endUndo();
    }
    void tick() { sockets[0]->timer(); }

    // The engine's side of the state: the selector values and the two texts.
    std::string dump()
    {
        std::string text;
        for (const char* name : kSelectors)
            text += std::string(name) + "=" + std::to_string(provider.value("Osc", name)) + "\n";
        for (const char* name : {"WSeq", "Cmap"})
            text += std::string(name) + "=" + provider.text(provider.id("Osc", name)) + "\n";
        return text;
    }
    // Sets the values and then the texts as a preset does: the engine holds
    // them and the controls are told.
    void load(const std::map<std::string, std::string>& state)
    {
        for (const char* name : kSelectors)
        {
            const int32_t id = provider.id("Osc", name);
            const float v = std::stof(state.at(name));
            provider.setValue(id, v);
            provider.extern_setParameter(id, &v, false);
        }
        for (const char* name : {"WSeq", "Cmap"})
            setText(name, state.at(name));
        tick();
    }
    void setText(const char* name, const std::string& text)
    {
        const int32_t id = provider.id("Osc", name);
        std::vector<char>& block = provider.block(id);
        std::fill(block.begin(), block.end(), 0);
        std::memcpy(block.data(), text.data(), std::min(text.size(), block.size() - 1));
        provider.extern_setParameter(id, block.data(), false);
    }

    qxr_test::FakeProvider provider;
    std::unique_ptr<AM_ViewMan> viewMan;
    qxr_test::TestPane* pane = nullptr;
    AM_View_WireOut* lfo = nullptr;
    AM_View_WireOut* env = nullptr;
    AM_View_WireIn* sockets[4] = {};

private:
    template <typename T>
    T* add(const AM_Rect& rect, const char* name)
    {
        auto* control = new T(viewMan.get(), rect);
        if (name)
            control->setName(name);
        pane->addChild(control, kAllLayers, false);
        return control;
    }
};

std::map<std::string, std::string> parse(const std::string& dump)
{
    std::map<std::string, std::string> state;
    size_t start = 0;
    for (size_t end = dump.find('\n'); end != std::string::npos; end = dump.find('\n', start))
    {
        const std::string line = dump.substr(start, end - start);
        const size_t equals = line.find('=');
        state[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
    }
    return state;
}

class WiresRoundTrip : public qxr_test::FakeEngineRig
{
};

TEST_F(WiresRoundTrip, ChainsCloneAndColoursComeBackInAFreshEditor)
{
    std::string first;
    std::vector<std::string> keys;
    std::vector<int32_t> colours;
    {
        CableEditor editor(fonts.path);
        auto& [a, b, c, d] = editor.sockets;
        editor.drag(*editor.lfo, *a, 0);          // LFO into a
        editor.drag(*b, *a, 0);                   // b chained through a
        editor.drag(*a, *c, kShift);              // a's cable cloned onto c
        editor.drag(*editor.env, *d, 0);          // Env into d
        d->mouseDown(CableEditor::centre(*d), 0); // a short click: d's next colour
        d->mouseUp(CableEditor::centre(*d), 0);
        editor.tick();
        ASSERT_EQ(b->getVia(), a);
        ASSERT_EQ(c->getSource(), editor.lfo);
        ASSERT_EQ(d->getSource(), editor.env);
        first = editor.dump();
        for (AM_View_WireIn* s : editor.sockets)
        {
            keys.emplace_back(s->getKey());
            colours.push_back(s->getColourIndex());
        }
    }
    const std::map<std::string, std::string> state = parse(first);
    EXPECT_EQ(state.at("SrcA"), std::to_string(1.0f));
    EXPECT_EQ(state.at("SrcC"), std::to_string(1.0f));
    EXPECT_EQ(state.at("SrcD"), std::to_string(2.0f));
    EXPECT_EQ(state.at("WSeq"), keys[1] + ">" + keys[0] + ":");
    EXPECT_NE(state.at("Cmap").find(keys[1] + ">" + std::to_string(colours[1])), std::string::npos)
        << state.at("Cmap");

    CableEditor fresh(fonts.path);
    fresh.load(state);
    EXPECT_EQ(fresh.dump(), first);
    auto& [a, b, c, d] = fresh.sockets;
    EXPECT_EQ(b->getVia(), a);
    EXPECT_EQ(b->getSource(), fresh.lfo);
    EXPECT_EQ(c->getVia(), nullptr);
    EXPECT_EQ(c->getSource(), fresh.lfo);
    EXPECT_EQ(d->getSource(), fresh.env);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(fresh.sockets[i]->getKey(), keys[static_cast<size_t>(i)].c_str());
        if (fresh.sockets[i]->getSource())
        {
            EXPECT_EQ(fresh.sockets[i]->getColourIndex(), colours[static_cast<size_t>(i)]) << i;
        }
    }
    // Loaded again, the state stays as it is.
    fresh.load(parse(fresh.dump()));
    EXPECT_EQ(fresh.dump(), first);
}

// A patch whose cables were never given a colour (as the factory patch), or
// whose colour text holds some of them: opening the editor, its ticks and
// its closing send the host nothing and leave the patch as it was. The
// cables show the stored colours, a cable stacked on another that one's
// colour, and the same colours at every opening.
TEST_F(WiresRoundTrip, OpeningTheEditorShowsTheCablesColoursAndStoresNone)
{
    const auto paletteOf = [](CableEditor& editor, int32_t index)
    {
        char name[8];
        AM_Wires::paletteName(index, name);
        return editor.viewMan->findColour(name);
    };
    std::string kb;
    std::string kc;
    {
        CableEditor probe(fonts.path);
        kb = probe.sockets[1]->getKey();
        kc = probe.sockets[2]->getKey();
    }
    for (const std::string& colours : {std::string(), kc + ">4"})
    {
        SCOPED_TRACE("colour text '" + colours + "'");
        // b stacked on c, both from the LFO; d from the Env.
        const std::map<std::string, std::string> patch = {{"SrcA", "0"},
                                                          {"SrcB", "1"},
                                                          {"SrcC", "1"},
                                                          {"SrcD", "2"},
                                                          {"WSeq", kb + ">" + kc + ":"},
                                                          {"Cmap", colours}};
        std::vector<int32_t> first;
        for (int opening = 0; opening < 2; ++opening)
        {
            CableEditor editor(fonts.path, &patch);
            editor.tick();
            editor.tick();
            auto& [a, b, c, d] = editor.sockets;
            ASSERT_EQ(b->getVia(), c);
            EXPECT_EQ(editor.provider.edits, std::vector<std::string>{});
            EXPECT_EQ(editor.provider.text(editor.provider.id("Osc", "Cmap")), colours);
            EXPECT_EQ(editor.provider.text(editor.provider.id("Osc", "WSeq")), patch.at("WSeq"));
            if (!colours.empty())
            {
                EXPECT_EQ(c->getColourIndex(), 4);
            }
            EXPECT_EQ(b->getColourIndex(), c->getColourIndex()) << "stacked on c";
            std::vector<int32_t> shown;
            for (AM_View_WireIn* s : {b, c, d})
            {
                shown.push_back(s->getColourIndex());
                EXPECT_EQ(s->getColour(3), paletteOf(editor, shown.back())) << s->getName();
            }
            if (opening == 0)
            {
                first = shown;
                continue;
            }
            EXPECT_EQ(shown, first) << "the colours of the first opening";
        }
    }
}

// Two instances' editors: a cable held in one, or left held there when the
// editor closed during the drag, is no drag of the other, whose preset load
// chains and colours its cables as the preset has them.
TEST_F(WiresRoundTrip, ACableHeldInAnotherEditorLeavesAPresetLoadAlone)
{
    std::string stored;
    {
        CableEditor editor(fonts.path);
        editor.drag(*editor.lfo, *editor.sockets[0], 0);
        editor.drag(*editor.sockets[1], *editor.sockets[0], 0);
        editor.drag(*editor.env, *editor.sockets[3], 0);
        editor.tick();
        ASSERT_EQ(editor.sockets[1]->getVia(), editor.sockets[0]);
        stored = editor.dump();
    }
    for (const bool closedDuringDrag : {false, true})
    {
        SCOPED_TRACE(closedDuringDrag ? "closed during the drag" : "held");
        auto other = std::make_unique<CableEditor>(fonts.path);
        other->lfo->mouseDown(CableEditor::centre(*other->lfo), 0);
        other->lfo->mouseDrag({150, 150}, 0);
        if (closedDuringDrag)
            other.reset();

        CableEditor editor(fonts.path);
        editor.load(parse(stored));
        EXPECT_EQ(editor.sockets[1]->getVia(), editor.sockets[0]);
        EXPECT_EQ(editor.sockets[1]->getSource(), editor.lfo);
        EXPECT_EQ(editor.dump(), stored);
    }
}

TEST_F(WiresRoundTrip, ALoadedChainTextWithACycleIsCutWhereItWouldClose)
{
    CableEditor editor(fonts.path);
    auto& [a, b, c, d] = editor.sockets;
    const std::string ka = a->getKey();
    const std::string kb = b->getKey();
    const std::string kc = c->getKey();
    std::map<std::string, std::string> state = {
        {"SrcA", "1"},
        {"SrcB", "1"},
        {"SrcC", "1"},
        {"SrcD", "0"},
        {"WSeq", kb + ">" + ka + ":" + kc + ">" + kb + ":" + ka + ">" + kc + ":"},
        {"Cmap", ""}};
    qxr_test::LogCapture log;
    editor.load(state);
    EXPECT_EQ(b->getVia(), a);
    EXPECT_EQ(c->getVia(), b);
    EXPECT_EQ(a->getVia(), nullptr) << "a>c closes the cycle";
    EXPECT_TRUE(log.contains("closes a cycle")) << log.text();
    // Unplugging the anchor ends: b, chained through it, follows.
    a->mouseDoubleClick(CableEditor::centre(*a), 0);
    a->wireChanged(a);
    EXPECT_EQ(editor.provider.value("Osc", "SrcA"), 0.0f);
    EXPECT_EQ(editor.provider.value("Osc", "SrcB"), 0.0f);
    EXPECT_EQ(b->getVia(), nullptr);
}

// A colour text from outside (a preset of another skin, a hand edit) whose
// entries name no socket here and fill the text: the colours given to this
// editor's cables still go into the text, whole, and come back on load.
TEST_F(WiresRoundTrip, ColoursOfTheseCablesAreKeptWhenForeignEntriesFillTheColourText)
{
    std::string stored;
    std::string key;
    int32_t colour = -1;
    {
        CableEditor editor(fonts.path);
        AM_View_WireIn& a = *editor.sockets[0];
        // Keys that sort before every socket key, 2045 characters in all.
        const std::string foreign = "#" + std::string(2042, 'j') + ">1";
        editor.setText("Cmap", foreign);
        editor.tick();
        editor.drag(*editor.lfo, a, 0);
        a.mouseDown(CableEditor::centre(a), 0); // a short click: the next colour
        a.mouseUp(CableEditor::centre(a), 0);
        editor.viewMan->endUndo();
        editor.tick();
        key = a.getKey();
        colour = a.getColourIndex();
        const std::string text = editor.provider.text(editor.provider.id("Osc", "Cmap"));
        EXPECT_LT(text.size(), 2048u);
        EXPECT_NE(text.find(key + ">" + std::to_string(colour)), std::string::npos) << text;
        stored = editor.dump();
    }
    CableEditor fresh(fonts.path);
    fresh.load(parse(stored));
    EXPECT_EQ(fresh.sockets[0]->getSource(), fresh.lfo);
    EXPECT_EQ(fresh.sockets[0]->getColourIndex(), colour);
}

} // namespace
