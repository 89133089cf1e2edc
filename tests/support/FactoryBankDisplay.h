// A product data folder holding the factory bank, with an X server of the
// test's own as the display the product's editors open on.
#pragma once

#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "support/FactoryBank.h"

#include <gtest/gtest.h>

namespace qxr_test
{

// Skips the test when the X server did not start. A fixture built on it
// goes on with its own set-up only when ready().
class FactoryBankDisplay : public ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        if (!server.running())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
        installFactoryBank(dataFolder);
        server.useAsDisplay();
    }
    // The folder and the display are there: not skipped, nothing failed.
    static bool ready() { return !IsSkipped() && !HasFatalFailure(); }

    Xvfb server{"1400x1000x24"};
};

} // namespace qxr_test
