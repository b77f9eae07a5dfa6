// The DXF reader: group pairs read line by line, the tables (layers, line types, text styles,
// blocks) built on the way, and every entity written as vector records or a text line.
//
// Circles and arcs are kept as c + u cos t + v sin t over a parameter range, and texts with the
// two vectors of their baseline and up direction, so that an insertion of any placement (scaled,
// mirrored, rotated, nested) is one affine map of them and stays exact: a circle that stays a
// circle becomes an arc record, anything else line records on the placed curve.
#include "exchange/DXFImp.h"

#include "exchange/ExchangeIo.h"
#include "kernel/fonts/HZE_font.h"
#include "platform/CodePage.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/host/Host.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace vumo {

namespace {

constexpr double kMaxCoordinate = 1.0e9; // larger coordinates are no drawing
constexpr int kNameLength = 31;
constexpr int kTextLength = 255;
constexpr int kPollGroups = 512; // groups between two looks at the keyboard

enum TEntityKind : uint8_t {
    KindNone = 0,
    KindPoint = 1,
    KindLine = 2,
    KindCircle = 3,
    KindArc = 4,
    KindInsert = 5,
    KindText = 6,
    KindFace = 8,
};

enum TReaderState : uint8_t {
    StateNone = 0,
    StateBlock = 1,
    StateStyle = 2,
    StateLayer = 3,
    StateLineType = 4,
    StateCodePage = 5,
    StateEntity = 6,
    StateLtScale = 7,
    StateExtMin = 8,
    StateExtMax = 9,
    StatePolyline = 10,
    StateRelease = 11,
};

// AutoCAD 2007 (AC1021) and later write their texts in UTF-8.
constexpr int32_t kFirstUtf8Release = 1021;

// Line-type indexes with a meaning of their own.
constexpr uint8_t kByLayer = 255;
constexpr uint8_t kByBlock = 254;
constexpr uint8_t kSolid = 253; // beyond every table: cut as a solid line

// x' = a x + b y + e, y' = c x + d y + f.
struct TAffine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    void Point(double& x, double& y) const {
        const double nx = a * x + b * y + e, ny = c * x + d * y + f;
        x = nx;
        y = ny;
    }
    void Vector(double& x, double& y) const {
        const double nx = a * x + b * y, ny = c * x + d * y;
        x = nx;
        y = ny;
    }
    double Det() const { return a * d - b * c; }
};

// outer after inner.
TAffine Compose(const TAffine& o, const TAffine& i) {
    TAffine r;
    r.a = o.a * i.a + o.b * i.c;
    r.b = o.a * i.b + o.b * i.d;
    r.c = o.c * i.a + o.d * i.c;
    r.d = o.c * i.b + o.d * i.d;
    r.e = o.a * i.e + o.b * i.f + o.e;
    r.f = o.c * i.e + o.d * i.f + o.f;
    return r;
}

double ReduceAngle(double a) {
    return std::fabs(a) > kTwoPi ? std::fmod(a, kTwoPi) : a;
}

// The working record of an entity, also the form in which block entities are kept.
struct TEntity {
    uint8_t Kind = KindNone;
    int16_t Layer = 0;
    bool OnZero = true; // on the layer named "0": in a block it takes its insertion's layer
    uint8_t LineType = kByLayer;
    double P[4][3] = {}; // groups 10/20/30, 11/21/31, 12/22, 13/23
    bool SecondGiven = false, FourthGiven = false;
    double R40 = 0, V41 = 1, V42 = 1, V43 = 1, A50 = 0, A51 = 0;
    int16_t H72 = 0, V73 = 0;
    int16_t Style = -1;
    bool PaperSpace = false;
    std::string Name; // INSERT: the block
    std::string Text;
    // Circles and arcs once finished: centre P[0], c + u cos t + v sin t for t in [T0, T1].
    double U[2] = {}, V[2] = {}, T0 = 0, T1 = 0;
    bool Full = false;
    bool Parametric = false; // the form above was set as the entity was made (bulge arcs)
    // A text whose height had to come from its style, or that has none at all.
    bool HeightRepaired = false, HeightMissing = false;
    // Texts once finished: the baseline vector per unit of width and the up vector per unit of
    // height (height, width factor, rotation and slant in one).
    double B[2] = {}, Up[2] = {};
};

struct TBlock {
    std::string Name;
    double Base[3] = {};
    std::vector<TEntity> Entities;
    bool Active = false; // being written: an insertion of itself would never end
    // The entities that one insertion writes, its inserts expanded (-1: not yet counted), and
    // the mark of a block being counted.
    int64_t Expansion = -1;
    int64_t Walks = -1; // the blocks that one insertion walks, itself included
    bool Counting = false;
};
struct TLayer {
    std::string Name;
    int16_t Index = 0;
    uint8_t LineType = kByLayer; // none
};
struct TStyle {
    std::string Name, Font;
    double Height = 0;
};
struct TLineType {
    std::string Name;
    int32_t Elements = 0;
    double PatternLength = 0;
    double Dashes[kDxfMaxDashes] = {};
    int32_t DashCount = 0;
};

// One vertex of a polyline as read.
struct TVertex {
    double X = 0, Y = 0, Z = 0, Bulge = 0;
    int32_t Flags = 0;
};

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return u;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// 0, 1, 2 for the X, Y and Z groups 10, 20, 30; -1 for any other code.
int Axis(int32_t code) {
    return code == 10 ? 0 : code == 20 ? 1 : code == 30 ? 2 : -1;
}

bool ParseInt(std::string_view s, int32_t& v) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// A number value; what does not read as a finite number is 0.
double ParseNumber(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return v;
}

// The number of a release text ("AC1009" gives 1009); 0 when it has none.
int32_t ReleaseNumber(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] < '0' || t[i] > '9')) ++i;
    int32_t v = 0;
    const auto r = std::from_chars(t.data() + i, t.data() + t.size(), v);
    return r.ec == std::errc() ? v : 0;
}

// Code page 850 to the Windows code page, bytes 128-255 ("-" where there is no equivalent).
constexpr uint8_t kCp850ToAnsi[128] = {
    199, 252, 233, 226, 228, 224, 229, 231, 234, 235, 232, 239, 238, 236, 196, 197, 201, 230, 198,
    244, 246, 242, 251, 249, 255, 214, 220, 248, 163, 216, 215, 45,  225, 237, 243, 250, 241, 209,
    170, 186, 191, 174, 172, 189, 188, 161, 171, 187, 45,  45,  45,  45,  45,  193, 194, 192, 169,
    45,  45,  45,  45,  162, 165, 45,  45,  45,  45,  45,  45,  45,  227, 195, 45,  45,  45,  45,
    45,  45,  45,  164, 240, 208, 202, 203, 200, 45,  205, 206, 207, 45,  45,  45,  45,  166, 204,
    45,  211, 223, 212, 210, 245, 213, 181, 254, 222, 218, 219, 217, 253, 221, 175, 180, 173, 177,
    45,  190, 182, 167, 247, 184, 176, 168, 183, 185, 179, 178, 45,  160,
};

