// The palette: its clients, the layout of the first client's items, clicks,
// the skin-editor menu of clients, the script lines and the drawing.
#include "AM_View/Controls/AM_View_Palette.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"

#include <cstring>

namespace
{

// The order is the slot order: getColour and getGraphic are called with positions in these tables,
// so the enum below and the counts 4 and 3 in the constructor must change with them.
const AM_SlotName kPaletteColours[] = {"Background", "Border", "Highlite", "Text"};
const AM_SlotName kPaletteGraphics[] = {"PaletteBackground", "PaletteMin", "PaletteMax"};
enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kHighlite = 2,
    kText = 3,
};
constexpr float kItemFontSize = 8.0f;

// Compares what the drawing and the clicks depend on. shown is left out because only shown items
// are stored, and reference because the palette doesn't use it; a change in reference alone is
// still copied, but causes no redraw.
bool sameItem(const AM_View_PaletteItem& a, const AM_View_PaletteItem& b)
{
    return a.identifier == b.identifier && a.state == b.state && a.kind == b.kind &&
           std::strncmp(a.name, b.name, sizeof a.name) == 0;
}

} // namespace

// The derived control is already destroyed when this runs, so setClient and whatever it calls must
// not use the client's pure virtual methods here.
iPaletteClient::~iPaletteClient()
{
    if (palette)
        palette->setClient(this, false);
}

AM_View_Palette::AM_View_Palette(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Palette", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 4, kPaletteColours, 3, kPaletteGraphics,
                            false);
}

// Clients may outlive the palette, and their destructor calls through their palette pointer, so
// the links must be cut while the palette still exists.
AM_View_Palette::~AM_View_Palette()
{
    clients.detachAll();
}

AM_ViewControl* AM_View_Palette::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Palette(viewMan, rect);
}

void AM_View_Palette::setClient(iPaletteClient* client, bool on)
{
    if (!client)
        return;
    // Detaching first keeps a client from holding two slots when it is attached again, and makes
    // the call with on false a plain removal.
    clients.detach(client);
    // A ninth client finds no slot and is left out silently.
    if (on)
        clients.attach(client, &AM_View_Palette::setClient);
}

// ------------------------------------------------------------ layout, input

void AM_View_Palette::layoutItems()
{
    iPaletteClient* client = clients.first();
    const AM_View_PaletteItem* list = client ? client->getPaletteItems() : nullptr;
    if (!list)
    {
        // The client went (or has no list): its items must not stay drawn.
        if (itemCount != 0)
            invalidate();
        itemCount = 0;
        return;
    }
    // The strip's width (vertical) or height is the side of every square: a vertical palette 30
    // wide places its items at 0, 30 and 60 below its top.
    const float size = vertical ? bounds.w : bounds.h;
    AM_Rect place{bounds.x, bounds.y, size, size};
    bool changed = false;
    int32_t count = 0;
    // The index is checked before the entry is read, so a list without its end marker is read for
    // 1024 entries at most. Hidden entries count towards that limit but not towards the 16 places.
    for (int32_t k = 0; k < kMaxListEntries && list[k].identifier != 0 && count < kMaxItems; ++k)
    {
        if (!list[k].shown)
            continue;
        // The comparison has to come before the copy below overwrites the old item and its place.
        changed = changed || !sameItem(items[count], list[k]) || !(itemRects[count] == place);
        items[count] = list[k];
        itemRects[count] = place;
        ++count;
        (vertical ? place.y : place.x) += size;
    }
    // Catches items that dropped off the end: going from five items to three leaves the first
    // three equal, and only the count tells.
    changed = changed || count != itemCount;
    itemCount = count;
    // Redrawing on every pass would repaint the palette on every tick; only
    // a layout that changed needs it.
    if (changed)
        invalidate();
}

// Without a client the press is not taken; with one it is, even where it hits no item. The hit
// test uses the places of the last layout.
bool AM_View_Palette::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    iPaletteClient* client = clients.first();
    if (!client)
        return false;
    // The client is told the state the item should get: an item that is off (0) reports true. The
    // palette's own copy stays as it is, so the highlight changes only once the client's list
    // carries the new state and is laid out again.
    for (int32_t i = 0; i < itemCount; ++i)
        if (itemRects[i].contains(point) && (items[i].kind == 1 || items[i].kind == 2))
            client->paletteItemClicked(items[i].identifier, items[i].state == 0);
    return true;
}

