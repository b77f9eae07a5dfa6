// The parameter lines of the relief object kinds "KONTUR" (-975) to "DREHBA" (-957) in the feature
// property store, one reader and one writer per key, as the first set's (ReliefObjectParams.h):
// the same fallbacks, the same stamping and the same pure Parse/Format pair behind each store
// pair. Fields whose meaning belongs to a generator not built yet are carried by position, kind
// and default under plain names (Number1, Byte1, Int1, ...).
#pragma once

#include "vectordata/ReliefObjectParams.h"

namespace vumo {

// ---- -975 "KONTUR": contour gradient ------------------------------------------------------------
struct TFeatureKONTUR {
    Str255 Profile;
    uint8_t SharpCorners = 1; // 1 sharp corners, other values rounded ones
    uint8_t Offset2D = 1;     // 1 two-dimensional offsets, other values inside offsets
    uint8_t Logic = 4;
    float BaseHeight = 0;
    bool operator==(const TFeatureKONTUR&) const = default;
};
TFeatureKONTUR ParseFeatureKONTUR(std::string_view line);
std::string FormatFeatureKONTUR(const TFeatureKONTUR& p);
TFeatureKONTUR ReadFeatureKONTUR(int32_t id);
void WriteFeatureKONTUR(std::string_view file, const TFeatureKONTUR& p, bool ownGrid);

// ---- -974 "EINFÜG": inserted object layer -------------------------------------------------------
struct TFeatureEINFUEG {
    int16_t Layer = 1;
    uint8_t Logic = 4;
    bool operator==(const TFeatureEINFUEG&) const = default;
};
// Without a line the layer is the one below the relief object layer (reliefVectorLayer - 1), or 1
// when that is 0.
TFeatureEINFUEG ParseFeatureEINFUEG(std::string_view line, int16_t reliefVectorLayer);
std::string FormatFeatureEINFUEG(const TFeatureEINFUEG& p);
// The default layer follows Params.ReliefVectorLayer.
TFeatureEINFUEG ReadFeatureEINFUEG(int32_t id);
void WriteFeatureEINFUEG(std::string_view file, const TFeatureEINFUEG& p, bool ownGrid);

// ---- -973 "FLAE3D": 3D surface ------------------------------------------------------------------
struct TFeatureFLAE3D {
    float ZScale = 0.1f;
    float BaseHeight = -0.5f;
    uint8_t Logic = 0;
    float HeightFactor = 6;               // the wall height, or the factor of the relief patch
    float TurnAngle = 10, TiltAngle = 35; // degrees
    int16_t Form = 0, LayFlat = 0;        // read as bytes
    bool operator==(const TFeatureFLAE3D&) const = default;
};
TFeatureFLAE3D ParseFeatureFLAE3D(std::string_view line);
std::string FormatFeatureFLAE3D(const TFeatureFLAE3D& p);
TFeatureFLAE3D ReadFeatureFLAE3D(int32_t id);
void WriteFeatureFLAE3D(std::string_view file, const TFeatureFLAE3D& p, bool ownGrid);

// ---- -972 "POLYRA": poly radius -----------------------------------------------------------------
struct TFeaturePOLYRA {
    Str255 Profile;
    float BaseHeight = 0;
    uint8_t Logic = 0;
    float ScaleZ = 0;
    bool operator==(const TFeaturePOLYRA&) const = default;
};
TFeaturePOLYRA ParseFeaturePOLYRA(std::string_view line);
std::string FormatFeaturePOLYRA(const TFeaturePOLYRA& p);
TFeaturePOLYRA ReadFeaturePOLYRA(int32_t id);
void WriteFeaturePOLYRA(std::string_view file, const TFeaturePOLYRA& p, bool ownGrid);

// ---- -971 "SURFAR": directional surface (an empty second name is written as "*") ----------------
struct TFeatureSURFAR {
    float Direction = 0;
    float BaseHeight = 0;
    Str255 Profile;
    Str255 Name2;
    uint8_t Logic = 4;
    uint8_t Byte1 = 0, Byte2 = 0;
    bool operator==(const TFeatureSURFAR&) const = default;
};
TFeatureSURFAR ParseFeatureSURFAR(std::string_view line);
std::string FormatFeatureSURFAR(const TFeatureSURFAR& p);
TFeatureSURFAR ReadFeatureSURFAR(int32_t id);
void WriteFeatureSURFAR(std::string_view file, const TFeatureSURFAR& p, bool ownGrid);

// ---- -970 "POLYLA": poly blend ------------------------------------------------------------------
struct TFeaturePOLYLA {
    float BaseHeight = 0;
    uint8_t Logic = 4;
    int16_t Byte1 = 0; // read as a byte
    uint8_t Byte2 = 2; // 0 reads as 1
    uint8_t Byte3 = 0, Byte4 = 1;
    bool operator==(const TFeaturePOLYLA&) const = default;
};
TFeaturePOLYLA ParseFeaturePOLYLA(std::string_view line);
std::string FormatFeaturePOLYLA(const TFeaturePOLYLA& p);
TFeaturePOLYLA ReadFeaturePOLYLA(int32_t id);
void WriteFeaturePOLYLA(std::string_view file, const TFeaturePOLYLA& p, bool ownGrid);

// ---- -969 "KORDEL": cord ------------------------------------------------------------------------
struct TFeatureKORDEL {
    Str255 Profile;
    float CrossCourse = 30, CrossSpacing = -25, CrossAngle = 0;
    float BaseHeight = 0;
    uint8_t Logic = 4;
    bool operator==(const TFeatureKORDEL&) const = default;
};
TFeatureKORDEL ParseFeatureKORDEL(std::string_view line);
std::string FormatFeatureKORDEL(const TFeatureKORDEL& p);
TFeatureKORDEL ReadFeatureKORDEL(int32_t id);
void WriteFeatureKORDEL(std::string_view file, const TFeatureKORDEL& p, bool ownGrid);

// ---- -968 "BALLFL": domed surface ---------------------------------------------------------------
struct TFeatureBALLFL {
    float Height = 1;
    uint8_t Transition = 2, Reserved = 1;
    float Width = 1; // of the edge fade
    float BaseHeight = 0;
    float CentreX = 0, CentreY = 0, RadiusX = 0, RadiusY = 0;
    uint8_t Logic = 4;
    bool operator==(const TFeatureBALLFL&) const = default;
};
TFeatureBALLFL ParseFeatureBALLFL(std::string_view line);
std::string FormatFeatureBALLFL(const TFeatureBALLFL& p);
TFeatureBALLFL ReadFeatureBALLFL(int32_t id);
void WriteFeatureBALLFL(std::string_view file, const TFeatureBALLFL& p, bool ownGrid);

// ---- -967 "LINE3D": 3D line (an empty profile name is written as "leer") ------------------------
struct TFeatureLINE3D {
    Str255 Profile;
    float StartHeight = 1, EndHeight = 1;
    uint8_t RoundEnds = 1; // 1 rounded ends, other values smooth ends
    uint8_t Logic = 4;
    int16_t Int1 = 1; // a rounded number; none gives 1
    bool operator==(const TFeatureLINE3D&) const = default;
};
TFeatureLINE3D ParseFeatureLINE3D(std::string_view line);
std::string FormatFeatureLINE3D(const TFeatureLINE3D& p);
TFeatureLINE3D ReadFeatureLINE3D(int32_t id);
void WriteFeatureLINE3D(std::string_view file, const TFeatureLINE3D& p, bool ownGrid);

// ---- -966 "RKETTE": chain -----------------------------------------------------------------------
struct TFeatureRKETTE {
    float Radius = 3, Stretch = 2, Strength = 0.5f, Middle = 0.5f;
    int16_t Link = 2, Balancing = 1;
    float BaseHeight = 0;
    uint8_t Logic = 1;
    int16_t ChainType = 3;
    bool operator==(const TFeatureRKETTE&) const = default;
};
TFeatureRKETTE ParseFeatureRKETTE(std::string_view line);
std::string FormatFeatureRKETTE(const TFeatureRKETTE& p);
TFeatureRKETTE ReadFeatureRKETTE(int32_t id);
void WriteFeatureRKETTE(std::string_view file, const TFeatureRKETTE& p, bool ownGrid);

// ---- -965 "MUSTFL": pattern in contour ----------------------------------------------------------
struct TFeatureMUSTFL {
    int16_t Int1 = 0;
    float SpacingX = 10, SpacingY = 10;
    float Number1 = 1, Number2 = 1;
    int16_t Int2 = 0;
    float Angle = 0; // degrees
    float Number3 = 1, Number4 = 1, Number5 = 1;
    Str255 FileName; // resolved in the project folder by the generator
    float BaseHeight = 0;
    int16_t Logic = 1; // the combine mode is its low byte
    int16_t Int3 = 0;
    float Number6 = 0, Number7 = 0;
    int16_t Int4 = 0;
    bool operator==(const TFeatureMUSTFL&) const = default;
};
TFeatureMUSTFL ParseFeatureMUSTFL(std::string_view line);
std::string FormatFeatureMUSTFL(const TFeatureMUSTFL& p);
TFeatureMUSTFL ReadFeatureMUSTFL(int32_t id);
void WriteFeatureMUSTFL(std::string_view file, const TFeatureMUSTFL& p, bool ownGrid);

// ---- -964 "RWEAVE": weave -----------------------------------------------------------------------
struct TFeatureRWEAVE {
    Str255 Profile;
    int16_t Int1 = 2, Int2 = 5, Int3 = 1;
    TVectorRecord Point{}; // op 10 and Z 0 when read from a line
    float CrossHeight = 1.7f, CrossWidth = 20, CrossInner = 1, RunOutLength = 15;
    int16_t Int4 = 5, Int5 = 3;
    float BaseHeight = 0;
    uint8_t Logic = 1;
    bool operator==(const TFeatureRWEAVE& o) const {
        return Profile == o.Profile && Int1 == o.Int1 && Int2 == o.Int2 && Int3 == o.Int3 &&
               SameParamPoint(Point, o.Point) && CrossHeight == o.CrossHeight &&
               CrossWidth == o.CrossWidth && CrossInner == o.CrossInner &&
               RunOutLength == o.RunOutLength && Int4 == o.Int4 && Int5 == o.Int5 &&
               BaseHeight == o.BaseHeight && Logic == o.Logic;
    }
};
TFeatureRWEAVE ParseFeatureRWEAVE(std::string_view line);
std::string FormatFeatureRWEAVE(const TFeatureRWEAVE& p);
TFeatureRWEAVE ReadFeatureRWEAVE(int32_t id);
void WriteFeatureRWEAVE(std::string_view file, const TFeatureRWEAVE& p, bool ownGrid);

// ---- -963 "RSCHNE": spiral ----------------------------------------------------------------------
struct TFeatureRSCHNE {
    Str255 Profile;
    TVectorRecord Centre{}; // op 10 and Z 0 when read from a line
    float Number1 = 10, Number2 = 0, Number3 = 1, Number4 = 0, Number5 = 2, Number6 = 0.1f,
          Number7 = 4;
    char Letter = 'N'; // "N", "J", "E" or "K"
    float BaseHeight = 0;
    uint8_t Logic = 1;
    bool operator==(const TFeatureRSCHNE& o) const {
        return Profile == o.Profile && SameParamPoint(Centre, o.Centre) && Number1 == o.Number1 &&
               Number2 == o.Number2 && Number3 == o.Number3 && Number4 == o.Number4 &&
               Number5 == o.Number5 && Number6 == o.Number6 && Number7 == o.Number7 &&
               Letter == o.Letter && BaseHeight == o.BaseHeight && Logic == o.Logic;
    }
};
TFeatureRSCHNE ParseFeatureRSCHNE(std::string_view line);
std::string FormatFeatureRSCHNE(const TFeatureRSCHNE& p);
TFeatureRSCHNE ReadFeatureRSCHNE(int32_t id);
void WriteFeatureRSCHNE(std::string_view file, const TFeatureRSCHNE& p, bool ownGrid);

// ---- -962 "HAMMER": hammer effect ---------------------------------------------------------------
struct TFeatureHAMMER {
    float Level = 1;
    float Number1 = 0;
    float BaseHeight = 0;
    float RadiusX = 10, RadiusY = 10;
    float VariationX = 1, VariationY = 1;
    int16_t Int1 = 0;
    float SpacingX = 9, SpacingY = 9;
    uint8_t Logic = 4;  // the low byte of an integer
    uint8_t Random = 5; // the low byte of an integer
    int16_t Int2 = 0;
    bool operator==(const TFeatureHAMMER&) const = default;
};
TFeatureHAMMER ParseFeatureHAMMER(std::string_view line);
std::string FormatFeatureHAMMER(const TFeatureHAMMER& p);
TFeatureHAMMER ReadFeatureHAMMER(int32_t id);
void WriteFeatureHAMMER(std::string_view file, const TFeatureHAMMER& p, bool ownGrid);

// ---- -961 "RWEAS1": weave along one line --------------------------------------------------------
struct TFeatureRWEAS1 {
    Str255 Profile;
    float CrossInner = 5;
    float TransitionStart = 0.5f, HeightStart = 1;
    float TransitionMiddle = 0.5f, HeightMiddle = 2;
    float TransitionEnd = 0.5f, HeightEnd = 1;
    float BaseHeight = 0;
    uint8_t Logic = 1;
    bool operator==(const TFeatureRWEAS1&) const = default;
};
TFeatureRWEAS1 ParseFeatureRWEAS1(std::string_view line);
std::string FormatFeatureRWEAS1(const TFeatureRWEAS1& p);
TFeatureRWEAS1 ReadFeatureRWEAS1(int32_t id);
void WriteFeatureRWEAS1(std::string_view file, const TFeatureRWEAS1& p, bool ownGrid);

// ---- -960 "MUSTLI": pattern along a line --------------------------------------------------------
struct TFeatureMUSTLI {
    int16_t Int1 = 1;
    Str255 FileName; // resolved in the project folder by the generator
    float Number1 = 10;
    int16_t Balancing = 1;
    float Number2 = 1, Number3 = 1, Number4 = 1;
    int16_t Int2 = 0;
    float Number5 = 1;
    char Rotate = 'N'; // "J" rotates along the line
    float BaseHeight = 0;
    int16_t Logic = 1; // the combine mode is its low byte
    bool operator==(const TFeatureMUSTLI&) const = default;
};
TFeatureMUSTLI ParseFeatureMUSTLI(std::string_view line);
std::string FormatFeatureMUSTLI(const TFeatureMUSTLI& p);
TFeatureMUSTLI ReadFeatureMUSTLI(int32_t id);
void WriteFeatureMUSTLI(std::string_view file, const TFeatureMUSTLI& p, bool ownGrid);

// ---- -959 "LEITKU": guide-curve surface ---------------------------------------------------------
struct TFeatureLEITKU {
    int16_t Int1 = 0;
    float ScaleZ = 0;
    float BaseHeight = 0;
    int16_t Int2 = 1;
    uint8_t Logic = 1;
    Str255 FileName; // resolved in the project folder by the generator
    bool operator==(const TFeatureLEITKU&) const = default;
};
TFeatureLEITKU ParseFeatureLEITKU(std::string_view line);
std::string FormatFeatureLEITKU(const TFeatureLEITKU& p);
TFeatureLEITKU ReadFeatureLEITKU(int32_t id);
void WriteFeatureLEITKU(std::string_view file, const TFeatureLEITKU& p, bool ownGrid);

// ---- -958 "SCULPT": sculpt ----------------------------------------------------------------------
struct TFeatureSCULPT {
    int16_t Int1 = 0;
    Str255 Name;
    float Number1 = 1;
    int16_t Int2 = 0;
    float RadiusX = 5, RadiusY = 3;
    float Number2 = 1, Number3 = 0;
    float Angle = 0;
    int16_t Int3 = 1, Int4 = 1;
    float PositionX = 0, PositionY = 0;
    float LowerLimit = 0;
    int16_t Logic = 1; // the combine mode is its low byte
    bool operator==(const TFeatureSCULPT&) const = default;
};
TFeatureSCULPT ParseFeatureSCULPT(std::string_view line);
std::string FormatFeatureSCULPT(const TFeatureSCULPT& p);
TFeatureSCULPT ReadFeatureSCULPT(int32_t id);
void WriteFeatureSCULPT(std::string_view file, const TFeatureSCULPT& p, bool ownGrid);

// ---- -957 "DREHBA": twisted band ----------------------------------------------------------------
struct TFeatureDREHBA {
    int16_t Int1 = 0;
    float Number1 = 1, Number2 = 1;
    float Angle = 18; // degrees
    float Resolution = 1;
    float BaseHeight = 0;
    uint8_t Logic = 4; // the low byte of an integer
    float TargetHeight = 0;
    bool operator==(const TFeatureDREHBA&) const = default;
};
TFeatureDREHBA ParseFeatureDREHBA(std::string_view line);
std::string FormatFeatureDREHBA(const TFeatureDREHBA& p);
TFeatureDREHBA ReadFeatureDREHBA(int32_t id);
void WriteFeatureDREHBA(std::string_view file, const TFeatureDREHBA& p, bool ownGrid);

} // namespace vumo
