// The audio preferences object, its registry, the editor's assignment edits
// and the extractor that reads the preferences file into the options.
#include "ObjectLibrary/AM_PreferencesAudio.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "ObjectLibrary/MidiAssignMap.h"
#include "platform/AM_LockFile.h"

#include <array>
#include <cstring>
#include <string>

namespace
{

// Owns the objects in it: a null place is free, and destroyAll deletes what is left. Places can
// empty in any order, so a search has to skip nulls and look at the whole array.
std::array<AM_PreferencesAudio*, AM_PreferencesAudio::kRegistryPlaces> registry{};
// Counts living objects, so it falls again on destruction. With #1 and #2 alive, deleting #1 and
// creating another gives a second #2: the number helps to read the log but identifies nothing.
int32_t instanceCount = 0;

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

// The chosen value of an enumeration by name; every default below names
// one of its values.
template <typename E>
const AudioPrefEnum* valueOf(const char* name)
{
    // Any value of the enumeration can look up its siblings, so the first one serves as the way
    // in. This needs a list with at least one value in it.
    return E::all().front()->fromString(name);
}

// Reads a leading "%d" of text into number; false when the text holds no
// number there.
bool readNumber(const char* text, int& number)
{
    // Checked by hand before scanning, so that "", "-" and "abc" are refused. Text after the
    // digits does not matter: " -3x" gives -3. A leading "+" is refused.
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '-')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    return SScanf(text, "%d", &number) == 1;
}

} // namespace

AM_PreferencesAudio::AM_PreferencesAudio(const AM_AudioPrefsDescriptor& descriptor)
{
    instanceNumber = ++instanceCount;
    productName = descriptor.names.productName.c_str();
    makerName = descriptor.names.makerName.c_str();
    pluginName = descriptor.names.pluginName.c_str();
    AM_STD::log("new instance of  AM_PreferencesAudio created for %s # %d", pluginName.c_str(),
                instanceNumber);
    // Has to come before the Control A and B defaults below, which are looked up in the lists it
    // builds.
    AM_AudioPrefValues::buildControllerLists();
    // One entry per option, holding a pointer to the shared value now chosen. Later changes swap
    // the pointer and never add an entry, so an option left out here cannot be set afterwards.
    // Entries must not be null, since setOption reads their keys untested.
    options.push_back(valueOf<MidiControlSmoothing>("LIGHT"));
    options.push_back(valueOf<BaseLatency>("YES"));
    if (descriptor.hasModSources)
    {
        options.push_back(valueOf<ControlADefaultCC>("CC 2 Breath"));
        options.push_back(valueOf<ControlBDefaultCC>("CC 11 Expression"));
    }
    if (!descriptor.isInstrument)
        options.push_back(valueOf<RT_LatencyCompensation>("NO"));
}

AM_PreferencesAudio::~AM_PreferencesAudio()
{
    --instanceCount;
    AM_STD::log("AM_PreferencesAudio::~AM_PreferencesAudio(), instanceCount after destruction: %d",
                instanceCount);
    // Clears the object's own place, so that find cannot return a dangling pointer when the object
    // is deleted by some other way than destroyAll, which empties the place beforehand.
    for (AM_PreferencesAudio*& place : registry)
    {
        if (place == this)
            place = nullptr;
    }
}

void AM_PreferencesAudio::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                         void* pointer)
{
    if (message == AM_Msg::kMidiAssignChanged)
        AM_STD::log("got the message! Host= %s", host ? host->getName() : "");
    else
        AM_Object::receiveMessage(sender, message, argument, pointer);
}

const char* AM_PreferencesAudio::getName() const
{
    return "Preferences";
}

const AudioPrefEnum* AM_PreferencesAudio::findPreference(const char* key) const
{
    for (const AudioPrefEnum* option : options)
    {
        // A null key matches nothing and gives null, like an unknown one.
        if (option && key && std::strcmp(option->getKey(), key) == 0)
            return option;
    }
    return nullptr;
}

