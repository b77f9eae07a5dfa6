/*
 * Decodes the byte elements of one character and turns them into placed records. RenderGlyph takes
 * the bytes from the glyph cache or the font file and feeds them one by one to a TGlyphDecoder,
 * whose Emit places each flattened point and buffers it. The buffer, its pending target and the
 * open font file live in FontRender and outlast a call, so a caller that sets HoldOutput must end
 * with FlushGlyphOutput and CloseGlyphSource. Since buffer and spline accumulator are shared, only
 * one glyph can be decoded at a time.
 */
#include "kernel/fonts/HZE_render.h"

#include "kernel/fonts/HZE_font.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_files.h"
#include "platform/ViewHooks.h"
#include "state/ModuleState.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/RamFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace vumo {

TFontRenderState FontRender;
VUMO_STATE(FontRender, Program);

namespace {

// Also the largest count handed to one file write, so it must fit in uint16_t.
constexpr int kOutputBlock = 5000;
// Measured in glyph units, before Size is applied.
constexpr float kPathClosingGap = 0.02f;

struct TPoint {
    double x = 0, y = 0;
};
TPoint operator-(TPoint a, TPoint b) {
    return {a.x - b.x, a.y - b.y};
}
double Length(TPoint v) {
    return std::hypot(v.x, v.y);
}
// A zero-length vector gives a zero direction instead of a division by zero; len receives the
// length either way.
TPoint Unit(TPoint v, double& len) {
    len = Length(v);
    return len > 0 ? TPoint{v.x / len, v.y / len} : TPoint{};
}
TPoint PointOf(const TVectorRecord& r) {
    return {r.X, r.Y};
}
TVectorRecord LineRec(double x, double y) {
    return MakeRecord(OpLine, static_cast<float>(x), static_cast<float>(y));
}

// ---- The decoder of one glyph ------------------------------------------------------------------

struct TGlyphDecoder {
    TGlyphDecoder(const TGlyphPlacement& pl, std::vector<TVectorRecord>& out,
                  TCurveAccumulator& spline)
        : Pl(pl), Out(out), Target{pl.OutputHandle, pl.OutputArray}, Spline(spline) {}

    const TGlyphPlacement& Pl;
    std::vector<TVectorRecord>& Out;
    const TRecordTarget Target;
    TCurveAccumulator& Spline;
    // Stays 0 unless Centring is set. The vertical shear leaves the height unchanged where x1
    // equals this value, so a centred character is sheared about its middle and not its origin.
    double HalfAdvance = 0;
    double CosR = 1, SinR = 0;
    // Chords per smooth-curve segment; at 0 or below Hermite emits nothing.
    int Quality = 0;

    TPoint Cur;
    TPoint PathStart;
    bool HasPathStart = false;
    // A move is held back until something is drawn from it, so of several moves in a row only the
    // last is written.
    bool PendingMove = false;
    TPoint C1, C2;
    // Smooth curve
    bool InCurve = false;
    // 2 after the opening bracket, 3 with one point, 4 with two points and the first directions
    // known, 5 once a segment has been drawn and the window must shift before each new point.
    int State = 0;
    // Sliding window: the segment drawn next runs from P[1] to P[2], and the outer points only
    // shape its tangents.
    TPoint P[5];
    // M1 to M3 are the unit directions of the chords P[0]P[1], P[1]P[2] and P[2]P[3]; T1 is the
    // tangent at P[1], carried over from the previous segment so that the two join smoothly.
    TPoint M1, M2, M3, T1;
    double L2 = 0, L3 = 0;
    // Screen
    bool LastScreenWasMove = false;
    TPoint LastScreenMove;

    void Flush() {
        WriteToTarget(Target, Out.data(), static_cast<int32_t>(Out.size()));
        Out.clear();
    }
    void Buffer(const TVectorRecord& r) {
        Out.push_back(r);
        if (static_cast<int>(Out.size()) >= kOutputBlock) Flush();
    }

