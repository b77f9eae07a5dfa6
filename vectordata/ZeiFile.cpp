/*
 * Holds one ZEI set in memory, turns its items into vector records and writes drawings out as ZEI
 * files. An image is a header, a table of six-byte index entries and a run of elements, each
 * opening with its length and type. The loaders fill the shared ZeiSet and the item functions read
 * it, so a set must be loaded first; without one they return empty results. DecodeZeiItem keeps
 * arcs and curves as records, while ReadZeiItem flattens them to lines and places them. The writer
 * does not touch ZeiSet and builds a new image for each part.
 */
#include "vectordata/ZeiFile.h"

#include "platform/Geometry.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "state/ModuleState.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ImportFiles.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace vumo {

TZeiSet ZeiSet;
VUMO_STATE(ZeiSet, Command);

namespace {

// Reset and EndPart copy 20 bytes of this text, so it must not become shorter.
constexpr const char* kZeiIdentification = "ubu 86            20";

// The bytes of one element, read only inside the element and the loaded image.
struct TElement {
    const uint8_t* p;
    int32_t length;
    // A byte past the element reads as 0, so an element cut off by the item's end yields zeros,
    // not its neighbour's bytes. A length of 0 or 1 gives type 0.
    uint8_t B(int i) const { return i < length ? p[i] : 0; }
    uint16_t U(int i) const { return static_cast<uint16_t>(B(i) | (B(i + 1) << 8)); }
    double V(int units, int hundredths) const { return ZeiValue(U(units), B(hundredths)); }
};

// Leaves a set without items: in the zeroed index each item starts and ends at 0. An existing
// buffer is reused, so the old contents have to be cleared here.
void Reset() {
    if (!ZeiSet.Image) ZeiSet.Image = std::make_unique<uint8_t[]>(kZeiBufferSize);
    std::memset(ZeiSet.Image.get(), 0, kZeiBufferSize);
    std::memcpy(ZeiSet.Image.get(), kZeiIdentification, 20);
    ZeiSet.Image[20] = '0';
    ZeiSet.Loaded = kZeiDataStart;
}

// Low byte first. The table starts at byte 21, so entry 2 starts at 33. The caller must have
// checked the image and the item's range.
uint16_t IndexU16(int item, int at) {
    const uint8_t* e = ZeiSet.Image.get() + 21 + 6 * item;
    return static_cast<uint16_t>(e[at] | (e[at + 1] << 8));
}

} // namespace

// The sign travels in the hundredths, so that values between -1 and 0 can be stored: 0 and 125
// give -0.25, 12 and 150 give -12.5.
double ZeiValue(uint16_t units, uint8_t hundredths) {
    const bool negative = hundredths >= 100;
    const double v = units + (negative ? hundredths - 100 : hundredths) / 100.0;
    return negative ? -v : v;
}

void LoadZeiSetBytes(std::string_view bytes) {
    Reset();
    const size_t n = std::min<size_t>(bytes.size(), kZeiReadLimit);
    std::memcpy(ZeiSet.Image.get(), bytes.data(), n);
    // Loaded never drops below the data start, which keeps the data size in ZeiItemOffset from
    // going negative. Whatever a short input does not cover stays zero.
    ZeiSet.Loaded = std::max<int32_t>(static_cast<int32_t>(n), kZeiDataStart);
}

// A missing or unreadable file is not reported: it replaces the previous set with an empty one.
void LoadZeiSet(std::string_view fileName) {
    std::string bytes;
    if (FileExistsChecked(fileName) && LoadBytesUpTo(fileName, bytes, kMaxImportFileBytes))
        LoadZeiSetBytes(bytes);
    else
        Reset();
}

void FreeZeiSet() {
    ZeiSet.Image.reset();
    ZeiSet.Loaded = 0;
}

int32_t ZeiItemOffset(int item) {
    // The entry numbered kZeiItems is allowed here, though it is no item: its offset marks the end
    // of the last one.
    if (!ZeiSet.Image || item < 0 || item > kZeiItems) return 0;
    return std::min<int32_t>(IndexU16(item, 4), ZeiSet.Loaded - kZeiDataStart);
}

