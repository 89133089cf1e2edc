// The colour view's state: the edited colour and what it tells others, its
// messages, script lines and drawing. Mouse, menus, wheel and the slider
// grid are in AM_View_ColourViewMenus.cpp.
#include "AM_View/Controls/AM_View_ColourView.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstring>

namespace
{

const uint32_t kFloatTypes[] = {AM_ParamType::kFloat};
const AM_ViewPortDefinition kListeners[AM_View_ColourView::kListenerPorts] = {
    {0, "Red", 1, kFloatTypes},
    {1, "Green", 1, kFloatTypes},
    {2, "Blue", 1, kFloatTypes},
    {3, "Alpha", 1, kFloatTypes}};
const AM_SlotName kSlots[] = {"Background"};
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

float* channel(AM_Colour& colour, int32_t k)
{
    return colour.componentField(static_cast<uint32_t>(k));
}

// The element colours of a colour (its children).
template <typename Function>
void forEachElement(AM_Colour& colour, Function function)
{
    for (AM_Tree* node = colour.getFirstChild(); node; node = node->getNext())
        if (auto* element = dynamic_cast<AM_Colour*>(node))
            function(*element);
}

} // namespace

AM_View_ColourView::AM_View_ColourView(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    setFactory(&create);
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "ColourView", static_cast<int32_t>(getId()));
    setName(name);
    setupColoursAndGraphics(0, 0, nullptr, kListenerPorts, kListeners, 1, kSlots, 1, kSlots, false);
}

AM_ViewControl* AM_View_ColourView::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_ColourView(viewMan, rect);
}

void AM_View_ColourView::formatInfo(const AM_Colour& colour, char* out, size_t outBytes)
{
    if (out && outBytes > 0)
        std::snprintf(out, outBytes, "RGBA: %X", colour.getRGBA());
}

// ------------------------------------------------ what others are told

void AM_View_ColourView::showName()
{
    setParentLabelText(editColour ? editColour->getName() : "no colour");
}

void AM_View_ColourView::publishInfo()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_ValueHint* record = viewMan ? viewMan->getValueHint(kInfoRecord) : nullptr;
    if (!record || !editColour)
        return;
    record->module = nullptr;
    record->owner = this;
    AM_STD::sprintv(record->longName, "%s", editColour->getName());
    formatInfo(*editColour, record->valueText, sizeof record->valueText);
    viewMan->setValueHintShown(kInfoRecord, false);
}

void AM_View_ColourView::sendSelect(AM_Colour* colour)
{
    sendMessage(0, AM_ColourViewMsg::kSelectColour, static_cast<uint32_t>(-1), colour);
}

void AM_View_ColourView::answerRequester(AM_Colour* colour)
{
    if (requester)
        requester->receiveMessage(this, AM_ColourViewMsg::kColourChosen,
                                  static_cast<uint32_t>(requesterValue), colour);
}

void AM_View_ColourView::tellListened()
{
    if (!editColour)
        return;
    syncing = true;
    for (int32_t k = 0; k < kListenerPorts; ++k)
    {
        Port* link = getListenerLink(k);
        const float* field = channel(*editColour, k);
        if (link && link->owner && link->definition && field)
            link->owner->setParameterValue(static_cast<int32_t>(link->definition->index), field);
    }
    syncing = false;
}

void AM_View_ColourView::validateColourChange()
{
    if (!editColour)
        return;
    AM_STD::log("validateColourChange()");
    tellListened();
    publishInfo();
    sendMessage(0, AM_ViewMsg::kColourChanged, 0, editColour);
    if (mainEditor)
        layoutSliders();
}

void AM_View_ColourView::updateHsv()
{
    if (!editColour)
        return;
    for (AM_Tree* node = editColour; node; node = node->getNext())
    {
        auto* colour = dynamic_cast<AM_Colour*>(node);
        if (!colour)
            continue;
        colour->rgbToHsv();
        forEachElement(*colour, [](AM_Colour& element) { element.rgbToHsv(); });
    }
}

