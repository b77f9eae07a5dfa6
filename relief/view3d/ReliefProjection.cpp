#include "relief/view3d/ReliefProjection.h"

#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vumo {

TReliefHeightSampler::TReliefHeightSampler(const TReliefHeader& header, TReliefRowFetch fetch,
                                           bool invert)
    : h_(header), fetch_(std::move(fetch)), invert_(invert) {
    upper_.resize(h_.Columns);
    lower_.resize(h_.Columns);
}

bool TReliefHeightSampler::Load(int32_t fileRow, std::vector<int16_t>& into) {
    ++reads_;
    return fetch_(fileRow, 0, h_.Columns, into.data());
}

float TReliefHeightSampler::HeightOfValue(double v) const {
    if (invert_) return static_cast<float>(-h_.ZOffset - v * h_.ZStep);
    return static_cast<float>((h_.MaxHeight - v) * h_.ZStep);
}

float TReliefHeightSampler::HeightAt(float x, float y) {
    const double fxAll = (static_cast<double>(x) - h_.OriginX) / h_.PitchX;
    const double fyAll = (static_cast<double>(y) - h_.OriginY) / h_.PitchY;
    if (!std::isfinite(fxAll) || !std::isfinite(fyAll) || fxAll < 0 || fyAll < 0) return 0;
    const int32_t c = static_cast<int32_t>(fxAll);
    const int32_t r = static_cast<int32_t>(fyAll);
    const int32_t rows = h_.Rows, columns = h_.Columns;
    const int32_t g = rows - 1 - r;
    if (c >= columns - 1 || g < 1 || g > rows - 1) return 0;
    if (g != g_) {
        bool ok;
        if (g_ >= 0 && g == g_ + 1) { // one row down: the old lower row is the new upper one
            std::swap(upper_, lower_);
            ok = Load(g, lower_);
        } else if (g_ >= 0 && g == g_ - 1) {
            std::swap(upper_, lower_);
            ok = Load(g - 1, upper_);
        } else {
            ok = Load(g - 1, upper_) && Load(g, lower_);
        }
        g_ = ok ? g : -1;
        if (!ok) return 0;
    }
    const double fx = fxAll - c, fy = fyAll - r;
    // Bilinear over the set points only: an empty point is no height.
    const int16_t v[4] = {lower_[static_cast<size_t>(c)], lower_[static_cast<size_t>(c + 1)],
                          upper_[static_cast<size_t>(c)], upper_[static_cast<size_t>(c + 1)]};
    const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    double sum = 0, weight = 0;
    bool allSet = true;
    for (int k = 0; k < 4; ++k) {
        if (v[k] <= kEmptyReliefHeight) {
            allSet = false;
            continue;
        }
        sum += w[k] * v[k], weight += w[k];
    }
    if (allSet) {
        const double b = v[0] + fx * (v[1] - v[0]);
        const double t = v[2] + fx * (v[3] - v[2]);
        return HeightOfValue(b + fy * (t - b));
    }
    if (weight <= 1e-12) return 0;
    return HeightOfValue(sum / weight);
}

bool ReliefZCorrection(const TReliefHeader& header, bool invert, float& z) {
    if (!invert) return false;
    const std::string_view d = header.Description.view();
    if (d.size() < 11 || d.substr(0, 10) != "STL #ZKORR") return false;
    std::string text(d.substr(10, 20));
    const size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) return false;
    const char* begin = text.c_str() + from;
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value)) return false;
    for (const char* p = end; *p; ++p)
        if (*p != ' ') return false;
    z = static_cast<float>(value);
    return true;
}

namespace {

constexpr int32_t kSourceBlock = 1000;

struct TProjector {
    TReliefHeightSampler& sampler;
    const TReliefProjectionSettings& s;
    const std::function<void(const TVectorRecord&)>& point;
    TReliefProjection& out;
    float correction = 0;
    bool hasCorrection = false, correctionWritten = false;
    bool havePrevious = false, pathStart = false;
    TVectorRecord p{};
    float lastZ = 0;
    bool held = false;
    TVectorRecord heldPoint{};

    void Write(const TVectorRecord& r) {
        out.Records.push_back(r);
        lastZ = r.Z;
    }
    void WritePoint(const TVectorRecord& r) {
        Write(r);
        out.HighestZ = std::max(out.HighestZ, static_cast<float>(r.Z));
        if (point) point(r);
    }