bool ZeiItemExists(int item) {
    if (!ZeiSet.Image || item < 0 || item >= kZeiItems) return false;
    // An item ends where the next begins, so equal or falling offsets mean there is none.
    return ZeiItemOffset(item) < ZeiItemOffset(item + 1);
}

float ZeiItemWidth(int item) {
    if (!ZeiSet.Image || item < 0 || item >= kZeiItems) return 0;
    const uint8_t* e = ZeiSet.Image.get() + 21 + 6 * item;
    // The hundredths carry no sign here, unlike in ZeiValue: 5 units and a byte of 25 give 5.25.
    return static_cast<float>(IndexU16(item, 2) + e[1] / 100.0);
}

// Error is set here but never cleared, so the caller must reset it beforehand. Records decoded
// before an error are still returned.
std::vector<TVectorRecord> DecodeZeiItem(int item, TZeiConversion& flags) {
    std::vector<TVectorRecord> recs;
    if (!ZeiItemExists(item)) return recs;
    const uint8_t* data = ZeiSet.Image.get() + kZeiDataStart;
    const int32_t end = ZeiItemOffset(item + 1);
    double cx = 0, cy = 0; // the reference point of relative points
    bool inCurve = false, curveFirst = false;
    bool full = false;
    // Adds a record and moves the reference point to it. Successive moves collapse into the last
    // one. An OpArc holds a radius and angles, not a position, so its case has to move the
    // reference point itself.
    auto add = [&](uint8_t op, double x, double y, double z, bool dedupe) {
        const TVectorRecord r{op, static_cast<float>(x), static_cast<float>(y),
                              static_cast<float>(z)};
        if (!recs.empty()) {
            const TVectorRecord& l = recs.back();
            if (dedupe && l.Op == op && l.X == r.X && l.Y == r.Y) return;
            if (op == OpMove && l.Op == OpMove) {
                recs.back() = r;
                cx = x, cy = y;
                return;
            }
        }
        if (recs.size() >= static_cast<size_t>(kZeiMaxGlyphRecords)) {
            full = true;
            return;
        }
        recs.push_back(r);
        if (op != OpArc) cx = x, cy = y;
    };
    int32_t at = ZeiItemOffset(item);
    while (at < end && !full) {
        const uint8_t length = data[at];
        const TElement e{data + at, std::min<int32_t>(length, end - at)};
        const int32_t next = at + std::max<int32_t>(length, 1);
        switch (e.B(1)) {
        case 1:
        case 2: {
            double x = e.V(2, 4), y = e.V(6, 8);
            // Type 1 is relative to the reference point, type 2 absolute.
            if (e.B(1) == 1) x += cx, y += cy;
            uint8_t op = e.B(5) == 'E' ? OpLine : OpMove;
            // Inside a curve the pen byte is ignored. The first point becomes OpSmooth, later ones
            // OpSmoothPoint, and type 27 changes the last to OpSmooth, giving the pair of end
            // marks that the writer toggles on.
            if (inCurve) op = curveFirst ? OpSmooth : OpSmoothPoint, curveFirst = false;
            add(op, x, y, 0, true);
            break;
        }
        case 3: {
            const double r = e.V(2, 4), s = e.V(6, 5) * std::numbers::pi / 180,
                         w = e.V(8, 10) * std::numbers::pi / 180;
            add(OpArc, r, s, w, false);
            // The arc starts at the current point, so only the difference between its two ends is
            // added: radius 10, start 0 and sweep 90 degrees move the point by (-10, 10).
            cx += r * (std::cos(s + w) - std::cos(s)), cy += r * (std::sin(s + w) - std::sin(s));
            break;
        }
        case 21: {
            // The centre is saved because add moves cx and cy; the closing move returns there, so
            // that later relative points count from the centre.
            const double r = e.V(2, 4), ox = cx, oy = cy;
            add(OpMove, ox + r, oy, 0, false);
            add(OpArc, r, 0, 2 * std::numbers::pi, false);
            add(OpMove, ox, oy, 0, false);
            break;
        }
        case 22: {
            const double w = e.V(2, 4), h = e.V(6, 8), ox = cx, oy = cy;
            // 'i' goes up the left side first, anything else along the bottom. Both start and
            // close at the lower left corner: for 4 by 2 about the origin, (-2, -1).
            const bool clockwise = e.B(9) == 'i';
            add(OpMove, ox - w / 2, oy - h / 2, 0, false);
            if (clockwise) {
                add(OpLine, ox - w / 2, oy + h / 2, 0, false);
                add(OpLine, ox + w / 2, oy + h / 2, 0, false);
                add(OpLine, ox + w / 2, oy - h / 2, 0, false);
            } else {
                add(OpLine, ox + w / 2, oy - h / 2, 0, false);
                add(OpLine, ox + w / 2, oy + h / 2, 0, false);
                add(OpLine, ox - w / 2, oy + h / 2, 0, false);
            }
            add(OpLine, ox - w / 2, oy - h / 2, 0, false);
            add(OpMove, ox, oy, 0, false);
            break;
        }
        case 26:
            inCurve = true, curveFirst = true;
            break;
        case 27:
            if (!recs.empty()) recs.back().Op = OpSmooth;
            inCurve = false;
            break;
        case 4:
            break;
        default:
            // The continue skips the step to the next element, so the loop ends through its
            // condition.
            flags.Error = true, at = end;
            continue;
        }
        at = next;
    }
    if (full) flags.Error = true;
    // A final move draws nothing. One pop is enough, since add never leaves two moves in a row.
    if (!recs.empty() && recs.back().Op == OpMove) recs.pop_back();
    return recs;
}

