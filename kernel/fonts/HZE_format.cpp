/*
 * Converts between drawing records and the packed elements of glyph data, and assembles a whole
 * font image in memory. The first byte of an element fixes its length through HzeElementLength,
 * which the decoder consults before it reads a field. In the other direction two encoders choose
 * between the 16-bit and the float form of a point. BuildHzeFontImage runs one of them over the
 * records of each code from 32 up and notes in the header where each glyph starts, so the header
 * is copied into the image after the glyph data is complete.
 */
#include "kernel/fonts/HZE_format.h"

#include "platform/Rounding.h"

#include <cmath>
#include <cstring>

namespace vumo {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Fields follow a one-byte op and can sit at odd addresses; memcpy reads them without an aligned
// access, in the byte order of the machine.
int16_t Get16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
uint16_t GetU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
float GetFloatChecked(const uint8_t* p, int32_t& damaged) {
    float v;
    std::memcpy(&v, p, 4);
    // The finite test is needed beside the limit, because a NaN compares false with it. Exactly
    // 100000 still passes. The counter is added to and not reset here, so one variable can total
    // many elements.
    if (!std::isfinite(v) || std::fabs(v) > kHzeMaxCoordinate) {
        ++damaged;
        return 0.0f;
    }
    return v;
}
void Put16(uint8_t* p, int16_t v) {
    std::memcpy(p, &v, 2);
}
void PutFloat(uint8_t* p, float v) {
    std::memcpy(p, &v, 4);
}

// The record op that a point element stands for.
uint8_t PointOpOfElement(uint8_t op) {
    switch (op) {
    case 10:
    case 127:
        return OpLine;
    case 11:
    case 126:
        return OpMove;
    case 14:
    case 125:
        return OpBezier1;
    case 15:
    case 124:
        return OpBezier2;
    case 16:
    case 123:
        return OpBezierEnd;
    case 17:
    case 122:
        return OpSmooth;
    case 18:
    case 121:
        return OpSmoothPoint;
    case 25:
    case 120:
        return OpSplinePoint;
    case 26:
    case 119:
        return OpSplineEnd;
    case 128:
        return OpLayer;
    default:
        return 0;
    }
}

// The float element of a drawing record op (10 -> 127, 11 -> 126 ...); 0 when there is none.
uint8_t FloatElementOfRecord(uint8_t op) {
    switch (op) {
    case OpLine:
        return 127;
    case OpMove:
        return 126;
    case OpBezier1:
        return 125;
    case OpBezier2:
        return 124;
    case OpBezierEnd:
        return 123;
    case OpSmooth:
        return 122;
    case OpSmoothPoint:
        return 121;
    case OpSplinePoint:
        return 120;
    case OpSplineEnd:
        return 119;
    default:
        return 0;
    }
}

int EncodeLayer(const TVectorRecord& rec, uint8_t* out) {
    out[0] = OpLayer;
    Put16(out + 1, RoundClamped<int16_t>(static_cast<double>(rec.X) * 100.0));
    Put16(out + 3, RoundClamped<int16_t>(static_cast<double>(rec.Y) * 100.0));
    return 5;
}

// The sign of Z carries the turning sense, so one op serves both directions.
int EncodeArc(const TVectorRecord& rec, uint8_t* out) {
    out[0] = HzeArcFloat;
    PutFloat(out + 1, rec.X);
    PutFloat(out + 5, rec.Y);
    PutFloat(out + 9, rec.Z);
    return 13;
}

int EncodeFloatPoint(uint8_t element, const TVectorRecord& rec, uint8_t* out) {
    out[0] = element;
    PutFloat(out + 1, rec.X);
    PutFloat(out + 5, rec.Y);
    return 9;
}

} // namespace

void FillDefaultHzeHeader(THzeHeader& h) {
    // This also clears the index and the pair kerning. BuildHzeFontImage fills in the offsets
    // later, but the widths are left to the caller.
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    h.Maker = "Tolvan";
    DoubleToReal48(kHzeDefaultScale, h.ScaleReal);
    h.Flag = 1;
    h.DisplayName = "KeinName";
    DoubleToReal48(1.0 / kHzeDefaultScale, h.ReciprocalReal);
}

int HzeElementLength(uint8_t op) {
    switch (op) {
    case 10:
    case 11:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 25:
    case 26:
    case 128:
        return 5;
    case 8:
    case 9:
        return 7;
    case 13:
        return 13;
    default:
        return (op >= 119 && op <= 127) ? 9 : 0;
    }
}

