// The preset inspector's content: the tree of fields, text sections and tag
// sections, the texts of the current preset or selection, the metadata
// read from the core module's parameters, and which parts are shown.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_Header.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_PresetInspector.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/AM_TagModel.h"
#include "presets/library/ModulePresetList.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace
{

// Group names are compared byte for byte, so "categories" does not find the group "Categories".
bool exact(std::string_view a, std::string_view b)
{
    return a == b;
}

bool usable(const ModulePresetList& list)
{
    return list.hasUsableDatabase();
}

// The text a "PCore" text parameter holds, bounded by its block size and
// with its escapes resolved; empty when the parameter is missing.
std::string coreText(AM_ViewMan* viewMan, const char* shortName)
{
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* info = provider ? provider->findParameter("PCore", shortName) : nullptr;
    // A parameter that is missing or holds no data block reads as empty text, which the callers
    // treat like metadata that was never entered.
    if (!info || !info->isDataBlock())
        return {};
    const auto* data =
        static_cast<const char*>(provider->getValuePointer(static_cast<int32_t>(info->ParamID)));
    if (!data)
        return {};
    // For a data block maxValue is its size in bytes. The lower bound of 0 matters because
    // converting a negative float to size_t is undefined.
    const auto bytes = static_cast<size_t>(std::max(info->maxValue, 0.0f));
    // The block need not end in a zero: 8 bytes filled with text give 8 characters, and the zero
    // added below makes 9. The copy also lets the escapes be resolved in place without touching
    // the parameter's own memory.
    std::vector<char> buffer(data, data + strnlen(data, bytes));
    buffer.push_back(0);
    return AM_STD::unescapeInPlace(buffer.data());
}

} // namespace

// ---------------------------------------------------------------- makers

AM_View_Label* AM_View_PresetInspector::makeField(const char* name, const char* text,
                                                  int32_t background, int32_t textColour)
{
    // `content` must exist before any maker runs, as the label is added to it. The text given here
    // is a placeholder until refresh() sets the real one.
    auto* label = new AM_View_Label(
        getViewMan(), {contentRect.x, contentRect.y, contentRect.w, layoutLineHeight});
    label->setStateFlags(0);
    label->setName(name);
    label->setText(text);
    label->setFontAlignment(0);
    label->setFontVAlignment(1);
    label->setFontSize(contentFontSize);
    label->setColour(getColour(background), 0);
    label->setColour(getColour(textColour), 1);
    content->addChild(label, kAllLayers, false);
    return label;
}

AM_View_Header* AM_View_PresetInspector::makeHeader(const std::string& title)
{
    AM_View_Header* header = makeSectionHeader(title);
    // Presses on the header are thereby passed to handlePress(), which tells the tag sections from
    // the text sections by their pointers.
    header->mouseDelegate = this;
    return header;
}

AM_View_Header* AM_View_PresetInspector::makeTextSection(const char* name)
{
    AM_View_Header* header = makeHeader(name);
    auto* label = new AM_View_Label(
        getViewMan(), {contentRect.x, contentRect.y, contentRect.w, layoutLineHeight});
    label->setStateFlags(0);
    label->setName(name);
    label->setText(name);
    label->setFontAlignment(0);
    label->setFontVAlignment(1);
    label->setFontSize(contentFontSize);
    // The label wraps its text and uses the same line height that setSectionText() multiplies by
    // the number of lines. If the two differed, the section would be too high or too low for its
    // text.
    label->multiLine = 1;
    label->lineHeight = layoutLineHeight;
    label->setColour(getColour(kAuthorBackground), 0);
    label->setColour(getColour(kAuthorText), 1);
    header->addChild(label, kAllLayers, false);
    content->addChild(header, kAllLayers, false);
    return header;
}

