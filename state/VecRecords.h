// The element records of all vector data: the 13-byte TVectorRecord, the 9-byte TH2RRecord of
// ".H2R" and ".PLI" files, the extents pair at the start of a file, the table of record kinds
// and the record type of a file by its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vumo {

static_assert(sizeof(float) == 4, "records hold 32-bit floats");

#pragma pack(push, 1)
struct TVectorRecord {
    uint8_t Op;
    float X;
    float Y;
    float Z;
};

struct TH2RRecord {
    uint8_t Op;
    float X;
    float Y;
};

// {1, Xmin, Ymin, Zmin} {5, Xmax, Ymax, Zmax} at the start of a file.
struct TExtentsPair {
    TVectorRecord Min;
    TVectorRecord Max;
};

// The same pair in 9-byte form, the box type of the quiet file family.
struct TExtentsPairH2R {
    TH2RRecord Min;
    TH2RRecord Max;
};
#pragma pack(pop)

static_assert(sizeof(TVectorRecord) == 13 && offsetof(TVectorRecord, X) == 1 &&
                  offsetof(TVectorRecord, Y) == 5 && offsetof(TVectorRecord, Z) == 9,
              "TVectorRecord: op byte, then X, Y, Z as float32");
static_assert(sizeof(TH2RRecord) == 9 && offsetof(TH2RRecord, X) == 1 &&
                  offsetof(TH2RRecord, Y) == 5,
              "TH2RRecord: op byte, then X, Y as float32");
static_assert(sizeof(TExtentsPair) == 26 && offsetof(TExtentsPair, Max) == 13,
              "TExtentsPair is 26 bytes");
static_assert(sizeof(TExtentsPairH2R) == 18 && offsetof(TExtentsPairH2R, Max) == 9,
              "TExtentsPairH2R is 18 bytes");

// Record kinds (the op byte).
enum VecOp : uint8_t {
    OpEmpty = 0,      // also the end record after an arc element and a spline sequence
    OpExtentsMin = 1, // also the first record of a tool block (Z: record count as int32)
    OpExtentsMax = 5, // also the second record of a tool block
    OpToolHeader = 6,
    OpToolNumber = 7, // Z: tool slot or block number as int32
    OpToolEnd = 9,
    OpLine = 10,
    OpMove = 11,
    OpLine3D = 12,
    OpArc = 13, // X radius, Y start angle, Z sweep (radians)
    OpBezier1 = 14,
    OpBezier2 = 15,
    OpBezierEnd = 16,
    OpSmooth = 17, // a smooth-curve run: 17, 18 ..., 17
    OpSmoothPoint = 18,
    OpEllipse = 20,     // radii; Z = -1 as an ellipse element after a move
    OpEllipticArc = 21, // X start angle, Y sweep
    OpCarried22 = 22,
    OpRectangle = 24,   // width, height after a move to the lower left corner
    OpSplinePoint = 25, // B-spline control point
    OpSplineEnd = 26,
    OpPoint = 27, // stand-alone point, drawn as a move
    OpDisplayMove = 28,
    OpLayer = 128, // the records that follow belong to layer X; item marker of undo snapshots
    OpCarried129 = 129,
    OpAngles = 131, // three angles in radians
    OpAnglePosition = 132,
    OpSetting = 133,
    OpTool1 = 150,     // SnR, FrS, FWi
    OpTool2 = 151,     // FrK, CAM store link, RGB colour as int32
    OpToolName1 = 152, // tool name characters 1-10 as a short string of capacity 11
    OpToolName2 = 153, // characters 11-20
    OpTool5 = 154,
    OpTool6 = 155, // path kind value, 0, EVZ
    OpTool7 = 156, // VXY, FEt (cutting depth), Off
    OpTool8 = 157, // Spd, StZ, WSt as a float
    OpCarried158 = 158,
};

