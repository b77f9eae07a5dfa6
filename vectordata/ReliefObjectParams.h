// The parameter lines of the relief object kinds "SCHRÄG" (-995) to "RSSKAL" (-976) in the feature
// property store: one reader and one writer per key. A reader never fails: a missing section, an
// empty one, a line of another key or the bare key gives the kind's defaults; a key with anything
// behind it takes every field by its kind, so that a field missing at the end of the line gets the
// kind's fallback (0, 4 for a mode, empty text), then each field's own correction. A writer
// formats the fields in line order and stamps every path of the vector file with the line
// (`WriteFeatureLines`). With ownGrid the caller vouches that "ROSICH.TMR" is the grid its kernel
// has just computed for these values: it becomes the first path's cache (later paths lose
// theirs). Without it no grid becomes a cache, whatever "ROSICH.TMR" holds: the caches of the
// stamped objects are deleted, so that the next recompute runs their kernel with the new line.
//
// Each key also has a pure pair, ParseFeature<key> (line) and FormatFeature<key> (values text
// behind the key), which the store pair wraps. The kinds -975 .. -957 are in
// ReliefObjectParams_set2.h.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

// The keys in the program's code page (Ä and Ü at their DOS positions).
inline constexpr char kKeySCHRAEG[] = "SCHR\x8EG";
inline constexpr char kKeyEINFUEG[] = "EINF\x9AG";

// What a reader takes from a line: the text behind the key, and whether the line counts as there.
struct TFeatureLineRest {
    bool Present = false; // the key with at least one character behind it
    Str255 Rest;
};
// The key also matches in the spelling of the Windows code page (Ä 0xC4, Ü 0xDC), which stores
// written elsewhere may hold.
TFeatureLineRest FeatureLineRest(std::string_view line, std::string_view key);

// Points compare by op and coordinates; the records are packed, so by value.
inline bool SameParamPoint(const TVectorRecord& a, const TVectorRecord& b) {
    return a.Op == b.Op && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}
inline bool SameParamPoint(const TH2RRecord& a, const TH2RRecord& b) {
    return a.Op == b.Op && a.X == b.X && a.Y == b.Y;
}

// ---- -995 "SCHRÄG": slope through three or four points ------------------------------------------
struct TFeatureSCHRAEG {
    TVectorRecord P1{}, P2{}, P3{};
    uint8_t Logic = 4;
    char PointRule = 'a'; // 'a' or 'r'
    TVectorRecord P4{};
    bool operator==(const TFeatureSCHRAEG& o) const {
        return SameParamPoint(P1, o.P1) && SameParamPoint(P2, o.P2) && SameParamPoint(P3, o.P3) &&
               Logic == o.Logic && PointRule == o.PointRule && SameParamPoint(P4, o.P4);
    }
};
// Without a line the point rule stays what the caller holds (callerRule).
TFeatureSCHRAEG ParseFeatureSCHRAEG(std::string_view line, char callerRule);
std::string FormatFeatureSCHRAEG(const TFeatureSCHRAEG& p);
TFeatureSCHRAEG ReadFeatureSCHRAEG(int32_t id, char callerRule);
void WriteFeatureSCHRAEG(std::string_view file, const TFeatureSCHRAEG& p, bool ownGrid);

// ---- -994 "SPIEGF": mirror surface
// ---------------------------------------------------------------
struct TFeatureSPIEGF {
    Str255 Profile;
    uint8_t Logic = 4;
    uint8_t GapStep = 2;
    float BaseHeight = 0;
    uint8_t SmoothingPasses = 0;
    uint8_t Method = 1;
    float ScaleZ = 1; // 0 reads as 1, else held to 0.01 .. 100
    float ScaleX = 1;
    uint8_t SurroundFrame = 0;
    bool operator==(const TFeatureSPIEGF&) const = default;
};
TFeatureSPIEGF ParseFeatureSPIEGF(std::string_view line);
std::string FormatFeatureSPIEGF(const TFeatureSPIEGF& p);
TFeatureSPIEGF ReadFeatureSPIEGF(int32_t id);
void WriteFeatureSPIEGF(std::string_view file, const TFeatureSPIEGF& p, bool ownGrid);

// ---- -993 "RANDFL": edge and plane
// ----------------------------------------------------------------
struct TFeatureRANDFL {
    Str255 Profile;
    float PlaneHeight = 0;
    uint8_t Edge = 1; // 1 one edge (message 1956), other values the other (1957)
    uint8_t Logic = 4;
    uint8_t AroundContour = 0;
    bool operator==(const TFeatureRANDFL&) const = default;
};
TFeatureRANDFL ParseFeatureRANDFL(std::string_view line);
std::string FormatFeatureRANDFL(const TFeatureRANDFL& p);
TFeatureRANDFL ReadFeatureRANDFL(int32_t id);
void WriteFeatureRANDFL(std::string_view file, const TFeatureRANDFL& p, bool ownGrid);