void AM_View_ColourView::listenerValueChanged(int32_t k, const void* value)
{
    if (syncing || !editColour || !value || k < 0 || k >= kListenerPorts)
        return;
    // A step of the history, as an edit of the grid's fields is: the values
    // of one drag of the listened control join one step, which the release
    // closes. A listened port bound to a parameter has the parameter's own
    // steps, whose undo brings the channel back through this link.
    AM_ViewMan* viewMan = getViewMan();
    const Port* link = getListenerLink(k);
    AM_UndoObject* record = nullptr;
    if (viewMan && !(link && link->parameter) &&
        !(viewMan->isTracking() && listenedRecord && viewMan->getPendingUndo() == listenedRecord))
    {
        record = new AM_Colour_Undo(editColour, viewMan, "edit colour");
        viewMan->beginUndo(record);
        listenedRecord = viewMan->getPendingUndo();
    }
    if (float* field = channel(*editColour, k))
        *field = *static_cast<const float*>(value);
    // The hue, saturation and value fields rebuild red, green and blue from
    // the working fields: those follow, or their next step undoes this one.
    if (k < 3)
        editColour->rgbToHsv();
    if (record && !viewMan->isTracking() && viewMan->getPendingUndo() == record)
    {
        viewMan->endUndo();
        listenedRecord = nullptr;
    }
    markSkinChanged();
    AM_STD::log("changing ColourProperty of %s", editColour->getName());
    sendMessage(0, AM_ViewMsg::kColourChanged, 0, editColour);
    publishInfo();
    invalidate();
}

// -------------------------------------------------------------- messages

void AM_View_ColourView::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                        void* pointer)
{
    switch (message)
    {
        case AM_ViewMsg::kColourChanged:
            // An undo step may have given the colour its name back, or taken
            // the colour out of the skin.
            if (pointer && pointer == editColour)
            {
                if (!inSkin(editColour))
                    forgetColour();
                // A change no colour view made (an undo step): the listened
                // controls show the channels it left. A view tells its own.
                else if (!dynamic_cast<AM_View_ColourView*>(sender))
                    tellListened();
                // Another view or a step may have added or taken out an
                // element: the grid has a row for each one there is.
                if (editColour && mainEditor && sender != this)
                    layoutSliders();
                showName();
                invalidate();
            }
            break;
        case AM_ColourViewMsg::kColourAnswer:
            if (argument == AM_Msg::kAnswerBack)
                receiveColourAnswer(dynamic_cast<AM_Colour*>(sender));
            break;
        case AM_ColourViewMsg::kSelectColour:
            receiveSelect(sender, static_cast<int32_t>(argument), static_cast<AM_Colour*>(pointer));
            break;
        case AM_ViewMsg::kTextInputDone:
            if (pointer == renameBuffer)
                finishColourRename(argument);
            break;
        case AM_ViewMsg::kGoingAway:
            if (sender && sender == requester)
                requester = nullptr;
            break;
        default:
            break;
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

void AM_View_ColourView::receiveSelect(AM_Object* sender, int32_t value, AM_Colour* colour)
{
    if (value >= 0)
    {
        requester = sender;
        requesterValue = value;
        AM_STD::log("%s AM_Message_ColourViewSelectColour for %s colour %d", getName(),
                    sender ? sender->getName() : "", value);
    }
    else if (!listensToRed() && !mainEditor)
        return;
    if (!colour)
    {
        if (value == 1)
        {
            editColour = nullptr;
            showName();
            invalidate();
        }
        return;
    }
    if (!colour->isSavedToScript() && listensToRed() && mainEditor)
        return;
    editColour = colour;
    // The hue, saturation and value fields edit the working fields, which
    // only a conversion fills.
    updateHsv();
    showName();
    validateColourChange();
    invalidate();
}

bool AM_View_ColourView::inSkin(const AM_Colour* colour) const
{
    AM_ViewMan* viewMan = getViewMan();
    return colour && viewMan && viewMan->findColour(colour->getName()) == colour;
}

void AM_View_ColourView::forgetColour()
{
    editColour = nullptr;
    // The grid's fields would go on editing the colour's components.
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    if (mainEditor && root)
        for (int32_t row = 0; row < kSliderRows; ++row)
            unbindRow(root, row);
}

void AM_View_ColourView::markSkinChanged()
{
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->setUnsavedEdits(true);
}

// ----------------------------------------------------------------- rename

void AM_View_ColourView::startColourRename()
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !editColour)
        return;
    // The dialog writes into a buffer of the name's size, at most one byte
    // less than the buffer and cut at a character boundary; the colour takes
    // the name when the input is confirmed.
    AM_STD::sprintv(renameBuffer, "%s", editColour->getName());
    renameTarget = editColour;
    viewMan->beginTextInput(this, kNameBytes, renameBuffer, renameBuffer, false);
}

