// The HP-GL import: a scanner of plotter files that turns pen moves, lines, arcs, circles and
// rectangles into vector records, one layer per pen, and lists the commands it does not draw.
#include "exchange/HPGL.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "vectordata/LayerFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vumo {

namespace {

constexpr size_t kMaxNumberChars = 39;
constexpr size_t kMaxReport = 253;
// Plotter coordinates beyond this are no drawing any plotter makes.
constexpr double kMaxUnits = 1.0e9;
// The scaling points before IP sets them: the corners of an A4 sheet in landscape, the page the
// plotter files that name none are usually made for.
constexpr double kPageX = 11880, kPageY = 8400;

enum class THpglAction : uint8_t {
    Absolute,
    Relative,
    PenDown,
    PenUp,
    ArcCentre,
    ArcCentreRelative,
    ArcThreePoints,
    ArcThreePointsRelative,
    Circle,
    Rectangle,
    RectangleRelative,
    SelectPen,
    InputPoints,
    InputPointsRelative,
    UserScale,
    Initialize,
    Hundredths,
    SkipParameters,
    SkipOne,
    Nothing,
    SkipAndReport,
    Report,
    Label,
    Encoded,
    Terminator,
    ReportToSemicolon,
};

struct THpglCommand {
    char name[3];
    THpglAction action;
};

using A = THpglAction;
// The commands in lookup order; the first match wins.
constexpr THpglCommand kCommands[] = {
    {"AA", A::ArcCentre},
    {"AR", A::ArcCentreRelative},
    {"AT", A::ArcThreePoints},
    {"CI", A::Circle},
    {"PA", A::Absolute},
    {"A ", A::Absolute},
    {"PD", A::PenDown},
    {"D ", A::PenDown},
    {"PE", A::Encoded},
    {"PR", A::Relative},
    {"PU", A::PenUp},
    {"U ", A::PenUp},
    {"RT", A::ArcThreePointsRelative},
    {"EA", A::Rectangle},
    {"ER", A::RectangleRelative},
    {"EW", A::SkipAndReport},
    {"EP", A::Report},
    {"FP", A::Report},
    {"PM", A::SkipAndReport},
    {"RA", A::Rectangle},
    {"RR", A::RectangleRelative},
    {"WG", A::SkipAndReport},
    {"AC", A::SkipAndReport},
    {"FT", A::SkipAndReport},
    {"LA", A::SkipAndReport},
    {"LT", A::SkipAndReport},
    {"PW", A::SkipAndReport},
    {"RF", A::SkipAndReport},
    {"SM", A::SkipOne},
    {"SP", A::SelectPen},
    {"UL", A::Report},
    {"WU", A::SkipAndReport},
    {"DF", A::Nothing},
    {"IN", A::Initialize},
    {"IP", A::InputPoints},
    {"IR", A::InputPointsRelative},
    {"IW", A::SkipAndReport},
    {"PG", A::SkipAndReport},
    {"RO", A::SkipAndReport},
    {"RP", A::SkipAndReport},
    {"SC", A::UserScale},
    {"AD", A::SkipAndReport},
    {"CF", A::SkipAndReport},
    {"CP", A::SkipAndReport},
    {"DI", A::SkipAndReport},
    {"DR", A::SkipAndReport},
    {"DT", A::Terminator},
    {"DV", A::SkipAndReport},
    {"ES", A::SkipAndReport},
    {"LB", A::Label},
    {"LO", A::SkipAndReport},
    {"SA", A::Report},
    {"SD", A::SkipAndReport},
    {"SI", A::SkipAndReport},
    {"SL", A::SkipAndReport},
    {"SR", A::SkipAndReport},
    {"SS", A::Report},
    {"TD", A::SkipAndReport},
    {"BP", A::SkipAndReport},
    {"CT", A::SkipAndReport},
    {"DL", A::SkipAndReport},
    {"EC", A::SkipAndReport},
    {"FR", A::Report},
    {"MC", A::SkipAndReport},
    {"MG", A::SkipAndReport},
    {"MT", A::SkipAndReport},
    {"FN", A::SkipOne},
    {"FO", A::SkipOne},
    {"OH", A::Report},
    {"OI", A::Report},
    {"OP", A::Report},
    {"OS", A::Report},
    {"PS", A::SkipAndReport},
    {"QL", A::SkipAndReport},
    {"ST", A::SkipAndReport},
    {"VS", A::SkipParameters},
    {"CR", A::SkipAndReport},
    {"NP", A::SkipAndReport},
    {"PC", A::SkipAndReport},
    {"SV", A::SkipAndReport},
    {"TR", A::SkipAndReport},
    {"FI", A::Report},
    {"N ", A::Report},
    {"SB", A::Report},
    {"DC", A::Report},
    {"DP", A::Report},
    {"OD", A::Report},
    {"Z0", A::SkipAndReport},
    {"SF", A::SkipAndReport},
    {"TA", A::Hundredths},
    {"UP", A::ReportToSemicolon},
};

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

class THpglScanner {
  public:
    THpglScanner(std::string_view text, const THpglReadSettings& s, THpglImport& out)
        : t_(text), s_(s), out_(out) {}

