// The view manager of an open editor: the object host that every object of
// the editor registers with, the control tree with its timer and display
// chains, the skin's colours and graphics, the value-display records, the
// menu table, the per-product instance record with its preferences, the
// private audio manager, off-screen contexts and the image loader. It
// reaches the engine only through the editor-side parameter provider it is
// given. The drawing subclass adds the window and the drawing context; this
// class draws only into the off-screen contexts it hands out.
//
// Thread: user interface, everything. The image loader's worker decodes
// files on a thread of its own and touches no object of the editor.
#pragma once

#include "AM_View/AM_Geometry.h"
#include "AM_View/AM_ImageLoader.h"
#include "AM_View/AM_ViewRecords.h"
#include "AudioModulesFrame/engine/AM_AudioManDescriptor.h"
#include "AudioModulesFrame/framework/AM_ComplexUpdates.h"
#include "AudioModulesFrame/framework/AM_MenuRegistry.h"
#include "AudioModulesFrame/framework/AM_Object.h"
#include "AudioModulesFrame/framework/AM_ViewManBase.h"
#include "ObjectLibrary/AM_Preferences.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AM_AGG_Context;
class AM_Context;
class AM_AudioMan;
class AM_Colour;
class AM_Graphic;
class AM_TimerClient;
class AM_View_IModalMessageBox;
class AM_PngGraphic;
class AM_PreferencesView;
class AM_StopWatch;
struct ParamInfo;
class AM_UndoObject;
class AM_ValueToStringObject;
class AM_View_ControlsRegistrar;
class AM_View_Interface;
class AM_ViewArchives;
class AM_ViewControl;
class AM_ViewMan;
struct AM_ModuleInfo;
struct AM_ScriptLine;
struct ParamInfo;
struct AM_ViewInstanceRecord;
namespace AM_Clipboard
{
class Item;
}
namespace AM_DragDrop
{
class Receiver;
class Session;
} // namespace AM_DragDrop
namespace AM_Menu
{
class Menu;
}
namespace AM_Tags
{
struct Description;
}

