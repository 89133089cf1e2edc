// The editor harness's host command for the AAX format.
#pragma once

#include <filesystem>
#include <string>

struct AaxHostOptions
{
    std::string events;
    std::filesystem::path out;
};

// Opens the AAX editor's provider over the product's AAX effect (the host's
// automation records what it is told) and plays the events:
//   aax-updated ID   the host's ParameterUpdated with the identifier
//   tick N           N ticks of the 25 ms timer
// then writes the host's automation calls to host-calls.txt, a line each.
// 0 on success, 1 for an event it cannot read or an update it refused.
int runAaxHost(const AaxHostOptions& options);