void AM_View_ColourView::finishColourRename(uint32_t aborted)
{
    AM_Colour* target = renameTarget;
    renameTarget = nullptr;
    renameBuffer[kNameBytes - 1] = 0;
    if (aborted != 0 || !target)
        return;
    if (renameBuffer[0] == 0)
    {
        AM_STD::log("ColourView: empty name, %s keeps its name", target->getName());
        return;
    }
    // The skin lines find colours by name: a second colour of a name would
    // merge with the first when the skin is read back.
    AM_ViewMan* viewMan = getViewMan();
    const AM_Colour* named = viewMan ? viewMan->findColour(renameBuffer) : nullptr;
    if (named && named != target)
    {
        AM_STD::log("ColourView: a colour named %s exists, %s keeps its name", renameBuffer,
                    target->getName());
        return;
    }
    if (std::strcmp(target->getName(), renameBuffer) != 0)
        markSkinChanged();
    // A step of the skin editor's history, as the edits of its fields are.
    if (viewMan)
        viewMan->beginUndo(new AM_Colour_Undo(target, viewMan, "rename colour"));
    target->setName(renameBuffer);
    if (viewMan)
        viewMan->endUndo();
    if (target == editColour)
    {
        showName();
        publishInfo();
    }
    // The other views of the colour show the new name too.
    sendMessage(0, AM_ViewMsg::kColourChanged, 0, target);
    invalidate();
}

// ---------------------------------------------------------- script lines

void AM_View_ColourView::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    if (editColour)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='editColour' id='0' value='%s'",
                              name.c_str(), AM_STD::quotableText(editColour->getName()).c_str());
    if (mainEditor)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='MainEditor' id='0' value='YES'",
                              name.c_str());
}

void AM_View_ColourView::setProperty(const char* name, int32_t id, const char* value)
{
    AM_ViewControl::setProperty(name, id, value);
    if (!name)
        return;
    if (std::strcmp(name, "editColour") == 0)
    {
        AM_ViewMan* viewMan = getViewMan();
        if (viewMan && value)
            editColour = viewMan->findColour(value);
        showName();
    }
    else if (std::strcmp(name, "MainEditor") == 0)
        // The line's presence sets the flag; the writer writes it only when
        // set.
        mainEditor = 1;
}

void AM_View_ColourView::cloned(AM_ViewControl* copy)
{
    auto* view = dynamic_cast<AM_View_ColourView*>(copy);
    if (!view)
        return;
    view->editColour = editColour;
    view->hsv = hsv;
    view->mainEditor = mainEditor;
    view->showName();
}

// ---------------------------------------------------------------- drawing

void AM_View_ColourView::draw(AM_Context* context)
{
    if (!context)
        return;
    const AM_Rect r = {bounds.x + 1.0f, bounds.y + 1.0f, bounds.w - 2.0f, bounds.h - 2.0f};
    if (AM_Graphic* graphic = getGraphic(0))
        graphic->paintSimple(context, bounds, 1.0f);
    else
    {
        // A checker of four quarters that shows through transparent colours.
        const float halfW = r.w / 2.0f;
        const float halfH = r.h / 2.0f;
        context->setColour(kBlack);
        context->fillRect(r);
        context->setColour(kWhite);
        context->fillRect({r.x, r.y, halfW, halfH});
        context->fillRect({r.x + halfW, r.y + halfH, r.w - halfW, r.h - halfH});
    }
    if (AM_Colour* background = getColour(0))
    {
        context->setPaint(background);
        context->fillRect(r);
    }
    if (editColour)
    {
        context->setPaint(editColour);
        context->fillRect(r);
    }
}