// ------------------------------------------------------- menu and script

bool AM_View_Palette::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::title(*this, point, open))
        return false;
    // The base is passed false and the caller's open goes to finish, after the clients' submenu
    // has been added.
    AM_ViewControl::buildContextMenu(point, false);
    AM_ViewMan* viewMan = getViewMan();
    const int32_t menu = viewMan->addSubMenu(0, "Palette Clients", this, false);
    clients.fillMenu(*viewMan, menu, "Palette_MenuMaker visitied %d controls, found %d Palettes");
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_Palette::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                        int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry)
        return true;
    // Choosing a client toggles it: one that is attached here is detached, any other is attached.
    if (iPaletteClient* client = clients.chosen(menuContext, entry))
    {
        AM_View_EditMenu::changeLinks(
            *this, "Palette Clients",
            [this, client] { return clients.linksOf(client, &AM_View_Palette::setClient); },
            [this, client] { setClient(client, !isClient(client)); });
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

int32_t AM_View_Palette::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    // Appended after the base's entries, so d needs room for one more. The editor gets the address
    // of vertical itself; no setter runs, and a new direction takes effect at the next layout.
    d[n++] = {kYesNo, "Vertical", nullptr, &vertical, 0, 1, 1, 1};
    return n;
}

void AM_View_Palette::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    clients.writeLines(out, getName());
}

void AM_View_Palette::setProperty(const char* name, int32_t id, const char* text)
{
    // The client lines are tried first, and only a line that readLine does not take goes to the
    // base.
    if (!clients.readLine(getViewMan(), name, text, &AM_View_Palette::setClient,
                          "NULL -> iPaletteClient* client = "
                          "dynamic_cast<iPaletteClient*>( inClient );"))
        AM_ViewControl::setProperty(name, id, text);
}

// ------------------------------------------------------------------ draw

void AM_View_Palette::draw(AM_Context* context)
{
    if (!context)
        return;
    // Laying out on each draw brings in the client's current names and states, and drops the items
    // of a client that has gone before anything is painted.
    layoutItems();
    paintPlate(context, getGraphic(0), getColour(kBackground), getColour(kBorder), 1.0f);
    AM_Colour* highlite = getColour(kHighlite);
    AM_Colour* text = getColour(kText);
    for (int32_t i = 0; i < itemCount; ++i)
    {
        if (items[i].state && highlite)
        {
            context->setPaint(highlite);
            context->fillRect(itemRects[i]);
        }
        // Without a text colour the names are left out; there is no fallback colour, just as a
        // missing highlight colour leaves active items unmarked.
        if (text)
        {
            context->setPaint(text);
            context->setFontSize(kItemFontSize);
            context->drawText(items[i].name, itemRects[i], 1, 1);
        }
    }
}

// ------------------------------------------------------------ copies

void AM_View_Palette::cloned(AM_ViewControl* copy)
{
    AM_ViewControl::cloned(copy);
    auto* made = dynamic_cast<AM_View_Palette*>(copy);
    // Covers the controls that exist by now; a client copied after this palette arrives through
    // kControlCloned in receiveMessage.
    if (made)
        forEachControlOfEditor([made](AM_ViewControl* control)
                               { made->takeCopyOfClient(*control); });
}

void AM_View_Palette::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                     void* pointer)
{
    // The cast from void* is unchecked, so the sender must pass an AM_ViewControl pointer, not one
    // to another base of the control.
    if (message == AM_ViewMsg::kControlCloned && pointer)
        takeCopyOfClient(*static_cast<AM_ViewControl*>(pointer));
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

void AM_View_Palette::takeCopyOfClient(AM_ViewControl& made)
{
    // A palette that was not copied from another palette has no source here and takes nothing.
    if (const auto* source = dynamic_cast<const AM_View_Palette*>(getPrototype()))
        clients.takeCopy(source->clients, *this, made, &AM_View_Palette::setClient);
}
