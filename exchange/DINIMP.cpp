// The reader of the DIN/ISO program import: one pass over the text with a modal machine state.
#include "exchange/DINIMP.h"

#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "toolpath/blocks/ToolBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <string>

namespace vumo {

namespace {

constexpr float kUnset = -10000.0f;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

enum class Motion : uint8_t { None, Rapid, Linear, Clockwise, CounterClockwise };
enum class Detection : uint8_t { Undecided, Absolute, Incremental };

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

bool IsNumberChar(char c) {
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

class TDinIsoReader {
  public:
    TDinIsoReader(uint8_t options, std::string_view toolName, const TDinIsoUi& ui, TDinIsoRead& out)
        : options_(options), toolName_(toolName), ui_(ui), out_(out),
          scale_((options & DinIsoInch) != 0 ? 25.4f : 1.0f) {}

    // False when the reading ends (an error or a cancel).
    bool Line(std::string_view line) {
        while (!line.empty() && (static_cast<unsigned char>(line[0]) < 33 ||
                                 static_cast<unsigned char>(line[0]) > 125))
            line.remove_prefix(1);
        if (line.empty()) return true;
        line_ = line;
        if (line[0] == '#') {
            Assignment();
            return out_.Error == DinIsoOk;
        }
        const char first = line[0] >= 'a' && line[0] <= 'z' ? line[0] - 32 : line[0];
        if (first < 'A' || first > 'Z') return true;
        moveWord_ = false;
        size_t pos = 0;
        while (pos < line_.size() && out_.Error == DinIsoOk) {
            const char c = line_[pos];
            if (c == '(' || c == ';' || c == '[' || c == '{') break;
            if (!IsAddressLetter(c)) {
                ++pos;
                continue;
            }
            next_ = pos + 1;
            if (!Word(pos)) break;
            pos = next_;
        }
        if (out_.Error != DinIsoOk) return false;
        if (moveWord_) RunMotion();
        return !(ui_.Cancelled && ui_.Cancelled());
    }

    void Finish() {
        if (out_.Error != DinIsoOk) return;
        if (blockOpen_) Push(TVectorRecord{OpToolEnd, 0, 0, 0});
        blockOpen_ = false;
    }

  private:
    bool ThreeD() const { return (options_ & DinIso3D) != 0; }

    // ---- Parameters and expressions, as G-code generators write them: "#1003 = 0.0139" sets
    // a parameter, and a word's value may be "#1003" or "[#1003*28.35]". Parameters never set
    // are 0. Anything else inside the brackets is an unreadable number.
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
            out_.Error = DinIsoBadNumber;
            return;
        }
        params_[static_cast<int>(n)] = v;
    }

