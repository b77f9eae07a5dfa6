#include "vectordata/ReliefObjectParams.h"

#include "platform/FileUtils.h"
#include "platform/HFields.h"
#include "platform/Rounding.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureStore.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace vumo {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Takes the fields of one line in order, each by its kind. Without a line every field is its
// default; with one, a field that is not there gets its kind's fallback.
class TFieldTaker {
  public:
    TFieldTaker(std::string_view line, std::string_view key) : r_(FeatureLineRest(line, key)) {}
    bool Present() const { return r_.Present; }
    // Something other than blanks is left (the optional last field of "STRECK").
    bool AnythingLeft() const {
        return r_.Rest.view().find_first_not_of(' ') != std::string_view::npos;
    }

    float Number(float def) { return r_.Present ? TakeNumber(r_.Rest, 0) : def; }
    // A number whose fallback is its default.
    float NumberOr(float def) { return r_.Present ? TakeNumber(r_.Rest, def) : def; }
    uint8_t Byte(uint8_t def) { return r_.Present ? TakeByte(r_.Rest) : def; }
    // A byte of 0 .. max; a number outside it, or none, gives `out`.
    uint8_t ByteIn(int max, uint8_t out, uint8_t def) {
        if (!r_.Present) return def;
        const double v = RoundHalfEven(TakeNumber(r_.Rest, out));
        return v >= 0 && v <= max ? static_cast<uint8_t>(v) : out;
    }
    int16_t Int16(int16_t def) { return r_.Present ? TakeInt16(r_.Rest) : def; }
    // A rounded number kept to its low 16 bits (no range check), 0 when it is no number.
    int16_t Low16() {
        const double v = RoundHalfEven(TakeNumber(r_.Rest, 0));
        if (!std::isfinite(v) || std::fabs(v) >= 9.0e18) return 0;
        return Wrap16(static_cast<int64_t>(v));
    }
    Str255 Text(std::string_view def) { return r_.Present ? TakeText(r_.Rest) : Str255(def); }
    char Letter(char def) { return r_.Present ? TakeLetter(r_.Rest) : def; }
    // X, Y, Z: op 10 from a line, all 0 (op 0) without one.
    TVectorRecord Point3() {
        TVectorRecord p{};
        if (!r_.Present) return p;
        p.Op = OpLine;
        p.X = TakeNumber(r_.Rest, 0);
        p.Y = TakeNumber(r_.Rest, 0);
        p.Z = TakeNumber(r_.Rest, 0);
        return p;
    }
    TH2RRecord Point2(uint8_t op) {
        TH2RRecord p{};
        if (!r_.Present) return p;
        p.Op = op;
        p.X = TakeNumber(r_.Rest, 0);
        p.Y = TakeNumber(r_.Rest, 0);
        return p;
    }

  private:
    TFeatureLineRest r_;
};

// Builds the values text: fields in line order, one blank between.
class TFieldWriter {
  public:
    TFieldWriter& Number(double x) { return Put(FormatFloat(0, 3, static_cast<float>(x)).view()); }
    TFieldWriter& Int(int32_t v) { return Put(std::to_string(v)); }
    // Texts go in double quotes; a quote inside would end the field early and shift every later
    // field of the line, so it is left out.
    TFieldWriter& Text(std::string_view t) {
        std::string clean;
        for (char c : t)
            if (c != '"') clean += c;
        return Put(QuoteText(clean).view());
    }
    // "leer" stands for an empty name in the lines that need a word there.
    TFieldWriter& TextOrLeer(std::string_view t) { return Text(t.empty() ? "leer" : t); }
    TFieldWriter& Letter(char c) {
        const bool bare = c > ' ' && c != '"' && static_cast<unsigned char>(c) < 0x7F;
        return Put(std::string(1, bare ? c : 'a'));
    }
    TFieldWriter& Point3(const TVectorRecord& p) { return Number(p.X).Number(p.Y).Number(p.Z); }
    TFieldWriter& Point2(const TH2RRecord& p) { return Number(p.X).Number(p.Y); }
    std::string Done() { return std::move(s_); }

