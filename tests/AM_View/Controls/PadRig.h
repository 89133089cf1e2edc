// An editor over a fake engine with the core module's pad positions and
// meta slots ("X_1" .. "Y_4", "MT11" .. "MR88"), modules that can be made
// inactive, and a product name the test chooses.
#pragma once

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/MenuRig.h"
#include "AudioModulesFrame/engine/AM_AudioManDescriptor.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace qxr_test
{

// A graphic of a given size that notes where and how opaque it is painted.
class SizedGraphic : public AM_Graphic
{
public:
    SizedGraphic(AM_ViewMan* owner, float w, float h) : AM_Graphic(owner, 0)
    {
        setWidth(w);
        setHeight(h);
    }
    void paint(AM_Context*, const AM_Rect& r, float value, float, float alpha, AM_Colour*,
               AM_Colour*) override
    {
        places.push_back(r);
        frames.push_back(value);
        alphas.push_back(alpha);
    }
    std::vector<AM_Rect> places;
    std::vector<float> frames;
    std::vector<float> alphas;
};

// A fake engine whose modules can be switched off by name.
class PadProvider : public FakeProvider
{
public:
    bool isModuleActive(const char* name) override
    {
        return name && inactive.count(name) == 0 && findModule(name) != nullptr;
    }
    std::set<std::string> inactive;
};

class PadRig : public MenuRig
{
protected:
    // The pad positions and the meta slots; then the test adds its modules
    // and calls openPads. The rig's engine is `engine`, not the base's.
    void addCore()
    {
        const int32_t core = engine.addModule("PCore");
        for (int32_t pad = 1; pad <= 4; ++pad)
            for (const char* axis : {"X", "Y"})
            {
                char shortName[8];
                char longName[8];
                AM_STD::sprintv(shortName, "%s_%d", axis, pad);
                AM_STD::sprintv(longName, "%s%d", axis, pad);
                engine.addParameter(core, shortName, AM_ParamType::kMeta, -100, 100, 0, longName);
            }
        for (int32_t meta = 1; meta <= 8; ++meta)
            for (int32_t slot = 1; slot <= 8; ++slot)
                addSlot(core, meta, slot);
    }
    void addSlot(int32_t core, int32_t meta, int32_t slot)
    {
        const int32_t pad = (meta + 1) / 2;
        const bool x = meta % 2 == 1;
        char shortName[8];
        char longName[32];
        AM_STD::sprintv(shortName, "MT%d%d", meta, slot);
        AM_STD::sprintv(longName, x ? "XY%d TargetX%d" : "XY%d TargetY%d", pad, slot);
        engine.addParameter(core, shortName, AM_ParamType::kReference, -1, 2000, -1, longName);
        AM_STD::sprintv(shortName, "ML%d%d", meta, slot);
        AM_STD::sprintv(longName, x ? "XY%d Right%d" : "XY%d Up%d", pad, slot);
        engine.addParameter(core, shortName, AM_ParamType::kFloat, -100, 100, 50, longName);
        AM_STD::sprintv(shortName, "MR%d%d", meta, slot);
        AM_STD::sprintv(longName, x ? "XY%d Left%d" : "XY%d Down%d", pad, slot);
        engine.addParameter(core, shortName, AM_ParamType::kFloat, -100, 100, -50, longName);
    }
    // A module "VCF1" with its cutoff "Cut" (0 .. 1) at 0.25, the usual
    // target of the meta slots; answers the module.
    int32_t addFilterCut(int32_t& cut)
    {
        const int32_t vcf = engine.addModule("VCF1");
        cut = static_cast<int32_t>(
            engine.addParameter(vcf, "Cut", AM_ParamType::kFloat, 0, 1, 0, "VCF1 Cut").ParamID);
        engine.setValue(cut, 0.25f);
        return vcf;
    }
    // Opens the editor under the product name.
    void openPads(const char* product)
    {
        viewMan = std::make_unique<RecordingMenuViewMan>(&engine);
        viewMan->registerControls();
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        pane = new TestPane(viewMan.get(), {0, 0, 400, 300});
        viewMan->addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
        ProcessDescription descriptor;
        std::snprintf(descriptor.productName, ProcessDescription::kNameBytes, "%s", product);
        viewMan->setProductDescriptor(descriptor);
    }
    float value(const char* module, const char* name) { return engine.value(module, name); }
    template <typename T>
    T& boundTo(const char* module, const char* name, const AM_Rect& rect, int32_t port = 0)
    {
        T& control = add<T>(rect);
        control.setEditMode(false);
        control.connectParameterPort(port, engine.findParameter(module, name));
        return control;
    }
    // A colour the view manager owns.
    AM_Colour* colour(uint32_t rgba)
    {
        auto* made = new AM_Colour(viewMan.get(), nullptr, rgba);
        viewMan->addColour(made);
        return made;
    }
    // A graphic the view manager owns.
    SizedGraphic* graphic(float w, float h)
    {
        auto* made = new SizedGraphic(viewMan.get(), w, h);
        viewMan->addGraphic(made);
        return made;
    }
    PadProvider engine;
};

} // namespace qxr_test