    // The order matters: width and slant, then shear, then rotation, then the shift to the origin.
    // With Size 2, Width 1, Slant 0.5, no shear or rotation and the origin at (100, 50), the point
    // (3, 4) gives x1 = 2 * (3 + 2) = 10 and y1 = 8, so the record is (110, 58).
    void Emit(uint8_t op, TPoint g) {
        double x1 = Pl.Size * (Pl.Width * g.x + Pl.Slant * g.y);
        double y1 = Pl.Size * g.y + Pl.Shear * (x1 - HalfAdvance);
        double x2 = x1, y2 = y1;
        if (Pl.Rotation != 0.0f) {
            x2 = x1 * CosR - y1 * SinR;
            y2 = x1 * SinR + y1 * CosR;
        }
        TVectorRecord r =
            MakeRecord(op, static_cast<float>(Pl.X + x2), static_cast<float>(Pl.Y + y2));
        Buffer(r);
        if (!Pl.Screen) return;
        if (op == OpLine) {
            // The marker is set only by the first line after a move, at the place moved to; a move
            // that no line follows leaves none.
            if (LastScreenWasMove && ViewHooks.Font.DrawMarker)
                ViewHooks.Font.DrawMarker(11, static_cast<float>(LastScreenMove.x),
                                          static_cast<float>(LastScreenMove.y));
            if (ViewHooks.Font.LineToWorld) ViewHooks.Font.LineToWorld(r.X, r.Y);
            LastScreenWasMove = false;
        } else {
            if (ViewHooks.Font.MoveToWorld) ViewHooks.Font.MoveToWorld(r.X, r.Y);
            LastScreenWasMove = true;
            LastScreenMove = {r.X, r.Y};
        }
    }
    void EmitPendingMove() {
        if (!PendingMove) return;
        Emit(OpMove, Cur);
        PendingMove = false;
    }
    void EmitLines(const TVectorRecord* recs, int n) {
        for (int i = 0; i < n; ++i) Emit(OpLine, PointOf(recs[i]));
    }