class AM_ViewMan : public AM_Object,
                   public AM_ViewManBase,
                   public AM_View_IPreferenceListener,
                   public AM_IPreferencesStorage
{
public:
    static constexpr int32_t kHostCapacity = 10000;
    static constexpr int32_t kPreferencesViewSlots = 32;
    static constexpr int32_t kMenuEntries = 8192;
    static constexpr int32_t kMaxSubMenus = 255;
    static constexpr int32_t kValueHints = 2;
    static constexpr size_t kAuthorChars = 126;

    // viewInterface: the editor-side parameter provider (may be null);
    // editor: the format's editor object, kept and not used here.
    explicit AM_ViewMan(AM_View_Interface* viewInterface = nullptr, void* editor = nullptr);
    // Runs beforeDelete when the owner has not.
    ~AM_ViewMan() override;

    // 33 answers the sender, 70 asks for a refresh of every control, 76
    // types the key its text names; others are ignored
    // (AM_ViewManMessages.cpp).
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // "ViewMan".
    const char* getName() const override;
    // The teardown before destruction: disengages the private audio manager,
    // releases the instance record (saving the product's preferences when
    // this was its last editor), stops the image loader, deletes the control
    // tree, the graphics, the colours and the object host, and, as the last
    // view manager of the process, the controls registrar and every instance
    // record. Runs once. It first ends the input the closing editor leaves
    // under way (endInputOnClose).
    virtual void beforeDelete();
    // The editor closes: a press still held is released as the button's
    // release would release it (a keyboard that ends its note on release
    // ends it), and a MIDI learn still waiting for a controller is
    // withdrawn, since a closed editor no longer shows it and the next
    // controller moved would be assigned unseen; then every control hears
    // editorClosing (a keyboard's latched note ends). The formats call it before
    // they end the host's open gestures; beforeDelete calls it again.
    void endInputOnClose();

    // ---------------------------------------------------- the product
    virtual void setProductDescriptor(const ProcessDescription& descriptor);
    const ProcessDescription& getProductDescriptor() const { return productDescriptor; }
    // The stored author text. When it is empty and the descriptor's product
    // number is 4 or more, the descriptor's notice from its fifteenth
    // character on becomes the author first (nothing for shorter notices).
    virtual const char* getAuthor();
    // Counts this editor in its product's instance record (the first step of
    // opening an editor) and logs "numInstances %d".
    void countEditorInRecord();

    // ------------------------------------------ preferences (storage)
    // Stores the value in the instance record's store (its listeners told);
    // false when there is no store or the save asked for failed (the store
    // then keeps the old value and the listeners hear nothing).
    bool setPreference(const char* section, const char* key, const char* value, int32_t id,
                       int32_t kind, bool save) override;
    // A setting the user changed: setPreference with save set; when it could
    // not be saved, a message box tells the user that it keeps its old
    // value. The answer of setPreference.
    bool setUserPreference(const char* section, const char* key, const char* value, int32_t id,
                           int32_t kind);
    // The message box of a setting that could not be saved.
    void reportPreferenceNotSaved(const char* key);
    // Whether text is drawn antialiased: the preference "AllViews" / "Text
    // Antialiasing" is "YES" (its default when nothing is stored).
    bool isTextAntialiased();
    // Logs "no Inst rec to provide for prefs" and answers null when the
    // product has no preferences.
    const char* getPreference(const char* section, const char* key, int32_t id) override;
    void setAuthor(const char* text) override;
    // The stored value read with "%d" or "%f", or the text; a missing one
    // is stored quietly (saved with the preferences, no listener told) as
    // the default, formatted with "%d" or "%f", of that preference kind, and
    // the default answered. An unreadable value answers the default and
    // stays as it is.
    int32_t getIntPreference(const char* section, const char* key, int32_t id, int32_t defaultValue,
                             int32_t kind = 0);
    float getFloatPreference(const char* section, const char* key, int32_t id, float defaultValue,
                             int32_t kind = 0);
    std::string getTextPreference(const char* section, const char* key, int32_t id,
                                  const char* defaultValue, int32_t kind = 0);
    virtual void setPreferenceQuietly(const char* section, const char* key, const char* value,
                                      int32_t id, int32_t kind);
    // Stores the value and saves the preferences file, telling no listener
    // (a choice whose effect the caller applies itself).
    virtual bool setPreferenceUnannounced(const char* section, const char* key, const char* value,
                                          int32_t id, int32_t kind);
    virtual void readPreferences();
    virtual void setPreferenceGUIInfo(const char* section, const char* key, int32_t id,
                                      const AM_PrefDefault& row);
    virtual void addPreferenceListener(const char* section, const char* key, int32_t id,
                                       AM_View_IPreferenceListener* listener);
    virtual void removePreferenceListener(const char* section, const char* key, int32_t id,
                                          AM_View_IPreferenceListener* listener);
    virtual AM_PreferencesView* getPreferencesView();

    // ------------------- the editor's own preferences (AM_ViewManPreferences.cpp)
    // The descriptions the view manager offers: "DefaultSkin" (with two
    // themes or more), then the fixed editor and audio rows.
    void collectPreferences(std::vector<const AM_PrefDefault*>& rows) override;
    // "DefaultSkin" selects the theme, "Graphics Gamma" reloads the
    // graphics, "Text Antialiasing" redraws the editor (also one that did not
    // make the change); an audio preference goes to the audio side.
    void notifyPreferenceChanged(const char* key, const char* value) override;
    // "DefaultSkin", "Graphics Gamma", "Text Antialiasing" and the keys of
    // the audio preferences.
    bool listensToPreference(const char* key) override;
    // Stores the defaults that are missing, gives the records their choices,
    // listens to the keys it wants and asks the audio side for the audio
    // preferences.
    virtual void registerViewsPreferenceListeners();
    virtual void unregisterViewsPreferenceListeners();
    // 0 "brighter" to 4 "darker"; an index above 4 is "neutral" (2).
    virtual void setGraphicsGamma(int32_t index);
    virtual bool isKeyControlEnabled();
    virtual void setKeyControlEnabled(bool on);
    // Loads the preferences menu script into "MainPane" when the control
    // "preferencesPane" does not exist yet, then shows it.
    virtual void showPreferencesPane();
    // Whether showPreferencesPane has a pane to show: the pane is loaded, or
    // the preferences menu script is a file that can load it.
    bool canShowPreferencesPane() const;
    static constexpr const char* kPreferencesPaneName = "preferencesPane";
    // Reads the product's MIDI assignment file into the preferences' map.
    virtual void loadMidiAssignFile();

    // MIDI learn: requests {parameter, command} written to "PCore" "MidiC",
    // and the parameters being learnt (at most 8) kept here.
    static constexpr int32_t kMidiLearnSlots = 8;
    virtual void startMidiLearn(int32_t parameter);
    virtual void addMidiLearnParameter(int32_t parameter);
    virtual void unlearnMidiController(int32_t parameter);
    virtual void stopMidiLearn();
    virtual void clearAllMidiAssigns();
    // Runs forget, an edit by which the audio side removes MIDI assignments
    // and saves their file, and, when the file lost lines by it, makes it a
    // step of the history named stepName: undo gives the audio side the lost
    // lines back, redo runs forgetAgain (forget itself when none is given).
    void recordMidiAssignsForgotten(const char* stepName, const std::function<void()>& forget,
                                    const std::function<void()>& forgetAgain = {});
    // The number of the first assignment of the assignment file whose line
    // (MidiAssignMap::formatAssignLine) is line, or -1.
    int32_t findMidiAssignLine(const std::string& line);
    // Has the audio side delete the first assignment of the assignment file
    // whose line is line; false when the file holds none.
    bool deleteMidiAssignLine(const std::string& line);
    virtual void clearMidiLearnSelection();
    virtual void setMidiLearnSelection(int32_t parameter);
    virtual bool isInMidiLearnSelection(int32_t parameter) const;
    int32_t getMidiLearnCount() const { return midiLearnCount; }
    // Live view managers of the process.
    static int32_t getViewManCount();
    // The use count of this product's record; 0 without one.
    virtual int32_t getInstanceUseCount();
    // This product's record, created (with its preferences) on first use.
    virtual AM_ViewInstanceRecord* getInstanceRecord();

    // -------------------------------------------------- the controls
    // A control joins: it takes the object host; one without a parent
    // becomes the root pane or a later sibling of it; the chains of its
    // kinds are rebuilt.
    virtual void addControl(AM_ViewControl* control, AM_ViewControl* parent);
    // A control goes away: every record of the view manager forgets it and
    // both chains let it out.
    void controlDestroyed(AM_ViewControl* control);
    virtual AM_ViewControl* getRootPane() const { return rootPane; }
    virtual AM_ViewControl* getFirstSelected() const { return firstSelected; }
    virtual void setFirstSelected(AM_ViewControl* control) { firstSelected = control; }
    // The focus: closes an open keyboard-move record, redraws the old focus
    // when it draws a focus frame, and shows the new one's value (with key
    // control on) and its bounds (in edit mode).
    virtual void setCurrentControl(AM_ViewControl* control);
    virtual AM_ViewControl* getCurrentControl() const { return currentControl; }
    // The control the latest press reached (null when it reached none or
    // the control is gone): a double click is two presses on one control.
    AM_ViewControl* getPressedControl() const { return pressedControl; }
    // Edits of one selected control are passed on to its clones; never while
    // two or more controls are selected.
    virtual bool isConstructionHistoryOn() const
    {
        return constructionHistory != 0 && !hasMultipleSelection();
    }
    virtual void setConstructionHistory(bool on) { constructionHistory = on ? 1 : 0; }
    // The setting itself, whatever the selection.
    bool getConstructionHistorySetting() const { return constructionHistory != 0; }
    virtual bool isEditMode() const { return editMode != 0; }
    // The skin editor shows resize handles on the selected control.
    virtual bool isLiveScale() const { return liveScale != 0; }
    virtual void setLiveScale(bool on) { liveScale = on ? 1 : 0; }
    virtual void updateTimerChain();
    virtual void setTimerChainDirty() { timerChainDirty = 1; }
    bool isTimerChainDirty() const { return timerChainDirty != 0; }
    virtual void updateDisplayChain();
    AM_ViewControl* getTimerChainHead() const { return timerChainHead; }
    AM_ViewControl* getDisplayChainHead() const { return displayChainHead; }
    virtual void requestRefresh() { refreshRequested = 1; }
    // Reports the current preset's name to the display; nothing here (the
    // drawing view manager sends it).
    virtual void announcePresetName() {}
    virtual bool isRefreshRequested() const { return refreshRequested != 0; }
    // The tick passes the request on to the view interface; the argument is
    // kept once it was true.
    virtual void requestInterfaceUpdate(bool flag);
    bool isInterfaceUpdateRequested() const { return interfaceUpdateRequested != 0; }
    virtual AM_ValueHint* getValueHint(int32_t index);
    // Stores the flag and sends the record to the head of the display chain.
    virtual void setValueHintShown(int32_t index, bool shown);

    // ------------------------ InterCom subjects (AM_ViewManMessages.cpp)
    static constexpr size_t kClipboardChars = 959;
    static constexpr size_t kAudioPrefChars = 63;
    static constexpr size_t kHintChars = 31;
    // An InterCom message addressed to the editor, handed over by the view
    // interface's poll: audio preference reports, the boxes the audio side
    // raises and the clipboard requests. Other subjects are ignored.
    virtual void receiveCom(const char* subject, const char* body);
    // Withdraws the current hint (message 78, argument 0) when the text
    // differs, then announces the hint (message 78, argument 1) to the
    // controls. At most 31 characters are kept.
    virtual void setHintText(const char* text);
    const char* getHintText() const { return hintText; }
    // The engine's "LED" parameter changed; the value is kept for whatever
    // shows it.
    virtual void setLedValue(float value) { ledValue = value; }
    float getLedValue() const { return ledValue; }
    // ------------------------------------ keys (AM_ViewManKeys.cpp)
    // The key dispatch of the editor: the undo shortcuts (Alt+r, Alt+u),
    // the skin editor's keys when the product has the skin editor, else the
    // focus control's value entry and the arrow keys' focus moves; whether
    // the key was used. Codes: 8 Backspace, 9 Tab, 13 Return, 27 Escape,
    // 28 Left, 29 Right, 30 Up, 31 Down, else the character.
    virtual bool handleKeyEvent(int32_t key, uint32_t modifiers);
    // The default key receiver's enterValueText; false without one.
    virtual bool passKeyToDefaultReceiver(int32_t key, uint32_t modifiers);
    void setDefaultKeyReceiver(AM_ViewControl* control) { defaultKeyReceiver = control; }
    AM_ViewControl* getNavigationAnchor() const { return navigationAnchor; }
    // 0 none, 1 left, 2 up, 3 right, 4 down.
    int32_t getNavigationDirection() const { return navigationDirection; }
    // The clipboard's plain text; the drawing subclass reaches the system's.
    virtual bool copyTextToClipboard(const char* text);
    virtual std::string pasteTextFromClipboard();
    // Runs a four-character command (AM_ViewManCommands.cpp): preset
    // steps, undo and redo, the selection's alignment, transform and array,
    // the message-box answers ("mmCC" confirm, "mmAC" abort, "mmDC"
    // disagree, then close), the preset browser's switches and views, and
    // the links: "_web" and "_lnk" open only http and https addresses,
    // "_dir" only files and folders inside the product's data and
    // documentation folders. Commands that lack their selection, box or
    // argument, and unknown codes, do nothing.
    virtual void performCommand(uint32_t code, const char* argument);
    static constexpr int32_t kCommandCount = 24;
    // The command table, ended by a record of code 0.
    static const AM_ViewCommand* getCommandTable();
    // The product's documentation folder; empty when it cannot be told.
    std::string getDocumentationFolder() const;
    // The folders "_dir" may open from: the skin's data folder and the
    // documentation folder.
    std::vector<std::string> getOpenableFolders() const;

    // ------------------------------------------- the tick (AM_ViewManTick.cpp)
    static constexpr int32_t kWheelGestureTicks = 20;
    static constexpr int32_t kScaleReapplyTicks = 5;
    // One 25 ms tick: refreshes, preset steps, InterCom, modal boxes, theme
    // loads, timer clients, control timers, painting and the image loader.
    virtual void timer();
    // Appends a timer client; it stays until it answers false or is removed.
    void addTimerClient(AM_TimerClient* client);
    // Removes the first entry of the client, after the round of clients when
    // the tick is calling them; an unknown client changes nothing.
    void removeTimerTask(AM_TimerClient* client);
    size_t getTimerClientCount() const { return timerClients.size(); }
    // Owns the box from now on; boxes are shown one at a time, in order.
    virtual void queueModalBox(AM_View_IModalMessageBox* box);
    AM_View_IModalMessageBox* getCurrentModalBox() const { return currentModalBox.get(); }
    size_t getQueuedModalBoxCount() const { return modalBoxQueue.size(); }
    // The pane "ModalMessageBlockerPane" under the root view, created on
    // first use with the bounds of the top control's first child; the
    // editor's own pane takes those bounds again at every later call.
    virtual AM_ViewControl* getModalBlockerPane();
    // The control's wheel gesture ends 20 ticks from now unless renewed.
    virtual void startWheelGesture(AM_ViewControl* control);
    // Ends an open wheel gesture now: the host's gesture and its undo
    // record are closed.
    void endOpenWheelGesture();
    // A run of '+' and '-' steps on one control, held or repeated, is one
    // undo record, like a run of wheel notches: each step renews the run,
    // which ends 20 ticks after the last one, or at once with another key,
    // a press, a wheel turn, a focus change or an undo step.
    // A run is open while its record is still the pending one: a record
    // closed by anything else ends the run.
    bool isKeyStepOpenOn(const AM_ViewControl* control) const
    {
        return control && keyStepControl == control && pendingUndo && pendingUndo == keyStepRecord;
    }
    // Renews the run of the control, whose record is the pending one.
    void continueKeyStep(AM_ViewControl* control);
    // Closes the open run's undo record; nothing without a run.
    void endKeyStep();

    // ------------------------------------- mouse (AM_ViewManMouse.cpp)
    // Window pixels to control coordinates: less the window offset, times
    // the inverse scale, each coordinate rounded half away from zero.
    AM_Point convertPoint(const AM_Point& windowPoint) const;
    // The root's origin in the window.
    virtual void setWindowOffset(float x, float y);
    // One wheel turn of amount steps at a window point: the control of the
    // open wheel gesture while the point stays on it, else the control under
    // the point, which opens a gesture when it changes values.
    virtual void handleMouseWheel(const AM_Point& windowPoint, uint32_t modifiers, float amount);
    // The converted point of the last press, drag, release, wheel or double
    // click.
    virtual AM_Point getLastMousePoint() const { return lastMousePoint; }
    uint32_t getLastModifiers() const { return lastModifiers; }
    // The parameter of the k-th latest press on a control with a parameter
    // (k = 1 the latest, up to 10); null for k outside 1..10 or a slot not
    // filled yet.
    static constexpr int32_t kRecentParameters = 10;
    virtual const ParamInfo* getRecentParameter(int32_t k) const;
    // Puts the parameter of a press into the ring (null is not kept).
    void rememberRecentParameter(const ParamInfo* parameter);
    uint32_t getMouseDownCount() const { return mouseDownCount; }
    AM_ViewControl* getWheelGestureControl() const { return wheelGestureControl; }
    AM_ViewControl* getHoverControl() const { return hoverControl; }
    // The theme the next tick loads (-1: none).
    int32_t getPendingThemeLoad() const { return pendingThemeLoad; }
    void setAbsolutelyNoDrawing(bool on) { absolutelyNoDrawing = on ? 1 : 0; }
    void setPresetStepCount(int32_t steps) { presetStepCount = steps; }
    int32_t getPresetStepCount() const { return presetStepCount; }
    void setImageLoaderEnabled(bool on) { imageLoaderEnabled = on ? 1 : 0; }
    void requestImageLoader() { imageLoaderRequested = 1; }
    bool isImageLoaderRequested() const { return imageLoaderRequested != 0; }
    bool isImageLoaderStarted() const { return imageLoaderStarted.load() != 0; }
    void countColourProfileChange() { ++colourProfileChanges; }
    bool isInTimer() const { return inTimer != 0; }

    // -------------------------- redraw, dirty region, scale (AM_ViewManDraw.cpp)
    static constexpr int32_t kDirtySlots = 8;
    static constexpr int32_t kOverlayEntries = 128;
    // Adds a rectangle (the root pane for null) to the region to repaint:
    // clipped to the root pane and the paint limit, dropped below one unit,
    // and merged into eight slots.
    virtual void invalidateRect(const AM_Rect* rect);
    bool isDirty() const { return dirty != 0; }
    // A slot of the dirty region; an empty slot has an area below 1.
    const AM_Rect& getDirtySlot(int32_t slot) const;
    // Paints one rectangle, or the whole dirty region (emptying it) for
    // null; nothing without a drawing context.
    virtual void draw(const AM_Rect* rect);
    virtual void redrawAll();
    // Null clears the rectangle.
    virtual void setPaintLimit(const AM_Rect* rect);
    virtual void setExcludedRect(const AM_Rect* rect);
    // Controls painted after the tree, in ascending z layer (equal layers
    // in the order of insertion); at most 128.
    virtual void addToOverlayList(AM_ViewControl* control, bool insert);
    virtual bool removeFromOverlayList(AM_ViewControl* control);
    virtual int32_t getOverlayIndex(const AM_ViewControl* control) const;
    virtual void changeOverlaySuppression(bool increase);
    virtual bool overlayCoversRect(const AM_Rect& rect) const;
    // The scale from control units to window pixels: the context takes it,
    // the host is asked for the window size, and the controls hear of it
    // (message 75).
    virtual void setScale(float newScale);
    // The context the editor paints into; none in this class.
    virtual AM_AGG_Context* getDrawingContext() { return nullptr; }

    // -------------------------------------------- the skin's resources
    // Registers the colour in the host and appends it to the top-level
    // colours; the list owns it.
    virtual void addColour(AM_Colour* colour);
    // Takes a colour (or a gradient's element) the skin editor made out of
    // the skin again, as the undo of its making: out of its list and the
    // host, so that it writes no line and no menu offers it, and kept until
    // the view manager goes, since a view may still point at it.
    void retireColour(AM_Colour* colour);
    // Gives a colour that retireColour took out back to the skin: as an
    // element of parent when one is given, else after the top-level colours.
    void restoreColour(AM_Colour* colour, AM_Colour* parent);
    // The colour or gradient element of exactly that name; with a null name
    // the first colour. Null when there is none.
    virtual AM_Colour* findColour(const char* colourName) const;
    // Registers the graphic in the host and appends it to the top-level
    // graphics; the list owns it.
    virtual void addGraphic(AM_Graphic* graphic);
    // The graphic of exactly that name in the current theme, else in theme
    // 0; null when none (or for a null name).
    virtual AM_Graphic* findGraphic(const char* graphicName) const;
    // The graphic of exactly that name made for the theme, searched depth
    // first through the graphics and their frames.
    AM_Graphic* findGraphicForTheme(const char* graphicName, uint32_t theme) const;
    bool hasGraphics() const { return firstGraphic != nullptr; }
    AM_Graphic* getGraphics() const { return firstGraphic; }
    // The name a skin script gives the graphic; null for no graphic.
    virtual const char* getGraphicName(const AM_Graphic* graphic) const;
    // Reads one GRAPHIC or GR_PROPERTY line: a GRAPHIC line of a type that
    // lines create makes that graphic unless one of the name exists; a
    // GR_PROPERTY line goes to the graphic it names. The graphic made or
    // found is editable and saved when the script is editable, neither when
    // it is not. Returns whether the line was taken.
    bool readGraphicLine(AM_ScriptLine& line, bool editable = true);
    // The graphics section of the skin: every graphic's lines (message 39),
    // then what graphics write after all others (message 40).
    void writeGraphics(std::string& script) const;
    // A bitmap graphic of the file; nothing is loaded yet. Owned by the
    // caller until it is added.
    AM_Graphic* createPngGraphic(const std::string& folder, const std::string& fileName,
                                 int32_t graphicTheme);
    // A new off-screen context of trunc(width) × trunc(height) pixels, owned
    // by the caller.
    AM_AGG_Context* createContext(const AM_Rect& r) const;
    // The index 0..4 of the "Graphics Gamma" preference ("brighter",
    // "bright", "neutral", "dark", "darker", or the index as a number); 2
    // with an alert when it is missing or unknown.
    virtual int getGraphicsGamma();
    static constexpr int32_t kGammaChoices = 5;
    // The gamma names by index; null outside 0..4.
    static const char* getGammaName(int32_t index);
    // Makes every bitmap loaded afterwards count as transparent.
    bool forceTransparency() const { return forcedTransparency.load(); }
    void setForceTransparency(bool on) { forcedTransparency.store(on); }
    // Reads one COLOUR or COL_ELEMENT line: an existing colour of the name
    // takes the word, otherwise a new one is made (an element as the last
    // child of its parent). Lines without a name or without a readable word
    // (0, transparent black, is a word), elements without their parent and
    // lines naming a colour of another place (a top-level colour, or an
    // element of another gradient) are logged and ignored. A colour made by
    // a script that is not editable is not saved back. While a theme is
    // loaded, the first line of the read for a colour left from the skin
    // before describes it anew: no location unless the line gives one, and
    // a gradient's earlier elements are taken away (the lines after it give
    // it its elements). Returns whether the line was taken.
    bool readColourLine(AM_ScriptLine& line, bool editable = true);
    // The colour section of the skin: every colour's line, in list order.
    void writeColours(std::string& script) const;
    // A colour left from the skin before, at the first line of a theme
    // naming it: location 0, its elements retired.
    void describeAnew(AM_Colour& colour);
    // The built-in colours and value formatters.
    virtual void registerControls();
    virtual void addValueToStringObject(std::unique_ptr<AM_ValueToStringObject> formatter);
    // Logs "WARNING: NO SUCH VALUE TO STRING OBJECT KNOWN: %s" when there is
    // none.
    virtual AM_ValueToStringObject* findValueToStringObject(const char* formatterName);
    virtual uint32_t getControlInstanceSize(AM_ControlFactory factory);

    // -------------------------------------------------------- menus
    virtual void beginMenu(AM_ViewControl* menuOwner, const AM_Point& point, int32_t command);
    virtual bool isMenuOpen() const { return menuOpen != 0; }
    // Answers the entry's index; 0 for a separator that was dropped.
    virtual int32_t addMenuItem(int32_t subMenu, int32_t command, const char* text,
                                AM_ViewControl* target, uint32_t flags, uint64_t data);
    // Answers the new submenu's id.
    virtual int32_t addSubMenu(int32_t parentMenu, const char* text, AM_ViewControl* target,
                               bool copyText);
    virtual void endMenu();
    // Logs that sorting is not available and leaves the table as it is.
    virtual void sortMenus();
    // The drawing subclass shows the table as a popup; false here.
    virtual bool showMenu(AM_ViewControl* owner, int32_t command);
    // beginMenu without an owner, then showMenuModel.
    virtual void popupMenuAt(const AM_Point& point, int32_t command, const AM_Menu::Menu& menu);
    // Keeps a copy of the menu and pours it into the table under the main
    // menu (base 32), then shows it.
    virtual bool showMenuModel(const AM_Menu::Menu& menu, int32_t command);
    // Runs a chosen entry: the menu model's action, or the target's command
    // (every selected control's with kToSelection). True when handled.
    virtual bool dispatchMenuEntry(AM_ViewControl* target, const AM_Point& point,
                                   int32_t menuContext, int32_t entryIndex,
                                   const AM_MenuEntry* entry);
    AM_Menu::Menu* getMenuModel() const { return menuModel.get(); }
    const AM_MenuEntry* getMenuEntry(int32_t index) const;
    const AM_Point& getMenuPosition() const { return menuPosition; }
    int32_t getLastMenuEntry() const { return lastMenuEntry; }
    int32_t getSubMenuCount() const { return subMenuCount; }
    static constexpr int32_t kGraphicFolders = 9;
    virtual int32_t getGraphicFolderCount() const { return kGraphicFolders; }
    // 0 for an unknown name.
    virtual int32_t findGraphicFolder(const char* folderName) const;
    // "no path" for an index outside 0 to 8.
    virtual const char* getGraphicFolderName(int32_t index) const;
    // The submenus of the graphic folders 1 to 8 under the base menu, and an
    // entry per listed graphic of the skin under its folder's submenu (the
    // base itself for folder 0); the entry's data is the graphic and its
    // object target the graphic's first frame, or the graphic itself.
    virtual void addGraphicsMenu(int32_t baseMenu, int32_t command);
    // The submenu "Command" with one entry per record of the command table,
    // in order: the record's name, the record as its data, ticked when its
    // code is current.
    virtual void addCommandItems(AM_ViewControl* owner, int32_t command, uint32_t current);
    // Whether a job of the editor's soundset archives runs (an install,
    // unpack or pack).
    virtual bool isArchiveInstallRunning();
    // Whether the preset library is busy (not ready): true unless the
    // preset list "Presets" has a preset database in its ready state (6).
    virtual bool checkPresetLibraryState();
    // The tag model of the "Presets" list's preset database; null without.
    const AM_Tags::Description* getPresetTagTable();
    // The number of parents above the control (0 for none).
    static uint32_t treeDepth(const AM_ViewControl* control);
    // The module whose "Vers" parameter tells the compatibility mode; none
    // here.
    virtual const char* getVersionInfoModule() { return ""; }
    // Picks a soundset archive in the file dialog and installs it when it
    // fits the product.
    virtual void installSoundsetFromFileDialog();
    // The named menu of this product (the instance record's name).
    static const AM_MenuRegistry::Record* findMenuForModule(AM_ViewMan* viewMan,
                                                            const char* menuName);

    // ---------------------------------------------------- undo history
    static constexpr int32_t kUndoRecords = 10;
    // The record (owned from now on) becomes the pending one, or a child of
    // it when one is pending; it is opened.
    virtual void beginUndo(AM_UndoObject* record);
    // Closes the pending record: a record without a change is dropped
    // ("undoObject %s reports invalid!\n"); otherwise the undone records go
    // and it joins the history, which keeps the last ten.
    virtual void endUndo();
    // Drops the pending record unclosed when it is this one (opened by
    // the caller, with the records of its gesture): for a change that did
    // not happen (a file that was refused), which its record, closed,
    // would count as one.
    void dropPendingUndo(const AM_UndoObject* record);
    virtual void undo();
    virtual void redo();
    virtual void flushUndoHistory();
    // Gives "UndoButton" and "RedoButton" their highlight while possible.
    virtual void updateUndoButtons();
    bool canUndo() const;
    bool canRedo() const;
    AM_UndoObject* getUndoHistory() const { return undoHistory; }
    AM_UndoObject* getPendingUndo() const { return pendingUndo; }
    void setKeepUndoOpen(bool on) { keepUndoOpen = on ? 1 : 0; }
    bool isKeepUndoOpen() const { return keepUndoOpen != 0; }
    void setMoveUndoOpen(bool on) { moveUndoOpen = on ? 1 : 0; }
    // Thread: user interface. A state the editor loaded itself (a preset of
    // its browser, which records its own step): loadsBefore and loadsAfter
    // are the provider's state load counts around the load. Such a load is
    // not a sound from outside; a sound from outside that came before it
    // and was not noticed yet takes the closed records with it.
    void noteOwnStateLoad(uint32_t loadsBefore, uint32_t loadsAfter);

    // -------------------------------------------------- control types
    // A control of the type, at the rectangle or at (0, 0) with the type's
    // default size; null (logged) for an unknown type. The caller adds it.
    virtual AM_ViewControl* createControl(const char* typeName, const AM_Rect* rect);
    // One default control per parameter of the module, in rows.
    virtual void createControlsForModule(AM_ViewControl* parent, int32_t moduleIndex);

    // --------------------------------------------------- skin scripts
    static constexpr int32_t kScriptPaths = 10;
    static constexpr int32_t kScriptsFolder = 3;
    static constexpr int32_t kImagesFolder = 4;
    static constexpr int32_t kFontsFolder = 5;
    static constexpr int32_t kMainScript = 6;
    static constexpr int32_t kEditorSetup = 7;
    static constexpr int32_t kPreferencesMenu = 8;
    static constexpr int32_t kInjectScript = 9;
    // Includes nest at most this deep.
    static constexpr int32_t kMaxScriptDepth = 16;
    // A control read from a script has fewer ancestors than this: the tree's
    // walks recurse once per level.
    static constexpr int32_t kMaxControlDepth = 256;

    virtual void setScriptPath(int32_t kind, const std::string& path);
    virtual void clearScriptPath(int32_t kind);
    // Null when the kind has no path.
    virtual const std::string* getScriptPath(int32_t kind) const;
    // Kinds 6 to 9: the Scripts folder joined with the file name, unless the
    // kind has a path already or the Scripts folder is not known.
    void addScriptPath(int32_t kind, const char* fileName);
    // The file of the kind's path, opened for reading ("rb") or for writing
    // ("wb+", which empties it); null with a log line when the kind has no
    // path or the file cannot be opened, a named pipe or a device at the
    // path included (refused without waiting on it). The caller closes it.
    virtual std::FILE* openFile(int32_t kind, bool forWriting);
    // Makes the folder when it is missing and keeps it as the kind's path;
    // a folder that cannot be made leaves the kind without a path.
    virtual void ensureFolder(const char* displayName, const char* path, int32_t kind);
    // Groups dropped or pasted files by product, module type and file kind
    // (in the order of their first files) and appends one file item per
    // group; files of no known kind are left out.
    virtual void collectFileGroups(const std::vector<std::string>& filePaths,
                                   std::vector<AM_Clipboard::Item>& items);
    // Interprets a script text (Part of the skin reader).
    virtual void parseSetup(const char* text, int32_t length, bool editable);
    // Reads a script file and interprets it; with a placeholder parent every
    // "*placeholder*" of the text becomes the parent's name first. An empty
    // path with editable -1 means the main script, editable. False when
    // nothing was read.
    virtual bool loadSetup(const std::string& path, int32_t editable,
                           AM_ViewControl* placeholderParent);
    virtual void parseSetupWithParent(const char* text, bool editable,
                                      AM_ViewControl* placeholderParent);
    virtual void injectSetup(bool editable, AM_ViewControl* placeholderParent);
    // A script of the Scripts folder by name, or "default" for the skin
    // chosen by chooseSkin. Names that would leave the Scripts folder are
    // refused.
    virtual void loadSkinFile(const char* name);
    virtual uint32_t chooseSkin(std::string& path);
    virtual bool readDefaultTheme(std::string& name);
    virtual void makeDefaultTheme();
    // Writes the whole skin to the current setup path (atomically). A script
    // that changed on disk since this editor read or wrote it (another
    // editor saved it) is written over only with overwriteChanged: else the
    // designer is asked first and nothing is written.
    virtual bool saveSetup(bool overwriteChanged = false);
    // The whole skin as saveSetup writes it.
    void writeSetup(std::string& out);
    // Writes a pane's children to "<setup without .txt><pane>.txt".
    virtual bool savePaneScript(AM_ViewControl* pane);
    // A skin's "Author" and "Preference" lines set the author and the
    // preferences; while an editor opens beside another editor of the
    // process (which shares the preferences and read the file), they only
    // add preferences the store does not hold yet, and the author stays.
    virtual void setVProperty(const char* name, int32_t id, const char* value);
    virtual void scriptDotLine(AM_ScriptLine& line);
    // The part of the path behind the last "/" or backslash.
    static const char* fileNamePart(const char* path);
    // Where the line being read stands ("Main.txt line 4"), for the log
    // lines of what a control cannot use; "a script" for a text read
    // without a file. Thread: user interface.
    static std::string readingPlace();
    // The theme of the product's own skin, the first of the list: the main
    // script of the Scripts folder. Theme folders follow as themes 1 and up,
    // each loaded from the product's script inside its Scripts folder.
    static constexpr const char* kDefaultThemeName = "Default";
    virtual void addTheme(const std::string& path, const char* name, uint32_t index,
                          bool hasEditorSetup);
    virtual const AM_SkinTheme* findTheme(const char* name) const;
    virtual const AM_SkinTheme* getTheme(size_t index) const;
    // The position of the theme a "DefaultSkin" preference names, or -1: the
    // preference keeps a name cut to 31 bytes, so a longer theme name is
    // compared as the preference keeps it.
    int32_t findThemeOfPreference(const char* value) const;
    // The next tick loads the theme; the tree stops listening to
    // preferences first.
    virtual void selectTheme(int32_t index);
    // The theme whose script was loaded last (themes of index 0 by file
    // name), or null.
    virtual const AM_SkinTheme* findThemeOfLoadedSetup() const;
    virtual uint32_t getCurrentTheme() const { return currentTheme; }
    // The theme whose graphics findGraphic looks for first.
    void setCurrentTheme(uint32_t index) { currentTheme = index; }
    const std::string& getCurrentSetupPath() const { return currentSetupPath; }
    void setCurrentSetupPath(const std::string& path) { currentSetupPath = path; }
    virtual const std::string& getLastLoadedPath() const { return lastLoadedPath; }
    // The skin editor's mode: scripts are read as editable and written back.
    void setEditorSession(bool on) { editorSession = on ? 1 : 0; }
    virtual bool isEditorSession() const { return editorSession != 0; }
    // The error pane of a missing or empty skin; the message is kept.
    virtual void showNoGuiPane(const char* message, bool centre);
    // Grows the error pane to the area (units) when it is smaller, its
    // messages moved to the middle.
    void coverWithErrorPane(AM_ViewControl* pane, const AM_Rect& area);
    const std::string& getNoGuiMessage() const { return noGuiMessage; }

    // ------------------------------------------- top control, root view
    // The pane "editRootControl" over the rectangle, holding a fresh root
    // view "root".
    void setUpTopControl(const AM_Rect& rect);
    // Replaces the root view with a fresh empty one; the controls the skin
    // put beside it go too. The undo records go first, the pending one too,
    // since they may hold controls of the tree.
    virtual void resetRootView();
    virtual AM_ViewControl* getRootView() const { return rootView; }
    AM_ViewControl* getEditRoot() const { return editRoot; }

    // ------------------- the skin editor's mode (AM_ViewManEditMode.cpp)
    // Switches the main pane (the root view's first child) with its subtree
    // when it is not in the wanted mode yet; the timer chain is rebuilt and
    // the root view invalidated in every case. Nothing without a root view.
    virtual void setEditMode(bool on);
    virtual bool isFirstClickEnabled() const { return firstClick != 0; }
    virtual void setFirstClickEnabled(bool on) { firstClick = on ? 1 : 0; }
    // Set while a Control+Alt press clones the selection: the copies keep
    // their sources' parameters.
    virtual bool isCloning() const { return cloning != 0; }
    // The root view's clone-mode index (0 "empty instance" to 17 "next
    // Module").
    virtual uint32_t getCloneMode() const { return static_cast<uint32_t>(cloneMode); }
    virtual void setCloneMode(uint32_t mode) { cloneMode = static_cast<int32_t>(mode); }
    // The index itself, for the field that shows it.
    int32_t* getCloneModeStorage() { return &cloneMode; }
    // The first selected control has a next selected one.
    virtual bool hasMultipleSelection() const;
    // Null clears the selection. A control not saved to the skin script is
    // refused ("Can't select immutable control"); a locked one, one without
    // a lock entry and the root view are skipped.
    virtual void selectControl(AM_ViewControl* control, bool select);
    // The root view rebuilds the chain from the selected bits, marking the
    // clicked control selected first; clear drops every selection bit.
    virtual void rebuildSelection(AM_ViewControl* clicked, bool clear);
    // A deletion took controls out of the tree (an undo step holds them,
    // marked deleted): the focus and the arrow keys' anchor leave them, so
    // that no typed key reaches a control that is not shown.
    void releaseDeletedFocus();
    // The offset that brings the point onto the root view's grid; whether a
    // coordinate snapped (false with the grid off).
    virtual bool snapToGrid(const AM_Point& point, AM_Point& offset);
    // The press of the mouse dispatch in edit mode without the secondary
    // button: Shift toggles, a plain press selects (a group by its topmost
    // parent), Control clones the selection, and the first press on a newly
    // selected control only selects. The control may be replaced (by the
    // group parent or the clone). True when the press ends here, with the
    // answer in answer.
    virtual bool selectByPress(AM_ViewControl*& control, uint32_t modifiers, bool& answer);
    // One step of a drag-selection: the control under the point at the depth
    // of the current control joins (or leaves) the selection. False when no
    // drag-selection runs.
    virtual bool dragSelectTo(const AM_Point& point);
    bool isDragSelecting() const { return dragSelect != 0; }
    bool isDragSelectAdding() const { return dragSelectAdds != 0; }
    // Whether the skin changed since it was last written (the root view's
    // "save changes").
    virtual bool hasUnsavedEdits() const { return unsavedEdits != 0; }
    void setUnsavedEdits(bool on) { unsavedEdits = on ? 1 : 0; }
    // The graphic the skin editor's graphic menus copied last.
    AM_Graphic* getCopiedGraphic() const { return copiedGraphic; }
    void setCopiedGraphic(AM_Graphic* graphic) { copiedGraphic = graphic; }

    // ------------------------------------------------------ accessors
    AM_View_Interface* getViewInterface() const { return viewInterface; }
    AM_ObjectHost* getObjectHost() const { return objectHost.get(); }
    AM_AudioMan* getOwnAudioManager() const { return ownAudioManager.get(); }
    int32_t getEditorOpenCount() const { return editorOpenCount; }
    bool isDeleting() const { return deleting != 0; }
    // The editor scale, by which off-screen layers are sized too (1 at
    // first).
    virtual float getScale() const { return scale; }
    virtual float getInverseScale() const { return inverseScale; }

    // ------------------------------------------------ initialisation
    // The GUI scale factors of the stored scale index 0..13 ("70%" to
    // "200%"); the "PCore" "GScale" parameter holds the index − 3.
    static constexpr int32_t kGuiScales = 14;
    static const char* getGuiScaleName(int32_t index);
    static float getGuiScaleFactor(int32_t index);
    // The scale this instance's editor opens at: the stored "GScale"'s, or
    // the "DefaultUISize" preference's while that holds 0, else 1.
    float openingScale();
    // Builds the editor: control types, preferences, scale and gamma, the
    // skin's images and themes, the top control and root view, the main
    // skin script (or the error pane), then tells the audio side
    // ("COM_VIEW_INITIALIZED"). windowRect's width and height become the
    // size of the skin's main pane times the scale.
    virtual void initialize(AM_Rect& windowRect);
    // The themes: each sub-folder of the product's theme folder, in name
    // order, with a Scripts folder (created when missing) is a theme from
    // index 1 on; its Images are loaded for it.
    virtual void createDataFolders();
    // Switches to the theme of that place in the theme list; null (and
    // nothing changes) when there is none.
    virtual const AM_SkinTheme* loadTheme(int32_t index);
    // Loads the skin's images of a folder (the Images folder for null) for
    // a theme; nothing here, the drawing subclass scans the folder.
    virtual void loadImages(const std::string* folder, uint32_t theme);
    // The scale factor kept when the view is built: the factor and its
    // inverse, given to the drawing context too.
    virtual void applyInitialScale(float factor);
    // The top control "editRootControl" over the rectangle, without a root
    // view; setUpTopControl adds a fresh root view too.
    void createTopControl(const AM_Rect& rect);
    // Moves the skin's main pane (the root view's first child) to the top
    // control's origin and makes the top control and the root view its
    // size; the window rectangle (when given) becomes that size times the
    // scale. The region to repaint is forgotten.
    void fitToMainPane(AM_Rect* windowRect);
    // The editor's rectangle in window pixels, as initialize and the fit
    // to the main pane left it.
    const AM_Rect& getEditorRect() const { return editorRect; }
    // The label of the error pane that shows the product name.
    AM_ViewControl* getNoGuiTitleLabel() const { return noGuiTitleLabel; }
    // Milliseconds since the view manager was built (the timing lines).
    double elapsedMs() const;

    // ------------------------------------------ drawing and the window
    // A new off-screen context of the rectangle's whole pixels, owned by the
    // caller.
    virtual AM_Context* createOffscreenContext(const AM_Rect& rect);
    // Forgets the region to repaint.
    void clearDirtyRegion();
    int32_t getOverlaySuppression() const { return overlaySuppression; }
    // The editor's view menu for a right click on a pane (themes, sizes,
    // antialiasing, gamma); its commands go to the pane under menu tag 0.
    // Modifier bit 0 of the press enables the sizes beyond the work area.
    virtual bool showViewMenu(AM_ViewControl* from, const AM_Point& point);
    // The work area (the screen without panels and docks) of the monitor
    // that shows the editor, in pixels; not known unless set or answered by
    // the window.
    struct WorkArea
    {
        int32_t width = 0;
        int32_t height = 0;
        bool known = false;
    };
    virtual WorkArea getWorkArea() const { return workArea; }
    // Fixes the work area (for editors without a window, and tests).
    void setWorkArea(const WorkArea& area) { workArea = area; }
    // The origin of the root in window pixels, as setWindowOffset left it.
    const AM_Point& getWindowOffset() const { return windowOffset; }

    // --------------------------------------------------------- events
    // Mouse events in window pixels (AM_ViewManMouse.cpp). The press
    // (converted in place) makes the control under the point current and, in
    // edit mode, edits the selection; it answers whether the control's
    // beginDrag tracks the mouse. The move with a button held is a
    // drag-selection step or the tracking control's dragTo (a hover without
    // tracking) and answers whether a system drag started. The release ends
    // the tracking control's drag and closes the pending undo record.
    virtual bool handleMouseDown(AM_Point& point, uint32_t modifiers);
    virtual bool handleMouseDrag(AM_Point point);
    virtual void handleMouseUp(AM_Point point);
    virtual void handleDoubleClick(AM_Point point, uint32_t modifiers);
    virtual void handleMouseHover(AM_Point point);
    // The pointer left the window (a window point outside it): the hover
    // control hears mouseLeave when it had accepted the hover, and none is
    // hovered until the pointer comes back. Held as a hover move is held.
    void handleMouseLeft(AM_Point windowPoint);
    // The control under the window point (converted) answers its
    // pointQuery when its state flags are all clear; false while events are
    // blocked, true everywhere else.
    virtual bool queryControlAtPoint(AM_Point point, uint32_t modifiers);

    // ------------------ drag and drop onto the editor (AM_ViewManDragDrop.cpp)
    // Session points are in root coordinates. A drag entered the editor:
    // soundset archives, or soundset folders only, make the editor's archive
    // receiver the drop receiver, which checks them; any other drag has none.
    virtual void chooseDropReceiver(AM_DragDrop::Session& session);
    // The answer for the session's point goes into its core: the drop
    // receiver's, else that of the receiver of the control under the point,
    // which becomes the current control ("Not Allowed" without a receiver).
    virtual void handleDragOver(AM_DragDrop::Session& session);
    // The drop receiver's drop, else that of the control under the point;
    // true when something was done.
    virtual bool handleDrop(AM_DragDrop::Session& session);
    // The drag left or was dropped: the receivers hear of it, the answer is
    // cleared and its number counts the dragged files, tracking ends.
    virtual void handleDragEnd(AM_DragDrop::Session& session);
    // The archive receiver while it takes the drag; null otherwise.
    AM_DragDrop::Receiver* getDropReceiver() const;
    // The editor's soundset archives, made on first use.
    AM_ViewArchives& getArchives();
    // Events are blocked while a dialog or text input is open (the modal
    // flag); keys then go to the text input.
    virtual void setEventsBlocked(bool on) { eventsBlocked = on ? 1 : 0; }
    virtual bool areEventsBlocked() const { return eventsBlocked != 0; }
    bool isTracking() const { return tracking != 0; }
    // The control follows the mouse until the release, also when it starts
    // following by itself; releaseMouse lets it go before the release.
    void captureMouse(AM_ViewControl* control)
    {
        currentControl = control;
        tracking = control ? 1 : 0;
    }
    void releaseMouse() { tracking = 0; }

    // ----------------------------------------------------- text input
    // A control asks for a text: the request is kept until abortTextInput;
    // the drawing subclass opens its dialog (begin) or in-place field
    // (start). maxLength is the size of the target's buffer in bytes.
    virtual void beginTextInput(AM_ViewControl* target, uint32_t maxLength, char* text,
                                void* cookie, bool multiLine);
    virtual void startTextInput(AM_ViewControl* target, uint32_t maxLength, char* text,
                                void* cookie);
    // Ends the input: the target hears message 67 (argument 1 aborted, 0
    // accepted; pointer the cookie) and the request is forgotten.
    virtual void abortTextInput(bool aborted);
    // Keys while events are blocked: Return commits, Escape cancels.
    virtual bool handleTextInputKey(int32_t key, uint32_t modifiers);
    virtual void cancelTextInput() {}
    virtual void commitTextInput() {}
    int32_t getTextInputMode() const { return textInputMode; }
    void setTextInputMode(int32_t mode) { textInputMode = mode; }
    AM_ViewControl* getTextInputTarget() const { return textInputTarget; }
    uint32_t getTextInputMaxLength() const { return textInputMaxLength; }
    char* getTextInputBuffer() const { return textInputBuffer; }
    int32_t getTextInputDepth() const { return textInputDepth; }
    // Records the module selection for saving: the kind, and the provider
    // hears of module and kind.
    virtual void showSavePresetDialog(const char* moduleName, const char* presetName,
                                      uint32_t maxLength);
    uint32_t getTextInputKind() const { return textInputKind; }
    // The "Preset exists" question: 1 "Backup + Save", 2 "Overwrite", 0
    // "Cancel", or -1 when it is left open in the editor and the answer goes
    // to later once given. The drawing subclass asks; the base answers 0.
    virtual int32_t askOverwritePreset(const char* presetName, std::function<void(int32_t)> later);
    // Closes the "Preset exists" question if it is open, without an answer.
    virtual void withdrawOverwriteQuestion() {}

    // The tick's part of the loader before it may start it: installs what
    // the loader has decoded and redraws everything when asked to once the
    // loader has finished.
    void serviceImageLoader();
    // Starts the loader on the bitmaps that are used and not loaded now
    // (frames included), in tree order. A running loader is stopped first.
    void startImageLoader();
    // Stops the loader and waits for it; what it decoded and was not
    // installed yet is dropped. Done before graphics are unloaded, reloaded
    // or deleted and before a theme switch.
    void stopImageLoader();
    // Waits until the loader has run out of work, then installs its results.
    void waitForImageLoader();
    // Installs the loader's results that have arrived.
    void installLoadedImages();
    // Redraw everything once the loader has finished.
    void setRedrawWhenImagesLoaded(bool on) { redrawWhenImagesLoaded = on ? 1 : 0; }
    // The rounds the last loader ran (diagnostics).
    int imageLoaderRounds() const;
    bool isImageLoaderRunning() const;
    // Tests shorten the loader's pauses.
    void setImageLoaderTiming(const AM_ImageLoader::Timing& timing) { loaderTiming = timing; }

protected:
    // Keeps a text-input request (target, buffer size, buffer, cookie) and
    // counts the open input.
    void recordTextInput(AM_ViewControl* target, uint32_t maxLength, char* text, void* cookie);
    void setTracking(bool on) { tracking = on ? 1 : 0; }
    // What the drawing subclass paints over the picture of a rectangle
    // before it is presented (its text field and dialogs); nothing here.
    virtual void paintModalOverlays(AM_Context* context, const AM_Rect& rect);

private:
    friend struct AM_ViewInstanceRecord;
    void openEngineFace();
    void deleteOwnedObjects();
    void releaseInstanceRecord();
    AM_ProductNames productNames() const;
    AM_PrefRec* findPreference(const char* section, const char* key, int32_t id);
    void dropUndoRecords();
    void stepHistory(bool forward);
    // A sound the host or a MIDI program brought (the provider's state load
    // count moved without the editor's own load): the records hold values of
    // the sound before, so the closed ones go and a gesture still open is
    // dropped when it closes; the skin editor's steps and gestures stay.
    void forgetHistoryOfReplacedSound();
    // Deletes the closed records but the skin editor's steps that hold no
    // value (logged "the sound was replaced outside the editor: flushing
    // Undo History") and updates the buttons.
    void dropClosedRecordsOfReplacedSound();
    int32_t storedScaleIndex();
    void loadMainScript(AM_Rect& windowRect);
    void readLine(AM_ScriptLine& line, bool editable);
    void readControlLine(AM_ScriptLine& line, bool editable);
    void readVPropertyLine(AM_ScriptLine& line, bool editable);
    void readPropertyLine(AM_ScriptLine& line);
    void readIncludeLine(AM_ScriptLine& line);
    void readThemeLine(AM_ScriptLine& line);
    void readDefaultLine(AM_ScriptLine& line);
    void readReferenceLine(AM_ScriptLine& line);
    bool writeScriptFile(const std::string& path, const std::string& text);
    // Notes the text of the setup script as this editor read or wrote it.
    void stampSetup(const std::string& path, const std::string& text);
    void tickModalBoxes();
    void showChangedBlocks();
    // The skin editor's keys and the arrow keys' focus move
    // (AM_ViewManKeys.cpp).
    bool runSkinEditorKey(int32_t key, uint32_t modifiers);
    // The keys that show or hide a tool pane; false for other keys.
    bool runToolPaneKey(int32_t key);
    bool moveFocusByArrow(int32_t key, uint32_t modifiers);
    // A key outside the skin editor: the focus control's value entry, the
    // arrow keys' focus move, else the default key receiver.
    bool passKeyToControls(int32_t key, uint32_t modifiers);
    // Return and Escape while a message box shows; false for other keys.
    bool answerModalBoxByKey(int32_t key);
    void toggleToolPane(AM_ViewControl* pane);
    void tickTimerClients();
    void tickImageLoader();
    void storeDirty(const AM_Rect& r);
    void paintRect(const AM_Rect& r, AM_AGG_Context& context);
    void paintOutside(const AM_Rect& r, const AM_Rect& excluded, AM_AGG_Context& context);
    void paintBand(const AM_Rect& band, AM_AGG_Context& context);
    // A box's button code ("mmCC", "mmAC", "mmDC") answers the box showing;
    // false for other codes. A press that began before the box showed (the
    // second click of a double click on the box before) answers nothing.
    bool answerModalBox(uint32_t code, bool byKey = false);
    bool runPresetCommand(uint32_t code, const char* argument);
    bool runSelectionCommand(uint32_t code);
    void transformSelection();
    void arraySelection();
    void openFolderOrDocument(const char* path);
    bool sendMidiLearn(int32_t parameter, int32_t command);
    bool canLearn() const;
    void selectDefaultSkin(const char* value);
    // Stores the default of each preset browser switch the store lacks, with
    // save clear: a preset list's switch registers with its record as the
    // list opens, and one made without a record never hears a change made
    // in another editor.
    void storePresetBrowserDefaults();
    std::string skinInUse();
    const AM_SkinTheme* findThemeOfPath(const std::string& path) const;
    // Tells the graphics to load again (a gamma change).
    void reloadGraphics();

    uint8_t deleting = 0;
    uint8_t inEvent = 0; // an event handler runs
    AM_Point windowOffset;
    AM_Point lastMousePoint;
    uint32_t lastModifiers = 0;
    AM_ViewInstanceRecord* instanceRecord = nullptr; // counted by countEditorInRecord
    std::unique_ptr<AM_AudioMan> ownAudioManager;
    AM_View_Interface* viewInterface = nullptr;
    void* editor = nullptr;
    AM_Graphic* firstGraphic = nullptr; // owns its later siblings
    AM_Colour* firstColour = nullptr;   // owns its later siblings
    // The elements that a theme's lines took from the gradients of the skin
    // before: out of the list and the object host, kept until the view
    // manager goes, since a graphic of that skin may still paint with one.
    AM_Colour* retiredColours = nullptr; // owns its later siblings
    // While a theme is loaded: the colours its lines have described so far.
    std::vector<const AM_Colour*>* themeColours = nullptr;
    AM_ViewControl* rootPane = nullptr; // owns its later siblings
    // The controls a skin's lines put straight into the top control, beside
    // the root view (a parent the script does not hold, or the top control
    // named): they belong to the skin and go with the root view.
    std::vector<AM_ViewControl*> skinControlsBesideRoot;
    AM_ViewControl* currentControl = nullptr;
    AM_ViewControl* pressedControl = nullptr;
    AM_ViewControl* defaultKeyReceiver = nullptr;
    AM_ViewControl* navigationAnchor = nullptr;
    int32_t navigationDirection = 0;
    const ParamInfo* recentParameters[kRecentParameters] = {};
    uint32_t recentParameterCount = 0;
    uint32_t mouseDownCount = 0;
    uint32_t modalBoxPressCount = 0; // mouseDownCount when the box showing was shown
    AM_ViewControl* timerChainHead = nullptr;
    AM_ViewControl* wheelGestureControl = nullptr;
    AM_ViewControl* hoverControl = nullptr;
    AM_Point lastHoverPoint;
    uint8_t hoverAccepted = 0;
    AM_ViewControl* displayChainHead = nullptr;
    AM_ViewControl* firstSelected = nullptr;
    uint8_t dirty = 0;
    uint8_t timerChainDirty = 0;
    uint8_t interfaceUpdateRequested = 0;
    uint8_t interfaceUpdateArgument = 0;
    uint32_t complexUpdateParameter = 0;
    // This editor's place in the instance's data-block changes.
    AM_ComplexUpdateCursor complexCursor;
    std::unique_ptr<AM_ObjectHost> objectHost;
    AM_View_ControlsRegistrar* registrar = nullptr;
    uint8_t menuOpen = 0;
    std::vector<AM_MenuEntry> menuEntries;
    AM_Point menuPosition;
    AM_ViewControl* menuOwner = nullptr;
    int32_t subMenuCount = 0;
    int32_t lastMenuEntry = 0;
    uint8_t lastMenuEntryWasSeparator = 0;
    AM_ValueHint valueHints[kValueHints];
    uint8_t editMode = 0;
    uint8_t constructionHistory = 0;
    uint8_t liveScale = 1;
    uint8_t refreshRequested = 0;
    ProcessDescription productDescriptor;
    float scale = 1.0f;
    float inverseScale = 1.0f;
    int32_t editorOpenCount = 0;
    int32_t midiLearnSet[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t midiLearnCount = 0;
    std::unique_ptr<AM_StopWatch> stopWatch;
    AM_UndoObject* undoHistory = nullptr; // owns its later siblings
    AM_UndoObject* pendingUndo = nullptr;
    uint8_t moveUndoOpen = 0;
    uint8_t keepUndoOpen = 0;
    // The pending record began before the sound was replaced from outside.
    uint8_t discardPendingUndo = 0;
    // An undo or redo step is walking its records.
    uint8_t walkingHistory = 0;
    // The provider's state load count the history belongs to.
    uint32_t seenStateLoads = 0;
    uint8_t editorSession = 0;
    uint8_t firstClick = 1;
    uint8_t dragSelect = 0;
    uint8_t dragSelectAdds = 0;
    uint8_t cloning = 0;
    uint8_t unsavedEdits = 0;
    int32_t cloneMode = 0;
    AM_Graphic* copiedGraphic = nullptr;
    uint8_t eventsBlocked = 0;
    uint8_t tracking = 0;
    uint8_t dragGuard = 0;
    AM_ViewControl* rootView = nullptr;
    AM_ViewControl* editRoot = nullptr;
    std::string paths[kScriptPaths];
    bool pathSet[kScriptPaths] = {};
    std::vector<AM_SkinTheme> themes;
    // The Author and Preference lines of the skin's editable scripts, as
    // read (name, id, value text with its escapes), which a save writes back.
    struct ScriptVProperty
    {
        std::string name;
        int32_t id = 0;
        std::string value;
    };
    std::vector<ScriptVProperty> scriptVProperties;
    // The DEFAULT lines of the skin's scripts (not of a pane's), as read,
    // the last value of a type, property and id in the place of its first,
    // which a save writes back. The preference store that keeps them is
    // shared by every editor of the product and kept across skins, so it
    // also holds the lines of other skins.
    struct ScriptDefault
    {
        std::string type;
        std::string property;
        int32_t id = 0;
        std::string value;
    };
    std::vector<ScriptDefault> scriptDefaults;
    uint32_t currentTheme = 0;
    std::string currentSetupPath;
    std::string lastLoadedPath;
    // The script stampSetup noted, and the hash of its text.
    std::string stampedSetupPath;
    size_t setupStamp = 0;
    std::string noGuiMessage;
    WorkArea workArea;

    // The tick.
    uint8_t absolutelyNoDrawing = 0;
    uint8_t inTimer = 0;
    int32_t presetStepCount = 0;
    std::deque<std::unique_ptr<AM_View_IModalMessageBox>> modalBoxQueue;
    std::unique_ptr<AM_View_IModalMessageBox> currentModalBox;
    int32_t pendingThemeLoad = -1;
    int32_t wheelGestureTicks = 0;
    AM_ViewControl* keyStepControl = nullptr;
    const AM_UndoObject* keyStepRecord = nullptr;
    int32_t keyStepTicks = 0;
    std::vector<AM_TimerClient*> timerClients;
    std::vector<AM_TimerClient*> pendingTimerRemovals;
    uint8_t iteratingTimerClients = 0;
    int32_t scaleReapplyTicks = kScaleReapplyTicks;
    uint8_t imageLoaderEnabled = 0;
    uint8_t imageLoaderRequested = 0;
    std::atomic<uint8_t> imageLoaderStarted{0};
    int32_t colourProfileChanges = 0;

    // The dirty region and the overlay list.
    std::array<AM_Rect, kDirtySlots> dirtyRects{};
    int32_t drawStartSlot = 0;
    AM_Rect paintLimit;
    AM_Rect excludedRect;
    std::vector<AM_ViewControl*> overlayList;      // kOverlayEntries once used
    std::vector<AM_ViewControl*> overlayCompanion; // handed to the controls
    int32_t overlaySuppression = 0;
    uint8_t firstDrawPending = 1;

    char hintText[kHintChars + 1] = {};

    float ledValue = 0.0f;
    uint8_t preferencesRegistered = 0;
    // Set while initialize reads the skin of an editor opened beside
    // another: the preferences file is not read again after it, so the
    // values the open editors share (the file's, the user's) must not give
    // way to the skin's lines.
    bool openingBesideOthers = false;
    std::unique_ptr<AM_Menu::Menu> menuModel;
    std::atomic<bool> forcedTransparency{false};
    AM_ViewControl* noGuiTitleLabel = nullptr;
    AM_Rect editorRect;
    AM_ViewControl* textInputTarget = nullptr;
    uint32_t textInputMaxLength = 0;
    uint32_t textInputKind = 0;
    char* textInputBuffer = nullptr;
    void* textInputUser = nullptr;
    int32_t textInputDepth = 0;
    int32_t textInputMode = 0;
    std::unique_ptr<AM_ImageLoader> imageLoader;
    std::unique_ptr<AM_ViewArchives> archives;
    AM_ImageLoader::Timing loaderTiming;
    uint8_t redrawWhenImagesLoaded = 0;
};

// Sets the three fields of the record to 0 and answers it.
inline std::array<float, 3>& AM_clear12(std::array<float, 3>& record)
{
    record.fill(0.0f);
    return record;
}
