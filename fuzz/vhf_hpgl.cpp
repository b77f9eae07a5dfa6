// HP-GL files of the vhf dialect: read into the two targets, then converted from a file into the
// active layer as the import command does.
#include "exchange/HPGL.h"
#include "fuzz/FuzzSeeds.h"
#include "machine/HPGLImpVHF.h"
#include "machine/HpglWriter.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::vhf_hpgl {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TVhfImport two;
    ReadVhfHpglText(text, false, two);
    PutFile("FUZZ.PLT", data, size);
    ConvertVhfHpgl("FUZZ.PLT", CurrentLayerFileName().view(), "FUZZ2.RO1");
}

std::vector<TSeed> Seeds() {
    // The files awk wrote for the tests, and the vhf output of the HP-GL writer.
    std::vector<TSeed> seeds;
    for (const char* name : {"vhf_circle.plt", "vhf_cr.plt"}) {
        std::ifstream in(SourceFile("tests/machine/fixtures/") + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        seeds.push_back({name, ss.str()});
    }
    std::vector<TVectorRecord> job = ToolBlock(3, 0.4f, 0.2f, 1.5f, 0.5f, 18000, "V60");
    for (const TVectorRecord& r : {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine3D, 10, 10, 0.5f),
                                   R(OpLine, 0, 0), R(OpToolEnd)})
        job.push_back(r);
    THpglSettings s{};
    s.Scale = 0.001f;
    s.Separator = ',';
    s.LiftHeight = 5;
    s.Options40[0] = s.Options40[1] = 'J';
    seeds.push_back({"own_vhf.plt", HpglDialectTextOfRecords(job, s, 10)});
    seeds.push_back({"switches.plt", "GA,,,18000;PA1,2,3;GA,,,0;T0;T10;T20;/Bla;/T1 FrS=-;"});
    return seeds;
}

VUMO_FUZZ_TARGET(vhf_hpgl)

} // namespace vumo::fuzz::vhf_hpgl
