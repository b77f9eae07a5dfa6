/*
 * Turns profile files into evenly spaced height samples, and contour records into weighted sample
 * points. The file extension decides the record layout: ReadAnyRecords brings both layouts to
 * vector records, ReadProfilePoints drops header records from them, and BuildProfileCurve
 * interpolates the curve. The other curve functions work on a curve built before.
 * CopyProfileAsPathFile uses the same reader to write a path file, while SamplePathPoints takes
 * records already in memory and reports through ResultCode.
 */
#include "kernel/ProfileFiles.h"

#include "kernel/EngineFiles.h"
#include "kernel/ProfileShapePoints.h"
#include "platform/FileUtils.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace vumo {

namespace {

// Returns the last dot and what follows it in upper case, so the callers compare with ".H2R" and
// the like whatever the case of the name.
std::string Extension(std::string_view file) {
    const size_t dot = file.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string e(file.substr(dot));
    // toupper is undefined for negative values, which a plain char above 127 can have; hence the
    // cast.
    for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return e;
}

} // namespace

bool IsProfilePointFile(std::string_view file) {
    const std::string e = Extension(file);
    return e == ".H2R" || e == ".PLI";
}

bool IsProfileRecordFile(std::string_view file) {
    const std::string e = Extension(file);
    return e == ".RO1" || e == ".TMP";
}

// Any extension other than the two point file ones is read as 13-byte records. The limit must not
// be negative, as std::clamp needs its lower bound to be no larger than its upper one.
std::vector<TVectorRecord> ReadAnyRecords(std::string_view file, int32_t limit) {
    std::vector<TVectorRecord> out;
    if (!FileExistsWild(file)) return out;
    if (IsProfilePointFile(file)) {
        TGuardedFile<TH2RRecord> f;
        if (!f.Open(file, 0)) return out;
        std::vector<TH2RRecord> buf(static_cast<size_t>(std::clamp(f.Size(), 0, limit)));
        // Cuts the buffer to the records really read; a negative result counts as none.
        buf.resize(
            static_cast<size_t>(std::max(0, f.Read(buf.data(), static_cast<int32_t>(buf.size())))));
        for (const TH2RRecord& r : buf) out.push_back(TVectorRecord{r.Op, r.X, r.Y, 0});
        return out;
    }
    TGuardedFile<TVectorRecord> f;
    if (!f.Open(file, 0)) return out;
    out.resize(static_cast<size_t>(std::clamp(f.Size(), 0, limit)));
    out.resize(
        static_cast<size_t>(std::max(0, f.Read(out.data(), static_cast<int32_t>(out.size())))));
    return out;
}

bool IsProfileHeaderOp(uint8_t op) {
    return op >= 135 && op <= 139;
}

std::vector<TH2RRecord> ReadProfilePoints(std::string_view file) {
    std::vector<TH2RRecord> points;
    if (!IsProfilePointFile(file) && !IsProfileRecordFile(file)) return points;
    const std::vector<TVectorRecord> records = ReadAnyRecords(file, kProfileFilePoints);
    const bool pointFile = IsProfilePointFile(file);
    bool leading = true;
    for (const TVectorRecord& r : records) {
        // In a point file header records are dropped only before the first point, in a record file
        // wherever they stand. They still count towards the limit of records read.
        if (IsProfileHeaderOp(r.Op) && (!pointFile || leading)) continue;
        leading = false;
        points.push_back(TH2RRecord{r.Op, r.X, r.Y});
    }
    return points;
}

// The points must be in ascending X, because the segment index i only moves forward as x grows.
// Without points the samples stay 0.
void BuildProfileCurve(const std::vector<TH2RRecord>& points, TProfileCurve& curve,
                       float lengthScale, float heightScale) {
    curve = TProfileCurve{};
    if (points.empty()) {
        curve.Length = 0, curve.Step = 1, curve.EndHeight = 0.001f;
        return;
    }
    const size_t count = points.size();
    // The unary plus makes a value of the field, as std::max takes references and a packed field
    // cannot be bound to one.
    float length = points.back().X, end = std::max(+points.back().Y, 0.001f);
    const float step = length / (kProfileSamples - 1);
    // i is the end point of the current segment. With a single point it is already past the end,
    // so all samples take the end height.
    size_t i = 1;
    for (int j = 1; j < kProfileSamples; ++j) {
        const float x = static_cast<float>(j) * step;
        while (i < count && x > points[i].X) ++i;
        if (i >= count) {
            curve.Samples[j] = end * heightScale;
        } else {
            const TH2RRecord &p = points[i - 1], &q = points[i];
            // Linear interpolation back from q: between (0, 0) and (10, 5), x = 4 gives 5 - 5 * 6
            // / 10 = 2.
            const float dx = q.X - p.X;
            // Two first points on one X (a vertical start) would divide by zero at the first
            // sample: the curve takes the upper point's height there.
            curve.Samples[j] = heightScale * (dx != 0 ? q.Y - (q.Y - p.Y) * (q.X - x) / dx : q.Y);
        }
    }
    // The first sample is taken one step in. For the points (0, 0), (0, 5), (10, 5) it is 5, not
    // the 0 at the foot of the vertical start.
    curve.Samples[0] = curve.Samples[1];
    // The lengths are scaled only now, since the loop compares x with the unscaled points.
    curve.Length = length * lengthScale;
    curve.Step = step * lengthScale;
    curve.EndHeight = end * heightScale;
}

