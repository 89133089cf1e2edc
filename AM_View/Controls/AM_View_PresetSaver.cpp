// The preset saver: construction, the ports, drawing, the script lines,
// copying and pasting a module's settings, and the drops of preset and tune
// files.
#include "AM_View/Controls/AM_View_PresetSaver.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/library/AM_ModuleNames.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolderDrag.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace fs = boost::filesystem;

namespace
{

// The order has to follow the colour indices such as kBackground, kBorder and kText, by which draw
// fetches them. The static_assert in the constructor checks the number of names, not their order.
const AM_SlotName kSaverColours[] = {"Background", "Border", "Text", "BackgroundHilite",
                                     "TextHilite"};
const AM_SlotName kSaverGraphics[] = {"PresetSaverBackground", "PresetSaverForeGround"};
const uint32_t kNameTypes[] = {AM_ParamType::kInteger, AM_ParamType::kTextBlock};
const uint32_t kFormatTypes[] = {AM_ParamType::kInteger, AM_ParamType::kFloat};
// A tuning saver binds the tuning table (a number block) here, so that its
// menu offers to lock the table against the patches loaded later.
const uint32_t kLockTypes[] = {AM_ParamType::kInteger, AM_ParamType::kMeta,
                               AM_ParamType::kNumberBlock};
// The third value is the length of the type array that follows it and has to change with it. The
// first value is the port index that connectParameterPort and setParameterValue test for.
const AM_ViewPortDefinition kSaverPorts[] = {
    {0, "MPreset", 2, kNameTypes}, {1, "Format", 2, kFormatTypes}, {2, "Lockable", 3, kLockTypes}};

// One holder shared by every saver, so settings copied in one can be pasted in another. It is null
// until the first copy and made on first use.
std::unique_ptr<AM_View_PresetSaver::CopiedSettings>& copied()
{
    static std::unique_ptr<AM_View_PresetSaver::CopiedSettings> settings;
    return settings;
}

// The name sits in a fixed array that may be filled to its last byte without a zero, hence the
// bounded length. A null parameter gives an empty name, which equals no tuning or module name.
std::string longNameOf(const ParamInfo* parameter)
{
    return parameter ? std::string(parameter->longName,
                                   strnlen(parameter->longName, sizeof parameter->longName))
                     : std::string();
}

} // namespace

AM_View_PresetSaver::AM_View_PresetSaver(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    // The ID is part of the name, so savers can be told apart by name, which is how script lines
    // address a control.
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", kTypeName, static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // Adding a colour name without raising kColourCount, or the reverse, stops the build here
    // instead of passing a wrong count below.
    static_assert(sizeof kSaverColours / sizeof kSaverColours[0] == kColourCount);
    setupColoursAndGraphics(0, 3, kSaverPorts, 0, nullptr, kColourCount, kSaverColours, 2,
                            kSaverGraphics, false);
}

AM_View_PresetSaver::~AM_View_PresetSaver() = default;

AM_ViewControl* AM_View_PresetSaver::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_PresetSaver(viewMan, rect);
}

// Null until something has been copied. The settings stay owned by the shared holder, and the next
// copy overwrites them in place.
const AM_View_PresetSaver::CopiedSettings* AM_View_PresetSaver::copiedSettings()
{
    return copied().get();
}

// ------------------------------------------------------------------ ports

