// The preset box of a module or of the whole patch ("PresetSaver"): it shows
// the current preset's name and is the way into the module's presets. A
// click opens the preset browser on the module; its menu saves the module's
// settings, copies and pastes them between modules of one type, loads one
// of the module's presets and reveals its file. The patch saver (no port 0)
// opens the "Save Preset" dialog on a click, and its menu chooses the save
// format and shows or hides the tag pane. A preset or tune file dropped on
// it is loaded.
//
// Thread: user interface, everything.
#pragma once

#include "AM_Files/AM_DragDrop.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "presets/library/PresetListItem.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

class ModulePresetList;
class PresetFolder;

class AM_View_PresetSaver : public AM_ViewControl,
                            public AM_DragDrop::Receiver,
                            public AM_PresetNameReceiver
{
public:
    static constexpr const char* kTypeName = "PresetSaver";
    // Saver modes, the list modes they serve.
    static constexpr int32_t kModePatch = 0;
    static constexpr int32_t kModeModule = 2;
    static constexpr int32_t kModeTuning = 4;
    // The long name of the text parameter that makes a saver the tuning
    // saver (the tuning's name; the table is the parameter after it).
    static constexpr const char* kTuningName = "Tuning";
    // Menu codes; the command word is (code << 16) | 5.
    enum MenuCode : int32_t
    {
        kSaveSettings = 1,
        kShowInExplorer = 2,
        kLoadPreset = 3,
        kCopy = 4,
        kPaste = 5,
        kTagPatch = 6,
        kCloseTags = 7,
        kFirstFormat = 20,
    };
    // The low word of the edit menu's pane entries.
    static constexpr int32_t kPaneCommand = 16;
    enum Colour : int32_t
    {
        kBackground = 0,
        kBorder,
        kText,
        kBackgroundHilite,
        kTextHilite,
        kColourCount
    };
    // The names of the controls the saver finds below the root view.
    static constexpr const char* kFolderTreeName = "_PresetFolders";
    static constexpr const char* kPresetListName = "_ModulePresets";
    static constexpr const char* kTypeLabelName = "_PresetType";
    static constexpr const char* kTagPaneName = "TagPane";

    // What a copy took, shared by every saver of the process.
    struct CopiedSettings
    {
        std::string moduleType; // getModuleLongName of the source module
        std::string presetName;
        std::vector<uint8_t> state; // a tuning saver's: the tuning table's bytes
    };

    AM_View_PresetSaver(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_PresetSaver() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return kTypeName; }

    // ------------------------------------------------ the control face
    // Port 0 makes a module saver (or a tuning saver for "Tuning") and
    // creates the module's list.
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    // Port 0 names the list it saves into; typed digits and '+' or '-' do
    // not step that parameter.
    bool keysEditFirstPort() const override { return false; }
    void setParameterValue(int32_t i, const void* value) override;
    void draw(AM_Context* context) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // A copy takes the pane this saver shows.
    void cloned(AM_ViewControl* copy) override;
    // Lets go of the shown pane when it goes.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;

    // ------------------------------------------------------ the saver
    // 0 the patch saver, 2 a module saver, 4 a tuning saver.
    virtual int32_t getSaverMode();
    virtual void copy();
    virtual bool canPaste();
    virtual void paste();
    // Gives the port-0 parameter the name (cut to its maximum - 1) as a user
    // change; false without port 0.
    bool setPresetNameValue(const std::string& text);
    // The preset list linked to this saver shows a loaded preset's name.
    void setPresetName(const std::string& name) override { setPresetNameValue(name); }
    // The module list the saver serves, or null.
    ModulePresetList* findList();
    // The settings the last copy took; null before the first copy.
    static const CopiedSettings* copiedSettings();

    // ------------------------------------------------------ drop target
    AM_DragDrop::ReceiverResponse getDropAction(AM_DragDrop::Session& session) override;
    bool performDrop(AM_DragDrop::Session& session) override;

    const std::string& getModuleName() const { return moduleName; }
    const std::string& getModuleShortName() const { return moduleShortName; }
    const std::string& getPresetName() const { return presetName; }
    AM_ViewControl* getClientPane() const { return clientPane; }
    void setClientPane(AM_ViewControl* pane) { clientPane = pane; }

private:
    // Menus and presses (AM_View_PresetSaverMenus.cpp).
    void openBrowser(const std::string& name);
    void showModuleMenu(const AM_Point& point);
    // False when the format parameter does not exist.
    bool showFormatMenu(const AM_Point& point);
    // The save format parameter ("PCore" "PForm"), bound to port 1 on first
    // use, which hands its value to the provider as the save format; null
    // when the engine has none.
    const ParamInfo* formatParameter();
    void pressPatchSaver(uint32_t modifiers);
    void saveModuleSettings();
    void showInExplorer();
    void loadListedPreset(uint64_t index);
    // Adds an entry per item to a menu of the module menu.
    void addMenuPresets(int32_t menu, const PresetListItems& items);
    // The tuning list's folder of the tuning files, or null.
    static PresetFolder* tuningFolder(ModulePresetList& list);
    // Whether the folder (itself, when asked) or a folder below it lists a
    // tuning file.
    static bool holdsTunings(PresetFolder& folder, bool itself);
    // A submenu per folder below folder that holds tunings, with its files
    // and its own folders' submenus.
    void addTuningFolders(PresetFolder& folder, int32_t menu = 0);
    void chooseFormat(int32_t k, uint64_t value);
    void showTagPane(bool show);
    AM_ViewControl* findNamed(const char* name) const;
    // The item of the drop the saver takes, or null; exactly one path.
    AM_Clipboard::Item* findDroppedFile(AM_DragDrop::Session& session, ModulePresetList& list,
                                        AM_Clipboard::Type& type);
    // The name text of port 0 (the parameter's current text).
    std::string portName() const;
    // Locks or unlocks the circuit's TuningMode as a tuning saver's table is
    // locked now: a locked table that the next patch switches off would no
    // longer sound.
    void followTuningLock();
    // Opens the step of a file loaded through the saver and answers its
    // record: the whole state (the list records the load into it too), and
    // for a tuning saver the tuning's table and name by themselves, which
    // a locked tuning keeps through a state given back.
    AM_UndoObject* beginLoadUndo(AM_ViewMan& viewMan);
    // A tuning saver's tuning table (the parameter its list loads files
    // into), or null.
    const ParamInfo* tuningTable();

    AM_ViewControl* clientPane = nullptr;
    std::string moduleName = "Presets";
    std::string moduleShortName;
    std::string presetName = ".!.";
    uint32_t textAlignment = 1;
    uint32_t textVAlignment = 1;
    float textSize = 9.0f;
    float textVOffset = -2.0f;
    uint8_t openBrowserOption = 1;
    uint8_t canCopyPaste = 1;
    uint8_t canSave = 1;
    // A preset the module menu lists: its file and its entry's name.
    struct MenuPreset
    {
        boost::filesystem::path path;
        std::string name;
    };
    // The presets the module menu lists, by their entries' data.
    std::vector<MenuPreset> menuPresets;
    // A tuning saver's "MTunS" of the tuning's module, or null.
    ParamInfo* tuningMode = nullptr;
};
