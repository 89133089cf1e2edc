// The container of the preset browser ("PresetBrowser"): it finds its
// children by name (folder tree or tag filter, preset list and inspector in
// up to three columns, the path display, the search field, the database
// indicator and a row of buttons), wires them to itself and to the patch
// library's preset list ("Presets"), lays the columns out side by side on a
// 16-pixel row grid and keeps them in step with the library's messages. It
// owns the search: the search field's text and the tag filter's choice
// become an item of the database's search history, which the library shows
// as the selected folder. It keeps no preset data of its own: the list is
// looked up by name for every operation, so a rebuilt list is always found.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_StateButton.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_TagFilter.h"
#include "AM_View/Controls/AM_View_TextInput.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AM_View_Label;
class AM_View_PresetInspector;
class AM_View_PresetManager;
class AM_View_PresetSelector;
class ModulePresetList;

namespace AM_Layout
{
class Stack;
}

namespace AM_Presets
{
struct SearchItem;
}

// The browser's own message: show the search and take the adopted search
// as the browser's own from now on.
namespace AM_BrowserMessage
{
constexpr uint32_t kShowSearchUnadopted = 125;
} // namespace AM_BrowserMessage

class AM_View_PresetBrowser : public AM_ViewControl,
                              public AM_TagFilterDelegate,
                              public AM_TextInputDelegate,
                              public AM_View_MouseDelegate,
                              public AM_StateButton::ProgressSource
{
public:
    static constexpr const char* kTypeName = "PresetBrowser";
    static constexpr float kRowGrid = 16.0f;
    static constexpr int32_t kMaxColumns = 99;

    enum Colour : int32_t
    {
        kBackground = 0,
        kBorder,
        kScanOffBackground,
        kScanOffFrame,
        kScanOffText,
        kScanOffProgress,
        kScanOnBackground,
        kScanOnFrame,
        kScanOnText,
        kScanOnProgress,
        kColourCount
    };
    static constexpr int32_t kGraphicCount = 1;

    // The children, in lookup order; each null when the skin has no control
    // of that name and class.
    struct Children
    {
        AM_Layout::Stack* managerStack = nullptr;
        AM_Layout::Stack* selectorStack = nullptr;
        AM_Layout::Stack* inspectorStack = nullptr;
        AM_Layout::Stack* managerFrameStack = nullptr;
        AM_Layout::Stack* tagFilterFrameStack = nullptr;
        AM_Layout::Stack* displayRootStack = nullptr;
        AM_View_Button* directoryButton = nullptr;
        AM_View_Button* searchButton = nullptr;
        AM_View_Button* viewMenuButtonPS = nullptr;
        AM_View_Button* viewMenuButtonPI = nullptr;
        AM_View_PresetManager* presetManager = nullptr;
        AM_View_TagFilter* tagFilter = nullptr;
        AM_View_PresetSelector* presetSelector = nullptr;
        AM_View_PresetInspector* presetInspector = nullptr;
        AM_View_Button* showEmptyFoldersButton = nullptr;
        AM_View_Button* showJunkButton = nullptr;
        AM_View_Button* showTagInspectorButton = nullptr;
        AM_View_Button* restoreButton = nullptr;
        AM_View_Label* restoreLabel = nullptr;
        AM_View_Button* folderUpButton = nullptr;
        AM_View_Button* clearFolderButton = nullptr;
        AM_View_Label* displayPathLabel = nullptr;
        AM_View_TextInput* searchTextInput = nullptr;
        AM_StateButton::Control* databaseIndicator = nullptr;
    };

    // One column: its width units and its stack.
    struct Column
    {
        uint32_t units = 0;
        AM_Layout::Stack* stack = nullptr;
    };

    AM_View_PresetBrowser(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_PresetBrowser() override;
    AM_View_PresetBrowser(const AM_View_PresetBrowser&) = delete;
    AM_View_PresetBrowser& operator=(const AM_View_PresetBrowser&) = delete;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return kTypeName; }

    // ------------------------------------------------ the control face
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // A press on the path label: the path menu with the context button,
    // else the current folder becomes the selected one again.
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // The indicator is redrawn when its progress bar grew by a pixel.
    void timer() override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    // Places the columns when asked (and in the skin editor, after binding
    // the children again), then paints the background and the frame.
    void draw(AM_Context* context) override;
    // Becoming visible stores the preset snapshot, becoming hidden drops it.
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    // Keys no focused control takes come here: Escape while the browser
    // shows hides the pane that holds it (never the editor's root pane).
    bool receivesUnhandledKeys() const override { return true; }
    bool enterValueText(int32_t key, uint32_t modifiers) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // The colour of a colour slot and the graphic of a graphic slot; null
    // for an index out of range.
    virtual AM_Colour* slotColour(int32_t index) const;
    virtual AM_Graphic* slotGraphic(int32_t index) const;

    // ---------------------------------------------------- the delegates
    void tagFilterChanged(const std::vector<int64_t>& selectedTags,
                          const std::vector<int64_t>& selectedGroups) override;
    void textInputEnded(AM_View_TextInput* field, const char* text, bool aborted) override;
    // The view-menu buttons' presses open the view menu.
    bool handlePress(AM_ViewControl* control, const AM_Point& point, uint32_t modifiers,
                     bool& result) override;
    float getProgress(AM_StateButton::Control* control) override;

    // ------------------------------------------------------ operations
    // Finds the children, sets up their actions and delegates, and brings
    // every display up to date.
    void bindChildViews();
    void updateColumns();
    void updateViewMenuButtons();
    void updatePathDisplay();
    void updateShowJunkButton();
    void updateTagInspectorButton();
    void updateRestoreLabel();
    void refreshSearchField();
    // Sets the columns' stacks side by side inside the margins.
    void placeColumns();
    void showDirectory();
    void enterSearchMode();

    // The search (AM_View_PresetBrowserSearch.cpp).
    // The current folder's path followed by "*"; none at the root.
    std::optional<std::string> searchFolderScope() const;
    void createSearch(const std::string& text, const std::vector<int64_t>& tagIDs,
                      const std::vector<int64_t>& groupIDs,
                      const std::optional<std::string>& folderScope);
    void clearSearch();
    // Message 116: the selected folder's search becomes the current one.
    void adoptSelectedSearch(const char* moduleShortName);
    // Before the current search ends on a pick: a picked history entry
    // equal to it becomes current, so that the de-duplication keeps the pick.
    void keepPickedEqualEntry(const char* moduleShortName);
    // The saved search of that ID that the list's selected folder shows;
    // null when the folder shows another search or no saved one.
    std::shared_ptr<AM_Presets::SearchItem> shownSavedSearch(int64_t id) const;
    void searchTextEntered(AM_View_TextInput* field, const std::string& text, bool cancelled);

    // The menus (the path menu lists the deepest folder first, the root
    // last). Each answers the menu's result; false without the list.
    AM_Menu::Menu buildPathMenu();
    bool showPathMenu(const AM_Point& point, uint32_t modifiers);
    // Null without the list (the button then runs its own action).
    std::unique_ptr<AM_Menu::Menu> buildViewMenu();
    void showViewMenu(bool& handled, bool& result, AM_View_Button* button, const AM_Point& point,
                      uint32_t modifiers);
    // The database's scan progress: 0 without the list, 1 without a usable
    // database.
    float scanProgress() const;

    // The list of "Presets", looked up anew; null when there is none.
    ModulePresetList* presetList() const;
    // The list has a database whose state is 2, 3 or 6.
    bool databaseUsable() const;
    // A tree path written with "/" ("\Local\Pads" gives "/Local/Pads").
    static std::string pathText(const std::string& treePath);

    // ------------------------------------------------- state, for tests
    const Children& getChildren() const { return children; }
    const std::vector<Column>& getColumnList() const { return columnList; }
    const std::shared_ptr<AM_Presets::SearchItem>& getCurrentSearch() const
    {
        return currentSearch;
    }
    bool isSearchAdopted() const { return searchAdopted != 0; }
    int32_t getSearchNesting() const { return searchNesting; }
    bool isDirectoryShown() const { return directoryShown != 0; }
    bool isSearchShown() const { return searchShown != 0; }
    bool isLayoutDirty() const { return layoutDirty != 0; }
    float getLastProgressWidth() const { return lastProgressWidth; }
    int32_t getColumns() const { return columns; }
    void setColumns(int32_t count) { columns = count; }
    void setSpacing(float pixels) { spacing = pixels; }
    void setMargins(float horizontal, float vertical)
    {
        marginH = horizontal;
        marginV = vertical;
    }

private:
    template <typename T>
    T* findChild(const char* name, bool prefix);
    // The children by name and class, and their actions and delegates.
    void lookUpChildren();
    void wireChildren();
    void setupButtons();
    void setupIndicator();
    // The indicator's text and state, with the search field's entry.
    void showDatabaseState(const char* text, int32_t state, bool entryEnabled);
    void flagFirstColumn();
    void selectCurrentFolder();
    // The inspector column is shown: the list exists and the preference
    // ShowPresetInspector is on.
    bool inspectorShown() const;
    // The search's tags and groups written into the tag filter, applied.
    void showSearchInTagFilter(const AM_Presets::SearchItem& item);
    void openCategoryOf(const AM_Presets::SearchItem& item);
    // The filter's selection, or two empty lists without a filter or
    // outside search mode when onlyInSearchMode.
    void filterSelection(std::vector<int64_t>& tags, std::vector<int64_t>& groups,
                         bool onlyInSearchMode) const;

    int32_t columns = 1;
    float spacing = 0.0f;
    float marginH = 0.0f;
    float marginV = 0.0f;
    uint8_t directoryShown = 1;
    uint8_t searchShown = 0;
    Children children;
    uint8_t layoutDirty = 0;
    std::vector<Column> columnList;
    std::shared_ptr<AM_Presets::SearchItem> currentSearch;
    uint8_t searchAdopted = 0;
    int32_t searchNesting = 0;
    float rowGrid = kRowGrid;
    float lastProgressWidth = -1.0f;
    // The visibility the last showForLayer left.
    bool wasVisible = false;
    // Set while draw places the columns: nothing invalidates then.
    bool inDraw = false;
};