bool AM_PreferencesAudio::getPreferenceText(char* out, size_t size, const char* key) const
{
    const AudioPrefEnum* option = findPreference(key);
    if (!option || !out || size == 0)
        return false;
    // With the defaults, the key "BaseLatencyBuffer16" gives "BaseLatencyBuffer16:YES". When the
    // method answers false, out has not been touched.
    AM_STD::sprintvN(out, size, "%s:%s", option->getKey(), option->getName().c_str());
    return true;
}

bool AM_PreferencesAudio::setOption(const AudioPrefEnum* value)
{
    if (!value)
        return false;
    for (const AudioPrefEnum*& option : options)
    {
        // The value's own key picks the entry to replace, so callers need not say which option
        // they mean.
        if (std::strcmp(option->getKey(), value->getKey()) == 0)
        {
            option = value;
            return true;
        }
    }
    return false;
}

MidiAssignMap* AM_PreferencesAudio::getMidiAssignMap(bool create)
{
    // Without create a missing map stays missing, and callers can tell that there are no
    // assignments to edit.
    if (!midiAssignMap && create)
        midiAssignMap = std::make_unique<MidiAssignMap>();
    return midiAssignMap.get();
}

std::optional<boost::filesystem::path> AM_PreferencesAudio::getMidiAssignFilePath() const
{
    return MidiAssignMap::getMidiAssignFilePath(makerName.c_str(), productName.c_str(),
                                                pluginName.c_str());
}

// ---------------------------------------------------------- InterCom edits

void AM_PreferencesAudio::receiveCom(const char* subject, const char* body,
                                     AM_InterComObject* interCom, AM_IParameterProvider* provider)
{
    // Either text may come as null; from here on both can be compared and logged.
    subject = orEmpty(subject);
    body = orEmpty(body);
    AM_STD::log("AM_PreferencesAudio::receiveCom %d, %s %s", instanceNumber, subject, body);
    if (std::strcmp(subject, AM_InterComSubject::kMidiAssignChanged) == 0)
        changeAssign(body, interCom, provider);
    else if (std::strcmp(subject, AM_InterComSubject::kMidiAssignAdded) == 0)
        addAssign(body, interCom, provider);
    else if (std::strcmp(subject, AM_InterComSubject::kMidiAssignDeleted) == 0)
        deleteAssign(body, interCom, provider);
    else if (std::strcmp(subject, AM_InterComSubject::kMidiAssignsAddBegin) == 0)
    {
        // A second begin without an end between them starts afresh and drops what was collected so
        // far.
        collectingAdds = true;
        collectedAdds.clear();
    }
    else if (std::strcmp(subject, AM_InterComSubject::kMidiAssignsAddEnd) == 0)
        addCollected(interCom, provider);
}

void AM_PreferencesAudio::changeAssign(const char* body, AM_InterComObject* interCom,
                                       AM_IParameterProvider* provider)
{
    // The body is "<number>-><line>": "3->abc" names record 3 and gives "abc" as the line. The
    // split is at the first arrow, so a later one stays part of the line.
    const char* delimiter = std::strstr(body, "->");
    if (!delimiter)
    {
        AM_STD::log("ERROR: AM_PreferencesAudio::receiveCom no delimiter '->' found");
        return;
    }
    const std::string numberText(body, delimiter);
    int number = -1;
    // A body without a number goes on as -1 and is refused by the range test below.
    if (!readNumber(numberText.c_str(), number))
        number = -1;
    if (!provider)
    {
        AM_STD::log("ERROR: AM_PreferencesAudio::receiveCom -> no parameter provider set, can't "
                    "update midi assign");
        return;
    }
    MidiAssign parsed{};
    const char* line = delimiter + 2;
    // Parsed into a local record first, so that a refused line has touched neither the map nor the
    // file.
    if (!MidiAssignMap::parseAssignLine(line, &parsed, provider))
    {
        AM_STD::log("ERROR: AM_PreferencesAudio::receiveCom -> refusing midi assign line that "
                    "did not parse: '%s'",
                    line);
        return;
    }
    MidiAssignMap* map = midiAssignMap.get();
    // Only a record in use may be changed: a number equal to the count names
    // the spare record after the last, which no file line holds.
    if (!map || number < 0 || static_cast<uint32_t>(number) >= map->getNumberOfMIDIassigns())
    {
        AM_STD::log("ERROR: AM_PreferencesAudio::receiveCom -> wtf are you sending me?");
        return;
    }
    editAndSave("ERROR: Can't write MIDI Assign file. (1)", interCom, provider,
                [&](MidiAssignMap& edited)
                {
                    // Held only for the edit itself and released when the lambda returns, before
                    // editAndSave goes on to the file.
                    std::lock_guard<AM_STD::SharedMutex> guard(edited.getLock());
                    edited.getAssigns()[number].takeParsedFields(parsed);
                    return true;
                });
}