// ---- -992 "STRECK": line sweep
// ---------------------------------------------------------------------
struct TFeatureSTRECK {
    Str255 Profile;
    uint8_t RoundEnds = 1; // 1 rounded ends, other values smooth ends
    uint8_t Logic = 4;
    float BaseHeight = 0;
    int16_t Side = 0;
    bool operator==(const TFeatureSTRECK&) const = default;
};
TFeatureSTRECK ParseFeatureSTRECK(std::string_view line);
std::string FormatFeatureSTRECK(const TFeatureSTRECK& p);
TFeatureSTRECK ReadFeatureSTRECK(int32_t id);
void WriteFeatureSTRECK(std::string_view file, const TFeatureSTRECK& p, bool ownGrid);

// ---- -991 "LINIEA": line blend
// -----------------------------------------------------------------------
struct TFeatureLINIEA {
    uint8_t Logic = 4;
    TH2RRecord P1{}; // op 10 when read from a line
    TH2RRecord P2{}; // its op is never set
    float Level = 1;
    int16_t CurveKind = 0; // 0 linear, 1 parabolic, 2 cubic
    uint8_t Steps = 1;     // 0 reads as 1
    bool operator==(const TFeatureLINIEA& o) const {
        return Logic == o.Logic && SameParamPoint(P1, o.P1) && SameParamPoint(P2, o.P2) &&
               Level == o.Level && CurveKind == o.CurveKind && Steps == o.Steps;
    }
};
TFeatureLINIEA ParseFeatureLINIEA(std::string_view line);
std::string FormatFeatureLINIEA(const TFeatureLINIEA& p);
TFeatureLINIEA ReadFeatureLINIEA(int32_t id);
void WriteFeatureLINIEA(std::string_view file, const TFeatureLINIEA& p, bool ownGrid);

// ---- -990 "RELIEF": inserted relief file
// ---------------------------------------------------------
struct TFeatureRELIEF {
    Str255 FileName;
    TVectorRecord Position{};                 // op 10 when read from a line
    TVectorRecord Scale{0, 1.0f, 1.0f, 1.0f}; // X, Y, Z factors
    float Angle = 0;                          // radians (the line holds degrees)
    uint8_t Logic = 4;
    uint8_t Mirror = 0; // bits 1, 2, 4
    bool operator==(const TFeatureRELIEF& o) const {
        return FileName == o.FileName && SameParamPoint(Position, o.Position) &&
               SameParamPoint(Scale, o.Scale) && Angle == o.Angle && Logic == o.Logic &&
               Mirror == o.Mirror;
    }
};
TFeatureRELIEF ParseFeatureRELIEF(std::string_view line);
std::string FormatFeatureRELIEF(const TFeatureRELIEF& p);
TFeatureRELIEF ReadFeatureRELIEF(int32_t id);
void WriteFeatureRELIEF(std::string_view file, const TFeatureRELIEF& p, bool ownGrid);

// ---- -989 "ELLIPS": ellipse
// ------------------------------------------------------------------------
struct TFeatureELLIPS {
    float Depth = 0; // the dialog shows it negated
    float RadiusX = 0, RadiusY = 0;
    uint8_t Logic = 4;
    bool operator==(const TFeatureELLIPS&) const = default;
};
TFeatureELLIPS ParseFeatureELLIPS(std::string_view line);
std::string FormatFeatureELLIPS(const TFeatureELLIPS& p);
TFeatureELLIPS ReadFeatureELLIPS(int32_t id);
void WriteFeatureELLIPS(std::string_view file, const TFeatureELLIPS& p, bool ownGrid);

// ---- -988 "VERLAU": gradient
// ------------------------------------------------------------------------
struct TFeatureVERLAU {
    float ReferenceHeight = 0;
    float ContourHeight = 0;
    uint8_t Logic = 4;
    bool operator==(const TFeatureVERLAU&) const = default;
};
TFeatureVERLAU ParseFeatureVERLAU(std::string_view line);
std::string FormatFeatureVERLAU(const TFeatureVERLAU& p);
TFeatureVERLAU ReadFeatureVERLAU(int32_t id);
void WriteFeatureVERLAU(std::string_view file, const TFeatureVERLAU& p, bool ownGrid);