    // Cubic in the chord length s from 0 to len, with ta and tb as the slopes at the ends. The
    // start is not emitted because the pen is already there. For a = 0, b = 4, len = 4 and both
    // slopes 1 along one axis, c2 and c3 are 0, and Quality 4 gives 1, 2, 3, 4.
    void Hermite(TPoint a, TPoint b, TPoint ta, TPoint tb, double len) {
        if (Quality <= 0) return;
        const double l = std::max(len, 0.00001);
        const TPoint d = b - a;
        const double c2x = (3 * d.x / l - 2 * ta.x - tb.x) / l,
                     c2y = (3 * d.y / l - 2 * ta.y - tb.y) / l;
        const double c3x = (ta.x + tb.x - 2 * d.x / l) / (l * l),
                     c3y = (ta.y + tb.y - 2 * d.y / l) / (l * l);
        for (int i = 1; i <= Quality; ++i) {
            double s = l * i / Quality;
            // The end point is emitted as given, so rounding in the polynomial cannot open a gap
            // to the next segment.
            if (i == Quality) {
                Emit(OpLine, b);
                continue;
            }
            Emit(OpLine, {a.x + ta.x * s + c2x * s * s + c3x * s * s * s,
                          a.y + ta.y * s + c2y * s * s + c3y * s * s * s});
        }
    }
    // Weights each neighbouring direction by the change on the opposite side, so a straight run
    // keeps its direction up to a bend: m1 = m2 = 0, m3 = 0.6, m4 = 1 gives w1 = 0.4, w2 = 0 and
    // the result 0. With no change on either side the weights vanish and the mean of m2 and m3 is
    // used.
    static double TangentComponent(double m1, double m2, double m3, double m4) {
        double w1 = std::fabs(m4 - m3), w2 = std::fabs(m2 - m1);
        return w1 + w2 < 0.00001 ? (m2 + m3) / 2 : (w1 * m2 + w2 * m3) / (w1 + w2);
    }
    // Needs P[1] to P[4], M1 to M3, T1, L2 and L3 up to date. It draws P[1] to P[2], and when
    // closing also P[2] to P[3], then moves directions and lengths on by one chord; the points
    // themselves are moved by ShiftWindow before the next step.
    void SegmentStep(bool closing) {
        double l4 = 0;
        TPoint m4 = Unit(P[4] - P[3], l4);
        TPoint t2{TangentComponent(M1.x, M2.x, M3.x, m4.x),
                  TangentComponent(M1.y, M2.y, M3.y, m4.y)};
        Hermite(P[1], P[2], T1, t2, L2);
        T1 = t2;
        if (closing) Hermite(P[2], P[3], T1, m4, L3);
        M1 = M2, M2 = M3, M3 = m4;
        L2 = L3, L3 = l4;
    }
    void ShiftWindow() {
        for (int i = 0; i < 4; ++i) P[i] = P[i + 1];
    }
    // The same element opens and closes a smooth curve, and its point is never drawn. On opening,
    // P[0] is p mirrored about the start, so the first tangent points from the start towards p; on
    // closing, p gives the direction in which the curve leaves its last point.
    void SmoothBracket(TPoint p) {
        if (!InCurve) {
            EmitPendingMove();
            InCurve = true;
            P[1] = Cur;
            P[0] = {2 * Cur.x - p.x, 2 * Cur.y - p.y};
            State = 2;
            return;
        }
        InCurve = false;
        // A curve closed before it has two points of its own has no window to draw from.
        if (State < 4) return;
        // In state 5 the last real point sits in P[4] and must move to P[3] before p takes its
        // place; in state 4 it is already in P[3].
        if (State == 5) ShiftWindow();
        P[4] = p;
        SegmentStep(true);
        Cur = P[3];
    }
    void SmoothPoint(TPoint p) {
        if (!InCurve) return;
        switch (State) {
        case 2:
            P[2] = p;
            State = 3;
            break;
        case 3: {
            P[3] = p;
            State = 4;
            double l1 = 0;
            M1 = Unit(P[1] - P[0], l1);
            M2 = Unit(P[2] - P[1], L2);
            M3 = Unit(P[3] - P[2], L3);
            T1 = M1;
            break;
        }
        case 4:
        case 5:
            if (State == 5) ShiftWindow();
            State = 5;
            P[4] = p;
            SegmentStep(false);
            break;
        default:
            break;
        }
    }

