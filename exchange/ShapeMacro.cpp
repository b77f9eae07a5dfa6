#include "exchange/ShapeMacro.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ImportFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace vumo {

namespace {

constexpr size_t kLineChars = 59;
constexpr size_t kFirstWordChars = 9;
constexpr int kLabels = 1000;
constexpr double kDeg = kPi / 180;

struct TMacroLabel {
    std::string Name; // at most 8 characters, case kept
    int32_t Line = -1;
};

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.';
}
bool IsWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The lines of the macro, each cut to its first 59 characters.
std::vector<std::string> MacroLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(pos, end - pos);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.emplace_back(l.substr(0, kLineChars));
        pos = end + 1;
    }
    return lines;
}

// The first word: up to the first blank, at most 9 characters, upper-cased.
std::string FirstWord(const std::string& line, size_t& scan) {
    size_t end = 0;
    while (end < line.size() && line[end] != ' ') ++end;
    std::string word = line.substr(0, std::min(end, kFirstWordChars));
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    scan = std::min(end, kFirstWordChars);
    return word;
}

struct TPoint {
    double x = 0, y = 0;
};

class TMacroInterpreter {
  public:
    TMacroInterpreter(std::string_view text, int16_t arcResolution,
                      const std::function<bool()>& cancel, const TShapeMacroLimits& limits)
        : lines_(MacroLines(text)), resolution_(arcResolution), cancel_(cancel), limits_(limits) {}

    TShapeMacroRun Run() {
        labels_.resize(1);
        Load();
        if (err_ == MacroOk && labels_[0].Line < 0) err_ = MacroNoMain;
        // A load error leaves the error standing: nothing is drawn.
        if (err_ == MacroOk) Routine(0, 0);
        return TShapeMacroRun{err_, std::move(unrecognised_), std::move(out_)};
    }

  private:
    // ---- Loading: the routine labels
    void Load() {
        bool open = false;
        for (size_t n = 0; n < lines_.size() && err_ == MacroOk; ++n) {
            line_ = &lines_[n];
            const std::string word = FirstWord(*line_, scan_);
            if (word == "PR") {
                if (open) {
                    err_ = MacroLoopError;
                } else if (labels_.size() >= kLabels) {
                    err_ = MacroTooManyRoutines;
                } else {
                    open = true;
                    const std::string name = ReadWordCut(8);
                    if (name == "MAIN")
                        labels_[0] = TMacroLabel{name, static_cast<int32_t>(n)};
                    else
                        labels_.push_back(TMacroLabel{name, static_cast<int32_t>(n)});
                }
            } else if (word == "END") {
                open = false;
            }
            if (Cancelled()) err_ = MacroCancelled;
        }
    }

    bool Cancelled() { return cancel_ && cancel_(); }

    // ---- Arguments
    double Number() {
        const std::string& l = *line_;
        while (scan_ < l.size() && !IsNumberChar(l[scan_])) {
            if (l[scan_] == ';') {
                scan_ = l.size();
                break;
            }
            ++scan_;
        }
        const size_t from = scan_;
        while (scan_ < l.size() && IsNumberChar(l[scan_])) ++scan_;
        std::string run = l.substr(from, scan_ - from);
        if (run.empty()) {
            if (err_ == MacroOk) err_ = MacroNumberMissing;
            return 0;
        }
        if (const size_t comma = run.find(','); comma != std::string::npos) run[comma] = '.';
        char* stop = nullptr;
        const double v = std::strtod(run.c_str(), &stop);
        if (stop == run.c_str() || *stop != '\0' || !std::isfinite(static_cast<float>(v))) {
            if (err_ == MacroOk) err_ = MacroNumberUnreadable;
            return 0;
        }
        return v;
    }
    std::string ReadWord() {
        const std::string& l = *line_;
        while (scan_ < l.size() && l[scan_] == ' ') ++scan_;
        const size_t from = scan_;
        while (scan_ < l.size() && IsWordChar(l[scan_])) ++scan_;
        std::string word = l.substr(from, scan_ - from);
        if (scan_ < l.size() && l[scan_] == ';') scan_ = l.size();
        return word;
    }
    std::string ReadWordCut(size_t n) { return ReadWord().substr(0, n); }

