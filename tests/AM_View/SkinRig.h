// Test stand-ins for skin scripts: an editor over the product's engine with
// a Scripts folder of its own and the top control set up, and a control type
// with one property of each kind.
#pragma once

#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/EditorRig.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>

namespace qxr_test
{

// A knob with a float, a text of 8 bytes, a named integer and a yes/no
// property; it counts the change hooks.
class PropertyKnob : public TestKnob
{
public:
    PropertyKnob(AM_ViewMan* viewMan, const AM_Rect& rect) : TestKnob(viewMan, rect)
    {
        setFactory(&create);
    }
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect)
    {
        return new PropertyKnob(viewMan, rect);
    }
    const char* getTypeName() const override { return "PropertyKnob"; }
    int32_t getPropertyDescriptors(AM_View_Property* d) override
    {
        static const AM_PropertyName kNames[] = {"Off", "On", ""};
        d[0] = {AM_PropertyType::kFloat, "depth", nullptr, &depth, 0, 1, 0.5f, resolution};
        d[1] = {AM_PropertyType::kText, "caption", nullptr, caption, 0, 0, 0, 0, sizeof caption};
        d[2] = {AM_PropertyType::kInteger, "mode", kNames, &mode, 0, 1, 0, 0};
        d[3] = {AM_PropertyType::kYesNo, "snap", nullptr, &snap, 0, 0, 1.0f, 0};
        return 4;
    }
    void propertyChanged(const char* name) override { changed.push_back(name); }

    float depth = 0.5f;
    float resolution = 0.01f;
    char caption[8] = {};
    int32_t mode = 0;
    uint8_t snap = 1;
    std::vector<std::string> changed;
};

class SkinRig : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        openEditor();
        scripts = folder.file("Scripts");
        std::filesystem::create_directories(scripts);
        viewMan().setScriptPath(AM_ViewMan::kScriptsFolder, scripts);
        viewMan().setUpTopControl({0, 0, 1200, 600});
        AM_ControlTypeRecord record;
        std::snprintf(record.name, sizeof record.name, "PropertyKnob");
        record.defaultWidth = 48;
        record.defaultHeight = 48;
        record.factory = &PropertyKnob::create;
        AM_View_ControlsRegistrar::instance().registerType(record, sizeof(PropertyKnob));
    }
    // The editor the rig works on; a rig may open one of its own types.
    virtual void openEditor() { open(); }
    // Writes a script into the Scripts folder and answers its path.
    std::string script(const std::string& name, const std::string& text)
    {
        std::string path = scripts + "/" + name;
        writeFile(path, text);
        return path;
    }
    void parse(const std::string& text, bool editable = true)
    {
        viewMan().parseSetup(text.c_str(), static_cast<int32_t>(text.size()), editable);
    }
    AM_ViewControl* control(const char* name)
    {
        return dynamic_cast<AM_ViewControl*>(viewMan().getEditRoot()->findDescendant(name));
    }
    std::string written()
    {
        std::string out;
        viewMan().writeSetup(out);
        return out;
    }

    TempDir folder;
    std::string scripts;
};

} // namespace qxr_test
