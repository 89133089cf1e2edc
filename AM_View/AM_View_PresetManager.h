// The folder tree of the preset browser ("PresetManager"): the folders of
// one module's preset library as indented rows with expand triangles,
// icons and names. It keeps the selected folder visible, selects, expands
// and collapses folders, opens the folder menu (refresh, create, rename,
// open or show, delete, the expansion level, the folders' own commands,
// icons), takes the text-input results, accepts drops of presets and
// folders onto folders, scrolls, and polls the library on the timer.
//
// It holds only view state: rows are asked of the list on every draw and
// hit test, and folders are kept by tree path or directory across menus
// and text inputs and looked up again when the answer comes.
//
// Thread: user interface, everything.
#pragma once

#include "AM_Files/AM_Clipboard.h"
#include "AM_Files/AM_DragDrop.h"
#include "AM_View/AM_Layout.h"
#include "AM_View/AM_ViewControl.h"

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class ModulePresetList;
class PresetFolder;

class AM_View_PresetManager : public AM_ViewControl,
                              public AM_Layout::ResizeSetable,
                              public AM_Clipboard::Initiator,
                              public AM_DragDrop::Receiver,
                              public AM_Clipboard::Promiser
{
public:
    static constexpr const char* kTypeName = "PresetManager";
    static constexpr float kRowHeight = 16.0f;
    static constexpr float kStripWidth = 16.0f;
    static constexpr uint32_t kTextBytes = 64;
    // Text-input tags: create a folder, rename it, name the item a drop
    // makes.
    static constexpr uintptr_t kCreateTag = 2;
    static constexpr uintptr_t kRenameTag = 5;
    static constexpr uintptr_t kDropNameTag = 1000;
    // Menu codes (the command word is code << 16 | 5).
    enum MenuCode : int32_t
    {
        kRefresh = 1,
        kCreateNew = 2,
        kOpenInExplorer = 3,
        kDelete = 4,
        kRenameFolder = 5,
        kFolderCommand = 6,
        kShowFolderIcons = 8,
        kShowInExplorer = 9,
        kConsolidate = 10,
        kLevelFirst = 50,
        kLevelLast = 55,
    };
    enum Colour : int32_t
    {
        kBackground = 0,
        kText,
        kHiliteBack,
        kHiliteText,
        kScrollBorder,
        kScrollBar,
        kColourCount
    };
    // Pixels from the top or bottom edge within which a hovering drag
    // scrolls, and the time between two steps.
    static constexpr float kAutoScrollEdge = 5.28f;
    static constexpr double kAutoScrollSeconds = 0.1;

    struct FolderRow
    {
        int32_t level = -1;
        PresetFolder* folder = nullptr;
    };
    // Opens a directory in the file manager; the default runs "xdg-open"
    // with an argument vector (never through a shell).
    using DirectoryOpener = std::function<bool(const boost::filesystem::path&)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    AM_View_PresetManager(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_PresetManager() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return kTypeName; }

    // ------------------------------------------------ the control face
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    // Port 0 names the module's preset list; typed digits and '+' or '-'
    // do not step its preset parameter.
    bool keysEditFirstPort() const override { return false; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void draw(AM_Context* context) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    void outputControl(std::string* out) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    void cloned(AM_ViewControl* copy) override;

    // ------------------------------------------------------ drop target
    AM_DragDrop::ReceiverResponse getDropAction(AM_DragDrop::Session& session) override;
    void dragLeft(AM_DragDrop::Session& session) override;
    bool performDrop(AM_DragDrop::Session& session) override;

    // ----------------------------- drag source (AM_View_PresetManagerDrag.cpp)
    // The pressed folder's items, the last one with the row's position.
    void collectItems(AM_Clipboard::Clipboard& contents) override;
    uint32_t allowedEffects() override;
    // A drop moved the dragged folders away: the library forgets them.
    void itemsMoved(const AM_Clipboard::Paths& paths, bool droppedHere) override;
    AM_Clipboard::Paths createPromisedFiles(AM_Clipboard::Item& item,
                                            const boost::filesystem::path& folder) override;
    const std::string& getPressedPath() const { return pressedPath; }
    uint32_t getDragMode() const { return dragMode; }

    // ------------------------------------------------------- the tree
    virtual PresetFolder* folderAt(const AM_Point& point);
    virtual FolderRow rowAt(const AM_Point& point);
    // Builds and shows the folder menu (folder may be null).
    virtual void showContextMenu(const AM_Point& point, uint32_t modifiers, PresetFolder* folder);
    virtual void setLabelText(const char* text);
    virtual const char* getLabelText() override { return labelText; }
    virtual void setLabelTextSize(float size);
    virtual void setLabelTextAlignment(int32_t alignment);
    virtual void setLabelTextVAlignment(int32_t alignment);
    virtual void setLabelTextVOffset(float offset);

    // The list's rows: the current folder's subtree, then the other
    // top-level folders.
    std::vector<FolderRow> collectRows();
    void connectToList();
    // The module whose list connectToList attaches (a saver opening the
    // browser on its module sets it).
    void setModuleName(const std::string& name) { moduleName = name; }
    void revealSelection();
    // Whether menu edits may run: no database, or one in state 6 with its
    // scan idle.
    bool libraryIdle() const;
    static char* textBuffer();

    ModulePresetList* getList() const { return list; }
    void setDoubleClickNavigation(bool on) { doubleClickNavigation = on; }
    int32_t getFirstRow() const { return firstRow; }
    void setFirstRow(int32_t row) { firstRow = row; }
    int32_t getRowCount() const { return rowCount; }
    int32_t getVisibleRows() const { return visibleRows; }
    const AM_Rect& getThumbRect() const { return thumbRect; }
    float getRowIndent() const { return rowIndent; }
    float getTextDistance() const { return textDistance; }
    uint32_t getAutoScroll() const { return autoScroll; }
    bool isConnectPending() const { return connectPending; }
    const std::string& getPendingPath() const { return pendingPath; }
    // Test seams: the file manager and the clock.
    static void setDirectoryOpener(DirectoryOpener opener);
    void setClock(Clock source) { clock = std::move(source); }

private:
    bool databaseUsable() const;
    // True when a drag of the folder was prepared.
    bool clickRow(const AM_Point& point, uint32_t modifiers);
    void pressStrip(const AM_Point& point, uint32_t modifiers);
    void drawScrollBar(AM_Context* context, float xOffset);
    void drawRow(AM_Context* context, const FolderRow& row, const AM_Rect& rect,
                 PresetFolder* selected, bool& outdated);
    void addMenuItems(PresetFolder* folder, bool ctrl);
    void runFolderCommand(int32_t code, PresetFolder* folder, const AM_MenuEntry& entry);
    void textInputEnded(uintptr_t tag, bool cancelled);
    void beginInput(uintptr_t tag);
    PresetFolder* folderByTreePath(const std::string& treePath) const;
    std::chrono::steady_clock::time_point now() const;

    ModulePresetList* list = nullptr;
    bool connectPending = false;
    char labelText[64] = {};
    int32_t labelTextAlignment = 0;
    int32_t labelTextVAlignment = 1;
    float labelTextSize = 11.0f;
    float labelTextVOffset = -2.0f;
    int32_t rowCount = 0;
    int32_t firstRow = 0;
    int32_t visibleRows = 0;
    uint32_t scrollDragState = 0;
    float scrollDragY = 0.0f;
    AM_Rect thumbRect{0, 0, 0, 0};
    float thumbStep = 0.0f;
    std::string moduleName;
    bool doubleClickNavigation = false;
    // The folder a pending text input refers to: a directory for "Create
    // New...", a tree path for "Rename ..." and for the name after a drop.
    std::string pendingPath;
    PresetFolder* dropTarget = nullptr;
    // The folder of the last press on a name, and of the open menu, by tree
    // path: the tree may be rebuilt meanwhile.
    std::string pressedPath;
    std::string menuPath;
    bool mouseMoved = false;
    float rowIndent = 16.0f;
    float textDistance = 12.0f;
    std::chrono::steady_clock::time_point timeStamp{};
    uint32_t autoScroll = 0;
    uint32_t dragMode = 0;
    std::string pendingCommand;
    Clock clock;
    int32_t lastVisibility = -1;
};
