// The multipoint wave editor of the skin ("MultiPoint"): one of the 16 waves
// of a multipoint waveset, its points dragged, inserted, removed, shaped and
// band-selected, or in draw mode its rendered values painted column by
// column; a menu applies the waveset operations. A wave order control may be
// attached as its client, which it tells about changed and selected waves.
// Every edit sends the whole block through changeParameterValue.
//
// Thread: user interface, every entry point.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_MultiPointData.h"

#include <cstdint>

class AM_View_MultiOrder;

class AM_View_Multipoint : public AM_ViewControl
{
public:
    enum PortIndex : int32_t
    {
        kCurvePort = 0,
        kWavetablesPort = 1,
        kSelectPort = 2,
        kModePort = 3,
    };
    enum Mode : int32_t
    {
        kCyclic = 0,
        kOneShot = 1,
        kDraw = 2,
    };
    // The menu commands, carried as command * 65536 + 5.
    enum Command : int32_t
    {
        kCopyWaveset = 0x20,
        kPasteWaveset = 0x21,
        kInsertPoint = 0x23,
        kRemovePoint = 0x24,
        kSmooth = 0x28,
        kLinear = 0x29,
        kPeaks = 0x2a,
        kDistribute = 0x2d,
        kClearOrLineUp = 0x2e,
        kBlur = 0x32,
        kSharpen = 0x33,
        kMaximize = 0x34,
    };
    static constexpr int32_t kHandles = MultipointWaveset::kSlots + 1;
    // A handle is hit below this squared pixel distance.
    static constexpr float kHandleHit = 59.0f;
    static constexpr float kInset = 5.0f;

    AM_View_Multipoint(AM_ViewMan* viewMan, const AM_Rect& rect);
    // Detaches the client, which forgets this editor.
    ~AM_View_Multipoint() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "MultiPoint"; }
    void setParameterValue(int32_t i, const void* value) override;
    // A block larger than the editor's copy goes out whole, the bytes past
    // the copy as the parameter holds them.
    void sendParameterValue(int32_t i, const void* value) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // The base would hold a gesture with the host on all four ports for the
    // press, the wave selection and the mode among them; a press edits the
    // points or the drawn values, and holds the gesture of that block itself
    // (mouseDown to mouseUp), so that a host writing the automation of
    // touched parameters leaves the selection and the mode alone.
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // The wheel does nothing here and is not passed on.
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;
    // A copy made in one clone with a copy of the wave order control this
    // editor serves becomes that copy's editor.
    void cloned(AM_ViewControl* copy) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    virtual int32_t getSelectedWave() const { return selectedWave; }
    // Selects wave w (limited to 0..15) and sends it to port "Select" when
    // connected.
    virtual void selectWave(int32_t w);
    // The waveset operations on the rendered values in draw mode (sending
    // "Wavetables"), on the points otherwise (sending "Curve").
    virtual void moveWave(int32_t from, int32_t to);
    virtual void copyWave(int32_t from, int32_t to);
    virtual void morphWaves(int32_t a, int32_t b);
    // Stores the client (null detaches); a former client forgets this
    // editor, a new one hears the selected wave.
    virtual void setClient(AM_View_MultiOrder* order);
    // Wave w reduced to count values (1..256) in the process-wide buffer,
    // valid until the next rendering by any editor.
    virtual float* getWaveThumbnail(int32_t w, int32_t count);
    virtual void renderWave(int32_t w);
    // Applies a drag position; with send the changed block goes out.
    using AM_ViewControl::dragTo;
    virtual void dragTo(const AM_Point& point, bool send);

    // The handle (0..n, n the end handle) nearest the point within reach,
    // -1 for none.
    int32_t hitTest(const AM_Point& point) const;
    AM_Point handlePosition(int32_t h) const;
    AM_Rect drawingArea() const;

    const MultipointWaveset& getWaveset() const { return waveset; }
    const MultipointWaveValues& getWaveValues() const { return values; }
    int32_t getMode() const { return mode; }
    float getSelectPosition() const { return selectPosition; }
    bool isHandleSelected(int32_t h) const { return h >= 0 && h < kHandles && selection[h] != 0; }
    int32_t getSelectedCount() const { return selectedCount; }
    bool isBandActive() const { return bandActive; }
    const AM_Rect& getBand() const { return band; }
    AM_View_MultiOrder* getClient() const { return client; }

private:
    AM_Multipoint::Closing closing() const;
    void sendCurve();
    void sendValues();
    void allWavesChanged();
    void waveChanged(int32_t w);
    void clearSelection();
    void selectOnly(int32_t h);
    void removeAt(int32_t h);
    void insertAt(float x, float y);
    void openDrawMenu(const AM_Point& point);
    void openPointMenu(const AM_Point& point, int32_t hit);
    bool runCommand(int32_t command);
    void startPointDrag(const AM_Point& point, int32_t hit, uint32_t modifiers);
    void drawColumn(const AM_Point& point, float scale);
    void movePoints(float dx, float dy);
    void selectInBand();
    // Drawing.
    void drawValues(AM_Context* context);
    void drawPoints(AM_Context* context);
    void drawMorphCurve(AM_Context* context);

    MultipointWaveset waveset;
    MultipointWaveValues values{};
    AM_Point press;
    AM_Point lastDrag;
    int32_t selection[kHandles] = {};
    int32_t selectedCount = 0;
    int32_t selectedWave = 0;
    float selectPosition = 0.0f;
    int32_t mode = kCyclic;
    int32_t dragKind = 0;
    bool bandActive = false;
    AM_Rect band;
    int32_t lastColumn = -1;
    // The gesture of the block the running press edits.
    AM_PortGestures gestures;
    float drawValue = 0.0f;
    int32_t menuPoint = -1;
    float menuX = 0.0f;
    float menuY = 0.0f;
    AM_View_MultiOrder* client = nullptr;
    float lineWidth = 1.0f;
    float dotSize = 5.0f;
    int32_t dotShape = 0;
};
