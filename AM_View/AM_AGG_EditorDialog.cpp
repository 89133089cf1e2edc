// The editor's text fields and dialogs: editing, layout and painting.
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_TextCharacters.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include "AM_View/AM_Context.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using AM_ProgramKey::kKeyBackspace;
using AM_ProgramKey::kKeyDelete;
using AM_ProgramKey::kKeyEscape;
using AM_ProgramKey::kKeyReturn;
using AM_ProgramKey::kKeyTab;

constexpr float kMargin = 10.0f;
constexpr float kTitleTop = 2.0f;
constexpr float kLabelHeight = 16.0f;
// The first field of a dialog without a label of its own starts below the
// title row.
constexpr float kBelowTitle = kTitleTop + kLabelHeight + 6.0f;
constexpr float kLineHeight = 20.0f;
constexpr float kButtonWidth = 80.0f;
constexpr float kButtonHeight = 22.0f;
constexpr float kFontSize = AM_AGG_EditorDialog::kTextSize;

constexpr uint32_t kPanelColour = 0xE8E8E8FFu;
constexpr uint32_t kFrameColour = 0x404040FFu;
constexpr uint32_t kTextColour = 0x000000FFu;
constexpr uint32_t kFieldColour = 0xFFFFFFFFu;
constexpr uint32_t kFocusColour = 0x2060C0FFu;
// Half-transparent, so that the field's own text colour stays readable on
// whatever background the field has.
constexpr uint32_t kSelectionColour = 0x3399FF60u;

AM_Rect offset(const AM_Rect& r, const AM_Rect& by)
{
    return {r.x + by.x, r.y + by.y, r.w, r.h};
}

// Draws a multi-line text into the box, one line per kLineStep, wrapped as
// drawTextInRect wraps it, with the whole-text selection behind its lines
// and, while the field has the focus, the caret after its last character
// (on a line of its own after a closing line break or a blank the line was
// broken at). While the caret's line lies below the box, the text moves up
// by whole lines until it is in the box, so that what is typed stays in
// sight.
void drawLines(AM_Context& context, const AM_AGG_TextField& field, const AM_Rect& box, bool focused)
{
    constexpr float kLineStep = kFontSize + 2.0f;
    // A line's letters, drawn from its top, start a little below it and
    // their descenders reach the next line's top: the caret and the
    // selection span that band.
    constexpr float kGlyphTop = 2.0f;
    const std::string& text = field.text;
    const std::vector<AM_Context::WrappedLine> lines = context.wrapText(text, box.w);
    const bool caretOnNewLine = !text.empty() && (lines.empty() || lines.back().end < text.size());
    const size_t caretLine = lines.empty() ? 0 : lines.size() - (caretOnNewLine ? 0 : 1);
    float shift = 0.0f;
    const float height = static_cast<float>(caretLine + 1) * kLineStep;
    if (focused && height > box.h)
        shift = std::ceil((height - box.h) / kLineStep) * kLineStep;
    // A line is drawn while it begins above the bottom, half a line above
    // the box's.
    const float bottom = box.y + box.h - kLineStep * 0.5f;
    const auto lineTop = [&](size_t line)
    { return box.y - shift + static_cast<float>(line) * kLineStep; };
    const auto lineText = [&](const AM_Context::WrappedLine& line)
    { return text.substr(line.begin, line.end - line.begin); };
    context.pushClip();
    context.intersectClipRect(box);
    if (focused && field.selectedAll && !text.empty())
    {
        context.setColour(kSelectionColour);
        for (size_t i = 0; i < lines.size() && lineTop(i) < bottom; ++i)
            if (lineTop(i) + kLineStep > box.y)
                context.fillRect({box.x, lineTop(i) + kGlyphTop - 1.0f,
                                  std::min(context.textWidth(lineText(lines[i])) + 2.0f, box.w),
                                  kLineStep});
        context.setColour(field.textColour);
    }
    for (size_t i = 0; i < lines.size() && lineTop(i) < bottom; ++i)
        if (lineTop(i) + kLineStep > box.y)
            context.drawText(lineText(lines[i]).c_str(), {box.x, lineTop(i), box.w, kLineStep}, 0,
                             0);
    if (focused)
    {
        const float width =
            caretOnNewLine || lines.empty() ? 0.0f : context.textWidth(lineText(lines[caretLine]));
        const float caret = box.x + std::min(width + 1.0f, box.w);
        const float top = lineTop(caretLine);
        context.drawLine({caret, top + kGlyphTop}, {caret, top + kLineStep}, 1.0f);
    }
    context.popClip();
}

} // namespace

