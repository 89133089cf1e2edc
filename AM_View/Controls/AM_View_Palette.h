// The palette of the skin ("Palette"): a strip of small toggle items that
// belongs to other controls. A control that wants a tool palette implements
// iPaletteClient and is attached in the skin script (a "client" PROPERTY
// line) or from the palette's skin-editor menu; the palette shows the items
// of its first client as a column or a row of squares and reports clicks.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_ClientSlots.h"

#include <cstdint>

class AM_View_Palette;

// One item of a client's palette list; a list ends with identifier 0.
struct AM_View_PaletteItem
{
    uint32_t identifier = 0;
    char name[64] = {};
    uint8_t shown = 0; // only shown items take a place
    uint8_t state = 0; // on/off, drawn highlighted when on
    int32_t kind = 0;  // kinds 1 and 2 react to clicks
    void* reference = nullptr;
};

// Mixed into a control that a palette serves.
class iPaletteClient
{
public:
    // Detaches the client from its palette.
    virtual ~iPaletteClient();
    // The client's items, ended by one whose identifier is 0.
    virtual const AM_View_PaletteItem* getPaletteItems() = 0;
    // An item was clicked; state is its new on/off state.
    virtual void paletteItemClicked(uint32_t identifier, bool state) = 0;

    // The palette the client is attached to, or null.
    AM_View_Palette* palette = nullptr;
};

class AM_View_Palette : public AM_ViewControl
{
public:
    static constexpr int32_t kMaxItems = 16;
    // A client list longer than this is taken as unterminated and cut.
    static constexpr int32_t kMaxListEntries = 1024;

    AM_View_Palette(AM_ViewMan* viewMan, const AM_Rect& rect);
    // Tells every attached client that the palette goes.
    ~AM_View_Palette() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Palette"; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    // The skin editor's menu with the "Palette Clients" submenu.
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void outputProperties(std::string* out) override;
    // "client" attaches the named control when it already exists; the rest
    // to the base.
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // The skin editor's copy takes the copies of the clients copied
    // together with it, made before it or later (kControlCloned).
    void cloned(AM_ViewControl* copy) override;
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;

    // Detaches the client from every slot, then with on attaches it to the
    // first free slot (none: nothing), taking it from another palette first.
    virtual void setClient(iPaletteClient* client, bool on);
    virtual bool isClient(const iPaletteClient* client) const { return clients.has(client); }
    // Copies the shown items of the first client and places them as
    // squares; the palette is redrawn only when that changed anything.
    virtual void layoutItems();

    iPaletteClient* getClient(int32_t slot) const { return clients[slot]; }
    int32_t getItemCount() const { return itemCount; }
    const AM_View_PaletteItem& getItem(int32_t i) const { return items[i]; }
    const AM_Rect& getItemRect(int32_t i) const { return itemRects[i]; }
    void setVertical(bool on) { vertical = on ? 1 : 0; }

private:
    // Takes made as a client when it is the copy of a client of this copy's
    // original copied together with this copy.
    void takeCopyOfClient(AM_ViewControl& made);
    uint8_t vertical = 1;
    AM_View_ClientSlots<iPaletteClient, AM_View_Palette> clients{this, &iPaletteClient::palette,
                                                                 "Palette"};
    AM_View_PaletteItem items[kMaxItems] = {};
    AM_Rect itemRects[kMaxItems] = {};
    int32_t itemCount = 0;
};