// Z of a joined sub-path start (op 10) and the Z range of feature links on a path start (op 11).
constexpr float kJoinedPathZ = -10000.0f;
// The path codes in the Z of a path's start (op 11): clearing inside, clearing outside, support
// point; and the placement reference point of a selection file's first record.
constexpr float kClearInsideZ = -1.0f;
constexpr float kClearOutsideZ = -2.0f;
constexpr float kReferencePointZ = -3.0f;
constexpr float kSupportPointZ = -4.0f;
// The Z of the move in front of an ellipse element (op 20) or a rectangle element (op 24): a code
// of its own, so that such a shape never passes for a path with a path code. Negative, so that
// the view shows it as a filled outline.
constexpr float kElementStartZ = -5.0f;
// The Z of an ellipse element (op 20), beside its radii.
constexpr float kEllipseElementZ = -1.0f;

// Header and tool records: the extents pair and the records of a tool block.
constexpr bool IsHeaderOrToolOp(uint8_t op) {
    return op == OpExtentsMin || op == OpExtentsMax || op == OpToolHeader || op == OpToolNumber ||
           op == OpToolEnd || (op >= OpTool1 && op <= OpTool8);
}

// Lines in the plane and in space.
constexpr bool IsLineOp(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}
// The records of a polyline: lines and moves.
constexpr bool IsMoveOrLineOp(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D;
}
// The records that start a path: a move or a stand-alone point.
constexpr bool StartsPath(uint8_t op) {
    return op == OpMove || op == OpPoint;
}

// The two-character code under which the record listing shows a kind; "" for kinds without one.
const char* OpListingCode(uint8_t op);

// Kinds that store a 32-bit integer in the Z field.
inline int32_t RecordZInt(const TVectorRecord& r) {
    int32_t v;
    std::memcpy(&v, &r.Z, 4);
    return v;
}
inline void SetRecordZInt(TVectorRecord& r, int32_t v) {
    std::memcpy(&r.Z, &v, 4);
}

constexpr TVectorRecord MakeRecord(uint8_t op, float x, float y, float z = 0.0f) {
    return TVectorRecord{op, x, y, z};
}

// The record type of a file (one byte) chosen by its extension.
using TDataFileType = uint8_t;
enum : TDataFileType {
    FileTypeNone = 0,
    FileTypeVector = 1, // 13-byte TVectorRecord
    FileTypePoint = 3,  // 9-byte TH2RRecord
    FileTypeBytes = 5,  // drawing files, opened for their size
    FileTypeRelief = 9, // 16-bit words
    FileTypeReliefHrl = 11,
};

// The type by the first of ".RO1", ".H2R", ".TMP", ".RLF", ".HRL", ".TMR", ".SLD", ".PLI" found
// anywhere in the upper-cased name; 0 for none (vectordata/RamFile.h: DataFileTypeOf says so).
TDataFileType DataFileTypeOfQuiet(std::string_view fileName);
// Record size in bytes of a file type (0 for type 0).
uint32_t RecordSizeOfType(TDataFileType type);
// Upper case of the program's code page: ASCII letters and the umlauts ä, ö, ü.
char UpperCaseChar(char c);

// Records whose X and Y are a point of the drawing, which moving or turning a drawing carries along
// (lines, moves, curve and spline points, stand-alone points).
bool CarriesPoint(uint8_t op);
// Grows the box to hold (x, y).
void WidenBox(TExtentsPairH2R& box, float x, float y);

void ClearVectorRecord(TVectorRecord& rec);
void InitExtentsPair(TExtentsPair& pair);
void InitExtentsPairH2R(TExtentsPairH2R& pair);
void H2RToVectorRecord(TVectorRecord& rec, const TH2RRecord& point);
inline TH2RRecord VectorToH2RRecord(const TVectorRecord& r) {
    return TH2RRecord{r.Op, r.X, r.Y};
}

constexpr float kEmptyExtentsMin = 100000.0f;
constexpr float kEmptyExtentsMax = -100000.0f;

} // namespace vumo
