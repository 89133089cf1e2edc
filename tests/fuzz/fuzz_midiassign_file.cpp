// Feeds arbitrary bytes, as a MIDI assignment file, to the reader of a map
// that already holds assignments and a page, over an engaged parameter
// manager with a small patch. A file the reader refuses must leave the map
// as it was; a file it takes must give a map that the product's writer
// writes, that reads back to the same assignments and pages, and whose
// save is then written the same.
#include "ObjectLibrary/MidiAssignTestRig.h"

#include "ObjectLibrary/MidiAssignMap.h"
#include "fuzz/FuzzFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

const char* const kHeld = "Page1:Main, 0, 2, 0, 0\n"
                          "1:74=VCF:Cut, normal, 1, Continuous14bit, Yes\n"
                          "0:7=Lfo:Rate, fine, 0, Encoder64, No\n";

// What the file keeps of a map: the stored fields of each assignment and
// each page, one a line.
std::string stored(MidiAssignMap& map)
{
    const MidiAssignMap::Snapshot s = map.takeSnapshot();
    std::string out;
    for (const MidiAssign& a : s.assigns)
        out += "assign " + std::to_string(a.channel) + " " + std::to_string(a.controller) + " " +
               std::to_string(a.paramID) + " " + std::to_string(a.mode) + " " +
               std::to_string(a.page) + " " + std::to_string(a.controllerType) + " " +
               std::to_string(a.flags[0]) + " " + std::to_string(a.pageBound) + "\n";
    for (const MidiAssignPage& p : s.pages)
        out += "page " + std::string(p.name, strnlen(p.name, sizeof p.name)) + " " +
               std::to_string(p.pageNumber) + " " + std::to_string(p.neighbours[0]) + " " +
               std::to_string(p.neighbours[1]) + " " + std::to_string(p.neighbours[2]) + " " +
               std::to_string(p.neighbours[3]) + "\n";
    return out;
}

struct Rig
{
    std::string folder = qxr_fuzz::makeTempFolder("fuzz_midiassign_");
    qxr_test::MidiAssignRig patch;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& r = qxr_fuzz::shared<Rig>();
    AM_IParameterProvider* provider = &r.patch.provider();
    const std::string input = r.folder + "/com.vexo.QuintarXR.midiassign.txt";
    qxr_fuzz::writeWhole(input, data, size);
    MidiAssignMap map;
    MidiAssignMap::parseMidiAssignText(kHeld, &map, provider);
    const std::string before = stored(map);
    if (!MidiAssignMap::readMidiAssignFile(input, &map, provider))
    {
        if (stored(map) != before)
            qxr_fuzz::fail("a refused file changed the map", before + "->\n" + stored(map));
        return 0;
    }
    // Taken: written, read back into a fresh map, the same; written again,
    // the same bytes.
    const std::string taken = stored(map);
    const std::string saved = r.folder + "/saved.txt";
    if (!MidiAssignMap::writeMidiAssignFile(saved, &map, provider))
        qxr_fuzz::fail("the map read cannot be written");
    const std::string written = qxr_fuzz::readWhole(saved);
    MidiAssignMap back;
    if (!MidiAssignMap::readMidiAssignFile(saved, &back, provider) && !written.empty())
        qxr_fuzz::fail("the written file is refused", written);
    if (stored(back) != taken)
        qxr_fuzz::fail("the written map does not read back the same",
                       taken + "--- written\n" + written + "--- read back\n" + stored(back));
    if (!MidiAssignMap::writeMidiAssignFile(saved, &back, provider) ||
        qxr_fuzz::readWhole(saved) != written)
        qxr_fuzz::fail("the map read back is not written the same",
                       written + "\n---\n" + qxr_fuzz::readWhole(saved));
    return 0;
}
