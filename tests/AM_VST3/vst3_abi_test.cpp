// The slot of every interface method in its table, as Linux hosts call it:
// on x86-64 a pointer to a virtual member holds 1 + the byte offset of its
// slot, so the declarations' order can be checked against the hosts' order.
#include "AM_VST3/abi/AM_VST3_Interfaces.h"
#include "support/LayoutCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

using qxr_test::slotOf;

// Two tests pin the parts of the binary interface that a host relies on without any compiler
// checking them: the position of each listed method in its virtual table, and the byte order of
// interface identifiers. The first walks a table of member pointers turned into slot numbers and
// compares them with fixed numbers. The second hands raw 16-byte identifiers to the constants, as
// a host does when it asks for an interface. No plug-in object is created, so a failure here
// points at the declarations themselves.
TEST(Vst3Abi, MethodsSitInTheSlotsHostsCall)
{
    struct Row
    {
        const char* name;
        long long slot;
        // Counted from 0 with the inherited slots included, so an interface's own methods start
        // after those of its base.
        long long expected;
    };
    // A method added, dropped or moved above a listed one shifts that row's number, so a late
    // method also guards the count of those before it. For example, FUnknown fills slots 0 to 2
    // and IPluginBase 3 and 4, so the first method IComponent adds is 5. Slot 2 lies at byte 16,
    // where the member pointer holds 17.
    const Row rows[] = {
        {"FUnknown::queryInterface", slotOf(&FUnknown::queryInterface), 0},
        {"FUnknown::release", slotOf(&FUnknown::release), 2},
        {"IPluginBase::terminate", slotOf(&IPluginBase::terminate), 4},
        {"IPluginFactory::createInstance", slotOf(&IPluginFactory::createInstance), 6},
        {"IPluginFactory2::getClassInfo2", slotOf(&IPluginFactory2::getClassInfo2), 7},
        {"IPluginFactory3::getClassInfoUnicode", slotOf(&IPluginFactory3::getClassInfoUnicode), 8},
        {"IPluginFactory3::setHostContext", slotOf(&IPluginFactory3::setHostContext), 9},
        {"IComponent::getControllerClassId", slotOf(&IComponent::getControllerClassId), 5},
        {"IComponent::activateBus", slotOf(&IComponent::activateBus), 10},
        {"IComponent::getState", slotOf(&IComponent::getState), 13},
        {"IAudioProcessor::setBusArrangements", slotOf(&IAudioProcessor::setBusArrangements), 3},
        {"IAudioProcessor::setupProcessing", slotOf(&IAudioProcessor::setupProcessing), 7},
        {"IAudioProcessor::process", slotOf(&IAudioProcessor::process), 9},
        {"IAudioProcessor::getTailSamples", slotOf(&IAudioProcessor::getTailSamples), 10},
        {"IProcessContextRequirements::get",
         slotOf(&IProcessContextRequirements::getProcessContextRequirements), 3},
        {"IEditController::setComponentState", slotOf(&IEditController::setComponentState), 5},
        {"IEditController::getParameterInfo", slotOf(&IEditController::getParameterInfo), 9},
        {"IEditController::getParamNormalized", slotOf(&IEditController::getParamNormalized), 14},
        {"IEditController::createView", slotOf(&IEditController::createView), 17},
        {"IMidiMapping::getMidiControllerAssignment",
         slotOf(&IMidiMapping::getMidiControllerAssignment), 3},
        {"IUnitInfo::getProgramName", slotOf(&IUnitInfo::getProgramName), 7},
        {"IUnitInfo::setUnitProgramData", slotOf(&IUnitInfo::setUnitProgramData), 14},
        {"IBStream::tell", slotOf(&IBStream::tell), 6},
        {"IStreamAttributes::getAttributes", slotOf(&IStreamAttributes::getAttributes), 4},
        {"IAttributeList::getString", slotOf(&IAttributeList::getString), 8},
        {"IAttributeList::getBinary", slotOf(&IAttributeList::getBinary), 10},
        {"IHostApplication::createInstance", slotOf(&IHostApplication::createInstance), 4},
        {"IComponentHandler::restartComponent", slotOf(&IComponentHandler::restartComponent), 6},
        {"IParameterChanges::addParameterData", slotOf(&IParameterChanges::addParameterData), 5},
        {"IParamValueQueue::addPoint", slotOf(&IParamValueQueue::addPoint), 6},
        {"IEventList::addEvent", slotOf(&IEventList::addEvent), 5},
        {"IPlugView::checkSizeConstraint", slotOf(&IPlugView::checkSizeConstraint), 14},
        {"IPlugFrame::resizeView", slotOf(&IPlugFrame::resizeView), 3},
        {"IRunLoop::unregisterTimer", slotOf(&Linux::IRunLoop::unregisterTimer), 6},
        {"ITimerHandler::onTimer", slotOf(&Linux::ITimerHandler::onTimer), 3},
    };
    // EXPECT lets the loop go on after a mismatch, so one run shows every shifted slot; the name
    // is printed because all rows fail at the same source line.
    for (const Row& row : rows)
        EXPECT_EQ(row.slot, row.expected) << row.name;
}

TEST(Vst3Abi, IdentifiersAreTheWordsReadBigEndian)
{
    // The first word, 0xE831FF31, must be stored as E8 31 FF 31; little-endian storage would start
    // with 31 FF 31 E8 and hosts would not find the interface.
    const uint8_t component[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                   0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    EXPECT_TRUE(IID::IComponent.matches(component));
    const uint8_t unknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_TRUE(IID::FUnknown.matches(unknown));
    // Rules out a comparison that accepts any identifier.
    EXPECT_FALSE(IID::FUnknown.matches(component));
    // A null identifier must count as no match rather than be read.
    EXPECT_FALSE(IID::FUnknown.matches(nullptr));
}
