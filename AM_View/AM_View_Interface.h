// The editor-side parameter provider: the editor's one view of the engine's
// parameters and modules. Control ports connect to parameters through it
// (at most eight ports per parameter), edits leave through view_setParameter
// and host or engine changes arrive through extern_setParameter, which pushes
// them into every connected port. It also answers the controls' questions
// about parameters, modules and value texts, so that no control touches the
// audio manager.
//
// The class does not know where the values live: format subclasses fill in
// the descriptors, the module records and the value access. With an engine
// face given, the descriptor lookups and counts go to it.
//
// Thread: user interface, every operation.
#pragma once

#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ModMatrix.h"
#include "AM_View/AM_ViewPort.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "ObjectLibrary/AM_IParameterProvider.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AM_AudioMan;
class AM_ViewMan;
class AM_View_PresetLibraryLink;
class AM_View_PresetList;
class ModulePresetList;
struct ProcessDescription;

// A preset list that the save-preset dialog saves into.
class AM_PresetListTarget
{
public:
    virtual ~AM_PresetListTarget() = default;
    // Saves the current sound under the name; false when it was refused.
    virtual bool savePreset(const char* presetName) = 0;
    // Another instance may have changed the preset database: refresh.
    virtual void checkExternalDatabaseChanges() {}

    // What the info display asks of the list. A list without a library
    // behind it has no presets and no folders, and loads nothing.
    struct PresetEntry
    {
        std::string name;
        std::string path; // the full path of the preset file
        bool current = false;
    };
    // The presets of the current folder, in list order.
    virtual std::vector<PresetEntry> getCurrentFolderPresets() { return {}; }
    // Loads the listed preset at the path with an undo record; false when
    // the list holds none there.
    virtual bool loadPresetAtPath(const std::string& path)
    {
        (void)path;
        return false;
    }
    // Loads a preset file with an undo record; false when it cannot.
    virtual bool loadPresetFile(const std::string& path)
    {
        (void)path;
        return false;
    }
    // The folder whose presets are listed; empty when there is none.
    virtual std::string getCurrentFolderPath() { return {}; }
    // The selected folder's directory when it is a file folder whose
    // directory exists; empty otherwise.
    virtual std::string getSelectedFileFolderPath() { return {}; }
    // Notes the selected and the current folder (restoreFolders makes them
    // selected and current again); an opaque token for the list.
    virtual std::string noteFolders() { return {}; }
    // Selects and makes current again what noteFolders noted, and sends the
    // current folder to the audio side; answers the selected folder's path.
    virtual std::string restoreFolders(const std::string& noted)
    {
        (void)noted;
        return {};
    }
    virtual void clearMultiSelection() {}
    // Whether dragged preset files belong to this product and module; the
    // library reports a refusal itself.
    virtual bool checkPresetDrop(const std::vector<std::string>& paths)
    {
        (void)paths;
        return false;
    }
    // Copies the files into the selected file folder; answers the paths
    // they got there (empty when nothing was copied).
    virtual std::vector<std::string> copyToSelectedFolder(const std::vector<std::string>& paths)
    {
        (void)paths;
        return {};
    }
    // The browser's switches of the four-character commands: each inverts
    // its option and shows the selected folder again; the empty-folders
    // switch also tells the views that the folders changed.
    virtual void toggleShowJunk() {}
    virtual void toggleShowEmptyFolders() {}
    virtual void toggleTagInspector() {}
};

class AM_View_Interface : public AM_IParameterProvider
{
public:
    static constexpr int32_t kConnectionsPerParameter = 8;
    // Module record flag: the module is active.
    static constexpr uint32_t kModuleActive = 0x100;
    // The longest addressee list and subject an InterCom message may carry.
    static constexpr size_t kInterComNameChars = 32;
    // The longest whole message text "\@...\#...\+..." the editor sends:
    // the text and its zero fill the engine's "iMSG" block (one byte less
    // than a ring slot). A longer body is cut so that the message fits.
    static constexpr size_t kInterComMessageChars = AM_InterComObject::kMessageSize - 2;
    // The first source-usage update reports every source.
    static constexpr uint32_t kUsageMaskUnknown = 0x8FFFFFFF;
    // Sources per usage word ("ModU1" holds 1 to 23, "ModU2" 24 to 46).
    static constexpr int32_t kSourcesPerUsageWord = 23;