void AM_PreferencesAudio::addAssign(const char* body, AM_InterComObject* interCom,
                                    AM_IParameterProvider* provider)
{
    if (!provider)
    {
        AM_STD::log("ERROR: AM_PreferencesAudio::receiveCom -> no parameter provider set, can't "
                    "update midi assign");
        return;
    }
    // Room for kAddBodyChars characters and the terminator; of a longer body only the first 499
    // characters are parsed.
    char line[kAddBodyChars + 1];
    AM_STD::sprintv(line, "%s", body);
    MidiAssign parsed{};
    if (!MidiAssignMap::parseAssignLine(line, &parsed, provider))
    {
        AM_STD::log("ERROR: AM_PreferencesAudio::receiveCom -> refusing midi assign line that "
                    "did not parse: '%s'",
                    line);
        return;
    }
    // Only lines that parsed get this far, so one bad line in a batch is left out without stopping
    // the others.
    if (collectingAdds)
    {
        collectedAdds.push_back(parsed);
        return;
    }
    // editAndSave refuses to run without a map and does not create one, so it must exist by now.
    getMidiAssignMap(true);
    editAndSave("ERROR: Can't write MIDI Assign file. (2)", interCom, provider,
                [&](MidiAssignMap& map)
                {
                    std::lock_guard<AM_STD::SharedMutex> guard(map.getLock());
                    // Read inside the edit, after the file's missing assignments were taken in:
                    // those count towards the limit too, and the new record goes behind them. With
                    // 10 records it takes index 10 and the count becomes 11.
                    const uint32_t count = map.getNumberOfMIDIassigns();
                    // A full map is left as it is and not saved, so that
                    // the version the editor watches does not move.
                    if (count >= MidiAssignMap::kMaxAssigns)
                    {
                        AM_STD::log("error: too many midi assigns. cannot set any more!");
                        return false;
                    }
                    map.getAssigns()[count] = parsed;
                    map.setNumberOfMIDIassigns(count + 1);
                    return true;
                });
}

void AM_PreferencesAudio::addCollected(AM_InterComObject* interCom, AM_IParameterProvider* provider)
{
    // Cleared before the early return, so that an end with nothing to add still ends the
    // collecting and later additions are saved one by one again.
    collectingAdds = false;
    const std::vector<MidiAssign> adds = std::move(collectedAdds);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly for the next
    // batch.
    collectedAdds.clear();
    if (adds.empty() || !provider)
        return;
    getMidiAssignMap(true);
    editAndSave("ERROR: Can't write MIDI Assign file. (2)", interCom, provider,
                [&](MidiAssignMap& map)
                {
                    std::lock_guard<AM_STD::SharedMutex> guard(map.getLock());
                    const uint32_t before = map.getNumberOfMIDIassigns();
                    uint32_t count = before;
                    for (const MidiAssign& parsed : adds)
                    {
                        if (count >= MidiAssignMap::kMaxAssigns)
                        {
                            AM_STD::log("error: too many midi assigns. cannot set any more!");
                            break;
                        }
                        map.getAssigns()[count++] = parsed;
                    }
                    map.setNumberOfMIDIassigns(count);
                    // A batch that fits in part is still saved: with two places free and five
                    // additions, two are appended and the third logs and stops the loop. With no
                    // place free the count has not moved, and nothing is written or announced.
                    return count != before;
                });
}

