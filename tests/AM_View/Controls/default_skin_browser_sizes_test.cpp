// The default skin's preset browser at every size the editor offers: the
// inspector's tag chips and the tag filter's buttons made at the editor's
// size (as it opens at a stored size, or for a preset loaded after a size
// was chosen) are wide enough for their texts, so that no text is cut
// short or runs into its neighbour; those made before a size was chosen
// still show their whole texts; and the inspector's texts follow a switch
// of the text mode.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/Controls/AM_StateButton.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_DefaultSkinBrowser.h"
#include "AM_View/Controls/AM_View_Header.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_PresetBrowser.h"
#include "AM_View/Controls/AM_View_PresetInspector.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "support/FactoryBank.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace skin = AM_View_DefaultSkin;

// The stored "GScale" value v opens the editor at size index v + 3.
constexpr int32_t kScaleOffset = 3;

// Every visible button with a text under a control, in tree order.
void visibleChips(AM_ViewControl* control, std::vector<AM_StateButton::Control*>& out)
{
    for (AM_ViewControl* child = control ? control->getFirstChildControl() : nullptr; child;
         child = child->getNextControl())
    {
        auto* chip = dynamic_cast<AM_StateButton::Control*>(child);
        if (chip && !chip->text.empty() && child->isVisible(true))
            out.push_back(chip);
        visibleChips(child, out);
    }
}

class DefaultSkinBrowserSizes : public qxr_test::FactorySkinRig
{
protected:
    // Closes the editor and opens it again over the same engine at the
    // editor size of the index, as a host does with a stored size.
    void reopenAt(int32_t sizeIndex)
    {
        own.viewMan->windowAttached(nullptr);
        own.viewMan = nullptr;
        editor.close();
        const ParamInfo* stored = engine->findParameter("PCore", "GScale");
        ASSERT_NE(stored, nullptr);
        engine->setParameterValue(static_cast<int32_t>(stored->ParamID),
                                  static_cast<float>(sizeIndex - kScaleOffset), false);
        ASSERT_TRUE(editor.createViewMan(*own.provider, 1200, 600));
        viewMan = editor.getViewMan();
        own.window = std::make_unique<AM_Platform::HeadlessEditorWindow>(editor.getWidth(),
                                                                         editor.getHeight());
        viewMan->windowAttached(own.window.get());
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        settle();
        ASSERT_FLOAT_EQ(viewMan->getScale(), AM_ViewMan::getGuiScaleFactor(sizeIndex));
    }
    // Paints the whole editor into its window's context, as the window's
    // expose does; the picture is kept there for a look.
    void paint() { viewMan->redrawAll(); }
    // A press and a release in the middle of a control, as the window sends them.
    void click(const char* name)
    {
        AM_ViewControl* control = find(name);
        ASSERT_NE(control, nullptr) << name;
        const AM_Rect& r = *control->getRect();
        const float scale = viewMan->getScale();
        const AM_Point offset = viewMan->getWindowOffset();
        const int x = static_cast<int>(std::lround((r.x + r.w / 2) * scale + offset.x));
        const int y = static_cast<int>(std::lround((r.y + r.h / 2) * scale + offset.y));
        viewMan->windowMouseDown(x, y, 0);
        viewMan->windowMouseUp(x, y);
        viewMan->windowTick();
    }
    // Opens the browser's pane and loads the factory preset of the name.
    void openBrowserOn(const char* presetName)
    {
        click(skin::kBrowserButtonName);
        ASSERT_TRUE(find(skin::kBrowserPaneName)->isVisible(true));
        selectFolder("\\Local\\MIDI Programs");
        loadPreset(presetName);
    }
    // Loads the factory preset of the name from the folder shown and ticks
    // the editor until the inspector shows it.
    void loadPreset(const char* presetName)
    {
        bool loaded = false;
        for (PresetListItem& item : library()->getItems())
            if (item.hasEntry() && item.entry().name == presetName)
                loaded = library()->loadPreset(item);
        ASSERT_TRUE(loaded) << presetName;
        for (int tick = 0; tick < 4; ++tick)
            viewMan->windowTick();
    }
    // The text drawn in each chip is the whole text and, unless only that
    // is asked for, measured as the editor draws it at its scale (the font
    // at whole device pixels), fits inside the chip's margins.
    void expectChipsFit(AM_ViewControl* panel, size_t atLeast, bool wholeOnly = false)
    {
        std::vector<AM_StateButton::Control*> chips;
        visibleChips(panel, chips);
        ASSERT_GE(chips.size(), atLeast);
        AM_AGG_Context& context = *viewMan->getDrawingContext();
        context.setOutlineText(viewMan->isTextAntialiased());
        const float scale = viewMan->getScale();
        for (AM_StateButton::Control* chip : chips)
        {
            const float inner = chip->getRect()->w - 2.0f * chip->textInsetX;
            context.setFontSize(chip->getFontSize());
            EXPECT_EQ(std::string(context.truncateText(chip->text.c_str(), inner * scale)),
                      chip->text)
                << "the text drawn whole";
            if (wholeOnly)
                continue;
            context.setFontSize(std::trunc(chip->getFontSize() * scale) / scale);
            EXPECT_LE(context.textWidth(chip->text.c_str()), inner * scale + 1.0f)
                << "'" << chip->text << "' inside its chip of " << chip->getRect()->w;
        }
    }
    AM_View_PresetInspector* inspector()
    {
        auto* browser = dynamic_cast<AM_View_PresetBrowser*>(find(skin::kBrowserName));
        return browser ? browser->getChildren().presetInspector : nullptr;
    }
};

