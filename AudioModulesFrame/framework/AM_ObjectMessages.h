// Every object-message number of the system, by name: the base protocol that
// every object answers, the messages among the audio objects of an instance,
// and those among the editor's view manager, controls and skin objects.
//
// An object host is one message domain: the audio manager's host holds the
// audio objects, the view manager's host the editor's objects. A number means
// one thing within its domain; the two domains share only the base protocol,
// so a few numbers mean different things in AM_Msg and AM_ViewMsg. The
// numbers themselves are fixed by the objects that already speak them (the
// editor and the modules are built apart and must agree), which is why they
// are sparse and never renumbered.
#pragma once

#include <cstdint>

// The base protocol (every object) and the messages of the audio domain.
// The argument and pointer each message carries are given beside it.
namespace AM_Msg
{
// -- base protocol, answered by AM_Object itself

// The host is being destroyed: forget it without calling it (pointer: host).
constexpr uint32_t kHostGone = 0;
// Call the sender back with the argument as message number and kAnswerBack as
// argument: the way a sender collects every object of a kind mask.
constexpr uint32_t kAnswerBack = 33;

// -- set-up of the audio objects, sent while the manager engages

// Circuits answer with the built-in 8-bit sample table (AM_SampleTableRef*).
constexpr uint32_t kSampleTable = 6;
// An InterCom message is delivered: the sender holds subject and body.
constexpr uint32_t kInterCom = 8;
// Each module fills its entry of the module directory (AM_ModuleInfo*).
constexpr uint32_t kFillDirectory = 10;
// Each module takes its global modulation indices from a counter (int32_t*).
constexpr uint32_t kModIndices = 11;
// Each module takes its bus lanes from a counter (int32_t*).
constexpr uint32_t kSecondIndices = 12;
// Each module names its modulation sources in the table (AM_ModSourceInfo*).
constexpr uint32_t kModSourceNames = 13;
// Each module takes its module index from a counter (int32_t*).
constexpr uint32_t kModuleIndex = 14;
// Each module writes itself into the module table (AM_AudioObject**).
constexpr uint32_t kModuleTable = 15;
// A module's process function may have changed (pointer: its parameter
// block, or null for every module): circuits ask their modules again.
constexpr uint32_t kProcessChanged = 16;
// Copy 32 words into the constant record (uint32_t[32]).
constexpr uint32_t kConstants = 18;
// The answer every audio object gives to the manager's kAnswerBack during
// engage, so that the manager counts its modules.
constexpr uint32_t kCountModule = 25;
// Each circuit takes its circuit index from a counter (int32_t*).
constexpr uint32_t kCircuitIndex = 26;
// Each circuit writes its module index into the circuit table (int32_t*).
constexpr uint32_t kCircuitTable = 27;
// The sending circuit offers itself as partner of the receiving one.
constexpr uint32_t kPartnerCircuit = 28;
// Dump diagnostics (pointer: the receiver's output).
constexpr uint32_t kDiagnostics = 32;

// -- while the instance plays

// The voice circuit's number of sounding voices fell to 0.
constexpr uint32_t kNoVoiceSounds = 30;
// The voice circuit reset its voices.
constexpr uint32_t kVoicesReset = 31;
// A routing request; the main-loop circuit forwards argument 1 to the
// manager with kRoutingForwarded as argument.
constexpr uint32_t kRouting = 55;
constexpr uint32_t kRoutingForwarded = 69;
// The parameter manager's first reset in a patch project of version 6 or
// later.
constexpr uint32_t kProjectReset = 65;
// The VST2 adapter restored a chunk (argument: seconds since creation).
constexpr uint32_t kChunkRestored = 79;
// A gate opened or closed (argument: the voice, or -1 for every voice;
// pointer: the sender's gate mask, or null). Envelopes follow their trigger
// source's gates.
constexpr uint32_t kGateOn = 80;
constexpr uint32_t kGateOff = 81;
// A voice circuit started sounding after silence (the first note), or fell
// silent again; another voice circuit hearing it holds its own reports back.
constexpr uint32_t kVoicesActive = 82;
constexpr uint32_t kVoicesSilent = 83;
// The state is being written: argument 0 before, 1 after.
constexpr uint32_t kStateWriting = 88;
// A state is being read: argument 0 before, the loaded state's revision after
// (pointer: the load mode, or null); modules repair old presets on it.
constexpr uint32_t kStateRead = 89;
// The editor changed the preset.
constexpr uint32_t kPresetChangedViaGui = 90;
// Apply a module preset (argument: module number; pointer: the text).
constexpr uint32_t kModulePreset = 91;
// The selected module changed (argument: the module number).
constexpr uint32_t kModuleSelected = 98;
// A preset parse began: the parameter manager marks it.
constexpr uint32_t kPresetParsing = 106;
// The render mode changed (argument: 0 real time, 1 offline, -1 unknown).
constexpr uint32_t kRenderModeChanged = 110;
// The MIDI controller assignments changed; the manager tells the host.
constexpr uint32_t kMidiAssignChanged = 191;
// The plug-in's initial state arrived from the editor (pointer: the text).
constexpr uint32_t kPluginInitState = 197;
} // namespace AM_Msg