    // A module as the editor sees it: the engine's directory entry and the
    // editor's flags.
    struct ModuleRecord
    {
        AM_ModuleInfo info = {};
        uint32_t flags = 0;
    };

    // engine: the audio manager's provider face, or null. Logs
    // "CONNECTIONS_PER_PARAMETER: %d".
    explicit AM_View_Interface(AM_IParameterProvider* engine = nullptr);
    ~AM_View_Interface() override;

    // ------------------------------------------------- provider face
    ParamInfo* getParamInfo(int32_t index, bool published) override;
    // Without an engine logs "AM_View_Interface::getNumParameters()
    // failed...\n" and answers 0.
    int32_t getNumParameters(bool published) override;
    int32_t getNumAllParameters() override { return getNumParameters(false); }
    int32_t getNumModules() override;
    // The record whose names (any of them) equal name; null otherwise.
    const AM_ModuleInfo* getModuleInfoByName(const char* name) override;
    // The record whose module index equals the argument; null otherwise.
    const AM_ModuleInfo* getModuleInfo(int32_t moduleIndex) override;
    bool hasBypassParameter() override { return false; }
    // The float at getValuePointer, 0 when there is none; published is not
    // translated.
    float getParameterValue(int32_t index, bool published) override;
    void setParameterValue(int32_t index, float value, bool published) override;

    // ----------------------------------------------------- InterCom
    // Sends "\@addressees\#subject\+body" to the engine as the text of
    // "iCom":"iMSG". An addressee list or a subject longer than 32
    // characters is refused with its log line; a missing parameter logs
    // "CAN'T FIND iCom:iMSG". A body that would make the text longer than
    // kInterComMessageChars is cut to fit, with a log line.
    virtual void sendInterComMessage(const char* addressees, const char* subject, const char* body);
    // The parts of the InterCom message being dispatched, else null.
    virtual const char* getComBody() { return currentBody; }
    virtual const char* getComSubject() { return currentSubject; }
    // Thread: user interface, from the view manager's tick. Takes the
    // engine's messages for the editor and hands those addressed to
    // "ViewMan" to the view manager's receiveCom; nothing here, where there
    // is no engine.
    virtual void pollInterCom() {}
    // Hands one message of a poll to its addressees: kind names add their
    // bits to a mask (to the view manager's receiveCom when "ViewMan" is
    // among them, else object message 8 to the objects of those kinds);
    // other names are controls under the root pane, which get receiveCom. The
    // parts are the current message meanwhile.
    void dispatchInterComMessage(const AM_InterComMessage& message);

    // ------------------------------------------------------ the editor
    virtual void sizeEditor(int32_t widthPx, int32_t heightPx);
    // Prints "WTF 2?!?\n"; a format may deregister here.
    virtual void detach();
    // Once, when the view manager attaches: the connection table (eight
    // empty entries per parameter), the first parameter of each module, the
    // meta parameters and their target columns, and the "PCore" parameters
    // ModU1, ModU2, LED, PAGE and PagesOn.
    virtual void attachViewMan(AM_ViewMan* manager);
    AM_ViewMan* getViewMan() const { return viewMan; }
    // The audio manager in this process; null here.
    virtual AM_AudioMan* getAudioMan() { return nullptr; }
    // The view manager goes away: the preset lists, which use it, go first.
    virtual void viewManGoing();
    // Whether the editor is connected to its engine: while a view manager
    // is attached.
    virtual bool isConnected() { return viewMan != nullptr; }
    // Loads the next (or previous) preset of the named preset list, across
    // its folders and round; false when there is no such list.
    virtual bool selectAdjacentPreset(const char* listName, bool forward);
    // Brings the modules' active flags in line with the modulation sources
    // in use ("PCore" ModU1 and ModU2, one bit per source), and tells the
    // controls of every source that came into or went out of use (message
    // 35 with the source name); with force, of every source.
    virtual void updateModSourceUsage(bool force);
    // The source table of the selector: its count is the truncated maximum
    // + 1, its names the selector's value texts.
    virtual void createModulatorList(const ParamInfo* selector);
    int32_t getModSourceCount() const { return modSourceCount; }

