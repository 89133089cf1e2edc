// The controller layout of an instance: pages of named sections that hold
// the parameters of the hardware knobs in knob order. The NKS code turns it
// into controller pages of eight slots.
//
// Thread: plain records, used by one thread at a time.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ParamInfo;

// One knob: its label and the parameter it drives, or none for an empty
// knob. The descriptor's published index is the knob's host automation id.
struct AM_ControllerLayoutParameter
{
    AM_ControllerLayoutParameter() = default;
    AM_ControllerLayoutParameter(std::string name, const ParamInfo* parameter)
        : name(std::move(name)), parameter(parameter)
    {
    }
    AM_ControllerLayoutParameter(const AM_ControllerLayoutParameter&) = default;
    AM_ControllerLayoutParameter& operator=(const AM_ControllerLayoutParameter&) = default;
    virtual ~AM_ControllerLayoutParameter() = default;

    std::string name;
    const ParamInfo* parameter = nullptr;
};

struct AM_ControllerLayoutPageSection
{
    AM_ControllerLayoutPageSection() = default;
    AM_ControllerLayoutPageSection(std::string name,
                                   std::vector<AM_ControllerLayoutParameter> parameters)
        : name(std::move(name)), parameters(std::move(parameters))
    {
    }
    AM_ControllerLayoutPageSection(const AM_ControllerLayoutPageSection&) = default;
    AM_ControllerLayoutPageSection& operator=(const AM_ControllerLayoutPageSection&) = default;
    virtual ~AM_ControllerLayoutPageSection() = default;

    std::string name;
    std::vector<AM_ControllerLayoutParameter> parameters;
};

struct AM_ControllerLayoutPage
{
    AM_ControllerLayoutPage() = default;
    AM_ControllerLayoutPage(std::string name, std::vector<AM_ControllerLayoutPageSection> sections)
        : name(std::move(name)), sections(std::move(sections))
    {
    }
    AM_ControllerLayoutPage(const AM_ControllerLayoutPage&) = default;
    AM_ControllerLayoutPage& operator=(const AM_ControllerLayoutPage&) = default;
    virtual ~AM_ControllerLayoutPage() = default;

    std::string name;
    std::vector<AM_ControllerLayoutPageSection> sections;
};
