// The preset tagger: the group and its cell model, the grid, drawing, and
// the presses that set and clear the current preset's tags.
#include "AM_View/AM_View_PresetTagger.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/AM_TagModel.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetCategorySupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The order matters: drawing fetches these colours by slot constants such as kBackground and
// kTextSelect, and the constructor passes kColourCount as their number, so names, constants and
// count have to change together.
const AM_SlotName kTaggerColours[] = {"Background", "Border", "Text", "BackSelect", "TextSelect"};
const uint32_t kTextTypes[] = {AM_ParamType::kTextBlock, AM_ParamType::kDataBlock};
// Port 0 accepts either text type. The 2 is the length of kTextTypes and has to follow it.
const AM_ViewPortDefinition kTaggerPorts[] = {{0, "meta text", 2, kTextTypes}};

// Rounds down to a multiple of 0.05, so 10.37 becomes 207.4, then 207, then 10.35. Because
// position and size both go down, a cell's right edge does not pass its neighbour's left edge,
// apart from float error.
float onGrid(float value)
{
    return std::floor(value * 20.0f) / 20.0f;
}

} // namespace

AM_View_PresetTagger::AM_View_PresetTagger(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", kTypeName, static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 1, kTaggerPorts, 0, nullptr, kColourCount, kTaggerColours, 0,
                            nullptr, false);
    setTagGroup("Categories");
}

AM_View_PresetTagger::~AM_View_PresetTagger()
{
    groupID.reset();
    openIndex = -1;
}

AM_ViewControl* AM_View_PresetTagger::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_PresetTagger(viewMan, rect);
}

// Looks the list up on each call instead of keeping a pointer, and gives null when there is no
// view manager, no view interface or no such list. Callers have to test the result.
ModulePresetList* AM_View_PresetTagger::library() const
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    return provider ? provider->findModulePresetList(ModulePresetList::kLibraryModule) : nullptr;
}

// A tag table is handed out only while the library has a database. A non-null result therefore
// also means that library() and its getDatabase() are non-null, which setTagGroup relies on.
const AM_Tags::Description* AM_View_PresetTagger::tagModel() const
{
    ModulePresetList* list = library();
    if (!list || !list->getDatabase())
        return nullptr;
    return getViewMan() ? getViewMan()->getPresetTagTable() : nullptr;
}

// Only the group's ID is kept in the control; the group itself is searched for on each call, so no
// pointer into the tag table is held from one event to the next.
const AM_Tags::TagGroup* AM_View_PresetTagger::group() const
{
    const AM_Tags::Description* model = tagModel();
    if (!model || !groupID)
        return nullptr;
    for (const AM_Tags::TagGroup& candidate : model->groups)
        if (candidate.tagGroupID == *groupID)
            return &candidate;
    return nullptr;
}

// Compares the database's load counter with the one setTagGroup last recorded. If they differ, the
// group is found again by name, since the ID and flatTags came from the earlier load. This also
// closes the open sub-group. Once the counter is recorded, further calls do nothing until the next
// load.
void AM_View_PresetTagger::followTagModel()
{
    ModulePresetList* list = library();
    if (list && list->getDatabase() && list->getDatabase()->impl().tagModelLoads() != modelLoad)
        setTagGroup(groupName);
}

// The result is empty when there is no model or no group, so callers can loop over it or test its
// size without checking those first.
std::vector<const AM_Tags::TagGroup*> AM_View_PresetTagger::subGroups() const
{
    const AM_Tags::Description* model = tagModel();
    const AM_Tags::TagGroup* tagGroup = group();
    return model && tagGroup ? model->subGroups(tagGroup->tagGroupID)
                             : std::vector<const AM_Tags::TagGroup*>{};
}