  private:
    TFieldWriter& Put(std::string_view t) {
        if (!s_.empty()) s_ += ' ';
        s_ += t;
        return *this;
    }
    std::string s_;
};

Str255 SectionLine(int32_t id) {
    Str255 line;
    if (id > 0) ReadFeatureSection(id, line);
    return line;
}

void Stamp(std::string_view file, std::string_view key, const std::string& values, bool ownGrid) {
    WriteFeatureLines(file, key, values, ownGrid);
    if (ownGrid) return;
    // A grid left by another object, a cancelled preview or an earlier run must not become the
    // cache of these objects; their old caches no longer fit the new line either.
    std::vector<TVectorRecord> recs;
    LoadRecords(file, recs);
    for (const TVectorRecord& r : recs) {
        const int32_t id = r.Op == OpMove ? DecodeFeatureId(r.Z) : -1;
        if (id > 0) DeleteFileIfExists(MakeFeatureReliefName(id).view());
    }
}

// The other spelling of a key with an umlaut: Windows code page bytes for the DOS ones.
std::string OtherSpelling(std::string_view key) {
    std::string k(key);
    for (char& c : k) {
        if (c == '\x8E')
            c = '\xC4';
        else if (c == '\x9A')
            c = '\xDC';
    }
    return k;
}

float ScaleFactor(float v) {
    if (v == 0) return 1;
    if (v < 0.01f) return 0.01f;
    if (v > 100) return 100;
    return v;
}

} // namespace

TFeatureLineRest FeatureLineRest(std::string_view line, std::string_view key) {
    TFeatureLineRest r;
    std::string_view k = key;
    const std::string other = OtherSpelling(key);
    if (line.substr(0, key.size()) != key && line.substr(0, other.size()) == other) k = other;
    r.Rest = GetFeatureParams(line, k);
    r.Present = !r.Rest.Empty();
    return r;
}

// ---- "SCHRÄG" -----------------------------------------------------------------------------------

TFeatureSCHRAEG ParseFeatureSCHRAEG(std::string_view line, char callerRule) {
    TFieldTaker t(line, kKeySCHRAEG);
    TFeatureSCHRAEG p;
    p.P1 = t.Point3();
    p.P2 = t.Point3();
    p.P3 = t.Point3();
    p.Logic = t.Byte(4);
    const char rule = t.Letter(callerRule);
    p.PointRule = !t.Present() ? callerRule : rule == 'r' ? 'r' : 'a';
    p.P4 = t.Point3();
    return p;
}
std::string FormatFeatureSCHRAEG(const TFeatureSCHRAEG& p) {
    return TFieldWriter()
        .Point3(p.P1)
        .Point3(p.P2)
        .Point3(p.P3)
        .Int(p.Logic)
        .Letter(p.PointRule)
        .Point3(p.P4)
        .Done();
}
TFeatureSCHRAEG ReadFeatureSCHRAEG(int32_t id, char callerRule) {
    return ParseFeatureSCHRAEG(SectionLine(id).view(), callerRule);
}
void WriteFeatureSCHRAEG(std::string_view file, const TFeatureSCHRAEG& p, bool ownGrid) {
    Stamp(file, kKeySCHRAEG, FormatFeatureSCHRAEG(p), ownGrid);
}

// ---- "SPIEGF" -----------------------------------------------------------------------------------

TFeatureSPIEGF ParseFeatureSPIEGF(std::string_view line) {
    TFieldTaker t(line, "SPIEGF");
    TFeatureSPIEGF p;
    p.Profile = t.Text("");
    p.Logic = t.Byte(4);
    p.GapStep = t.Byte(2);
    p.BaseHeight = t.Number(0);
    p.SmoothingPasses = t.Byte(0);
    p.Method = t.Byte(1);
    p.ScaleZ = ScaleFactor(t.Number(1));
    p.ScaleX = ScaleFactor(t.Number(1));
    p.SurroundFrame = t.Byte(0);
    return p;
}
std::string FormatFeatureSPIEGF(const TFeatureSPIEGF& p) {
    return TFieldWriter()
        .Text(p.Profile.view())
        .Int(p.Logic)
        .Int(p.GapStep)
        .Number(p.BaseHeight)
        .Int(p.SmoothingPasses)
        .Int(p.Method)
        .Number(p.ScaleZ)
        .Number(p.ScaleX)
        .Int(p.SurroundFrame)
        .Done();
}
TFeatureSPIEGF ReadFeatureSPIEGF(int32_t id) {
    return ParseFeatureSPIEGF(SectionLine(id).view());
}
void WriteFeatureSPIEGF(std::string_view file, const TFeatureSPIEGF& p, bool ownGrid) {
    Stamp(file, "SPIEGF", FormatFeatureSPIEGF(p), ownGrid);
}