    // ---- Output
    void Put(const TVectorRecord& r) {
        if (out_.size() >= limits_.Records) {
            if (err_ == MacroOk) err_ = MacroWriteError;
            return;
        }
        out_.push_back(r);
    }
    void WritePendingMove() {
        if (!movePending_) return;
        movePending_ = false;
        Put(lastMove_);
    }
    static TVectorRecord Rec(uint8_t op, double x, double y, double z = 0) {
        return TVectorRecord{op, static_cast<float>(x), static_cast<float>(y),
                             static_cast<float>(z)};
    }

    // ---- Drawing primitives
    void MoveTo(double x, double y) {
        const TVectorRecord target = Rec(OpMove, x, y);
        // A move to where the pen already is, or to the move still pending, changes nothing;
        // a move back to an earlier move's point after lines were drawn starts a new path.
        if (movePending_ && lastMove_.X == target.X && lastMove_.Y == target.Y) return;
        if (cur_.X == target.X && cur_.Y == target.Y && (cur_.Op == OpMove || !out_.empty()))
            return;
        lastMove_ = target;
        movePending_ = true;
        prev_ = cur_;
        cur_ = target;
        *rounding_ = 0;
    }
    void LineTo(double x, double y) {
        if (*rounding_ > 0 && !RoundCorner(x, y)) return;
        WritePendingMove();
        const TVectorRecord r = Rec(OpLine, x, y);
        Put(r);
        prev_ = cur_;
        cur_ = r;
    }
    // The fillet of the corner at the current point; false on an error (nothing drawn).
    bool RoundCorner(double x, double y) {
        // Only a corner reached by a line can be rounded: after a move (or anywhere the line to
        // the corner is not the last record) the radius waits for the next corner.
        if (movePending_ || out_.empty() || (cur_.Op != OpLine && cur_.Op != OpLine3D) ||
            out_.back().X != cur_.X || out_.back().Y != cur_.Y)
            return true;
        const double r = *rounding_;
        const TPoint a{prev_.X, prev_.Y}, b{cur_.X, cur_.Y}, c{x, y};
        auto near = [](const TPoint& p, const TPoint& q) {
            return std::fabs(p.x - q.x) < 0.05 && std::fabs(p.y - q.y) < 0.05;
        };
        if (near(a, b) || near(b, c) || near(a, c)) return Fail(MacroRoundingError);
        const double d1 = std::atan2(b.y - a.y, b.x - a.x), d2 = std::atan2(c.y - b.y, c.x - b.x);
        double t = d2 - d1;
        while (t > kPi) t -= 2 * kPi;
        while (t < -kPi) t += 2 * kPi;
        if (std::fabs(t) > kPi - 0.01) return Fail(MacroRoundingError);
        const double d = std::fabs(std::tan(t / 2) * r);
        const double ab = std::hypot(b.x - a.x, b.y - a.y), bc = std::hypot(c.x - b.x, c.y - b.y);
        if (d > ab || d > bc) return Fail(MacroRoundingError);
        out_.pop_back(); // the line to the corner gives way to the line to the tangent point
        const TPoint t1{b.x - d * std::cos(d1), b.y - d * std::sin(d1)};
        Put(Rec(OpLine, t1.x, t1.y));
        const double start = d1 - (t > 0 ? kPi / 2 : -kPi / 2);
        TVectorRecord pts[kMaxCurvePoints];
        int16_t n = 0;
        const int16_t saved = Geo.ArcResolution;
        Geo.ArcResolution = resolution_;
        ArcToLines(pts, n, static_cast<float>(t1.x), static_cast<float>(t1.y), 0,
                   static_cast<float>(r), static_cast<float>(r), static_cast<float>(start),
                   static_cast<float>(t));
        Geo.ArcResolution = saved;
        TVectorRecord last = Rec(OpLine, t1.x, t1.y);
        for (int16_t i = 0; i < n; ++i) {
            last = Rec(OpLine, pts[i].X, pts[i].Y);
            Put(last);
        }
        cur_ = last;
        *rounding_ = 0;
        return true;
    }
    bool Fail(int16_t code) {
        if (err_ == MacroOk) err_ = code;
        return false;
    }