// Bytes of the file in the program's code page: the Windows code page with its eleven
// characters at their DOS places (a DOS 850 file is taken to the Windows code page first).
std::string ConvertBytes(std::string_view s, uint8_t codePageClass) {
    std::string out(s);
    for (char& ch : out) {
        auto c = static_cast<uint8_t>(ch);
        if (codePageClass == 1 && c >= 128) c = kCp850ToAnsi[c - 128];
        ch = static_cast<char>(MapAnsiToDos(c));
    }
    return out;
}

// A text of the file in the program's code page. Releases from AC1021 on write UTF-8 (a text
// that is not UTF-8 is read in the file's code page after all); "\U+XXXX" names a character by
// its code point in any release. Characters the code page does not hold become "?", as
// everywhere text comes in from outside.
std::string ConvertText(std::string_view s, uint8_t codePageClass, bool utf8) {
    if (utf8 && !host::IsUtf8(s)) {
        // A value cut at the line limit may end inside a character: that end is dropped.
        size_t keep = s.size();
        while (s.size() >= kMaxLine && keep > 0 && s.size() - keep < 3 &&
               !host::IsUtf8(s.substr(0, keep)))
            --keep;
        if (host::IsUtf8(s.substr(0, keep)))
            s = s.substr(0, keep);
        else
            utf8 = false;
    }
    const auto run = [&](std::string_view part) {
        return utf8 ? AnsiToDosText(host::Utf8ToCp1252(part)) : ConvertBytes(part, codePageClass);
    };
    std::string out;
    size_t from = 0;
    for (size_t at = s.find("\\U+"); at != std::string_view::npos; at = s.find("\\U+", at + 1)) {
        uint32_t cp = 0;
        if (at + 7 > s.size() ||
            std::from_chars(s.data() + at + 3, s.data() + at + 7, cp, 16).ptr != s.data() + at + 7)
            continue;
        out += run(s.substr(from, at - from));
        out += static_cast<char>(MapAnsiToDos(static_cast<uint8_t>(host::Cp1252OfCodePoint(cp))));
        from = at + 7;
        at += 6;
    }
    return out + run(s.substr(from));
}

bool Finite(double v) {
    return std::isfinite(v) && std::fabs(v) < kMaxCoordinate;
}

void Count(std::vector<std::pair<std::string, int32_t>>& list, std::string_view name) {
    for (auto& e : list)
        if (e.first == name) {
            ++e.second;
            return;
        }
    list.emplace_back(std::string(name.substr(0, kNameLength)), 1);
}

class TDxfReader {
  public:
    TDxfReader(TDxfOutput& out, const TDxfLimits& limits) : out_(out), limits_(limits) {}

    // One line of the file; false once reading has ended.
    bool Line(std::string_view line);
    // The end of the input: what is incomplete is dropped and reported.
    void Finish();
    bool Ended() const { return ended_; }
    void Cancel() {
        out_.Report.Result = DxfCancelled;
        ended_ = true;
    }
    int64_t Groups() const { return groups_; }

  private:
    void Group(int32_t code, std::string_view value);
    void Keyword(std::string_view word);
    void NewEntity(uint8_t kind);
    void EntityGroup(int32_t code, std::string_view value, double number);
    void FinishEntity();
    void FinishVertex();
    void CloseSequence();
    void AddSegment(const TVertex& a, const TVertex& b);

    int16_t LayerByName(std::string_view name, bool entity);
    uint8_t LineTypeByName(std::string_view name);
    int32_t BlockByName(std::string_view name) const;
    int32_t StyleByName(std::string_view name) const;