AM_View_Header* AM_View_PresetInspector::makeTagSection(const AM_Tags::TagGroup& group)
{
    // The title prefers the display name, while the flow is named after the plain group name,
    // which is also the one buildContent() searches for.
    AM_View_Header* header = makeHeader(group.displayName.empty() ? group.name : group.displayName);
    header->addChild(makeTagFlow(group.name), kAllLayers, false);
    // handlePress() reads this value back under the same key and as int64_t to know which group
    // the menu is for.
    header->setValue("TagGroupID", group.tagGroupID);
    content->addChild(header, kAllLayers, false);
    return header;
}

void AM_View_PresetInspector::makeSpacer()
{
    auto* spacer = new AM_Layout::Spacer(
        getViewMan(), {contentRect.x, contentRect.y, contentRect.w, layoutLineHeight});
    spacer->setStateFlags(0);
    spacer->setResizeTypeH(AM_Layout::Value::kFlexible);
    content->addChild(spacer, kAllLayers, false);
}

AM_StateButton::Control* AM_View_PresetInspector::makeTagButton(int64_t tagID, int64_t groupID,
                                                                const std::string& text)
{
    auto* button = new AM_StateButton::Control(getViewMan(), {0, 0, 0, 0});
    button->setStateFlags(0);
    // Both IDs are read back in handlePress() as int64_t, so key and type must stay the same on
    // both sides. For a category tag the group is "Categories" itself, not the subgroup.
    button->setValue("TagID", tagID);
    button->setValue("TagGroupID", groupID);
    button->text = text;
    button->resizeItems(2);
    if (button->stateIndex >= 2)
        button->stateIndex = 0;
    button->clampStateIndex();
    AM_StateButton::Entry& off = button->entries[0];
    // Tags of a preset that is not native take the header's background instead of the tag's.
    // nativePreset is read only here, at creation, so refresh() must settle it before the buttons
    // are made.
    off.colours[AM_StateButton::Entry::kBackground] =
        getColour(nativePreset ? kTagBackground : kHeaderBackground);
    off.colours[AM_StateButton::Entry::kBorder] = getColour(kTagFrame);
    off.colours[AM_StateButton::Entry::kText] = getColour(kTagText);
    styleTagButton(*button);
    // The button starts with no size and gets its width from its text, so the text has to be set
    // before this.
    button->resizeTo(tagTextWidth(button->text), tagItemHeight);
    return button;
}

void AM_View_PresetInspector::releaseSubtree(AM_ViewControl* subtree)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !subtree)
        return;
    AM_ViewControl* target = viewMan->getCurrentControl();
    bool inside = false;
    // The current control may sit at any depth, so the whole subtree is searched. If it is found,
    // the mouse is released and the root pane takes over, since the caller is about to delete the
    // subtree.
    forEachViewControl(subtree, [&inside, target](AM_ViewControl* control)
                       { inside = inside || control == target; });
    if (inside)
    {
        viewMan->releaseMouse();
        viewMan->setCurrentControl(viewMan->getRootPane());
    }
    // Any selection is dropped, whether or not it lies in this subtree.
    if (viewMan->getFirstSelected())
        viewMan->selectControl(nullptr, false);
}

// ----------------------------------------------------------------- build

