// A modulation assigner stand-in for the tests of modulation clients: a
// control with the assigner's face whose colour and matrix display the test
// sets.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_ModClient.h"

#include <string>
#include <vector>

namespace qxr_test
{

// An assigner stand-in: a control with the assigner's face.
class FakeAssigner : public AM_ViewControl, public AM_View_IModAssigner
{
public:
    FakeAssigner(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "ModAssigner"; }
    AM_Colour* getAssignerColour(const char* slot) override
    {
        return std::string(slot) == "ModColour" ? modColour : nullptr;
    }
    AM_ViewMan* getAssignerViewMan() override { return getViewMan(); }
    bool showsMatrix() const override { return showMatrix; }
    size_t getClientCount() const override { return clients.size(); }
    void addClient(AM_View_ModClient* client) override { clients.push_back(client); }

    AM_Colour* modColour = nullptr;
    bool showMatrix = false;
    std::vector<AM_View_ModClient*> clients;
};

} // namespace qxr_test
