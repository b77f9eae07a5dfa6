// The NCI reader and writer and the point file readers; the commands are in Mastercam_command.cpp.
#include "exchange/Mastercam.h"

#include "kernel/ToolBlocks.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>

namespace vumo {

namespace {

// "E" is no number character here, so "1E5" comes apart into 1 and 5.
bool IsNciNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Converts a whole run of number characters; nothing when it is no number.
std::optional<double> Convert(const std::string& run) {
    if (run.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(run.c_str(), &end);
    // strtod has to use up the whole run, so "1-2", "1.2.3" and a lone "-" give nothing. The value
    // must also fit a float, the type of the records' coordinates.
    if (end == run.c_str() || *end != '\0' || !std::isfinite(static_cast<float>(v)))
        return std::nullopt;
    return v;
}

// The numbers of a parameter line, taken one by one from its front: each is the first run of
// number characters, removed with the one character after it.
class TNciNumbers {
  public:
    explicit TNciNumbers(std::string_view line) : rest_(line) {}
    std::optional<double> Next() {
        size_t i = 0;
        while (i < rest_.size() && !IsNciNumberChar(rest_[i])) ++i;
        size_t end = i;
        while (end < rest_.size() && IsNciNumberChar(rest_[end])) ++end;
        const std::string run(rest_.substr(i, end - i));
        // The run is removed even when Convert rejects it, so the next call starts behind it. The
        // min keeps substr in range when the run ends the line; after that the rest is empty.
        rest_ = rest_.substr(std::min(rest_.size(), end + 1));
        return Convert(run);
    }
    // The first n numbers; false when one is missing.
    bool Take(int n, double* out) {
        for (int k = 0; k < n; ++k) {
            const auto v = Next();
            if (!v) return false;
            out[k] = *v;
        }
        return true;
    }
    // Numbers in order until one fails, at most n; how many were read.
    int TakeWhile(int n, double* out) {
        int k = 0;
        for (; k < n; ++k) {
            const auto v = Next();
            if (!v) break;
            out[k] = *v;
        }
        return k;
    }

  private:
    std::string_view rest_;
};

// The polar angle of p around c, by the arc cosine of the X distance.
double PolarAngle(double px, double py, double cx, double cy, double r) {
    // r is measured from the arc's end point, so a start point slightly off the circle can push q
    // past 1 or -1, where acos has no value.
    const double q = (px - cx) / r;
    double a = q >= 1 ? 0.0 : q <= -1 ? std::numbers::pi : std::acos(q);
    // acos covers only the upper half, so points below the centre are mirrored: (0, -1) around (0,
    // 0) with r 1 gives pi/2, then 3*pi/2.
    if (py < cy) a = kTwoPi - a;
    return a;
}

std::string Cut40(std::string s) {
    if (s.size() > 40) s.resize(40);
    return s;
}

// Run hands each pair of code and parameter line to Record, which keeps the tool values in fields
// until they change and sends movements through Move or Arc to Write. Write keeps tool blocks and
// extents in step with the records.
class TNciReader {
  public:
    // Any form other than Nci2D is read as 3D. ui and out are held by reference and must outlive
    // the reader.
    TNciReader(uint8_t form, const TNciUi& ui, TNciRead& out)
        : threeD_(form != Nci2D), ui_(ui), out_(out) {
        InitExtentsPairH2R(extents_);
    }

    void Run(std::string_view text) {
        std::vector<std::string_view> lines;
        for (size_t pos = 0; pos < text.size();) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view l = text.substr(pos, end - pos);
            if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
            lines.push_back(l);
            pos = end + 1;
        }
        for (size_t i = 0; i < lines.size();) {
            std::string_view code = lines[i++];
            // Bytes outside 33 to 122 are dropped from the front, which covers blanks, control
            // characters and a UTF-8 byte order mark.
            while (!code.empty() && (static_cast<unsigned char>(code[0]) < 33 ||
                                     static_cast<unsigned char>(code[0]) > 122))
                code.remove_prefix(1);
            while (!code.empty() && (code.back() == ' ' || code.back() == '\t'))
                code.remove_suffix(1);
            // An empty code line is skipped alone, without taking a parameter line, so blank lines
            // between pairs do not shift the pairing.
            if (code.empty()) continue;
            const std::string_view params = i < lines.size() ? lines[i++] : std::string_view();
            Record(code, params);
        }
        // The last tool has no successor whose OpenBlock would close its block.
        CloseBlock();
    }

  private:
    void Note(const std::string& first, const std::string& second, bool attention) {
        if (ui_.Status) ui_.Status(first, second, attention);
    }
    void ReadError() { Note("LeseFehler", "", true); }

    void Record(std::string_view code, std::string_view params) {
        TNciNumbers numbers(params);
        double v[18] = {};
        if (code == "0" || code == "1") {
            // Five numbers must be present although only the second to fourth are used. Z runs up
            // in the program and down in the records, hence the sign: "0 10 20 -2 500" becomes X
            // 10, Y 20, depth 2.
            if (!numbers.Take(5, v)) return ReadError();
            Move(code == "0", v[1], v[2], -v[3]);
        } else if (code == "2" || code == "3") {
            if (!numbers.Take(8, v)) return ReadError();
            Arc(code == "2", v[2], v[3], v[4], v[5], -v[6]);
        } else if (code == "1000" || code == "1014" || code == "1016" || code == "1017" ||
                   code == "1020" || code == "1025" || code == "20007") {
            // Parameters this import has no use for.
        } else if (code == "1001" || code == "1002") {
            // Values missing at the end of the line keep what was read for them before.
            const int n = numbers.TakeWhile(9, v);
            if (n >= 4) tool_ = v[3];
            if (n >= 8) spindle_ = v[7];
            if (n >= 9) feed_ = v[8];
            // The block is opened at the next written record, not here, so names and radii that
            // follow this line still reach the tool's head.
            toolPending_ = true;
        } else if (code == "1003" || code == "1011" || code == "1012") {
            numbers.TakeWhile(code == "1003" ? 3 : 10, v);
        } else if (code == "1013") {
            const int n = numbers.TakeWhile(5, v);
            if (n >= 1 && v[0] != 0) Note("", "Radienversatz wird nicht unterst\xFCtzt!", true);
            if (n >= 2) toolRadius_ = v[1] / 2;
            if (n >= 3) cornerRadius_ = v[2];
            if (n >= 4 && v[3] != 1) Note("", "Werkzeugspur <> Tip!", true);
            if (n >= 5 && v[4] != 1) Note("", "Falsche WZ-Ebene!", true);
        } else if (code == "1050") {
            if (numbers.TakeWhile(1, v) == 1 && v[0] != 8) Note("", "Mastercam <> Ver.8!", true);
        } else if (code == "20001") {
            name_ = Cut40(std::string(params));
        } else if (code == "20002" || code == "20003") {
            // Continuation lines are appended and the whole is cut again, so the name stays within
            // the 40 characters of the tool record.
            name_ = Cut40(name_ + std::string(params));
        } else if (code == "20004") {
            const int n = numbers.TakeWhile(8, v);
            if (n >= 1) tool_ = v[0];
            if (n >= 2) toolType_ = v[1];
            if (toolType_ == 12) {
                if (n >= 5) type12Radius_ = v[4] / 2;
                if (n >= 6) cornerRadius_ = v[5];
                if (n >= 8) angle_ = v[7];
            }
        } else if (code == "20006") {
            // Relies on the 20004 line having come first, as that sets toolType_. All six numbers
            // must be readable.
            if (toolType_ == 12 && numbers.TakeWhile(6, v) == 6) toolRadius_ = v[5] / 2;
        } else {
            Note(std::string(code) + " : " + std::string(params), "unbekannte Funktion!", false);
        }
    }

    void Move(bool rapid, double x, double y, double z) {
        TVectorRecord r{};
        if (threeD_)
            r = TVectorRecord{rapid ? OpPoint : OpLine3D, float(x), float(y), float(z)};
        else
            r = TVectorRecord{rapid ? OpMove : OpLine, float(x), float(y), 0};
        // In 2D a move or line that stays where the last point is adds nothing (a plunge).
        if (threeD_ || !haveLast_ || r.X != last_.X || r.Y != last_.Y) Write(r);
        // Arc takes its start point from last_, so it has to follow each move.
        last_ = r;
        haveLast_ = true;
    }

    void Arc(bool clockwise, double x, double y, double cx, double cy, double z) {
        const uint8_t op = threeD_ ? OpLine3D : OpLine;
        const float zz = threeD_ ? float(z) : 0.0f;
        const TVectorRecord end{op, float(x), float(y), zz};
        const double r = std::hypot(x - cx, y - cy);
        // A radius of practically zero would break the division in PolarAngle; such an arc shrinks
        // to a line to its end point.
        if (r > 1e-9 && std::isfinite(r)) {
            const double start = PolarAngle(last_.X, last_.Y, cx, cy, r);
            const double stop = PolarAngle(x, y, cx, cy, r);
            // The full turn fixes the sign, and the loops bring the sweep back within one turn.
            // Clockwise from 90 to 0 degrees: 0 - 90 - 360 = -450, then -90. Equal angles give a
            // full circle.
            double sweep = clockwise ? stop - start - kTwoPi : stop - start + kTwoPi;
            while (sweep > kTwoPi) sweep -= kTwoPi;
            while (sweep < -kTwoPi) sweep += kTwoPi;
            std::vector<TVectorRecord> buf(kMaxCurvePoints);
            int32_t count = 0;
            ArcToLinesDouble(buf.data(), count, last_.X, last_.Y, zz, r, r, start, sweep);
            // The last generated point is left out because the exact end point is written after
            // the loop, so no rounding error is carried into the next record.
            for (int32_t k = 0; k + 1 < count; ++k) {
                buf[k].Op = op;
                buf[k].Z = zz;
                Write(buf[k]);
            }
        }
        Write(end);
        last_ = end;
        haveLast_ = true;
    }

    void Write(const TVectorRecord& r) {
        // Must come before the record is stored: OpenBlock closes the old block with its own count
        // and extents, then places the new head in front of this record. In 2D no block is opened.
        if (threeD_ && toolPending_) OpenBlock();
        out_.Records.push_back(r);
        switch (r.Op) {
        case OpLine:
        case OpMove:
        case OpLine3D:
        case OpSmooth:
        case OpSmoothPoint:
        case OpPoint: {
            const float x = r.X, y = r.Y;
            if (x < extents_.Min.X) extents_.Min.X = x;
            if (y < extents_.Min.Y) extents_.Min.Y = y;
            if (x > extents_.Max.X) extents_.Max.X = x;
            if (y > extents_.Max.Y) extents_.Max.Y = y;
        } break;
        default:
            break;
        }
    }

    void CloseBlock() {
        if (!blockOpen_) return;
        auto& recs = out_.Records;
        // Counted from the block's first head record, plus one for the OpToolEnd pushed below:
        // start 100 and size 130 give 31.
        const auto count = static_cast<int32_t>(recs.size() - blockStart_ + 1);
        PatchToolBlockHead(&recs[blockStart_], extents_, count);
        recs.push_back(TVectorRecord{OpToolEnd, 0, 0, 0});
        blockOpen_ = false;
        InitExtentsPairH2R(extents_);
    }

    void OpenBlock() {
        // Uses blockStart_ and extents_ of the old block, so it has to run before they are
        // overwritten.
        CloseBlock();
        toolPending_ = false;
        // Clamped to what uint16_t holds, so 70000 becomes 65535; the colour index n % 50 stays
        // within 0 to 49.
        const auto n = static_cast<uint16_t>(std::lround(std::clamp(tool_, 0.0, 65535.0)));
        TToolRecord tool{};
        InitToolRecord(tool, LayerColour(static_cast<int16_t>(n % 50)));
        tool.Name = ShortString<40>(name_);
        tool.FEt = 0;
        tool.Off = 1.0f;
        tool.FrS = float(toolRadius_);
        tool.FWi = float(angle_);
        tool.FrK = float(cornerRadius_);
        tool.SnR = float(toolType_ == 12 ? type12Radius_ : toolRadius_);
        tool.VXY = float(feed_);
        tool.EVZ = float(feed_);
        tool.Spd = float(spindle_);
        tool.WSt = n;
        tool.Far = LayerColour(static_cast<int16_t>(n % 50));
        TToolBlock block{};
        FillToolBlock(n, tool, block, PathKindOutput);
        // Noted before the insert so that CloseBlock can find the head and patch in the count and
        // extents, which are unknown until the tool ends.
        blockStart_ = out_.Records.size();
        out_.Records.insert(out_.Records.end(), block.Rec, block.Rec + kToolBlockHead);
        blockOpen_ = true;
        ++out_.ToolBlocks;
        InitExtentsPairH2R(extents_);
    }

    bool threeD_;
    const TNciUi& ui_;
    TNciRead& out_;
    // No point yet: the first move is always written, so that nothing is drawn from wherever
    // the target file left off.
    TVectorRecord last_{OpMove, 0, 0, 0};
    bool haveLast_ = false;
    std::string name_;
    double tool_ = 0, toolType_ = 0, toolRadius_ = 0, cornerRadius_ = 0, angle_ = 0;
    double type12Radius_ = 0, feed_ = 0, spindle_ = 0;
    bool toolPending_ = false, blockOpen_ = false;
    size_t blockStart_ = 0;
    TExtentsPairH2R extents_{};
};

// The part of a point file's line that is a number: digits, signs, the point and E.
bool IsDocNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E';
}

// The views point into text, which must outlive them. Blank lines are kept, but a line end at the
// very end adds none.
std::vector<std::string_view> TextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(pos, end - pos);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.push_back(l);
        pos = end + 1;
    }
    return lines;
}