void AM_View_PresetSaver::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    // Only a real parameter on the first port sets up the module. Other ports, and a null
    // parameter, go straight to the base class, so the module names from an earlier connection
    // stay.
    if (i == 0 && parameter && provider)
    {
        const std::string longName = longNameOf(parameter);
        // The parameter's long name alone decides between a tuning saver and a module saver;
        // getSaverMode makes the same comparison later.
        if (longName == kTuningName)
        {
            moduleName = provider->getTuningListName(parameter);
            ModulePresetList* list = provider->findModulePresetList(moduleName.c_str());
            moduleShortName = list ? list->moduleShortName : std::string();
            // Without module info the short name becomes an empty string, so the lookups and the
            // log line below still get valid text.
            const AM_ModuleInfo* module = provider->getModuleInfo(parameter->moduleIndex);
            const char* moduleShort = module ? module->shortName : "";
            // The table is bound to the third port only if the module has one; otherwise the port
            // stays unbound and the log says so.
            if (provider->findParameter(moduleShort, "MTunT"))
                connectParameter("Lockable", moduleShort, "MTunT", nullptr);
            else
                AM_STD::log("NO TUNINGTBALE FOUND - %s", moduleShort);
            tuningMode = provider->findParameter(moduleShort, "MTunS");
        }
        else
        {
            moduleName = longName;
            moduleShortName.assign(parameter->shortName,
                                   strnlen(parameter->shortName, sizeof parameter->shortName));
            // The list is created only if none has this name yet, so several savers for one module
            // work on the same list.
            if (!provider->findModulePresetList(moduleName.c_str()))
                provider->createPresetList(
                    moduleName.c_str(), ModulePresetList::kModeModule,
                    static_cast<uint64_t>(std::max(parameter->maxValue, 0.0f)));
            // The list names its current preset through this parameter, from
            // the first save on and when the file is renamed.
            if (ModulePresetList* list = provider->findModulePresetList(moduleName.c_str()))
                list->nameParameterID = parameter->ParamID;
            if (auto* label = dynamic_cast<AM_ViewControl*>(findNamed(kTypeLabelName)))
                label->setText(moduleName.c_str());
        }
    }
    // The base class is called on every path, after the module names are set, so they are already
    // valid while it connects the port.
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_PresetSaver::setParameterValue(int32_t i, const void* value)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* parameter = getParamInfo(i);
    // The value is text only if the parameter is a data block. maxValue is then its size in bytes
    // and limits the read, as the text may fill the block without a zero.
    if (i == 0 && value && parameter && parameter->isDataBlock())
    {
        const auto* text = static_cast<const char*>(value);
        const auto limit = static_cast<size_t>(std::max(parameter->maxValue, 0.0f));
        presetName.assign(text, strnlen(text, limit));
        invalidate();
    }
    else if (i == 1 && value && provider)
        provider->setPresetFormat(static_cast<int32_t>(*static_cast<const float*>(value)));
    AM_ViewControl::setParameterValue(i, value);
}

// Reads the name from the parameter's current value, not from the presetName kept for drawing. A
// missing provider, a parameter that is no data block or a null value gives an empty string.
std::string AM_View_PresetSaver::portName() const
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* parameter = const_cast<AM_View_PresetSaver*>(this)->getParamInfo(0);
    const auto* text = provider && parameter && parameter->isDataBlock()
                           ? static_cast<const char*>(provider->getValuePointer(
                                 static_cast<int32_t>(parameter->ParamID)))
                           : nullptr;
    const auto limit = parameter ? static_cast<size_t>(std::max(parameter->maxValue, 0.0f)) : 0;
    return text ? std::string(text, strnlen(text, limit)) : std::string();
}

int32_t AM_View_PresetSaver::getSaverMode()
{
    const ParamInfo* parameter = getParamInfo(0);
    // An unbound first port and the library module both count as patch mode. This test comes
    // before the tuning test, so the library module's name outweighs the parameter's.
    if (!parameter || moduleName == ModulePresetList::kLibraryModule)
        return kModePatch;
    return longNameOf(parameter) == kTuningName ? kModeTuning : kModeModule;
}

// The list is looked up by name on each call and not kept, so no pointer to a deleted list can
// remain here. Before a module is connected the name is empty and the result is null.
ModulePresetList* AM_View_PresetSaver::findList()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    return provider && !moduleName.empty() ? provider->findModulePresetList(moduleName.c_str())
                                           : nullptr;
}

AM_ViewControl* AM_View_PresetSaver::findNamed(const char* name) const
{
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    return root ? dynamic_cast<AM_ViewControl*>(root->findByName(name)) : nullptr;
}