// Chooses the group by name and derives the layout from it: one level of cells, a flat list of the
// sub-groups' tags, or two columns with the sub-group on the left and its specific tags on the
// right. An empty name or one that isn't found leaves no group, and then nothing is drawn or
// pressed.
void AM_View_PresetTagger::setTagGroup(const std::string& name)
{
    const AM_Tags::Description* model = tagModel();
    if (!model)
        return;
    groupName = name;
    modelLoad = library()->getDatabase()->impl().tagModelLoads();
    // An index into the previous group's sub-groups means nothing for the new one; draw picks a
    // new one from the selected cells.
    openIndex = -1;
    if (name.empty())
    {
        groupID.reset();
        return;
    }
    flatTags.clear();
    groupID.reset();
    for (const AM_Tags::TagGroup& candidate : model->groups)
        if (candidate.name == name)
        {
            groupID = candidate.tagGroupID;
            break;
        }
    const AM_Tags::TagGroup* tagGroup = group();
    if (!tagGroup)
        return;
    const auto n = static_cast<int32_t>(model->tagCount(*tagGroup));
    int32_t most = 0;
    for (const AM_Tags::TagGroup* sub : subGroups())
        most = std::max(most, static_cast<int32_t>(sub->tags.size()));
    // The first tag of a sub-group is its general tag and is shown in the first column, so the
    // second column needs one row fewer than the largest sub-group has tags. With 7 tags d is 6.
    // With no sub-groups, or at most one tag in each, d is 0 and a single level is enough.
    const int32_t d = most < 1 ? 0 : most - 1;
    if (d == 0)
    {
        twoLevel = false;
        return;
    }
    if (!model->displaysGroups)
    {
        // The tags go in sub-group order, general tags included. From here on a non-empty flatTags
        // decides what cellCount, cellTag and cellText return.
        for (const AM_Tags::TagGroup* sub : subGroups())
            for (const AM_Tags::Tag& tag : sub->tags)
                flatTags.push_back(tag.tagID);
        return;
    }
    twoLevel = true;
    // Both columns share one row height, so rows has to cover the longer of them. With rows 10, 12
    // sub-groups and d 6 it becomes 12. It is only ever raised here, so a larger value from the
    // Rows property stands.
    rows = std::max({rows, n, d});
}

void AM_View_PresetTagger::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    if (i == 0 && parameter)
    {
        // The short name is a fixed-size array, so the read is bounded by its size in case no
        // terminator is found within it. A name other than the three below leaves the group as it
        // is.
        const std::string shortName(parameter->shortName,
                                    strnlen(parameter->shortName, sizeof parameter->shortName));
        if (shortName == ModulePresetList::kMetaCategories)
            setTagGroup("Categories");
        else if (shortName == ModulePresetList::kMetaFeatures)
            setTagGroup("Features");
        else if (shortName == ModulePresetList::kMetaCharacter)
            setTagGroup("Character");
    }
    AM_FontControl::connectParameterPort(i, parameter);
}

// Takes the preset's tags from the text on port 0. The stored tags are read instead when the text
// may have been cut, and the text still serves if that read isn't possible. A null value leaves no
// tags selected.
void AM_View_PresetTagger::setParameterValue(int32_t i, const void* value)
{
    AM_FontControl::setParameterValue(i, value);
    // Has to come before group(), which would otherwise look for an ID from an earlier load.
    followTagModel();
    const AM_Tags::TagGroup* tagGroup = group();
    if (i != 0 || !tagGroup)
        return;
    presetTags.clear();
    const AM_Tags::Description* model = tagModel();
    const ParamInfo* parameter = getParamInfo(0);
    if (!model || !value || !parameter)
        return;
    // The parameter's maximum serves as the block's size in bytes and bounds the read below; a
    // negative maximum counts as 0.
    const auto bytes = static_cast<size_t>(std::max(parameter->maxValue, 0.0f));
    const std::string text(static_cast<const char*>(value),
                           strnlen(static_cast<const char*>(value), bytes));
    // The block holds the names of as many tags as fit and is cut before a
    // character: a text within a character of its end may lack the last
    // tags, which the current preset's record has.
    constexpr size_t kLongestCharacterBytes = 4;
    // With a block of 256 bytes, a text of 252 bytes or more counts as possibly cut, and one of
    // 251 is taken as complete.
    if (text.size() + kLongestCharacterBytes >= bytes && readStoredTags())
        return;
    if (!text.empty())
        presetTags = model->tagIDsFromText(text, *tagGroup);
}