// The messages of the editor's domain: between the view manager, its
// controls and the skin's colours and graphics. The base protocol (AM_Msg's
// kHostGone, kAnswerBack and kInterCom) holds here too.
namespace AM_ViewMsg
{
// Write one fixed line to the log; earlier editors sent it to refresh a
// control's script flags.
constexpr uint32_t kLogLine = 12;
// A modulation assigner shows (pointer: the depth parameter) or withdraws
// (pointer null, argument negative) the routings of a destination parameter
// (argument: its index); argument 0 or more with a null pointer asks the
// assigners to show a source.
constexpr uint32_t kModulationDisplay = 29;
// A modulation source came into use (argument 1) or fell out of use
// (argument 0); pointer: the source's name.
constexpr uint32_t kModSourceInUse = 35;
// The answer of a selected control to kAnswerBack.
constexpr uint32_t kSelectedAnswer = 34;
// What a selected control answers, through kSelectedAnswer, to a meta XY
// pad that takes its parameters from the selection (pointer: the pad).
constexpr uint32_t kAssignFromSelection = 87;
// A modulation source came into use (argument 1) or went out of use (0);
// pointer: the source name.
constexpr uint32_t kModSourceUsage = 35;
constexpr uint32_t kPrepareSave = 37;
constexpr uint32_t kGoingAway = 38;
// Each skin object writes its script lines (pointer: the text, std::string*):
// controls their CONTROL line, colours their COLOUR and COL_ELEMENT lines.
constexpr uint32_t kWriteScript = 39;
// The lines written after every object's kWriteScript (properties).
constexpr uint32_t kWriteProperties = 40;
constexpr uint32_t kPrototypeGrew = 42;
constexpr uint32_t kPrototypeGraphic = 43;
constexpr uint32_t kPrototypeColour = 44;
// A container switched its layer (argument: the container's new layer).
constexpr uint32_t kLayerChanged = 45;
// A master button's value, which the buttons that follow it hear (argument:
// the value as a whole number).
constexpr uint32_t kMasterValue = 46;
constexpr uint32_t kPaneEntries = 47;
constexpr uint32_t kTypeEntries = 49;
constexpr uint32_t kContainerEntries = 50;
constexpr uint32_t kColourEntry = 51;
constexpr uint32_t kOfferPorts = 52;
constexpr uint32_t kPortValue = 53;
constexpr uint32_t kGraphicChanged = 54;
constexpr uint32_t kColourChanged = 56;
// The answer to a pane's embed-to-layer request (argument: the layer mask to
// adopt).
constexpr uint32_t kPaneEmbedToLayerReply = 59;
constexpr uint32_t kValueHint = 60;
// The drag's feedback for the status display (pointer: the receiver's
// response, AM_DragDrop::ReceiverResponse; null when the drag left).
constexpr uint32_t kDropHint = 61;
// A soundset operation runs (pointer: its std::shared_ptr<SharedProgress>,
// which the status display shares).
constexpr uint32_t kFollowProgress = 62;
// The status text of the editor, such as the loaded preset's name (pointer:
// the text).
constexpr uint32_t kStatusText = 63;
// The skin editor's root view shows or hides its grid.
constexpr uint32_t kToggleGrid = 64;
// A text input ended (argument: 1 aborted, 0 accepted; pointer: the cookie).
constexpr uint32_t kTextInputDone = 67;
constexpr uint32_t kRebase = 68;
constexpr uint32_t kRefresh = 70;
// A soundset installed content for a module (pointer: the module's name, a
// zero-terminated text), told to the controls.
constexpr uint32_t kModuleInstalled = 73;
constexpr uint32_t kViewInitialized = 74;
constexpr uint32_t kScaleChanged = 75;
// The cable look preferences changed: the patch cables reread them.
constexpr uint32_t kWireStyleChanged = 101;
// A key typed for the control with the key focus (pointer: "@" for Alt and
// "^" for Shift as prefixes, then the key).
constexpr uint32_t kTypeKey = 76;
// A press reached the skin editor's root view.
constexpr uint32_t kRootPressed = 77;
// A hint text (argument 1 adds it, 0 withdraws it; pointer: the text).
constexpr uint32_t kHintText = 78;
// A rack member asks its rack for the unit of a name (pointer: the name);
// the rack sets the member's layer mask to that unit.
constexpr uint32_t kRackUnitLookup = 99;
constexpr uint32_t kMakeVisible = 100;
constexpr uint32_t kInstanceSize = 103;
// A hotspot's parent passes it to its children: each hotspot writes its
// entry of the HTML image map to the log (argument: the part, 0 the position
// rule, 1 the link element, 2 the tooltip container).
constexpr uint32_t kHotspotEntry = 104;
// An inspector colour row shows a slot (argument: the slot; pointer: the
// colour, or null for none).
constexpr uint32_t kInspectorShowColour = 107;
constexpr uint32_t kInspectorColour = 108;
// An edit field committed a value to its target (argument 0, no pointer).
constexpr uint32_t kFieldCommitted = 109;
// The preset browser's commands (pointer: the preset list's name): go to the
// folder above, clear the folder's search, restore the preset, show the
// directory, show the search.
constexpr uint32_t kBrowserFolderUp = 111;
constexpr uint32_t kBrowserClearFolder = 112;
constexpr uint32_t kBrowserRestorePreset = 113;
constexpr uint32_t kBrowserShowDirectory = 123;
constexpr uint32_t kBrowserShowSearch = 124;
// A round of the image loader: unloaded bitmaps in use load, a few a round
// (pointer: the round's counter, int32_t).
constexpr uint32_t kLoadImages = 127;
// A "." line of a skin script (argument: token count; pointer: the line).
constexpr uint32_t kDotLine = 189;
// A control link builds its menu: controls offer themselves as targets
// (argument: the menu; pointer: the linked control).
constexpr uint32_t kLinkTarget = 190;
// A display switched its client pane's page (argument: the page; pointer:
// the pane), sent to every object.
constexpr uint32_t kClientPanePage = 191;
// The two-level preset tagger was shown (argument 1) or hidden (0); pointer:
// the tagger.
constexpr uint32_t kTaggerShown = 195;
// Opens a tag category in the tag filter (argument: its tag-group ID;
// pointer: the module short name).
constexpr uint32_t kOpenTagCategory = 196;
// The skin editor made a copy of a control (pointer: the copy, its prototype
// the control it was copied from), sent to every control once the copy and
// its children are made; controls naming others take their copies by it.
constexpr uint32_t kControlCloned = 200;
} // namespace AM_ViewMsg