    void Run() {
        while (!out_.Stopped && pos_ < t_.size()) Token();
    }

  private:
    char At(size_t i) const { return i < t_.size() ? t_[i] : '\0'; }
    bool More() const { return pos_ < t_.size(); }
    void Consume(char c) {
        if (At(pos_) == c && More()) ++pos_;
    }

    void Token() {
        const char c = t_[pos_];
        if (IsNumberChar(c)) {
            TVectorRecord e{penDown_ ? OpLine : OpMove, 0, 0, 0};
            ReadPair(e, !absolute_);
            if (!out_.Stopped) Emit(e);
            Consume(';');
        } else if (c == 27) {
            ++pos_;
            Escape();
        } else if (IsLetter(c)) {
            const char name[2] = {Upper(c), Upper(At(pos_ + 1))};
            pos_ = std::min(pos_ + 2, t_.size());
            Command(name);
            Consume(';');
            Consume('\r');
            Consume('\n');
        } else {
            ++pos_;
        }
    }

    void Escape() {
        if (!More()) return;
        const char c = t_[pos_];
        if (c == '%') {
            pos_ = std::min(pos_ + 3, t_.size());
        } else if (c == 'E') {
            ++pos_;
        } else if (c == '.') {
            ++pos_;
            const char d = At(pos_);
            if (More() && std::strchr("()BEJKLORYZ", d)) {
                ++pos_;
            } else if (More() && std::strchr("@HIMN", d)) {
                const size_t colon = t_.find(':', pos_);
                if (colon == std::string_view::npos)
                    out_.Stopped = true;
                else
                    pos_ = colon + 1;
            }
        }
    }

    void Command(const char name[2]) {
        const THpglCommand* found = nullptr;
        for (const THpglCommand& cmd : kCommands)
            if (cmd.name[0] == name[0] && cmd.name[1] == name[1]) {
                found = &cmd;
                break;
            }
        const std::string mnemonic(name, 2);
        if (!found) {
            Report(mnemonic);
            // Numeric parameters belong to the instruction whatever it is; any other text runs
            // to the instruction's end.
            if (!SkipNumericParameters())
                while (More() && !std::strchr("; \r\n", t_[pos_])) ++pos_;
            return;
        }
        switch (found->action) {
        case A::Absolute:
            absolute_ = true;
            break;
        case A::Relative:
            absolute_ = false;
            break;
        case A::PenDown:
            penDown_ = true;
            break;
        case A::PenUp:
            penDown_ = false;
            break;
        case A::ArcCentre:
        case A::ArcCentreRelative:
            ArcAroundCentre(found->action == A::ArcCentreRelative);
            break;
        case A::ArcThreePoints:
        case A::ArcThreePointsRelative:
            ArcThroughPoints(found->action == A::ArcThreePointsRelative);
            break;
        case A::Circle:
            Circle();
            break;
        case A::Rectangle:
        case A::RectangleRelative:
            Rectangle(found->action == A::RectangleRelative);
            break;
        case A::SelectPen:
            SelectPen();
            break;
        case A::InputPoints:
        case A::InputPointsRelative:
            InputPoints(found->action == A::InputPointsRelative);
            break;
        case A::UserScale:
            UserScale();
            break;
        case A::Initialize:
            SkipParameters();
            // The plotter's start state: absolute plotting with the pen up, no user units.
            absolute_ = true;
            penDown_ = false;
            p1x_ = 0, p1y_ = 0, p2x_ = kPageX, p2y_ = kPageY;
            scaling_ = false;
            UpdateScaling();
            break;
        case A::Hundredths:
            SkipParameters();
            hundredths_ = true;
            break;
        case A::SkipParameters:
            SkipParameters();
            break;
        case A::SkipOne:
            if (More()) ++pos_;
            break;
        case A::Nothing:
            break;
        case A::SkipAndReport:
            SkipParameters();
            Report(mnemonic);
            break;
        case A::Report:
            // Its parameters are no coordinates.
            Report(mnemonic);
            SkipNumericParameters();
            break;
        case A::Label: {
            // The label's text is text to print, never commands.
            Report(mnemonic);
            const size_t end = t_.find(terminator_, pos_);
            pos_ = end == std::string_view::npos ? t_.size() : end + 1;
            break;
        }
        case A::Encoded: {
            // Encoded polylines end at their ";"; their characters are no commands.
            Report(mnemonic);
            const size_t end = t_.find(';', pos_);
            pos_ = end == std::string_view::npos ? t_.size() : end;
            break;
        }
        case A::Terminator:
            // DT sets the character that ends a label; DT; gives back the default ETX.
            if (More() && t_[pos_] != ';') {
                terminator_ = t_[pos_++];
                while (More() && t_[pos_] != ';' && !IsLetter(t_[pos_])) ++pos_;
            } else {
                terminator_ = 3;
            }
            break;
        case A::ReportToSemicolon: {
            Report(mnemonic);
            const size_t end = t_.find(';', pos_);
            pos_ = end == std::string_view::npos ? t_.size() : end;
            break;
        }
        }
    }

