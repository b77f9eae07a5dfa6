// The depth conversion of the 3D correction: the depth values of the offset engine turned into
// depths below the surface, the path leaving the material where the contour leaves no room and
// coming back in; optionally only what lies above the full depth.
#include "cam/milling/RadiusCorrection.h"

#include "kernel/EngineFiles.h"
#include "state/ErrorCodes.h"
#include "vectordata/VecStatus.h"

#include <cmath>
#include <vector>

namespace vumo {

namespace {

// One conversion, all of its state together.
class TDepthConversion {
  public:
    TDepthConversion(TGuardedFile<TVectorRecord>& out, bool clip, float ratio, float depth,
                     int16_t colour)
        : out_(out), clip_(clip), ratio_(ratio), depth_(depth), colour_(colour) {}

    void Take(const TVectorRecord& r) {
        // A point that repeats the one before is left out (and does not become the one before).
        if (r.Op == prev_.Op && std::abs(r.X - prev_.X) <= 0.002 &&
            std::abs(r.Y - prev_.Y) <= 0.002)
            return;
        const double z = (static_cast<double>(r.Z) - 1) * ratio_ + 1; // 1 full depth, 0 surface
        const double pz = prev_.Z;
        if (r.Op == OpLine && z <= 0) {
            // Leaving the material: down to where the depth reaches the surface.
            if (pz > 0) {
                if (penUp_) EnterAtPrevious();
                const double t = pz / (pz - z);
                Emit(OpLine3D, prev_.X + t * (r.X - prev_.X), prev_.Y + t * (r.Y - prev_.Y), 0);
            }
        } else if (r.Op == OpLine) {
            bool entered = false;
            if (penUp_ && pz > 0) {
                EnterAtPrevious();
                entered = true;
            }
            if (pz < 0) {
                // Coming back into the material where the depth leaves the surface.
                const double t = pz / (pz - z);
                const double ex = prev_.X + t * (r.X - prev_.X), ey = prev_.Y + t * (r.Y - prev_.Y);
                if (std::abs(ex - lastX_) > 0.002 || std::abs(ey - lastY_) > 0.002) {
                    Emit(OpMove, ex, ey, 0);
                    penUp_ = false;
                    Emit(OpLine3D, ex, ey, 0);
                }
                entered = true;
            }
            if (penUp_ && !entered) {
                // A path that starts right on the surface: it starts where it stands.
                Emit(OpMove, prev_.X, prev_.Y, 0);
                penUp_ = false;
            }
            // Stretches at full depth stay 2D lines; the others carry their depth.
            Emit(z > 0.99 && pz > 0.99 ? OpLine : OpLine3D, r.X, r.Y, z * depth_);
        } else if (r.Op == OpMove) {
            penUp_ = true;
        }
        prev_ = MakeRecord(r.Op, r.X, r.Y, static_cast<float>(z));
    }
    void Finish() {
        if (!buffer_.empty()) Flush();
    }
    bool ShortWrite() const { return shortWrite_; }

  private:
    // The pen goes down at the previous point: a move there on the surface, a line down.
    void EnterAtPrevious() {
        Emit(OpMove, prev_.X, prev_.Y, 0);
        penUp_ = false;
        Emit(OpLine3D, prev_.X, prev_.Y, prev_.Z * depth_);
    }
    void Emit(uint8_t op, double x, double y, double z) {
        lastX_ = x, lastY_ = y;
        const TVectorRecord r =
            MakeRecord(op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        if (clip_)
            Clip(r);
        else
            Buffer(r);
    }
    // Only what lies above the full depth passes.
    void Clip(const TVectorRecord& r) {
        const double limit = depth_ - 0.02;
        const TVectorRecord from = emitted_;
        emitted_ = r;
        if (r.Op == OpMove) {
            lifted_ = true;
            return;
        }
        const double z0 = from.Z, z1 = r.Z;
        const auto lineFromLast = [&](const TVectorRecord& to) {
            if (lifted_) {
                Buffer(MakeRecord(OpMove, from.X, from.Y, 0));
                lifted_ = false;
            }
            Buffer(to);
        };
        const auto at = [&](double z) {
            const double t = (z - z0) / (z1 - z0);
            return MakeRecord(OpLine3D, static_cast<float>(from.X + t * (r.X - from.X)),
                              static_cast<float>(from.Y + t * (r.Y - from.Y)),
                              static_cast<float>(z));
        };
        if (z0 < z1) {
            if (z0 >= limit) {
                lifted_ = true;
            } else if (z1 <= limit) {
                lineFromLast(r);
            } else if (std::abs(r.X - from.X) > 0.002 || std::abs(r.Y - from.Y) > 0.002) {
                lineFromLast(at(limit));
            }
        } else if (z1 >= limit) {
            lifted_ = true;
        } else if (z0 <= limit) {
            lineFromLast(r);
        } else {
            const TVectorRecord leave = at(limit);
            Buffer(MakeRecord(OpMove, leave.X, leave.Y, 0));
            lifted_ = false;
            Buffer(leave);
            Buffer(r);
        }
    }
    void Buffer(const TVectorRecord& r) {
        if (r.Op == OpMove && haveBuffered_ && std::abs(r.X - lastBuffered_.X) <= 0.009 &&
            std::abs(r.Y - lastBuffered_.Y) <= 0.009)
            return;
        buffer_.push_back(r);
        lastBuffered_ = r;
        haveBuffered_ = true;
        if (colour_ >= 0) VecDrawRecord(r, colour_);
        if (buffer_.size() >= 1000) Flush();
    }
    void Flush() {
        if (!out_.Write(buffer_.data(), static_cast<int32_t>(buffer_.size()))) shortWrite_ = true;
        buffer_.clear();
    }

    TGuardedFile<TVectorRecord>& out_;
    const bool clip_;
    const double ratio_, depth_;
    const int16_t colour_;
    TVectorRecord prev_ = MakeRecord(OpMove, 0, 0, 0);
    bool penUp_ = true;
    double lastX_ = 0, lastY_ = 0; // the last point written
    TVectorRecord emitted_ = MakeRecord(OpMove, 0, 0, 0);
    bool lifted_ = true;
    std::vector<TVectorRecord> buffer_;
    TVectorRecord lastBuffered_{};
    bool haveBuffered_ = false;
    bool shortWrite_ = false;
};

} // namespace

void OffsetPathsToDepth(std::string_view source, std::string_view target, bool clip, float ratio,
                        float depth, int16_t colour) {
    TGuardedFile<TVectorRecord> out(1);
    if (!out.Append(target)) return;
    TBlockReader<CheckedIo, TVectorRecord> in(5000);
    if (!in.Open(source)) return;
    TDepthConversion conversion(out, clip, ratio, depth, colour);
    TVectorRecord r;
    while (in.Next(r)) conversion.Take(r);
    conversion.Finish();
    in.Close();
    out.Close();
    if (conversion.ShortWrite() && PendingErrorCode <= 0)
        PendingErrorCode = Code(ErrorCode::ShortWrite);
    VecFlushFill();
}

} // namespace vumo