bool AM_View_PresetSaver::setPresetNameValue(const std::string& text)
{
    const ParamInfo* parameter = getParamInfo(0);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!parameter || !provider)
        return false;
    const auto maximum = static_cast<size_t>(std::max(parameter->maxValue, 0.0f));
    std::string name = text;
    // The maximum includes the terminating zero: with 32, a name of 31 bytes passes unchanged and
    // one of 32 is shortened. Testing for 0 first keeps maximum - 1 from wrapping, and a maximum
    // of 0 sets no limit here.
    if (maximum > 0 && name.size() > maximum - 1)
        name = AM_STD::fitName(name, maximum);
    provider->setParameterText(parameter, name.c_str());
    // The shortened name is kept, so the control draws the same text that was sent to the
    // parameter.
    presetName = name;
    invalidate();
    return true;
}

// ---------------------------------------------------------------- drawing

void AM_View_PresetSaver::draw(AM_Context* context)
{
    if (!context)
        return;
    // Has to be matched by popClip at the end, so a return added in between would leave this clip
    // on the context.
    context->pushClip();
    context->intersectClipRect(bounds);
    if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, bounds, 1.0f);
    // The fill is painted over the background graphic, so an opaque colour hides it; the graphic
    // shows where the colour is missing or translucent.
    if (AM_Colour* fill = getColour(kBackground))
    {
        context->setPaint(fill);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(kBorder))
    {
        context->setPaint(border);
        // The half-unit inset keeps a line of width 1, centred on its path, inside the clip. With
        // x = 10 and w = 100 the path runs from 10.5 to 109.5 and the line covers 10 to 11 and 109
        // to 110.
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           1.0f);
    }
    AM_Colour* text = getColour(kText);
    // No text is drawn while the first port is unbound; "none" appears only for a bound parameter
    // whose name is empty.
    if (text && getParamInfo(0))
    {
        context->setFontSize(textSize);
        context->setPaint(text);
        // The offset moves the text box without shrinking it, and whatever leaves the bounds is
        // cut by the clip set above.
        const AM_Rect place{bounds.x, bounds.y + textVOffset, bounds.w, bounds.h};
        context->drawText(presetName.empty() ? "none" : presetName.c_str(), place,
                          static_cast<int>(textAlignment), static_cast<int>(textVAlignment));
    }
    context->popClip();
}

// ----------------------------------------------------------- script lines

void AM_View_PresetSaver::outputProperties(std::string* out)
{
    if (!out)
        return;
    AM_View_Property::writePropertyLines(*out, *this, "PROPERTY", "control", getName(), 0);
    // The pane is written by name, since a pointer means nothing in a script; setProperty turns
    // the name back into a pane. Both names pass through quotableText because they stand between
    // quotes.
    if (clientPane)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='clientpane' id='1' value='%s'",
                              AM_STD::quotableText(getName()).c_str(),
                              AM_STD::quotableText(clientPane->getName()).c_str());
}

void AM_View_PresetSaver::setProperty(const char* name, int32_t id, const char* value)
{
    if (name && value && std::strcmp(name, "clientpane") == 0)
    {
        // The name is resolved at once, so the pane has to be in the root pane's tree already when
        // this line is read. An unknown name clears the link. The base class does not see this
        // property.
        clientPane = findNamed(value);
        return;
    }
    AM_ViewControl::setProperty(name, id, value);
}

void AM_View_PresetSaver::cloned(AM_ViewControl* copy)
{
    // A copy shows and hides the same pane as the saver it was made from.
    if (auto* saver = dynamic_cast<AM_View_PresetSaver*>(copy))
        saver->clientPane = clientPane;
}

void AM_View_PresetSaver::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                         void* pointer)
{
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
    // The pane that goes for good (a deleted pane whose step left the
    // history) is let go of, so that no press or save reaches it later.
    if (message == AM_ViewMsg::kGoingAway && sender && sender == clientPane)
        clientPane = nullptr;
}