// Each axis is tested alone and depth is ignored, so a purely vertical step counts as near.
bool FarFrom(const TVectorRecord& a, double x, double y, float tolerance) {
    return std::fabs(double(a.X) - x) > tolerance || std::fabs(double(a.Y) - y) > tolerance;
}

} // namespace

TNciRead ReadNciText(std::string_view text, uint8_t form, const TNciUi& ui) {
    TNciRead out;
    TNciReader(form, ui, out).Run(text);
    return out;
}

std::string FormatNciNumber(double value) {
    char buf[64];
    // 1.5 prints as "1.500" behind blanks and ends as "1.5"; -0.0004 prints as "-0.000", shrinks
    // to "-0." and is written as "0.".
    std::snprintf(buf, sizeof buf, "%9.3f", value);
    std::string s(buf);
    if (s.find('.') != std::string::npos)
        while (!s.empty() && s.back() == '0') s.pop_back();
    const size_t first = s.find_first_not_of(' ');
    s = first == std::string::npos ? std::string() : s.substr(first);
    if (s.find('.') == std::string::npos) s += '.';
    if (s == "-0.") s = "0.";
    return s;
}

std::string FormatNciInteger(double value) {
    // The clamp keeps lround within a 32-bit long, as on Windows; infinities and NaN become 0.
    const double v = std::isfinite(value) ? std::clamp(value, -2e9, 2e9) : 0.0;
    return std::to_string(std::lround(v));
}