    void Report(const std::string& mnemonic) {
        if (out_.Report.size() < kMaxReport) out_.Report += mnemonic + ";";
    }

    void SkipParameters() {
        while (More() && !IsLetter(t_[pos_])) ++pos_;
    }

    // Passes over numbers and their separators; false when there were none.
    bool SkipNumericParameters() {
        const size_t start = pos_;
        while (More() && (IsNumberChar(t_[pos_]) || std::strchr(", \t\r\n", t_[pos_]))) ++pos_;
        return pos_ > start;
    }

    // The numbers of a parameter list, up to max, separated by commas or blanks.
    std::vector<double> Parameters(size_t max) {
        std::vector<double> v;
        while (!out_.Stopped && v.size() < max) {
            while (More() && std::strchr(", \t\r\n", t_[pos_])) ++pos_;
            if (!NumberFollows()) break;
            v.push_back(Number());
        }
        return v;
    }

    // A number: at most 39 other characters skipped, at most 39 number characters read. None
    // or no number stops the import.
    double Number() {
        for (size_t k = 0; k < kMaxNumberChars && More() && !IsNumberChar(t_[pos_]); ++k) ++pos_;
        const size_t start = pos_;
        while (More() && pos_ - start < kMaxNumberChars && IsNumberChar(t_[pos_])) ++pos_;
        std::string_view text = t_.substr(start, pos_ - start);
        if (!text.empty() && text[0] == '+') text.remove_prefix(1);
        double v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
            !std::isfinite(v)) {
            out_.Stopped = true;
            return 0;
        }
        return std::clamp(v, -kMaxUnits, kMaxUnits);
    }

    // A pair in the current units, in millimetres: a point, or with offset an offset from one.
    void ReadPair(TVectorRecord& e, bool offset) {
        const double u = Number();
        if (More()) ++pos_;
        const double v = Number();
        const double x = ax_ * u + (offset ? 0.0 : bx_), y = ay_ * v + (offset ? 0.0 : by_);
        e.X = static_cast<float>(std::clamp(x, -kMaxUnits, kMaxUnits) * s_.Scale);
        e.Y = static_cast<float>(std::clamp(y, -kMaxUnits, kMaxUnits) * s_.Scale);
    }