void AM_PreferencesAudio::deleteAssign(const char* body, AM_InterComObject* interCom,
                                       AM_IParameterProvider* provider)
{
    MidiAssignMap* map = midiAssignMap.get();
    int number = -1;
    // The body is just the record number. A delete that names no record ends silently.
    if (!provider || !map || !readNumber(body, number))
        return;
    // A negative number names no record either.
    if (number < 0 || static_cast<uint32_t>(number) >= map->getNumberOfMIDIassigns())
        return;
    editAndSave("ERROR: Can't write MIDI Assign file. (3)", interCom, provider,
                [&](MidiAssignMap& edited)
                {
                    // The number becomes a pointer only here, because the edit runs after the
                    // merge with the file.
                    edited.deleteAssign(edited.getAssigns() + number);
                    return true;
                });
}

bool AM_PreferencesAudio::editAndSave(const char* failureLine, AM_InterComObject* interCom,
                                      AM_IParameterProvider* provider,
                                      const std::function<bool(MidiAssignMap&)>& edit)
{
    MidiAssignMap* map = midiAssignMap.get();
    const auto path = getMidiAssignFilePath();
    if (!map || !path)
    {
        AM_STD::log("%s", failureLine);
        return false;
    }
    // Keeps the lock until the method returns, so that no other process holding to it can write
    // between the merge and the replacement of the file.
    const AM_Platform::SharedFileLock shared(path->string() + ".lock");
    if (!shared.held())
    {
        AM_logFormatted("ERROR: the lock of '{}' is held by another process", *path);
        AM_STD::log("%s", failureLine);
        return false;
    }
    // Taken before the merge, so that a failed write undoes the assignments taken in from the file
    // as well as the edit.
    const MidiAssignMap::Snapshot before = map->takeSnapshot();
    MidiAssignMap::takeInMissingFromFile(*path, map, provider);
    // A false answer ends the call before anything is written or announced; only a failed write
    // goes back to the snapshot.
    if (!edit(*map))
        return false;
    // After the edit, so that the record numbers the editor sent still name
    // the records it saw.
    MidiAssignMap::dropRemovedFromFile(*path, map, provider);
    if (!MidiAssignMap::writeMidiAssignFile(*path, map, provider))
    {
        map->restore(before);
        AM_STD::log("%s", failureLine);
        return false;
    }
    // Comes after the write, so that the counter sent belongs to the saved state and receivers
    // never hear of an edit that was rolled back.
    sendUpdateMessage(interCom);
    return true;
}

void AM_PreferencesAudio::sendUpdateMessage(AM_InterComObject* interCom)
{
    char counter[16];
    // Sent as text, since message bodies are strings. The longest 32-bit number, "-2147483648",
    // needs 12 of the 16 characters with its terminator.
    AM_STD::sprintv(counter, "%d", static_cast<int>(MidiAssignMap::getChangeCounter()));
    // The edit is already saved at this point; without an InterCom object only the announcement is
    // lost.
    if (!interCom)
    {
        AM_STD::log("AM_PreferencesAudio::sendUpdateMessage: can't send message because intercom "
                    "pointer is NULL!");
        return;
    }
    for (const char* addressee :
         {AM_InterComAddressee::kPreferences, AM_InterComAddressee::kMidiLearnPane,
          AM_InterComAddressee::kMidiAssignMenu})
        interCom->send(addressee, AM_InterComSubject::kMidiAssignMapChanged, counter);
    interCom->sendMessage(AM_Kind::kAudioMan, AM_Msg::kMidiAssignChanged, 0, nullptr);
}

// ---------------------------------------------------------- registry

