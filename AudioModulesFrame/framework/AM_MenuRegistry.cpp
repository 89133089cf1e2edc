// The registry of named menus and the product's menu of modulation sources.
#include "AudioModulesFrame/framework/AM_MenuRegistry.h"

#include "AudioModulesFrame/framework/ParamInfo.h"

#include <deque>

namespace
{

// The modulation sources of this product in display order; the IDs are the
// source numbers that the selectors store, the positions in the manager's
// source list (Env1 13, the LFO's four outputs 15 to 18, MMap1 19, CV2 21).
const AM_MenuRegistry::Item kModulationMenu[] = {
    {0, "none"},
    {-1, "-"},
    {13, "Envelope1"},
    {14, "Envelope2"},
    {15, "LFO Triangle"},
    {16, "LFO Square"},
    {17, "LFO Random"},
    {18, "LFO Sine"}, // the fourth of the LFO's outputs
    {19, "Mapping Gen"},
    {-1, "-"},
    {3, "Control A"},
    {4, "Control B"},
    {5, "Gate"},
    {8, "KeyFollow"},
    {9, "KeyFollow2"},
    {1, "ModWheel"},
    {2, "PitchWheel"},
    {7, "Pressure"},
    {6, "Velocity"},
    {-1, "-"},
    {10, "Alternate"},
    {11, "Random"},
    {12, "Constant"},
    {-1, "-"},
    {20, "CV1"},
    {21, "CV2"},
    {-1, ""},
};

// A deque keeps the addresses of its records as records are appended. Built
// on first use, so that initialisers of other files may add to it; the
// product's own menu is its first record.
std::deque<AM_MenuRegistry::Record>& records()
{
    static std::deque<AM_MenuRegistry::Record> all{
        {"QuintarXR", "ModulationMenu",
         std::vector<AM_MenuRegistry::Item>(std::begin(kModulationMenu),
                                            std::end(kModulationMenu))}};
    return all;
}

// Registers the product's menu while the library loads.
const bool registeredAtLoad = (records(), true);

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameLetter(char a, char b)
{
    return lowerAscii(a) == lowerAscii(b);
}

constexpr int kNoScore = 64;

// The score of a label for the typed text, or kNoScore when it does not
// qualify. A label's end is its length; an empty text or label compares its
// terminating zero as the first character.
int scoreOf(std::string_view label, std::string_view text)
{
    const char labelFirst = label.empty() ? '\0' : label[0];
    const char textFirst = text.empty() ? '\0' : text[0];
    if (!sameLetter(labelFirst, textFirst))
        return kNoScore;
    if (text.size() < 2)
        return 1;
    size_t at = 1;
    size_t matched = 0;
    for (size_t i = 1; i < text.size(); ++i)
    {
        while (at < label.size() && !sameLetter(label[at], text[i]))
            ++at;
        if (at >= label.size())
            return kNoScore;
        matched = at++;
    }
    return matched < kNoScore ? static_cast<int>(matched) : kNoScore;
}

} // namespace

void AM_MenuRegistry::add(std::string productName, std::string menuName, std::vector<Item> items)
{
    records().push_back({std::move(productName), std::move(menuName), std::move(items)});
}

const AM_MenuRegistry::Record* AM_MenuRegistry::find(const std::string& menuName,
                                                     const std::string& productName)
{
    const auto& all = records();
    if (!productName.empty())
        for (const Record& record : all)
            if (record.menuName == menuName && record.productName == productName)
                return &record;
    for (const Record& record : all)
        if (record.menuName == menuName && record.productName.empty())
            return &record;
    return nullptr;
}

const AM_MenuRegistry::Item*
AM_MenuRegistry::findItem(const Record* record, std::string_view text,
                          const std::function<bool(const Item&)>& offered)
{
    if (!record)
        return nullptr;
    const Item* best = nullptr;
    int bestScore = kNoScore;
    for (const Item& item : record->items)
    {
        if (offered && !offered(item))
            continue;
        const int score = scoreOf(item.label, text);
        if (score < bestScore)
        {
            best = &item;
            bestScore = score;
        }
    }
    return best;
}

bool AM_MenuRegistry::offersValueTo(const Item& item, const ParamInfo& parameter)
{
    return !item.label.empty() && item.label != "-" && item.label != "#hidden" &&
           static_cast<float>(item.id) >= parameter.minValue &&
           static_cast<float>(item.id) <= parameter.maxValue && parameter.allowsValue(item.id);
}