    // User units to plotter units as SC and the scaling points P1 and P2 define them.
    void UpdateScaling() {
        ax_ = ay_ = 1, bx_ = by_ = 0;
        if (!scaling_) return;
        const double dx = p2x_ - p1x_, dy = p2y_ - p1y_;
        const double ux = scX2_ - scX1_, uy = scY2_ - scY1_;
        if (scType_ == 2) {
            // Point factor: plotter units per user unit, the user minimum at P1.
            ax_ = scX2_, ay_ = scY2_;
        } else if (scType_ == 1) {
            // Isotropic: one unit size for both axes; the room left over is shared out by the
            // left and bottom percentages.
            const double f = std::min(std::fabs(dx / ux), std::fabs(dy / uy));
            ax_ = std::copysign(f, dx / ux), ay_ = std::copysign(f, dy / uy);
            const double spareX = std::fabs(dx) - f * std::fabs(ux);
            const double spareY = std::fabs(dy) - f * std::fabs(uy);
            bx_ = std::copysign(spareX * scLeft_ / 100.0, dx);
            by_ = std::copysign(spareY * scBottom_ / 100.0, dy);
        } else {
            ax_ = dx / ux, ay_ = dy / uy;
        }
        bx_ += p1x_ - scX1_ * ax_;
        by_ += p1y_ - scY1_ * ay_;
        if (!std::isfinite(ax_ + ay_ + bx_ + by_)) ax_ = ay_ = 1, bx_ = by_ = 0;
    }

    // SC: without parameters plotter units again, else the user units of the window from
    // (xmin, ymin) to (xmax, ymax) mapped onto P1 and P2.
    void UserScale() {
        const std::vector<double> v = Parameters(7);
        if (out_.Stopped) return;
        if (v.empty()) {
            scaling_ = false;
        } else if (v.size() >= 4) {
            const int type = v.size() > 4 ? static_cast<int>(std::lround(v[4])) : 0;
            const bool usable = type == 2
                                    ? v[1] != 0 && v[3] != 0
                                    : v[1] != v[0] && v[3] != v[2] && (type == 0 || type == 1);
            // A window of no size maps nowhere: the scaling stays as it was.
            if (!usable) return;
            scaling_ = true;
            scType_ = type;
            scX1_ = v[0], scX2_ = v[1], scY1_ = v[2], scY2_ = v[3];
            scLeft_ = v.size() > 5 ? std::clamp(v[5], 0.0, 100.0) : 50.0;
            scBottom_ = v.size() > 6 ? std::clamp(v[6], 0.0, 100.0) : 50.0;
        }
        UpdateScaling();
    }

    bool NumberFollows() const { return More() && IsNumberChar(t_[pos_]); }

    void Push(const TVectorRecord& r) { out_.Records.push_back(r); }

    void AddPendingMove() {
        if (!movePending_) return;
        Push(TVectorRecord{OpMove, cur_.X, cur_.Y, 0});
        movePending_ = false;
    }

    void Emit(TVectorRecord e) {
        if (movePending_) {
            if (e.Op != OpMove) Push(TVectorRecord{OpMove, cur_.X, cur_.Y, 0});
            movePending_ = false;
        }
        if (!absolute_) {
            e.X += cur_.X;
            e.Y += cur_.Y;
        }
        cur_ = e;
        Push(e);
    }

    // Steps per radian: from a chord angle when one follows, else the arc resolution.
    double ArcSteps() {
        char skipped = '\0';
        if (More() && std::strchr(" \n\r,;", t_[pos_])) skipped = t_[pos_++];
        // After a ";" the next number belongs to the next command.
        if (skipped != ';' && NumberFollows()) {
            const double angle = Number();
            const double steps = angle != 0 ? 52.0 / angle : double(s_.ArcStepsMax);
            return std::round(std::clamp(steps, double(s_.ArcStepsMin), double(s_.ArcStepsMax)));
        }
        return std::max<double>(s_.ArcResolution, 1);
    }

    TVectorRecord OnCircle(double cx, double cy, double r, double angle) const {
        return TVectorRecord{OpLine, static_cast<float>(cx + r * std::cos(angle)),
                             static_cast<float>(cy + r * std::sin(angle)), 0};
    }

    void AddArc(bool leadingMove, double steps, double sweep, double start, double r, double cx,
                double cy) {
        AddPendingMove();
        if (leadingMove) {
            TVectorRecord m = OnCircle(cx, cy, r, start);
            m.Op = OpMove;
            Push(m);
        }
        const double n = std::fabs(sweep * steps);
        if (n > 2) {
            const int count = static_cast<int>(std::lround(n)) - 1;
            const double step = (sweep < 0 ? -1.0 : 1.0) / steps;
            for (int k = 1; k <= count; ++k) Push(OnCircle(cx, cy, r, start + k * step));
        } else {
            Push(OnCircle(cx, cy, r, start + sweep / 2));
        }
        cur_ = OnCircle(cx, cy, r, start + sweep);
        Push(cur_);
    }

