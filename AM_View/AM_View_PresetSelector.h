// The preset list of the browser ("PresetSelector"): the presets of the
// selected folder of one module's preset list as rows of names in one or
// more columns, with a favourite or junk icon before each name and the
// marked presets highlighted. It scrolls by its bar, the wheel and the
// thumb, loads a preset on a click or with the arrow keys, marks by Shift
// range and Alt toggle, and renames a preset through the view manager's
// text input. It keeps no copy of the items: every draw and hit test reads
// the list's current item vector. Its context menu, its drags (the files,
// or a zip archive of them) and the drops it takes act on a selection of
// presets (AM_View_PresetSelectorMenus.cpp, AM_View_PresetSelectorDrag.cpp).
//
// Thread: user interface, everything.
#pragma once

#include "AM_Files/AM_Clipboard.h"
#include "AM_Files/AM_DragDrop.h"
#include "AM_View/AM_Layout.h"
#include "AM_View/AM_ViewControl.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ModulePresetList;
class PresetListItem;

namespace AM_Menu
{
class Menu;
} // namespace AM_Menu

// What a linked preset saver takes from the list: the name of a preset
// loaded there.
class AM_PresetNameReceiver
{
public:
    virtual ~AM_PresetNameReceiver() = default;
    virtual void setPresetName(const std::string& name) = 0;
};