    // Entities in their finished (placeable) form.
    void Prepare(TEntity& e) const;
    static void Place(TEntity& e, const TAffine& t);
    void Store(TEntity&& e);
    void WriteInsert(const TEntity& insert);
    struct TCost {
        int64_t Entities = 0, Walks = 0;
    };
    TCost Expansion(int32_t block, int depth);
    void WriteBlock(int32_t block, const TAffine& t, int16_t layer, uint8_t lineType, int depth);
    void Write(const TEntity& e);
    void WriteCurve(const TEntity& e);
    void WriteText(const TEntity& e);
    void Put(const TVectorRecord& r);
    void PutPoint(uint8_t op, double x, double y, double z) {
        Put(TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    }
    uint8_t ResolveLineType(const TEntity& e);

    TDxfOutput& out_;
    TDxfLimits limits_;
    int64_t groups_ = 0;
    int32_t lineNo_ = 0;
    bool expectValue_ = false, ended_ = false, endMark_ = false;
    int32_t code_ = 0;

    uint8_t state_ = StateNone;
    bool inEntities_ = false, sectionOpen_ = false, sectionNamePending_ = false;
    int32_t currentBlock_ = -1;
    bool blocksChanged_ = false; // an entity was added to a block since the last count
    bool haveEntity_ = false;
    TEntity entity_;
    double ltScale_ = 1.0;
    uint8_t codePage_ = 0;
    int32_t release_ = 0; // of "$ACADVER"; 0 when the file does not say
    double extMin_[3] = {}, extMax_[3] = {};

    // Polylines.
    bool inPolyline_ = false, skipPolyline_ = false, polyClosed_ = false, haveVertex_ = false;
    double polyBase_[3] = {};
    int16_t polyLayer_ = 0;
    bool polyOnZero_ = true;
    uint8_t polyLineType_ = kByLayer;
    TVertex vertex_, first_, previous_;
    int32_t vertices_ = 0;

    // The tables, each with the index of its names (the first entry of a name counts).
    std::vector<TBlock> blocks_;
    std::vector<TLayer> layers_;
    std::vector<TStyle> styles_;
    std::vector<TLineType> lineTypes_;
    std::unordered_map<std::string, int32_t> blockNames_, styleNames_;
    std::unordered_map<std::string, uint8_t> lineTypeNames_;
    std::unordered_map<std::string, int16_t> layerNames_;
    std::unordered_map<int16_t, size_t> layerEntries_; // layer index -> its first entry
    int16_t nextLayer_ = 0;
    void AddLayer(const TLayer& l);

    int32_t lastLayer_ = 255;
    int32_t lastLineType_ = 255;
    TVectorRecord remembered_{0, -10000.0f, -10000.0f, 0.0f};
    int64_t written_ = 0;
    int64_t walked_ = 0; // blocks walked by the insertions written
};

// ---- Lines and groups ------------------------------------------------------------------------

bool TDxfReader::Line(std::string_view line) {
    if (ended_) return false;
    ++lineNo_;
    line = Trim(line.substr(0, kMaxLine));
    if (!expectValue_) {
        int32_t code = 0;
        if (!ParseInt(line, code)) {
            out_.Report.Result = DxfBadGroupCode;
            out_.Report.StopLine = lineNo_;
            ended_ = true;
            return false;
        }
        code_ = code;
        expectValue_ = true;
        return true;
    }
    expectValue_ = false;
    ++groups_;
    Group(code_, line);
    return !ended_;
}

void TDxfReader::Group(int32_t code, std::string_view value) {
    if (code == 0) {
        Keyword(value);
        return;
    }
    if (sectionNamePending_ && code == 2) {
        // The section's name: what this reader does not read is counted.
        sectionNamePending_ = false;
        const std::string name = Upper(value);
        if (name != "HEADER" && name != "TABLES" && name != "BLOCKS" && name != "ENTITIES")
            Count(out_.Report.SkippedSections, name);
    }
    const double number = (code >= 10 && code <= 999 && code != 310) ? ParseNumber(value) : 0.0;
    if (code == 2) {
        switch (state_) {
        case StateBlock:
            if (currentBlock_ >= 0) {
                blocks_[currentBlock_].Name = Upper(value.substr(0, kNameLength));
                blockNames_.emplace(blocks_[currentBlock_].Name, currentBlock_);
            }
            return;
        case StateStyle:
            styles_.push_back(TStyle{Upper(value.substr(0, kNameLength)), {}, 0});
            styleNames_.emplace(styles_.back().Name, static_cast<int32_t>(styles_.size()) - 1);
            return;
        case StateLayer: {
            if (layers_.size() >= 32767) return;
            TLayer l;
            l.Name = Upper(value.substr(0, kNameLength));
            l.Index = static_cast<int16_t>(layers_.size());
            AddLayer(l);
            return;
        }
        case StateLineType: {
            TLineType t;
            t.Name = Upper(value.substr(0, kNameLength));
            if (lineTypes_.size() < kSolid)
                lineTypeNames_.emplace(t.Name, static_cast<uint8_t>(lineTypes_.size()));
            lineTypes_.push_back(t);
            return;
        }
        case StateEntity:
            if (haveEntity_) EntityGroup(code, value, number);
            return;
        case StateNone:
            if (Upper(value) == "ENTITIES") {
                inEntities_ = true;
                if (extMin_[0] != extMax_[0] && extMin_[1] != extMax_[1]) {
                    PutPoint(OpExtentsMin, extMin_[0], extMin_[1], extMin_[2]);
                    PutPoint(OpExtentsMax, extMax_[0], extMax_[1], extMax_[2]);
                }
            }
            return;
        default:
            return;
        }
    }
    if (code == 9) {
        const std::string name = Upper(value);
        state_ = name == "$EXTMIN"        ? StateExtMin
                 : name == "$EXTMAX"      ? StateExtMax
                 : name == "$LTSCALE"     ? StateLtScale
                 : name == "$DWGCODEPAGE" ? StateCodePage
                 : name == "$ACADVER"     ? StateRelease
                                          : StateNone;
        return;
    }
    switch (state_) {
    case StateBlock:
        if (currentBlock_ >= 0 && Axis(code) >= 0) blocks_[currentBlock_].Base[Axis(code)] = number;
        break;
    case StateExtMin:
    case StateExtMax:
        if (Axis(code) >= 0) (state_ == StateExtMin ? extMin_ : extMax_)[Axis(code)] = number;
        break;
    case StateRelease:
        if (code == 1) release_ = ReleaseNumber(value);
        state_ = StateNone;
        break;
    case StateCodePage: {
        const std::string v = Upper(value);
        codePage_ = v == "UNDEFINED"                      ? 0
                    : v.find("DOS4") != std::string::npos ? 0
                    : v.find("DOS8") != std::string::npos ? 1
                                                          : 2;
        state_ = StateNone;
        break;
    }
    case StateLtScale:
        if (code == 40 && number > 0) ltScale_ = number;
        break;
    case StateLineType:
        if (lineTypes_.empty()) break;
        if (code == 40) {
            lineTypes_.back().PatternLength = number;
        } else if (code == 49) {
            TLineType& t = lineTypes_.back();
            if (t.DashCount < kDxfMaxDashes) t.Dashes[t.DashCount++] = number;
        } else if (code == 73) {
            int32_t n = 0;
            lineTypes_.back().Elements = ParseInt(value, n) ? std::max(n, 0) : 0;
        }
        break;
    case StateLayer:
        if (code == 6 && !layers_.empty()) layers_.back().LineType = LineTypeByName(value);
        break;
    case StateStyle:
        if (styles_.empty()) break;
        if (code == 3) styles_.back().Font = std::string(value.substr(0, kNameLength));
        if (code == 40) styles_.back().Height = number;
        break;
    case StatePolyline:
        if (Axis(code) >= 0) {
            polyBase_[Axis(code)] = number;
        } else if (code == 70) {
            int32_t flags = 0;
            ParseInt(value, flags);
            polyClosed_ = (flags & 1) != 0;
            // Meshes and polyface meshes hold faces, not a path.
            skipPolyline_ = (flags & (16 | 64)) != 0;
            if (flags != 0) polyBase_[0] = polyBase_[1] = polyBase_[2] = 0;
        } else if (code == 8) {
            polyLayer_ = LayerByName(value, true);
            polyOnZero_ = Trim(value) == "0";
        } else if (code == 6) {
            polyLineType_ = LineTypeByName(value);
        }
        break;
    case StateEntity:
        if (haveVertex_) {
            if (Axis(code) >= 0) {
                double& v = code == 10 ? vertex_.X : code == 20 ? vertex_.Y : vertex_.Z;
                v = number + polyBase_[Axis(code)];
            } else if (code == 42) {
                vertex_.Bulge = number;
            } else if (code == 70) {
                ParseInt(value, vertex_.Flags);
            }
        } else if (haveEntity_) {
            EntityGroup(code, value, number);
        }
        break;
    default:
        break;
    }
}

void TDxfReader::Keyword(std::string_view word) {
    // The entity or vertex read so far is complete.
    if (haveVertex_) FinishVertex();
    if (haveEntity_) FinishEntity();
    const std::string w = Upper(word);
    if (inPolyline_ && w != "VERTEX") CloseSequence();
    if (w == "SECTION") {
        state_ = StateNone;
        sectionOpen_ = true;
        sectionNamePending_ = true;
        return;
    }
    sectionNamePending_ = false;
    if (w == "ENDSEC") {
        state_ = StateNone;
        sectionOpen_ = false;
        inEntities_ = false;
        currentBlock_ = -1;
        return;
    }
    if (w == "ATTRIB" || w == "ATTDEF" || w == "ENDTAB" || w == "TABLE" || w == "SEQEND") {
        state_ = StateNone;
        return;
    }
    if (w == "ENDBLK") {
        state_ = StateNone;
        currentBlock_ = -1;
        return;
    }
    if (w == "BLOCK") {
        blocks_.emplace_back();
        currentBlock_ = static_cast<int32_t>(blocks_.size()) - 1;
        state_ = StateBlock;
        return;
    }
    if (w == "STYLE" || w == "LAYER" || w == "LTYPE") {
        state_ = w == "STYLE" ? StateStyle : w == "LAYER" ? StateLayer : StateLineType;
        return;
    }
    if (w == "EOF") {
        endMark_ = true;
        ended_ = true;
        return;
    }
    if (w == "POLYLINE") {
        state_ = StatePolyline;
        inPolyline_ = true;
        skipPolyline_ = polyClosed_ = false;
        polyBase_[0] = polyBase_[1] = polyBase_[2] = 0;
        polyLayer_ = 0;
        polyOnZero_ = true;
        polyLineType_ = kByLayer;
        vertices_ = 0;
        return;
    }
    if (w == "VERTEX") {
        if (!inPolyline_) {
            state_ = StateNone;
            return;
        }
        vertex_ = TVertex{polyBase_[0], polyBase_[1], polyBase_[2], 0, 0};
        haveVertex_ = true;
        state_ = StateEntity;
        return;
    }
    static constexpr struct {
        const char* word;
        uint8_t kind;
        bool threeD;
    } kEntities[] = {
        {"LINE", KindLine, false},   {"3DLINE", KindLine, true},    {"SOLID", KindFace, true},
        {"TRACE", KindFace, true},   {"CIRCLE", KindCircle, false}, {"ARC", KindArc, false},
        {"POINT", KindPoint, false}, {"INSERT", KindInsert, false}, {"TEXT", KindText, false},
    };
    for (const auto& e : kEntities)
        if (w == e.word) {
            if (e.threeD) out_.Report.Warnings |= Dxf3DEntities;
            NewEntity(e.kind);
            return;
        }
    // Anything else: the entity and its groups are skipped; in the drawing's sections it is
    // counted.
    if (sectionOpen_ && (inEntities_ || currentBlock_ >= 0)) Count(out_.Report.SkippedEntities, w);
    state_ = StateNone;
}

void TDxfReader::NewEntity(uint8_t kind) {
    state_ = StateEntity;
    // Before the ENTITIES section entities belong to a block; before any block there is none.
    if (!inEntities_ && currentBlock_ < 0) return;
    entity_ = TEntity{};
    entity_.Kind = kind;
    if (kind == KindText) entity_.V41 = entity_.V42 = entity_.V43 = 0;
    haveEntity_ = true;
}

void TDxfReader::EntityGroup(int32_t code, std::string_view value, double number) {
    TEntity& e = entity_;
    switch (code) {
    case 1:
        if (e.Kind == KindText) e.Text = std::string(value.substr(0, kTextLength));
        break;
    case 2:
        if (e.Kind == KindInsert) e.Name = Upper(value.substr(0, kNameLength));
        break;
    case 6:
        e.LineType = LineTypeByName(value);
        break;
    case 7:
        if (e.Kind == KindText) {
            e.Style = static_cast<int16_t>(StyleByName(value));
            if (e.Style < 0) out_.Report.Warnings |= DxfUndefinedStyle;
        }
        break;
    case 8:
        e.Layer = LayerByName(value, true);
        e.OnZero = Trim(value) == "0";
        break;
    case 10:
    case 20:
    case 30:
        e.P[0][Axis(code)] = number;
        break;
    case 11:
    case 21:
        e.P[1][Axis(code - 1)] = number;
        e.SecondGiven = true;
        break;
    case 31:
        if (e.Kind != KindText) e.P[1][2] = number;
        break;
    case 12:
    case 22:
        e.P[2][Axis(code - 2)] = number;
        break;
    case 13:
    case 23:
        e.P[3][Axis(code - 3)] = number;
        e.FourthGiven = true;
        break;
    case 38: // the elevation; 39 (thickness) is no coordinate
        e.P[0][2] = e.P[1][2] = number;
        break;
    case 40:
        e.R40 = number;
        break;
    case 41:
        e.V41 = number;
        break;
    case 42:
        e.V42 = number;
        break;
    case 43:
        e.V43 = number;
        break;
    case 50:
        e.A50 = number * kDegree;
        break;
    case 51:
        e.A51 = number * kDegree;
        break;
    case 67: {
        int32_t space = 0;
        ParseInt(value, space);
        e.PaperSpace = space != 0; // 0 is model space
        break;
    }
    case 72: {
        int32_t h = 0;
        if (ParseInt(value, h) && h >= 0 && h <= 5) e.H72 = static_cast<int16_t>(h);
        break;
    }
    case 73: {
        int32_t v = 0;
        if (ParseInt(value, v) && v >= 0 && v <= 3) e.V73 = static_cast<int16_t>(v);
        break;
    }
    default:
        break;
    }
}

// ---- Tables ----------------------------------------------------------------------------------

void TDxfReader::AddLayer(const TLayer& l) {
    layers_.push_back(l);
    layerNames_.emplace(l.Name, l.Index);
    layerEntries_.emplace(l.Index, layers_.size() - 1);
    nextLayer_ = std::max<int16_t>(nextLayer_, static_cast<int16_t>(l.Index + 1));
}

int16_t TDxfReader::LayerByName(std::string_view name, bool entity) {
    const std::string n = Upper(Trim(name).substr(0, kNameLength));
    if (const auto it = layerNames_.find(n); it != layerNames_.end()) return it->second;
    if (entity) out_.Report.Warnings |= DxfUndefinedLayer;
    // A layer the table does not hold keeps its own: a name that is a layer number takes that
    // number, any other the next index after the table's.
    TLayer l;
    l.Name = n;
    int32_t number = 0;
    if (ParseInt(n, number) && number >= 0 && number <= 255)
        l.Index = static_cast<int16_t>(number);
    else
        l.Index = std::min<int16_t>(nextLayer_, 32766);
    if (layers_.size() < 32767) AddLayer(l);
    return l.Index;
}

uint8_t TDxfReader::LineTypeByName(std::string_view name) {
    const std::string n = Upper(Trim(name).substr(0, kNameLength));
    if (n == "BYLAYER") return kByLayer;
    if (n == "BYBLOCK") return kByBlock;
    if (const auto it = lineTypeNames_.find(n); it != lineTypeNames_.end()) return it->second;
    out_.Report.Warnings |= DxfUndefinedLineType;
    return kSolid;
}

int32_t TDxfReader::BlockByName(std::string_view name) const {
    const auto it = blockNames_.find(std::string(name));
    return it == blockNames_.end() ? -1 : it->second;
}

int32_t TDxfReader::StyleByName(std::string_view name) const {
    const auto it = styleNames_.find(Upper(Trim(name).substr(0, kNameLength)));
    return it == styleNames_.end() ? -1 : it->second;
}

// ---- Polylines -------------------------------------------------------------------------------

void TDxfReader::FinishVertex() {
    haveVertex_ = false;
    state_ = StateNone;
    // The frame points of a spline-fitted polyline are no part of its path.
    if (skipPolyline_ || (vertex_.Flags & 16) != 0) return;
    if (vertices_ == 0)
        first_ = vertex_;
    else
        AddSegment(previous_, vertex_);
    previous_ = vertex_;
    ++vertices_;
}

void TDxfReader::CloseSequence() {
    if (polyClosed_ && vertices_ >= 2) AddSegment(previous_, first_);
    if (skipPolyline_) Count(out_.Report.SkippedEntities, "POLYLINE (MESH)");
    inPolyline_ = skipPolyline_ = polyClosed_ = false;
    vertices_ = 0;
    polyBase_[0] = polyBase_[1] = polyBase_[2] = 0;
}

// A segment of a polyline: a line, or with a bulge the arc from a to b.
void TDxfReader::AddSegment(const TVertex& a, const TVertex& b) {
    if (!inEntities_ && currentBlock_ < 0) return;
    TEntity e;
    e.Layer = polyLayer_;
    e.OnZero = polyOnZero_;
    e.LineType = polyLineType_;
    e.P[0][0] = a.X, e.P[0][1] = a.Y, e.P[0][2] = a.Z;
    e.P[1][0] = b.X, e.P[1][1] = b.Y, e.P[1][2] = b.Z;
    const double dx = b.X - a.X, dy = b.Y - a.Y, chord = std::hypot(dx, dy);
    if (a.Bulge == 0 || chord == 0 || !std::isfinite(a.Bulge)) {
        e.Kind = KindLine;
    } else {
        const double theta = 4.0 * std::atan(a.Bulge); // the included angle, signed
        const double s = std::sin(theta / 2.0);
        const double phi = std::atan2(dy, dx);
        const double beta = (kPi - theta) / 2.0 + phi;
        const double r = chord / (2.0 * s);
        e.Kind = KindArc;
        e.Parametric = true;
        e.P[0][0] = a.X + r * std::cos(beta);
        e.P[0][1] = a.Y + r * std::sin(beta);
        e.P[0][2] = 0;
        const double radius = std::fabs(r);
        // The parameter runs from a to b: against the clock for a positive bulge, with it
        // (v pointing down) for a negative one.
        const double sense = a.Bulge > 0 ? 1.0 : -1.0;
        e.U[0] = radius, e.U[1] = 0;
        e.V[0] = 0, e.V[1] = sense * radius;
        e.T0 = sense * std::atan2(a.Y - e.P[0][1], a.X - e.P[0][0]);
        e.T1 = e.T0 + std::fabs(theta);
    }
    Store(std::move(e));
}

// ---- Finishing and placing -------------------------------------------------------------------

void TDxfReader::Prepare(TEntity& e) const {
    switch (e.Kind) {
    case KindCircle:
        e.U[0] = e.R40, e.U[1] = 0, e.V[0] = 0, e.V[1] = e.R40;
        e.T0 = 0, e.T1 = kTwoPi;
        e.Full = true;
        e.P[0][2] = 0;
        break;
    case KindArc:
        if (e.Parametric) break;
        e.U[0] = e.R40, e.U[1] = 0, e.V[0] = 0, e.V[1] = e.R40;
        // Counter-clockwise from the start angle to the end angle; an arc whose angles meet
        // (0 to 360 as much as 90 to 90) goes round once.
        e.T0 = ReduceAngle(e.A50);
        e.T1 = std::fmod(e.A51 - e.A50, kTwoPi);
        if (e.T1 <= 1e-12) e.T1 += kTwoPi;
        e.T1 += e.T0;
        e.P[0][2] = 0;
        break;
    case KindText: {
        double height = e.R40;
        if (!(height > 0) || !std::isfinite(height)) {
            // No height: the fixed height of the text's style, when it has one.
            const double fixed = e.Style >= 0 && static_cast<size_t>(e.Style) < styles_.size()
                                     ? styles_[static_cast<size_t>(e.Style)].Height
                                     : 0.0;
            if (fixed > 0 && std::isfinite(fixed)) {
                height = fixed;
                e.HeightRepaired = true;
            } else {
                height = 1.0;
                e.HeightMissing = true;
            }
        }
        const double width = e.V41 == 0 ? 1.0 : e.V41;
        const double rotation = ReduceAngle(e.A50), c = std::cos(rotation), s = std::sin(rotation);
        const double lean = std::tan(e.A51);
        e.B[0] = c * width * height, e.B[1] = s * width * height;
        e.Up[0] = (c * lean - s) * height, e.Up[1] = (s * lean + c) * height;
        if (!e.SecondGiven) std::memcpy(e.P[1], e.P[0], sizeof e.P[1]);
        break;
    }
    case KindFace:
        // Three corners given: the fourth is the third.
        if (!e.FourthGiven) std::memcpy(e.P[3], e.P[2], sizeof e.P[3]);
        break;
    default:
        break;
    }
}

void TDxfReader::Place(TEntity& e, const TAffine& t) {
    for (auto& p : e.P) t.Point(p[0], p[1]);
    t.Vector(e.U[0], e.U[1]);
    t.Vector(e.V[0], e.V[1]);
    t.Vector(e.B[0], e.B[1]);
    t.Vector(e.Up[0], e.Up[1]);
}

// The placement of an INSERT: I + rotate(R, S (P - B)).
TAffine InsertPlacement(const TEntity& insert, const double base[3]) {
    const double r = ReduceAngle(insert.A50), c = std::cos(r), s = std::sin(r);
    const double sx = insert.V41, sy = insert.V42;
    TAffine t;
    t.a = c * sx, t.b = -s * sy;
    t.c = s * sx, t.d = c * sy;
    t.e = insert.P[0][0] - (t.a * base[0] + t.b * base[1]);
    t.f = insert.P[0][1] - (t.c * base[0] + t.d * base[1]);
    return t;
}

void TDxfReader::FinishEntity() {
    haveEntity_ = false;
    TEntity e = std::move(entity_);
    if (inEntities_ && e.PaperSpace) {
        Count(out_.Report.SkippedEntities, "PAPER SPACE"); // the layout sheets are no drawing
        return;
    }
    Store(std::move(e));
}

// A finished entity: kept in its block (BLOCKS) or written (ENTITIES).
void TDxfReader::Store(TEntity&& e) {
    Prepare(e);
    if (!inEntities_) {
        if (currentBlock_ >= 0) {
            blocks_[currentBlock_].Entities.push_back(std::move(e));
            blocksChanged_ = true;
        }
        return;
    }
    if (e.Kind == KindInsert)
        WriteInsert(e);
    else
        Write(e);
}

void TDxfReader::WriteInsert(const TEntity& insert) {
    const int32_t block = BlockByName(insert.Name);
    if (block < 0) {
        out_.Report.Warnings |= DxfUndefinedBlock;
        return;
    }
    // Blocks that insert each other many times over expand beyond any limit: the insertion is
    // counted before anything of it is written, and one that would pass the limit ends the
    // reading at once.
    // Empty blocks write nothing but still cost their walk: the walks are counted as well.
    const TCost cost = Expansion(block, 1);
    if (written_ + cost.Entities > limits_.MaxEntities ||
        walked_ + cost.Walks > limits_.MaxBlockWalks) {
        out_.Report.TooLarge = true;
        out_.Report.TooLargeBlock = insert.Name;
        ended_ = true;
        return;
    }
    walked_ += cost.Walks;
    WriteBlock(block, InsertPlacement(insert, blocks_[block].Base), insert.Layer, insert.LineType,
               1);
}

// The entities that an insertion of the block writes and the blocks it walks, counted as
// WriteBlock walks it (blocks that insert themselves and those below the depth limit write and
// walk nothing); counts above their limits stand as the limit plus one.
TDxfReader::TCost TDxfReader::Expansion(int32_t block, int depth) {
    if (blocksChanged_) {
        for (TBlock& b : blocks_) b.Expansion = b.Walks = -1;
        blocksChanged_ = false;
    }
    TBlock& b = blocks_[static_cast<size_t>(block)];
    if (b.Expansion >= 0) return {b.Expansion, b.Walks};
    if (b.Counting || depth > limits_.MaxInsertDepth) return {};
    const int64_t beyond = limits_.MaxEntities + 1, beyondWalks = limits_.MaxBlockWalks + 1;
    b.Counting = true;
    TCost n{0, 1};
    for (size_t i = 0; i < blocks_[static_cast<size_t>(block)].Entities.size() &&
                       n.Entities < beyond && n.Walks < beyondWalks;
         ++i) {
        const TEntity& source = blocks_[static_cast<size_t>(block)].Entities[i];
        if (source.Kind != KindInsert) {
            ++n.Entities;
            continue;
        }
        const int32_t inner = BlockByName(source.Name);
        if (inner < 0) continue;
        const TCost c = Expansion(inner, depth + 1);
        n.Entities = std::min(beyond, n.Entities + c.Entities);
        n.Walks = std::min(beyondWalks, n.Walks + c.Walks);
    }
    TBlock& counted = blocks_[static_cast<size_t>(block)];
    counted.Counting = false;
    counted.Expansion = std::min(n.Entities, beyond);
    counted.Walks = std::min(n.Walks, beyondWalks);
    return {counted.Expansion, counted.Walks};
}

// The entities of a block under a placement. Entities on layer 0 take the layer of their
// insertion, those of line type BYBLOCK (or BYLAYER on layer 0) its line type.
void TDxfReader::WriteBlock(int32_t block, const TAffine& t, int16_t layer, uint8_t lineType,
                            int depth) {
    TBlock& b = blocks_[static_cast<size_t>(block)];
    if (b.Active || depth > limits_.MaxInsertDepth) {
        out_.Report.Warnings |= DxfUndefinedBlock;
        return;
    }
    b.Active = true;
    for (size_t i = 0; i < blocks_[static_cast<size_t>(block)].Entities.size() && !ended_; ++i) {
        const TEntity& source = blocks_[static_cast<size_t>(block)].Entities[i];
        const bool onZero = source.OnZero;
        const int16_t entityLayer = onZero ? layer : source.Layer;
        uint8_t entityType = source.LineType;
        if (entityType == kByBlock || (entityType == kByLayer && onZero)) entityType = lineType;
        if (source.Kind == KindInsert) {
            const int32_t inner = BlockByName(source.Name);
            if (inner < 0) {
                out_.Report.Warnings |= DxfUndefinedBlock;
                continue;
            }
            const TAffine placement = InsertPlacement(source, blocks_[inner].Base);
            WriteBlock(inner, Compose(t, placement), entityLayer, entityType, depth + 1);
            continue;
        }
        TEntity e = source;
        e.Layer = entityLayer;
        e.LineType = entityType;
        Place(e, t);
        Write(e);
    }
    blocks_[static_cast<size_t>(block)].Active = false;
}

// ---- Writing -------------------------------------------------------------------------------

void TDxfReader::Put(const TVectorRecord& r) {
    switch (r.Op) {
    case OpLine:
    case OpMove:
        if (remembered_.Op == r.Op && SamePointXYAlt(r, remembered_)) return;
        [[fallthrough]];
    case OpLine3D:
        out_.Records.push_back(r);
        remembered_ = r;
        return;
    default:
        remembered_ = TVectorRecord{0, -10000.0f, -10000.0f, 0.0f};
        out_.Records.push_back(r);
        return;
    }
}

uint8_t TDxfReader::ResolveLineType(const TEntity& e) {
    uint8_t t = e.LineType;
    if (t == kByLayer || t == kByBlock) {
        const auto it = layerEntries_.find(e.Layer);
        t = it == layerEntries_.end() ? kByLayer : layers_[it->second].LineType;
    }
    if (t == kByLayer || t == kByBlock) {
        out_.Report.Warnings |= DxfUndefinedLineType;
        const auto it = lineTypeNames_.find("CONTINUOUS");
        t = it == lineTypeNames_.end() ? kSolid : it->second;
    }
    return t;
}

bool EntityUsable(const TEntity& e) {
    for (const auto& p : e.P)
        for (double v : p)
            if (!Finite(v)) return false;
    for (double v : {e.U[0], e.U[1], e.V[0], e.V[1], e.B[0], e.B[1], e.Up[0], e.Up[1], e.T0, e.T1})
        if (!Finite(v)) return false;
    return true;
}

// The layer name in the form of the two tool-name records: characters 1-11 (blank padded, the
// eleventh replaced by 0) and 11-21, each a short string of 11 characters in X, Y and Z.
TVectorRecord LayerNameRecord(uint8_t op, std::string_view name) {
    std::string padded(name.substr(0, 21));
    padded.resize(21, ' ');
    TVectorRecord r{op, 0, 0, 0};
    uint8_t bytes[12] = {11};
    if (op == OpToolName1) {
        std::memcpy(bytes + 1, padded.data(), 11);
        bytes[11] = 0;
    } else {
        std::memcpy(bytes + 1, padded.data() + 10, 11);
    }
    std::memcpy(&r.X, bytes, 12);
    return r;
}

void TDxfReader::Write(const TEntity& e) {
    if (ended_) return;
    if (!EntityUsable(e)) {
        ++out_.Report.Rejected;
        return;
    }
    if (written_ >= limits_.MaxEntities) {
        out_.Report.TooLarge = true;
        ended_ = true;
        return;
    }
    ++written_;
    ++out_.Report.Entities;
    if (e.Kind == KindText) {
        WriteText(e);
        return;
    }
    if (e.Layer != lastLayer_) {
        lastLayer_ = e.Layer;
        Put(TVectorRecord{OpLayer, static_cast<float>(e.Layer), 0, 0});
        const auto it = layerEntries_.find(e.Layer);
        const std::string& name =
            it == layerEntries_.end() ? std::string() : layers_[it->second].Name;
        Put(LayerNameRecord(OpToolName1, name));
        Put(LayerNameRecord(OpToolName2, name));
    }
    const uint8_t lineType = ResolveLineType(e);
    if (lineType != lastLineType_) {
        lastLineType_ = lineType;
        Put(TVectorRecord{OpDxfLineType, static_cast<float>(lineType), 0, 0});
    }
    const double(&p)[4][3] = e.P;
    switch (e.Kind) {
    case KindPoint:
        PutPoint(OpMove, p[0][0], p[0][1], 0);
        PutPoint(OpLine, p[0][0], p[0][1], p[0][2]);
        break;
    case KindLine:
        PutPoint(OpMove, p[0][0], p[0][1], 0);
        if (p[0][2] != 0 || p[1][2] != 0) {
            PutPoint(OpLine3D, p[0][0], p[0][1], p[0][2]);
            PutPoint(OpLine3D, p[1][0], p[1][1], p[1][2]);
        } else {
            PutPoint(OpLine, p[1][0], p[1][1], 0);
        }
        break;
    case KindCircle:
    case KindArc:
        WriteCurve(e);
        break;
    case KindFace:
        PutPoint(OpMove, p[0][0], p[0][1], 0);
        PutPoint(OpLine, p[1][0], p[1][1], 0);
        PutPoint(OpLine, p[3][0], p[3][1], 0);
        PutPoint(OpLine, p[2][0], p[2][1], 0);
        PutPoint(OpLine, p[0][0], p[0][1], 0);
        break;
    default:
        break;
    }
}

// A circle or an arc: an arc record while it is a circle's arc, else line records on the curve.
void TDxfReader::WriteCurve(const TEntity& e) {
    const double cx = e.P[0][0], cy = e.P[0][1];
    const double ul = std::hypot(e.U[0], e.U[1]), vl = std::hypot(e.V[0], e.V[1]);
    const auto at = [&](double t, double& x, double& y) {
        x = cx + e.U[0] * std::cos(t) + e.V[0] * std::sin(t);
        y = cy + e.U[1] * std::cos(t) + e.V[1] * std::sin(t);
    };
    double sx = 0, sy = 0;
    at(e.T0, sx, sy);
    PutPoint(OpMove, sx, sy, 0);
    if (ul == 0 || vl == 0) return; // no curve: the point alone
    const double sweep = e.T1 - e.T0;
    const double dot = e.U[0] * e.V[0] + e.U[1] * e.V[1];
    const double det = e.U[0] * e.V[1] - e.U[1] * e.V[0];
    const bool circle =
        std::fabs(ul - vl) <= 1e-9 * std::max(ul, vl) && std::fabs(dot) <= 1e-9 * ul * vl;
    if (circle) {
        const double phi = std::atan2(e.U[1], e.U[0]);
        double start = det > 0 ? phi + e.T0 : phi - e.T0;
        start = std::fmod(start, kTwoPi);
        if (start < 0) start += kTwoPi;
        const double s = e.Full ? -kTwoPi : (det > 0 ? sweep : -sweep);
        Put(TVectorRecord{OpArc, static_cast<float>(ul), static_cast<float>(start),
                          static_cast<float>(s)});
        return;
    }
    // An ellipse: points by the arc rule of the flatteners.
    const double perRadian = ArcStepsPerRadian(ul + vl);
    int64_t steps = static_cast<int64_t>(std::ceil(std::fabs(sweep) * perRadian));
    steps = std::clamp<int64_t>(steps, 1, kMaxCurvePoints);
    for (int64_t k = 1; k <= steps; ++k) {
        double x = 0, y = 0;
        at(k == steps ? e.T1 : e.T0 + sweep * static_cast<double>(k) / static_cast<double>(steps),
           x, y);
        PutPoint(OpLine, x, y, 0);
    }
}

void TDxfReader::WriteText(const TEntity& e) {
    TDxfReport& report = out_.Report;
    std::string text = ConvertText(e.Text, codePage_, release_ >= kFirstUtf8Release);
    if (text.size() > 100) text.resize(100);
    if (text.empty()) return;
    if (e.HeightMissing) {
        ++report.TextsSkipped;
        return;
    }
    // Height, width factor, rotation and slant from the two vectors of the placed text.
    const double b[2] = {e.B[0], e.B[1]}, up[2] = {e.Up[0], e.Up[1]};
    const double det = b[0] * up[1] - b[1] * up[0];
    if (std::hypot(b[0], b[1]) == 0 || det == 0 || !std::isfinite(det)) {
        ++report.TextsSkipped; // squeezed to nothing by its insertion
        return;
    }
    const double len = std::hypot(b[0], b[1]);
    const bool mirrored = det < 0;
    const double height = std::fabs(det) / len;
    const double xAxis[2] = {mirrored ? -b[0] / len : b[0] / len,
                             mirrored ? -b[1] / len : b[1] / len};
    double angle = std::atan2(xAxis[1], xAxis[0]) / kDegree;
    angle = std::fmod(angle, 360.0);
    if (angle < 0) angle += 360.0;
    double width = len / height * (mirrored ? -1.0 : 1.0);
    double slant = std::atan((up[0] * xAxis[0] + up[1] * xAxis[1]) / height) / kDegree;
    bool repaired = e.HeightRepaired;
    if (!(std::fabs(width) >= 0.01 && std::fabs(width) <= 10000)) {
        width = mirrored ? -1.0 : 1.0;
        repaired = true;
    }
    if (!(std::fabs(slant) <= 50)) {
        slant = std::clamp(std::isfinite(slant) ? slant : 0.0, -50.0, 50.0);
        repaired = true;
    }
    // The reference point and the alignment.
    uint8_t horizontal = 12;
    bool atAlignment = false;
    switch (e.H72) {
    case 1:
    case 4:
        horizontal = 26, atAlignment = true;
        break;
    case 2:
    case 5:
        horizontal = 18, atAlignment = true;
        break;
    default:
        break;
    }
    uint8_t vertical = e.V73 == 2 ? 128 : e.V73 == 3 ? 192 : 64;
    if (e.H72 == 4 && e.V73 == 0) vertical = 128; // "middle": centred both ways
    const double* ref = atAlignment ? e.P[1] : e.P[0];

    TTextLine line;
    line.X = static_cast<float>(ref[0]);
    line.Y = static_cast<float>(ref[1]);
    std::string font;
    if (e.Style >= 0 && e.Style < static_cast<int16_t>(styles_.size()))
        font = styles_[static_cast<size_t>(e.Style)].Font;
    line.FontName = ShortString<12>(MakeFontFileName(font).view().substr(0, 12));
    line.CaseMode = 'K';
    line.Height = static_cast<float>(height);
    line.WidthMode = 'V';
    line.WidthFactor = static_cast<float>(width);
    line.Length = 0;
    line.Slant = static_cast<float>(slant);
    line.Spacing = 2.5f;
    line.Alignment = static_cast<uint8_t>(horizontal + vertical);
    line.ArcRadius = 0;
    line.Angle = static_cast<float>(angle);
    line.Direction = 'P';
    line.LinePitch = 0;
    line.Text = ShortString<100>(text);
    line.Layer = static_cast<uint16_t>(std::max<int16_t>(e.Layer, 0));
    ClearTextLineExtra(line.Frame);
    // The line as the store will hold it (the empty width set as the import does) must be valid:
    // a line that is not would cut the store where it stands.
    TTextLine check = line;
    check.Length = 1.0f;
    if (!(height >= 0.01 && height <= 10000) || TextLineParamsInvalid(check)) {
        ++report.TextsSkipped;
        return;
    }
    if (repaired) ++report.TextsRepaired;
    out_.Texts.push_back(line);
}

void TDxfReader::Finish() {
    TDxfReport& report = out_.Report;
    if (report.Result == DxfDone && !endMark_) {
        // What was still open when the file ended is incomplete: it is dropped.
        if (haveEntity_ || haveVertex_ || inPolyline_ || expectValue_ || sectionOpen_)
            report.Truncated = true;
        haveEntity_ = haveVertex_ = false;
        if (inPolyline_) {
            polyClosed_ = false;
            CloseSequence();
        }
    }
    // The line types in the order of their definition, lengths in drawing units.
    for (size_t i = 0; i < lineTypes_.size() && i < kSolid; ++i) {
        const TLineType& t = lineTypes_[i];
        TDxfLineTypeRecord r{};
        r.Index = static_cast<uint8_t>(i);
        // Never more elements than dashes were given: the cutter reads only these.
        r.Elements = static_cast<uint8_t>(
            std::clamp<int32_t>(std::min(t.Elements, t.DashCount), 0, kDxfMaxDashes));
        // The record is packed: its floats are set by value.
        const auto scaled = [this](double v) {
            const auto f = static_cast<float>(v * ltScale_);
            return std::isfinite(f) ? f : 0.0f;
        };
        r.PatternLength = scaled(t.PatternLength);
        for (int k = 0; k < kDxfMaxDashes; ++k)
            r.Dashes[k] = k < t.DashCount ? scaled(t.Dashes[k]) : 0.0f;
        out_.LineTypes.push_back(r);
    }
}

// Splits bytes into lines: CR LF, LF and CR each end a line.
class TLineSplitter {
  public:
    template <class OnLine> void Feed(std::string_view data, OnLine onLine) {
        size_t i = 0;
        if (pendingCr_ && !data.empty() && data[0] == '\n') i = 1;
        pendingCr_ = false;
        while (i < data.size()) {
            size_t end = i;
            while (end < data.size() && data[end] != '\n' && data[end] != '\r') ++end;
            if (end == data.size()) {
                Keep(data.substr(i));
                return;
            }
            Keep(data.substr(i, end - i));
            if (!onLine(std::string_view(partial_))) {
                partial_.clear();
                stopped_ = true;
                return;
            }
            partial_.clear();
            i = end + 1;
            if (data[end] == '\r') {
                if (i < data.size() && data[i] == '\n')
                    ++i;
                else if (i == data.size())
                    pendingCr_ = true;
            }
        }
    }
    template <class OnLine> void End(OnLine onLine) {
        if (!stopped_ && !partial_.empty()) onLine(std::string_view(partial_));
        partial_.clear();
    }
    bool Stopped() const { return stopped_; }