    // ------------------------------------------------- meta parameters
    // The long name of the next meta parameter (type 2) after the cycle
    // position, wrapping; "NoMeta" when there is none.
    virtual const char* getNextMetaName();
    // The target of the meta parameter's column (both 0-based), -1 when the
    // column does not exist or holds none.
    virtual int32_t getMetaTarget(int32_t meta, int32_t column);
    // Assigns the target (a parameter index; 0xFFFF or -1 for none) to the
    // column (-1: the column that already holds the target, which is then
    // unassigned, else the lowest free one), shows what was done on the
    // first value hint and sets the column's offsets to the target's range.
    virtual void assignMetaTarget(int32_t meta, int32_t target, int32_t column);

    // --------------------------------------------------------- modules
    // The record whose first name equals the text before the first "/".
    virtual const AM_ModuleInfo* findModule(const char* name);
    virtual void setModuleActive(const char* name, bool on);
    virtual void setModuleActiveByBaseName(const char* name, bool on);
    virtual bool isModuleActive(const char* name);

    // ----------------------------------------------- parameter values
    virtual void refreshAllControls() { refreshControls(-1); }
    // Pushes the current value of every connected parameter of the module
    // (every module when negative) into its ports; meters, data blocks with
    // refresh byte 1 and internal parameters are left out.
    virtual void refreshControls(int32_t moduleIndex);
    // The same for the locked parameters of every module.
    virtual void refreshLockedParameters();
    // The editor changed a value. This is the common tail that a format
    // runs after it wrote the engine and told the host: every port of the
    // parameter shows the value, the first port refreshes its value text,
    // and a preset-name parameter asks the view manager for a refresh.
    virtual void view_setParameter(int32_t index, const void* value);
    // The engine or the host changed a value (a float, or the data of a data
    // block): every connected port shows it. A published index is
    // translated first. Bad indices and null values are logged and dropped.
    virtual void extern_setParameter(int32_t index, const void* value, bool published);
    virtual bool handleParameterMouseDown(int32_t index, uint32_t modifiers);
    // The display text of the value (or of the current value when null);
    // "void" when there is none. Types 1, 2 and 3 print "%.2f", the others
    // "%d" of the value truncated.
    virtual void getValueString(int32_t index, const float* value, char* text, size_t textBytes);
    // The parameter's current value; null here.
    virtual const void* getValuePointer(int32_t index);
    // The editor's start or end of an edit gesture on the parameter. The
    // host hears the first begin and the last end of the parameter (several
    // ports, a drag and a wheel, may frame it at once) through hostGesture,
    // and never an end without its begin.
    void parameterGesture(int32_t index, bool begin);
    // Whether the host heard a begin of the parameter and not yet its end.
    bool isGestureOpen(int32_t index) const;
    // Ends every gesture the host heard begin: the editor closes (a drag
    // may be under way), and the host must not be left inside a gesture.
    void endOpenGestures();

    // ---------------------------------------------------- connections
    // Takes the port out of the entries of the parameter it is bound to;
    // with on, lists it among the entries of parameter index (once). False
    // with "Error: AM_View_Interface::connect, no empty slot found to
    // connect parameter. param: %s" when all eight are taken, and for an
    // index outside the table. A port refused for want of a slot waits: the
    // first entry of that parameter that frees later (a port that moves or
    // goes) takes it, and it shows the parameter's value from then on. A
    // freed entry goes to the port that has waited longest.
    virtual bool connect(AM_ViewPort* port, int32_t index, bool on);
    // Whether the port stands among the entries of its parameter, so that
    // the parameter's changes reach it; false for an unbound port and for
    // one still waiting for a slot.
    bool isListed(const AM_ViewPort* port) const;
    // The descriptor of the module's parameter whose short name (or one of
    // its names) is name; the walk starts at the module's first parameter.
    virtual ParamInfo* findParameter(const char* moduleName, const char* parameterName);
    // Logs "WARNING: Automatable Parameter w/o UI Control: %s:%s" for every
    // published parameter that no port shows.
    virtual void reportUnconnectedParameters();
    virtual bool hasConnection(int32_t index);
    // The ports connected to the parameter, empty entries included (eight).
    AM_ViewPort* const* getConnections(int32_t index) const;

