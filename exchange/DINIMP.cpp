// The reader of the DIN/ISO program import: one pass over the text with a modal machine state.
#include "exchange/DINIMP.h"

#include "kernel/ToolBlocks.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace vumo {

namespace {

constexpr float kUnset = -10000.0f;

enum class Motion : uint8_t { None, Rapid, Linear, Clockwise, CounterClockwise };
enum class Detection : uint8_t { Undecided, Absolute, Incremental };

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool IsAlpha(char c) {
    return Upper(c) >= 'A' && Upper(c) <= 'Z';
}

// Words are read whatever their case: the letter given is upper case.
bool IsAddressLetter(char c) {
    switch (c) {
    case 'A':
    case 'B':
    case 'C':
    case 'F':
    case 'G':
    case 'I':
    case 'J':
    case 'K':
    case 'R':
    case 'S':
    case 'T':
    case 'X':
    case 'Y':
    case 'Z':
        return true;
    default:
        return false;
    }
}

bool IsNumberOrCommaChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The polar angle of p around c in [0, 2 pi), by the arc cosine of the X distance.
double PolarAngle(double px, double py, double cx, double cy, double radius) {
    const double q = (px - cx) / radius;
    double a = q >= 1.0 ? 0.0 : q <= -1.0 ? std::numbers::pi : std::acos(q);
    if (py < cy) a = kTwoPi - a;
    return a;
}

// The words that follow an O-word of a subprogram, a loop or a condition. An O-word without one
// of them is a program number.
bool IsFlowKeyword(std::string word) {
    for (char& c : word) c = Upper(c);
    static constexpr std::array<std::string_view, 15> kWords = {
        "SUB",    "ENDSUB", "CALL",  "RETURN", "DO",        "WHILE", "ENDWHILE", "IF",
        "ELSEIF", "ELSE",   "ENDIF", "REPEAT", "ENDREPEAT", "BREAK", "CONTINUE"};
    return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// The plane of the arcs (G17, G18, G19) as its two axes and the axis normal to it, with the
// centre words of the two axes: XY with I, J; ZX with K, I; YZ with J, K. G2 turns clockwise in
// the first-to-second axis frame, as seen from the normal axis.
enum class Plane : uint8_t { XY, ZX, YZ };
struct TInPlane {
    double a, b, n;
};
TInPlane ToPlane(Plane plane, double x, double y, double z) {
    switch (plane) {
    case Plane::ZX:
        return {z, x, y};
    case Plane::YZ:
        return {y, z, x};
    default:
        return {x, y, z};
    }
}
void FromPlane(Plane plane, const TInPlane& p, double& x, double& y, double& z) {
    switch (plane) {
    case Plane::ZX:
        z = p.a, x = p.b, y = p.n;
        break;
    case Plane::YZ:
        y = p.a, z = p.b, x = p.n;
        break;
    default:
        x = p.a, y = p.b, z = p.n;
        break;
    }
}

// An arc in its plane: centre, radius, start angle and sweep (radians).
struct TPlaneArc {
    double ca = 0, cb = 0, radius = 0, start = 0, sweep = 0;
};

class TDinIsoReader {
  public:
    TDinIsoReader(uint8_t options, std::string_view toolName, const TDinIsoUi& ui, TDinIsoRead& out)
        : options_(options), toolName_(toolName), ui_(ui), out_(out),
          scale_((options & DinIsoInch) != 0 ? 25.4f : 1.0f) {}

    // False when the reading ends (an error or a cancel). number counts the program's lines
    // from 1.
    bool Line(std::string_view line, int32_t number) {
        lineNo_ = number;
        while (!line.empty() && (static_cast<unsigned char>(line[0]) < 33 ||
                                 static_cast<unsigned char>(line[0]) > 125))
            line.remove_prefix(1);
        if (line.empty()) return true;
        line_ = line;
        if (line[0] == '#') {
            Assignment();
            return Stopped();
        }
        const char first = Upper(line[0]);
        if (first < 'A' || first > 'Z') return true;
        moveWord_ = false;
        given_ = 0;
        px_ = x_, py_ = y_, pz_ = z_;
        size_t pos = 0;
        while (pos < line_.size() && out_.Error == DinIsoOk) {
            const char c = line_[pos];
            if (c == '(') {
                // A comment in the block: the words after it count.
                const size_t close = line_.find(')', pos);
                if (close == std::string_view::npos) break;
                pos = close + 1;
                continue;
            }
            if (c == ';' || c == '[' || c == '{') break;
            const char letter = Upper(c);
            if (letter == 'O') {
                if (!OWord(pos)) break;
                continue;
            }
            if (!IsAddressLetter(letter)) {
                ++pos;
                continue;
            }
            next_ = pos + 1;
            if (!Word(pos, letter)) break;
            pos = next_;
        }
        if (out_.Error == DinIsoOk && (given_ & kGivenK) != 0) KWords();
        if (!Stopped()) return false;
        if (moveWord_) RunMotion();
        return !(ui_.Cancelled && ui_.Cancelled());
    }

    void Finish() {
        if (out_.Error != DinIsoOk) return;
        if (blockOpen_) Push(TVectorRecord{OpToolEnd, 0, 0, 0});
        blockOpen_ = false;
    }

  private:
    // The words given in the current block.
    static constexpr uint16_t kGivenX = 1, kGivenY = 2, kGivenZ = 4, kGivenI = 8, kGivenJ = 16,
                              kGivenK = 32, kGivenR = 64;

    bool ThreeD() const { return (options_ & DinIso3D) != 0; }

    // False when an error stopped the reading; the line is kept for the message.
    bool Stopped() {
        if (out_.Error == DinIsoOk) return true;
        out_.StopLine = lineNo_;
        out_.StopText = std::string(line_);
        return false;
    }
    void Fail(uint8_t error) {
        if (out_.Error == DinIsoOk) out_.Error = error;
    }

    // ---- Parameters and expressions, as G-code generators write them: "#1003 = 0.0139" sets
    // a parameter, and a word's value may be "#1003" or "[#1003*28.35]". Parameters never set
    // are 0. Anything else (named parameters, functions, comparisons) stops the reading.
    void SkipBlanks(size_t& i) const {
        while (i < line_.size() && (line_[i] == ' ' || line_[i] == '\t')) ++i;
    }
    bool PlainNumber(size_t& i, double& v) const {
        SkipBlanks(i);
        size_t end = i;
        while (end < line_.size() &&
               ((line_[end] >= '0' && line_[end] <= '9') || line_[end] == '.'))
            ++end;
        if (end == i) return false;
        const std::string text(line_.substr(i, end - i));
        char* stop = nullptr;
        v = std::strtod(text.c_str(), &stop);
        if (stop == text.c_str() || *stop != '\0') return false;
        i = end;
        return true;
    }
    bool Parameter(size_t& i, double& v) { // at '#'
        ++i;
        double n = 0;
        if (!Factor(i, n) || !(n >= 1 && n < 100000)) return false;
        const auto found = params_.find(static_cast<int>(n));
        v = found == params_.end() ? 0.0 : found->second;
        return true;
    }
    bool Factor(size_t& i, double& v) {
        if (++depth_ > 32) return false; // nesting this deep is no program
        SkipBlanks(i);
        bool ok = false;
        if (i < line_.size() && line_[i] == '[') {
            ++i;
            ok = Sum(i, v);
            SkipBlanks(i);
            ok = ok && i < line_.size() && line_[i] == ']';
            if (ok) ++i;
        } else if (i < line_.size() && line_[i] == '#') {
            ok = Parameter(i, v);
        } else if (i < line_.size() && (line_[i] == '-' || line_[i] == '+')) {
            const bool minus = line_[i] == '-';
            ++i;
            ok = Factor(i, v);
            if (minus) v = -v;
        } else {
            ok = PlainNumber(i, v);
        }
        --depth_;
        return ok;
    }
    bool Product(size_t& i, double& v) {
        if (!Factor(i, v)) return false;
        for (;;) {
            SkipBlanks(i);
            if (i >= line_.size() || (line_[i] != '*' && line_[i] != '/')) return true;
            const bool divide = line_[i] == '/';
            ++i;
            double w = 0;
            if (!Factor(i, w)) return false;
            if (divide && w == 0) return false;
            v = divide ? v / w : v * w;
        }
    }
    bool Sum(size_t& i, double& v) {
        if (!Product(i, v)) return false;
        for (;;) {
            SkipBlanks(i);
            if (i >= line_.size() || (line_[i] != '+' && line_[i] != '-')) return true;
            const bool minus = line_[i] == '-';
            ++i;
            double w = 0;
            if (!Product(i, w)) return false;
            v = minus ? v - w : v + w;
        }
    }
    // "#n = value" lines.
    void Assignment() {
        size_t i = 1;
        double n = 0, v = 0;
        depth_ = 0;
        bool ok = PlainNumber(i, n) && n >= 1 && n < 100000;
        SkipBlanks(i);
        ok = ok && i < line_.size() && line_[i] == '=';
        if (ok) {
            ++i;
            ok = Factor(i, v) && std::isfinite(static_cast<float>(v));
        }
        if (!ok) {
            Fail(DinIsoExpression);
            return;
        }
        params_[static_cast<int>(n)] = v;
    }

    // An O-word at pos: a program number is passed over; one that starts a subprogram, a call,
    // a loop or a condition stops the reading, since the blocks it repeats or leaves out are not
    // followed. False then.
    bool OWord(size_t& pos) {
        size_t i = pos + 1;
        SkipBlanks(i);
        if (i < line_.size() && line_[i] == '<') {
            Fail(DinIsoSubprogram); // named O-words belong to subprograms
            return false;
        }
        while (i < line_.size() && IsDigit(line_[i])) ++i;
        SkipBlanks(i);
        size_t end = i;
        while (end < line_.size() && IsAlpha(line_[end])) ++end;
        if (end > i && IsFlowKeyword(std::string(line_.substr(i, end - i)))) {
            Fail(DinIsoSubprogram);
            return false;
        }
        pos = i;
        return true;
    }

    // The number after the letter at pos; false (and an error) when there is none.
    bool Number(size_t pos, float& value) {
        size_t e = pos + 1;
        SkipBlanks(e);
        if (e < line_.size() && line_[e] == '=') ++e;
        SkipBlanks(e);
        const bool signedTerm = e + 1 < line_.size() && (line_[e] == '-' || line_[e] == '+') &&
                                (line_[e + 1] == '[' || line_[e + 1] == '#');
        if (signedTerm || (e < line_.size() && (line_[e] == '[' || line_[e] == '#'))) {
            double v = 0;
            depth_ = 0;
            const bool ok = Factor(e, v);
            const auto f = static_cast<float>(v);
            if (!ok || !std::isfinite(f)) {
                Fail(DinIsoExpression);
                return false;
            }
            value = f;
            next_ = e; // the brackets are part of the word
            return true;
        }
        size_t i = pos + 1;
        while (i < line_.size() && !IsNumberOrCommaChar(line_[i])) ++i;
        size_t end = i;
        while (end < line_.size() && IsNumberOrCommaChar(line_[end])) ++end;
        std::string text(line_.substr(i, end - i));
        std::replace(text.begin(), text.end(), ',', '.');
        const char* start = text.c_str();
        if (*start == '+') ++start;
        char* stop = nullptr;
        const double v = *start != '\0' && *start != '+' ? std::strtod(start, &stop) : 0.0;
        const auto f = static_cast<float>(v);
        if (stop == nullptr || stop == start || *stop != '\0' || !std::isfinite(f)) {
            Fail(DinIsoBadNumber);
            return false;
        }
        value = f;
        return true;
    }

    // Handles the word whose letter (upper case) stands at pos; false drops the rest of the
    // line.
    bool Word(size_t pos, char letter) {
        if (letter == 'G') return GWord(pos);
        float v = 0;
        if (!Number(pos, v)) return false;
        switch (letter) {
        case 'F':
            f_ = v > 30.0f ? v / 1000.0f : v;
            break;
        case 'I':
            i_ = v;
            given_ |= kGivenI;
            radiusForm_ = false;
            moveWord_ = true;
            break;
        case 'J':
            j_ = v;
            given_ |= kGivenJ;
            radiusForm_ = false;
            moveWord_ = true;
            break;
        case 'K':
            // A centre word of arcs in the XZ and YZ planes; elsewhere the line does not move
            // (decided when the whole block is known).
            k_ = v;
            given_ |= kGivenK;
            moveWord_ = false;
            break;
        case 'R':
            r_ = v;
            given_ |= kGivenR;
            radiusForm_ = true;
            moveWord_ = true;
            break;
        case 'S':
            s_ = v;
            break;
        case 'T':
            t_ = v == 0.0f ? 1.0f : v;
            toolPending_ = true;
            break;
        case 'X':
            x_ = v;
            given_ |= kGivenX;
            moveWord_ = true;
            break;
        case 'Y':
            y_ = v;
            given_ |= kGivenY;
            moveWord_ = true;
            break;
        case 'Z':
            z_ = v;
            given_ |= kGivenZ;
            moveWord_ = true;
            break;
        default: // A, B, C: rotary axes, not taken
            break;
        }
        return true;
    }

    bool GWord(size_t pos) {
        const char c1 = pos + 1 < line_.size() ? line_[pos + 1] : '\0';
        const char c2 = pos + 2 < line_.size() ? line_[pos + 2] : '\0';
        const char c3 = pos + 3 < line_.size() ? line_[pos + 3] : '\0';
        if (c1 == '\0') {
            motion_ = Motion::None;
            return false;
        }
        if (!IsDigit(c1)) return true;
        const bool twoDigits = IsDigit(c2);
        // G17.1 and the like (planes and modes of other axes) are not these words.
        const bool whole = twoDigits && c3 != '.' && !IsDigit(c3);
        switch (c1) {
        case '0':
            if (c2 == '\0') {
                motion_ = Motion::Rapid;
                return false;
            }
            if (!twoDigits || c2 == '0') motion_ = Motion::Rapid;
            if (c2 == '1') motion_ = Motion::Linear;
            if (c2 == '2') motion_ = Motion::Clockwise;
            if (c2 == '3') motion_ = Motion::CounterClockwise;
            if (c2 == '4') return Dwell();
            return true;
        case '1':
            if (!twoDigits) motion_ = Motion::Linear;
            if (whole && c2 == '7') plane_ = Plane::XY;
            if (whole && c2 == '8') plane_ = Plane::ZX;
            if (whole && c2 == '9') plane_ = Plane::YZ;
            return true;
        case '2':
            if (!twoDigits) motion_ = Motion::Clockwise;
            if (whole && (c2 == '0' || c2 == '1')) Units(c2 == '0');
            return true;
        case '3':
            if (!twoDigits) motion_ = Motion::CounterClockwise;
            if (c2 == '0' || c2 == '1') motion_ = Motion::None;
            return true;
        case '4':
            if (!twoDigits) return Dwell();
            return true;
        case '9':
            return c2 != '8';
        default:
            return true;
        }
    }

    // A dwell's X or P word is a time, not a position: the line does not move.
    bool Dwell() {
        moveWord_ = false;
        return false;
    }

    // G20 (inch) and G21 (millimetres). The options name the units the program starts in; a
    // program that sets other units is asked about once: followed, every later units word
    // switches the scale; otherwise the units of the options hold for the whole program.
    void Units(bool inch) {
        const float scale = inch ? 25.4f : 1.0f;
        if (scale == scale_ || units_ == UnitsKeep) return;
        if (units_ == UnitsAsk)
            units_ = ui_.FollowUnits && ui_.FollowUnits(inch, lineNo_) ? UnitsFollow : UnitsKeep;
        if (units_ == UnitsFollow) Rescale(scale);
    }
    // The state held in program units goes over into the new units; words of this block are
    // already in them.
    void Rescale(float scale) {
        const float f = scale_ / scale;
        auto convert = [f](float& v) {
            if (v > kUnset) v *= f;
        };
        if ((given_ & kGivenX) == 0) convert(x_);
        if ((given_ & kGivenY) == 0) convert(y_);
        if ((given_ & kGivenZ) == 0) convert(z_);
        if ((given_ & kGivenI) == 0) i_ *= f;
        if ((given_ & kGivenJ) == 0) j_ *= f;
        if ((given_ & kGivenK) == 0) k_ *= f;
        if ((given_ & kGivenR) == 0) r_ *= f;
        convert(px_), convert(py_), convert(pz_);
        last_.X *= f, last_.Y *= f, last_.Z *= f;
        scale_ = scale;
    }

    // An arc in the XZ or YZ plane reads its K word as a centre; anywhere else the K word is not
    // read, and the line does not move: the user is asked once whether to go on.
    void KWords() {
        const bool arc = motion_ == Motion::Clockwise || motion_ == Motion::CounterClockwise;
        if (arc && plane_ != Plane::XY) {
            if ((given_ & kGivenR) == 0) radiusForm_ = false;
            moveWord_ = true;
            return;
        }
        if (kAsked_) return;
        kAsked_ = true;
        if (!(ui_.AcceptKWords && ui_.AcceptKWords())) Fail(DinIsoKDeclined);
    }

    bool Known() const { return x_ > kUnset && y_ > kUnset && z_ > kUnset; }
    bool KnownBefore() const { return px_ > kUnset && py_ > kUnset && pz_ > kUnset; }

    void RunMotion() {
        switch (motion_) {
        case Motion::Rapid:
            if (toolPending_) ToolChange();
            if (!Known()) return;
            if (ThreeD() && (options_ & DinIsoRapidPoints) != 0)
                Point(OpPoint, x_, y_, -z_);
            else
                Point(OpMove, x_, y_, 0);
            break;
        case Motion::Linear:
            if (!Known()) return;
            RaiseHighestZ(z_);
            if (toolPending_) ToolChange();
            if (ThreeD())
                Point(OpLine3D, x_, y_, -z_);
            else
                Point(OpLine, x_, y_, 0);
            out_.SomethingWritten = true;
            break;
        case Motion::Clockwise:
        case Motion::CounterClockwise: {
            out_.SomethingWritten = true;
            const bool cw = motion_ == Motion::Clockwise;
            // A helix in the XY plane is drawn as its arc in 2D; in 3D it needs its depths.
            const bool helix = pz_ > kUnset && z_ > kUnset && z_ != pz_;
            if (plane_ == Plane::XY && !(ThreeD() && helix)) {
                // An arc without its end point cannot be placed.
                if (!(x_ > kUnset && y_ > kUnset)) return Refuse();
                TPlaneArc arc;
                if (!ArcInPlane(cw, last_.X, last_.Y, x_, y_, arc)) return;
                Push(TVectorRecord{OpArc, static_cast<float>(arc.radius * scale_),
                                   static_cast<float>(arc.start), static_cast<float>(arc.sweep)});
                last_ = TVectorRecord{OpArc, x_, y_, last_.Z};
            } else {
                SpaceArc(cw);
            }
            break;
        }
        case Motion::None:
            break;
        }
    }

    void Refuse() {
        if (out_.RefusedArcs++ == 0) out_.FirstRefusedLine = lineNo_;
    }

    void RaiseHighestZ(double z) {
        out_.HighestZ = std::max(out_.HighestZ, static_cast<float>(z * scale_));
    }

    void Push(const TVectorRecord& r) { out_.Records.push_back(r); }

    void Point(uint8_t op, float x, float y, float z) {
        if (op == last_.Op && x == last_.X && y == last_.Y && z == last_.Z) return;
        Push(TVectorRecord{op, x * scale_, y * scale_, z * scale_});
        last_ = TVectorRecord{op, x, y, z};
    }

    // The centre words of the plane: as given (absolute centres keep their last value) and as
    // offsets from the start, where a word the block does not give is 0.
    void CentreWords(double& absA, double& absB, double& incA, double& incB) const {
        auto inc = [this](float v, uint16_t flag) { return (given_ & flag) != 0 ? v : 0.0; };
        switch (plane_) {
        case Plane::ZX:
            absA = k_, absB = i_, incA = inc(k_, kGivenK), incB = inc(i_, kGivenI);
            break;
        case Plane::YZ:
            absA = j_, absB = k_, incA = inc(j_, kGivenJ), incB = inc(k_, kGivenK);
            break;
        default:
            absA = i_, absB = j_, incA = inc(i_, kGivenI), incB = inc(j_, kGivenJ);
            break;
        }
    }

    bool CentreIncremental(double sa, double sb, double ea, double eb, double absA, double absB,
                           double incA, double incB) {
        switch (options_ & DinIsoCentreMask) {
        case 2:
            return true;
        case 1:
            Detect(sa, sb, ea, eb, absA, absB, incA, incB);
            return detection_ == Detection::Incremental;
        default:
            return false;
        }
    }

    void Detect(double sa, double sb, double ea, double eb, double absA, double absB, double incA,
                double incB) {
        const double r1 = std::hypot(sa - absA, sb - absB);
        const double r2 = std::hypot(ea - absA, eb - absB);
        const double h = std::hypot(ea - sa, eb - sb) / 2;
        const double ri = std::hypot(incA, incB);
        const bool absoluteFits = std::fabs(r1 - r2) < 0.003 && h <= r1;
        const bool incrementalFits = h <= ri;
        switch (detection_) {
        case Detection::Undecided:
            if (absoluteFits) {
                ++out_.AbsoluteCount;
                detection_ = Detection::Absolute;
            } else if (incrementalFits) {
                ++out_.IncrementalCount;
                detection_ = Detection::Incremental;
            }
            break;
        case Detection::Incremental:
            if (incrementalFits)
                ++out_.IncrementalCount;
            else if (absoluteFits)
                ++out_.AbsoluteCount;
            break;
        case Detection::Absolute:
            if (absoluteFits)
                ++out_.AbsoluteCount;
            else if (incrementalFits)
                ++out_.IncrementalCount;
            break;
        }
    }

    // The arc of the block from (sa, sb) to (ea, eb) in the current plane (program units), by
    // its centre words or its radius; false when it has no radius.
    bool ArcInPlane(bool clockwise, double sa, double sb, double ea, double eb, TPlaneArc& arc) {
        if (radiusForm_) {
            if (!RadiusCentre(clockwise, sa, sb, ea, eb, arc.ca, arc.cb)) return false;
            arc.radius = std::hypot(sa - arc.ca, sb - arc.cb);
        } else {
            double absA = 0, absB = 0, incA = 0, incB = 0;
            CentreWords(absA, absB, incA, incB);
            if (CentreIncremental(sa, sb, ea, eb, absA, absB, incA, incB)) {
                arc.ca = sa + incA;
                arc.cb = sb + incB;
                arc.radius = std::hypot(incA, incB);
            } else {
                arc.ca = absA;
                arc.cb = absB;
                arc.radius = std::hypot(sa - absA, sb - absB);
            }
        }
        if (!(arc.radius >= 0.001) || !std::isfinite(arc.radius)) return false;
        arc.start = PolarAngle(sa, sb, arc.ca, arc.cb, arc.radius);
        const double end = PolarAngle(ea, eb, arc.ca, arc.cb, arc.radius);
        double sweep = end - arc.start + (clockwise ? -kTwoPi : kTwoPi);
        while (sweep > kTwoPi) sweep -= kTwoPi;
        while (sweep < -kTwoPi) sweep += kTwoPi;
        arc.sweep = sweep;
        return true;
    }

    // The centre of the radius form; false when the radius is below half the chord.
    bool RadiusCentre(bool clockwise, double sa, double sb, double ea, double eb, double& ca,
                      double& cb) const {
        const bool negative = r_ < 0;
        const double r = std::fabs(r_);
        const double ma = (sa + ea) / 2.0, mb = (sb + eb) / 2.0;
        const double da = ea - ma, db = eb - mb;
        const double half2 = da * da + db * db;
        if (half2 > r * r) return false;
        double d = std::sqrt(r * r - half2);
        // Clockwise with a positive radius and counter-clockwise with a negative one turn the
        // centre to the right of the chord.
        if (clockwise != negative) d = -d;
        ca = ma, cb = mb;
        if (half2 > 0) {
            const double len = std::sqrt(half2);
            ca += d * -db / len;
            cb += d * da / len;
        }
        return true;
    }

    // An arc that the drawing cannot hold as an arc record: one in the XZ or YZ plane, or a
    // helix in 3D. It is flattened in its plane as the import flattens its arcs, the axis
    // normal to the plane going evenly from start to end, and written as lines (in 2D their
    // view from above).
    void SpaceArc(bool clockwise) {
        if (!KnownBefore() || !Known()) return Refuse();
        const TInPlane s = ToPlane(plane_, px_, py_, pz_);
        const TInPlane e = ToPlane(plane_, x_, y_, z_);
        TPlaneArc arc;
        if (!ArcInPlane(clockwise, s.a, s.b, e.a, e.b, arc)) return;
        // In millimetres, so that the steps are those of the arcs of the drawing.
        std::vector<TVectorRecord>& points = arcPoints_;
        points.resize(kMaxCurvePoints);
        int32_t count = 0;
        ArcToLinesDouble(points.data(), count, static_cast<float>(s.a * scale_),
                         static_cast<float>(s.b * scale_), 0.0f, arc.radius * scale_,
                         arc.radius * scale_, arc.start, arc.sweep);
        const double ca = arc.ca * scale_, cb = arc.cb * scale_;
        double turned = 0, before = arc.start;
        for (int32_t k = 0; k < count; ++k) {
            TInPlane q{points[k].X / scale_, points[k].Y / scale_, e.n};
            if (k + 1 < count) {
                const double angle = std::atan2(points[k].Y - cb, points[k].X - ca);
                double step = std::remainder(angle - before, kTwoPi);
                before = angle;
                turned += step;
                const double t = arc.sweep != 0 ? std::clamp(turned / arc.sweep, 0.0, 1.0) : 1.0;
                q.n = s.n + (e.n - s.n) * t;
            } else {
                q = e; // the arc ends where the block says
            }
            double x = 0, y = 0, z = 0;
            FromPlane(plane_, q, x, y, z);
            RaiseHighestZ(z);
            if (ThreeD())
                Point(OpLine3D, static_cast<float>(x), static_cast<float>(y),
                      static_cast<float>(-z));
            else
                Point(OpLine, static_cast<float>(x), static_cast<float>(y), 0);
        }
    }

    void ToolChange() {
        toolPending_ = false;
        if (!ThreeD()) return;
        TToolRecord tool{};
        tool.Version = 53;
        std::string name = "DIN/ISO " + std::string(toolName_);
        if (name.size() > 40) name.resize(40);
        tool.Name = ShortString<40>(name);
        tool.SnR = 3.0f;
        tool.VXY = f_;
        tool.EVZ = f_;
        tool.Spd = s_;
        const long n = std::lround(std::clamp(t_, 1.0f, 65535.0f));
        tool.WSt = static_cast<uint16_t>(n);
        tool.Far = LayerColour(static_cast<int16_t>((n - 1) % 50));
        TToolBlock block{};
        FillToolBlock(static_cast<uint16_t>(n), tool, block, PathKindImport);
        if (blockOpen_) Push(TVectorRecord{OpToolEnd, 0, 0, 0});
        for (int k = 0; k < kToolBlockHead; ++k) Push(block.Rec[k]);
        blockOpen_ = true;
    }

    enum UnitsAnswer : uint8_t { UnitsAsk, UnitsFollow, UnitsKeep };

    uint8_t options_;
    std::string_view toolName_;
    const TDinIsoUi& ui_;
    TDinIsoRead& out_;
    float scale_;
    UnitsAnswer units_ = UnitsAsk;
    std::string_view line_;
    int32_t lineNo_ = 0;
    size_t next_ = 0; // where the words go on after the current one
    int depth_ = 0;
    std::map<int, double> params_;
    std::vector<TVectorRecord> arcPoints_;
    bool moveWord_ = false;
    uint16_t given_ = 0;
    float x_ = kUnset, y_ = kUnset, z_ = kUnset;
    float px_ = kUnset, py_ = kUnset, pz_ = kUnset; // where the block starts
    float i_ = 0, j_ = 0, k_ = 0, r_ = 0, f_ = 0, s_ = 0, t_ = 0;
    bool radiusForm_ = false;
    Motion motion_ = Motion::Linear;
    Plane plane_ = Plane::XY;
    bool toolPending_ = false, blockOpen_ = false, kAsked_ = false;
    // No point yet: the first move is always written, so that the import never starts with a
    // line drawn from wherever the target file left off.
    TVectorRecord last_{OpEmpty, 0, 0, 0};
    Detection detection_ = Detection::Undecided;
};

} // namespace

void ReadDinIsoText(std::string_view text, uint8_t options, std::string_view toolName,
                    const TDinIsoUi& ui, TDinIsoRead& out) {
    out = TDinIsoRead{};
    TDinIsoReader reader(options, toolName, ui, out);
    size_t pos = 0;
    int32_t number = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > 255) line = line.substr(0, 255);
        if (!reader.Line(line, number)) break;
    }
    reader.Finish();
}