int32_t AM_View_PresetSaver::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The caller's array needs room for three entries, and the returned count has to match those
    // filled. Each entry holds the address of the saver's own member, so the descriptors are valid
    // only while the saver lives.
    d[0] = {kYesNo, "openBrowserOption", nullptr, &openBrowserOption, 0, 1, 1, 1};
    d[1] = {kYesNo, "canCopyPaste", nullptr, &canCopyPaste, 0, 1, 1, 1};
    d[2] = {kYesNo, "canSave", nullptr, &canSave, 0, 1, 1, 1};
    return 3;
}

// --------------------------------------------------------- copy and paste

void AM_View_PresetSaver::copy()
{
    AM_STD::log("void AM_View_PresetSaver::copy()");
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!provider)
        return;
    if (!copied())
        copied() = std::make_unique<CopiedSettings>();
    // The long name is stored in the form canPaste computes for the receiving saver, so both sides
    // have to keep using getModuleLongName.
    copied()->moduleType = getModuleLongName(moduleName);
    copied()->presetName = presetName;
    // A tuning saver copies the tuning's table: no module holds the tuning
    // alone, so its state would be the whole patch, and pasted it would
    // replace the sound.
    if (getSaverMode() == kModeTuning)
    {
        const ParamInfo* table = tuningTable();
        const auto* bytes = table ? static_cast<const uint8_t*>(provider->getValuePointer(
                                        static_cast<int32_t>(table->ParamID)))
                                  : nullptr;
        const auto size = table ? static_cast<size_t>(std::max(table->maxValue, 0.0f)) : 0;
        // The table is copied byte for byte at its full size. If the value cannot be reached the
        // state is left empty, and paste then refuses it for a table of any other size.
        copied()->state =
            bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
        return;
    }
    copied()->state = provider->getStateInfo(moduleName.c_str());
}

// Compares module types, not savers or presets, so settings can go to another saver of the same
// type. Nothing copied yet means no paste.
bool AM_View_PresetSaver::canPaste()
{
    return copied() && copied()->moduleType == getModuleLongName(moduleName);
}

void AM_View_PresetSaver::paste()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!provider || !canPaste())
        return;
    if (getSaverMode() == kModeTuning)
    {
        // The table and the name in one step, which gives both back.
        const ParamInfo* table = tuningTable();
        const std::vector<uint8_t>& bytes = copied()->state;
        // The sizes have to be equal because the call below gets only a pointer: with a table of
        // 1024 bytes, a copy of 512 would be read past its end.
        if (!table || bytes.size() != static_cast<size_t>(std::max(table->maxValue, 0.0f)))
            return;
        // Opened only after the size test, so a refused paste leaves no step, and closed after the
        // name is set, so one undo covers table and name.
        beginLoadUndo(*viewMan);
        provider->view_setParameter(static_cast<int32_t>(table->ParamID), bytes.data());
        setPresetNameValue(copied()->presetName);
        viewMan->endUndo();
        return;
    }
    // The step is begun before the new state goes in, so that the undo object can hold the old
    // one. It encloses setStateInfo only; the name follows after it is closed.
    viewMan->beginUndo(new AM_ViewControl_StateUndo(viewMan, nullptr, this));
    const std::vector<uint8_t>& state = copied()->state;
    provider->setStateInfo(state.data(), static_cast<int32_t>(state.size()), moduleName.c_str());
    viewMan->endUndo();
    setPresetNameValue(copied()->presetName);
    // Comes last, so the controls are refreshed with both the new state and the new name in place.
    provider->refreshAllControls();
}

// ------------------------------------------------------------------ drops