// ---- -987 "KOZYLI": contour cylinder
// ----------------------------------------------------------------
struct TFeatureKOZYLI {
    Str255 Profile;
    float BaseHeight = 0;
    TH2RRecord P1{}, P2{}; // ops never set
    uint8_t Logic = 4;
    bool operator==(const TFeatureKOZYLI& o) const {
        return Profile == o.Profile && BaseHeight == o.BaseHeight && SameParamPoint(P1, o.P1) &&
               SameParamPoint(P2, o.P2) && Logic == o.Logic;
    }
};
TFeatureKOZYLI ParseFeatureKOZYLI(std::string_view line);
std::string FormatFeatureKOZYLI(const TFeatureKOZYLI& p);
TFeatureKOZYLI ReadFeatureKOZYLI(int32_t id);
void WriteFeatureKOZYLI(std::string_view file, const TFeatureKOZYLI& p, bool ownGrid);

// ---- -986 "LINVER": line gradient
// -------------------------------------------------------------------
struct TFeatureLINVER {
    Str255 Profile1, Profile2;
    float BaseHeight = 0;
    uint8_t Logic = 4;
    bool operator==(const TFeatureLINVER&) const = default;
};
TFeatureLINVER ParseFeatureLINVER(std::string_view line);
std::string FormatFeatureLINVER(const TFeatureLINVER& p);
TFeatureLINVER ReadFeatureLINVER(int32_t id);
void WriteFeatureLINVER(std::string_view file, const TFeatureLINVER& p, bool ownGrid);

// ---- -985 "SURFA2": mirror section
// ------------------------------------------------------------------
struct TFeatureSURFA2 {
    float MirrorRadius = 1;
    float MirrorSurface = 0.1f;
    float PositionX = 0, PositionY = 0;
    float ScaleX = 1, ScaleY = 1;
    float BaseHeight = 0;
    uint8_t Shape = 2;
    uint8_t Direction = 0;
    uint8_t Logic = 4;
    bool operator==(const TFeatureSURFA2&) const = default;
};
TFeatureSURFA2 ParseFeatureSURFA2(std::string_view line);
std::string FormatFeatureSURFA2(const TFeatureSURFA2& p);
TFeatureSURFA2 ReadFeatureSURFA2(int32_t id);
void WriteFeatureSURFA2(std::string_view file, const TFeatureSURFA2& p, bool ownGrid);

// ---- -984 "GITTER": lattice (an empty profile name is written as "leer")
// ----------------------------
struct TFeatureGITTER {
    Str255 Profile{"#Rad003.000"};
    float Value1 = 5, Value2 = 0, Value3 = 2, Value4 = 2;
    uint8_t Option = 0;
    float BaseHeight = 2;
    uint8_t RoundEnds = 0; // 1 rounded ends
    uint8_t Logic = 4;
    bool operator==(const TFeatureGITTER&) const = default;
};
TFeatureGITTER ParseFeatureGITTER(std::string_view line);
std::string FormatFeatureGITTER(const TFeatureGITTER& p);
TFeatureGITTER ReadFeatureGITTER(int32_t id);
void WriteFeatureGITTER(std::string_view file, const TFeatureGITTER& p, bool ownGrid);

// ---- -983 "LINGRA": line engraving
// ------------------------------------------------------------------
struct TFeatureLINGRA {
    Str255 Profile;
    uint8_t RoundEnds = 1;
    uint8_t Logic = 4;
    float BaseHeight = 0;
    uint8_t Option = 3;
    bool operator==(const TFeatureLINGRA&) const = default;
};
TFeatureLINGRA ParseFeatureLINGRA(std::string_view line);
std::string FormatFeatureLINGRA(const TFeatureLINGRA& p);
TFeatureLINGRA ReadFeatureLINGRA(int32_t id);
void WriteFeatureLINGRA(std::string_view file, const TFeatureLINGRA& p, bool ownGrid);

// ---- -982 "SURFA3": mirror crest
// --------------------------------------------------------------------
struct TFeatureSURFA3 {
    float MirrorRadius = 1;
    float MirrorSurface = 0;
    float Reserved = 0;
    float BaseHeight = 0;
    uint8_t TransitionType = 2;
    uint8_t MeasuringRule = 2;
    uint8_t Logic = 4;
    Str255 Name;
    uint8_t ColumnStep = 1; // 0 reads as 1
    bool operator==(const TFeatureSURFA3&) const = default;
};
TFeatureSURFA3 ParseFeatureSURFA3(std::string_view line);
std::string FormatFeatureSURFA3(const TFeatureSURFA3& p);
TFeatureSURFA3 ReadFeatureSURFA3(int32_t id);
void WriteFeatureSURFA3(std::string_view file, const TFeatureSURFA3& p, bool ownGrid);