// Replaces presetTags with the current preset's tags from the library, limited to this group and
// its direct sub-groups. The checks come before the clear, so on false the tags held so far are
// untouched and the caller can go on with them.
bool AM_View_PresetTagger::readStoredTags()
{
    ModulePresetList* list = library();
    const AM_Tags::Description* model = tagModel();
    const AM_Tags::TagGroup* tagGroup = group();
    if (!list || !list->currentPresetID || !list->hasUsableDatabase() || !model || !tagGroup)
        return false;
    presetTags.clear();
    for (int64_t tag : list->presetTagIDs(*list->currentPresetID))
        if (const AM_Tags::TagGroup* owner = model->groupOfTag(tag);
            owner &&
            (owner->tagGroupID == tagGroup->tagGroupID || owner->parentID == tagGroup->tagGroupID))
            presetTags.push_back(tag);
    return true;
}

// Appends two entries after those of the base class, so the array needs room for both. They point
// straight at arrowWidth and rows, so the descriptors must not outlive the control.
int32_t AM_View_PresetTagger::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    const int32_t n = AM_FontControl::getPropertyDescriptors(d);
    d[n] = {kFloat, "ArrowWidth", nullptr, &arrowWidth, 5, 40, 20, 1};
    d[n + 1] = {kInteger, "Rows", nullptr, &rows, 5, 20, 10, 1};
    return n + 2;
}

void AM_View_PresetTagger::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    AM_FontControl::showForLayer(show, layerBits, siblings);
    AM_ViewMan* viewMan = getViewMan();
    // Visibility is asked for after the base class has applied the change, so the message carries
    // the new state. A tagger with one level sends nothing.
    if (twoLevel && viewMan && viewMan->getRootPane())
        viewMan->getRootPane()->sendMessage(0, AM_ViewMsg::kTaggerShown, isVisible(false) ? 1u : 0u,
                                            this);
}

// ------------------------------------------------------------ the cells

int32_t AM_View_PresetTagger::cellCount() const
{
    if (!flatTags.empty())
        return static_cast<int32_t>(flatTags.size());
    const AM_Tags::Description* model = tagModel();
    const AM_Tags::TagGroup* tagGroup = group();
    return model && tagGroup ? static_cast<int32_t>(model->tagCount(*tagGroup)) : 0;
}

// Needs an index from 0 to cellCount() - 1 and, unless flatTags is filled, a group. A two-level
// cell stands for its sub-group and gives the general tag, which is the first one. An empty
// sub-group gives -1.
int64_t AM_View_PresetTagger::cellTag(int32_t index) const
{
    if (!flatTags.empty())
        return flatTags[static_cast<size_t>(index)];
    const AM_Tags::TagGroup* tagGroup = group();
    if (!tagGroup->tags.empty())
        return tagGroup->tags[static_cast<size_t>(index)].tagID;
    const auto groups = subGroups();
    const AM_Tags::TagGroup* sub = groups[static_cast<size_t>(index)];
    return sub->tags.empty() ? -1 : sub->tags.front().tagID;
}

std::string AM_View_PresetTagger::cellText(int32_t index) const
{
    const AM_Tags::Description* model = tagModel();
    const int64_t id = cellTag(index);
    // Flat cells show a tag's first alias where it has one, and its name otherwise. The owning
    // group has to be looked up because flatTags holds IDs only.
    if (!flatTags.empty() && model)
        if (const AM_Tags::TagGroup* group = model->groupOfTag(id))
            for (const AM_Tags::Tag& tag : group->tags)
                if (tag.tagID == id)
                    return tag.aliases.empty() ? tag.name : tag.aliases.front();
    const AM_Tags::TagGroup* tagGroup = group();
    if (!tagGroup->tags.empty())
        return tagGroup->tags[static_cast<size_t>(index)].name;
    const auto groups = subGroups();
    const AM_Tags::TagGroup* sub = groups[static_cast<size_t>(index)];
    return sub->tags.empty() ? sub->name : sub->tags.front().name;
}

