// Profile files: point files (".PLI", ".H2R") and vector files (".RO1", ".TMP"), with and
// without the chooser's header, read into the 2000 samples of a profile, their header read for
// every kind, copied into a path file; the copy judged as a stamp profile and sampled for the
// stamp engines; read as the cross-section of the guide-curve surface, split in its halves and
// lofted between two short curves, with and without a centre curve.
#include "cam/stamp/StampProfile.h"
#include "fuzz/FuzzSeeds.h"
#include "kernel/ProfileFiles.h"
#include "relief/core/MirrorProfileShapes.h"
#include "relief/generators/GuideCurveSurface.h"
#include "relief/generators/ProfileChooser.h"
#include "vectordata/ReliefFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vumo::fuzz::profiles {

// The guide-curve surface with the profile on a small grid.
void LoftGuideProfile(std::string_view name) {
    const std::vector<TVectorRecord> profile = ReadGuideProfile(name);
    std::vector<TVectorRecord> left, right;
    SplitGuideProfile(profile, left, right);
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, 21, 21, 0, 0, 0.5f, 0.5f, 0.01f, 0, 0, 0, "fuzz");
    g.Rows = 21, g.Columns = 21;
    g.Cells.assign(21 * 21, kEmptyReliefHeight);
    const auto curve = [](float y) {
        return std::vector<TVectorRecord>{
            {11, 1, y, 0}, {12, 1, y, 0}, {12, 5, y + 1, 1}, {12, 9, y, 0}};
    };
    TGuideCurves curves{curve(1), curve(9), {}};
    TGuideSurfaceSettings s;
    s.TargetHeight = 3;
    LoftGuideCurveSurface(g, curves, profile, s);
    curves.Centre = curve(5);
    LoftGuideCurveSurface(g, curves, profile, s);
}

void RunInput(const uint8_t* data, size_t size) {
    for (const char* name : {"FUZZ.PLI", "FUZZ.RO1", "FUZZ.H2R", "FUZZ.TMP"}) {
        PutFile(name, data, size);
        TProfileCurve curve;
        LoadProfileCurve(name, curve);
        ProfileHeightAt(curve, curve.Length / 2);
        GetProfileCurveMax(curve);
        CheckProfileCurveRise(curve);
        LoadProfileCurveScaled(name, curve, 2.5f, 0.5f);
        LoftGuideProfile(name);
        InvertProfileCurve(curve);
        for (int16_t kind : {ProfileKindRising, ProfileKindFalling, ProfileKindStamp}) {
            TProfileChooserParams p{1, 0, 1, 0, 0};
            ReadProfileHeader(p, kind, name);
        }
        TMirrorShapeParams m{1, 0, 1, 0, 0};
        if (LoadMirrorShapeParams(m, 2, name)) BuildMirrorProfileShape(2, m);
        CopyProfileAsPathFile(name, "FUZZ2.TMP");
        std::vector<TVectorRecord> records = ReadAnyRecords("FUZZ2.TMP", 5000);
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
    std::vector<TSeed> seeds = {{"profile.pli", RecordBytes(pli)},
                                {"profile.ro1", RecordBytes(ro1)}};
    // The chooser's own files, header in front, in both record sizes.
    WriteParametricProfile("SEED.PLI", TProfileChooserParams{2, 0.5f, 3, 30, -10},
                           ProfileKindRising);
    WriteParametricProfile("SEED.TMP", TProfileChooserParams{2, 0.5f, 3, -30, 10},
                           ProfileKindStamp);
    seeds.push_back({"chooser_rising.pli", GetFile("SEED.PLI")});
    seeds.push_back({"chooser_stamp.tmp", GetFile("SEED.TMP")});
    // The profile fixtures of the tests, written by an outside script (see their README).
    for (const auto& e : std::filesystem::directory_iterator(SourceFile("tests/relief/fixtures"))) {
        const std::string ext = e.path().extension().string();
        if (ext != ".PLI" && ext != ".H2R" && ext != ".RO1" && ext != ".TMP") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        seeds.push_back({"fixture_" + e.path().filename().string(), ss.str()});
    }
    return seeds;
}

VUMO_FUZZ_TARGET(profiles)

} // namespace vumo::fuzz::profiles