  private:
    void Keep(std::string_view part) {
        // Only the first characters of a long line count; the rest is dropped.
        const size_t room = kMaxLine + 1 > partial_.size() ? kMaxLine + 1 - partial_.size() : 0;
        partial_.append(part.substr(0, room));
    }
    std::string partial_;
    bool pendingCr_ = false, stopped_ = false;
};

} // namespace

// ---- Release check ---------------------------------------------------------------------------

int32_t DxfRelease(std::string_view head) {
    TLineSplitter split;
    int32_t lines = 0, found = 0, release = 0;
    split.Feed(head, [&](std::string_view l) {
        ++lines;
        const std::string_view t = Trim(l);
        if (found == 1) {
            found = t == "1" ? 2 : -1;
        } else if (found == 2) {
            release = ReleaseNumber(t);
            return false;
        } else if (t == "$ACADVER" && lines <= 51) {
            found = 1;
        }
        return found != -1 && (lines < 51 || found > 0);
    });
    return release;
}

void CheckDxfVersion(std::string_view file) {
    std::string head;
    {
        TFile f;
        if (!FileExistsChecked(file)) return;
        AssignFileChecked(f, file);
        ResetFileChecked(f, 1, 0);
        if (f.fd < 0) return;
        head.resize(16384);
        uint32_t got = 0;
        BlockReadLongChecked(f, head.data(), static_cast<uint32_t>(head.size()), got);
        head.resize(got);
        CloseFileChecked(f);
    }
    const int32_t release = DxfRelease(head);
    if (release < 1010) return;
    Str255 text("AC" + std::to_string(release));
    if (release == 1012) {
        text.Append(" Ver. 13 (R13 DXF)");
    } else if (release == 1014) {
        text.Append(" Ver. 14 (R14 DXF)");
    } else {
        DrawCommandBar();
        WriteCellTextPlain(1, 1, text, 274, 261);
    }
    std::string box(text.view());
    for (int16_t n : {3154, 3155, 3156, 3157, 2486, 2487}) box += "\r\n" + GetText(n, -39).str();
    ShowInfo(Str255(box));
}