    // With the pen up an arc only carries the pen to its end.
    void MoveTo(double x, double y) {
        cur_ = TVectorRecord{OpMove, static_cast<float>(x), static_cast<float>(y), 0};
        movePending_ = true;
    }

    static bool UsableRadius(double r) { return std::isfinite(r) && r > 1.0e-9 && r < 1.0e8; }

    void ArcAroundCentre(bool relative) {
        TVectorRecord c{OpLine, 0, 0, 0};
        ReadPair(c, relative);
        double sweep = Number();
        if (out_.Stopped) return;
        const double steps = ArcSteps();
        double cx = c.X, cy = c.Y;
        if (relative) cx += cur_.X, cy += cur_.Y;
        sweep = sweep / (hundredths_ ? 100.0 : 1.0) * kPi / 180.0;
        // A sweep beyond a whole turn draws the whole circle.
        sweep = std::clamp(sweep, -kTwoPi, kTwoPi);
        const double r = std::hypot(cur_.X - cx, cur_.Y - cy);
        // An arc around its own start point has no radius: nothing to draw.
        if (!UsableRadius(r)) return;
        const double start = std::atan2(cur_.Y - cy, cur_.X - cx);
        if (!penDown_) {
            MoveTo(cx + r * std::cos(start + sweep), cy + r * std::sin(start + sweep));
            return;
        }
        AddArc(false, steps, sweep, start, r, cx, cy);
    }

    void ArcThroughPoints(bool relative) {
        TVectorRecord p1{OpLine, 0, 0, 0}, p2{OpLine, 0, 0, 0};
        ReadPair(p1, relative);
        if (More()) ++pos_;
        ReadPair(p2, relative);
        if (out_.Stopped) return;
        const double steps = ArcSteps();
        double x0 = cur_.X, y0 = cur_.Y, x1 = p1.X, y1 = p1.Y, x2 = p2.X, y2 = p2.Y;
        if (relative) x1 += x0, y1 += y0, x2 += x0, y2 += y0;
        if (!penDown_) {
            MoveTo(x2, y2);
            return;
        }
        // The centre: the crossing of the perpendicular bisectors; none for collinear points.
        const double d = 2 * (x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1));
        const double scale = std::max(
            {std::fabs(x1 - x0), std::fabs(y1 - y0), std::fabs(x2 - x0), std::fabs(y2 - y0)});
        if (!(std::fabs(d) > 1.0e-12 * scale * scale)) return;
        const double s0 = x0 * x0 + y0 * y0, s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2;
        const double cx = (s0 * (y1 - y2) + s1 * (y2 - y0) + s2 * (y0 - y1)) / d;
        const double cy = (s0 * (x2 - x1) + s1 * (x0 - x2) + s2 * (x1 - x0)) / d;
        const double r = std::hypot(x0 - cx, y0 - cy);
        if (!UsableRadius(r)) return;
        const double start = std::atan2(y0 - cy, x0 - cx);
        const double end = std::atan2(y2 - cy, x2 - cx);
        const double cross = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
        double sweep = cross > 0 ? end - start + kTwoPi : end - start - kTwoPi;
        if (sweep > kTwoPi) sweep -= kTwoPi;
        if (sweep < -kTwoPi) sweep += kTwoPi;
        AddArc(false, steps, sweep, start, r, cx, cy);
    }

    void Circle() {
        // The radius is in the current units of the X axis.
        const double r = std::clamp(Number() * std::fabs(ax_), -kMaxUnits, kMaxUnits) * s_.Scale;
        if (out_.Stopped) return;
        const double steps = ArcSteps();
        if (!UsableRadius(std::fabs(r))) return;
        const TVectorRecord centre = cur_;
        AddArc(true, steps, kTwoPi, 0, r, centre.X, centre.Y);
        // The pen goes back to the centre.
        cur_ = centre;
        movePending_ = true;
    }

    void Rectangle(bool relative) {
        TVectorRecord c{OpLine, 0, 0, 0};
        ReadPair(c, relative);
        if (out_.Stopped) return;
        const TVectorRecord p0 = cur_;
        if (relative) c.X += p0.X, c.Y += p0.Y;
        // An edged or filled rectangle is drawn whatever the pen state.
        const TVectorRecord corners[4] = {{OpLine, c.X, p0.Y, 0},
                                          {OpLine, c.X, c.Y, 0},
                                          {OpLine, p0.X, c.Y, 0},
                                          {OpLine, p0.X, p0.Y, 0}};
        AddPendingMove();
        for (const TVectorRecord& r : corners) Push(r);
        cur_ = p0;
        cur_.Op = OpLine;
    }

    void SelectPen() {
        if (!NumberFollows()) return;
        const double v = Number();
        if (out_.Stopped) return;
        const int32_t n = IntMod(static_cast<int32_t>(std::lround(std::fmod(v, 1.0e6))),
                                 std::max<int32_t>(s_.HighestLayer, 0) + 1);
        if (n <= 0 || n - 1 == layer_) return;
        layer_ = n - 1;
        Push(TVectorRecord{OpLayer, static_cast<float>(layer_), 0, 0});
        movePending_ = true;
    }

    // IP sets the scaling points in plotter units, IR in percent of the page; without
    // parameters both go back to the page's corners, with one point P2 keeps its distance.
    void InputPoints(bool percent) {
        const std::vector<double> v = Parameters(4);
        if (out_.Stopped) return;
        const double fx = percent ? kPageX / 100.0 : 1.0, fy = percent ? kPageY / 100.0 : 1.0;
        if (v.size() < 2) {
            p1x_ = 0, p1y_ = 0, p2x_ = kPageX, p2y_ = kPageY;
        } else {
            const double wx = p2x_ - p1x_, wy = p2y_ - p1y_;
            p1x_ = v[0] * fx, p1y_ = v[1] * fy;
            if (v.size() >= 4) {
                p2x_ = v[2] * fx, p2y_ = v[3] * fy;
            } else {
                p2x_ = p1x_ + wx, p2y_ = p1y_ + wy;
            }
        }
        // Points that coincide would map every user unit onto one point.
        if (p2x_ == p1x_) p2x_ = p1x_ + 1;
        if (p2y_ == p1y_) p2y_ = p1y_ + 1;
        UpdateScaling();
    }

    std::string_view t_;
    const THpglReadSettings& s_;
    THpglImport& out_;
    size_t pos_ = 0;
    TVectorRecord cur_{OpMove, 0, 0, 0};
    bool movePending_ = true, penDown_ = false, absolute_ = true, hundredths_ = false;
    int32_t layer_ = -1;
    char terminator_ = 3;
    // The scaling points P1 and P2 in plotter units and the user units of SC.
    double p1x_ = 0, p1y_ = 0, p2x_ = kPageX, p2y_ = kPageY;
    bool scaling_ = false;
    int scType_ = 0;
    double scX1_ = 0, scX2_ = 1, scY1_ = 0, scY2_ = 1, scLeft_ = 50, scBottom_ = 50;
    // Plotter units of a point in the current units: a * value + b for each axis.
    double ax_ = 1, bx_ = 0, ay_ = 1, by_ = 0;
};

} // namespace

