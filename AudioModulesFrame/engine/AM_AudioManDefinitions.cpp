// The product's edits of the parameter descriptors while the instance is set
// up (which parameters the host sees, in which order, with which ranges and
// defaults), and the current preset name and folder kept in core
// parameters.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/engine/AM_PresetFileExtensions.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"

#include <cstring>
#include <string_view>

namespace
{

// The flags that the edits set and clear.
using AM_ParamFlag::kHidden;
using AM_ParamFlag::kLearnable;
using AM_ParamFlag::kNotLearnable;
using AM_ParamFlag::kPublished;
// Leaves kHidden out, unlike the two masks below, so an edit with this mask neither sets nor
// clears that flag.
constexpr uint32_t kPresetOnly = AM_ParamFlag::kInternal | kNotLearnable;
constexpr uint32_t kHiddenEverywhere = kNotLearnable | kHidden;
constexpr uint32_t kInternalHidden = AM_ParamFlag::kInternal | kHidden;

// The longest preset name the name operations keep.
constexpr size_t kPresetNameChars = 255;
// Cuts a known preset extension (with its full stop) off text; with
// shown, the extensions that only the shown name loses as well.
void removeKnownExtension(char* text, bool shown = false)
{
    // Only the text after the last full stop is tested, so a name such as "Pad v1.2" keeps its
    // ".2" unless "2" is itself a listed extension.
    char* dot = std::strrchr(text, '.');
    if (!dot)
        return;
    const std::string_view extension(dot + 1);
    if (shown ? AM_PresetFileExtensions::isPresetFileExtension(extension)
              : AM_PresetFileExtensions::isCutFromStoredName(extension))
        *dot = 0;
}

// Copies at most limit characters of text into out (limit + 1 bytes).
void copyCut(char* out, size_t limit, const char* text)
{
    // A null text ends the loop at once and leaves an empty string. The terminator goes to
    // out[limit] at the latest, which is why out needs the extra byte.
    size_t n = 0;
    while (text && n < limit && text[n] != 0)
    {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
}

} // namespace

// ------------------------------------------------ definition edits

ParamInfo* AM_AudioMan::editedParameter(const char* moduleName, const char* parameterName,
                                        const char* failureLine)
{
    // failureLine must hold exactly two %s, module first and parameter second. Null names are
    // logged as empty text because %s must not be given a null pointer. The caller gets null after
    // the log line and has to skip its edit.
    ParamInfo* info = findParameter(moduleName, parameterName);
    if (!info)
        AM_STD::log(failureLine, moduleName ? moduleName : "", parameterName ? parameterName : "");
    return info;
}

// Clears before it sets, so a parameter that was published or learnable ends up with neither flag.
// An existing kHidden stays as it was.
void AM_AudioMan::makeParameterPresetOnly(const char* moduleName, const char* parameterName)
{
    if (ParamInfo* info =
            editedParameter(moduleName, parameterName,
                            "ALERT! AM_AudioMan::makeParameterPresetOnly couldn't find %s %s"))
        info->flags = (info->flags & ~(kPublished | kLearnable)) | kPresetOnly;
}

// Differs from the preset-only edit in the flag it adds: kHidden is set and kInternal is left
// untouched.
void AM_AudioMan::hideParameter(const char* moduleName, const char* parameterName)
{
    if (ParamInfo* info = editedParameter(moduleName, parameterName,
                                          "ALERT! AM_AudioMan::hideParameter couldn't hide %s %s"))
        info->flags = (info->flags & ~(kPublished | kLearnable)) | kHiddenEverywhere;
}

// Touches the two learn flags alone; kPublished keeps its state, so a published parameter remains
// published.
void AM_AudioMan::hideParameterFromMIDILearn(const char* moduleName, const char* parameterName)
{
    if (ParamInfo* info =
            editedParameter(moduleName, parameterName,
                            "ALERT! AM_AudioMan::hideParameterFromMIDILearn couldn't hide %s %s"))
        info->flags = (info->flags & ~kLearnable) | kNotLearnable;
}

// With keepLearnable the parameter loses kPublished but keeps whatever kLearnable state it had.
// Without it kLearnable is cleared too, yet kNotLearnable is not set, unlike in hideParameter.
void AM_AudioMan::makeParameterInternal(const char* moduleName, const char* parameterName,
                                        bool keepLearnable)
{
    if (ParamInfo* info =
            editedParameter(moduleName, parameterName,
                            "ALERT! AM_AudioMan::makeParameterInternal couldn't find %s %s"))
    {
        info->flags = (info->flags | kInternalHidden) & ~kPublished;
        if (!keepLearnable)
            info->flags &= ~kLearnable;
    }
}

// Hides by scanning the whole parameter table instead of looking up names. An unknown module or an
// absent parameter manager returns without a log line, and kNotLearnable is not set here.
void AM_AudioMan::hideModuleParameters(const char* moduleName)
{
    const int32_t position = findModule(moduleName);
    if (position < 0 || !paraMan)
        return;
    // The position in the directory and the module index are different numbers; the table entries
    // carry the index, so it has to be translated first.
    const int32_t module = moduleDirectory[position].moduleIndex;
    ParamInfo* table = paraMan->getParamsInfo();
    for (int32_t id = 0; table && id < paraMan->getNumParams(); ++id)
        if (table[id].moduleIndex == module)
            table[id].flags = (table[id].flags & ~(kPublished | kLearnable)) | kHidden;
}

void AM_AudioMan::setParameterRevision(const char* moduleName, const char* parameterName,
                                       uint32_t revision)
{
    // Looks the parameter up directly because this log line names the parameter before the module,
    // the reverse of the order editedParameter passes.
    ParamInfo* info = findParameter(moduleName, parameterName);
    if (!info)
    {
        AM_STD::log("Couldn't find parameter %s on module %s.", parameterName ? parameterName : "",
                    moduleName ? moduleName : "");
        return;
    }
    info->revision = revision;
}

void AM_AudioMan::setParameterRange(const char* moduleName, const char* parameterName,
                                    float minValue, float maxValue, float defaultValue)
{
    if (ParamInfo* info = editedParameter(moduleName, parameterName,
                                          "AM_AudioMan::setParameterRange couldn't find %s %s"))
    {
        // The three values are stored as given, with no ordering or clamping, so the caller must
        // pass a default that lies between minimum and maximum.
        info->minValue = minValue;
        info->maxValue = maxValue;
        info->defaultValue = defaultValue;
    }
}

// Only kPublished is added. Flags set by an earlier hiding edit, such as kHidden, stay set, and a
// hiding edit made afterwards takes kPublished away again, so the order of the edits matters.
void AM_AudioMan::makeAutomatable(const char* moduleName, const char* parameterName,
                                  uint32_t revision)
{
    ParamInfo* info = editedParameter(
        moduleName, parameterName, "AM_AudioMan::makeAutomatable Couldn't find param object %s %s");
    if (!info)
        return;
    // Runs before the revision is overwritten so that the log can still show the old one: a
    // parameter at revision 3 called with 0 logs the 3 and then becomes 0. If it was 0 already,
    // only the debug log gets a line.
    if (revision == 0)
    {
        if (info->revision != 0)
            AM_STD::log("DANGER: makeAutomatable implicitly sets the revision of parameter %s of "
                        "module %s to 0 but it was %d before!!!. See FRAME-2049 for details.",
                        parameterName, moduleName, static_cast<int32_t>(info->revision));
        else
            AM_STD::logDebug(
                "WARNING: makeAutomatable implicitly sets the revision of parameter %s of "
                "module %s to 0 but it was 0 anyways. See FRAME-2049 for details.",
                parameterName, moduleName);
    }
    info->flags |= kPublished;
    info->revision = revision;
}

// The default of such a parameter is a modulation source number held as a float, so the source
// name is resolved here, and only once the parameter has been found.
void AM_AudioMan::setDefaultModulation(const char* moduleName, const char* parameterName,
                                       const char* sourceName)
{
    if (ParamInfo* info =
            editedParameter(moduleName, parameterName,
                            "AM_AudioMan::setDefaultModulation Couldn't find param object %s %s"))
        info->defaultValue = static_cast<float>(findModSource(sourceName));
}

// Relative to the current maximum, so repeated calls add up: 10 raised by 2 gives 12, and a second
// call gives 14. The default stays where it was.
void AM_AudioMan::increaseMaxValue(const char* moduleName, const char* parameterName, float amount)
{
    if (ParamInfo* info =
            editedParameter(moduleName, parameterName,
                            "AM_AudioMan::increaseMaxValue Couldn't find param object %s %s"))
        info->maxValue += amount;
}

void AM_AudioMan::setParameterDefault(const char* moduleName, const char* parameterName,
                                      float value)
{
    if (ParamInfo* info =
            editedParameter(moduleName, parameterName,
                            "AM_AudioMan::setParameterDefault Couldn't find param object %s %s"))
        info->defaultValue = value;
}

// Resolves the module by its short name and forwards to the overload above. A null module is
// skipped without a log line.
void AM_AudioMan::setParameterDefault(AM_AudioObject* module, const char* parameterName,
                                      float value)
{
    if (module)
        setParameterDefault(module->getShortName(), parameterName, value);
}

// Replaces the maximum outright. For the text parameters read below, the same field is the size of
// the text block in bytes.
void AM_AudioMan::setParameterMaximum(const char* moduleName, const char* parameterName,
                                      float value)
{
    if (ParamInfo* info =
            editedParameter(moduleName, parameterName,
                            "AM_AudioMan::setParameterMaximum Couldn't find param object %s %s"))
        info->maxValue = value;
}

// ------------------------------------------------ preset name, folder

void AM_AudioMan::getCurrentPresetName(char* out, int32_t size)
{
    if (!out || size < 1)
        return;
    const ParamInfo* info = findParameter("PCore", "PFile");
    if (!info)
        return;
    const auto* stored =
        static_cast<const char*>(getParameterValueComplex(static_cast<int32_t>(info->ParamID)));
    // The stored text need not be terminated within its block.
    const size_t storedBytes = info->maxValue > 0.0f ? static_cast<size_t>(info->maxValue) : 0;
    // A block of 64 bytes gives 64, one of 1000 gives 255, so the terminator written below always
    // fits into name.
    const size_t limit = storedBytes < kPresetNameChars ? storedBytes : kPresetNameChars;
    // Byte by byte as the block is written: a program change on the audio
    // thread writes the name while a host saves the state on its own.
    char name[kPresetNameChars + 1];
    // Without a stored block nothing is copied; the name is then empty and ends as "initialize".
    const size_t copied = stored ? limit : 0;
    AM_Relaxed::loadBytes(name, stored, copied);
    // The array is not initialised beyond the copied bytes, so the search is bounded by copied,
    // and the terminator must be in place before any string function reads name.
    name[strnlen(name, copied)] = 0;
    // Must come before the cut to the caller's size, which could otherwise leave half an extension
    // that is no longer recognised.
    removeKnownExtension(name, true);
    // Cut before the character that does not fit, never inside one.
    name[AM_STD::utf8PrefixLength(name, static_cast<size_t>(size) - 1)] = 0;
    const size_t length = std::strlen(name);
    // Empty names, names starting with "..", and a full stop followed by at most one character
    // count as no name: ".a" is replaced, ".ab" is kept.
    if (length == 0 || std::strncmp(name, "..", 2) == 0 || (name[0] == '.' && length < 3))
    {
        AM_STD::sprintvN(out, static_cast<size_t>(size), "%s", "initialize");
        return;
    }
    copyCut(out, static_cast<size_t>(size) - 1, name);
}

void AM_AudioMan::setCurrentPresetName(const char* name)
{
    const ParamInfo* info = findParameter("PCore", "PFile");
    if (!info)
        return;
    char text[kPresetNameChars + 1];
    // A null name becomes empty text, which is then stored like any other name.
    copyCut(text, kPresetNameChars, name);
    // Uses the narrower test: an extension that only the shown name loses stays in the stored text
    // and is removed when getCurrentPresetName reads it.
    removeKnownExtension(text);
    // A maximum of 0 skips the cut below, where maximum - 1 would wrap round to the largest
    // unsigned value.
    const uint32_t maximum = info->maxValue > 0.0f ? static_cast<uint32_t>(info->maxValue) : 0;
    // The block holds maximum - 1 bytes and the terminator, and refuses a
    // longer text (which left the name before it standing): a long name is
    // kept cut before the character that does not fit.
    if (maximum > 0)
        text[AM_STD::utf8PrefixLength(text, maximum - 1)] = 0;
    // The parameter manager reads a text block only up to its terminator.
    setParameterValueComplex(static_cast<int32_t>(info->ParamID), text, maximum);
}

// Returns the stored text as it is, with no extension cut and no replacement for an empty folder.
// If the parameter is not found, out is not written at all.
void AM_AudioMan::getPresetFolder(char* out, int32_t size)
{
    if (!out || size < 1)
        return;
    const ParamInfo* info = findParameter("PCore", "PFold");
    if (!info)
        return;
    const auto* stored =
        static_cast<const char*>(getParameterValueComplex(static_cast<int32_t>(info->ParamID)));
    // Converting a negative float to an unsigned type is undefined, so a maximum of 0 or below
    // counts as an empty block.
    const size_t storedBytes = info->maxValue > 0.0f ? static_cast<size_t>(info->maxValue) : 0;
    size_t n = 0;
    const size_t limit = static_cast<size_t>(size) - 1;
    // The bounds are tested before stored[n] is read, so a block without a terminator is not read
    // past its end. With size 1 the limit is 0 and only the terminator is written.
    while (stored && n < limit && n < storedBytes && stored[n] != 0)
    {
        out[n] = stored[n];
        ++n;
    }
    out[n] = 0;
}