void AM_View_PresetInspector::buildContent()
{
    ModulePresetList* list = library();
    const AM_Tags::Description* model = tagModel();
    // Without list, database or tag model nothing is touched, and content built earlier stays as
    // it is.
    if (!list || !list->getDatabase() || !model)
        return;
    if (content)
    {
        // Must come before dropContent(), while the subtree can still be walked.
        releaseSubtree(content);
        dropContent();
    }
    // These pointed into the tree just dropped. A section whose group the model lacks stays null
    // from here on, which is why the other methods test each one.
    nameField = pathField = authorField = bankField = nullptr;
    descriptionSection = usageSection = nullptr;
    categoriesSection = featuresSection = characterSection = nullptr;
    // Every maker below adds to this container. The order of the calls is the order on screen, and
    // showFrom() relies on it to show or hide a run of parts.
    makeContent(0.0f);
    content->setColour(nullptr, 0);
    content->setColour(nullptr, 1);
    nameField = makeField("Name", "name", kNameBackground, kNameText);
    pathField = makeField("Path", "path", kPathBackground, kPathText);
    bankField = makeField("Bank", "bank", kAuthorBackground, kAuthorText);
    authorField = makeField("Author", "by", kAuthorBackground, kAuthorText);
    makeSpacer();
    descriptionSection = makeTextSection("Description");
    makeSpacer();
    usageSection = makeTextSection("Usage");
    makeSpacer();
    // Categories, Features, Character is also the order in which updateTagSectionsVisibility()
    // looks for the first section. A change here has to be made there too.
    if (const AM_Tags::TagGroup* group = model->findGroupByName("Categories", exact))
    {
        categoriesSection = makeTagSection(*group);
        makeSpacer();
    }
    if (const AM_Tags::TagGroup* group = model->findGroupByName("Features", exact))
    {
        featuresSection = makeTagSection(*group);
        makeSpacer();
    }
    if (const AM_Tags::TagGroup* group = model->findGroupByName("Character", exact))
        characterSection = makeTagSection(*group);
    content->showForLayer(isVisible(false), kAllLayers, false);
    updateTagSectionsVisibility();
    layoutContent();
}

// ------------------------------------------------------------ visibility

void AM_View_PresetInspector::showFrom(AM_ViewControl* first, bool show)
{
    // A hidden panel keeps its children hidden: showing it again rebuilds.
    if (first)
        first->showForLayer(show && isVisible(false), kAllLayers, true);
}

void AM_View_PresetInspector::updateTagSectionsVisibility()
{
    if (!content)
        return;
    ModulePresetList* list = library();
    // The first tag section leads the sections and spacers after it.
    AM_View_Header* first = categoriesSection ? categoriesSection
                            : featuresSection ? featuresSection
                                              : characterSection;
    if (list && list->isTagInspectorShown())
    {
        // refresh() hides the author field for a multiple selection and for presets without
        // metadata to show. Switching the tag inspector on must not bring the tags back in those
        // cases.
        if (authorField && authorField->isVisible(false))
            showFrom(first, true);
    }
    else
        showFrom(first, false);
    layoutContent();
}

// --------------------------------------------------------------- refresh

void AM_View_PresetInspector::refresh()
{
    if (refreshSuspended)
        return;
    ModulePresetList* list = library();
    if (!list)
        return;
    // One mark or none is not a selection in this sense, and the current preset is shown as usual.
    // With two or more, name and path are replaced and everything from the author and bank fields
    // on is hidden.
    if (list->markedPaths.size() > 1)
    {
        if (nameField)
            nameField->setText(kMultipleSelection);
        if (pathField)
            pathField->setText("");
        showFrom(authorField, false);
        showFrom(bankField, false);
        relayout();
        return;
    }
    // Taken as not native until a record proves otherwise, so each way out below that reads no
    // record leaves it false.
    nativePreset = false;
    const bool databaseUsable = usable(*list);
    bool showBlock = true;
    // showBlock stays true on this branch. A loaded preset without an ID therefore shows
    // "[Loaded]" as its path and still gets its metadata, provided the database is usable and
    // there is a tag model, because those texts come from the core parameters.
    if (!list->currentPresetID || !databaseUsable || !nameField)
    {
        if (nameField)
            nameField->setText(list->currentName.c_str());
        if (pathField)
            pathField->setText(kLoaded);
    }
    else
    {
        std::unique_ptr<AM_Presets::PresetEntry> entry;
        try
        {
            // A failed read is logged and leaves `entry` null, so an exception does not leave the
            // tick that called refresh().
            entry = list->getDatabase()->impl().presetEntry(*list->currentPresetID);
        }
        catch (const std::exception& e)
        {
            AM_STD::log("PresetInspector: preset record not read: %s", e.what());
        }
        // Without a record the texts stay as they were.
        if (!entry)
            return;
        nameField->setText(entry->name.c_str());
        // The extension must equal ".qxp" exactly. For other files name and path are shown, but
        // the metadata block is hidden. Folder "Bass", name "Deep" and ".qxp" are joined to the
        // path of "Deep.qxp" inside "Bass".
        nativePreset = entry->extension == kNativeExtension;
        showBlock = nativePreset;
        if (pathField)
            pathField->setText(
                (entry->folderPath / (entry->name + entry->extension)).string().c_str());
    }
    // The fields are made together with `content`, so this test also covers the use of `content`
    // further down when nothing has been built yet.
    if (!authorField || !bankField)
    {
        relayout();
        return;
    }
    const AM_Tags::Description* model = tagModel();
    if (databaseUsable && showBlock && model)
    {
        const std::unique_ptr<PresetMetaData> metaData = readMetaData(*model);
        // Shown before showMetaData(), which calls updateTagSectionsVisibility(); that method
        // opens the tag sections only if the author field is already visible.
        showFrom(authorField, true);
        showFrom(bankField, true);
        showMetaData(*metaData, *model);
    }
    else
    {
        showFrom(authorField, false);
        showFrom(bankField, false);
    }
    content->invalidateLayout();
    relayout();
}