AM_PreferencesAudio* AM_PreferencesAudio::find(const char* name)
{
    for (AM_PreferencesAudio* place : registry)
    {
        if (place && name && std::strcmp(place->getPluginName(), name) == 0)
            return place;
    }
    return nullptr;
}

AM_PreferencesAudio* AM_PreferencesAudio::findOrCreate(const AM_AudioPrefsDescriptor& descriptor)
{
    // Passed through the same text type as the pluginName field, so that a long name is cut the
    // same way as the stored one. Compared uncut, it would never match, and every call would use
    // up another place.
    AM_String32 name = descriptor.names.pluginName.c_str();
    // An existing object is returned as it is: the rest of the descriptor is not looked at, so the
    // first instance of a product decides which options there are.
    if (AM_PreferencesAudio* found = find(name.c_str()))
        return found;
    for (AM_PreferencesAudio*& place : registry)
    {
        if (!place)
        {
            place = new AM_PreferencesAudio(descriptor);
            return place;
        }
    }
    AM_STD::log("ERROR more than %d %s AM_PreferencesAudio instances!", kRegistryPlaces,
                name.c_str());
    // Callers have to be ready for null here.
    return nullptr;
}

void AM_PreferencesAudio::destroyAll()
{
    for (AM_PreferencesAudio*& place : registry)
    {
        AM_PreferencesAudio* object = place;
        // Emptied before the delete, so that a lookup made during destruction cannot find an
        // object that is half gone.
        place = nullptr;
        if (object)
        {
            delete object;
            AM_STD::log("AM_PreferencesAudio::destroy instance destroyed");
        }
    }
}

int32_t AM_PreferencesAudio::getInstanceCount()
{
    return instanceCount;
}

// ---------------------------------------------------------- extractor

bool AudioPreferenceExtractor::setPreference(const char*, const char* key, const char* value,
                                             int32_t, int32_t kind, bool)
{
    constexpr int32_t kAudioKind = 3;
    if (kind != kAudioKind)
        return true;
    // Tested after the kind, so that other sections are still answered with true when there is no
    // list. "Log Level" also needs a list, although it does not use it.
    if (!options)
        return false;
    key = orEmpty(key);
    value = orEmpty(value);
    // Handled ahead of the options because it is no entry of the list: it sets the log's threshold
    // and leaves the product's options alone.
    if (std::strcmp(key, AM_STD::kLogLevelPreference) == 0)
    {
        AM_STD::LogLevel level = AM_STD::kDefaultLogThreshold;
        if (AM_STD::parseLogLevel(value, level))
        {
            AM_STD::setLogThreshold(level);
            return true;
        }
        AM_STD::log("Warning! AudioPreferenceExtractor::setPreference didn't find matching "
                    "preference value for \"%s\"",
                    value);
        return false;
    }
    // Taken by reference, so that the assignment below changes the caller's list and not a copy of
    // the pointer.
    for (const AudioPrefEnum*& option : *options)
    {
        if (!option || std::strcmp(option->getKey(), key) != 0)
            continue;
        // A name the enumeration does not know leaves the option at its present value, so a bad
        // line in the file keeps the default.
        if (const AudioPrefEnum* chosen = option->fromString(value))
        {
            option = chosen;
            return true;
        }
        AM_STD::log("Warning! AudioPreferenceExtractor::setPreference didn't find matching "
                    "preference value for \"%s\"",
                    value);
    }
    // The preferences file holds the view's keys too, under the audio
    // section ("NKS Auto Map", "NKS Colour Fit"): a key the audio side does
    // not hold is nothing a user can act on.
    AM_STD::logDebug("Warning! AudioPreferenceExtractor::setPreference didn't find matching "
                     "preference for \"%s\"",
                     key);
    return false;
}

const char* AudioPreferenceExtractor::getPreference(const char*, const char*, int32_t)
{
    // The reader only feeds values in; the chosen ones are read from the options list.
    return nullptr;
}

void AudioPreferenceExtractor::setAuthor(const char*) {}
