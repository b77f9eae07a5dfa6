/*
 * Converts between vector records and a line-based macro text. Reading splits the text into lines,
 * and TMcrReader walks them: each command takes numbers from its own line, steps onto the
 * following lines for further points, and flattens circles and arcs into moves and short lines.
 * Writing goes the other way through TMcrWriter, which remembers the last position and layer, so
 * one writer must get the records in drawing order, between the header and trailer lines. The
 * import and export commands wrap both with file choice, progress and error display.
 */
#include "exchange/H_MCR.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "platform/Geometry.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/TextBlockOut.h"
#include "state/VumoPar.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>

namespace vumo {

namespace {

constexpr size_t kMaxNumber = 39;

struct TPt {
    double x = 0, y = 0;
};

// The lines of a macro: each ends at CR or LF (one more CR or LF right after it belongs to the
// same end), holds at most 255 characters; the last one counts without an end too.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // A longer line is cut and its remainder becomes a line of its own. Since two end characters
    // count as one end, "A\n\nB" gives two lines, without an empty one between. The views point
    // into text, which must outlive them.
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && end - pos < kMaxLine && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) {
            ++pos;
            if (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
        }
    }
    return lines;
}

// Serves a single Run, which moves the records out. It holds only views, so the text must stay
// alive until Run returns.
class TMcrReader {
  public:
    TMcrReader(std::string_view text, int16_t arcResolution)
        : lines_(SplitLines(text)), k_(arcResolution) {}

    std::vector<TVectorRecord> Run() {
        // NextLine advances the same line_, so lines used up as parameters are not read again as
        // commands. A failed command ends the loop, but the records gathered before it are still
        // returned.
        for (line_ = 0; line_ < lines_.size(); ++line_) {
            std::string_view l = lines_[line_];
            if (l.size() < 2) continue;
            const char c0 = UpperCaseChar(l[0]), c1 = UpperCaseChar(l[1]);
            const std::string cmd{c0, c1};
            // Dropping the two command characters keeps the digit of "C2" or "A3" from being read
            // as the first number.
            rest_ = l.substr(2);
            if (!Command(cmd)) break;
        }
        return std::move(out_);
    }

  private:
    // The next number on the current parameter text; nothing when there is none.
    std::optional<double> Number() {
        // Anything before the number is skipped, so separators need no checking. rest_ moves past
        // the run even when it turns out invalid.
        size_t i = 0;
        while (i < rest_.size() && !IsNumberChar(rest_[i])) ++i;
        size_t end = i;
        while (end < rest_.size() && end - i < kMaxNumber && IsNumberChar(rest_[end])) ++end;
        // strtod needs a terminated string, which a view into the text is not.
        const std::string run(rest_.substr(i, end - i));
        rest_ = rest_.substr(end);
        if (run.empty()) return std::nullopt;
        char* stop = nullptr;
        const double v = std::strtod(run.c_str(), &stop);
        // The whole run must convert: "1.2.3" stops at the second point and gives nothing. The
        // float test rejects values that would become infinite in a record.
        if (stop == run.c_str() || *stop != '\0' || !std::isfinite(static_cast<float>(v)))
            return std::nullopt;
        return v;
    }
    bool Point(TPt& p) {
        const auto x = Number();
        if (!x) return false;
        const auto y = Number();
        if (!y) return false;
        p = TPt{*x, *y};
        return true;
    }
    // The parameters of the element go on on the next line.
    bool NextLine() {
        if (line_ + 1 >= lines_.size()) return false;
        rest_ = lines_[++line_];
        return true;
    }

    // False ends the reading.
    bool Command(const std::string& cmd) {
        if (cmd == "LI") {
            TPt a, b;
            if (!Point(a) || !NextLine() || !Point(b)) return false;
            // Joined lines share one move: 0,0 to 5,0 followed by 5,0 to 5,5 gives a move and two
            // lines.
            if (!AtLast(a)) Put(OpMove, a);
            Put(OpLine, b);
        } else if (cmd == "PO") {
            TPt a;
            if (!Point(a)) return false;
            // A point becomes a line of no length, since a move alone draws nothing.
            Put(OpMove, a);
            Put(OpLine, a);
        } else if (cmd == "C2") {
            TPt a, b;
            if (!Point(a) || !NextLine() || !Point(b)) return false;
            // The two points are the ends of a diameter: 0,0 and 10,0 give centre 5,0 and radius
            // 5.
            const TPt c{(a.x + b.x) / 2, (a.y + b.y) / 2};
            Arc(c, std::hypot(b.x - a.x, b.y - a.y) / 2, 0, kTwoPi, true);
        } else if (cmd == "A3") {
            TPt p1, p2, p3;
            if (!Point(p1) || !NextLine() || !Point(p2) || !NextLine() || !Point(p3)) return false;
            ThreePointArc(p1, p2, p3);
        } else if (cmd == "YC" || cmd == "LC") {
            // Layer and colour are read but change nothing: all goes into the target layer.
            if (!Number()) return false;
        }
        return true;
    }