// -------------------------------------------------------------- metadata

std::unique_ptr<PresetMetaData>
AM_View_PresetInspector::readMetaData(const AM_Tags::Description& model)
{
    auto metaData = std::make_unique<PresetMetaData>();
    AM_ViewMan* viewMan = getViewMan();
    metaData->author = coreText(viewMan, ModulePresetList::kMetaAuthor);
    metaData->bank = coreText(viewMan, ModulePresetList::kMetaBank);
    metaData->description = coreText(viewMan, ModulePresetList::kMetaDescription);
    metaData->usage = coreText(viewMan, ModulePresetList::kMetaUsage);
    const std::string categories = coreText(viewMan, ModulePresetList::kMetaCategories);
    const AM_Tags::TagGroup* group = model.findGroupByName("Categories", exact);
    if (!categories.empty() && group)
    {
        // Category tags are filed under their subgroup, not under "Categories". If subgroup 11
        // holds tag 101 and subgroup 12 holds tag 205, the IDs 205, 101, 999 become 11: {101} and
        // 12: {205}. 999 is left out because no subgroup holds it, and a tag held by two goes to
        // the first.
        const std::vector<const AM_Tags::TagGroup*> subGroups = model.subGroups(group->tagGroupID);
        for (int64_t id : model.tagIDsFromText(categories, *group))
            for (const AM_Tags::TagGroup* sub : subGroups)
                if (sub->holdsID(id))
                {
                    metaData->tags[sub->tagGroupID].push_back(id);
                    break;
                }
    }
    // These two groups have no subgroup step, so their tags are filed under the group's own ID. An
    // empty text adds no entry, and showMetaData() reads that as no tags.
    const std::pair<const char*, const char*> flat[] = {
        {ModulePresetList::kMetaFeatures, "Features"},
        {ModulePresetList::kMetaCharacter, "Character"}};
    for (const auto& [parameter, name] : flat)
    {
        const std::string text = coreText(viewMan, parameter);
        const AM_Tags::TagGroup* own = model.findGroupByName(name, exact);
        if (!text.empty() && own)
            metaData->tags[own->tagGroupID] = model.tagIDsFromText(text, *own);
    }
    return metaData;
}

void AM_View_PresetInspector::setSectionText(AM_View_Header* section, const std::string& text)
{
    // A null section and one whose content is not a label both end here, so callers need not
    // check.
    auto* label = section ? dynamic_cast<AM_View_Label*>(section->getContent()) : nullptr;
    if (!label)
        return;
    label->setText(text.c_str());
    AM_ViewMan* viewMan = getViewMan();
    AM_AGG_Context* context = viewMan ? viewMan->getDrawingContext() : nullptr;
    // Wrapped in the mode the window draws in, which the drawing context
    // takes only at its next draw.
    if (context)
    {
        // Remembered so that enflate() can notice a later change of the text mode and rebuild.
        // Without a drawing context the old value stays.
        wrappedAntialiased = viewMan->isTextAntialiased();
        context->setOutlineText(*wrappedAntialiased);
    }
    // The lines must be broken at the present width before they are counted. Three lines at a line
    // height of 14 make the label 42 high, and the section then takes its height from the label.
    label->layoutLines(context);
    const auto lines = static_cast<float>(label->getLines().size());
    label->resizeTo(label->getRect()->w, lines * layoutLineHeight);
    section->updateHeight();
}

