// Type 1 fonts: the font program read into outlines (PFB, PFA or raw), the same bytes read as
// metrics and as a code table, and both fonts written from what was read.
#include "fonts/import/Type1Import.h"
#include "fonts/import/Type1Reader.h"
#include "fuzz/FuzzSeeds.h"

#include <memory>

namespace vumo::fuzz::type1 {

void RunInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto t = std::make_unique<TType1Import>();
    TType1Metrics m;
    ReadAfmAndCodeTable(bytes, &bytes, *t, m);
    ReadType1Outlines(bytes, *t);
    const std::string main = BuildType1Font(*t, m, 0, m.FullName.view());
    const std::string second = BuildType1Font(*t, m, 224, "SonderZ.");
    PutFile("FUZZ.HZE", main);
    PutFile("FUZZ_S.HZE", second);
}

std::vector<TSeed> Seeds() {
    // The Nimbus Sans fixtures that t1utils wrote for the tests, and their metrics.
    std::vector<TSeed> seeds;
    for (const char* name : {"nimbus.pfb", "nimbus.pfa", "nimbusr.t1", "nimbus.afm"}) {
        std::ifstream in(SourceFile("tests/fonts/fixtures/") + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        seeds.push_back({name, ss.str()});
    }
    return seeds;
}

VUMO_FUZZ_TARGET(type1)

} // namespace vumo::fuzz::type1
