// The skin-script writers: the whole skin in its five sections, one pane on
// its own, and the default-skin file. Every file is replaced atomically, so
// a failed save leaves the old script as it was.
#include "AM_Files/AM_FileView.h"
#include "AM_Files/AM_SafeWrite.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "ObjectLibrary/AM_Preferences.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr size_t kBoxWidth = 56;
constexpr size_t kTitleTabs = 5;

// The five-line block comment that opens a section.
void section(std::string& out, const char* title)
{
    const std::string inner(kBoxWidth - 1, ' ');
    out += "\n\n/" + std::string(kBoxWidth, '*');
    out += "\n*" + inner + "*";
    std::string titled = "\n*" + std::string(kTitleTabs, '\t') + title;
    const size_t used = 1 + kTitleTabs + std::strlen(title);
    titled += std::string(used < kBoxWidth ? kBoxWidth - used : 0, ' ') + "*";
    out += titled;
    out += "\n*" + inner + "*";
    out += "\n" + std::string(kBoxWidth, '*') + "/";
}

using AM_ScriptText::append;

// Whether the script that was noted with the stamp now holds another text;
// a script not noted, gone or unreadable is no change by another editor.
// It is read through a file view, which refuses a named pipe or a device
// put in its place at once where a stream would wait for a writer.
bool changedOnDisk(const std::string& path, const std::string& stampedPath, size_t stamp)
{
    if (path.empty() || path != stampedPath)
        return false;
    const AM_FileView::Handle file = AM_FileView::viewOfFile(path);
    if (!file)
        return false;
    const std::string text = AM_FileView::size(file) == 0
                                 ? std::string()
                                 : std::string(AM_FileView::data(file), AM_FileView::size(file));
    return std::hash<std::string>{}(text) != stamp;
}

// Whether the path is the skin's own script or the default-skin file of
// its Scripts folder (the product name followed by "default.txt"), which a
// pane's file must never replace.
bool isOwnSkinFile(const std::string& path, const std::string& setupPath,
                   const std::string* scripts, const char* productName)
{
    const fs::path file = fs::path(path).lexically_normal();
    if (file == fs::path(setupPath).lexically_normal())
        return true;
    return scripts &&
           file ==
               (fs::path(*scripts) / (std::string(productName) + "default.txt")).lexically_normal();
}

// Whether the user made the file or the folder that holds it read-only (a
// skin installed from someone else, kept as it came): the rename of a safe
// write would replace the file all the same, so a writer asks first.
bool isKeptAsItIs(const std::string& path)
{
    if (path.empty())
        return false;
    const std::string folder = fs::path(path).parent_path().string();
    return AM_SafeWrite::isReadOnly(path) ||
           AM_SafeWrite::isReadOnly(folder.empty() ? "." : folder);
}

} // namespace

void AM_ViewMan::writeSetup(std::string& out)
{
    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kPrepareSave, 0, nullptr);

    // The default properties of this skin's scripts, in the order they were
    // read; those the shared store holds for other skins stay out.
    if (!scriptDefaults.empty())
    {
        section(out, "Default/Pref Properties");
        for (const ScriptDefault& record : scriptDefaults)
            append(out, "\n\nDEFAULT type='%s' property='%s' id='%d' value='%s'",
                   AM_STD::quotableText(record.type.c_str()).c_str(),
                   AM_STD::quotableText(record.property.c_str()).c_str(), record.id,
                   AM_STD::quotableText(record.value.c_str()).c_str());
        AM_STD::log("%d preferences written", static_cast<int32_t>(scriptDefaults.size()));
    }
    if (firstColour)
    {
        section(out, "Colours");
        writeColours(out);
    }
    if (firstGraphic)
    {
        section(out, "Graphics");
        writeGraphics(out);
    }
    AM_ViewControl* first = rootView ? rootView->getFirstChildControl() : nullptr;
    // A control whose parent the script misnamed or left out was put beside
    // the root view, where the designer sees and edits it: it is written
    // there too, else its PROPERTY lines would be saved without it.
    AM_ViewControl* besideRoot = rootView ? rootView->getNextControl() : nullptr;
    if (first || besideRoot)
    {
        section(out, "Controls");
        if (first)
            first->writeControlTree(&out);
        if (besideRoot)
            besideRoot->writeControlTree(&out);
        section(out, "Properties");
        sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kWriteProperties, 0, &out);
    }
    // The skins the script offered are offered again.
    for (const AM_SkinTheme& theme : themes)
        if (theme.offeredByScript)
            append(out, "\n\nALTERNATIVE filename='%s' name='%s'",
                   AM_STD::quotableText(theme.path.c_str()).c_str(),
                   AM_STD::quotableText(theme.name.c_str()).c_str());
    // The values are written as they were read: a value between quotes
    // holds no quote and no comment, and its escapes read back the same.
    for (const ScriptVProperty& property : scriptVProperties)
        append(out, "\n\nV_PROPERTY name='%s' id='%d' value='%s'", property.name.c_str(),
               property.id, property.value.c_str());
    append(out, "\n\nV_PROPERTY name='ObjectInstance' id='0' value='%d'",
           static_cast<int32_t>(peekObjectId()));
}

