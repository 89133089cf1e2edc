// What the three format editors share when a host opens or closes the
// editor: the drawing view manager over the format's provider, pointed at
// the data folder's "Scripts", "Images" and "Fonts", initialised with a
// starting size that the skin replaces, and the X11 child window of the
// host's parent; closing deletes the preset lists, the view manager and the
// window. Every close step checks its object, so closing an editor that
// never opened does nothing.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_WindowsWindow.h"

#include <cstdint>
#include <memory>
#include <string>

class AM_AudioMan;

class AM_FormatEditor
{
public:
    // The data folder's maker name.
    static constexpr const char* kMakerName = "vexo";

    // The forms of the default skin: the laid-out panels (the product's own
    // skin), or one generated control per parameter, module by module (the
    // theme "Generated").
    enum class SkinForm
    {
        kLaidOut,
        kGenerated
    };
    // The theme that holds the generated form.
    static constexpr const char* kGeneratedTheme = "Generated";
    // Writes the product's default skin script for a provider in a form;
    // installed by the control types' library, which knows the controls it
    // is made of.
    using DefaultSkinWriter = std::string (*)(AM_View_Interface& provider, SkinForm form);
    static void setDefaultSkinWriter(DefaultSkinWriter writer);
    // The script of the preferences pane in the Scripts folder, and its
    // writer (installed with the default skin's); a data folder without
    // the script gets it as the editor opens, whatever skin it holds.
    static constexpr const char* kPreferencesMenuScript = "PreferencesMenu.txt";
    using PreferencesMenuWriter = std::string (*)();
    static void setPreferencesMenuWriter(PreferencesMenuWriter writer);

    AM_FormatEditor() = default;
    ~AM_FormatEditor() { close(); }
    AM_FormatEditor(const AM_FormatEditor&) = delete;
    AM_FormatEditor& operator=(const AM_FormatEditor&) = delete;

    // Steps 1 to 3 of opening: the view manager with the product
    // descriptor and the skin folders, initialised with (0, 0, width,
    // height). A data folder without the product's skin script gets the
    // default skin first, one without the theme "Generated" gets that
    // theme's script, and one without the preferences pane's script gets
    // that (each written whole through a temporary file). False
    // (logged) when the data folder is missing; the view manager then shows
    // its error pane. The provider outlives the editor.
    bool createViewMan(AM_View_Interface& provider, int32_t width, int32_t height);
    // Step 4: the child window of parent at the view manager's size. False
    // when no window could be made (no display).
    bool createWindow(unsigned long parent);
    // The reverse order of opening; the provider's lists go first.
    void close();
    // The size (pixels) the editor takes over a provider when it opens with
    // (0, 0, width, height): steps 1 to 3 without a window, closed again.
    // The provider's messages to the audio side are its own to hold back.
    struct Size
    {
        int32_t width;
        int32_t height;
    };
    static Size measure(AM_View_Interface& provider, int32_t width, int32_t height);
    // What of the instance's state the size the editor opens at depends on:
    // the "PCore" "GScale" value and the skin "PCore" "GFile" names (a
    // song's state may name another theme). A size measured for one setting
    // holds until either changes. Without an engine or the parameters, a
    // scale of 0 and no skin.
    struct SizeSetting
    {
        float scale = 0.0f;
        std::string skin;
        bool operator==(const SizeSetting&) const = default;
    };
    static SizeSetting storedSizeSetting(AM_AudioMan* engine);

    AM_AGG_ViewMan* getViewMan() const { return viewMan.get(); }
    AM_WindowsWindow* getWindow() const { return window.get(); }
    // The size the editor's picture has now (pixels): the skin's at the
    // scale, as last chosen.
    int32_t getWidth() const;
    int32_t getHeight() const;
    // Whether the editor, opened again, takes the scale it shows now: the
    // preferences' size choice scales the open editor but not the stored
    // scale, so a size remembered from this editor then no longer holds.
    // False without a view manager.
    bool reopensAtShownScale() const;

private:
    AM_View_Interface* provider = nullptr;
    std::unique_ptr<AM_AGG_ViewMan> viewMan;
    std::unique_ptr<AM_WindowsWindow> window;
};