void AM_AGG_TextField::type(const std::string& utf8)
{
    edited = true;
    if (selectedAll)
        text.clear();
    selectedAll = false;
    if (maxBytes == 0)
    {
        text += utf8;
        return;
    }
    // What the target's buffer cannot hold is not taken, so that the
    // musician sees the limit while typing rather than a name cut later.
    // The bytes are counted as the target stores them: the second character
    // of a line break's pair costs nothing there.
    size_t stored = 0;
    char openBreak = 0; // the CR or LF that began a break the next byte may pair
    const auto add = [&](char c)
    {
        const bool breakChar = breaksStoredAsLineFeed && (c == '\r' || c == '\n');
        if (breakChar && openBreak != 0 && c != openBreak)
        {
            openBreak = '\0';
            return;
        }
        openBreak = breakChar ? c : '\0';
        ++stored;
    };
    for (const char c : text)
        add(c);
    size_t fitting = 0;
    while (fitting < utf8.size())
    {
        add(utf8[fitting]);
        if (stored > maxBytes)
            break;
        ++fitting;
    }
    text.append(utf8, 0, AM_STD::utf8PrefixLength(utf8.c_str(), fitting));
}

void AM_AGG_TextField::paste(const std::string& text)
{
    constexpr int kWindows1252 = 2;
    const std::string utf8 = utf8::is_valid(text.begin(), text.end())
                                 ? text
                                 : AM_STD::codePageToUTF8(text, kWindows1252);
    std::string typed;
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const char c = utf8[i];
        if (c == '\r' || c == '\n')
        {
            if (!multiLine)
                break;
            // A pair in either order is one line break.
            if (i + 1 < utf8.size() && (utf8[i + 1] == '\r' || utf8[i + 1] == '\n') &&
                utf8[i + 1] != c)
                ++i;
            typed += "\r\n";
        }
        else if (c == '\t')
        {
            typed += ' ';
        }
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
        {
            typed += c;
        }
    }
    // A clipboard with nothing to type (no text, a picture, control bytes)
    // leaves the field and its selection as they are.
    if (!typed.empty())
        type(typed);
}

void AM_AGG_TextField::backspace()
{
    edited = true;
    if (selectedAll)
    {
        text.clear();
        selectedAll = false;
        return;
    }
    // The last character as the text is drawn: a UTF-8 sequence with its
    // continuation bytes, but a byte of a Latin-1 text alone, even one that
    // could continue a sequence, and a line break's CR and LF pair (in
    // either order, as the lines are wrapped) together.
    const char* const begin = text.c_str();
    const char* const end = begin + text.size();
    size_t last = 0;
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    for (const char* p = begin; p < end;)
    {
        last = static_cast<size_t>(p - begin);
        if (isBreak(*p) && p + 1 < end && isBreak(p[1]) && p[1] != *p)
        {
            p += 2;
            continue;
        }
        int length = 0;
        AM_TextCharacters::next(p, end, &length);
        p += length > 0 ? length : 1;
    }
    text.resize(last);
}

void AM_AGG_TextField::deleteForward()
{
    // Nothing follows the caret at the end; a selection goes.
    if (selectedAll)
        removeSelection();
}

void AM_AGG_TextField::removeSelection()
{
    edited = edited || selectedAll;
    if (selectedAll)
        text.clear();
    selectedAll = false;
}

void AM_AGG_TextField::paint(AM_Context& context, const AM_Rect& r, uint32_t background,
                             bool focused) const
{
    context.setColour(background);
    context.fillRect(r);
    context.setColour(focused ? kFocusColour : kFrameColour);
    context.frameRect(r, 1.0f);
    context.setColour(textColour);
    context.setFontSize(kFontSize);
    const AM_Rect inner{r.x + 3.0f, r.y + 1.0f, r.w - 6.0f, r.h - 2.0f};
    if (multiLine)
    {
        drawLines(context, *this, inner, focused);
        return;
    }
    // Less the few pixels a text may run past its width and still be drawn
    // whole: a text wider than the box is shortened inside it rather than
    // drawn whole over the frame.
    const float scale = context.getScale() > 0.0f ? context.getScale() : 1.0f;
    const float slack = std::min(context.overrunPixels() / scale, inner.w);
    // The one line as it is drawn, shortened when it does not fit, and its
    // width: the selection and the caret end where the drawn text ends, not
    // at the box's edge past a shortened one.
    const std::string drawn = context.truncateText(text.c_str(), (inner.w - slack) * scale);
    const float shown = std::min(context.textWidth(drawn), inner.w);
    // The whole text is selected (the next typed text replaces it): shown
    // behind the text of the focused field, over the line's extent.
    if (focused && selectedAll && !text.empty())
    {
        context.setColour(kSelectionColour);
        context.fillRect(
            {inner.x, inner.y + 2.0f, std::min(shown + 2.0f, inner.w), inner.h - 4.0f});
        context.setColour(textColour);
    }
    context.drawText(text.c_str(), {inner.x, inner.y, inner.w - slack, inner.h}, 0, 1);
    if (focused)
    {
        const float caret = inner.x + std::min(shown + 1.0f, inner.w);
        context.drawLine({caret, inner.y + 2.0f}, {caret, inner.y + inner.h - 2.0f}, 1.0f);
    }
}