// The column argument counts only in the two-level layout, where index is the row. In the other
// layouts both column and row are worked out from index.
AM_Rect AM_View_PresetTagger::cellRect(int32_t column, int32_t index) const
{
    float usable = bounds.w;
    int32_t columns = 1;
    int32_t row = index;
    if (twoLevel)
    {
        // The arrow's strip lies between the columns. With a width of 220 and arrowWidth 20, each
        // column is 100 wide; the second starts at 120 and ends at 220.
        usable = bounds.w - arrowWidth;
        columns = 2;
    }
    else if (const AM_Tags::TagGroup* tagGroup = group();
             tagGroup && tagGroup->mode == AM_Tags::TagGroup::kModeCharacter)
    {
        // Pairs sit side by side: cells 4 and 5 share row 2, in columns 0 and 1.
        columns = 2;
        column = index % 2;
        row = index / 2;
    }
    else
    {
        // Cells fill downwards first. With 10 rows, cell 13 is in column 1, row 3, and 23 cells
        // need (23 + 9) / 10 = 3 columns.
        column = index / std::max(rows, 1);
        row = index % std::max(rows, 1);
        // Enough columns for every cell, so none lies outside the control.
        const int32_t n = cellCount();
        columns = std::max((n + rows - 1) / std::max(rows, 1), 1);
    }
    const float height = bounds.h / static_cast<float>(std::max(rows, 1));
    const float width = usable / static_cast<float>(columns);
    float x = bounds.x + width * static_cast<float>(column);
    if (twoLevel && column == 1)
        x += arrowWidth;
    return {onGrid(x), onGrid(bounds.y + height * static_cast<float>(row)), onGrid(width),
            onGrid(height)};
}

bool AM_View_PresetTagger::carriesTag(int64_t tag) const
{
    return std::find(presetTags.begin(), presetTags.end(), tag) != presetTags.end();
}

// Position 0 is the general tag, so withGeneral false asks about specific tags only. An index out
// of range, such as an openIndex of -1, gives false.
bool AM_View_PresetTagger::subGroupHolds(int32_t index, int64_t tag, bool withGeneral) const
{
    const auto groups = subGroups();
    if (index < 0 || index >= static_cast<int32_t>(groups.size()))
        return false;
    const std::vector<AM_Tags::Tag>& tags = groups[static_cast<size_t>(index)]->tags;
    for (size_t k = withGeneral ? 0 : 1; k < tags.size(); ++k)
        if (tags[k].tagID == tag)
            return true;
    return false;
}

// --------------------------------------------------------------- drawing

void AM_View_PresetTagger::drawCell(AM_Context* context, const AM_Rect& cell,
                                    const std::string& text, bool selected)
{
    AM_ViewMan* viewMan = getViewMan();
    // The control's own colour comes first, then a named one from the view manager. The result can
    // still be null, so each use below is tested.
    auto colourOr = [this, viewMan](int32_t slot, const char* fallback)
    {
        AM_Colour* colour = getColour(slot);
        return colour ? colour : viewMan ? viewMan->findColour(fallback) : nullptr;
    };
    AM_Colour* background = colourOr(kBackground, "grey");
    AM_Colour* border = colourOr(kBorder, "black");
    AM_Colour* textColour = colourOr(kText, "white");
    // Without selection colours a selected cell looks like the others.
    AM_Colour* backSelect = getColour(kBackSelect) ? getColour(kBackSelect) : background;
    AM_Colour* textSelect = getColour(kTextSelect) ? getColour(kTextSelect) : textColour;
    if (AM_Colour* fill = selected ? backSelect : background)
    {
        context->setPaint(fill);
        context->fillRect(cell);
    }
    if (border)
        context->setPaint(border);
    context->frameRect({cell.x + 0.5f, cell.y + 0.5f, cell.w - 1.0f, cell.h - 1.0f}, 1.0f);
    if (AM_Colour* ink = selected ? textSelect : textColour)
        context->setPaint(ink);
    context->drawText(text.c_str(), cell, static_cast<int>(getFontAlignment()),
                      static_cast<int>(getFontVAlignment()));
}

