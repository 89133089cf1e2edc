// The audio preferences of one product: the typed copy of the "AudioPrefs"
// section of the preferences file that all instances of the product share
// (base latency buffer, MIDI controller smoothing, the default controllers
// of Control A and B), the product's MIDI assignment map, and the receiver
// of the editor's assignment edits (InterCom addressee "Preferences").
//
// Thread: the options, the registry and the InterCom edits are used on the
// user-interface thread only (engage, editor messages), without a lock; the
// assignment map takes its own lock.
#pragma once

#include "AM_Files/AM_ProductNames.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_Object.h"
#include "ObjectLibrary/AM_Preferences.h"
#include "ObjectLibrary/AudioPrefEnum.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AM_IParameterProvider;
class AM_InterComObject;
class MidiAssignMap;
struct MidiAssign;

// The facts of the instance's product descriptor that the audio preferences
// take.
struct AM_AudioPrefsDescriptor
{
    AM_ProductNames names;
    bool hasModSources = true;
    bool isInstrument = true;
};

class AM_PreferencesAudio : public AM_Object
{
public:
    static constexpr int32_t kRegistryPlaces = 32;
    // The part of an "ADD_MIDI_ASSIGN" body that is read.
    static constexpr size_t kAddBodyChars = 499;

    // Counts the object, logs "new instance of  AM_PreferencesAudio created
    // for %s # %d", builds the Control A and B value lists once per process
    // and fills the options with their defaults: "SmoothMidiCtrls" "LIGHT",
    // "BaseLatencyBuffer16" "YES", with modulation sources "Control A
    // Default" "CC 2 Breath" and "Control B Default" "CC 11 Expression",
    // and for an effect "RT Latency Compensation" "NO".
    explicit AM_PreferencesAudio(const AM_AudioPrefsDescriptor& descriptor);
    // Lowers the count (logged) and deletes the assignment map.
    ~AM_PreferencesAudio() override;

    // AM_Msg::kMidiAssignChanged logs "got the message! Host= %s"; every
    // other number is ignored
    // apart from the base protocol's.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // "Preferences".
    const char* getName() const override;

    // The chosen value of the option with that key, or null.
    const AudioPrefEnum* findPreference(const char* key) const;
    // "key:value name" of the option with that key into out (cut to size - 1
    // characters); false when no option has the key.
    bool getPreferenceText(char* out, size_t size, const char* key) const;
    // Makes value the chosen value of the option with its key; false when
    // the product holds no such option.
    bool setOption(const AudioPrefEnum* value);
    std::vector<const AudioPrefEnum*>& getOptions() { return options; }
    const std::vector<const AudioPrefEnum*>& getOptions() const { return options; }

    // The editor's MIDI assignment edits ("SINGLE_MIDI_ASSIGN_CHANGED",
    // "ADD_MIDI_ASSIGN", "SINGLE_MIDI_ASSIGN_DELETED"); other subjects are
    // ignored. An applied edit rewrites the assignment file and is
    // announced (sendUpdateMessage); one the file cannot take is neither
    // kept nor announced. An assignment line that does not parse is refused
    // with a log line and changes nothing. "ADD_MIDI_ASSIGN" creates the map
    // when there is none. Between "BEGIN_ADD_MIDI_ASSIGNS" and
    // "END_ADD_MIDI_ASSIGNS" the additions are collected and, at the end,
    // appended in their order (as many as the map has room for) and saved
    // and announced once: an undo that gives back a thousand assignments
    // writes the file once, not a thousand times.
    void receiveCom(const char* subject, const char* body, AM_InterComObject* interCom,
                    AM_IParameterProvider* provider);
    // Sends "MIDI_ASSIGN_MAP_CHANGED" with the assignment file's change
    // counter to "Preferences", "MidiLearnPane" and "MidiAssignMenu", one
    // message each, then AM_Msg::kMidiAssignChanged to the audio manager
    // through the InterCom object's host (which then tells its host).
    void sendUpdateMessage(AM_InterComObject* interCom);