    // Compares exactly, in double: an end point that is off by rounding makes the next element
    // start with a new move.
    bool AtLast(const TPt& p) const { return haveLast_ && p.x == last_.x && p.y == last_.y; }

    void Put(uint8_t op, const TPt& p) {
        out_.push_back(TVectorRecord{op, static_cast<float>(p.x), static_cast<float>(p.y), 0});
        last_ = p;
        haveLast_ = true;
    }

    // The arc from angle a0 over the sweep s (counter-clockwise positive) around c.
    void Arc(const TPt& c, double r, double a0, double s, bool move) {
        if (!std::isfinite(r) || !std::isfinite(a0) || !std::isfinite(s)) return;
        auto at = [&](double a) { return TPt{c.x + r * std::cos(a), c.y + r * std::sin(a)}; };
        if (move) Put(OpMove, at(a0));
        const double k = k_;
        const double m = std::fabs(s) * k;
        // k is steps per radian. A full turn with k = 10 gives m = 62.8, so 62 points 0.1 apart up
        // to 6.2, then the end point at 6.283. A k of zero lands in the other branch, so the
        // division by k is never reached.
        if (m > 2) {
            const long steps = std::lround(m) - 1;
            const double step = (s < 0 ? -1.0 : 1.0) / k;
            for (long i = 1; i <= steps; ++i) Put(OpLine, at(a0 + i * step));
        } else {
            Put(OpLine, at(a0 + s / 2));
        }
        Put(OpLine, at(a0 + s));
    }

    static double PolarAngle(const TPt& p, const TPt& c, double r) {
        // Rounding can push the quotient just past 1, where acos gives no number.
        const double f = std::clamp((p.x - c.x) / r, -1.0, 1.0);
        const double a = std::acos(f);
        // acos covers only the upper half turn; points below the centre are mirrored into the
        // range from pi to two pi.
        return p.y < c.y ? kTwoPi - a : a;
    }

    void ThreePointArc(TPt p1, const TPt& p2, const TPt& p3) {
        // The bisectors' slopes need chords that are not horizontal: P1 is raised a little.
        for (int i = 0; i < 4 && (p2.y == p1.y || p3.y == p1.y); ++i) p1.y += 0.001;
        // At very large coordinates adding 0.001 changes nothing, and the slopes below would
        // divide by zero.
        if (p2.y == p1.y || p3.y == p1.y) return;
        const double k1 = -(p2.x - p1.x) / (p2.y - p1.y);
        const double k2 = -(p3.x - p1.x) / (p3.y - p1.y);
        if (k1 == k2) return; // on one line
        const TPt m1{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
        const TPt m2{(p1.x + p3.x) / 2, (p1.y + p3.y) / 2};
        TPt c;
        // Crosses the bisectors through m1 and m2. For 0,0, 1,1 and 0,2 the slopes are -1 and 0,
        // the centre is 0,1 and the radius 1.
        c.x = (m2.y - m1.y + k1 * m1.x - k2 * m2.x) / (k1 - k2);
        c.y = m1.y + k1 * (c.x - m1.x);
        const double r = std::hypot(p1.x - c.x, p1.y - c.y);
        if (!(r > 0) || !std::isfinite(r)) return;
        const double a0 = PolarAngle(p1, c, r);
        const double end = PolarAngle(p3, c, r);
        const double turn = (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x);
        // The side on which P2 lies sets the direction. In the same example turn is 2, a0 is 3/2
        // pi and end is 1/2 pi, so s is pi, counter-clockwise.
        double s = turn > 0 ? end - a0 + kTwoPi : end - a0 - kTwoPi;
        if (s > kTwoPi)
            s -= kTwoPi;
        else if (s < -kTwoPi)
            s += kTwoPi;
        if (!AtLast(p1)) Put(OpMove, p1);
        // The arc starts exactly at P1.
        const TPt placed{p1.x - r * std::cos(a0), p1.y - r * std::sin(a0)};
        Arc(placed, r, a0, s, false);
    }

    std::vector<std::string_view> lines_;
    size_t line_ = 0;
    std::string_view rest_;
    int16_t k_;
    std::vector<TVectorRecord> out_;
    // No point yet: the first element starts with a move, so that nothing is drawn from
    // wherever the target file left off.
    TPt last_;
    bool haveLast_ = false;
};

} // namespace