AM_Clipboard::Item* AM_View_PresetSaver::findDroppedFile(AM_DragDrop::Session& session,
                                                         ModulePresetList& list,
                                                         AM_Clipboard::Type& type)
{
    // A list whose kind has no clipboard type takes no drops at all. Otherwise the type is handed
    // back even when no item is found, so callers have to test the item first.
    const std::optional<AM_Clipboard::Type> listType = toClipboardType(list);
    if (!listType)
        return nullptr;
    type = *listType;
    AM_Clipboard::Item* item = findClipboardItem(session, type);
    // Exactly one file is accepted: a saver loads a single preset, and a drag of two or more is
    // refused as a whole rather than reduced to its first file.
    if (!item || itemPaths(*item).size() != 1)
        return nullptr;
    return item;
}

AM_DragDrop::ReceiverResponse AM_View_PresetSaver::getDropAction(AM_DragDrop::Session& session)
{
    AM_DragDrop::ReceiverResponse response;
    ModulePresetList* list = findList();
    AM_Clipboard::Type type = AM_Clipboard::Type::None;
    AM_Clipboard::Item* item = list ? findDroppedFile(session, *list, type) : nullptr;
    // The untouched response stands for a refusal; it is also what a saver without a list returns.
    if (!item)
        return response;
    // Module presets have to name the module type they belong to, and it has to equal the list's.
    // An item without that value is refused as well. Patches and tune files skip this test.
    if (type == AM_Clipboard::Type::ModulePresets &&
        (!item->hasValue(AM_Clipboard::kShortModuleType) ||
         item->getValue(AM_Clipboard::kShortModuleType) != list->moduleTypeShortName))
        return response;
    const uint32_t effect = AM_DragDrop::Session::chooseDropEffect(
        response, session, AM_DragDrop::Effect::kCopy, false);
    if (effect == AM_DragDrop::Effect::kCopy)
    {
        if (type == AM_Clipboard::Type::ModulePresets)
            response.message = "Load " + moduleName + " Preset %1";
        else if (type == AM_Clipboard::Type::TuningFiles)
            response.message = "Load Tune File %1";
        else
            response.message = "Load Preset %1";
    }
    // The file name without folder and extension is supplied for the %1 of the message: "Warm
    // Pad.x" gives "Warm Pad".
    response.insert = itemPaths(*item).front().stem().string();
    response.number = 1;
    return response;
}

bool AM_View_PresetSaver::performDrop(AM_DragDrop::Session& session)
{
    ModulePresetList* list = findList();
    AM_Clipboard::Type type = AM_Clipboard::Type::None;
    AM_Clipboard::Item* item = list ? findDroppedFile(session, *list, type) : nullptr;
    if (!item)
        return false;
    // Held as a copy, so the path does not depend on the dragged item while the preset loads.
    const fs::path file = itemPaths(*item).front();
    // A tuning's step is the one a choice from the menu makes. The drop
    // closes it after this.
    AM_ViewMan* viewMan = getViewMan();
    // The step has to be open before the file is loaded, or it could not give back the old tuning.
    // In the other modes the record is null and no step is begun here.
    AM_UndoObject* record =
        viewMan && getSaverMode() == kModeTuning ? beginLoadUndo(*viewMan) : nullptr;
    // A file that did not load (the list said why) leaves the sound as it
    // was: the name stays that of the sound, as after a choice from the menu,
    // and a tuning leaves no step.
    if (!list->loadPresetFile(file))
    {
        // Discards exactly the step begun above. In the other modes there is nothing to discard.
        if (record)
            viewMan->dropPendingUndo(record);
        // The drop counts as handled although nothing was loaded; false is kept for a drag that
        // holds no suitable file.
        return true;
    }
    std::string name = file.stem().string();
    // A limit of 0 or 1 is not applied. Above that, fitName shortens the name first and the resize
    // enforces the limit in bytes on whatever it returns. setPresetNameValue then applies the
    // parameter's own limit, which may be smaller.
    if (list->maxNameLength > 1)
    {
        name = AM_STD::fitName(name, list->maxNameLength);
        if (name.size() > list->maxNameLength)
            name.resize(list->maxNameLength);
    }
    setPresetNameValue(name);
    return true;
}