AM_AGG_EditorDialog::AM_AGG_EditorDialog(int32_t resourceId, const char* dialogTitle, float width,
                                         float height)
    : resource(resourceId), title(dialogTitle), bounds{0.0f, 0.0f, width, height}
{
}

std::unique_ptr<AM_AGG_EditorDialog> AM_AGG_EditorDialog::create(int32_t resource)
{
    std::unique_ptr<AM_AGG_EditorDialog> dialog;
    // Sizes in pixels from the resources' dialog units, 1.5 pixels each;
    // "Save Preset" as wide as its longest label at the dialogs' text size,
    // wider than the resource's font needed.
    switch (resource)
    {
        case kSavePreset:
            dialog.reset(new AM_AGG_EditorDialog(resource, "Save Preset", 356.0f, 358.0f));
            dialog->addItem(kNameItem, "Enter Presetname", false, 30.0f, kLineHeight);
            dialog->addItem(kAuthorItem, "Author", false, 84.0f, kLineHeight);
            dialog->addItem(kDescriptionItem, "Description - What is it? What does it sound like?",
                            true, 138.0f, 60.0f);
            dialog->addItem(kUsageItem, "Usage - How to use and/or play it. What does MIDI do?",
                            true, 232.0f, 60.0f);
            break;
        case kEnterText:
            dialog.reset(new AM_AGG_EditorDialog(resource, "Enter Text", 279.0f, 69.0f + 30.0f));
            dialog->addItem(kNameItem, "", false, kBelowTitle, kLineHeight);
            break;
        case kEnterTextMultiLine:
            dialog.reset(new AM_AGG_EditorDialog(resource, "Enter Text", 279.0f,
                                                 135.0f + 30.0f + kBelowTitle - 14.0f));
            dialog->addItem(kNameItem, "", true, kBelowTitle, 90.0f);
            break;
        case kPresetExists:
        {
            // The first line names the file; Return answers "Backup + Save",
            // which keeps the old content, and Escape "Cancel".
            dialog.reset(new AM_AGG_EditorDialog(resource, "Preset exists", 336.0f,
                                                 kBelowTitle + 3.0f * kLabelHeight + 12.0f +
                                                     kButtonHeight + kMargin));
            dialog->addLine("", kBelowTitle);
            dialog->addLine("A preset with that filename already exists!",
                            kBelowTitle + kLabelHeight);
            dialog->addLine("What do you want me to do?", kBelowTitle + 2.0f * kLabelHeight);
            // Three buttons across the whole width, 8 pixels apart.
            const float width = (dialog->bounds.w - 2.0f * kMargin - 16.0f) / 3.0f;
            dialog->addButton(kBackupAndSave, "Backup + Save", kMargin, width);
            dialog->addButton(kOverwrite, "Overwrite", kMargin + width + 8.0f, width);
            dialog->addButton(kCancel, "Cancel", kMargin + 2.0f * (width + 8.0f), width);
            dialog->focusedButton = kBackupAndSave;
            return dialog;
        }
        default:
            return nullptr;
    }
    const float right = dialog->bounds.w - kMargin;
    dialog->addButton(kOk, "OK", right - 2.0f * kButtonWidth - kMargin, kButtonWidth);
    dialog->addButton(kCancel, "Cancel", right - kButtonWidth, kButtonWidth);
    dialog->focus = kNameItem;
    return dialog;
}

void AM_AGG_EditorDialog::addLine(const char* text, float y)
{
    lines.push_back({text, {kMargin, y, bounds.w - 2.0f * kMargin, kLabelHeight}});
}

void AM_AGG_EditorDialog::setLineText(size_t line, std::string text)
{
    if (line < lines.size())
        lines[line].text = std::move(text);
}

void AM_AGG_EditorDialog::addItem(int32_t id, const char* label, bool multiLine, float y,
                                  float height)
{
    Item item;
    item.id = id;
    item.label = label;
    item.field.multiLine = multiLine;
    const float top = item.label.empty() ? y : y + kLabelHeight;
    item.rect = {kMargin, top, bounds.w - 2.0f * kMargin, height};
    items.push_back(std::move(item));
}

void AM_AGG_EditorDialog::addButton(int32_t id, const char* label, float x, float width)
{
    buttons.push_back({id, label, {x, bounds.h - kButtonHeight - kMargin, width, kButtonHeight}});
}

