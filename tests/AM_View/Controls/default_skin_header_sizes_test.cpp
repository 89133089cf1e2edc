// The default skin's header at every size the editor offers: a value or a
// caption drawn whole at 100 % is drawn whole at every other size, as the
// same picture drawn larger or smaller.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "support/FactoryBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace
{

class DefaultSkinHeaderSizes : public qxr_test::FactorySkinRig
{
protected:
    // The text each display and label of the header shows, with its box and
    // size, by the control's name.
    struct Shown
    {
        std::string text;
        float width;
        float fontSize;
    };
    std::map<std::string, Shown> headerTexts()
    {
        std::map<std::string, Shown> texts;
        auto* header =
            dynamic_cast<AM_ViewControl*>(viewMan->getRootPane()->findDescendant("Header Panel"));
        EXPECT_NE(header, nullptr);
        for (AM_ViewControl* child = header ? header->getFirstChildControl() : nullptr; child;
             child = child->getNextControl())
        {
            std::string text;
            if (auto* display = dynamic_cast<AM_View_Display*>(child))
                text = display->valueText();
            else if (auto* label = dynamic_cast<AM_View_Label*>(child))
                text = label->getText();
            auto* font = dynamic_cast<AM_FontControl*>(child);
            if (!text.empty() && font)
                texts[child->getName()] = {text, child->getRect()->w, font->getFontSize()};
        }
        return texts;
    }
    // The text as the window's context draws it in a box of the width.
    std::string drawnText(const Shown& shown)
    {
        AM_AGG_Context& context = *viewMan->getDrawingContext();
        context.setOutlineText(viewMan->isTextAntialiased());
        context.setFontSize(shown.fontSize);
        return context.truncateText(shown.text.c_str(), shown.width * viewMan->getScale());
    }
};

// The scope's "Mode" reads "Continuous" at 100 % (a little wider than its
// box) and read "Cont...us" at 200 %; the captions likewise.
TEST_F(DefaultSkinHeaderSizes, TextsDrawnWholeAt100PercentAreDrawnWholeAtEverySize)
{
    viewMan->setScale(1.0f);
    viewMan->redrawAll();
    std::map<std::string, Shown> whole;
    for (const auto& [name, shown] : headerTexts())
        if (drawnText(shown) == shown.text)
            whole.emplace(name, shown);
    ASSERT_EQ(whole.count("Scope1 Mode"), 1u);
    EXPECT_EQ(whole.at("Scope1 Mode").text, "Continuous");
    for (int32_t index = 0; index < AM_ViewMan::kGuiScales; ++index)
    {
        SCOPED_TRACE(AM_ViewMan::getGuiScaleName(index));
        viewMan->setScale(AM_ViewMan::getGuiScaleFactor(index));
        viewMan->redrawAll();
        for (const auto& [name, shown] : whole)
            EXPECT_EQ(drawnText(shown), shown.text) << name;
    }
}

// The header names the loaded preset in its status display, in the large
// size, drawn from a tenth of the display's height above it: the tall
// letters of "Acid Glide" lay on the display's top edge at 100 % and over
// it at 70 %. The name lies inside the display, off its frame, at every
// size.
TEST_F(DefaultSkinHeaderSizes, ThePresetsNameLiesInsideTheStatusDisplayAtEverySize)
{
    click("Next");
    settle();
    auto* status = dynamic_cast<AM_View_InfoDisplay*>(find("Status"));
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->getStatusText(), "Acid Glide");
    const AM_Rect r = *status->getRect();
    for (int32_t index = 0; index < AM_ViewMan::kGuiScales; ++index)
    {
        SCOPED_TRACE(AM_ViewMan::getGuiScaleName(index));
        const float scale = AM_ViewMan::getGuiScaleFactor(index);
        viewMan->setScale(scale);
        viewMan->redrawAll();
        const AM_AGG_Context& picture = *viewMan->getDrawingContext();
        const AM_Point offset = viewMan->getWindowOffset();
        // The frame's rows and the row inside them, at the top and at the
        // bottom: no letter's pixel, the text's colour being far lighter
        // than the frame and the plate.
        const auto top = static_cast<int32_t>(std::floor(r.y * scale + offset.y));
        const auto bottom = static_cast<int32_t>(std::ceil((r.y + r.h) * scale + offset.y));
        const auto rows = static_cast<int32_t>(std::ceil(scale)) + 1;
        const auto left = static_cast<int32_t>(std::ceil(r.x * scale + offset.x)) + rows;
        const auto right = static_cast<int32_t>((r.x + r.w) * scale + offset.x) - rows;
        const auto lit = [&](int32_t from)
        {
            int32_t count = 0;
            for (int32_t y = from; y < from + rows; ++y)
                for (int32_t x = left; x < right; ++x)
                    count += picture.getPixels()[(static_cast<size_t>(y) * picture.getWidth() +
                                                  static_cast<size_t>(x)) *
                                                 4] > 0x90
                                 ? 1
                                 : 0;
            return count;
        };
        EXPECT_EQ(lit(top), 0) << "at the top";
        EXPECT_EQ(lit(bottom - rows), 0) << "at the bottom";
    }
}

// The "Save Preset" dialog the header's button opens read "Description -
// What is ... does it sound like?" and "Usage - How to use an...What does
// MIDI do?" at every size: its labels were wider than the dialog. Its title
// and labels are drawn whole, inside it, at every size.
TEST_F(DefaultSkinHeaderSizes, TheSaveDialogsLabelsAreDrawnWholeAtEverySize)
{
    click("Save Preset caption");
    AM_AGG_EditorDialog* dialog = viewMan->getCurrentDialog();
    ASSERT_NE(dialog, nullptr);
    std::vector<std::pair<std::string, AM_Rect>> texts = {{"Save Preset", dialog->getTitleRect()}};
    for (const AM_AGG_EditorDialog::Item& item : dialog->getItems())
        if (!item.label.empty())
            texts.emplace_back(item.label, AM_AGG_EditorDialog::labelRectOf(item));
    ASSERT_EQ(texts.size(), 5u);
    AM_AGG_Context& context = *viewMan->getDrawingContext();
    for (int32_t index = 0; index < AM_ViewMan::kGuiScales; ++index)
    {
        SCOPED_TRACE(AM_ViewMan::getGuiScaleName(index));
        const float scale = AM_ViewMan::getGuiScaleFactor(index);
        viewMan->setScale(scale);
        viewMan->redrawAll();
        context.setOutlineText(viewMan->isTextAntialiased());
        context.setFontSize(AM_AGG_EditorDialog::kTextSize);
        for (const auto& [text, box] : texts)
            EXPECT_LE(context.textWidth(text.c_str()), box.w * scale) << text;
    }
}

} // namespace