// ---- "RANDFL" -----------------------------------------------------------------------------------

TFeatureRANDFL ParseFeatureRANDFL(std::string_view line) {
    TFieldTaker t(line, "RANDFL");
    TFeatureRANDFL p;
    p.Profile = t.Text("");
    p.PlaneHeight = t.Number(0);
    p.Edge = t.ByteIn(254, 4, 1);
    p.Logic = t.ByteIn(254, 4, 4);
    p.AroundContour = t.Byte(0);
    return p;
}
std::string FormatFeatureRANDFL(const TFeatureRANDFL& p) {
    return TFieldWriter()
        .Text(p.Profile.view())
        .Number(p.PlaneHeight)
        .Int(p.Edge)
        .Int(p.Logic)
        .Int(p.AroundContour)
        .Done();
}
TFeatureRANDFL ReadFeatureRANDFL(int32_t id) {
    return ParseFeatureRANDFL(SectionLine(id).view());
}
void WriteFeatureRANDFL(std::string_view file, const TFeatureRANDFL& p, bool ownGrid) {
    Stamp(file, "RANDFL", FormatFeatureRANDFL(p), ownGrid);
}

// ---- "STRECK" -----------------------------------------------------------------------------------

TFeatureSTRECK ParseFeatureSTRECK(std::string_view line) {
    TFieldTaker t(line, "STRECK");
    TFeatureSTRECK p;
    p.Profile = t.Text("");
    p.RoundEnds = t.ByteIn(254, 4, 1);
    p.Logic = t.ByteIn(254, 4, 4);
    p.BaseHeight = t.Number(0);
    p.Side = t.Present() && t.AnythingLeft() ? t.Low16() : int16_t(0);
    return p;
}
std::string FormatFeatureSTRECK(const TFeatureSTRECK& p) {
    return TFieldWriter()
        .Text(p.Profile.view())
        .Int(p.RoundEnds)
        .Int(p.Logic)
        .Number(p.BaseHeight)
        .Int(p.Side)
        .Done();
}
TFeatureSTRECK ReadFeatureSTRECK(int32_t id) {
    return ParseFeatureSTRECK(SectionLine(id).view());
}
void WriteFeatureSTRECK(std::string_view file, const TFeatureSTRECK& p, bool ownGrid) {
    Stamp(file, "STRECK", FormatFeatureSTRECK(p), ownGrid);
}

// ---- "LINIEA" -----------------------------------------------------------------------------------

TFeatureLINIEA ParseFeatureLINIEA(std::string_view line) {
    TFieldTaker t(line, "LINIEA");
    TFeatureLINIEA p;
    p.Logic = t.Byte(4);
    p.P1 = t.Point2(OpLine);
    p.P2 = t.Point2(0);
    p.Level = t.Number(1);
    p.CurveKind = t.Byte(0);
    p.Steps = t.Byte(1);
    if (p.Steps == 0) p.Steps = 1;
    return p;
}
std::string FormatFeatureLINIEA(const TFeatureLINIEA& p) {
    return TFieldWriter()
        .Int(p.Logic)
        .Point2(p.P1)
        .Point2(p.P2)
        .Number(p.Level)
        .Int(p.CurveKind)
        .Int(p.Steps)
        .Done();
}
TFeatureLINIEA ReadFeatureLINIEA(int32_t id) {
    return ParseFeatureLINIEA(SectionLine(id).view());
}
void WriteFeatureLINIEA(std::string_view file, const TFeatureLINIEA& p, bool ownGrid) {
    Stamp(file, "LINIEA", FormatFeatureLINIEA(p), ownGrid);
}