std::vector<std::string> TNciWriter::Header() const {
    std::string zeros;
    for (int k = 0; k < 10; ++k) zeros += (k ? " " : "") + FormatNciNumber(0);
    return {"1011", zeros,
            "1012", "0 0 1 0 0 0 0 0 0 0",
            "1013", "0 " + FormatNciNumber(10) + " " + FormatNciNumber(0) + " 1 0 0 0 0 2 C:\\"};
}

std::vector<std::string> TNciWriter::Trailer() const {
    // Z goes out as given, without the sign change that Point makes, so the end position counts
    // its height upwards.
    return {"1003", FormatNciNumber(end_.X) + " " + FormatNciNumber(end_.Y) + " " +
                        FormatNciNumber(end_.Z)};
}

void TNciWriter::Put(std::string code, std::string parameters) {
    lines_.push_back(std::move(code));
    lines_.push_back(std::move(parameters));
}

std::string TNciWriter::Point(const TVectorRecord& p) const {
    // The drawing's depth runs down, the program's Z up.
    return FormatNciNumber(p.X) + " " + FormatNciNumber(p.Y) + " " + FormatNciNumber(-p.Z);
}

std::string TNciWriter::Feed(float feed) {
    // An unchanged feed is written as -1. Line and Arc share feedWritten_: 1.5 gives "1500."
    // first, then "-1." for as long as it stays 1.5.
    if (feed == feedWritten_) return FormatNciNumber(-1);
    feedWritten_ = feed;
    return FormatNciNumber(double(feed) * 1000);
}