    // The arc from the start angle through the sweep (degrees) around (cx, cy).
    void Arc(double start, double sweep, double r, double cx, double cy) {
        auto at = [&](double a) {
            return TPoint{cx + r * std::cos(a * kDeg), cy + r * std::sin(a * kDeg)};
        };
        if (sweep == 360 || sweep == -360) {
            const TPoint p = at(start);
            MoveTo(p.x, p.y);
        }
        double k = std::clamp(r / 8 * resolution_, 12 / kPi, 80.0);
        const double n = sweep * kDeg * k;
        if (n < 0) k = -k;
        if (std::fabs(n) > 2) {
            const double steps = RoundHalfEven(std::fabs(n));
            for (double i = 1; i <= steps - 1 && err_ == MacroOk; ++i) {
                const TPoint p = at(start + i / k / kDeg);
                LineTo(p.x, p.y);
            }
        } else {
            const TPoint p = at(start + sweep / 2);
            LineTo(p.x, p.y);
        }
        const TPoint e = at(start + sweep);
        LineTo(e.x, e.y);
    }
    // The polar angle of a point around a centre (degrees, 0 .. 360), as the arc cosine of
    // the X offset, held within -1 .. 1 so that it never fails (and, unlike a root widened
    // for that, is exact for points on the circle).
    static double AngleAround(double x, double y, double cx, double cy, double r) {
        const double t = std::clamp((x - cx) / r, -1.0, 1.0);
        double a = std::acos(t) / kDeg;
        if (y < cy) a = 360 - a;
        return a;
    }
    static double IntoFullTurn(double s) {
        if (s > 360)
            s -= 360;
        else if (s < -360)
            s += 360;
        return s;
    }
    void ArcToPoint() { // "O" cx cy r xe ye direction
        const double cx = Number(), cy = Number(), r = Number(), xe = Number(), ye = Number();
        if (err_ != MacroOk) return;
        const std::string& l = *line_;
        while (scan_ < l.size() && l[scan_] == ' ') ++scan_;
        if (scan_ >= l.size()) {
            Fail(MacroCancelled);
            return;
        }
        const bool ccw = l[scan_] == '+';
        if (r == 0) return;
        const double a0 = AngleAround(cur_.X, cur_.Y, cx, cy, r);
        const double a1 = AngleAround(xe, ye, cx, cy, r);
        Arc(a0, IntoFullTurn(ccw ? a1 - a0 + 360 : a1 - a0 - 360), r, cx, cy);
    }
    void ThreePointArc() { // "OP"
        double x1 = Number(), y1 = Number();
        const double x2 = Number(), y2 = Number(), x3 = Number(), y3 = Number();
        if (err_ != MacroOk) return;
        // The bisectors' slopes need chords that are not horizontal: the start point is raised
        // a little (a few times at most, so that huge values cannot hold the loop).
        for (int i = 0; i < 8 && (y2 == y1 || y3 == y1); ++i) y1 += 0.001;
        if (y2 == y1 || y3 == y1) return;
        const double m2 = (x2 - x1) / (y2 - y1), m3 = (x3 - x1) / (y3 - y1);
        if (m2 == m3) return; // on one line
        const double cx = ((x1 + (x3 - x1) / 2) * m3 + (y3 - y1) / 2 - (y2 - y1) / 2 -
                           (x1 + (x2 - x1) / 2) * m2) /
                          (m3 - m2);
        const double cy = y1 + (y2 - y1) / 2 + (x1 + (x2 - x1) / 2) * m2 - m2 * cx;
        const double r = std::hypot(x1 - cx, y1 - cy);
        if (!std::isfinite(r) || !(r > 0)) return;
        const double a1 = AngleAround(x1, y1, cx, cy, r), a3 = AngleAround(x3, y3, cx, cy, r);
        const bool ccw = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1) > 0;
        const TVectorRecord p1 = Rec(OpMove, x1, y1);
        if (cur_.X != p1.X || cur_.Y != p1.Y) MoveTo(x1, y1);
        Arc(a1, IntoFullTurn(ccw ? a3 - a1 + 360 : a3 - a1 - 360), r, cx, cy);
    }

    // ---- Routines and calls
    void Routine(int entry, int depth) {
        double rounding = 0;
        double* outer = rounding_;
        rounding_ = &rounding;
        prev_.Op = OpEmpty;
        for (size_t n = static_cast<size_t>(labels_[static_cast<size_t>(entry)].Line);
             n < lines_.size() && err_ == MacroOk; ++n) {
            if (++linesRun_ > limits_.Lines) {
                Fail(MacroLoopError);
                break;
            }
            line_ = &lines_[n];
            const std::string word = FirstWord(*line_, scan_);
            if (word == "END") break;
            Command(word, depth);
            if (err_ == MacroOk && Cancelled()) err_ = MacroCancelled;
        }
        rounding_ = outer;
    }

    void Call(int depth) {
        // The caller's pending move belongs to the caller, not to the routine's output.
        WritePendingMove();
        const std::string name = ReadWordCut(8);
        int entry = -1;
        for (size_t i = 1; i < labels_.size(); ++i)
            if (labels_[i].Name == name) {
                entry = static_cast<int>(i);
                break;
            }
        double scale = Number(), factor = Number(), angle = Number();
        const double step = Number();
        const std::string mirror = ReadWordCut(3);
        const double countValue = Number();
        if (err_ == MacroNumberMissing) err_ = MacroOk; // missing arguments count as 0
        auto sane = [](double v) { return v < 0.0001 || v > 10000 ? 1.0 : v; };
        scale = sane(scale);
        factor = sane(factor);
        TVectorRecord origin = cur_;
        if (err_ != MacroOk || entry < 0) return;
        if (depth >= limits_.CallDepth) {
            Fail(MacroLoopError);
            return;
        }
        const double count = RoundHalfEven(countValue);
        const bool mx = mirror.find('X') != std::string::npos,
                   my = mirror.find('Y') != std::string::npos;
        for (double i = 0; i <= count && err_ == MacroOk; ++i) {
            const size_t start = out_.size();
            Routine(entry, depth + 1);
            auto transform = [&](TVectorRecord& r) {
                double x = r.X * scale, y = r.Y * scale;
                const double rho = std::sqrt(x * x + y * y);
                double phi;
                if (x == 0)
                    phi = y > 0 ? kPi / 2 : -kPi / 2;
                else
                    phi = std::atan(y / x) + (x < 0 ? kPi : 0);
                x = rho * std::cos(phi + angle * kDeg);
                y = rho * std::sin(phi + angle * kDeg);
                if (mx) x = -x;
                if (my) y = -y;
                r.X = static_cast<float>(x + origin.X);
                r.Y = static_cast<float>(y + origin.Y);
            };
            for (size_t k = start; k < out_.size(); ++k)
                if (out_[k].Op == OpLine || out_[k].Op == OpMove || out_[k].Op == OpLine3D)
                    transform(out_[k]);
            // A move the routine left pending goes where the routine's output went.
            if (movePending_) transform(lastMove_);
            TVectorRecord end = cur_;
            transform(end);
            origin = end;
            scale *= factor;
            angle += step;
        }
        cur_ = origin;
    }

    void Command(const std::string& w, int depth) {
        if (w.empty() || w[0] == ';') return;
        if (w == "CALL") {
            Call(depth);
        } else if (w == "D" || w == "DR" || w == "M" || w == "MR" || w == "PIK") {
            double x = Number(), y = Number();
            if (err_ != MacroOk) return;
            if (w == "DR" || w == "MR") x += cur_.X, y += cur_.Y;
            if (w[0] == 'M' || w == "PIK") MoveTo(x, y);
            if (w[0] == 'D' || w == "PIK") LineTo(x, y);
        } else if (w == "D3A") {
            const double x = Number(), y = Number(), depthValue = Number();
            if (err_ != MacroOk) return;
            *rounding_ = 0;
            WritePendingMove();
            const TVectorRecord r = Rec(OpLine3D, x, y, -depthValue);
            Put(r);
            prev_ = cur_;
            cur_ = r;
        } else if (w == "O") {
            ArcToPoint();
        } else if (w == "OB") {
            const double start = Number(), sweep = Number(), r = Number();
            if (err_ != MacroOk) return;
            Arc(start, sweep, r, cur_.X - r * std::cos(start * kDeg),
                cur_.Y - r * std::sin(start * kDeg));
        } else if (w == "OBM") {
            const double start = Number(), sweep = Number(), r = Number(), cx = Number(),
                         cy = Number();
            if (err_ == MacroOk) Arc(start, sweep, r, cx, cy);
        } else if (w == "OK") {
            const double r = Number();
            if (err_ != MacroOk) return;
            const double cx = cur_.X, cy = cur_.Y;
            MoveTo(cx + r, cy);
            Arc(0, 360, r, cx, cy);
        } else if (w == "OP") {
            ThreePointArc();
        } else if (w == "R") {
            const double r = Number();
            if (err_ == MacroOk) *rounding_ = r;
        } else if (w == "RQ" || w == "RQA") {
            const double a = Number(), b = Number(), c = Number(), d = Number();
            if (err_ != MacroOk) return;
            const double x2 = w == "RQ" ? a + c : c, y2 = w == "RQ" ? b + d : d;
            MoveTo(a, b);
            LineTo(x2, b);
            LineTo(x2, y2);
            LineTo(a, y2);
            LineTo(a, b);
        } else if (w == "WZ") {
            const double n = Number();
            if (err_ != MacroOk) return;
            WritePendingMove();
            Put(Rec(OpLayer, std::clamp(RoundHalfEven(n), -32768.0, 32767.0), 0));
        } else if (w == "PR" || w == "RA" || w == "RE") {
        } else if (unrecognised_.size() < 4096) {
            unrecognised_ += w + " ";
        }
    }

    std::vector<std::string> lines_;
    int16_t resolution_;
    const std::function<bool()>& cancel_;
    TShapeMacroLimits limits_;
    std::vector<TMacroLabel> labels_;
    const std::string* line_ = nullptr;
    size_t scan_ = 0;
    TVectorRecord cur_{}, prev_{}, lastMove_{};
    bool movePending_ = false;
    double topRounding_ = 0;
    double* rounding_ = &topRounding_;
    int64_t linesRun_ = 0;
    std::vector<TVectorRecord> out_;
    std::string unrecognised_;
    int16_t err_ = MacroOk;
};

} // namespace

TShapeMacroRun RunShapeMacroText(std::string_view text, int16_t arcResolution,
                                 const std::function<bool()>& cancel,
                                 const TShapeMacroLimits& limits) {
    return TMacroInterpreter(text, arcResolution, cancel, limits).Run();
}

int16_t RunShapeMacro(std::string_view macroFile, std::string_view outputFile, size_t maxText,
                      std::string& unrecognised, bool cancellable) {
    unrecognised.clear();
    std::string text;
    if (!FileExistsChecked(macroFile) || !LoadBytesUpTo(macroFile, text, kMaxImportFileBytes))
        return MacroUnreadable;
    const std::function<bool()> cancel = [] { return EscapeAbortQ(); };
    TShapeMacroRun run =
        RunShapeMacroText(text, Geo.ArcResolution, cancellable ? cancel : std::function<bool()>{});
    if (!SaveRecords(outputFile, run.Records, false) && run.Error == MacroOk)
        run.Error = MacroWriteError;
    unrecognised = run.Unrecognised.substr(0, maxText);
    return run.Error;
}

} // namespace vumo
