// An editor over a fake engine with a module that owns a wavetable
// reference block and a loading meter, a wavetable folder in the private
// data folder to fill with files, the name collation fixed to C.UTF-8, and
// the shared wavetable tree dropped before and after each test.
#pragma once

#include "AM_View/Controls/AM_View_WavetableSelector.h"
#include "AM_View/Controls/AM_View_WavetableTree.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/MenuViewMan.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qxr_test
{

class WavetableRig : public FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        // The test runs on one thread; the collation is fixed for its names.
        const char* old = std::setlocale(LC_COLLATE, nullptr); // NOLINT(concurrency-mt-unsafe)
        oldCollation = old ? old : "C";
        std::setlocale(LC_COLLATE, "C.UTF-8"); // NOLINT(concurrency-mt-unsafe)
        WaveTableTree::resetShared();
        folder = dataFolder + "/Wavetables";
        std::filesystem::create_directories(folder);
        module = provider.addModule("Osc");
        reference = static_cast<int32_t>(provider
                                             .addParameter(module, "WT", AM_ParamType::kDataBlock,
                                                           0, WavetableReference::kBytes, 0)
                                             .ParamID);
        status = static_cast<int32_t>(
            provider.addParameter(module, "Load", AM_ParamType::kMeter, 0, 1, 0).ParamID);
    }
    void TearDown() override
    {
        WaveTableTree::resetShared();
        std::setlocale(LC_COLLATE, oldCollation.c_str()); // NOLINT(concurrency-mt-unsafe)
        FakeEngineRig::TearDown();
    }
    // Files (and, for names ending in "/", folders) below the wavetable
    // folder.
    void make(const std::vector<std::string>& names) const
    {
        for (const std::string& name : names)
        {
            const std::string path = folder + "/" + name;
            if (name.back() == '/')
            {
                std::filesystem::create_directories(path);
                continue;
            }
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path) << "w";
        }
    }
    MenuViewMan& menus() { return static_cast<MenuViewMan&>(*viewMan); }
    AM_View_WavetableSelector& selector(const AM_Rect& rect = {0, 0, 120, 24})
    {
        AM_View_WavetableSelector& s = add<AM_View_WavetableSelector>(rect);
        s.setEditMode(false);
        s.showForLayer(true, kAllLayers, false);
        s.connectParameterPort(AM_View_WavetableSelector::kFilePort,
                               provider.getParamInfo(reference, false));
        s.connectParameterPort(AM_View_WavetableSelector::kStatusPort,
                               provider.getParamInfo(status, false));
        return s;
    }
    // The block the module holds (the last one sent).
    WavetableReference sent() const
    {
        WavetableReference block;
        std::memcpy(&block, const_cast<FakeProvider&>(provider).getValuePointer(reference),
                    sizeof block);
        return block;
    }
    // A block as a module or preset would hand it to the selector.
    static WavetableReference blockWith(const std::string& text, uint32_t location,
                                        uint32_t content)
    {
        WavetableReference block;
        std::memcpy(block.text, text.c_str(), std::min(text.size() + 1, sizeof block.text));
        block.locationKind = location;
        block.contentKind = content;
        return block;
    }
    void press(AM_View_WavetableSelector& s, float y = 2.0f)
    {
        s.mouseDown({s.getRect()->x + 5.0f, s.getRect()->y + y}, 0);
    }

    std::string oldCollation;
    std::string folder;
    int32_t module = 0;
    int32_t reference = 0;
    int32_t status = 0;
};

} // namespace qxr_test
