// The subjects and addressees of the InterCom text messages between the audio
// side and the editor, by name. Sender and receiver compare the texts byte
// for byte, so each text is written once, here; the texts themselves are the
// wire form that editors and stored assignment edits already speak.
#pragma once

namespace AM_InterComSubject
{
// -- from the editor to the audio manager

// Set one audio preference; body "key:value".
inline constexpr char kSetAudioPref[] = "COM_SET_AUDIO_PREF";
// Ask for one audio preference; body the key. Answered with kAudioPrefStateReport.
inline constexpr char kRequestAudioPref[] = "COM_REQUEST_AUDIO_PREF";
// The editor loaded a preset.
inline constexpr char kPresetChangedViaGui[] = "PRESET_CHANGED_VIA_GUI";
// The plug-in's initial state; body the text.
inline constexpr char kSetPluginInitState[] = "SET_PLUGIN_INIT_STATE";
// The editor finished building its view: the manager checks its folders.
inline constexpr char kViewInitialized[] = "COM_VIEW_INITIALIZED";
// The user asked for a report of the system; body "for me".
inline constexpr char kCreateReport[] = "create report";

// -- from the editor to the parameter manager; body the decimal parameter ID

inline constexpr char kLockParameter[] = "lock Parameter";
inline constexpr char kUnlockParameter[] = "unlock Parameter";

// -- from the editor to the audio preferences: edits of the MIDI assignments

inline constexpr char kMidiAssignChanged[] = "SINGLE_MIDI_ASSIGN_CHANGED";
inline constexpr char kMidiAssignAdded[] = "ADD_MIDI_ASSIGN";
inline constexpr char kMidiAssignDeleted[] = "SINGLE_MIDI_ASSIGN_DELETED";
// Around a run of kMidiAssignAdded (no body): the additions between them are
// taken and saved together, in one write of the assignment file.
inline constexpr char kMidiAssignsAddBegin[] = "BEGIN_ADD_MIDI_ASSIGNS";
inline constexpr char kMidiAssignsAddEnd[] = "END_ADD_MIDI_ASSIGNS";

// -- from the audio side to the editor

// The answer to kRequestAudioPref; body "key:value".
inline constexpr char kAudioPrefStateReport[] = "COM_AUDIO_PREF_STATE_REPORT";
// The base latency buffer was switched on to stop dropouts; body "reset".
inline constexpr char kLatencyEmergency[] = "COM_LATENCY_EMERGENCY";
// The assignment map changed; body the assignment file's change counter.
inline constexpr char kMidiAssignMapChanged[] = "MIDI_ASSIGN_MAP_CHANGED";
// A wavetable file was not found; body its name.
inline constexpr char kWavetableMissing[] = "COM_WAVETABLE_MISSING";
// A warning for the user; body the text.
inline constexpr char kWarningDialog[] = "COM_WARNING_DIALOG";
// The clipboard's text, asked for (the body names the addressee of the
// answer) and answered with kStringFromClipboardPasted; and a text to put on
// the clipboard.
inline constexpr char kRequestStringFromClipboard[] = "REQUEST_STRING_FROM_CLIPBOARD";
inline constexpr char kStringFromClipboardPasted[] = "STRING_FROM_CLIPBOARD_PASTED";
inline constexpr char kCopyStringToClipboard[] = "COPY_STRING_TO_CLIPBOARD";
} // namespace AM_InterComSubject

// Names of the objects that InterCom messages are addressed to (a message's
// addressee list names them, separated by commas).
namespace AM_InterComAddressee
{
inline constexpr char kAudioMan[] = "AudioMan";
inline constexpr char kViewMan[] = "ViewMan";
inline constexpr char kPreferences[] = "Preferences";
inline constexpr char kMidiLearnPane[] = "MidiLearnPane";
inline constexpr char kMidiAssignMenu[] = "MidiAssignMenu";
} // namespace AM_InterComAddressee