// Rounds to three decimals and trims: 2.5 gives "2.5", 3 gives "3", and -0.0004 gives "0" instead
// of "-0".
std::string FormatMcrNumber(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(value));
    std::string s(buf);
    // Without a point, trimming would eat zeros that count, as in "100".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

const char* const TMcrWriter::kHeader[6] = {
    "UN,M;", "OD,--,RB,--,MO,OR,--,TS,J,L,!;", "YC,  0;", "LC, 15;", "LT,  0;", "LW,  0;",
};
const char* const TMcrWriter::kTrailer[6] = {
    "PU;", "RB,++;", "OD,++;", "OR,--;", "TS,J,L,!;", "UN,M;",
};

// Each line is written with both ends, so its start comes from the record before. A move only
// updates that position and yields no text.
std::vector<std::string> TMcrWriter::Lines(const TVectorRecord& r) {
    switch (r.Op) {
    case OpLine:
    case OpLine3D: {
        std::vector<std::string> lines = {
            "LI, " + FormatMcrNumber(lastX_) + ", " + FormatMcrNumber(lastY_) + ";",
            "    " + FormatMcrNumber(r.X) + ", " + FormatMcrNumber(r.Y) + ";"};
        lastX_ = r.X;
        lastY_ = r.Y;
        return lines;
    }
    case OpMove:
        lastX_ = r.X;
        lastY_ = r.Y;
        return {};
    case OpLayer: {
        // Limited before rounding, because lround has no defined result for values outside long.
        // Layer 250 becomes 199, a non-finite one 0.
        const double x = std::isfinite(r.X) ? std::clamp<double>(r.X, -1e6, 1e6) : 0.0;
        const int n = static_cast<int>(std::clamp<long>(std::lround(x), 0, 199));
        if (n == layer_) return {};
        layer_ = n;
        return {"YC,  " + std::to_string(n) + ";"};
    }
    default:
        return {};
    }
}

std::string McrTextOfRecords(const std::vector<TVectorRecord>& records) {
    std::string text;
    auto put = [&](const std::string& line) { text += line + "\r\n"; };
    for (const char* line : TMcrWriter::kHeader) put(line);
    TMcrWriter writer;
    for (const TVectorRecord& r : records)
        for (const std::string& line : writer.Lines(r)) put(line);
    for (const char* line : TMcrWriter::kTrailer) put(line);
    return text;
}

std::vector<TVectorRecord> ReadMcrText(std::string_view text, int16_t arcResolution) {
    return TMcrReader(text, arcResolution).Run();
}

bool WriteMcr(std::string_view mcrFile, std::string_view source) {
    // Checked first, so that a missing source creates no output file.
    if (!FileExistsChecked(source)) return false;
    TFile f;
    if (!CreateOutputFile(f, mcrFile)) return false;
    TTextBlockOut out(kOutBuffer, TTextBlockOut::FileSink(f));
    for (const char* line : TMcrWriter::kHeader) out.Line(line);
    TMcrWriter writer;
    SetDrawModeColour(13, 13);
    StreamVectorFile(
        source,
        [&](const TVectorRecord& r) {
            for (const std::string& line : writer.Lines(r)) out.Line(line);
            DrawExportedRecord(r);
        },
        [&] { return out.Failed(); });
    ClearProgressBar();
    // A cancelled file still gets its closing lines; a failed one does not.
    if (!out.Failed()) {
        for (const char* line : TMcrWriter::kTrailer) out.Line(line);
        // Flushed before the file closes; a failure here still counts in the result below.
        out.Flush();
    }
    CloseFileChecked(f);
    if (out.Failed()) ShowErrorByNumber(8);
    return !out.Failed();
}

void ImportMcr(std::string_view mcrFile, std::string_view target) {
    std::string text;
    if (!LoadImportFileOrTell(mcrFile, text)) {
        return;
    }
    StartProgress(static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)));
    const std::vector<TVectorRecord> records = ReadMcrText(text, Geo.ArcResolution);
    ClearProgressBar();
    // Also appends what was read before a faulty command, without a message about it.
    AppendImportedRecords(target, records);
    FinishImport();
}

void ImportMcrCommand(std::string_view target) {
    const Str255 name = ChooseFileInGroupFolder(kImportFolderGroup, ".MCR", 0, 0);
    if (!name.Empty()) ImportMcr(name.view(), target);
}

void ExportMcrCommand(std::string_view source) {
    // Fewer than two records cannot hold a move and a line, so no file name is asked for.
    if (VectorFileRecordCount(source) < 2) return;
    const Str255 name = ChooseFileInGroupFolder(kExportFolderGroup, ".MCR", 0, 1);
    if (!name.Empty()) WriteMcr(name.view(), source);
}

} // namespace vumo