void TNciWriter::Rapid(TVectorRecord p) {
    p.Op = OpMove;
    const std::string rapid = "0 " + Point(p) + " -2";
    if (pathTool_ == currentTool_) {
        Put("0", rapid);
    } else {
        if (firstTool_) {
            lines_.push_back("1001");
        } else {
            Put("0", rapid);
            lines_.push_back("1002");
        }
        currentTool_ = pathTool_;
        spindleWritten_ = spindle_;
        const std::string t = FormatNciInteger(pathTool_);
        // Tool number, spindle and feed stand as numbers four, eight and nine, where TNciReader
        // picks them up.
        lines_.push_back("0 1 1 " + t + " " + t + " " + t + " 0 " + FormatNciInteger(spindle_) +
                         " " + FormatNciNumber(feedXY_) + " 0 " + FormatNciNumber(0) + " " +
                         FormatNciNumber(0) + " " + FormatNciNumber(0) + " " +
                         FormatNciNumber(end_.X) + " " + FormatNciNumber(end_.Y) + " " +
                         FormatNciNumber(end_.Z) + " 0 " + FormatNciNumber(1));
        // The first tool's rapid goes to the path's start after the tool line: without it the
        // program would begin its first path from wherever the machine stands.
        if (firstTool_) Put("0", rapid);
        firstTool_ = false;
    }
    current_ = p;
}

