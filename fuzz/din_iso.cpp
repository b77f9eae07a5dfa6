// DIN/ISO programs: the reader with every kind of option, the clean-up of its result, and the
// import into the drawing as the command runs it (without its dialog).
#include "exchange/DINIMP.h"
#include "fuzz/FuzzSeeds.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::din_iso {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TDinIsoUi ui;
    ui.AcceptKWords = [] { return true; };
    ui.FollowUnits = [](bool, int32_t) { return true; };
    for (uint8_t options : {1, 2, 3, 5 | DinIsoKeepTools, 6 | DinIsoInch | DinIsoRapidPoints}) {
        TDinIsoRead out;
        ReadDinIsoText(text, options, "FUZZ.NC", ui, out);
        CleanUpDinIsoRecords(out.Records);
    }
    PutFile("FUZZ.NC", data, size);
    ImportDinIsoProgram("FUZZ.NC", CurrentLayerFileName().view(), DinIsoAppend | DinIsoNoDialog);
}

std::vector<TSeed> Seeds() {
    // pstoedit's program and LinuxCNC's sample programs (see the fixtures' README), and programs
    // as the NC writer's dialects write them: absolute and relative arc centres, radius arcs,
    // tool changes, K words.
    std::vector<TSeed> seeds =
        ExchangeFixtures({"shapes_pstoedit.ngc", "tort_linuxcnc.ngc", "comp_g1_linuxcnc.ngc",
                          "3dtest_linuxcnc.ngc", "arcspiral_linuxcnc.ngc"});
    seeds.push_back({"fanuc.nc",
                     "%\nO0001\nG17 G40 G80 G90\nN1 T1 M6\nG0 G43 H1 Z10.\n"
                     "G0 X0. Y0.\nS12000 M3\nG0 Z2.\nG1 Z-0.5 F300\nG1 X20. F600\n"
                     "G3 X30. Y10. I0. J10.\nG1 Y20.\nG1 X0.\nG1 Y0.\nG0 Z10.\nM30\n%\n"});
    seeds.push_back({"absolute.nc", "%12345*%\nN1 G64 G17 G90 S12000 M3 T1\nG0 Z10\nG0 X0 Y0\n"
                                    "G1 Z-0.5 F300\nG1 X20 F600\nG3 I20.0000 J10.0000 X30 Y10\n"
                                    "G2 X40 Y20 R-10 ; comment\nT2\nG0 Z5\nG1 Z-1\nK2 X5\n"
                                    "G04 X2\n#5 = [2*3]\nG1 X[#5+1] Y-#5\nM30\n"});
    return seeds;
}

VUMO_FUZZ_TARGET(din_iso)

} // namespace vumo::fuzz::din_iso
