// Profile files: the heights of a profile over the distance from a contour, read from point files
// (".H2R", ".PLI") or path files (".RO1", ".TMP") into 2000 evenly spaced height samples, and a
// profile file copied into a path file.
#pragma once

#include "state/VecRecords.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int kProfileSamples = 2000;
constexpr int kProfileFilePoints = 2000;

struct TProfileCurve {
    float Length = 0; // X of the last point (mm)
    float Step = 1;   // Length / 1999
    float EndHeight = 0.001f;
    std::array<float, kProfileSamples> Samples{};
};

// ".H2R" and ".PLI" files hold 9-byte point records, ".RO1" and ".TMP" files 13-byte records.
bool IsProfilePointFile(std::string_view file);
bool IsProfileRecordFile(std::string_view file);
// Up to `limit` records of a 13-byte or (".H2R", ".PLI") 9-byte file as vector records.
std::vector<TVectorRecord> ReadAnyRecords(std::string_view file, int32_t limit);
// The tool and header records that the profile readers skip.
bool IsProfileHeaderOp(uint8_t op);
// The profile points (op, X, Y) of a ".RO1", ".TMP", ".H2R" or ".PLI" file, at most 2000.
std::vector<TH2RRecord> ReadProfilePoints(std::string_view file);
void BuildProfileCurve(const std::vector<TH2RRecord>& points, TProfileCurve& curve,
                       float lengthScale = 1, float heightScale = 1);
void LoadProfileCurve(std::string_view file, TProfileCurve& curve);
// The profile of a file with its lengths and heights scaled.
void LoadProfileCurveScaled(std::string_view file, TProfileCurve& curve, float lengthScale,
                            float heightScale);
// Every sample s becomes the end height less s: the profile turned upside down.
void InvertProfileCurve(TProfileCurve& curve);
// The largest of the samples.
float GetProfileCurveMax(const TProfileCurve& curve);
// True when a sample after the first lies more than 0.002 mm above the first (a profile that
// rises away from the path: a groove).
bool CheckProfileCurveRise(const TProfileCurve& curve);
// The height of the profile at a distance: the sample nearest to it, the end height beyond it.
float ProfileHeightAt(const TProfileCurve& curve, float distance);

// A profile file as a 13-byte path file. A target that is no ".TMP" or ".RO1" file is created
// empty and false returned.
bool CopyProfileAsPathFile(std::string_view source, std::string_view target);

// A point of a sampled contour: its position and the weight handed in.
struct TSampledPoint {
    float X, Y, W;
};
constexpr int kContourPointBlock = 2000;
constexpr int kContourPointBlocks = 1000;
// The points of sampled contours, kept in blocks of 2000.
struct TSampledPoints {
    std::vector<std::vector<TSampledPoint>> Blocks;
    int64_t Count = 0;
    bool Add(const TSampledPoint& p); // false when all blocks are full
    template <class F> void ForEach(F f) const {
        for (const auto& b : Blocks)
            for (const TSampledPoint& p : b) f(p);
    }
};
// Samples the line segments of the records (moves start paths; the start point of a path is not
// sampled, its closing line reaches it) at points no farther apart than the step, each with the
// weight (at least 0.01). ResultCode 4 when the blocks are full (also returned; 0 otherwise).
int16_t SamplePathPoints(const std::vector<TVectorRecord>& records, TSampledPoints& points,
                         float step, float weight);

} // namespace vumo
