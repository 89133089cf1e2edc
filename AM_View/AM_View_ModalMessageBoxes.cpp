// The modal message boxes: texts, answers and the done flag.
#include "AM_View/AM_View_ModalMessageBoxes.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstdio>

const AM_View_BaseModalMessageBox::ButtonSet AM_View_BaseModalMessageBox::kConfirmOnly = {
    false, false, ""};

AM_View_BaseModalMessageBox::AM_View_BaseModalMessageBox(std::string boxHeadline,
                                                         std::string boxMessage,
                                                         std::string boxConfirmText,
                                                         const ButtonSet& buttonSet,
                                                         AM_ViewMan* owner)
    : buttons(&buttonSet), headline(std::move(boxHeadline)), message(std::move(boxMessage)),
      confirmText(std::move(boxConfirmText)), viewMan(owner)
{
}

void AM_View_BaseModalMessageBox::show()
{
    AM_STD::log("modal message box: %s", headline.c_str());
}

void AM_View_BaseModalMessageBox::close()
{
    hide();
    done = true;
}

AM_View_SimpleMessageBox::AM_View_SimpleMessageBox(AM_ViewMan* viewMan, std::string headline,
                                                   std::string message)
    : AM_View_BaseModalMessageBox(std::move(headline), std::move(message), "OK", kConfirmOnly,
                                  viewMan)
{
}

void AM_View_SimpleMessageBox::onConfirmButtonClicked()
{
    done = true;
    AM_STD::log("onConfirmButtonClicked");
}

void AM_View_SimpleMessageBox::onAbortButtonClicked()
{
    done = true;
    AM_STD::log("onAbortButtonClicked");
}

void AM_View_SimpleMessageBox::onDisagreeButtonClicked()
{
    AM_STD::log("onDisagreeButtonClicked");
}

const char* const AM_View_BaseLatencyEmergencyMessageBox::kHeadline = "Base Latency Reset";
const char* const AM_View_BaseLatencyEmergencyMessageBox::kMessage =
    "'Base Latency' was reset to the default setting of '16 samples' due to your host sending "
    "irregular buffer sizes.\n\nFor more information refer to the manual section Configuration "
    "> Audio > Base Latency\n";

AM_View_BaseLatencyEmergencyMessageBox::AM_View_BaseLatencyEmergencyMessageBox(AM_ViewMan* viewMan)
    : AM_View_SimpleMessageBox(viewMan, kHeadline, kMessage)
{
}

const char* const AM_View_WavetableFileMissingMessageBox::kHeadline = "File Missing";
const char* const AM_View_WavetableFileMissingMessageBox::kFormat =
    "Wavetable file '%s' could not be found in preset or wavetable directory. Maybe it was moved "
    "or renamed.\nPlease check wavetable settings.";

namespace
{

// The message of a missing wavetable, cut to the box's buffer whatever the
// file name's length.
std::string missingFileMessage(const char* fileName)
{
    char text[AM_View_WavetableFileMissingMessageBox::kMessageBytes];
    std::snprintf(text, sizeof text, AM_View_WavetableFileMissingMessageBox::kFormat,
                  fileName ? fileName : "");
    return text;
}

} // namespace

AM_View_WavetableFileMissingMessageBox::AM_View_WavetableFileMissingMessageBox(AM_ViewMan* viewMan,
                                                                               const char* fileName)
    : AM_View_SimpleMessageBox(viewMan, kHeadline, missingFileMessage(fileName))
{
}