    // ------------------------------------------------- parameter state
    // Sets or clears the locked flag; a change is sent to "PCore,GC1" as
    // "lock Parameter" or "unlock Parameter" with the number as body.
    virtual void lockParameter(ParamInfo* descriptor, bool lock);
    // One text per integer value from the minimum to the truncated maximum,
    // then an empty entry.
    virtual std::unique_ptr<AM_String32[]> createValueStringTable(const ParamInfo* descriptor);
    // The matrix blocks of the modules, in module order: found on first use
    // and kept while the provider lives.
    const std::vector<AM_ModMatrix::Block>& getModulationSources();
    // The display names of the modulation sources, 32 characters each, the
    // table ended by an empty entry; null until the sources are known.
    virtual const AM_String32* getModSourceNames() { return modSourceString.get(); }
    // The index of a modulation source: the candidate when it points at a
    // valid index of the table, else the position of the name that equals
    // the given one exactly; -1 when there is none (AM_ViewModSources.cpp).
    int32_t findModSource(const char* name, const int32_t* candidate);
    // A menu that a menu parameter (type AM_ParamType::kMenuBlock) holds for the labels
    // bound to it, and whether it waits to be shown. The menus live here,
    // never in a parameter's bytes.
    struct PendingMenu
    {
        std::unique_ptr<AM_Menu::Menu> menu;
        bool pending = false;
    };
    // Null when the parameter never held a menu.
    virtual PendingMenu* getPendingMenu(int32_t index);
    // The parameter's menu becomes this one, waiting.
    virtual void setPendingMenu(int32_t index, AM_Menu::Menu&& menu);
    // Integer modulation-source selectors, modulation parameters and the two
    // source-usage masks.
    virtual bool isModulationParameter(const ParamInfo* descriptor);
    // The running product's descriptor; nothing here.
    virtual void getProductInfo(ProcessDescription& out);
    virtual const char* getPresetExtension() { return presetExtension.c_str(); }
    virtual void setPresetFormat(int32_t index) { presetFormat = index; }
    virtual int32_t getPresetFormat() { return presetFormat; }
    // Whether presets may be saved in the NKS formats; no editor of this
    // system writes them.
    virtual bool canSaveNKS() { return false; }

    // The module the editor selected for saving, and the selection tag the
    // save dialog keeps (the longest name it takes, in bytes). A name the
    // modules do not know clears the selection (a null name the tag too).
    virtual void moduleSelected(const char* moduleName, uint32_t tag);
    int32_t getSelectedModuleIndex() const { return selectedModuleIndex; }
    const std::string& getSelectedModuleName() const { return selectedModule; }
    uint32_t getSelectionTag() const { return selectionTag; }
    // The preset list whose name equals the text exactly; null otherwise.
    virtual AM_PresetListTarget* findPresetList(const char* listName);
    virtual ModulePresetList* findModulePresetList(const char* listName);
    // A new list of the preset library for this editor (kind: the list
    // mode; capacity: the longest preset name), kept until
    // deletePresetLists; null without a view manager.
    virtual ModulePresetList* createPresetList(const char* listName, uint32_t kind,
                                               uint64_t capacity);
    // The name of the list "Tuning", made (kind 4, bound to the text
    // parameter) when there is none; "not applicable" when it cannot be made.
    virtual const char* getTuningListName(const ParamInfo* descriptor);
    // Deletes every list; before the view manager goes.
    virtual void deletePresetLists();
    // After a state load: when the "Presets" list shows "..." or
    // "initialize", the preset file stored in "PCore":"PFile" becomes the
    // list's pending request (name after the last "/" or "\", cut at the
    // last ".", extension ".qxp").
    virtual void presentPresetChanged();
    // The host or the format changed the preset by itself (a program change,
    // a preset of the host's own); nothing here.
    virtual void nativePresetChanged(const char* name);
    // Posts a preset the list is to show on its next tick.
    static void postPresetRequest(ModulePresetList& list, const std::string& name,
                                  const std::string& extension);
    // The preset file stored in "PCore":"PFile" as the formats read it
    // after a state load: the whole text and its parts before and after the
    // last "." when what follows is a preset file extension, else the whole
    // text as the name and "qxp"; null when there is no "Presets" list, no
    // such parameter, no text or a text with a dot of fewer than 5
    // characters.
    ModulePresetList* readStoredPresetFile(std::string& whole, std::string& name,
                                           std::string& extension);
    // Posts the stored preset file to the "Presets" list, when there is one
    // to post, after logging it with logFormat: with wholeText one "%s" of
    // the whole text, else two of the name and the extension.
    void postStoredPresetFile(const char* logFormat, bool wholeText);
    // A VST2 program file of the current sound; empty here.
    virtual std::vector<uint8_t> getFxpChunk() { return {}; }
    // One row of a rack-device patch's mapping: a parameter and the
    // device property it becomes.
    struct RackPatchRow
    {
        char moduleName[8];
        char parameterName[8];
        char propertyName[32];
    };
    // A rack-device patch text of the current sound, by the product's
    // mapping table.
    virtual std::vector<uint8_t> createRackPatchXml();
    // The patch text by the rows given (ended by an all-zero row; at most as
    // many rows as there are parameters are read): a number element per
    // row, floating-point values normalised to 0..1, integers above their
    // minimum. A parameter that is not found logs "can't find %s:%s" and the
    // text so far, unfinished, is the answer; other types are skipped.
    std::vector<uint8_t> writeRackPatchXml(const RackPatchRow* rows);
    // Sets the PAGE parameter to the page number.
    virtual void selectPage(int32_t page);
    // Opens the preset list of a module under its short name (the patch
    // library: "Presets", "main"), with the preset file parameter's length
    // as the longest name; nothing when the list is open already or no view
    // manager is attached.
    virtual void openPresetList(const char* moduleName, const char* shortName);

