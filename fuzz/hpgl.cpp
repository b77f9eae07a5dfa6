// HP-GL plotter files: scanned into records, then imported into the drawing as the import
// command does (layers by pen).
#include "exchange/HPGL.h"
#include "fuzz/FuzzSeeds.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::hpgl {

void RunInput(const uint8_t* data, size_t size) {
    THpglImport out;
    THpglReadSettings settings;
    settings.HighestLayer = 9;
    ReadHpglText(std::string_view(reinterpret_cast<const char*>(data), size), settings, out);
    PutFile("FUZZ.PLT", data, size);
    ReadHpglFile(CurrentLayerFileName().view(), "FUZZ.PLT");
}

std::vector<TSeed> Seeds() {
    // pstoedit's and GNU plotutils' plotter files and the program's own output.
    std::vector<TSeed> seeds =
        ExchangeFixtures({"shapes_pstoedit.hpgl", "shapes_pstoedit_plot.hpgl", "shapes_plot.hpgl",
                          "shapes_graph.hpgl"});
    std::vector<TVectorRecord> square = {{OpLayer, 1, 0, 0},  {OpMove, 0, 0, 0}, {OpLine, 10, 0, 0},
                                         {OpLine, 10, 10, 0}, {OpLine, 0, 0, 0}, {OpMove, 5, 5, 0},
                                         {OpLine, 5, 5, 0}};
    THpglSettings s{};
    s.Scale = 0.025f;
    s.Velocity = 38.1f;
    s.Separator = ',';
    seeds.push_back({"own.plt", HpglTextOfRecords(square, s)});
    seeds.push_back({"arcs.plt", "IN;SP2;PU40,0;PD;AA0,0,90,5;AT0,40,-40,0;CI40;PR;ER40,40;"
                                 "IP0,0,4000,2000;SC0,10,0,10,1,0,0;FP1;UL1,10;XX1,2 3;"
                                 "LBtext\x03"
                                 "DT$;LBmore$PE<=AB;\x1b.I81;;17:\x1b%-12345X"});
    return seeds;
}

VUMO_FUZZ_TARGET(hpgl)

} // namespace vumo::fuzz::hpgl