void AM_View_PresetTagger::draw(AM_Context* context)
{
    if (!context)
        return;
    context->setFont(font);
    context->setFontSize(getFontSize());
    // Done before the cells are counted, so that the whole pass uses the group, cells and
    // openIndex of one tag table.
    followTagModel();
    if (!group())
        return;
    const int32_t n = cellCount();
    for (int32_t i = 0; i < n; ++i)
    {
        bool selected = carriesTag(cellTag(i));
        // A first-column cell is also lit by a specific tag of its sub-group, since the general
        // tag isn't kept beside a specific one.
        if (twoLevel)
            for (int64_t tag : presetTags)
                selected = selected || subGroupHolds(i, tag, true);
        const AM_Rect cell = cellRect(0, i);
        drawCell(context, cell, cellText(i), selected);
        // With nothing open, the first selected cell opens. This precedes the arrow test so that
        // the arrow and the second column appear in the same pass.
        if (openIndex < 0 && selected)
            openIndex = i;
        if (twoLevel && openIndex == i)
        {
            AM_Colour* border = getColour(kBorder);
            if (!border && getViewMan())
                border = getViewMan()->findColour("black");
            if (border)
                context->setPaint(border);
            const AM_Point arrow[] = {{cell.x + cell.w, cell.y},
                                      {cell.x + cell.w, cell.y + cell.h},
                                      {cell.x + cell.w + arrowWidth, cell.y + cell.h / 2.0f}};
            context->fillPolygon(arrow, 3, static_cast<PathShader*>(nullptr));
        }
    }
    const auto groups = subGroups();
    if (!twoLevel || openIndex < 0 || openIndex >= static_cast<int32_t>(groups.size()))
        return;
    const std::vector<AM_Tags::Tag>& tags = groups[static_cast<size_t>(openIndex)]->tags;
    // Starts at 1 because the general tag is already the first-column cell; tag j therefore sits
    // in row j - 1. pressSecondColumn adds the 1 back.
    for (size_t j = 1; j < tags.size(); ++j)
        drawCell(context, cellRect(1, static_cast<int32_t>(j - 1)), tags[j].name,
                 carriesTag(tags[j].tagID));
}

// ---------------------------------------------------------------- presses

void AM_View_PresetTagger::add(int64_t tag)
{
    // Adding a tag twice keeps one copy, and the list stays sorted by ID.
    if (!carriesTag(tag))
        presetTags.push_back(tag);
    std::sort(presetTags.begin(), presetTags.end());
}

void AM_View_PresetTagger::remove(int64_t tag)
{
    presetTags.erase(std::remove(presetTags.begin(), presetTags.end(), tag), presetTags.end());
}

// Expects the caller to have put the tag into presetTags already, so that the cell can show it;
// each failure takes it out again. With no current preset there is nothing to store and the
// selection simply stands.
bool AM_View_PresetTagger::writeAdd(int64_t tag)
{
    ModulePresetList* list = library();
    if (!list || !list->currentPresetID)
        return true;
    AM_Presets::Database::Impl& impl = list->getDatabase()->impl();
    // Tags are written only into a ready database and only into native
    // presets: rewriting the block of another format would break its file.
    std::unique_ptr<AM_Presets::PresetEntry> entry;
    if (list->hasReadyDatabase())
        entry = impl.presetEntry(*list->currentPresetID);
    if (!entry || entry->extension != ".qxp")
    {
        remove(tag);
        AM_STD::log("PresetTagger: tag %d not set - the preset is not a native preset of a ready "
                    "library",
                    static_cast<int32_t>(tag));
        return false;
    }
    // Has to be read before addTag, because afterWrite passes on the tags as they were before the
    // edit.
    const std::vector<int64_t> before = list->presetTagIDs(*list->currentPresetID);
    if (!impl.addTag(*list->currentPresetID, tag))
    {
        remove(tag);
        if (AM_ViewMan* viewMan = getViewMan())
            viewMan->queueModalBox(
                new AM_View_SimpleMessageBox(viewMan, ModulePresetList::kTagRefusedHeadline,
                                             list->tagRefusalReason(*list->currentPresetID, tag)));
        return false;
    }
    if (!afterWrite(tag, before))
    {
        remove(tag);
        return false;
    }
    return true;
}

