/*
 * Works on single vector records: gives an op its listing code, tells whether its X and Y are a
 * point, empties and grows extents boxes, and turns 9-byte records into 13-byte ones. A file name
 * leads through DataFileTypeOfQuiet to a type, and from there through RecordSizeOfType to a record
 * size. A box has to go through InitExtentsPairH2R before WidenBox gets its first point. No
 * function here keeps state between calls.
 */
#include "state/VecRecords.h"

#include <algorithm>
#include <string>

namespace vumo {

// Kinds without a case, such as OpArc, get an empty string, so the result is never null.
const char* OpListingCode(uint8_t op) {
    switch (op) {
    case OpEmpty:
        return "Fe";
    case OpExtentsMin:
        return "R0";
    case OpExtentsMax:
        return "R1";
    case OpToolHeader:
        return "O2";
    case OpToolNumber:
        return "O3";
    case OpToolEnd:
        return "OE";
    case OpLine:
        return "PE";
    case OpMove:
        return "PA";
    case OpLine3D:
        return "P3";
    case OpBezier1:
        return "B1";
    case OpBezier2:
        return "B2";
    case OpBezierEnd:
        return "BE";
    case OpPoint:
        return "A3";
    case OpLayer:
        return "Bl";
    case OpAngles:
        return "W5";
    case OpTool1:
        return "T1";
    case OpTool2:
        return "T2";
    case OpToolName1:
        return "T3";
    case OpToolName2:
        return "T4";
    case OpTool5:
        return "T5";
    case OpTool6:
        return "T6";
    case OpTool7:
        return "T7";
    case OpTool8:
        return "T8";
    default:
        return "";
    }
}

char UpperCaseChar(char c) {
    // Without the cast, a platform with signed char would see 132 as -124 and no umlaut case would
    // match.
    const auto u = static_cast<uint8_t>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    switch (u) { // the umlauts at their DOS positions
    case 132:
        return static_cast<char>(142); // ä -> Ä
    case 148:
        return static_cast<char>(153); // ö -> Ö
    case 129:
        return static_cast<char>(154); // ü -> Ü
    default:
        return c;
    }
}

TDataFileType DataFileTypeOfQuiet(std::string_view fileName) {
    std::string upper(fileName);
    for (char& c : upper) c = UpperCaseChar(c);
    static const struct {
        const char* ext;
        TDataFileType type;
    } table[] = {
        {".RO1", FileTypeVector}, {".H2R", FileTypePoint},     {".TMP", FileTypeVector},
        {".RLF", FileTypeRelief}, {".HRL", FileTypeReliefHrl}, {".TMR", FileTypeRelief},
        {".SLD", FileTypeBytes},  {".PLI", FileTypePoint},
    };
    // Table order decides, not the place in the name: "A.RLF.TMP" and "A.TMP.RLF" both give
    // FileTypeVector, since .TMP stands before .RLF.
    for (const auto& e : table)
        if (upper.find(e.ext) != std::string::npos) return e.type;
    return FileTypeNone;
}

uint32_t RecordSizeOfType(TDataFileType type) {
    switch (type) {
    case 1:
    case 2:
        return 13;
    case 3:
    case 4:
        return 9;
    case 5:
    case 6:
        return 1;
    case 9:
    case 10:
    case 11:
    case 12:
        return 2;
    default:
        return 0;
    }
}

// Arcs, ellipses and rectangles are left out because their X and Y hold radii, angles or sizes,
// which a shift would spoil.
bool CarriesPoint(uint8_t op) {
    switch (op) {
    case OpLine:
    case OpMove:
    case OpLine3D:
    case OpBezier1:
    case OpBezier2:
    case OpBezierEnd:
    case OpSmooth:
    case OpSmoothPoint:
    case OpSplinePoint:
    case OpSplineEnd:
    case OpPoint:
    case OpDisplayMove:
        return true;
    default:
        return false;
    }
}

// Starting from the empty box, a first point (5, 7) becomes both corners, since 5 and 7 lie below
// 100000 and above -100000.
void WidenBox(TExtentsPairH2R& box, float x, float y) {
    // Unary plus: the record fields are packed, and std::min takes references.
    box.Min.X = std::min(+box.Min.X, x), box.Min.Y = std::min(+box.Min.Y, y);
    box.Max.X = std::max(+box.Max.X, x), box.Max.Y = std::max(+box.Max.Y, y);
}

void ClearVectorRecord(TVectorRecord& rec) {
    rec = TVectorRecord{0, 0.0f, 0.0f, 0.0f};
}

void InitExtentsPair(TExtentsPair& pair) {
    pair.Min = TVectorRecord{OpExtentsMin, kEmptyExtentsMin, kEmptyExtentsMin, 0.0f};
    pair.Max = TVectorRecord{OpExtentsMax, kEmptyExtentsMax, kEmptyExtentsMax, 0.0f};
}

void InitExtentsPairH2R(TExtentsPairH2R& pair) {
    pair.Min = TH2RRecord{OpExtentsMin, kEmptyExtentsMin, kEmptyExtentsMin};
    pair.Max = TH2RRecord{OpExtentsMax, kEmptyExtentsMax, kEmptyExtentsMax};
}

void H2RToVectorRecord(TVectorRecord& rec, const TH2RRecord& point) {
    rec.Op = point.Op;
    rec.X = point.X;
    rec.Y = point.Y;
    rec.Z = 0.0f;
}

} // namespace vumo
