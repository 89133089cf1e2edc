// The view manager of an open editor, as far as the drawing core needs it:
// the object host of its skin objects, the skin's colour and graphic lists
// with the readers of their script lines, off-screen contexts, the status
// records, and the image loader. The GUI core builds the rest of the view
// manager on this class.
//
// Thread: user interface, but for the image loader's own thread.
#pragma once

#include "AudioModulesFrame/framework/AM_Object.h"
#include "AudioModulesFrame/framework/AM_ViewManBase.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class AM_AGG_Context;
class AM_Colour;
class AM_Graphic;
class AM_PngGraphic;
struct AM_Rect;
struct AM_ScriptLine;

// One line of the editor's status display, filled in place by its owner.
struct AM_StatusRecord
{
    void* owner = nullptr;
    uint8_t flag = 0;
    char name[32] = {};
    char text[40] = {}; // 39 characters and the zero
};

class AM_ViewMan : public AM_ViewManBase
{
public:
    static constexpr int32_t kHostCapacity = 10000;

    AM_ViewMan();
    ~AM_ViewMan() override;

    AM_ObjectHost& getHost() { return host; }

    // Registers the colour in the host and appends it to the top-level
    // colours; the list owns it.
    void addColour(AM_Colour* colour);
    // The colour or gradient element of exactly that name; with a null name
    // the first colour. Null when there is none.
    AM_Colour* findColour(const char* colourName) const;
    // Reads one COLOUR or COL_ELEMENT line: an existing colour of the name
    // takes the word, otherwise a new one is made (an element as the last
    // child of its parent). Lines without a name or with a zero word, and
    // elements without their parent, are logged and ignored. Returns
    // whether the line was taken.
    bool readColourLine(AM_ScriptLine& line);
    // The colour section of the skin: every colour's line, in list order.
    void writeColours(std::string& script) const;

    // Graphics (AM_ViewManGraphics.cpp).
    static constexpr int kStatusRecords = 8;

    // Registers the graphic in the host and appends it to the top-level
    // graphics; the list owns it.
    void addGraphic(AM_Graphic* graphic);
    // The graphic of exactly that name under the script id being read, else
    // under script id 0; null when none.
    AM_Graphic* findGraphic(const char* graphicName) const;
    AM_Graphic* getGraphics() const { return firstGraphic; }
    // The id of the skin script being read; graphics made meanwhile carry it.
    void setScriptId(int32_t id) { scriptId = id; }
    int32_t getScriptId() const { return scriptId; }
    // Reads one GRAPHIC or GR_PROPERTY line: a GRAPHIC line of a known type
    // makes that graphic unless one of the name exists; a GR_PROPERTY line
    // goes to the graphic it names. Returns whether the line was taken.
    bool readGraphicLine(AM_ScriptLine& line);
    // The graphics section of the skin: every graphic's lines (message 39),
    // then what graphics write after all others (message 40).
    void writeGraphics(std::string& script) const;
    // A bitmap graphic of the file; nothing is loaded yet. Owned by the
    // caller until it is added.
    AM_Graphic* createPngGraphic(const std::string& folder, const std::string& fileName,
                                 int32_t graphicScriptId);

    // The editor scale by which off-screen layers are sized (1 at first).
    float getScale() const { return editorScale; }
    void setScale(float scale) { editorScale = scale; }
    // A new off-screen context of trunc(width) × trunc(height) pixels, owned
    // by the caller.
    AM_AGG_Context* createContext(const AM_Rect& r) const;

    // The index 0..4 of the "Graphics Gamma" preference ("brighter",
    // "bright", "neutral", "dark", "darker", or the index as a number); 2
    // with an alert when it is missing or unknown. Thread: any, as far as
    // readPreference is.
    virtual int getGraphicsGamma() const;
    // The text of a preference, or false when there is none. The base has
    // no preferences; the editor's view manager reads its preference store.
    virtual bool readPreference(const char* section, const char* key, std::string& value) const;
    // Makes every bitmap loaded afterwards count as transparent.
    bool forceTransparency() const { return forcedTransparency.load(); }
    void setForceTransparency(bool on) { forcedTransparency.store(on); }

    // Status record index, or null outside 0..kStatusRecords - 1.
    AM_StatusRecord* statusRecord(int index);
    // Stores the flag and delivers message 60 (index, record) to the status
    // listener, when one is set.
    void setStatusFlag(int index, uint8_t flag);
    void setStatusListener(AM_Object* listener) { statusListener = listener; }

    // Starts the image loader on its own thread: rounds of message 127 to
    // the bitmaps that exist now, until a round has nothing left to load or
    // loads nothing new. A running loader is stopped first.
    void startImageLoader();
    // Asks the loader to stop after the bitmap it is loading and waits for
    // it. Also done by the destructor.
    void stopImageLoader();
    // Waits until the loader has run out of work.
    void waitForImageLoader();
    // The rounds the last loader ran (diagnostics).
    int imageLoaderRounds() const { return loaderRounds.load(); }

private:
    void runImageLoader(const std::vector<AM_PngGraphic*>& bitmaps);

    AM_ObjectHost host;
    AM_Colour* firstColour = nullptr;   // owns its later siblings
    AM_Graphic* firstGraphic = nullptr; // owns its later siblings
    int32_t scriptId = 0;
    float editorScale = 1.0f;
    std::atomic<bool> forcedTransparency{false};
    std::array<AM_StatusRecord, kStatusRecords> statusRecords{};
    AM_Object* statusListener = nullptr;
    std::thread imageLoaderThread;
    std::atomic<bool> stopLoading{false};
    std::atomic<int> loaderRounds{0};
};