// "Bass Stepper" carries a category and three features whose chips came
// out narrower than their texts below 100 %: "Sequence:...equence",
// "Monc", "Step S...nced". Each size is chosen in the open editor, as its
// size menu does: the chips and tag buttons measured at the size before
// still show their whole texts, and the chips of the preset loaded then,
// measured at the new size, fit it.
TEST_F(DefaultSkinBrowserSizes, TheInspectorsAndTheFiltersChipsFitTheirTextsAtEverySize)
{
    openBrowserOn("Bass Stepper");
    click("_SearchButton");
    for (int32_t index = 0; index < AM_ViewMan::kGuiScales; ++index)
    {
        SCOPED_TRACE(AM_ViewMan::getGuiScaleName(index));
        viewMan->setScale(AM_ViewMan::getGuiScaleFactor(index));
        expectChipsFit(inspector(), 7, true);
        expectChipsFit(find("_TagFilterView"), 10, true);
        loadPreset("Bass Stepper");
        expectChipsFit(inspector(), 7);
    }
}

// An editor that opens at a stored size makes the inspector's chips and the
// tag filter's buttons at that size.
TEST_F(DefaultSkinBrowserSizes, AnEditorOpenedAtAStoredSizeFitsTheChipsOfBothPanels)
{
    for (const int32_t index : {1, 5})
    {
        SCOPED_TRACE(AM_ViewMan::getGuiScaleName(index));
        reopenAt(index);
        openBrowserOn("Bass Stepper");
        expectChipsFit(inspector(), 7);
        if (index == 1)
        {
            paint();
            const AM_AGG_Context& picture = *viewMan->getDrawingContext();
            std::filesystem::create_directories(QXR_TEST_OUTPUT_DIR);
            EXPECT_TRUE(qxr_test::writePng(
                std::string(QXR_TEST_OUTPUT_DIR) + "/default_skin_browser_80.png",
                picture.getPixels(), picture.getWidth(), picture.getHeight()));
        }
        click("_SearchButton");
        paint();
        expectChipsFit(find("_TagFilterView"), 10);
    }
}

// Monochrome text is measured narrower than antialiased text at small
// sizes: at 70 % the usage of "Acid Glide" fits one line of the inspector
// without antialiasing and needs two with it. Switching "Text Antialiasing"
// in the open editor wraps it anew, as a fresh layout of the same text
// does, in a label as tall as its lines, both ways.
TEST_F(DefaultSkinBrowserSizes, TheInspectorsTextsWrapAnewWhenTextAntialiasingIsSwitched)
{
    reopenAt(0);
    ASSERT_TRUE(viewMan->setUserPreference("AllViews", "Text Antialiasing", "NO", 0, 1));
    openBrowserOn("Acid Glide");
    std::vector<size_t> counts;
    for (const char* antialiased : {"NO", "YES", "NO"})
    {
        SCOPED_TRACE(antialiased);
        ASSERT_TRUE(viewMan->setUserPreference("AllViews", "Text Antialiasing", antialiased, 0, 1));
        viewMan->windowTick();
        paint();
        auto* usage = dynamic_cast<AM_View_Label*>(inspector()->getUsageSection()->getContent());
        ASSERT_NE(usage, nullptr);
        const std::vector<std::string> shown = usage->getLines();
        EXPECT_FLOAT_EQ(usage->getRect()->h, static_cast<float>(shown.size()) * usage->lineHeight);
        usage->setText(std::string(usage->getText()).c_str());
        paint();
        EXPECT_EQ(shown, usage->getLines()) << "the lines of a fresh layout";
        counts.push_back(shown.size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 1}));
}

} // namespace