void TNciWriter::Line(TVectorRecord p, float feed) {
    Put("1", "0 " + Point(p) + " " + Feed(feed));
    current_ = p;
}

void TNciWriter::Arc(const TVectorRecord& end) {
    const std::string f = Feed(feedXY_);
    // Arcs are flat: the depth stays that of current_, so only X and Y are updated below. Code "2"
    // is the one TNciReader takes as clockwise.
    Put(arc_.Z == 0 ? "2" : "3", "0 0 " + FormatNciNumber(end.X) + " " + FormatNciNumber(end.Y) +
                                     " " + FormatNciNumber(arc_.X) + " " + FormatNciNumber(arc_.Y) +
                                     " " + FormatNciNumber(-current_.Z) + " " + f);
    current_.X = end.X;
    current_.Y = end.Y;
}

void TNciWriter::StartPath(float z) {
    // The move is held back until something is cut, so of several moves in a row only the last one
    // counts.
    if (!movePending_) return;
    if (current_.Z != -offset_) {
        // Up at the current place first.
        current_.Z = -offset_;
        Rapid(current_);
    }
    start_.Z = -offset_;
    Rapid(start_);
    // With offset_ 5 and z 2 the rapids run at depth -5, written as "5.", and the plunge ends at
    // "-2." with feedZ_. A z that is not below the rapid height needs no plunge.
    if (z > -offset_) {
        start_.Z = z;
        Line(start_, feedZ_);
    }
    movePending_ = false;
}

std::vector<std::string> TNciWriter::Take(const TVectorRecord& record) {
    // The previous call moved lines_ out, which leaves its content unspecified.
    lines_.clear();
    TVectorRecord r = record;
    // Rounding to the three decimals of the output makes points that print alike compare equal, so
    // repeats can be dropped: 1.2341 and 1.2344 both become 1.234.
    auto round = [](float v) { return static_cast<float>(std::round(double(v) * 1000) / 1000); };
    switch (r.Op) {
    case OpMove:
        start_ = r;
        start_.Z = -offset_;
        movePending_ = true;
        break;
    case OpLine:
        // This record is the arc's end point. StartPath comes first because an arc may be the
        // first cut of a path.
        if (arcPending_) {
            StartPath(depth_);
            Arc(r);
            arcPending_ = false;
            break;
        }
        r.X = round(r.X);
        r.Y = round(r.Y);
        if (r.X == current_.X && r.Y == current_.Y && current_.Z == depth_) break;
        StartPath(depth_);
        r.Z = depth_;
        Line(r, feedXY_);
        break;
    case OpLine3D: {
        if (arcPending_) {
            StartPath(start_.Z);
            Arc(r);
            arcPending_ = false;
            break;
        }
        r.X = round(r.X);
        r.Y = round(r.Y);
        if (r.X == current_.X && r.Y == current_.Y && r.Z == current_.Z) break;
        const bool across = r.X != current_.X || r.Y != current_.Y;
        // start_.Z holds the rapid height set at OpMove, so StartPath adds no plunge here; the
        // record's own depth leads the tool down.
        StartPath(start_.Z);
        Line(r, across ? feedXY_ : feedZ_);
        break;
    }
    case 19: // an arc's centre; its end point follows
        arc_ = r;
        arcPending_ = true;
        break;
    case OpTool6:
        if (r.Z >= 0) feedZ_ = r.Z;
        break;
    case OpTool7:
        feedXY_ = r.X;
        depth_ = r.Y;
        offset_ = r.Z;
        break;
    case OpTool8:
        spindle_ = r.X;
        // Only noted here; the tool line is written by the next Rapid. The clamp keeps lround in
        // range, and a value that is not finite becomes 0.
        pathTool_ = static_cast<int32_t>(
            std::lround(std::isfinite(r.Z) ? std::clamp(double(r.Z), -1e9, 1e9) : 0.0));
        break;
    default:
        break;
    }
    return std::move(lines_);
}

