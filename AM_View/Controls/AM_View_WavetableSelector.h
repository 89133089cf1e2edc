// The wavetable selector of the skin ("WavetableSelector On-Off"): shows
// which wavetable a module uses in two lines (where it was found, and the
// file), and chooses another from a menu of the shared wavetable file tree,
// steps through the files or folders from listener ports, unloads it, takes
// a formula from the text entry, rescans the folder and reveals the current
// file's folder. The choice goes to the module as a reference block; the
// module reports its loading progress on a meter.
//
// The block's text comes from presets: it is used only as a path relative
// to the wavetable folder without "..", and only a folder inside the
// wavetable folder is ever revealed.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AM_View/Controls/AM_View_WavetableReference.h"

#include <cstdint>
#include <string>

class WaveTableTree;

class AM_View_WavetableSelector : public AM_FontControl
{
public:
    // Ports and listener ports.
    static constexpr int32_t kFilePort = 0;
    static constexpr int32_t kStatusPort = 1;
    static constexpr int32_t kPrevFolder = 0;
    static constexpr int32_t kNextFolder = 1;
    static constexpr int32_t kPrevTable = 2;
    static constexpr int32_t kNextTable = 3;
    // Colour and graphic slots.
    enum ColourSlot : int32_t
    {
        kBackgroundColour = 0,
        kBorderColour = 1,
        kTextColour = 2,
        kBackgroundHiliteColour = 3,
        kTextHiliteColour = 4,
    };
    static constexpr int32_t kBackgroundGraphic = 0;
    // Sub-codes of the menu's own commands (code 5 in the low half).
    enum SubCode : int32_t
    {
        kChooseNode = 0,
        kEnterTerm = 1,
        kRefresh = 2,
        kShowInExplorer = 3,
        kUnloadCurrent = 4,
    };
    // The object message that asks every selector to rescan.
    static constexpr uint32_t kRescanMessage = 198;
    // A port-0 parameter with this descriptor flag gets no hover calls.
    static constexpr uint32_t kNoHoverFlag = 0x100;
    static constexpr size_t kLineBytes = 128;
    static constexpr size_t kFormulaShown = 20;

    AM_View_WavetableSelector(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_WavetableSelector() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "WavetableSelector On-Off"; }

    // Port 0 only: the block (at most 624 bytes, its text ended within its
    // field) becomes the current block and the resolved path is worked out;
    // a block naming another table ends folder browsing.
    void setParameterValue(int32_t i, const void* value) override;
    void timer() override;
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    void listenerValueChanged(int32_t k, const void* value) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // The second press of a double click opens the menu as a press does,
    // inside the press's undo step, so that its choice can be undone.
    bool doubleClickIsPress() const override { return true; }
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void draw(AM_Context* context) override;

    // The own operations, in their slot order.
    // Sends a block naming the file (location kind 2, content kind 0) when
    // the path has one of the four extensions, is a contained relative path
    // and fits the text field; otherwise logs and sends nothing.
    virtual void loadWavetableFile(const char* relativePath);
    // Works out the location and file lines from the current block.
    virtual void updateDisplayTexts();

    // Steps through the files of the tree (folder mode: to the nearest file
    // in another folder), wrapping at either end.
    void step(bool folderMode, bool forwards);

    const WavetableReference& getCurrentBlock() const { return current; }
    WavetableReference& getFormulaBlock() { return formula; }
    const std::string& getResolvedPath() const { return resolvedPath; }
    const char* getFileLine() const { return fileLine; }
    const char* getLocationLine() const { return locationLine; }
    bool isBrowsingFolder() const { return browsing != 0; }
    const char* getBrowsedFolderName() const { return browsedName; }
    float getProgress() const { return progress; }

    // The longest start of the text, cut between UTF-8 characters, that
    // measures at most width on the context.
    static std::string shortenToWidth(AM_Context* context, const std::string& text, float width);

private:
    void openMenu(const AM_Point& point);
    void chooseNode(const WaveTableTree* node);
    void showInExplorer();
    void unloadCurrent();
    void sendBlock(const WavetableReference& block);
    void setLine(char* line, const std::string& text);
    bool isConnected(int32_t port);

    WavetableReference current;
    WavetableReference formula;
    std::string resolvedPath;
    // The block's text was refused as a path (absolute, "..", not UTF-8).
    bool refusedPath = false;
    char fileLine[kLineBytes] = {};
    char locationLine[kLineBytes] = {};
    float progress = 0.0f;
    uint8_t browsing = 0;
    // The shared tree's generation when the menu was built.
    uint32_t menuTreeGeneration = 0;
    std::string browsedPath;
    char browsedName[kLineBytes] = {};
};
