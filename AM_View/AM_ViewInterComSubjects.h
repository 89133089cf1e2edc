// The InterCom addressees and subjects that the editor's view manager sends
// and answers.
//
// Thread: any (constants).
#pragma once

namespace AM_ViewCom
{
// Addressees.
constexpr const char* kAudioMan = "AudioMan";
constexpr const char* kViewMan = "ViewMan";

// From the audio side to the editor.
constexpr const char* kAudioPrefStateReport = "COM_AUDIO_PREF_STATE_REPORT";
constexpr const char* kLatencyEmergency = "COM_LATENCY_EMERGENCY";
constexpr const char* kWavetableMissing = "COM_WAVETABLE_MISSING";
constexpr const char* kWarningDialog = "COM_WARNING_DIALOG";
constexpr const char* kRequestStringFromClipboard = "REQUEST_STRING_FROM_CLIPBOARD";
constexpr const char* kCopyStringToClipboard = "COPY_STRING_TO_CLIPBOARD";

// From the editor to the audio side.
constexpr const char* kSetAudioPref = "COM_SET_AUDIO_PREF";
constexpr const char* kRequestAudioPref = "COM_REQUEST_AUDIO_PREF";
constexpr const char* kStringFromClipboardPasted = "STRING_FROM_CLIPBOARD_PASTED";
} // namespace AM_ViewCom
