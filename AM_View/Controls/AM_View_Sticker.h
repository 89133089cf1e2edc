// The sticker (skin type "Sticker"): a small label showing an image chosen
// from a frame strip and a text, both kept in module parameters, which the
// user may drag around inside its pane, the position kept in two more
// parameters.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_FontControl.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AM_MultiFrameGraphic;
class AM_PngGraphic;

class AM_View_Sticker : public AM_FontControl
{
public:
    static constexpr int32_t kTextPort = 0;
    static constexpr int32_t kImagePort = 1;
    static constexpr int32_t kXPort = 2;
    static constexpr int32_t kYPort = 3;
    // Texts of at most this many bytes edit on one line; longer ones live in
    // the long-text buffer, edit in a multi-line dialog and wrap.
    static constexpr int32_t kShortCapacity = 32;
    static constexpr int32_t kDisplayBytes = 256;
    static constexpr int32_t kImageNameBytes = 64;
    static constexpr int32_t kMaxImages = 32;
    static constexpr int32_t kLabelBytes = 96;
    // Menu items (index in the command's high half, kind 5).
    static constexpr int32_t kToggleMovable = 1;
    static constexpr int32_t kToggleTextEditable = 2;
    static constexpr int32_t kToggleCustomizable = 3;
    static constexpr int32_t kAlignLeft = 4;
    static constexpr int32_t kOpenCustomFolder = 7;
    static constexpr int32_t kFirstImage = 9;

    // Named "Sticker <id>", the display text its name; joins the timer chain.
    AM_View_Sticker(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "Sticker"; }

    // At most 255 characters; redraws.
    void setText(const char* text) override;
    const char* getText() const override { return displayText; }

    // 67 sends the edited text (or only redraws in edit mode), 70 redraws.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // Port 0's block size becomes the text capacity.
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // Only a movable sticker's press changes parameters (its position): a
    // click on another one begins no touch with the host.
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return movable != 0;
    }
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // Steps through the images; a run of notches is one undo step of the
    // image (the text and the position stay out of it).
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool wheelMovesPort(int32_t port) const override { return port == kImagePort; }
    // Places the sticker from its position parameters inside the pane.
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    // A movable sticker stays hidden until its first tick has placed it.
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // The menu label of an image file: without a leading "<digits>_" that
    // something follows, and without the extension.
    static std::string imageLabel(const std::string& fileName);

    int32_t getTextCapacity() const { return textCapacity; }
    int32_t getSelectedImage() const { return selectedImage; }
    const char* getLongText() const { return longText.empty() ? nullptr : longText.data(); }
    bool isPlaced() const { return placed != 0; }
    const char* getImageLabel(int32_t i) const { return i >= 0 && i < kMaxImages ? labels[i] : ""; }

    float textOffsetX = 0.0f;
    float textOffsetY = 0.0f;
    uint8_t textEditable = 0;
    uint8_t movable = 0;
    uint8_t imageCustomizable = 0;

private:
    // The background strip, or null; a graphic of another type logs that it
    // is the wrong type.
    AM_MultiFrameGraphic* strip(bool logWrongType) const;
    int32_t imageCount(bool logWrongType) const;
    AM_PngGraphic* imageAt(int32_t i) const;
    static bool loads(AM_PngGraphic* image);
    // The frame of that file name; a name of cutLength characters (what
    // the name's block holds) also finds the first frame it begins.
    void selectImageByName(const char* name, size_t cutLength);
    // The name through port 1; as one step of the undo history when the
    // user chose it.
    void sendImageName(const std::string& fileName, bool asUndoStep);
    // A user change of a port made in one go (a text typed, an image
    // chosen): one step of the undo history, as a drag or a typed value is.
    void changeAsUndoStep(int32_t port, const void* value);
    void sendPosition(float x, float y);
    // x and y relative to the pane become absolute bounds.
    void placeAt(float x, float y);
    // Moves the sticker back inside its pane (a parent that is a pane);
    // the first placement logs the bounds.
    void keepInsidePane(bool logBounds);
    void showImageMenu(const AM_Point& point);
    void openCustomFolder();
    void chooseImage(int32_t i);
    void startTextEdit();

    char displayText[kDisplayBytes] = {};
    char editBuffer[kShortCapacity + 1] = {};
    std::vector<char> longText;
    int32_t textCapacity = 0;
    int32_t selectedImage = -1;
    AM_Graphic* lastBackground = nullptr;
    int32_t lastFrameCount = 0;
    uint8_t placed = 0;
    char labels[kMaxImages][kLabelBytes] = {};
};
