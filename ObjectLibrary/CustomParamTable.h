// The published parameter table of one plug-in ID: which parameter sits at
// each published ID the host sees, and under which display name, read from
// "com.<maker>.<plug-in>.publicparams.txt" in the data folder's Support
// folder; without the file every published ID keeps its default parameter.
//
// Thread: built and cross-referenced on the engaging thread of the first
// instance of a plug-in ID; read-only, from any thread, afterwards.
#pragma once

#include "AM_Files/AM_ProductNames.h"
#include "AudioModulesFrame/framework/AM_Object.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"

#include <cstdint>

class AM_IParameterFinder;
class AM_IParameterProvider;

class CustomParamTable : public AM_Object, public AM_CustomPublishedTable
{
public:
    static constexpr int kNameChars = 23;
    // The bytes of a display name of kNameChars characters of any script.
    static constexpr int kNameBytes = 4 * kNameChars + 1;
    // Characters of a file line after these are passed over.
    static constexpr int kLineChars = 63;

    // One per default published ID, in that order.
    struct Entry
    {
        int32_t customID;  // the published ID the table gives the parameter; -1 until assigned
        int32_t defaultID; // the entry's own position
        char displayName[kNameBytes];  // at most kNameChars characters
        char nameText[kNameChars + 1]; // "Module:Param" of its short names
        int32_t defaultIDAgain;
        int32_t internalID; // the parameter's ParamID; -1 until assigned
    };

    // count entries: entry d takes default ID d and, as display name, the
    // long name of the parameter with published ID d (cut to 23 characters);
    // custom and internal IDs and both tables start at -1. A null provider
    // leaves the display names empty.
    CustomParamTable(int32_t count, AM_IParameterProvider* provider);
    // Frees the three arrays; the count becomes 0.
    ~CustomParamTable() override;

    const char* getName() const override;

    // Reads the product's publicparams file and completes the table: the
    // file's placements first, then every published ID the file left free
    // receives, in ascending order, the parameters the file did not place in
    // their default order. The finder and the provider are the audio
    // manager's (its findParameter and its provider face).
    static void createCrossReference(CustomParamTable* table, const AM_ProductNames& product,
                                     AM_IParameterFinder& finder, AM_IParameterProvider& provider);

    // "com.<maker>.<plug-in>.publicparams.txt".
    static std::string fileName(const AM_ProductNames& product);

    int32_t getCount() const override { return count; }
    // -1, after logging "CustomParamTable::getInternalIDFromPublished out of
    // bounds!", for a published ID outside 0 ... count - 1.
    int32_t getInternalIDFromPublished(int32_t published) const override;
    // The display name of the parameter placed at the published ID; empty
    // when none is placed there.
    const char* getDisplayName(int32_t published) const override;
    // For published ID j, the default published ID of the parameter placed
    // there, or -1.
    int32_t getDefaultIDFromPublished(int32_t published) const;
    const Entry* getEntries() const { return entries; }

private:
    // One line of the file, with the running previous ID; true when it
    // moved a parameter away from its default place.
    bool placeLine(const char* line, int32_t& last, AM_IParameterFinder& finder,
                   AM_IParameterProvider& provider);
    void readFile(const AM_ProductNames& product, AM_IParameterFinder& finder,
                  AM_IParameterProvider& provider, int32_t& changes);
    void fillGaps(AM_IParameterProvider& provider, int32_t& changes);
    void place(int32_t published, int32_t d, const ParamInfo& info,
               AM_IParameterProvider& provider);

    int32_t count = 0;
    Entry* entries = nullptr;
    int32_t* defaultTable = nullptr;
    int32_t* internalTable = nullptr;
};