// The counterpart of writeAdd: the caller has already taken the tag out of presetTags, and each
// failure puts it back. forAnotherTag says that the removal was making room for a tag being set,
// so the message speaks of that tag as refused.
bool AM_View_PresetTagger::writeRemove(int64_t tag, bool forAnotherTag)
{
    ModulePresetList* list = library();
    if (!list || !list->currentPresetID)
        return true;
    std::unique_ptr<AM_Presets::PresetEntry> entry;
    if (list->hasReadyDatabase())
        entry = list->getDatabase()->impl().presetEntry(*list->currentPresetID);
    // The preset keeps the tag, so the cell keeps showing it.
    if (!entry || entry->extension != ".qxp")
    {
        add(tag);
        AM_STD::log("PresetTagger: tag %d not cleared - the preset is not a native preset of a "
                    "ready library",
                    static_cast<int32_t>(tag));
        return false;
    }
    const std::vector<int64_t> before = list->presetTagIDs(*list->currentPresetID);
    if (!list->getDatabase()->impl().removeTag(*list->currentPresetID, tag))
    {
        add(tag);
        AM_ViewMan* viewMan = getViewMan();
        // One press can remove several tags, and the flag limits it to one such message. mouseDown
        // resets it.
        if (viewMan && !refusalTold)
            viewMan->queueModalBox(
                forAnotherTag
                    ? new AM_View_SimpleMessageBox(viewMan, ModulePresetList::kTagRefusedHeadline,
                                                   ModulePresetList::kTagRefusedNotStored)
                    : new AM_View_SimpleMessageBox(viewMan,
                                                   ModulePresetList::kTagNotRemovedHeadline,
                                                   ModulePresetList::kTagRemovalNotStored));
        refusalTold = true;
        return false;
    }
    if (!afterWrite(tag, before))
    {
        add(tag);
        return false;
    }
    return true;
}

// Second half of both writes, run once the database has accepted the change. The meta parameter
// and the listeners are told only after writeTagEdit succeeds; on false the caller puts presetTags
// back.
bool AM_View_PresetTagger::afterWrite(int64_t tag, const std::vector<int64_t>& tagsBefore)
{
    ModulePresetList* list = library();
    if (!list->writeTagEdit(*list->currentPresetID, tagsBefore))
    {
        AM_ViewMan* viewMan = getViewMan();
        if (viewMan && !notSavedTold)
            viewMan->queueModalBox(
                new AM_View_SimpleMessageBox(viewMan, ModulePresetList::kTagNotSavedHeadline,
                                             ModulePresetList::kTagNotSavedMessage));
        notSavedTold = true;
        return false;
    }
    list->updateMetaParameterForTag(tag);
    AM_Presets::Database& database = *list->getDatabase();
    tellEveryList(database, [&database](AM_Presets::DatabaseUpdatesDelegate& listener)
                  { listener.tagsChanged(database); });
    return true;
}