void LoadProfileCurve(std::string_view file, TProfileCurve& curve) {
    BuildProfileCurve(ReadProfilePoints(file), curve);
}

void LoadProfileCurveScaled(std::string_view file, TProfileCurve& curve, float lengthScale,
                            float heightScale) {
    BuildProfileCurve(ReadProfilePoints(file), curve, lengthScale, heightScale);
}

// With an end height of 5 a sample of 2 becomes 3. EndHeight itself stays, so a second call turns
// the samples back, apart from rounding.
void InvertProfileCurve(TProfileCurve& curve) {
    for (float& s : curve.Samples) s = curve.EndHeight - s;
}

float GetProfileCurveMax(const TProfileCurve& curve) {
    float m = curve.Samples[0];
    for (float s : curve.Samples) m = std::max(m, s);
    return m;
}

bool CheckProfileCurveRise(const TProfileCurve& curve) {
    const float limit = curve.Samples[0] + 0.002f;
    for (int j = 1; j < kProfileSamples; ++j)
        if (curve.Samples[j] > limit) return true;
    return false;
}

float ProfileHeightAt(const TProfileCurve& curve, float distance) {
    // The test for Step also keeps the division below from dividing by zero, as for a profile
    // whose last X is 0.
    if (distance >= curve.Length || curve.Step <= 0) return curve.EndHeight;
    // With a step of 0.5 a distance of 1.3 gives 2.6 and so sample 3. The clamp sends negative
    // distances to sample 0.
    const long k = std::lround(distance / curve.Step);
    return curve.Samples[static_cast<size_t>(std::clamp(k, 0L, long{kProfileSamples - 1}))];
}

bool CopyProfileAsPathFile(std::string_view source, std::string_view target) {
    if (!IsProfileRecordFile(target)) {
        CreateEmptyFile(target);
        return false;
    }
    const std::vector<TVectorRecord> records = ReadAnyRecords(source, kProfileFilePoints);
    std::vector<TVectorRecord> out;
    const bool pointFile = IsProfilePointFile(source);
    bool leading = true;
    for (TVectorRecord r : records) {
        // Here point files lose their header records everywhere and record files only the leading
        // ones, the reverse of ReadProfilePoints.
        if (IsProfileHeaderOp(r.Op) && (pointFile || leading)) continue;
        leading = false;
        if (pointFile) {
            // A curve in a point file becomes a straight line to its end point.
            if (r.Op == OpBezierEnd) r.Op = OpLine;
            r.Z = 0;
        }
        out.push_back(r);
    }
    TGuardedFile<TVectorRecord> f;
    if (!f.Create(target)) return true;
    f.Write(out.data(), static_cast<int32_t>(out.size()));
    f.Close();
    return true;
}

// A new block is begun only when the last one is full, which makes room for 1000 * 2000 =
// 2,000,000 points. Each block reserves its full size at once, so stored points do not move when
// more are added.
bool TSampledPoints::Add(const TSampledPoint& p) {
    if (Blocks.empty() || Blocks.back().size() >= kContourPointBlock) {
        if (Blocks.size() >= kContourPointBlocks) return false;
        Blocks.emplace_back();
        Blocks.back().reserve(kContourPointBlock);
    }
    Blocks.back().push_back(p);
    ++Count;
    return true;
}

// New points are added behind those already in the list, so several calls can collect into one.
// When the blocks run full, the points added so far stay.
int16_t SamplePathPoints(const std::vector<TVectorRecord>& records, TSampledPoints& points,
                         float step, float weight) {
    ResultCode = 0;
    // Written as a negation so that NaN is caught as well.
    if (!(step > 0)) step = 0.01f; // a step of 0 would never reach the end of a segment
    if (!(weight >= 0.01f)) weight = 0.01f;
    bool have = false;
    float px = 0, py = 0;
    for (const TVectorRecord& r : records) {
        const bool line = (r.Op == OpLine && r.Z > kJoinedPathZ) || r.Op == OpLine3D;
        if (line && have) {
            const float dx = std::fabs(r.X - px), dy = std::fabs(r.Y - py);
            if (dx + dy > 0) {
                // The step is held along the longer axis. For dx = dy = 10 and a step of 3, n is 4
                // and each part is 2.5 along both axes, so the points lie about 3.54 apart.
                const int64_t n = static_cast<int64_t>(std::max(dx, dy) / step) + 1;
                for (int64_t k = 1; k <= n; ++k) {
                    const float t = static_cast<float>(k) / static_cast<float>(n);
                    if (!points.Add(
                            TSampledPoint{px + (r.X - px) * t, py + (r.Y - py) * t, weight})) {
                        ResultCode = 4;
                        return ResultCode;
                    }
                }
            }
        }
        // Records that are not sampled also set the position, so the next line starts from them.
        px = r.X, py = r.Y, have = true;
    }
    return 0;
}

} // namespace vumo
