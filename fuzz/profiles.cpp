// Profile files: point files (".PLI") and vector files (".RO1") read into the 2000 samples of a
// profile and copied into a path file; the copy judged as a stamp profile and sampled for the
// stamp engines.
#include "cam/stamp/StampProfile.h"
#include "fuzz/FuzzSeeds.h"
#include "kernel/ProfileFiles.h"

namespace vumo::fuzz::profiles {

void RunInput(const uint8_t* data, size_t size) {
    for (const char* name : {"FUZZ.PLI", "FUZZ.RO1"}) {
        PutFile(name, data, size);
        TProfileCurve curve;
        LoadProfileCurve(name, curve);
        ProfileHeightAt(curve, curve.Length / 2);
        CopyProfileAsPathFile(name, "FUZZ.TMP");
        std::vector<TVectorRecord> records = ReadAnyRecords("FUZZ.TMP", 5000);
        TExtentsPairH2R extents{};
        if (JudgeStampProfile(records, extents) != StampProfileValid) continue;
        const auto centre = OffsetProfileForTool(records, 0.5f, true);
        SampleStampProfile(centre, extents.Max.Y, 0.5f, 0.2f, 3, 0);
    }
}

std::vector<TSeed> Seeds() {
    const std::vector<TH2RRecord> pli = {
        {135, 7, 2}, {136, 1, 2}, {11, 0, 0}, {10, 1, 0.5f}, {16, 2, 1}};
    const std::vector<TVectorRecord> ro1 = {{11, 0, 0, 0}, {10, 1, 1, 0}, {10, 3, 1.5f, 0}};
    return {{"profile.pli", RecordBytes(pli)}, {"profile.ro1", RecordBytes(ro1)}};
}

VUMO_FUZZ_TARGET(profiles)

} // namespace vumo::fuzz::profiles
