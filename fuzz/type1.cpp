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

std::string WholeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<TSeed> Seeds() {
    // The Nimbus Sans fixtures that t1utils wrote for the tests, and their metrics.
    std::vector<TSeed> seeds = FixtureSeeds(
        "tests/fonts/fixtures/", {"nimbus.pfb", "nimbus.pfa", "nimbusr.t1", "nimbus.afm"});
    // The code table the program ships, and the character metrics of the full Nimbus Roman that
    // fonts-urw-base35 installs (more glyphs than the table's further entries hold).
    seeds.push_back({"zuord.asc", SourceFileBytes("data/fonts/ZUORD.ASC")});
    std::string roman = WholeFile("/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.afm");
    if (const size_t end = roman.find("EndCharMetrics"); end != std::string::npos) {
        roman.resize(end);
        seeds.push_back({"roman.afm", roman + "EndCharMetrics\n"});
    }
    return seeds;
}

VUMO_FUZZ_TARGET(type1)

} // namespace vumo::fuzz::type1