    // A draw record q (op 12 or 27; op 10 already turned into op 12 at the depth).
    void Draw(TVectorRecord q, bool wasLine) {
        if (!havePrevious) return;
        if (pathStart) {
            if (hasCorrection && !correctionWritten) {
                Write(TVectorRecord{OpCarried158, 0, 0, correction});
                correctionWritten = true;
            }
            Write(TVectorRecord{OpMove, p.X, p.Y, 0});
            float hs = sampler.HeightAt(p.X, p.Y);
            if (wasLine || (q.X == p.X && q.Y == p.Y)) {
                hs += q.Z;
                p.Z = q.Z;
            }
            WritePoint(TVectorRecord{q.Op, p.X, p.Y, hs});
            held = false;
            pathStart = false;
        }
        if (q.X != p.X || q.Y != p.Y || q.Z != p.Z) {
            const double dx = static_cast<double>(q.X) - p.X, dy = static_cast<double>(q.Y) - p.Y;
            const double dz = static_cast<double>(q.Z) - p.Z;
            // A length that is a whole number of steps is cut into that many, whatever the
            // float steps' last bit says.
            auto cuts = [](double length, double step) {
                if (length <= step) return int64_t{1};
                return static_cast<int64_t>(std::min(length / step * (1 + 1e-6), 1e7));
            };
            const int64_t n =
                std::max<int64_t>(1, std::fabs(dx) > std::fabs(dy) ? cuts(std::fabs(dx), s.StepX)
                                                                   : cuts(std::fabs(dy), s.StepY));
            for (int64_t i = 1; i <= n; ++i) {
                const double t = static_cast<double>(i) / static_cast<double>(n);
                const float x = static_cast<float>(p.X + t * dx);
                const float y = static_cast<float>(p.Y + t * dy);
                const float z = sampler.HeightAt(x, y) + static_cast<float>(p.Z + t * dz);
                const TVectorRecord r{q.Op, i == n ? q.X : x, i == n ? q.Y : y, z};
                if (i == n || z != lastZ) {
                    if (held) WritePoint(heldPoint);
                    held = false;
                    WritePoint(r);
                } else {
                    heldPoint = r;
                    held = true;
                }
            }
        }
        held = false;
        p = q;
    }
};

} // namespace

TReliefProjection ProjectPathsOntoRelief(const TReliefHeader& header, const TReliefRowFetch& fetch,
                                         std::span<const TVectorRecord> source,
                                         const TReliefProjectionSettings& settings,
                                         TProgress& progress,
                                         const std::function<void(const TVectorRecord&)>& point) {
    TReliefProjection out;
    TReliefHeightSampler sampler(header, fetch, settings.Invert);
    TReliefProjectionSettings s = settings;
    // A step that is no positive length would cut a segment without end.
    if (!(s.StepX > 0)) s.StepX = std::max(static_cast<float>(header.PitchX), 0.001f);
    if (!(s.StepY > 0)) s.StepY = std::max(static_cast<float>(header.PitchY), 0.001f);
    TProjector pr{sampler, s, point, out};
    pr.hasCorrection = ReliefZCorrection(header, settings.Invert, pr.correction);
    float depth = settings.Depth;
    bool afterArc = false;
    std::vector<TVectorRecord> arc;
    progress.Begin(static_cast<int32_t>((source.size() + kSourceBlock - 1) / kSourceBlock));
    for (size_t k = 0; k < source.size(); ++k) {
        TVectorRecord r = source[k];
        const bool endOfArc = afterArc && r.Op == OpEmpty;
        afterArc = false;
        switch (r.Op) {
        case OpMove:
            pr.p = r;
            pr.havePrevious = true;
            pr.pathStart = true;
            break;
        case OpLine:
            pr.Draw(TVectorRecord{OpLine3D, r.X, r.Y, depth}, true);
            break;
        case OpLine3D:
        case OpPoint:
            pr.Draw(r, false);
            break;
        case OpArc:
            // An arc of an engraving path is followed on the surface like its chords.
            if (pr.havePrevious) {
                arc.clear();
                const double sag = std::max(1e-4, 0.1 * std::min(s.StepX, s.StepY));
                ArcToLinesWithin(arc, pr.p.X, pr.p.Y, r.X, r.Y, r.Z, sag);
                for (const TVectorRecord& a : arc)
                    pr.Draw(TVectorRecord{OpLine3D, a.X, a.Y, depth}, true);
                afterArc = true;
            }
            break;
        case OpTool6:
            r.X = 33;
            pr.Write(r);
            break;
        case OpTool7:
            pr.Write(r);
            depth = r.Y;
            break;
        default:
            // The end record of an arc that became lines goes with it.
            if (!endOfArc) pr.Write(r);
            break;
        }
        if ((k + 1) % kSourceBlock == 0) {
            progress.Step(static_cast<int32_t>((k + 1) / kSourceBlock));
            if (progress.Cancelled()) {
                out.Cancelled = true;
                break;
            }
        }
    }
    return out;
}

} // namespace vumo