// Arcs and curves become lines because slant, shear and unequal scaling would distort a radius;
// the placement can then treat each record as a point. An unknown element ends the reading, and
// what came before it is kept.
std::vector<TVectorRecord> ReadZeiItem(int item, const TZeiPlacement& pl) {
    std::vector<TVectorRecord> raw;
    if (item < 0 || item > 99 || !ZeiItemExists(item)) return raw;
    const uint8_t* data = ZeiSet.Image.get() + kZeiDataStart;
    const int32_t end = ZeiItemOffset(item + 1);
    double cx = 0, cy = 0, cz = 0;
    // Gives addPoint a record to compare with; an opening pen-up replaces it.
    raw.push_back(TVectorRecord{OpMove, 0, 0, 0});
    auto addPoint = [&](uint8_t op) {
        const TVectorRecord r{op, static_cast<float>(cx), static_cast<float>(cy),
                              static_cast<float>(cz)};
        const TVectorRecord& l = raw.back();
        if (l.Op == op && l.X == r.X && l.Y == r.Y) return;
        if (op == OpMove && l.Op == OpMove)
            raw.back() = r;
        else
            raw.push_back(r);
    };
    bool collecting = false;
    std::vector<TVectorRecord> curve;
    int32_t at = ZeiItemOffset(item);
    bool stop = false;
    while (at < end && !stop) {
        const uint8_t length = data[at];
        const TElement e{data + at, std::min<int32_t>(length, end - at)};
        const int32_t next = at + std::max<int32_t>(length, 1);
        switch (e.B(1)) {
        case 1:
        case 2: {
            const double x = e.V(2, 4), y = e.V(6, 8);
            // The current point stays put while absolute points are collected; type 27 moves it to
            // the curve's end.
            if (collecting && e.B(1) == 2) {
                // A smooth curve holds at most its buffer's points; further ones are left out.
                const TVectorRecord p{OpLine, static_cast<float>(x), static_cast<float>(y), 0};
                if (curve.size() < static_cast<size_t>(kZeiCurvePoints) &&
                    !(curve.back().X == p.X && curve.back().Y == p.Y))
                    curve.push_back(p);
                break;
            }
            cx = e.B(1) == 1 ? cx + x : x, cy = e.B(1) == 1 ? cy + y : y;
            const bool line = e.B(5) == 'E';
            // Depth lasts only while the pen is down, and the writer likewise restarts from 0
            // after a move.
            if (!line) cz = 0;
            addPoint(line ? OpLine : OpMove);
            break;
        }
        case 101:
            // The middle value has its hundredths before its units, as the start angle of an arc
            // does.
            cx += e.V(2, 4), cy += ZeiValue(e.U(6), e.B(5)), cz += e.V(8, 10);
            addPoint(OpLine3D);
            break;
        case 3: {
            const double r = e.V(2, 4), s = e.V(6, 5) * std::numbers::pi / 180,
                         w = e.V(8, 10) * std::numbers::pi / 180;
            const double ox = cx - r * std::cos(s), oy = cy - r * std::sin(s);
            // Steps per radian, growing with the radius within the two limits.
            const double steps =
                std::clamp(r / 5 * Geo.ArcResolution, static_cast<double>(Geo.ArcStepsMin),
                           static_cast<double>(Geo.ArcStepsMax));
            const double turns = std::fabs(w * steps);
            if (turns > 2) {
                // Inner points only, the exact end being added below. With 10 steps per radian and
                // a sweep of 1.57, turns is 15.7 and n is 15: the last inner point lies at 1.5,
                // short of the end.
                const int n = static_cast<int>(std::min(std::round(turns), 100000.0)) - 1;
                for (int k = 1; k <= n; ++k) {
                    const double a = s + std::copysign(k / steps, w);
                    raw.push_back(TVectorRecord{OpLine, static_cast<float>(ox + r * std::cos(a)),
                                                static_cast<float>(oy + r * std::sin(a)),
                                                static_cast<float>(cz)});
                }
            }
            cx = ox + r * std::cos(s + w), cy = oy + r * std::sin(s + w);
            raw.push_back(TVectorRecord{OpLine, static_cast<float>(cx), static_cast<float>(cy),
                                        static_cast<float>(cz)});
            break;
        }
        case 26:
            collecting = true;
            // The curve starts from the current point, so back() is valid even if no point
            // follows.
            curve.assign(1,
                         TVectorRecord{OpLine, static_cast<float>(cx), static_cast<float>(cy), 0});
            break;
        case 27:
            // Below five points, the start included, no line is added, but the current point still
            // moves to the last one. The first sample is skipped because the curve's start is
            // already in raw.
            if (collecting && curve.size() >= 5) {
                std::vector<TVectorRecord> out(static_cast<size_t>(kZeiCurvePoints) * 81);
                int32_t n = 0;
                InterpolateSplinePoints(curve.data(), static_cast<int32_t>(curve.size()),
                                        pl.CurveSamples, n, out.data(),
                                        static_cast<int32_t>(out.size()));
                for (int32_t i = 1; i < n; ++i)
                    raw.push_back(TVectorRecord{OpLine, out[static_cast<size_t>(i)].X,
                                                out[static_cast<size_t>(i)].Y, 0});
            }
            if (collecting) cx = curve.back().X, cy = curve.back().Y;
            collecting = false;
            break;
        case 4:
        case 24:
            break;
        default:
            stop = true;
            continue;
        }
        at = next;
    }
    // The placement: width and scale, slant, shear, rotation about (x0, 0), offsets.
    const double x0 = pl.Centred ? ZeiItemWidth(item) / 2.0 : 0;
    double ox = pl.XOffset, oy = pl.YOffset;
    const double c = std::cos(pl.Rotation), sn = std::sin(pl.Rotation);
    // These terms cancel the shift caused by turning about x0. At 90 degrees and x0 = 5 the origin
    // turns to (5, -5), and the correction (-5, 5) brings it back, so x0 affects only the shear.
    if (pl.Centred) ox -= x0 - x0 * c, oy -= -x0 * sn;
    for (TVectorRecord& r : raw) {
        double x = r.X * pl.Scale * pl.WidthFactor, y = r.Y * pl.Scale;
        x += y * pl.Slant;
        // Uses the x already slanted, so the two steps cannot be swapped.
        y += (x - x0) * pl.Shear;
        const double rx = x0 + (x - x0) * c - y * sn, ry = (x - x0) * sn + y * c;
        r.X = static_cast<float>(rx + ox), r.Y = static_cast<float>(ry + oy);
    }
    return raw;
}