void ReadHpglText(std::string_view text, const THpglReadSettings& settings, THpglImport& out) {
    out = THpglImport{};
    THpglScanner(text, settings, out).Run();
}

void ReadHpglFile(std::string_view target, std::string_view hpglFile) {
    THpglSettings s{};
    ReadHpglSettings(s);
    std::string bytes;
    if (!LoadImportFileOrTell(hpglFile, bytes)) {
        return;
    }
    THpglReadSettings rs;
    rs.Scale = s.Scale > 0 && std::isfinite(s.Scale) ? s.Scale : 0.025f;
    rs.HighestLayer = LayerFiles.HighestLayer;
    rs.ArcResolution = Geo.ArcResolution;
    rs.ArcStepsMin = Geo.ArcStepsMin;
    rs.ArcStepsMax = Geo.ArcStepsMax;
    THpglImport result;
    ReadHpglText(bytes, rs, result);
    if (!result.Report.empty()) {
        DrawCommandBar();
        ShowStatusMessage(0, GetText(284, -39) + " " + result.Report.substr(0, 200), 261, 12);
    }
    const bool whole = AppendImportedRecords(target, result.Records);
    if (result.Stopped) ShowErrorByNumber(58);
    PendingErrorCode = Code(result.Stopped || !whole ? ErrorCode::Cancelled : ErrorCode::None);
    FinishImport();
}

void ImportHpglFile(std::string_view target) {
    const Str255 name = ChooseFileInGroupFolder(50, "", 19, 0);
    if (!name.Empty()) ReadHpglFile(target, name.view());
}

} // namespace vumo