std::string NciTextOfRecords(const std::vector<TVectorRecord>& records,
                             const TNciEndPosition& end) {
    std::string text;
    auto put = [&](const std::vector<std::string>& lines) {
        for (const std::string& l : lines) text += l + "\r\n";
    };
    // One writer has to take the records in order, since position, feed, tool and a pending arc
    // carry over from one Take to the next.
    TNciWriter writer(end);
    put(writer.Header());
    for (const TVectorRecord& r : records) put(writer.Take(r));
    put(writer.Trailer());
    return text;
}

std::vector<TVectorRecord> ReadDocPoints(std::string_view text, float tolerance) {
    std::vector<TVectorRecord> out;
    for (std::string_view line : TextLines(text)) {
        double v[3];
        int n = 0;
        for (size_t i = 0; i < line.size() && n < 3;) {
            if (!IsDocNumberChar(line[i])) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < line.size() && IsDocNumberChar(line[end])) ++end;
            const auto value = Convert(std::string(line.substr(i, end - i)));
            if (!value) break;
            v[n++] = *value;
            i = end;
        }
        if (n < 3) break; // a line without three numbers ends the file
        // The first point starts the path as a move. Later ones are compared with the last point
        // written, so small steps add up: with tolerance 0.005, steps of 0.002 give a new point at
        // 0.006.
        if (out.empty())
            out.push_back(TVectorRecord{OpMove, float(v[0]), float(v[1]), float(v[2])});
        else if (FarFrom(out.back(), float(v[0]), float(v[1]), tolerance))
            out.push_back(TVectorRecord{OpLine3D, float(v[0]), float(v[1]), float(v[2])});
    }
    return out;
}

std::vector<TVectorRecord> ReadFiaPoints(std::string_view text, float tolerance) {
    std::vector<TVectorRecord> out;
    // Values carry over between lines: "X1 Y2" followed by "X3" gives the point (3, 2).
    double x = 0, y = 0, z = 0;
    // Starts true so that the first point takes the branch that fills out; out.back() below relies
    // on it.
    bool newPath = true;
    for (std::string_view line : TextLines(text)) {
        bool set = false;
        size_t i = 0;
        for (;;) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i >= line.size()) break;
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
            const std::string_view word = line.substr(i, end - i);
            i = end;
            if (word[0] == 'M') {
                newPath = true;
                continue;
            }
            const auto value =
                word.size() > 1 ? Convert(std::string(word.substr(1))) : std::nullopt;
            // An unreadable word ends the line, but values set before it stay and still make a
            // point.
            if (!value || (word[0] != 'X' && word[0] != 'Y' && word[0] != 'Z')) break;
            (word[0] == 'X' ? x : word[0] == 'Y' ? y : z) = *value;
            set = true;
        }
        if (!set) continue;
        if (newPath) {
            // A path begins with a move at depth 0, then a line at the same place to the point's
            // depth.
            out.push_back(TVectorRecord{OpMove, float(x), float(y), 0});
            out.push_back(TVectorRecord{OpLine3D, float(x), float(y), float(z)});
            newPath = false;
        } else if (FarFrom(out.back(), float(x), float(y), tolerance)) {
            out.push_back(TVectorRecord{OpLine3D, float(x), float(y), float(z)});
        }
    }
    return out;
}

} // namespace vumo