// ---- "RELIEF" -----------------------------------------------------------------------------------

TFeatureRELIEF ParseFeatureRELIEF(std::string_view line) {
    TFieldTaker t(line, "RELIEF");
    TFeatureRELIEF p;
    p.FileName = t.Text("");
    p.Position = t.Point3();
    if (t.Present()) p.Scale = t.Point3();
    p.Angle = static_cast<float>(t.Number(0) / kDegreesPerRadian);
    p.Logic = t.ByteIn(254, 4, 4);
    p.Mirror = t.ByteIn(7, 0, 0);
    return p;
}
std::string FormatFeatureRELIEF(const TFeatureRELIEF& p) {
    return TFieldWriter()
        .Text(p.FileName.view())
        .Point3(p.Position)
        .Point3(p.Scale)
        .Number(p.Angle * kDegreesPerRadian)
        .Int(p.Logic)
        .Int(p.Mirror)
        .Done();
}
TFeatureRELIEF ReadFeatureRELIEF(int32_t id) {
    return ParseFeatureRELIEF(SectionLine(id).view());
}
void WriteFeatureRELIEF(std::string_view file, const TFeatureRELIEF& p, bool ownGrid) {
    Stamp(file, "RELIEF", FormatFeatureRELIEF(p), ownGrid);
}

// ---- "ELLIPS" -----------------------------------------------------------------------------------

TFeatureELLIPS ParseFeatureELLIPS(std::string_view line) {
    TFieldTaker t(line, "ELLIPS");
    TFeatureELLIPS p;
    p.Depth = t.Number(0);
    p.RadiusX = t.Number(0);
    p.RadiusY = t.Number(0);
    p.Logic = t.ByteIn(254, 4, 4);
    return p;
}
std::string FormatFeatureELLIPS(const TFeatureELLIPS& p) {
    return TFieldWriter().Number(p.Depth).Number(p.RadiusX).Number(p.RadiusY).Int(p.Logic).Done();
}
TFeatureELLIPS ReadFeatureELLIPS(int32_t id) {
    return ParseFeatureELLIPS(SectionLine(id).view());
}
void WriteFeatureELLIPS(std::string_view file, const TFeatureELLIPS& p, bool ownGrid) {
    Stamp(file, "ELLIPS", FormatFeatureELLIPS(p), ownGrid);
}

// ---- "VERLAU" -----------------------------------------------------------------------------------

TFeatureVERLAU ParseFeatureVERLAU(std::string_view line) {
    TFieldTaker t(line, "VERLAU");
    TFeatureVERLAU p;
    p.ReferenceHeight = t.Number(0);
    p.ContourHeight = t.Number(0);
    p.Logic = t.ByteIn(254, 4, 4);
    return p;
}
std::string FormatFeatureVERLAU(const TFeatureVERLAU& p) {
    return TFieldWriter().Number(p.ReferenceHeight).Number(p.ContourHeight).Int(p.Logic).Done();
}
TFeatureVERLAU ReadFeatureVERLAU(int32_t id) {
    return ParseFeatureVERLAU(SectionLine(id).view());
}
void WriteFeatureVERLAU(std::string_view file, const TFeatureVERLAU& p, bool ownGrid) {
    Stamp(file, "VERLAU", FormatFeatureVERLAU(p), ownGrid);
}

// ---- "KOZYLI" -----------------------------------------------------------------------------------