void AM_View_PresetTagger::pressFirstColumn(int32_t index)
{
    // In two levels, the first press on a closed sub-group only opens it; tags change on a press
    // on the one already open.
    if (twoLevel && openIndex != index)
    {
        openIndex = index;
        return;
    }
    const int64_t t = cellTag(index);
    const auto groups = subGroups();
    // For a sub-group with general tag 10 and specific tags 11 and 12, a press turns {10} into {},
    // {11, 12} into {} and {} into {10}.
    if (carriesTag(t))
    {
        remove(t);
        if (twoLevel)
            for (const AM_Tags::Tag& tag : groups[static_cast<size_t>(index)]->tags)
                if (tag.tagID != t && carriesTag(tag.tagID))
                {
                    remove(tag.tagID);
                    writeRemove(tag.tagID);
                }
        writeRemove(t);
        return;
    }
    if (twoLevel)
    {
        // Collected first because remove and writeRemove change presetTags, which would invalidate
        // a loop running over it.
        std::vector<int64_t> specific;
        for (int64_t tag : presetTags)
            if (subGroupHolds(index, tag, false))
                specific.push_back(tag);
        if (!specific.empty())
        {
            for (int64_t tag : specific)
            {
                remove(tag);
                writeRemove(tag);
            }
            return;
        }
    }
    add(t);
    if (group()->mode == AM_Tags::TagGroup::kModeCharacter)
    {
        // Opposites have neighbouring IDs, the even one first: the partner of 12 is 13, and that
        // of 13 is 12.
        const int64_t partner = t % 2 == 0 ? t + 1 : t - 1;
        // A partner the library keeps keeps the tag from being set.
        if (carriesTag(partner))
        {
            remove(partner);
            if (!writeRemove(partner, true))
            {
                remove(t);
                return;
            }
        }
    }
    writeAdd(t);
}

// Keeps the general tag and the specific ones exclusive. With general tag 10, pressing 11 turns
// {10} into {11}; pressing it again turns {11} back into {10}, while {11, 12} becomes {12}. The
// caller guarantees that openIndex is valid and that index + 1 is within the sub-group's tags.
void AM_View_PresetTagger::pressSecondColumn(int32_t index)
{
    const auto groups = subGroups();
    const std::vector<AM_Tags::Tag>& tags = groups[static_cast<size_t>(openIndex)]->tags;
    const int64_t t = tags[static_cast<size_t>(index) + 1].tagID;
    const int64_t general = tags.front().tagID;
    if (!carriesTag(t))
    {
        add(t);
        if (carriesTag(general))
        {
            remove(general);
            // The general tag goes first. If it can't be removed, writeRemove has put it back, and
            // the new tag is dropped so that the two never stand together.
            if (!writeRemove(general, true))
            {
                remove(t);
                return;
            }
        }
        writeAdd(t);
        return;
    }
    remove(t);
    // On failure the tag is back in presetTags, so the general tag must not be added.
    if (!writeRemove(t))
        return;
    bool specificLeft = false;
    for (int64_t tag : presetTags)
        specificLeft = specificLeft || subGroupHolds(openIndex, tag, false);
    if (!specificLeft)
    {
        add(general);
        writeAdd(general);
    }
}

bool AM_View_PresetTagger::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // Both flags start afresh for each press, so a later press that fails is reported again.
    notSavedTold = false;
    refusalTold = false;
    followTagModel();
    // Another editor on the same library may have changed the preset's tags
    // since the cells were read: a press goes from what is stored, so that
    // it never sets both tags of a pair or a sub-group's general tag beside
    // a specific one.
    readStoredTags();
    if (group())
    {
        // The right and bottom edges are left out, so a point on the border between two cells
        // belongs to one of them only.
        auto hits = [&point](const AM_Rect& r)
        { return point.x >= r.x && point.x < r.x + r.w && point.y >= r.y && point.y < r.y + r.h; };
        const int32_t n = cellCount();
        bool done = false;
        for (int32_t i = 0; i < n && !done; ++i)
            if (hits(cellRect(0, i)))
            {
                pressFirstColumn(i);
                done = true;
            }
        const auto groups = subGroups();
        // The second column is tested only if no first-column cell was hit, so a press that opens
        // a sub-group can't also set a tag in it.
        if (!done && twoLevel && openIndex >= 0 && openIndex < static_cast<int32_t>(groups.size()))
        {
            const auto count =
                static_cast<int32_t>(groups[static_cast<size_t>(openIndex)]->tags.size());
            for (int32_t j = 0; j + 1 < count; ++j)
                if (hits(cellRect(1, j)))
                {
                    pressSecondColumn(j);
                    break;
                }
        }
    }
    invalidate();
    return false;
}
