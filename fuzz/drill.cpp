// Excellon and Gerber NC drill files: the same input read by both readers, then imported into
// the drawing as the two import commands do.
#include "exchange/EXCELLON.h"
#include "fuzz/FuzzSeeds.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::drill {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TDrillImport out;
    ReadExcellonText(text, 9, out);
    ReadGerberDrillText(text, 9, out);
    PutFile("FUZZ.NCD", data, size);
    ImportDrillFile("FUZZ.NCD", CurrentLayerFileName().view(), false);
    ImportDrillFile("FUZZ.NCD", CurrentLayerFileName().view(), true);
}

std::vector<TSeed> Seeds() {
    // The drill files of board programs and Gerber artwork (see the fixtures' README), and a
    // Gerber drill file.
    std::vector<TSeed> seeds = ExchangeFixtures(
        {"excellon_veribest.ncd", "excellon_pcb_inch_tz.ncd", "excellon_orcad_no_units.ncd",
         "excellon_mentor_slots.ncd", "gerber_orcad_rs274x.drd"});
    seeds.push_back({"gerber.ncd", "M48\nT1\n%\nT1\nX0123450Y0067800\nT3\nX-0010000Y+0020000\n"
                                   "M30\n"});
    seeds.push_back({"excellon_lz.ncd", "M48\nMETRIC,LZ,000.000\nT1C0.8\n%\nT1\nX0125Y005\n"
                                        "X12.5Y-3.25\nM72\nX1000\nM30\n"});
    return seeds;
}

VUMO_FUZZ_TARGET(drill)

} // namespace vumo::fuzz::drill