bool AM_ViewMan::writeScriptFile(const std::string& path, const std::string& text)
{
    AM_STD::log("saving to %s", path.c_str());
    if (isKeptAsItIs(path))
    {
        AM_STD::log("ERROR: '%s' or its folder is read-only, so it is not written over",
                    path.c_str());
        queueModalBox(new AM_View_SimpleMessageBox(
            this, "Skin not saved",
            "The skin's file '" + path +
                "' or its folder is read-only, so the script there is kept as it was, and the "
                "edits are still unsaved."));
        return false;
    }
    if (path.empty() || !AM_SafeWrite::writeWholeFile(path, text))
    {
        AM_STD::log("Contact us - I'll have our support team assigned to you");
        // The designer chose to save in the editor: the log alone would
        // leave the edits looking saved.
        queueModalBox(new AM_View_SimpleMessageBox(
            this, "Skin not saved",
            "The skin could not be written to '" + path +
                "'. The script there is kept as it was, and the edits are still unsaved."));
        return false;
    }
    return true;
}

void AM_ViewMan::stampSetup(const std::string& path, const std::string& text)
{
    stampedSetupPath = path;
    setupStamp = std::hash<std::string>{}(text);
}

bool AM_ViewMan::saveSetup(bool overwriteChanged)
{
    if (!overwriteChanged && changedOnDisk(currentSetupPath, stampedSetupPath, setupStamp))
    {
        AM_STD::log("%s changed on disk since it was read; asking before saving",
                    currentSetupPath.c_str());
        queueModalBox(new AM_View_SkinChangedMessageBox(this));
        return false;
    }
    std::string text;
    writeSetup(text);
    const bool written = writeScriptFile(currentSetupPath, text);
    if (written)
    {
        unsavedEdits = 0;
        stampSetup(currentSetupPath, text);
    }
    updateTimerChain();
    return written;
}

bool AM_ViewMan::savePaneScript(AM_ViewControl* pane)
{
    if (!pane || currentSetupPath.size() < 4)
        return false;
    const std::string name = pane->getName();
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..")
    {
        AM_STD::log("ERROR: a pane named '%s' cannot name a script file", name.c_str());
        return false;
    }
    const std::string path =
        currentSetupPath.substr(0, currentSetupPath.size() - 4) + name + ".txt";
    // A pane named "default" would be written over the default-skin file
    // beside the skin, and the next editor would choose no skin from it.
    if (isOwnSkinFile(path, currentSetupPath, getScriptPath(kScriptsFolder),
                      productDescriptor.name))
    {
        AM_STD::log("ERROR: a pane named '%s' would be saved over %s", name.c_str(), path.c_str());
        queueModalBox(new AM_View_SimpleMessageBox(
            this, "Pane not saved",
            "A pane named '" + name + "' would be saved over the skin's file '" + path +
                "'. Rename the pane and save it again."));
        return false;
    }
    std::string text;
    if (AM_ViewControl* first = pane->getFirstChildControl())
    {
        pane->setName(AM_ScriptText::kPlaceholder);
        section(text, "Controls");
        first->writeControlTree(&text);
        section(text, "Properties");
        first->writePropertiesTree(&text);
        pane->setName(name.c_str());
    }
    return writeScriptFile(path, text);
}

