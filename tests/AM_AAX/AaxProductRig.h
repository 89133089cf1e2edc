// The product's engine through the AAX face, for its editor under Xvfb: a
// parameters object on the real audio manager, initialized with a host
// controller whose automation waits for the host's turn, on a data folder
// with the factory bank.
#pragma once

#include "AaxRig.h"
#include "support/FactoryBankDisplay.h"

#include <gtest/gtest.h>

#include <memory>

namespace aax_test
{

class AaxProductFixture : public qxr_test::FactoryBankDisplay
{
protected:
    void SetUp() override
    {
        FactoryBankDisplay::SetUp();
        if (!ready())
            return;
        // The editor's tick runs only when a test gives the host's timer.
        AM_VST_UiTick::setOwnThreadEnabled(false);
        AM_AAX_Parameters::setAudioManFactory(nullptr);
        parameters = std::make_unique<AM_AAX_Parameters>(0);
        ASSERT_EQ(parameters->Initialize(plug(&controller)), AAX_SUCCESS);
        ASSERT_NE(parameters->getAudioMan(), nullptr);
    }
    void TearDown() override
    {
        if (parameters)
            parameters->Uninitialize();
        parameters.reset();
        FactoryBankDisplay::TearDown();
    }

    QueuingController controller;
    std::unique_ptr<AM_AAX_Parameters> parameters;
};

} // namespace aax_test
