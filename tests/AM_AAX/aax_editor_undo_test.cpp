// The AAX editor's undo history with the product's engine and a host that
// takes the editor's value requests as a host does: it applies them after
// the request has returned, and then tells the editor the parameter moved.
#include "AaxRig.h"

#include "AM_AAX/AM_AAX_ViewInterface.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewMan.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using aax_test::plug;
using aax_test::QueuingController;

struct EditedInstance
{
    EditedInstance()
    {
        AM_VST_UiTick::setOwnThreadEnabled(false);
        AM_AAX_Parameters::setAudioManFactory(nullptr);
        EXPECT_EQ(parameters.Initialize(plug(&controller)), AAX_SUCCESS);
        viewMan = std::make_unique<AM_ViewMan>(&provider);
        hostTurn();
    }
    ~EditedInstance()
    {
        viewMan->beforeDelete();
        viewMan.reset();
        parameters.Uninitialize();
    }
    // The host applies what the editor asked for and tells the editor.
    void hostTurn()
    {
        std::vector<std::pair<std::string, double>> requests;
        requests.swap(controller.queue.requests);
        for (const auto& [identifier, normalized] : requests)
        {
            EXPECT_EQ(parameters.UpdateParameterNormalizedValue(identifier.c_str(), normalized, 0),
                      AAX_SUCCESS);
            provider.parameterUpdated(identifier.c_str());
        }
    }
    // A value typed into the editor: one undo step around the edit.
    void type(const ParamInfo* info, float value)
    {
        viewMan->beginUndo(
            new AM_ViewControl_ParameterUndo(viewMan.get(), "Change Parameter", info, nullptr));
        provider.view_setParameter(static_cast<int32_t>(info->ParamID), &value);
        viewMan->endUndo();
        hostTurn();
    }

    QueuingController controller;
    AM_AAX_Parameters parameters{0};
    AM_AAX_ViewInterface provider{&parameters, nullptr, nullptr};
    std::unique_ptr<AM_ViewMan> viewMan;
};

// An edit of a published parameter is one step of the editor's history
// though the host applies it only after the editor's request: undo gives
// the engine the value before it, redo the edited one, and the editor's
// control shows what it asked for until the host has applied it.
TEST(AaxEditorUndo, AnEditTheHostAppliesLaterIsOneStepOfTheHistory)
{
    EditedInstance instance;
    AM_AudioMan* audioMan = instance.parameters.getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    const int32_t internal = audioMan->findParameterID("Delay1", "FeedB");
    ASSERT_GE(instance.provider.publishedIndexOf(internal), 0);
    const ParamInfo* info = instance.provider.getParamInfo(internal, false);
    ASSERT_NE(info, nullptr);
    const auto engineValue = [&] { return audioMan->getParameterValue(internal, false); };
    const float before = engineValue();
    const float edited = info->minValue + (info->maxValue - info->minValue) * 0.25f;
    ASSERT_NE(before, edited);

    instance.provider.view_setParameter(internal, &edited);
    const auto shown = [&]
    { return *static_cast<const float*>(instance.provider.getValuePointer(internal)); };
    EXPECT_FLOAT_EQ(shown(), edited) << "the control keeps the value it asked for";
    instance.hostTurn();
    const float applied = engineValue();
    EXPECT_NEAR(applied, edited, 1e-4f);

    instance.type(info, before);
    EXPECT_NEAR(engineValue(), before, 1e-4f);
    ASSERT_TRUE(instance.viewMan->canUndo()) << "the typed value is a step";
    instance.viewMan->undo();
    instance.hostTurn();
    EXPECT_NEAR(engineValue(), applied, 1e-4f) << "undo gave the value before the edit back";
    instance.viewMan->redo();
    instance.hostTurn();
    EXPECT_NEAR(engineValue(), before, 1e-4f);

    // A host that does not take the edit (its automation plays the
    // parameter) tells the editor its own value, which the control shows.
    instance.provider.view_setParameter(internal, &edited);
    instance.controller.queue.requests.clear();
    instance.provider.parameterUpdated(
        AM_AAX_Parameters::paramIdToString(instance.provider.publishedIndexOf(internal)));
    EXPECT_NEAR(shown(), before, 1e-4f);

    // The host's own automation moves the parameter after an edit it has
    // not applied yet: the control follows the host.
    instance.provider.view_setParameter(internal, &edited);
    const std::string identifier =
        AM_AAX_Parameters::paramIdToString(instance.provider.publishedIndexOf(internal));
    instance.controller.queue.requests.clear();
    ASSERT_EQ(instance.parameters.UpdateParameterNormalizedValue(identifier.c_str(), 1.0, 0),
              AAX_SUCCESS);
    EXPECT_FLOAT_EQ(shown(), info->maxValue);
}

// A chunk the host loads (a session, or its own undo) brings another sound:
// the editor's steps, done and undone, were taken on the sound before and
// neither undo nor redo puts their values into the host's sound; a state
// the editor gives itself (its own undo of a preset) keeps the history.
TEST(AaxEditorUndo, AChunkTheHostLoadsLeavesNoStepOfTheSoundBefore)
{
    EditedInstance instance;
    AM_AudioMan* audioMan = instance.parameters.getAudioMan();
    ASSERT_NE(audioMan, nullptr);
    const int32_t internal = audioMan->findParameterID("Delay1", "FeedB");
    const ParamInfo* info = instance.provider.getParamInfo(internal, false);
    ASSERT_NE(info, nullptr);
    const auto engineValue = [&] { return audioMan->getParameterValue(internal, false); };
    const auto at = [&](float fraction)
    { return info->minValue + (info->maxValue - info->minValue) * fraction; };

    constexpr AAX_CTypeID kVexo = AAX_fourCC("vexo");
    instance.type(info, at(0.75f));
    uint32_t size = 0;
    ASSERT_EQ(instance.parameters.GetChunkSize(kVexo, &size), AAX_SUCCESS);
    std::vector<char> bytes(AAX_kChunkHeaderBytes + size);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
    ASSERT_EQ(instance.parameters.GetChunk(kVexo, chunk), AAX_SUCCESS);

    instance.type(info, at(0.25f));
    instance.type(info, at(0.5f));
    instance.viewMan->undo();
    instance.hostTurn();
    ASSERT_TRUE(instance.viewMan->canUndo());
    ASSERT_TRUE(instance.viewMan->canRedo());
    ASSERT_EQ(instance.parameters.SetChunk(kVexo, chunk, static_cast<uint32_t>(bytes.size())),
              AAX_SUCCESS);
    const float brought = engineValue();
    ASSERT_NEAR(brought, at(0.75f), 1e-4f);
    instance.viewMan->undo();
    instance.viewMan->redo();
    instance.hostTurn();
    EXPECT_NEAR(engineValue(), brought, 1e-4f) << "neither step changed the host's sound";

    // The editor's own state record gives its state back through the
    // effect's custom data, as the host's chunk comes: it stays a step.
    instance.viewMan->beginUndo(
        new AM_ViewControl_StateUndo(instance.viewMan.get(), nullptr, nullptr));
    const float edited = at(0.1f);
    instance.provider.view_setParameter(internal, &edited);
    instance.hostTurn();
    instance.viewMan->endUndo();
    instance.viewMan->undo();
    EXPECT_NEAR(engineValue(), brought, 1e-4f);
    ASSERT_TRUE(instance.viewMan->canRedo());
    instance.viewMan->redo();
    EXPECT_NEAR(engineValue(), edited, 1e-4f);
}

} // namespace