namespace {

// The fixed-point value of the elements: whole units and hundredths (+100 when negative); the
// hundredths are truncated, or rounded where the delta elements ask for it. Values beyond the
// 16-bit units are held at the largest.
void PutFixed(std::string& e, double v, bool round, bool hundredthsFirst = false) {
    if (!std::isfinite(v)) v = 0;
    const bool negative = v < 0;
    double a = std::min(std::fabs(v), 65535.99);
    // Rounding before the split lets a carry reach the units: 2.999 becomes 3 and 0, not 2 and
    // 100.
    if (round) a = std::min(std::round(a * 100) / 100, 65535.99);
    const auto units = static_cast<uint16_t>(a);
    int h = static_cast<int>(round ? std::round((a - units) * 100) : std::floor((a - units) * 100));
    // -3.257 is stored as 3 and 125 when truncated, as 3 and 126 when rounded.
    h = std::clamp(h, 0, 99) + (negative ? 100 : 0);
    const char u[2] = {static_cast<char>(units & 0xFF), static_cast<char>(units >> 8)};
    if (hundredthsFirst) {
        e += static_cast<char>(h);
        e.append(u, 2);
    } else {
        e.append(u, 2);
        e += static_cast<char>(h);
    }
}

// Ten bytes, the length at both ends: 12.5 and -3.25 give 10, 2, 12, 0, 50, pen, 3, 0, 125, 10.
std::string ZeiPoint(double x, double y, char pen) {
    std::string e = {10, 2};
    PutFixed(e, x, false);
    e += pen;
    PutFixed(e, y, false);
    e += static_cast<char>(10);
    return e;
}

// Collects elements in data_ and cuts them into complete file images. The running point and depths
// carry over from part to part. Only lines, moves and 3D steps can cause a cut, so a run of smooth
// points is not divided. Run moves the parts out, so an object serves once.
class TZeiDrawingWriter {
  public:
    std::vector<std::string> Run(const std::vector<TVectorRecord>& records) {
        for (const TVectorRecord& r : records) Record(r);
        if (!data_.empty()) EndPart();
        return std::move(parts_);
    }