    // Thread: user interface. Runs one edit of the map as a read-merge-write
    // of the product's file under the file's lock (other processes write it
    // too): the assignments the file holds that the map lacks are taken in,
    // edit changes the map (false: nothing to save), the assignments that
    // another process removed from the file since this map last read or
    // wrote it are dropped, and the map is written.
    // A write that fails (or no file, no lock) logs failureLine, puts the map
    // back as it was and announces nothing; a written change is announced.
    // Returns whether the edit was saved. An edit that changes nothing saves
    // what the map holds.
    bool editAndSave(const char* failureLine, AM_InterComObject* interCom,
                     AM_IParameterProvider* provider,
                     const std::function<bool(MidiAssignMap&)>& edit);

    // The product's assignment map; created on first use when create is set,
    // else null until then. Owned.
    MidiAssignMap* getMidiAssignMap(bool create);
    // The product's assignment file, or none without a data folder.
    std::optional<boost::filesystem::path> getMidiAssignFilePath() const;

    const char* getProductName() const { return productName.c_str(); }
    const char* getMakerName() const { return makerName.c_str(); }
    const char* getPluginName() const { return pluginName.c_str(); }

    // Thread: user interface. The process-wide registry of 32 places, found
    // by plug-in name. findOrCreate creates an object in the first free
    // place; with all places taken it logs "ERROR more than %d %s
    // AM_PreferencesAudio instances!" and returns null.
    static AM_PreferencesAudio* findOrCreate(const AM_AudioPrefsDescriptor& descriptor);
    static AM_PreferencesAudio* find(const char* pluginName);
    // Takes every object out of the registry and deletes it ("AM_PreferencesAudio::destroy
    // instance destroyed"); at process exit.
    static void destroyAll();
    // Objects alive in this process.
    static int32_t getInstanceCount();

private:
    void changeAssign(const char* body, AM_InterComObject* interCom,
                      AM_IParameterProvider* provider);
    void addAssign(const char* body, AM_InterComObject* interCom, AM_IParameterProvider* provider);
    // Appends and saves the additions collected since "BEGIN_ADD_MIDI_ASSIGNS".
    void addCollected(AM_InterComObject* interCom, AM_IParameterProvider* provider);
    void deleteAssign(const char* body, AM_InterComObject* interCom,
                      AM_IParameterProvider* provider);

    AM_String32 productName;
    AM_String32 makerName;
    AM_String32 pluginName;
    std::unique_ptr<MidiAssignMap> midiAssignMap;
    // Set between "BEGIN_ADD_MIDI_ASSIGNS" and "END_ADD_MIDI_ASSIGNS"; the
    // additions parsed meanwhile, not yet in the map.
    bool collectingAdds = false;
    std::vector<MidiAssign> collectedAdds;
    std::vector<const AudioPrefEnum*> options;
    // The count after this object was made; names it in the log.
    int32_t instanceNumber = 0;
};

// The preferences file reader's storage on the audio side: it changes only
// the chosen values of an options list.
class AudioPreferenceExtractor : public AM_IPreferencesStorage
{
public:
    // The list must outlive the extractor.
    explicit AudioPreferenceExtractor(std::vector<const AudioPrefEnum*>* optionList)
        : options(optionList)
    {
    }

    // Acts on kind 3 (section "AudioPrefs") only: the option with the key
    // takes the value of that name; "Log Level" (error, warning, info or
    // debug) sets the log's threshold for standard error. An unknown value name logs "Warning!
    // AudioPreferenceExtractor::setPreference didn't find matching
    // preference value for "<value>"", a key that no option took logs the
    // same line with "preference for "<key>"" and answers false; other
    // kinds are none of its business and answer true.
    bool setPreference(const char* section, const char* key, const char* value, int32_t id,
                       int32_t kind, bool save) override;
    // Always null.
    const char* getPreference(const char* section, const char* key, int32_t id) override;
    // Does nothing.
    void setAuthor(const char* text) override;

private:
    std::vector<const AudioPrefEnum*>* options;
};