class AM_View_PresetSelector : public AM_ViewControl,
                               public AM_Layout::ResizeSetable,
                               public AM_Clipboard::Initiator,
                               public AM_DragDrop::Receiver,
                               public AM_Clipboard::Promiser
{
public:
    static constexpr const char* kTypeName = "PresetSelector";
    static constexpr float kRowHeight = 16.0f;
    // Pixels of the vertical layout kept for the scroll bar.
    static constexpr float kScrollBarSpace = 16.0f;
    // The shared rename buffer and the tag of the rename's text input.
    static constexpr uint32_t kRenameBytes = 64;
    static constexpr uintptr_t kRenameTag = 1;
    // Scroll types of "ScrollType".
    static constexpr int32_t kScrollVertical = 0;
    static constexpr int32_t kScrollHorizontal = 1;
    static constexpr int32_t kScrollAuto = 2;

    // Colour slots.
    enum Colour : int32_t
    {
        kBackground = 0,
        kText,
        kHiliteBack,
        kHiliteText,
        kScrollBorder,
        kScrollBar,
        kFavText,
        kFavHiliteText,
        kFavBack,
        kFavHiliteBack,
        kJunkText,
        kJunkHiliteText,
        kJunkBack,
        kJunkHiliteBack,
        kColourCount
    };
    // Graphic slots: the background, the junk icon, favourite icons 1 to 8.
    static constexpr int32_t kGraphicCount = 10;
    static constexpr int32_t kFavouriteIcons = 8;

    AM_View_PresetSelector(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_PresetSelector() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return kTypeName; }

    // ------------------------------------------------ the control face
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // Port 0 names the module whose list is shown; the list is created for
    // it when the provider has none.
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void draw(AM_Context* context) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    // Keys 28 to 31 (left, right, up, down).
    bool enterValueText(int32_t key, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void outputControl(std::string* out) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // A column count written into the table (an undo, the inspector) sets
    // the layout direction as setColumns does.
    void propertyChanged(const char* name) override;
    void cloned(AM_ViewControl* copy) override;
    // In the horizontal layout the list names "All"/"Scroll Horizontal"
    // ("standard" or "inverted"), which turns the wheel's direction.
    void collectPreferences(std::vector<const AM_PrefDefault*>& rows) override;

    // ------------------------------------------------------ the list
    // Looks the list up by the module name (without creating one).
    void attachList();
    ModulePresetList* getList() const { return presetList; }
    const std::string& getModuleName() const { return moduleName; }
    // A saver links itself: it names the module and takes loaded names.
    void linkSaver(AM_PresetNameReceiver* saver, const std::string& module);
    AM_PresetNameReceiver* getLinkedSaver() const { return linkedSaver; }
    // Scrolls so that the current preset's item (or the item of the file)
    // shows.
    void makeCurrentPresetVisible();
    void makeItemVisible(const boost::filesystem::path& file);
    // The item under the point (root coordinates), or null.
    PresetListItem* itemAt(const AM_Point& point);
    // Starts the rename of the item through the text input (the "Rename..."
    // entry of the list's context menu calls it).
    void startPresetRename(const PresetListItem& item);
    static char* renameBuffer();
    // The item whose context menu is open (drawn with a frame); the menu
    // sets it and clears it when it closes.
    void setContextItem(const PresetListItem* item);

    // ------------------------- the list's menu (AM_View_PresetSelectorMenus.cpp)
    // What the menu's entries may do, fixed when it opens.
    struct MenuRules
    {
        bool markable = false; // a ready database whose scan is idle, an item
        bool editable = false; // an item, and no database or a markable one
    };
    // The presets a menu opened over the item acts on: every marked path
    // that still names an item, in mark order, when the item is marked;
    // else the item alone; nothing without an item.
    std::vector<boost::filesystem::path> menuSelection(const PresetListItem* under);
    MenuRules menuRules(const PresetListItem* under) const;
    // Builds and shows the context menu at the point with the press's
    // modifiers (Control shows "Show in Browser" in place of "Show in
    // Explorer"); the item under the point is framed while it is open.
    void openListMenu(const AM_Point& point, uint32_t modifiers, PresetListItem* under);
    // Moves the presets' files to the trash; see the source for the rules.
    // Answers how many were moved.
    size_t recyclePresets(const std::vector<boost::filesystem::path>& paths);
    // Selects the current preset's file folder and brings it into view
    // (message 117 to the browser's views).
    void showCurrentPresetInBrowser();
    // Whether "Copy to User Folder" stands for "Duplicate" for these presets.
    bool copiesToUserFolder(const std::vector<boost::filesystem::path>& paths);
    // Reveals a file in the file manager; tests record it instead.
    using Revealer = std::function<bool(const boost::filesystem::path&)>;
    static void setRevealer(Revealer revealer);
    static bool reveal(const boost::filesystem::path& path);

    // ------------------ drags and drops (AM_View_PresetSelectorDrag.cpp)
    // The marked presets as one file item, or with Shift and Alt held at the
    // press one promised zip archive "Presets.zip".
    void collectItems(AM_Clipboard::Clipboard& contents) override;
    uint32_t allowedEffects() override { return kAllowedEffects; }
    // The files were moved by the drop target: the list forgets them.
    void itemsMoved(const AM_Clipboard::Paths& paths, bool droppedHere) override;
    // The list's module short name; empty without a list.
    std::string sourceType() const;
    AM_DragDrop::ReceiverResponse getDropAction(AM_DragDrop::Session& session) override;
    void dragLeft(AM_DragDrop::Session& session) override;
    bool performDrop(AM_DragDrop::Session& session) override;
    // Writes the zip archive of the marked presets into the folder; its
    // path, or nothing when it could not be made (the user is told why).
    AM_Clipboard::Paths createPromisedFiles(AM_Clipboard::Item& item,
                                            const boost::filesystem::path& folder) override;
    // The drag this control started ended with the result.
    void mouseDragDropFinished(int32_t result);
    // Writes the files at the top of a new archive. Entry names are the file
    // names, made unique with " 2", " 3", ... before the extension. False
    // when the archive could not be created, or when a file could not be
    // read or the archive not written out: then no archive is left, and a
    // file that could not be read is named in `failed` when given.
    static bool exportZip(const std::vector<boost::filesystem::path>& files,
                          const boost::filesystem::path& archive,
                          boost::filesystem::path* failed = nullptr);
    // The first free archive name in the folder ("Presets.zip", then
    // "Presets 1.zip", ...); nothing after 10,000 tries.
    static std::optional<boost::filesystem::path>
    freeArchivePath(const boost::filesystem::path& folder);
    // The clipboard type of the list's presets; std::runtime_error
    // "unsupported type" for lists of other kinds.
    static AM_Clipboard::Type clipboardType(const ModulePresetList& list);
    static constexpr uint32_t kAllowedEffects = 55;

    // ------------------------------------------------- state, for tests
    int32_t getColumns() const { return columns; }
    void setColumns(int32_t count);
    int32_t getScrollType() const { return scrollType; }
    int32_t getHorizontalLayout() const { return horizontalLayout; }
    int32_t getFirstShown() const { return firstShown; }
    void setFirstShown(int32_t first) { firstShown = first; }
    int32_t getRowCount() const { return rowCount; }
    int32_t getRowsPerColumn() const { return rowsPerColumn; }
    const AM_Rect& getScrollBarRect() const { return scrollBarRect; }
    const AM_Rect& getThumbRect() const { return thumbRect; }
    float getScrollStep() const { return scrollStep; }
    float getLabelTextSize() const { return labelTextSize; }
    uint32_t getDragFlags() const { return dragFlags; }
    const boost::filesystem::path& getPressedPath() const { return pressedPath; }
    const boost::filesystem::path& getContextPath() const { return contextPath; }

private:
    // The list's marks in path order, so that a draw looks each shown item
    // up among thousands of marks in a few comparisons. It sorts again only
    // when the marks are not the ones it sorted last: sorting every mark on
    // every frame made each wheel step over a folder of thousands of marked
    // presets cost as much as the sort.
    class MarkOrder
    {
    public:
        // Takes the marks, sorting them when they differ from the last ones.
        void follow(const std::vector<boost::filesystem::path>& marks);
        bool contains(const PresetListItem& item) const;

    private:
        std::vector<boost::filesystem::path> seen; // the marks as last taken
        std::vector<size_t> order;                 // indices of seen in path order
    };

    // Whether a database of the list, if any, lets the list act (states 2, 3
    // and 6).
    bool databaseUsable() const;
    bool databaseReady() const;
    void updateLayoutDirection();
    void computeRowsPerColumn();
    int32_t itemCount() const;
    void sendMarksChanged();
    void passNameToSaver(const std::string& name);
    // Drawing (AM_View_PresetSelectorDraw.cpp).
    void drawVertical(AM_Context* context);
    void drawHorizontal(AM_Context* context);
    void drawCell(AM_Context* context, int32_t column, int32_t row, const PresetListItem& item,
                  bool marked);
    void drawItem(AM_Context* context, const AM_Rect& cell, const PresetListItem& item,
                  bool marked);
    void clampAfterRelist();
    // Input (AM_View_PresetSelectorInput.cpp).
    bool pressScrollBar(const AM_Point& point);
    void markRange(PresetListItem& pressed);
    // The end of a rename's text input; cancelled, the preset keeps its name.
    void finishRename(bool cancelled);
    // Menus (AM_View_PresetSelectorMenus.cpp).
    void addMarkEntries(AM_Menu::Menu& menu, const PresetListItem* under,
                        const std::vector<boost::filesystem::path>& chosen, bool markable);
    void addSelectEntries(AM_Menu::Menu& menu);
    void addFileEntries(AM_Menu::Menu& menu, const PresetListItem* under,
                        const std::vector<boost::filesystem::path>& chosen, const MenuRules& rules);
    std::vector<PresetListItem*> resolve(const std::vector<boost::filesystem::path>& paths);
    // Drags (AM_View_PresetSelectorDrag.cpp): whether the item is shown.
    bool isItemShown(int32_t index) const;
    bool beginListDrag();

    ModulePresetList* presetList = nullptr;
    std::string labelText;
    int32_t labelTextAlignment = 0;
    int32_t labelTextVAlignment = 1;
    float labelTextSize = 11.0f;
    float labelTextVOffset = -2.0f;
    int32_t thumbDragState = -1;
    float dragStartX = 0.0f;
    float dragStartY = 0.0f;
    AM_Rect scrollBarRect{0, 0, 0, 0};
    AM_Rect thumbRect{0, 0, 0, 0};
    float scrollStep = 0.0f;
    int32_t scrollType = kScrollVertical;
    int32_t horizontalLayout = 0;
    int32_t firstShown = 0;
    int32_t columns = 1;
    int32_t rowCount = 0;
    int32_t rowsPerColumn = 0;
    std::string moduleName = "Presets";
    AM_PresetNameReceiver* linkedSaver = nullptr;
    // The item under the last press and the item of the open context menu,
    // kept by path: the list may be relisted while a text input or a menu is
    // open, so items are looked up again when they are needed.
    boost::filesystem::path pressedPath;
    boost::filesystem::path contextPath;
    // The item of a running rename.
    boost::filesystem::path renamePath;
    int32_t lastAncestorVisibility = -1;
    float rowHeight = kRowHeight;
    uint32_t dragFlags = 0;
    MarkOrder markOrder;
};