  private:
    void Record(const TVectorRecord& r) {
        switch (r.Op) {
        case OpLine:
            data_ += ZeiPoint(r.X, r.Y, 'E');
            x_ = r.X, y_ = r.Y, z_ = lineDepth_;
            if (Size() > kZeiPartFull) {
                EndPart();
                // The new part opens with a pen-up at the point just reached, so the next line
                // continues from there.
                data_ += ZeiPoint(r.X, r.Y, 'A');
                z_ = 0;
            }
            break;
        case OpMove:
            // Cut before the move, which then opens the new part without a repeated point.
            if (Size() >= kZeiPartFullAtMove) EndPart();
            data_ += ZeiPoint(r.X, r.Y, 'A');
            x_ = r.X, y_ = r.Y, z_ = 0;
            break;
        case OpLine3D: {
            const double z = static_cast<double>(r.Z) + depthOffset_;
            Delta(r.X, r.Y, z);
            if (Size() > kZeiPartFull) {
                EndPart();
                data_ += ZeiPoint(r.X, r.Y, 'A');
                x_ = r.X, y_ = r.Y, z_ = 0;
                // The pen-up reset the depth to 0, so a step with no X or Y change restores it:
                // for z = -2 it is (0, 0, -2).
                Delta(r.X, r.Y, z);
            }
            break;
        }
        case OpArc: {
            const double deg = 180 / std::numbers::pi;
            std::string e = {13, 3};
            PutFixed(e, r.X, false);
            PutFixed(e, r.Y * deg, false, true);
            PutFixed(e, r.Z * deg, false);
            e += static_cast<char>(101);
            e += static_cast<char>(13);
            data_ += e;
            // Follows the arc to its end, from which the next 3D delta is measured.
            x_ += r.X * (std::cos(r.Y + r.Z) - std::cos(r.Y));
            y_ += r.X * (std::sin(r.Y + r.Z) - std::sin(r.Y));
            break;
        }
        case OpSmooth:
            // Type 26 goes before the first point, type 27 after the last. The explicit length is
            // needed because the text contains a zero byte.
            if (!inCurve_) data_ += std::string("\x06\x1a\x0a\x00\x02\x06", 6);
            data_ += ZeiPoint(r.X, r.Y, 'E');
            if (inCurve_) data_ += std::string("\x03\x1b\x03", 3);
            inCurve_ = !inCurve_;
            break;
        case OpSmoothPoint:
            data_ += ZeiPoint(r.X, r.Y, 'E');
            break;
        case OpTool7:
            depthOffset_ = r.Z;
            // Plain lines carry no depth of their own; OpLine takes this one as the level from
            // which the next 3D step starts.
            lineDepth_ = static_cast<double>(r.Y) + r.Z;
            [[fallthrough]];
        case OpCarried129: {
            // Held to one byte: 7.6 becomes 8, and 300 becomes 255.
            const double n = std::isfinite(r.X) ? std::clamp<double>(std::round(r.X), 0, 255) : 0;
            data_ += std::string{4, 24, static_cast<char>(static_cast<uint8_t>(n)), 4};
            break;
        }
        default:
            break;
        }
    }
    // A 3D step: each delta rounded to hundredths before the running point moves by it.
    void Delta(double x, double y, double z) {
        // Measuring from the rounded position stops errors adding up: X targets 0.333, 0.666 and
        // 0.999 give steps 0.33, 0.34 and 0.33.
        const double dx = std::round((x - x_) * 100) / 100, dy = std::round((y - y_) * 100) / 100,
                     dz = std::round((z - z_) * 100) / 100;
        std::string e = {12, 101};
        PutFixed(e, dx, true);
        PutFixed(e, dy, true, true);
        PutFixed(e, dz, true);
        e += static_cast<char>(12);
        data_ += e;
        x_ += dx, y_ += dy, z_ += dz;
    }
    int32_t Size() const { return static_cast<int32_t>(data_.size()); }
    void EndPart() {
        std::string image(kZeiDataStart, '\0');
        std::memcpy(image.data(), kZeiIdentification, 20);
        image[20] = '0';
        const auto end = static_cast<uint16_t>(data_.size());
        // Entries up to 33 stay 0 and the later ones hold the end, so item 33 alone spans the
        // data. The end has 16 bits, so a part must stay below 65536 bytes.
        for (int i = 34; i <= kZeiItems; ++i) {
            image[static_cast<size_t>(21 + 6 * i + 4)] = static_cast<char>(end & 0xFF);
            image[static_cast<size_t>(21 + 6 * i + 5)] = static_cast<char>(end >> 8);
        }
        // The part is the data and one byte more, as the files have always been written.
        parts_.push_back(image + data_ + '\0');
        data_.clear();
    }

