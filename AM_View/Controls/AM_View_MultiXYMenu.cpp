// The multi XY pad's context menu: the enable entries of the handles, the
// entries the engine lists in its menu block, and the command block that
// carries the chosen entry's command word back.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_MultiXY.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <fmt/format.h>

#include <cstring>
#include <string>

namespace
{

// The command block must be exactly this long: callCommand compares the port's size with it and
// copies this many bytes of the command word.
constexpr size_t kCommandBytes = 4;

} // namespace

// Walks the records in order and keeps the open menus as a stack, with the caller's menu at the
// bottom. A null block adds nothing. Each action captures its whole command word and title by
// value, so choosing it later no longer needs the block.
void AM_View_MultiXY::addEngineMenu(AM_Menu::Menu& menu, const uint8_t* block, size_t bytes)
{
    if (!block)
        return;
    std::vector<AM_Menu::Menu*> levels{&menu};
    // Integer division drops a partial record at the end: 100 bytes give 3 records, and the last 4
    // bytes are not read.
    const size_t records = bytes / AM_MultiXYMenuRecord::kRecordBytes;
    for (size_t i = 0; i < records; ++i)
    {
        AM_MultiXYMenuRecord record;
        const uint8_t* at = block + i * AM_MultiXYMenuRecord::kRecordBytes;
        // Copied bytewise because a plain byte pointer gives no promise of alignment for a 32-bit
        // read.
        std::memcpy(&record.command, at, sizeof record.command);
        const auto* text = reinterpret_cast<const char*>(at + sizeof record.command);
        // A text that fills all 28 bytes needs no terminator; the title is then 28 characters
        // long.
        const std::string title(text, strnlen(text, AM_MultiXYMenuRecord::kTextBytes));
        const uint32_t c = record.command;
        // The end mark is tested first, so its record adds no entry and closes no level.
        if ((c & AM_MultiXYMenuRecord::kEnd) != 0)
            break;
        AM_Menu::Menu& current = *levels.back();
        if ((c & AM_MultiXYMenuRecord::kSeparator) != 0)
            current.addSeparator();
        else if ((c & AM_MultiXYMenuRecord::kSubMenu) != 0)
        {
            if (AM_Menu::Menu* sub = current.addSubMenuTitled(title))
                levels.push_back(sub);
        }
        else
            current.addActionSimple(title, [this, c, title] { callCommand(c, title.c_str()); });
        // Closing stops at the top level, whatever the record asks.
        uint32_t close =
            (c & AM_MultiXYMenuRecord::kLevelsMask) >> AM_MultiXYMenuRecord::kLevelsShift;
        // The count is applied after the record's own entry, so a record is placed first and then
        // ends its menu. For command 0x0205 the mask leaves 0x200 and the shift gives 2: the entry
        // is added, then two levels close.
        while (close-- > 0 && levels.size() > 1)
            levels.pop_back();
    }
}

bool AM_View_MultiXY::showContextMenu(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    AM_Menu::Menu menu;
    if (allowDisable)
    {
        for (int32_t h = 0; h < kHandles; ++h)
        {
            float s = 0.0f;
            // A handle whose state port can't be read, or that is absent, gets no entry.
            if (!readPort(statePort(h), s) || handleState(h) == kAbsent)
                continue;
            const bool enabled = s != 0.0f;
            char title[16];
            AM_STD::sprintv(title, "Enable XY%d", h + 1);
            AM_Menu::Action* action = menu.addActionCopy(title,
                                                         [this, h, enabled]
                                                         {
                                                             // The action writes the opposite of the state read
                                                             // while the menu was built; it does not read the
                                                             // port again when chosen.
                                                             const float v = enabled ? 0.0f : 1.0f;
                                                             changeParameterValue(statePort(h), &v);
                                                         });
            if (action)
                action->setFlags(AM_Menu::Flag::kCheckable |
                                 (enabled ? AM_Menu::Flag::kChecked : 0u));
        }
    }
    const ParamInfo* info = getParamInfo(kMenuPort);
    // For a data block the parameter's maxValue serves as its size in bytes, so it must be
    // positive before it is cast to size_t.
    if (info && (info->type & 0xFF) == AM_ParamType::kDataBlock && info->maxValue > 0.0f)
        addEngineMenu(menu, static_cast<const uint8_t*>(getPortValuePointer(kMenuPort)),
                      static_cast<size_t>(info->maxValue));
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    return viewMan->showMenuModel(menu, static_cast<int32_t>(modifiers));
}

// Only a connected data block of exactly 4 bytes is written; otherwise the call logs the reason
// and changes nothing. The text and the two halves of the word serve the log alone, while the port
// gets the whole word, flag bits included.
void AM_View_MultiXY::callCommand(uint32_t c, const char* text)
{
    const char* name = getName();
    const uint32_t low = c & 0xFF;
    const uint32_t high = c >> 16;
    const char* shown = text ? text : "";
    const ParamInfo* info = getParamInfo(kCommandPort);
    if (!info)
    {
        AM_STD::log("%s",
                    fmt::format("ERROR:[callCommand] Control '{}' called for Command {}:{}:'{}', "
                                "but port not set.",
                                name, low, high, shown)
                        .c_str());
        return;
    }
    if ((info->type & 0xFF) != AM_ParamType::kDataBlock)
    {
        AM_STD::log("%s",
                    fmt::format("ERROR:[callCommand] Control '{}' called for Command {}:{}:'{}', "
                                "but connected parameter is not complex.",
                                name, low, high, shown)
                        .c_str());
        return;
    }
    const auto size = static_cast<int32_t>(info->maxValue);
    if (size != static_cast<int32_t>(kCommandBytes))
    {
        AM_STD::log("%s",
                    fmt::format("ERROR:[callCommand] Control '{}' called for Command {}:{}:'{}', "
                                "size of complex parameter is {}, expected {}.",
                                name, low, high, shown, size, kCommandBytes)
                        .c_str());
        return;
    }
    // The block travels as the bytes of the word; a float carries them.
    float word = 0.0f;
    static_assert(sizeof word == kCommandBytes);
    // Copying keeps the bits. Converting the number instead would turn command 5 into 5.0f, whose
    // bytes are 0x40A00000.
    std::memcpy(&word, &c, kCommandBytes);
    changeParameterValue(kCommandPort, &word);
}

bool AM_View_MultiXY::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                        int32_t entryIndex, const AM_MenuEntry* entry)
{
    // Without an entry the command counts as handled and the base class is not asked.
    if (!entry)
        return true;
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}
