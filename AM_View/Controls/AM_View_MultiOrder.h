// The wave order control of the skin ("MultiOrder"): the 16 waves of an
// attached multipoint wave editor as a row of boxes with a thumbnail each.
// Clicks select a wave in the editor; Ctrl drags reorder, Alt drags morph a
// range, Ctrl+Alt clicks copy; a box menu morphs, duplicates and exchanges.
// The editor makes every data change; this control keeps the boxes, their
// glide and the thumbnails, fetched one per timer tick.
//
// Thread: user interface, every entry point.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_View_Multipoint;

class AM_View_MultiOrder : public AM_ViewControl
{
public:
    static constexpr int32_t kWaves = 16;
    static constexpr int32_t kThumbnailValues = 20;
    // The box menu's commands, carried as command * 65536 + 5.
    enum Command : int32_t
    {
        kMorph = 1,
        kDuplicate = 2,
        kExchange = 3,
    };
    enum DragKind : int32_t
    {
        kSelectDrag = 0,
        kReorderDrag = 1,
        kRangeDrag = 2,
    };
    // Where every box starts its glide from.
    static constexpr float kMiddle = 8.0f / 17.0f;

    AM_View_MultiOrder(AM_ViewMan* viewMan, const AM_Rect& rect);
    // Detaches the editor, which forgets this control, and leaves the timer.
    ~AM_View_MultiOrder() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "MultiOrder"; }
    // The ports carry no behaviour here.
    void setParameterValue(int32_t i, const void* value) override;
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    void boundsChanged() override;
    void timer() override;
    // The ports carry no behaviour: a press changes none of their
    // parameters, so it begins no host gesture of them; the gesture of the
    // editor's wave selection is held here (clientGestures).
    bool pressEditsParameters(const AM_Point& /*point*/) const override { return false; }
    // Nor do keys typed at it change port 0's parameter.
    bool keysEditFirstPort() const override { return false; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    // A copy made together with a copy of the editor (both in the copied
    // selection, or both inside a copied pane) serves that copy, so the
    // copied pair works as the pair it was copied from. An editor serves one order
    // control: a copy made without its editor stays detached.
    void cloned(AM_ViewControl* copy) override;

    virtual void layoutWave(int32_t w);
    // Wave w's thumbnail is stale.
    virtual void waveChanged(int32_t w);
    virtual void selectedWaveChanged(int32_t w);

    // Makes the editor the client (null: none): the former one is told to
    // let go, every thumbnail goes stale and the new one hears this control.
    void attachEditor(AM_View_Multipoint* editor);
    // Called by an editor that lets go of this control (or goes away):
    // forgets it when it is the client.
    void forgetEditor(const AM_View_Multipoint* editor);
    AM_View_Multipoint* getClient() const { return client; }
    // Called by an editor copied after this control's copy: when this is a
    // copy whose prototype serves the editor, made in the same clone, it
    // serves the editor's copy.
    void editorCloned(const AM_View_Multipoint& original, AM_View_Multipoint& copy);

    // The box under the point, -1 for none.
    int32_t boxAt(const AM_Point& point) const;
    const AM_Rect& getBox(int32_t w) const { return boxes[w]; }
    float getPosition(int32_t w) const { return current[w]; }
    float getTarget(int32_t w) const { return target[w]; }
    const float* getThumbnail(int32_t w) const { return thumbnails[w]; }
    bool isStale(int32_t w) const { return stale[w] != 0; }
    int32_t getStaleCount() const { return staleCount; }
    int32_t getSelectedWave() const { return selectedWave; }
    int32_t getAnchorWave() const { return anchorWave; }
    int32_t getInsertionSlot() const { return insertionSlot; }
    int32_t getDragKind() const { return dragKind; }

private:
    bool glide();
    void stepAnchor();
    void fetchThumbnail();
    void flagBetween(int32_t a, int32_t b);
    void dropReordered();
    void openBoxMenu(const AM_Point& point);
    // Opens undo records of the editor's waves and selection for the press.
    void recordEditorUndo();
    bool runCommand(int32_t command);
    AM_View_Multipoint* findEditor(uintptr_t address) const;

    float current[kWaves] = {};
    float target[kWaves] = {};
    AM_Rect boxes[kWaves];
    float thumbnails[kWaves][kThumbnailValues] = {};
    int32_t stale[kWaves] = {};
    int32_t staleCount = 0;
    AM_Point press;
    int32_t menuTarget = -1;
    int32_t selectedWave = 0;
    int32_t anchorWave = 0;
    int32_t insertionSlot = 0;
    int32_t dragKind = kSelectDrag;
    bool dragging = false;
    int32_t countdown = 0;
    AM_View_Multipoint* client = nullptr;
    // The host gesture of the client's wave selection, held from a press to
    // its release: a drag over the boxes is one touch of that parameter.
    AM_PortGestures clientGestures;
};