    // The number after the letter at pos; false (and error 1) when there is none.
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
                out_.Error = DinIsoBadNumber;
                return false;
            }
            value = f;
            next_ = e; // the brackets are part of the word
            return true;
        }
        size_t i = pos + 1;
        while (i < line_.size() && !IsNumberChar(line_[i])) ++i;
        size_t end = i;
        while (end < line_.size() && IsNumberChar(line_[end])) ++end;
        std::string text(line_.substr(i, end - i));
        std::replace(text.begin(), text.end(), ',', '.');
        const char* start = text.c_str();
        if (*start == '+') ++start;
        char* stop = nullptr;
        const double v = *start != '\0' && *start != '+' ? std::strtod(start, &stop) : 0.0;
        const auto f = static_cast<float>(v);
        if (stop == nullptr || stop == start || *stop != '\0' || !std::isfinite(f)) {
            out_.Error = DinIsoBadNumber;
            return false;
        }
        value = f;
        return true;
    }

    // Handles the word whose letter stands at pos; false drops the rest of the line.
    bool Word(size_t pos) {
        const char letter = line_[pos];
        if (letter == 'G') return GWord(pos);
        float v = 0;
        if (!Number(pos, v)) return false;
        switch (letter) {
        case 'F':
            f_ = v > 30.0f ? v / 1000.0f : v;
            break;
        case 'I':
            i_ = v;
            radiusForm_ = false;
            moveWord_ = true;
            break;
        case 'J':
            j_ = v;
            radiusForm_ = false;
            moveWord_ = true;
            break;
        case 'K':
            moveWord_ = false;
            if (!kAsked_) {
                kAsked_ = true;
                if (!(ui_.AcceptKWords && ui_.AcceptKWords())) {
                    out_.Error = DinIsoKDeclined;
                    return false;
                }
            }
            break;
        case 'R':
            r_ = v;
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
            moveWord_ = true;
            break;
        case 'Y':
            y_ = v;
            moveWord_ = true;
            break;
        case 'Z':
            z_ = v;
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
        if (c1 == '\0') {
            motion_ = Motion::None;
            return false;
        }
        if (!IsDigit(c1)) return true;
        const bool twoDigits = IsDigit(c2);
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
            return true;
        case '2':
            if (!twoDigits) motion_ = Motion::Clockwise;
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

    bool Known() const { return x_ > kUnset && y_ > kUnset && z_ > kUnset; }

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
            out_.HighestZ = std::max(out_.HighestZ, z_);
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
            // An arc without its end point cannot be placed.
            if (!(x_ > kUnset && y_ > kUnset)) {
                ++out_.RefusedArcs;
                return;
            }
            const bool cw = motion_ == Motion::Clockwise;
            if (radiusForm_)
                RadiusArc(cw);
            else
                CentreArc(cw, i_, j_, CentreIncremental());
            break;
        }
        case Motion::None:
            break;
        }
    }

    void Push(const TVectorRecord& r) { out_.Records.push_back(r); }

    void Point(uint8_t op, float x, float y, float z) {
        if (op == last_.Op && x == last_.X && y == last_.Y && z == last_.Z) return;
        Push(TVectorRecord{op, x * scale_, y * scale_, z * scale_});
        last_ = TVectorRecord{op, x, y, z};
    }

    bool CentreIncremental() {
        switch (options_ & DinIsoCentreMask) {
        case 2:
            return true;
        case 1:
            Detect();
            return detection_ == Detection::Incremental;
        default:
            return false;
        }
    }

    void Detect() {
        const double r1 = std::hypot(last_.X - i_, last_.Y - j_);
        const double r2 = std::hypot(x_ - i_, y_ - j_);
        const double h = std::hypot(x_ - last_.X, y_ - last_.Y) / 2;
        const double ri = std::hypot(i_, j_);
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

    void CentreArc(bool clockwise, double i, double j, bool incremental) {
        double cx = i, cy = j, radius = 0;
        if (incremental) {
            cx = last_.X + i;
            cy = last_.Y + j;
            radius = std::hypot(i, j);
        } else {
            radius = std::hypot(last_.X - cx, last_.Y - cy);
        }
        if (!(radius >= 0.001) || !std::isfinite(radius)) return;
        const double start = PolarAngle(last_.X, last_.Y, cx, cy, radius);
        const double end = PolarAngle(x_, y_, cx, cy, radius);
        double sweep = end - start + (clockwise ? -kTwoPi : kTwoPi);
        while (sweep > kTwoPi) sweep -= kTwoPi;
        while (sweep < -kTwoPi) sweep += kTwoPi;
        Push(TVectorRecord{OpArc, static_cast<float>(radius * scale_), static_cast<float>(start),
                           static_cast<float>(sweep)});
        last_ = TVectorRecord{OpArc, x_, y_, last_.Z};
    }

    void RadiusArc(bool clockwise) {
        const bool negative = r_ < 0;
        const double r = std::fabs(r_);
        const double mx = (last_.X + x_) / 2.0, my = (last_.Y + y_) / 2.0;
        const double ex = x_ - mx, ey = y_ - my;
        const double half2 = ex * ex + ey * ey;
        if (half2 > r * r) return;
        double d = std::sqrt(r * r - half2);
        // Clockwise with a positive radius and counter-clockwise with a negative one turn the
        // centre to the right of the chord.
        if (clockwise != negative) d = -d;
        double cx = mx, cy = my;
        if (half2 > 0) {
            const double len = std::sqrt(half2);
            cx += d * -ey / len;
            cy += d * ex / len;
        }
        CentreArc(clockwise, cx, cy, false);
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

    uint8_t options_;
    std::string_view toolName_;
    const TDinIsoUi& ui_;
    TDinIsoRead& out_;
    float scale_;
    std::string_view line_;
    size_t next_ = 0; // where the words go on after the current one
    int depth_ = 0;
    std::map<int, double> params_;
    bool moveWord_ = false;
    float x_ = kUnset, y_ = kUnset, z_ = kUnset;
    float i_ = 0, j_ = 0, r_ = 0, f_ = 0, s_ = 0, t_ = 0;
    bool radiusForm_ = false;
    Motion motion_ = Motion::Linear;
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
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > 255) line = line.substr(0, 255);
        if (!reader.Line(line)) break;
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
