// APT cutter location files: the statement reader, the tool block built from what it read, and
// the import into the active layer as the command runs it (without its file dialog).
#include "exchange/APTImp.h"
#include "fuzz/FuzzSeeds.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::apt {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TAptRead read;
    ReadAptText(text, TAptUi{}, read);
    AptToolBlock(read);
    PutFile("FUZZ.APT", data, size);
    ImportApt("FUZZ.APT", CurrentLayerFileName().view());
}

std::vector<TSeed> Seeds() {
    // The hand-written cutter location files of the fixtures (see their README), and statements
    // with odd numbers, long lines and control characters.
    std::vector<TSeed> seeds = ExchangeFixtures({"square.apt", "triangle.apt"});
    seeds.push_back({"numbers.apt", "FROM/+1.5,-.25,7.\nGOTO/1.2.3,+-4,1E3\nGOTO/ X=1 Y=2\n"
                                    "FEDRAT/-5\nSPINDL/99999999999999999999999999999999999999999\n"
                                    "GOTO/\n$$\x84\x94\x81\n"});
    seeds.push_back({"controls.apt", std::string("\t\x01\x0d  goto/1,  2,\t3\x00goto/4,5,6", 29) +
                                         std::string(300, '$') + "\nCUTTER/3\n"});
    return seeds;
}

VUMO_FUZZ_TARGET(apt)

} // namespace vumo::fuzz::apt