    // The engine state (with the module selected); empty here.
    virtual std::vector<uint8_t> getStateInfo(const char* moduleName);
    // Applies an engine state (with the module selected); nothing here.
    virtual void setStateInfo(const void* data, int32_t size, const char* moduleName);
    // Applies the state of a preset file (with the module selected) once it
    // has passed the checks a preset file must pass: why it was refused and
    // left the sound as it was, empty when it was loaded. Here there is no
    // engine to load it into.
    virtual std::string loadPresetFileState(const void* data, int32_t size, const char* moduleName);
    // How many states the engine has loaded, from the host or from files; a
    // change tells that the sound was replaced. Here there is no engine.
    virtual uint32_t getStateLoadCount() { return 0; }

    // Hands a text parameter its text, cut to the parameter's capacity.
    void setParameterText(const ParamInfo* descriptor, const char* text);

    // Thread: user interface. Set while the view managers made over this
    // provider only measure the editor's size (AM_FormatEditor::measure):
    // such a view manager is no editor the user opened, and the engine's
    // count of opened editors ("UI_op") stays as it is.
    void setMeasuringOnly(bool measuring) { measuringOnly = measuring; }
    bool isMeasuringOnly() const { return measuringOnly; }

    int32_t getNumAutomatable() const { return numAutomatable; }
    // Also restarts the cycle of getNextMetaName.
    int32_t getNumMetaParameters()
    {
        metaCycle = 0;
        return metaParameterCount;
    }
    int32_t getNumMetaTargets() const { return metaTargetColumns; }

protected:
    // The format's begin or end of an edit gesture towards the host;
    // nothing here.
    virtual void hostGesture(int32_t index, bool begin);

    // Held by a format's view_setParameter while it tells the host of a
    // value: a value sent while no gesture of the parameter is open (a
    // reset, a typed value, a menu's choice, an undo) goes inside a begin
    // and end of its own.
    class ValueGesture
    {
    public:
        ValueGesture(AM_View_Interface& provider, int32_t index, bool toHost)
            : provider(provider), index(index), opened(toHost && !provider.isGestureOpen(index))
        {
            if (opened)
                provider.parameterGesture(index, true);
        }
        ~ValueGesture()
        {
            if (opened)
                provider.parameterGesture(index, false);
        }
        ValueGesture(const ValueGesture&) = delete;
        ValueGesture& operator=(const ValueGesture&) = delete;

    private:
        AM_View_Interface& provider;
        int32_t index;
        bool opened;
    };