TFeatureKOZYLI ParseFeatureKOZYLI(std::string_view line) {
    TFieldTaker t(line, "KOZYLI");
    TFeatureKOZYLI p;
    p.Profile = t.Text("");
    p.BaseHeight = t.Number(0);
    p.P1 = t.Point2(0);
    p.P2 = t.Point2(0);
    p.Logic = t.ByteIn(255, 4, 4);
    return p;
}
std::string FormatFeatureKOZYLI(const TFeatureKOZYLI& p) {
    return TFieldWriter()
        .Text(p.Profile.view())
        .Number(p.BaseHeight)
        .Point2(p.P1)
        .Point2(p.P2)
        .Int(p.Logic)
        .Done();
}
TFeatureKOZYLI ReadFeatureKOZYLI(int32_t id) {
    return ParseFeatureKOZYLI(SectionLine(id).view());
}
void WriteFeatureKOZYLI(std::string_view file, const TFeatureKOZYLI& p, bool ownGrid) {
    Stamp(file, "KOZYLI", FormatFeatureKOZYLI(p), ownGrid);
}

// ---- "LINVER" -----------------------------------------------------------------------------------

TFeatureLINVER ParseFeatureLINVER(std::string_view line) {
    TFieldTaker t(line, "LINVER");
    TFeatureLINVER p;
    p.Profile1 = t.Text("");
    p.Profile2 = t.Text("");
    p.BaseHeight = t.Number(0);
    p.Logic = t.ByteIn(255, 4, 4);
    return p;
}
std::string FormatFeatureLINVER(const TFeatureLINVER& p) {
    return TFieldWriter()
        .Text(p.Profile1.view())
        .Text(p.Profile2.view())
        .Number(p.BaseHeight)
        .Int(p.Logic)
        .Done();
}
TFeatureLINVER ReadFeatureLINVER(int32_t id) {
    return ParseFeatureLINVER(SectionLine(id).view());
}
void WriteFeatureLINVER(std::string_view file, const TFeatureLINVER& p, bool ownGrid) {
    Stamp(file, "LINVER", FormatFeatureLINVER(p), ownGrid);
}

// ---- "SURFA2" -----------------------------------------------------------------------------------

TFeatureSURFA2 ParseFeatureSURFA2(std::string_view line) {
    TFieldTaker t(line, "SURFA2");
    TFeatureSURFA2 p;
    p.MirrorRadius = t.Number(1);
    p.MirrorSurface = t.Number(0.1f);
    p.PositionX = t.Number(0);
    p.PositionY = t.Number(0);
    p.ScaleX = t.Number(1);
    p.ScaleY = t.Number(1);
    p.BaseHeight = t.Number(0);
    p.Shape = t.ByteIn(255, 0, 2);
    p.Direction = t.ByteIn(255, 0, 0);
    p.Logic = t.ByteIn(255, 4, 4);
    return p;
}
std::string FormatFeatureSURFA2(const TFeatureSURFA2& p) {
    return TFieldWriter()
        .Number(p.MirrorRadius)
        .Number(p.MirrorSurface)
        .Number(p.PositionX)
        .Number(p.PositionY)
        .Number(p.ScaleX)
        .Number(p.ScaleY)
        .Number(p.BaseHeight)
        .Int(p.Shape)
        .Int(p.Direction)
        .Int(p.Logic)
        .Done();
}
TFeatureSURFA2 ReadFeatureSURFA2(int32_t id) {
    return ParseFeatureSURFA2(SectionLine(id).view());
}
void WriteFeatureSURFA2(std::string_view file, const TFeatureSURFA2& p, bool ownGrid) {
    Stamp(file, "SURFA2", FormatFeatureSURFA2(p), ownGrid);
}

// ---- "GITTER" -----------------------------------------------------------------------------------

TFeatureGITTER ParseFeatureGITTER(std::string_view line) {
    TFieldTaker t(line, "GITTER");
    TFeatureGITTER p;
    p.Profile = t.Text("#Rad003.000");
    p.Value1 = t.Number(5);
    p.Value2 = t.Number(0);
    p.Value3 = t.Number(2);
    p.Value4 = t.Number(2);
    p.Option = t.ByteIn(255, 0, 0);
    p.BaseHeight = t.Number(2);
    p.RoundEnds = t.ByteIn(255, 0, 0);
    p.Logic = t.ByteIn(255, 4, 4);
    return p;
}
std::string FormatFeatureGITTER(const TFeatureGITTER& p) {
    return TFieldWriter()
        .TextOrLeer(p.Profile.view())
        .Number(p.Value1)
        .Number(p.Value2)
        .Number(p.Value3)
        .Number(p.Value4)
        .Int(p.Option)
        .Number(p.BaseHeight)
        .Int(p.RoundEnds)
        .Int(p.Logic)
        .Done();
}
TFeatureGITTER ReadFeatureGITTER(int32_t id) {
    return ParseFeatureGITTER(SectionLine(id).view());
}
void WriteFeatureGITTER(std::string_view file, const TFeatureGITTER& p, bool ownGrid) {
    Stamp(file, "GITTER", FormatFeatureGITTER(p), ownGrid);
}