void AM_View_PresetInspector::showMetaData(const PresetMetaData& metaData,
                                           const AM_Tags::Description& model)
{
    // An empty author reads "by [no Author]", and an empty bank below "in [no Bank]".
    if (authorField)
        authorField->setText(
            ("by " + (metaData.author.empty() ? std::string(kNoAuthor) : metaData.author)).c_str());
    if (bankField)
        bankField->setText(
            ("in " + (metaData.bank.empty() ? std::string(kNoBank) : metaData.bank)).c_str());
    setSectionText(descriptionSection, metaData.description);
    setSectionText(usageSection, metaData.usage);
    // A model without "Categories" still fills the other sections.
    if (!categoriesSection && !featuresSection && !characterSection)
        return;
    // refresh() has just shown everything from the author field on, tag sections included. This
    // hides them again when the tag inspector is switched off.
    updateTagSectionsVisibility();
    auto tagsOf = [&metaData](int64_t groupID)
    {
        const auto found = metaData.tags.find(groupID);
        return found == metaData.tags.end() ? std::vector<int64_t>{} : found->second;
    };
    // Joins again what readMetaData() split up, in the order of the subgroups: 11: {101} and 12:
    // {205} give 101, 205, whatever order the parameter's text had.
    if (const AM_Tags::TagGroup* categories = model.findGroupByName("Categories", exact))
    {
        std::vector<int64_t> list;
        for (const AM_Tags::TagGroup* sub : model.subGroups(categories->tagGroupID))
        {
            const std::vector<int64_t> tags = tagsOf(sub->tagGroupID);
            list.insert(list.end(), tags.begin(), tags.end());
        }
        // The text form is handed on to groupNameOfTag(): 1 or 2 for categories, depending on
        // whether the model displays groups, and 0 for the two flat groups below.
        fillTagSection(categoriesSection, list, model.displaysGroups ? 1 : 2,
                       categories->tagGroupID);
    }
    if (const AM_Tags::TagGroup* features = model.findGroupByName("Features", exact))
        fillTagSection(featuresSection, tagsOf(features->tagGroupID), 0, features->tagGroupID);
    if (const AM_Tags::TagGroup* character = model.findGroupByName("Character", exact))
        fillTagSection(characterSection, tagsOf(character->tagGroupID), 0, character->tagGroupID);
}

void AM_View_PresetInspector::fillTagSection(AM_View_Header* section,
                                             const std::vector<int64_t>& tagIDs, int textForm,
                                             int64_t groupID)
{
    // Does nothing for a section that was not built, so showMetaData() may pass null.
    auto* flow = section ? dynamic_cast<AM_Layout::LineFlow*>(section->getContent()) : nullptr;
    const AM_Tags::Description* model = tagModel();
    if (!flow || !model)
        return;
    if (AM_ViewControl* first = flow->getFirstChildControl())
    {
        // Mouse, current control and selection are handed back for all old buttons while they are
        // still linked. Only then does the second loop delete them, taking the first child anew
        // each time because unlinking changes the head of the list.
        for (AM_ViewControl* item = first; item; item = item->getNextControl())
            releaseSubtree(item);
        while (AM_ViewControl* child = flow->getFirstChildControl())
        {
            child->unlink();
            delete child;
        }
    }
    // One button per ID in the order given; an ID that occurs twice gets two buttons.
    for (int64_t id : tagIDs)
        flow->addChild(makeTagButton(id, groupID, model->groupNameOfTag(id, textForm)), kAllLayers,
                       false);
    // This only marks the flow's layout as out of date. refresh() does the same for `content`
    // after the sections are filled and then calls relayout().
    flow->invalidateLayout();
}