// ---- Reading ---------------------------------------------------------------------------------

void ReadDxfText(std::string_view text, TDxfOutput& out, const TDxfLimits& limits) {
    out = TDxfOutput{};
    TDxfReader reader(out, limits);
    TLineSplitter split;
    const auto line = [&](std::string_view l) { return reader.Line(l); };
    split.Feed(text, line);
    split.End(line);
    reader.Finish();
}

void ReadDxfFile(std::string_view dxf, std::string_view vectorFile, std::string_view textFile,
                 std::string_view lineTypeFile, TDxfReport& report) {
    report = TDxfReport{};
    TFile in;
    if (dxf.empty() || !FileExistsChecked(dxf) || !GuardedCall([&] {
            AssignFileChecked(in, dxf);
            ResetFileChecked(in, 1, 0);
        }) ||
        in.fd < 0) {
        if (in.fd >= 0) CloseFileChecked(in);
        report.Result = DxfCannotOpen;
        return;
    }
    auto vectors = std::make_unique<TRecordWriter>(vectorFile, false);
    if (!vectors->Ok()) {
        CloseFileChecked(in);
        report.Result = DxfCannotCreate;
        return;
    }
    const int64_t size = std::max<int32_t>(FileSizeChecked(in), 1);
    TDxfOutput out;
    TDxfReader reader(out, TDxfLimits{});
    TLineSplitter split;
    bool writeFailed = false;
    int64_t polled = 0;
    const auto drain = [&] {
        if (!out.Records.empty()) {
            vectors->Put(out.Records.data(), out.Records.size());
            out.Records.clear();
        }
    };
    const auto line = [&](std::string_view l) {
        const bool more = reader.Line(l);
        if (reader.Groups() - polled >= kPollGroups) {
            polled = reader.Groups();
            TickBusyIndicator();
            if (CheckEscCancel()) {
                reader.Cancel();
                return false;
            }
        }
        if (out.Records.size() >= 1000) drain();
        return more;
    };
    StartProgress(100);
    std::string chunk(65000, '\0');
    int64_t done = 0;
    while (!split.Stopped() && !reader.Ended()) {
        uint32_t got = 0;
        BlockReadLongChecked(in, chunk.data(), static_cast<uint32_t>(chunk.size()), got);
        if (got == 0) break;
        split.Feed(std::string_view(chunk.data(), got), line);
        done += got;
        UpdateProgress(static_cast<int32_t>(std::min<int64_t>(done * 100 / size, 100)));
    }
    if (!reader.Ended()) split.End(line);
    CloseFileChecked(in);
    reader.Finish();
    drain();
    if (!vectors->Close()) writeFailed = true;
    vectors.reset();
    report = out.Report;
    if (report.Result == DxfCancelled) {
        DeleteFileIfExists(vectorFile);
        DeleteFileIfExists(textFile);
        DeleteFileIfExists(lineTypeFile);
        return;
    }
    // The text lines: their 160-byte parameter parts.
    std::string texts;
    texts.reserve(out.Texts.size() * kTextLineParamSize);
    for (const TTextLine& t : out.Texts)
        texts.append(reinterpret_cast<const char*>(&t), kTextLineParamSize);
    if (!SaveBytes(textFile, texts.data(), texts.size())) writeFailed = true;
    if (!SaveBytes(lineTypeFile, out.LineTypes.data(),
                   out.LineTypes.size() * sizeof(TDxfLineTypeRecord)))
        writeFailed = true;
    if (writeFailed && report.Result == DxfDone) report.Result = DxfWriteError;
}

} // namespace vumo