    std::string data_;
    std::vector<std::string> parts_;
    double x_ = 0, y_ = 0, z_ = 0, depthOffset_ = 0, lineDepth_ = 0;
    bool inCurve_ = false;
};

} // namespace

std::vector<std::string> ZeiDrawingParts(const std::vector<TVectorRecord>& records) {
    return TZeiDrawingWriter().Run(records);
}

// On entry number is the first file's number, afterwards that of the last file saved: starting at
// 5, three parts leave 7. After a failure the files already saved remain. A drawing without
// elements writes nothing and succeeds.
bool WriteZeiDrawing(std::string_view source, std::string_view base, int& number) {
    std::vector<TVectorRecord> records;
    if (!LoadRecords(source, records)) return false;
    const std::vector<std::string> parts = ZeiDrawingParts(records);
    SetDrawModeColour(13, 12);
    for (const TVectorRecord& r : records) VecDrawRecord(r, 12);
    for (size_t i = 0; i < parts.size(); ++i) {
        const int n = number + static_cast<int>(i);
        // Keeps the name to two digits, which is all the buffer holds.
        if (n < 1 || n > 99) return false;
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02d", n);
        const std::string name = std::string(base) + digits + ".ZEI";
        WriteCellText(1, static_cast<int16_t>(n + 2), Str255(name), 260, 0);
        const int64_t free = GetDiskFree(0);
        // A negative result skips the space check; too little space leaves the choice to the user.
        if (free >= 0 && free < static_cast<int64_t>(parts[i].size()) &&
            !AskYesNo(GetText(59, -39) + "\r\n" + GetText(15, -39)))
            return false;
        if (!SaveBytes(name, parts[i].data(), parts[i].size())) return false;
        number = n;
    }
    return true;
}

} // namespace vumo