// ---- "LINGRA" -----------------------------------------------------------------------------------

TFeatureLINGRA ParseFeatureLINGRA(std::string_view line) {
    TFieldTaker t(line, "LINGRA");
    TFeatureLINGRA p;
    p.Profile = t.Text("");
    p.RoundEnds = t.Byte(1);
    p.Logic = t.Byte(4);
    p.BaseHeight = t.Number(0);
    p.Option = t.Byte(3);
    return p;
}
std::string FormatFeatureLINGRA(const TFeatureLINGRA& p) {
    return TFieldWriter()
        .Text(p.Profile.view())
        .Int(p.RoundEnds)
        .Int(p.Logic)
        .Number(p.BaseHeight)
        .Int(p.Option)
        .Done();
}
TFeatureLINGRA ReadFeatureLINGRA(int32_t id) {
    return ParseFeatureLINGRA(SectionLine(id).view());
}
void WriteFeatureLINGRA(std::string_view file, const TFeatureLINGRA& p, bool ownGrid) {
    Stamp(file, "LINGRA", FormatFeatureLINGRA(p), ownGrid);
}

// ---- "SURFA3" -----------------------------------------------------------------------------------

TFeatureSURFA3 ParseFeatureSURFA3(std::string_view line) {
    TFieldTaker t(line, "SURFA3");
    TFeatureSURFA3 p;
    p.MirrorRadius = t.Number(1);
    p.MirrorSurface = t.Number(0);
    p.Reserved = t.Number(0);
    p.BaseHeight = t.Number(0);
    p.TransitionType = t.Byte(2);
    p.MeasuringRule = t.Byte(2);
    p.Logic = t.Byte(4);
    p.Name = t.Text("");
    p.ColumnStep = t.Byte(1);
    if (p.ColumnStep == 0) p.ColumnStep = 1;
    return p;
}
std::string FormatFeatureSURFA3(const TFeatureSURFA3& p) {
    return TFieldWriter()
        .Number(p.MirrorRadius)
        .Number(p.MirrorSurface)
        .Number(p.Reserved)
        .Number(p.BaseHeight)
        .Int(p.TransitionType)
        .Int(p.MeasuringRule)
        .Int(p.Logic)
        .Text(p.Name.view())
        .Int(p.ColumnStep)
        .Done();
}
TFeatureSURFA3 ReadFeatureSURFA3(int32_t id) {
    return ParseFeatureSURFA3(SectionLine(id).view());
}
void WriteFeatureSURFA3(std::string_view file, const TFeatureSURFA3& p, bool ownGrid) {
    Stamp(file, "SURFA3", FormatFeatureSURFA3(p), ownGrid);
}

// ---- "RMAUER" -----------------------------------------------------------------------------------

TFeatureRMAUER ParseFeatureRMAUER(std::string_view line) {
    TFieldTaker t(line, "RMAUER");
    TFeatureRMAUER p;
    p.Profile = t.Text("#Rad004.000");
    p.Value1 = t.Number(5);
    p.Value2 = t.Number(2);
    p.Value3 = t.Number(0);
    p.BaseHeight = t.Number(0);
    p.RoundEnds = t.Byte(0);
    p.Logic = t.Byte(4);
    return p;
}
std::string FormatFeatureRMAUER(const TFeatureRMAUER& p) {
    return TFieldWriter()
        .TextOrLeer(p.Profile.view())
        .Number(p.Value1)
        .Number(p.Value2)
        .Number(p.Value3)
        .Number(p.BaseHeight)
        .Int(p.RoundEnds)
        .Int(p.Logic)
        .Done();
}
TFeatureRMAUER ReadFeatureRMAUER(int32_t id) {
    return ParseFeatureRMAUER(SectionLine(id).view());
}
void WriteFeatureRMAUER(std::string_view file, const TFeatureRMAUER& p, bool ownGrid) {
    Stamp(file, "RMAUER", FormatFeatureRMAUER(p), ownGrid);
}