// ------------------------------------------------- the default-skin file

bool AM_ViewMan::readDefaultTheme(std::string& name)
{
    const std::string* scripts = getScriptPath(kScriptsFolder);
    if (!scripts)
        return false;
    // A view, not a stream: a named pipe under the file's name is refused
    // at once instead of holding the editor until a program writes into it.
    const AM_FileView::Handle file = AM_FileView::viewOfFile(
        (fs::path(*scripts) / (std::string(productDescriptor.name) + "default.txt")).string());
    if (AM_FileView::size(file) == 0)
        return false;
    std::string_view whole(AM_FileView::data(file), AM_FileView::size(file));
    whole.remove_prefix(AM_STD::byteOrderMarkLength(whole));
    std::string first(whole.substr(0, whole.find('\n')));
    first = first.substr(0, 255);
    char text[256] = {};
    if (first.rfind("THEME", 0) == 0)
        SScanf(first.c_str(), "THEME name='%s'", text);
    else
        SScanf(first.c_str(), "INCLUDE filename='%s'", text);
    const bool isTheme = first.rfind("THEME", 0) == 0;
    for (const AM_SkinTheme& theme : themes)
    {
        if ((isTheme && theme.name == AM_Preferences::decodeValue(text)) ||
            std::strcmp(fileNamePart(theme.path.c_str()), text) == 0)
        {
            name = theme.name;
            return true;
        }
    }
    return false;
}

void AM_ViewMan::makeDefaultTheme()
{
    const std::string* scripts = getScriptPath(kScriptsFolder);
    if (!scripts)
    {
        AM_STD::log("Not a valid script path, can't make default");
        return;
    }
    const std::string defaultFile = std::string(productDescriptor.name) + "default.txt";
    const fs::path path = fs::path(*scripts) / defaultFile;
    std::string text;
    std::string preference;
    if (currentTheme != 0)
    {
        const AM_SkinTheme* theme = nullptr;
        for (const AM_SkinTheme& candidate : themes)
            if (candidate.index == currentTheme)
                theme = &candidate;
        if (!theme)
        {
            AM_STD::log("Not a valid script, can't make default");
            return;
        }
        // Written as the preferences file writes its values, so that a name
        // with an apostrophe (a skin file named so) is read back whole.
        text = "THEME name='" + AM_Preferences::encodeValue(theme->name) + "'\n";
        AM_STD::log("new default theme: '%s'", theme->name.c_str());
        preference = theme->name;
    }
    else
    {
        const std::string* skin = getScriptPath(kMainScript);
        if (!skin || fileNamePart(skin->c_str()) == defaultFile)
        {
            AM_STD::log("Couldn't make default: Editor opened on default theme...");
            return;
        }
        const char* skinName = fileNamePart(skin->c_str());
        text = "INCLUDE filename='" + AM_STD::quotableText(skinName) + "'\n";
        AM_STD::log("new default: '%s'", skinName);
        // The skin files of the Scripts folder are themes by their file
        // names: the preference must name this one, or the theme it named
        // before would still be chosen over the file written here.
        if (const AM_SkinTheme* theme = findThemeOfPath(*skin))
            preference = theme->name;
    }
    if (isKeptAsItIs(path.string()) || !AM_SafeWrite::writeWholeFile(path.string(), text))
    {
        AM_STD::log("couldn't write: '%s'", path.string().c_str());
        // The menu shows nothing either way: without a word the user would
        // take the skin for the default until the next editor opens.
        queueModalBox(new AM_View_SimpleMessageBox(
            this, "Default not changed",
            "The default skin could not be written to '" + path.string() +
                "', so the next editor opens with the default it had."));
        return;
    }
    // The default of the editors still to open: not announced, as its
    // listeners would load the skin again here (closing what is open in it)
    // and switch the other open editors away from the skins their projects
    // chose.
    if (!preference.empty() &&
        !setPreferenceUnannounced("AllViews", "DefaultSkin", preference.c_str(), 0, 0))
        reportPreferenceNotSaved("DefaultSkin");
}