    void Element(const TVectorRecord& e) {
        const TPoint p = PointOf(e);
        switch (e.Op) {
        case OpMove:
            Cur = p;
            PathStart = p;
            HasPathStart = true;
            PendingMove = true;
            // Drops the control points of a spline left unfinished before the move; 1 is the same
            // starting value that RenderGlyph sets.
            Spline.StoredCount = 1;
            break;
        case OpLine:
            EmitPendingMove();
            Emit(OpLine, p);
            Cur = p;
            break;
        case OpArc: {
            EmitPendingMove();
            TVectorRecord pts[kMaxCurvePoints];
            int16_t n = 0;
            ArcToLines(pts, n, static_cast<float>(Cur.x), static_cast<float>(Cur.y), 0.0f, e.X, e.X,
                       e.Y, e.Z);
            if (n == 0) break;
            EmitLines(pts, n - 1);
            TPoint last = PointOf(pts[n - 1]);
            double gap = Length(last - PathStart);
            // An arc ending almost at the start of its path is pulled onto it so that the contour
            // closes exactly: a start at (5, 0) and an end at (5.01, 0) give (5, 0). Without
            // HasPathStart the default (0, 0) would attract arcs too.
            if (HasPathStart && gap > 0 && gap < kPathClosingGap) last = PathStart;
            Emit(OpLine, last);
            Cur = last;
            break;
        }
        // The two control points only set C1 and C2; the curve is drawn at OpBezierEnd from Cur,
        // so the three elements must come in this order.
        case OpBezier1:
            EmitPendingMove();
            C1 = p;
            break;
        case OpBezier2:
            C2 = p;
            break;
        case OpBezierEnd: {
            TVectorRecord pts[kMaxCurvePoints];
            TVectorRecord a = LineRec(Cur.x, Cur.y), b = LineRec(C1.x, C1.y),
                          c = LineRec(C2.x, C2.y);
            int16_t n = 0;
            CubicBezierToLines(a, b, c, e, Quality, pts, n);
            EmitLines(pts, n);
            Cur = p;
            break;
        }
        case OpSplinePoint:
            EmitPendingMove();
            AddSplineControlPoint(Spline, e);
            break;
        case OpSplineEnd: {
            EndSplineSegment(Spline, LineRec(Cur.x, Cur.y), e);
            EmitLines(Spline.Result, Spline.ResultCount);
            if (Spline.ResultCount > 0) Cur = PointOf(Spline.Result[Spline.ResultCount - 1]);
            break;
        }
        case OpSmooth:
            SmoothBracket(p);
            break;
        case OpSmoothPoint:
            SmoothPoint(p);
            break;
        case OpLayer:
            // Bypasses Emit because the values are not a position to be scaled or drawn. A move
            // still pending is written after this marker.
            Buffer(MakeRecord(OpLayer, e.X, e.Y));
            break;
        default:
            break;
        }
    }
};

std::vector<TVectorRecord>& OutputBuffer() {
    return FontRender.Output;
}
TRecordTarget& PendingTarget() {
    return FontRender.OutputTarget;
}
bool SameTarget(const TRecordTarget& a, const TRecordTarget& b) {
    return a.Handle == b.Handle && a.Array == b.Array;
}
// One accumulator for all glyphs: it is large, and a glyph only needs it emptied.
TCurveAccumulator& SplineAccumulator() {
    static auto acc = std::make_unique<TCurveAccumulator>();
    return *acc;
}

} // namespace

// The array must own Items from new[], and recs must not point into it, as the old block is
// deleted before the copy. Capacity 256 holding 250 records grows to 512 for 10 more. If the
// allocation fails, the array is left unchanged and the new records are not added.
void AppendToRecordArray(TRecordArray& a, const TVectorRecord* recs, int32_t n) {
    if (n <= 0) return;
    if (a.Count + n > a.Capacity) {
        int32_t cap = std::max<int32_t>({a.Capacity * 2, a.Count + n, 256});
        auto* items = new (std::nothrow) TVectorRecord[cap];
        if (!items) return;
        if (a.Count > 0) std::memcpy(items, a.Items, sizeof(TVectorRecord) * a.Count);
        delete[] a.Items;
        a.Items = items;
        a.Capacity = cap;
    }
    std::memcpy(a.Items + a.Count, recs, sizeof(TVectorRecord) * n);
    a.Count += n;
}

// A target with both an array and a handle receives the records twice, once in each. File writes
// are split into blocks, so 12000 records go out as 5000, 5000 and 2000.
void WriteToTarget(const TRecordTarget& target, const TVectorRecord* recs, int32_t n) {
    if (n <= 0) return;
    if (target.Array) AppendToRecordArray(*target.Array, recs, n);
    if (target.Handle > 0) {
        while (n > 0) {
            uint16_t count = static_cast<uint16_t>(std::min<int32_t>(n, kOutputBlock)), written = 0;
            WriteDataRecordsFrom(static_cast<uint16_t>(target.Handle), recs, count, written);
            recs += count;
            n -= count;
        }
    }
}