// ---- -981 "RMAUER": wall (an empty profile name is written as "leer")
// -------------------------------
struct TFeatureRMAUER {
    Str255 Profile{"#Rad004.000"};
    float Value1 = 5, Value2 = 2, Value3 = 0;
    float BaseHeight = 0;
    uint8_t RoundEnds = 0;
    uint8_t Logic = 4;
    bool operator==(const TFeatureRMAUER&) const = default;
};
TFeatureRMAUER ParseFeatureRMAUER(std::string_view line);
std::string FormatFeatureRMAUER(const TFeatureRMAUER& p);
TFeatureRMAUER ReadFeatureRMAUER(int32_t id);
void WriteFeatureRMAUER(std::string_view file, const TFeatureRMAUER& p, bool ownGrid);

// ---- -980 "SURFAS": surface
// ------------------------------------------------------------------------
struct TFeatureSURFAS {
    float BaseHeight = 0;
    int16_t NetColumns = 1, NetRows = 1;
    uint8_t Interpolation = 1;
    uint8_t Logic = 4;
    bool operator==(const TFeatureSURFAS&) const = default;
};
TFeatureSURFAS ParseFeatureSURFAS(std::string_view line);
std::string FormatFeatureSURFAS(const TFeatureSURFAS& p);
TFeatureSURFAS ReadFeatureSURFAS(int32_t id);
void WriteFeatureSURFAS(std::string_view file, const TFeatureSURFAS& p, bool ownGrid);

// ---- -979 "SAND__": sand
// ---------------------------------------------------------------------------
struct TFeatureSAND__ {
    float BaseHeight = 0;
    float ScatterHeight = 0.2f;
    float ScatterDensity = 3;
    uint8_t Logic = 4;
    bool operator==(const TFeatureSAND__&) const = default;
};
TFeatureSAND__ ParseFeatureSAND__(std::string_view line);
std::string FormatFeatureSAND__(const TFeatureSAND__& p);
TFeatureSAND__ ReadFeatureSAND__(int32_t id);
void WriteFeatureSAND__(std::string_view file, const TFeatureSAND__& p, bool ownGrid);

// ---- -978 "ORNPKT": ornament point
// -----------------------------------------------------------------
struct TFeatureORNPKT {
    float Size = 2;
    int16_t Shape = 1; // read as a byte
    uint8_t Logic = 4;
    Str255 FileName; // resolved in the project folder by the generator
    float BaseHeight = 0;
    bool operator==(const TFeatureORNPKT&) const = default;
};
TFeatureORNPKT ParseFeatureORNPKT(std::string_view line);
std::string FormatFeatureORNPKT(const TFeatureORNPKT& p);
TFeatureORNPKT ReadFeatureORNPKT(int32_t id);
void WriteFeatureORNPKT(std::string_view file, const TFeatureORNPKT& p, bool ownGrid);

// ---- -977 "STREKA": character projection
// -----------------------------------------------------------
struct TFeatureSTREKA {
    Str255 Profile;
    uint8_t Option = 1;
    uint8_t Logic = 4;
    float BaseHeight = 0;
    uint8_t Fill = 0; // 1 filled
    bool operator==(const TFeatureSTREKA&) const = default;
};
TFeatureSTREKA ParseFeatureSTREKA(std::string_view line);
std::string FormatFeatureSTREKA(const TFeatureSTREKA& p);
TFeatureSTREKA ReadFeatureSTREKA(int32_t id);
void WriteFeatureSTREKA(std::string_view file, const TFeatureSTREKA& p, bool ownGrid);

// ---- -976 "RSSKAL": scale and smooth (every field falls back to its default)
// -----------------------
struct TFeatureRSSKAL {
    float Level = 1;           // outside 0.1 .. 10 reads as 1
    uint8_t Transition = 5;    // above 5 reads as 5
    float SmoothRadius = 0.5;  // below 0.01 reads as 0.5
    uint8_t SurroundFrame = 0; // written, always read as 0
    uint8_t Logic = 0;
    float RunOut = 0;
    uint8_t RegionMode = 1;
    bool operator==(const TFeatureRSSKAL&) const = default;
};
TFeatureRSSKAL ParseFeatureRSSKAL(std::string_view line);
std::string FormatFeatureRSSKAL(const TFeatureRSSKAL& p);
TFeatureRSSKAL ReadFeatureRSSKAL(int32_t id);
void WriteFeatureRSSKAL(std::string_view file, const TFeatureRSSKAL& p, bool ownGrid);

// The combine mode (logic byte) of any relief object line (-995 .. -957), for lists and the
// recompute: the kind's mode field, read as its reader reads it; -1 for a line of no such key.
int16_t ReliefLineLogic(std::string_view line);

} // namespace vumo