AM_AGG_EditorDialog::Item* AM_AGG_EditorDialog::findItem(int32_t id)
{
    for (Item& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

void AM_AGG_EditorDialog::setFocus(int32_t id)
{
    if (!findItem(id))
        return;
    focus = id;
    focusedButton = 0;
}

void AM_AGG_EditorDialog::moveFocus(bool backwards)
{
    // The stops in order: the fields, then the buttons.
    const size_t count = items.size() + buttons.size();
    if (count == 0)
        return;
    size_t at = count - 1; // nothing has the focus: Tab starts at the first stop
    for (size_t i = 0; i < count; ++i)
        if (i < items.size() ? focusedButton == 0 && items[i].id == focus
                             : buttons[i - items.size()].id == focusedButton)
            at = i;
    if (backwards && focus == 0 && focusedButton == 0)
        at = 0;
    const size_t next = (at + (backwards ? count - 1 : 1)) % count;
    if (next >= items.size())
    {
        focus = 0;
        focusedButton = buttons[next - items.size()].id;
        return;
    }
    focus = items[next].id;
    focusedButton = 0;
    items[next].field.selectedAll = !items[next].field.text.empty();
}

AM_AGG_TextField* AM_AGG_EditorDialog::focusedField()
{
    Item* focused = findItem(focus);
    return focused ? &focused->field : nullptr;
}

int32_t AM_AGG_EditorDialog::key(int32_t code, bool backwards)
{
    Item* focused = findItem(focus);
    switch (code)
    {
        case kKeyEscape:
            return kCancel;
        case kKeyReturn:
            if (focusedButton != 0)
                return focusedButton;
            if (focused && focused->field.multiLine)
            {
                focused->field.type("\r\n");
                return 0;
            }
            return kOk;
        case kKeyBackspace:
            if (focused)
                focused->field.backspace();
            return 0;
        case kKeyDelete:
            if (focused)
                focused->field.deleteForward();
            return 0;
        case kKeyTab:
            moveFocus(backwards);
            return 0;
        default:
            return 0;
    }
}

void AM_AGG_EditorDialog::typeText(const std::string& utf8)
{
    if (Item* focused = findItem(focus))
        focused->field.type(utf8);
}

void AM_AGG_EditorDialog::pasteText(const std::string& text)
{
    if (Item* focused = findItem(focus))
        focused->field.paste(text);
}

int32_t AM_AGG_EditorDialog::click(const AM_Point& point)
{
    for (const Button& button : buttons)
        if (offset(button.rect, bounds).contains(point))
            return button.id;
    // A click puts the caret into the field, at the end of its text: what
    // is typed next goes there instead of replacing the whole text.
    for (Item& item : items)
        if (offset(item.rect, bounds).contains(point))
        {
            focus = item.id;
            focusedButton = 0;
            item.field.selectedAll = false;
        }
    return 0;
}

AM_Rect AM_AGG_EditorDialog::getTitleRect() const
{
    return {kMargin, kTitleTop, bounds.w - 2.0f * kMargin, kLabelHeight};
}

AM_Rect AM_AGG_EditorDialog::labelRectOf(const Item& item)
{
    const AM_Rect& field = item.rect;
    if (item.label.empty())
        return {field.x, field.y, field.w, 0.0f};
    return {field.x, field.y - kLabelHeight, field.w, kLabelHeight};
}

void AM_AGG_EditorDialog::centreIn(const AM_Rect& editor)
{
    bounds.x = editor.x + (editor.w - bounds.w) / 2.0f;
    bounds.y = editor.y + (editor.h - bounds.h) / 2.0f;
}

void AM_AGG_EditorDialog::paint(AM_Context& context) const
{
    context.setColour(kPanelColour);
    context.fillRect(bounds);
    context.setColour(kFrameColour);
    context.frameRect(bounds, 1.0f);
    context.setColour(kTextColour);
    context.setFontSize(kFontSize);
    context.drawText(title.c_str(), offset(getTitleRect(), bounds), 0, 1);
    for (const Line& line : lines)
        context.drawText(line.text.c_str(), offset(line.rect, bounds), 0, 1);
    for (const Item& item : items)
    {
        const AM_Rect field = offset(item.rect, bounds);
        if (!item.label.empty())
        {
            context.setColour(kTextColour);
            context.drawText(item.label.c_str(), offset(labelRectOf(item), bounds), 0, 1);
        }
        item.field.paint(context, field, kFieldColour, item.id == focus);
    }
    for (const Button& button : buttons)
    {
        const AM_Rect r = offset(button.rect, bounds);
        context.setColour(kFieldColour);
        context.fillRect(r);
        // The button Return presses is framed in the focus colour.
        const bool focused = button.id == focusedButton;
        context.setColour(focused ? kFocusColour : kFrameColour);
        context.frameRect(r, focused ? 2.0f : 1.0f);
        context.setColour(kTextColour);
        context.drawText(button.label.c_str(), r, 1, 1);
    }
}