    // A table of names that ends at an empty one replaces the list; the
    // count follows the table, so that the usage updates and the source
    // lookups read no further than it goes.
    void setModSourceNames(std::unique_ptr<AM_String32[]> names)
    {
        modSourceString = std::move(names);
        modSourceCount = 0;
        while (modSourceString && !modSourceString[static_cast<size_t>(modSourceCount)].empty())
            ++modSourceCount;
    }
    // A change arriving at extern_setParameter: the LED value goes to the
    // view manager; a PAGE change shows "#page%d" unless "PagesOn" exists
    // and is not exactly 1.
    virtual void reactToPageAndLed(int32_t index, const void* value);

    // Selects the module of a module preset list ("PCore":"SelMod", through
    // view_setParameter) and answers the selector to clear afterwards; null
    // for other lists. what names the caller in the log.
    const ParamInfo* selectListModule(const char* moduleName, const char* what);
    void clearListModule(const ParamInfo* select);
    // Every parameter's current value to its controls, leaving out meters
    // and the parameters that carry any of the flags.
    void pushValuesToControls(uint32_t skippedFlags);

    void setModuleRecords(std::vector<ModuleRecord> records) { modules = std::move(records); }
    // table[published index] = internal index; entries without a parameter
    // hold -1.
    void setPublishedTable(std::vector<int32_t> table, int32_t automatable);
    void setPresetExtension(const char* extension) { presetExtension = extension; }

private:
    ModuleRecord* findRecord(const char* name);
    ModulePresetList* makePresetList(const char* listName, const char* shortName, uint32_t kind,
                                     uint64_t capacity);
    // The list this provider made under the name, or null.
    AM_View_PresetList* findOwnPresetList(const char* listName) const;
    // Pushes the values of the connected parameters of the module (every
    // module when negative) that carry all the flags.
    void refreshParameters(int32_t moduleIndex, uint32_t requiredFlags);
    // An entry of the parameter freed: the longest waiting port of that
    // parameter takes it and shows the parameter's present value.
    void giveFreedEntry(int32_t index);

    AM_IParameterProvider* engine = nullptr;
    AM_ViewMan* viewMan = nullptr;
    std::vector<AM_ViewPort*> connections; // kConnectionsPerParameter per parameter
    // A port refused for want of a slot, and the parameter it waits for.
    struct WaitingPort
    {
        AM_ViewPort* port = nullptr;
        int32_t index = -1;
    };
    std::vector<WaitingPort> waitingPorts; // the longest waiting first
    std::vector<ModuleRecord> modules;
    std::vector<int32_t> firstParameterOfModule;
    int32_t presetFormat = 1;
    std::string presetExtension = "qxp";
    int32_t metaParameterCount = 0;
    int32_t metaTargetColumns = 0;
    int32_t metaCycle = 0;
    std::string metaName;
    int32_t modUsage1 = -1;
    int32_t modUsage2 = -1;
    uint32_t lastUsageMask[2] = {kUsageMaskUnknown, kUsageMaskUnknown};
    int32_t modSourceCount = 0;
    bool usageReported = false;
    int32_t numAutomatable = 0;
    std::vector<int32_t> publishedTable;
    bool hasPublishedTable = false;
    std::unique_ptr<AM_String32[]> modSourceString;
    std::vector<AM_ModMatrix::Block> matrixCache;
    std::map<int32_t, PendingMenu> pendingMenus;
    bool matrixCacheBuilt = false;
    int32_t ledParameter = -1;
    int32_t pageParameter = -1;
    int32_t pagesOnParameter = -1;
    bool measuringOnly = false;
    // The begins of each parameter's gesture that are open, by internal
    // index.
    std::map<int32_t, int32_t> openGestures;

protected:
    // The parts of the message being dispatched (null between messages).
    void setCurrentMessage(const char* subject, const char* body)
    {
        currentSubject = subject;
        currentBody = body;
    }

private:
    const char* currentSubject = nullptr;
    const char* currentBody = nullptr;
    std::string selectedModule;
    uint32_t selectionTag = 0;
    int32_t selectedModuleIndex = -1;
    std::unique_ptr<AM_View_PresetLibraryLink> presetLink;
    std::vector<std::unique_ptr<AM_View_PresetList>> presetLists;
};