int DecodeHzeElement(const uint8_t* p, size_t avail, TVectorRecord& rec, int32_t& damaged) {
    if (avail == 0) return -1;
    const uint8_t op = p[0];
    const int len = HzeElementLength(op);
    // An op without a length returns before the comparison with avail, so an end byte in the last
    // position gives 0 and not -1. In both cases rec keeps its old content.
    if (len == 0) return 0;
    if (static_cast<size_t>(len) > avail) return -1;
    rec = TVectorRecord{0, 0.0f, 0.0f, 0.0f};
    if (len == 5) {
        rec.Op = PointOpOfElement(op);
        rec.X = static_cast<float>(Get16(p + 1) / 100.0);
        rec.Y = static_cast<float>(Get16(p + 3) / 100.0);
    } else if (len == 7) {
        rec.Op = OpArc;
        rec.X = static_cast<float>(GetU16(p + 1) / 100.0);
        // Hundredths of a degree become radians: a stored 9000 is 90 degrees, about 1.5708.
        rec.Y = static_cast<float>(GetU16(p + 3) / 100.0 * kDegToRad);
        double sweep = GetU16(p + 5) / 100.0 * kDegToRad;
        rec.Z = static_cast<float>(op == HzeArcCw16 ? -sweep : sweep);
    } else if (len == 13) {
        rec.Op = OpArc;
        rec.X = GetFloatChecked(p + 1, damaged);
        rec.Y = GetFloatChecked(p + 5, damaged);
        rec.Z = GetFloatChecked(p + 9, damaged);
    } else {
        rec.Op = PointOpOfElement(op);
        rec.X = GetFloatChecked(p + 1, damaged);
        rec.Y = GetFloatChecked(p + 5, damaged);
    }
    return len;
}

int EncodeHzeElement(const TVectorRecord& rec, uint8_t* out, bool onlyDrawing) {
    uint8_t op = rec.Op;
    if (op == OpArc) return EncodeArc(rec, out);
    if (op == OpLayer) return onlyDrawing ? 0 : EncodeLayer(rec, out);
    if (uint8_t e = FloatElementOfRecord(op)) return EncodeFloatPoint(e, rec, out);
    // Without onlyDrawing, a record whose op is already a float element op keeps that op instead
    // of being mapped.
    if (!onlyDrawing && op >= 119 && op <= 127) return EncodeFloatPoint(op, rec, out);
    return 0;
}

int EncodeHzeElementCompact(const TVectorRecord& rec, uint8_t* out) {
    const uint8_t e = FloatElementOfRecord(rec.Op);
    if (e == 0) return EncodeHzeElement(rec, out, false);
    const double x = static_cast<double>(RoundClamped<int32_t>(static_cast<double>(rec.X) * 100.0));
    const double y = static_cast<double>(RoundClamped<int32_t>(static_cast<double>(rec.Y) * 100.0));
    // The test is made on the rounded value: 327.67 gives 32767 and takes 5 bytes, 327.68 gives
    // 32768 and takes the 9-byte float form. The limit is symmetric, so -32768 goes out as floats
    // too.
    if (std::fabs(x) > 32767.0 || std::fabs(y) > 32767.0) return EncodeFloatPoint(e, rec, out);
    out[0] = rec.Op;
    Put16(out + 1, static_cast<int16_t>(x));
    Put16(out + 3, static_cast<int16_t>(y));
    return 5;
}

std::vector<uint8_t> BuildHzeFontImage(THzeFontSource& source) {
    std::vector<uint8_t> data;
    uint8_t element[16];
    for (int code = kHzeFirstCode; code <= 255; ++code) {
        // A glyph ends where the next one starts. If code 32 has no records and code 33 has two
        // 5-byte points, the entries of 32, 33 and 34 get 0, 0 and 10.
        IndexEntry(source.Header, code).Offset = static_cast<int32_t>(data.size());
        for (const TVectorRecord& rec : source.Glyphs[code]) {
            // A record without an element gives n = 0 and adds nothing. The buffer of 16 bytes
            // covers the longest element, which is 13.
            int n = source.Compact ? EncodeHzeElementCompact(rec, element)
                                   : EncodeHzeElement(rec, element, false);
            data.insert(data.end(), element, element + n);
        }
    }
    IndexEntry(source.Header, 256).Offset = static_cast<int32_t>(data.size());
    std::vector<uint8_t> image;
    image.reserve(sizeof(THzeHeader) + data.size() + sizeof(THzeKerningTable));
    const auto* header = reinterpret_cast<const uint8_t*>(&source.Header);
    image.insert(image.end(), header, header + sizeof(THzeHeader));
    image.insert(image.end(), data.begin(), data.end());
    // The table must follow the glyph data directly, since LoadKerningTable looks for it at header
    // size plus data size.
    if (source.HasKerningTable) {
        const auto* k = reinterpret_cast<const uint8_t*>(&source.KerningTable);
        image.insert(image.end(), k, k + sizeof(THzeKerningTable));
    }
    return image;
}

} // namespace vumo