std::vector<TVectorRecord> CleanUpDinIsoRecords(const std::vector<TVectorRecord>& in) {
    std::vector<TVectorRecord> out;
    out.reserve(in.size());
    // A move waits until something is drawn from it; its first line waits until it is known
    // not to be the zero-length plunge that a Z-only move leaves behind.
    bool haveMove = false, haveLine = false;
    TVectorRecord move{}, line{};
    auto plunge = [&] {
        return std::fabs(line.X - move.X) < 0.001f && std::fabs(line.Y - move.Y) < 0.001f;
    };
    auto flushLine = [&] {
        if (haveLine && !plunge()) {
            out.push_back(move);
            out.push_back(line);
        }
        haveLine = false;
    };
    for (const TVectorRecord& r : in) {
        if (r.Op == OpLayer) continue;
        if (r.Op == OpMove) {
            flushLine();
            haveMove = true;
            move = r;
            continue;
        }
        if (!haveMove) {
            out.push_back(r);
            continue;
        }
        if (!haveLine && r.Op == OpLine) {
            line = r;
            haveLine = true;
            continue;
        }
        // Something is drawn from the move: it stays, and the plunge (if any) goes.
        out.push_back(move);
        if (haveLine && !plunge()) out.push_back(line);
        out.push_back(r);
        haveMove = haveLine = false;
    }
    flushLine();
    return out;
}

} // namespace vumo