void RenderGlyph(const TGlyphPlacement& pl) {
    if (pl.Code < 32 || pl.Code > 255) return;
    const auto code = static_cast<uint8_t>(pl.Code);
    int32_t start = 0, end = 0;
    // Without a current font there is nothing to set: never the leftovers of an earlier font.
    if (FontEngine.CurrentFontName.Empty() || !GlyphDataRange(code, start, end)) return;

    std::vector<uint8_t> fileBytes;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (FontEngine.DataCached && FontEngine.GlyphCache) {
        // The offsets count from the end of the font header, which the cache does not hold;
        // reading from the file therefore adds kHzeHeaderSize.
        bytes = FontEngine.GlyphCache.get() + start;
        size = static_cast<size_t>(end - start);
    } else {
        // While a text line is set, its font file stays open from glyph to glyph.
        TFile& f = FontRender.FontFile;
        if (f.state == FileState::Closed ||
            !(FontRender.FontFileName == FontEngine.CurrentFontName)) {
            CloseGlyphSource();
            if (!FileExistsChecked(FontEngine.CurrentFontName)) return;
            AssignFileChecked(f, FontEngine.CurrentFontName);
            ResetFileChecked(f, 1, 0);
            if (f.state == FileState::Closed) return;
            // The name is noted only after a successful open, so a failed one is tried again at
            // the next glyph.
            FontRender.FontFileName = FontEngine.CurrentFontName;
        }
        SeekChecked(f, kHzeHeaderSize + start);
        fileBytes.resize(static_cast<size_t>(end - start));
        uint32_t done = 0;
        while (done < fileBytes.size()) {
            uint32_t want =
                         std::min<uint32_t>(4096, static_cast<uint32_t>(fileBytes.size()) - done),
                     got = 0;
            BlockReadLongChecked(f, fileBytes.data() + done, want, got);
            done += got;
            // A short read ends the loop, and size is then set to the bytes really read, so the
            // decoder never sees the unread rest of the buffer.
            if (got < want) break;
        }
        if (!FontRender.HoldOutput) CloseGlyphSource();
        bytes = fileBytes.data();
        size = done;
    }

    std::vector<TVectorRecord>& out = OutputBuffer();
    const TRecordTarget target{pl.OutputHandle, pl.OutputArray};
    // Records held for another target must go out before PendingTarget is replaced, or they would
    // land in the new one.
    if (!out.empty() && !SameTarget(target, PendingTarget())) FlushGlyphOutput();
    PendingTarget() = target;
    TCurveAccumulator& spline = SplineAccumulator();
    spline.StoredCount = 1;
    TGlyphDecoder d(pl, out, spline);
    d.Quality = Geo.CurveQuality;
    if (pl.Centring) d.HalfAdvance = GetCharWidth(code) / 2.0;
    if (pl.Rotation != 0.0f) {
        d.CosR = std::cos(static_cast<double>(pl.Rotation));
        d.SinR = std::sin(static_cast<double>(pl.Rotation));
    }
    if (pl.Screen) {
        if (ViewHooks.Font.MoveToWorld) ViewHooks.Font.MoveToWorld(pl.X, pl.Y);
        d.LastScreenMove = {pl.X, pl.Y};
    }
    int32_t damaged = 0;
    size_t pos = 0;
    while (pos < size) {
        TVectorRecord e;
        int len = DecodeHzeElement(bytes + pos, size - pos, e, damaged);
        // A length of 0 or less ends the glyph; going on would leave pos in place and loop
        // forever.
        if (len <= 0) break;
        pos += static_cast<size_t>(len);
        d.Element(e);
    }
    if (!FontRender.HoldOutput) d.Flush();
}

// Resetting the name and the file state makes the next uncached glyph open its font anew. With no
// file open it only resets them.
void CloseGlyphSource() {
    if (FontRender.FontFile.state != FileState::Closed) CloseFileChecked(FontRender.FontFile);
    FontRender.FontFile = TFile{};
    FontRender.FontFileName = "";
}

// Writes to the target of the last RenderGlyph call, so it must run before that handle is closed
// or that array is destroyed.
void FlushGlyphOutput() {
    std::vector<TVectorRecord>& out = OutputBuffer();
    WriteToTarget(PendingTarget(), out.data(), static_cast<int32_t>(out.size()));
    out.clear();
}

} // namespace vumo