// ---- "SURFAS" -----------------------------------------------------------------------------------

TFeatureSURFAS ParseFeatureSURFAS(std::string_view line) {
    TFieldTaker t(line, "SURFAS");
    TFeatureSURFAS p;
    p.BaseHeight = t.Number(0);
    p.NetColumns = t.Int16(1);
    p.NetRows = t.Int16(1);
    p.Interpolation = t.Byte(1);
    p.Logic = t.Byte(4);
    return p;
}
std::string FormatFeatureSURFAS(const TFeatureSURFAS& p) {
    return TFieldWriter()
        .Number(p.BaseHeight)
        .Int(p.NetColumns)
        .Int(p.NetRows)
        .Int(p.Interpolation)
        .Int(p.Logic)
        .Done();
}
TFeatureSURFAS ReadFeatureSURFAS(int32_t id) {
    return ParseFeatureSURFAS(SectionLine(id).view());
}
void WriteFeatureSURFAS(std::string_view file, const TFeatureSURFAS& p, bool ownGrid) {
    Stamp(file, "SURFAS", FormatFeatureSURFAS(p), ownGrid);
}

// ---- "SAND__" -----------------------------------------------------------------------------------

TFeatureSAND__ ParseFeatureSAND__(std::string_view line) {
    TFieldTaker t(line, "SAND__");
    TFeatureSAND__ p;
    p.BaseHeight = t.Number(0);
    p.ScatterHeight = t.Number(0.2f);
    p.ScatterDensity = t.Number(3);
    p.Logic = t.Byte(4);
    return p;
}
std::string FormatFeatureSAND__(const TFeatureSAND__& p) {
    return TFieldWriter()
        .Number(p.BaseHeight)
        .Number(p.ScatterHeight)
        .Number(p.ScatterDensity)
        .Int(p.Logic)
        .Done();
}
TFeatureSAND__ ReadFeatureSAND__(int32_t id) {
    return ParseFeatureSAND__(SectionLine(id).view());
}
void WriteFeatureSAND__(std::string_view file, const TFeatureSAND__& p, bool ownGrid) {
    Stamp(file, "SAND__", FormatFeatureSAND__(p), ownGrid);
}

// ---- "ORNPKT" -----------------------------------------------------------------------------------

TFeatureORNPKT ParseFeatureORNPKT(std::string_view line) {
    TFieldTaker t(line, "ORNPKT");
    TFeatureORNPKT p;
    p.Size = t.Number(2);
    p.Shape = t.Byte(1);
    p.Logic = t.Byte(4);
    p.FileName = t.Text("");
    p.BaseHeight = t.Number(0);
    return p;
}
std::string FormatFeatureORNPKT(const TFeatureORNPKT& p) {
    return TFieldWriter()
        .Number(p.Size)
        .Int(p.Shape)
        .Int(p.Logic)
        .Text(p.FileName.view())
        .Number(p.BaseHeight)
        .Done();
}
TFeatureORNPKT ReadFeatureORNPKT(int32_t id) {
    return ParseFeatureORNPKT(SectionLine(id).view());
}
void WriteFeatureORNPKT(std::string_view file, const TFeatureORNPKT& p, bool ownGrid) {
    Stamp(file, "ORNPKT", FormatFeatureORNPKT(p), ownGrid);
}

// ---- "STREKA" -----------------------------------------------------------------------------------

TFeatureSTREKA ParseFeatureSTREKA(std::string_view line) {
    TFieldTaker t(line, "STREKA");
    TFeatureSTREKA p;
    p.Profile = t.Text("");
    p.Option = t.Byte(1);
    p.Logic = t.Byte(4);
    p.BaseHeight = t.Number(0);
    p.Fill = t.Byte(0);
    return p;
}
std::string FormatFeatureSTREKA(const TFeatureSTREKA& p) {
    return TFieldWriter()
        .Text(p.Profile.view())
        .Int(p.Option)
        .Int(p.Logic)
        .Number(p.BaseHeight)
        .Int(p.Fill)
        .Done();
}
TFeatureSTREKA ReadFeatureSTREKA(int32_t id) {
    return ParseFeatureSTREKA(SectionLine(id).view());
}
void WriteFeatureSTREKA(std::string_view file, const TFeatureSTREKA& p, bool ownGrid) {
    Stamp(file, "STREKA", FormatFeatureSTREKA(p), ownGrid);
}

// ---- "RSSKAL" -----------------------------------------------------------------------------------

TFeatureRSSKAL ParseFeatureRSSKAL(std::string_view line) {
    TFieldTaker t(line, "RSSKAL");
    TFeatureRSSKAL p;
    p.Level = t.NumberOr(1);
    if (p.Level < 0.1f || p.Level > 10) p.Level = 1;
    p.Transition = t.ByteIn(255, 5, 5);
    if (p.Transition > 5) p.Transition = 5;
    p.SmoothRadius = t.NumberOr(0.5f);
    if (p.SmoothRadius < 0.01f) p.SmoothRadius = 0.5f;
    t.NumberOr(0); // the surround frame is written but never read back
    p.SurroundFrame = 0;
    p.Logic = t.ByteIn(255, 0, 0);
    p.RunOut = t.NumberOr(0);
    p.RegionMode = t.ByteIn(255, 1, 1);
    return p;
}
std::string FormatFeatureRSSKAL(const TFeatureRSSKAL& p) {
    return TFieldWriter()
        .Number(p.Level)
        .Int(p.Transition)
        .Number(p.SmoothRadius)
        .Int(p.SurroundFrame)
        .Int(p.Logic)
        .Number(p.RunOut)
        .Int(p.RegionMode)
        .Done();
}
TFeatureRSSKAL ReadFeatureRSSKAL(int32_t id) {
    return ParseFeatureRSSKAL(SectionLine(id).view());
}
void WriteFeatureRSSKAL(std::string_view file, const TFeatureRSSKAL& p, bool ownGrid) {
    Stamp(file, "RSSKAL", FormatFeatureRSSKAL(p), ownGrid);
}

// ---- The mode of any line of the family
// ----------------------------------------------------------

int16_t ReliefLineLogic(std::string_view line) {
    switch (FeatureCodeOfLine(line)) {
    case -995:
        return ParseFeatureSCHRAEG(line, 'a').Logic;
    case -994:
        return ParseFeatureSPIEGF(line).Logic;
    case -993:
        return ParseFeatureRANDFL(line).Logic;
    case -992:
        return ParseFeatureSTRECK(line).Logic;
    case -991:
        return ParseFeatureLINIEA(line).Logic;
    case -990:
        return ParseFeatureRELIEF(line).Logic;
    case -989:
        return ParseFeatureELLIPS(line).Logic;
    case -988:
        return ParseFeatureVERLAU(line).Logic;
    case -987:
        return ParseFeatureKOZYLI(line).Logic;
    case -986:
        return ParseFeatureLINVER(line).Logic;
    case -985:
        return ParseFeatureSURFA2(line).Logic;
    case -984:
        return ParseFeatureGITTER(line).Logic;
    case -983:
        return ParseFeatureLINGRA(line).Logic;
    case -982:
        return ParseFeatureSURFA3(line).Logic;
    case -981:
        return ParseFeatureRMAUER(line).Logic;
    case -980:
        return ParseFeatureSURFAS(line).Logic;
    case -979:
        return ParseFeatureSAND__(line).Logic;
    case -978:
        return ParseFeatureORNPKT(line).Logic;
    case -977:
        return ParseFeatureSTREKA(line).Logic;
    case -976:
        return ParseFeatureRSSKAL(line).Logic;
    default:
        return -1;
    }
}

} // namespace vumo
