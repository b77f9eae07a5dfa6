/*
 * Turns LOG text into vector records and vector records into LOG text. Reading splits each line
 * into a keyword and numbers: header lines set scale and offset, body lines move a last point,
 * collect a curve or change a tool kept between lines. Writing takes one record at a time and
 * remembers the last point, the open object and two tool values, so the head must come first and
 * the tail last. The file functions at the end add file choice, messages and storage.
 */
#include "exchange/NRLOG.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "kernel/ToolBlocks.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "platform/TextBlockOut.h"
#include "state/VumoPar.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>

namespace vumo {

namespace {

constexpr double kDeg = kPi / 180;
// The curve service holds at most 10 control points: a curve of more points is refused.
constexpr int kMaxCurvePointsLog = 10;

// '=' separates like a blank, so "SCALE=1000" gives the word SCALE and leaves 1000 for Number.
bool IsWordChar(char c) {
    return c >= '!' && c <= '}' && c != '=';
}

// One line of the file, read word by word.
class TLogLine {
  public:
    explicit TLogLine(std::string_view text) : rest_(text) {}
    std::string Word() {
        size_t i = 0;
        while (i < rest_.size() && !IsWordChar(rest_[i])) ++i;
        size_t end = i;
        while (end < rest_.size() && IsWordChar(rest_[end])) ++end;
        std::string w(rest_.substr(i, end - i));
        rest_ = rest_.substr(std::min(rest_.size(), end + 1));
        return w;
    }
    // Skips ahead to the next number character, so separators need no exact form. A missing or
    // malformed number reads as 0, and so does one beyond the float range. The character behind
    // the run is dropped with it.
    double Number() {
        size_t i = 0;
        while (i < rest_.size() && !IsNumberChar(rest_[i])) ++i;
        size_t end = i;
        while (end < rest_.size() && end - i < 40 && IsNumberChar(rest_[end])) ++end;
        const std::string run(rest_.substr(i, end - i));
        rest_ = rest_.substr(std::min(rest_.size(), end + 1));
        if (run.empty()) return 0;
        char* stop = nullptr;
        const double v = std::strtod(run.c_str(), &stop);
        if (stop == run.c_str() || *stop != '\0' || !std::isfinite(static_cast<float>(v))) return 0;
        return v;
    }
    std::string_view Rest() const { return rest_; }

  private:
    std::string_view rest_;
};

std::string UpperWord(std::string w) {
    for (char& c : w)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return w;
}

class TLogReader {
  public:
    explicit TLogReader(const TToolRecord& tool) : tool_(tool) {}

    // Lines up to the one whose word is "}" go to Header, the rest to Body, so a text without that
    // line gives no records. The result is moved out: one reader serves one text.
    TLogRead Run(std::string_view text) {
        size_t pos = 0;
        bool header = true;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            pos = end + 1;
            TLogLine l(line);
            const std::string word = UpperWord(l.Word());
            if (header) {
                header = Header(word, l);
            } else {
                Body(word, l, line);
            }
        }
        if (endPending_) Put(TVectorRecord{OpToolEnd, 0, 0, 0});
        return std::move(out_);
    }

  private:
    // False at the line that closes the header.
    bool Header(const std::string& w, TLogLine& l) {
        if (w == "}") return false;
        if (w == "SCALE") {
            const double s = l.Number();
            // A scale of 0 (or none) would divide by zero: the scale stays.
            if (s != 0 && std::isfinite(1000 / s)) {
                // SCALE=1000 gives the factor 1, SCALE=2000 gives 0.5. The sign of sy_ is kept, so
                // the INFO line may come before or after SCALE.
                sx_ = 1000 / s;
                sy_ = std::copysign(1000 / s, sy_);
            }
        } else if (w == "SIZE") {
            for (int i = 0; i < 5; ++i) l.Number();
        } else if (w == "OFFSET") {
            ox_ = l.Number(), oy_ = l.Number(), oz_ = l.Number();
        } else if (w == "INFO") {
            if (UpperWord(l.Word()) == "MGCAD") sy_ = -sy_;
        }
        return true;
    }

    void Put(const TVectorRecord& r) { out_.Records.push_back(r); }

    // The offset is added before scaling; z gets its offset but no scale. With OFFSET 10 and SCALE
    // 2000, x = 30 becomes (30 + 10) * 0.5 = 20. A pending tool change goes out first, so the
    // block stands ahead of the point it applies to.
    void WriteScaled(uint8_t op, double x, double y, double z) {
        if (toolChanged_) StartToolBlock();
        Put(TVectorRecord{op, static_cast<float>((x + ox_) * sx_),
                          static_cast<float>((y + oy_) * sy_), static_cast<float>(z + oz_)});
    }

    // Runs only when a point is about to be written, so several tool lines in a row make one
    // block. The block before is ended first; Run ends the last one.
    void StartToolBlock() {
        if (endPending_) Put(TVectorRecord{OpToolEnd, 0, 0, 0});
        TToolBlock block{};
        FillToolBlock(tool_.WSt, tool_, block, PathKindImport);
        for (int k = 0; k < kToolBlockHead; ++k) Put(block.Rec[k]);
        endPending_ = true;
        toolChanged_ = false;
    }

    // A point of a G command: written, or collected while a curve is open.
    void Point(uint8_t op, double x, double y, double z) {
        // Kept in file units, without offset and scale, and set even while a curve collects,
        // because relative commands count from it.
        last_ =
            TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        if (curveLeft_ < 0) {
            WriteScaled(op, x, y, z);
            return;
        }
        // The start point is already in curve_, so EB 3 ends with four entries: start, two control
        // points, end.
        curve_.push_back(last_);
        if (--curveLeft_ > 0) return;
        curveLeft_ = -1;
        auto acc = std::make_unique<TCurveAccumulator>();
        for (size_t i = 1; i + 1 < curve_.size(); ++i) AddSplineControlPoint(*acc, curve_[i]);
        EndSplineSegment(*acc, curve_.front(), curve_.back());
        for (int16_t i = 0; i < acc->ResultCount; ++i) {
            const TVectorRecord& p = acc->Result[i];
            WriteScaled(OpLine, p.X, p.Y, z);
        }
        last_ = curve_.back();
        last_.Op = OpLine;
    }

    // The arc from the last point: start angle and sweep in radians.
    void Arc(double r, double start, double sweep) {
        if (!std::isfinite(r) || !std::isfinite(start) || !std::isfinite(sweep)) return;
        TVectorRecord pts[kMaxCurvePoints];
        int16_t n = 0;
        ArcToLines(pts, n, last_.X, last_.Y, last_.Z, static_cast<float>(r), static_cast<float>(r),
                   static_cast<float>(start), static_cast<float>(sweep));
        for (int16_t i = 0; i < n; ++i) WriteScaled(OpLine, pts[i].X, pts[i].Y, pts[i].Z);
        // The next arc or relative command goes on from the end of the last chord; without chords
        // the point stays.
        if (n > 0) last_ = TVectorRecord{OpLine, pts[n - 1].X, pts[n - 1].Y, last_.Z};
    }
    // acos covers only 0 to pi, so a point below the centre is mirrored: straight below gives 2 pi
    // - pi/2 = 3/2 pi. The clamp keeps acos defined when the point lies outside the radius. r must
    // not be 0.
    static double AngleAround(double x, double y, double cx, double cy, double r) {
        const double a = std::acos(std::clamp((x - cx) / r, -1.0, 1.0));
        return y < cy ? 2 * kPi - a : a;
    }

    void Body(const std::string& w, TLogLine& l, std::string_view line) {
        // Object lines such as "> OBJ=0" draw nothing and start no tool block; only changed tool
        // values do.
        if (w.empty() || w == ">" || w == "ENDOBJ" || w == "}" || w == "{") return;
        if (w == "GE" || w == "GEU" || w == "GEO") {
            const double x = l.Number(), y = l.Number();
            Point(w == "GEO" ? OpMove : OpLine, x, y, 0);
        } else if (w == "GR" || w == "GRU" || w == "GRO") {
            const double dx = l.Number(), dy = l.Number();
            Point(w == "GRO" ? OpMove : OpLine, last_.X + dx, last_.Y + dy, 0);
        } else if (w == "GW" || w == "GWU" || w == "GWO") {
            const double r = l.Number(), a = l.Number() * kDeg;
            Point(w == "GWO" ? OpMove : OpLine, last_.X + r * std::cos(a),
                  last_.Y + r * std::sin(a), 0);
        } else if (w == "GD" || w == "GDU" || w == "GDO") {
            const double x = l.Number(), y = l.Number(), z = l.Number();
            Point(w == "GDO" ? OpMove : OpLine3D, x, y, z);
        } else if (w == "EB") {
            const double n = l.Number();
            if (n >= 1 && n <= kMaxCurvePointsLog) {
                // Point collects the next n points behind this start. A refused count opens no
                // curve, so the points after it are read as usual.
                curve_.assign(1, last_);
                curveLeft_ = static_cast<int>(RoundHalfEven(n));
            } else {
                out_.Unknown.push_back(std::string(line));
            }
        } else if (w == "KW" || w == "KWP" || w == "KWU" || w == "KWN") {
            // t is the direction of travel at the start, at a right angle to the radius there. KW
            // 5 90 90 sets off upwards, so it starts at angle 0 and turns to 90; KWN 5 90 90
            // starts at 180 and turns back to 90.
            const double r = l.Number(), t = l.Number(), s = l.Number();
            if (w == "KWN")
                Arc(r, (t + 90) * kDeg, -s * kDeg);
            else
                Arc(r, (t - 90) * kDeg, s * kDeg);
        } else if (w == "KE" || w == "KEP" || w == "KEN") {
            const double cx = l.Number(), cy = l.Number(), x = l.Number(), y = l.Number();
            const double r = std::hypot(x - cx, y - cy);
            // AngleAround divides by r, so an end point on the centre drops the arc.
            if (!(r >= 0.001)) return;
            const double a0 = AngleAround(last_.X, last_.Y, cx, cy, r);
            const double a1 = AngleAround(x, y, cx, cy, r);
            // The sweep gets a fixed sign and at most one full turn. From 0 to 90 degrees KEN
            // gives 90 + 360 = 450, brought back to 90, and KE gives 90 - 360 = -270. Equal angles
            // give a full circle.
            double s = w == "KEN" ? a1 - a0 + 2 * kPi : a1 - a0 - 2 * kPi;
            if (s > 2 * kPi)
                s -= 2 * kPi;
            else if (s < -2 * kPi)
                s += 2 * kPi;
            Arc(r, a0, s);
        } else if (w == "KV" || w == "KVN" || w == "KVP") {
            const double r = l.Number(), cx = l.Number(), cy = l.Number();
            // The circle starts at its right: a move there, so that no line leads to it.
            Point(OpMove, cx + r, cy, 0);
            Arc(r, 0, 2 * kPi);
        } else if (w == "DF") {
            // DF, MP, MV and MVZ only store their value, which goes out with the next block that
            // another tool line starts. The clamp comes before the cast, so a large number cannot
            // overflow int16_t.
            tool_.Far = LayerColour(static_cast<int16_t>(std::clamp(Round(l.Number()), 0.0, 50.0)));
        } else if (w == "MAF") {
            tool_.FEt = Clamp(l.Number(), 0, 1000), toolChanged_ = true;
        } else if (w == "MAS") {
            tool_.Off = Clamp(l.Number(), 0, 1000), toolChanged_ = true;
        } else if (w == "MP") {
            tool_.FEt = 0.001f;
        } else if (w == "MV") {
            // MV 100 gives 6; the writer divides by the same 0.06. Input above 333.3 ends at the
            // limit of 20.
            tool_.VXY = Clamp(l.Number() * 0.06, 0, 20);
        } else if (w == "MVZ") {
            tool_.EVZ = Clamp(l.Number() * 0.06, 0, 20);
        } else if (w == "MVS") {
            tool_.Spd = Clamp(l.Number(), 0, 100000), toolChanged_ = true;
        } else if (w == "WZ") {
            tool_.WSt = static_cast<uint16_t>(std::clamp(Round(l.Number()), 0.0, 999.0));
            toolChanged_ = true;
        } else if (w == "WV") {
            tool_.WSt = static_cast<uint16_t>(std::clamp(Round(l.Number()), 0.0, 999.0));
            tool_.VXY = Clamp(l.Number() * 0.06, 0, 20);
            tool_.EVZ = Clamp(l.Number() * 0.06, 0, 20);
            tool_.Spd = Clamp(l.Number(), 0, 100000);
            toolChanged_ = true;
        } else if (w == "WD") {
            tool_.WSt = static_cast<uint16_t>(std::clamp(Round(l.Number()), 0.0, 999.0));
            tool_.FrS = Clamp(l.Number(), 0, 100);
            tool_.FWi = static_cast<float>(std::clamp(l.Number(), 0.0, 179.0) / 2);
            toolChanged_ = true;
        } else {
            out_.Unknown.push_back(std::string(line));
        }
    }
    static float Clamp(double v, double lo, double hi) {
        return static_cast<float>(std::clamp(v, lo, hi));
    }
    static double Round(double v) { return RoundHalfEven(v); }

    TToolRecord tool_;
    double sx_ = 1, sy_ = 1, ox_ = 0, oy_ = 0, oz_ = 0;
    TVectorRecord last_{};
    bool toolChanged_ = false, endPending_ = false;
    // Points still to come for the open curve; -1 while none is open.
    int curveLeft_ = -1;
    std::vector<TVectorRecord> curve_;
    TLogRead out_;
};

std::string N3(double v) {
    return FormatFixed(std::isfinite(v) ? v : 0.0, 3);
}

// Holds out by reference, so it must outlive the writer, and flushing stays with the caller.
class TLogWriter {
  public:
    explicit TLogWriter(TTextBlockOut& out) : out_(out) {}

    void Head(const TExtentsPair& e) {
        out_.Line(">\tKOPF");
        out_.Line("{");
        out_.Line("LOG format (c) Nill & Ritz");
        out_.Line("NR-LOGO");
        out_.Line("V=3.0");
        out_.Line("INFO=Vumo");
        out_.Line("SIZE=" + N3(e.Min.X) + "\t" + N3(e.Min.Y) + "\t" + N3(e.Max.X) + "\t" +
                  N3(e.Max.Y) + "\t" + N3(static_cast<double>(e.Max.X) - e.Min.X));
        // With this scale and offset the reader's factor is 1000 / 1000 = 1, so coordinates go out
        // as they are.
        out_.Line("SCALE=1000");
        out_.Line("OFFSET=0,0,0");
        out_.Line("}");
    }
    void Record(const TVectorRecord& r) {
        switch (r.Op) {
        case OpLine:
            // A line ending where the line before it ended, within 0.001, is left out. The first
            // line after a move is written even without length.
            if (!(last_.Op == OpLine && Near(r, false)))
                out_.Line("GE\t" + N3(r.X) + "\t" + N3(r.Y));
            last_ = r;
            break;
        case OpMove:
            Open();
            out_.Line("GEO\t" + N3(r.X) + "\t" + N3(r.Y));
            last_ = r;
            break;
        case OpLine3D:
            if (!(last_.Op == OpLine3D && Near(r, true)))
                out_.Line("GD\t" + N3(r.X) + "\t" + N3(r.Y) + "\t" + N3(r.Z));
            last_ = r;
            break;
        case OpArc: {
            // X is the radius, Y the start angle, Z the signed sweep. The file wants the direction
            // of travel, a quarter turn ahead for a positive sweep and behind for a negative one:
            // start 0 with sweep -pi/2 gives -90, written as KWN with 270 and 90.
            double start = r.Y;
            while (start < 0) start += 2 * kPi;
            const bool positive = r.Z > 0;
            double t = positive ? start + kPi / 2 : start - kPi / 2;
            if (t > 2 * kPi) t -= 2 * kPi;
            if (t < 0) t += 2 * kPi;
            out_.Line(std::string(positive ? "KWP" : "KWN") + "\t" + N3(r.X) + "\t" + N3(t / kDeg) +
                      "\t" + N3(std::fabs(r.Z) / kDeg));
            // The arc's end counts as drawn by a line, so a line record to that same point is
            // dropped as a repeat.
            last_ = ArcEndPoint(last_, r.X, r.Y, r.Z);
            last_.Op = OpLine;
            break;
        }
        case OpToolEnd:
        case OpLayer:
            Close();
            last_ = TVectorRecord{};
            break;
        case OpTool1:
            Open();
            // Both values belong to the WD line, written only at OpTool8, so OpTool1 has to come
            // first in the block.
            tipWidth_ = r.Y, flank_ = r.Z;
            last_ = TVectorRecord{};
            break;
        case OpTool2: {
            uint32_t rgb = 0;
            // Z carries the bits of the colour, not a number: a cast would convert them, the copy
            // keeps them.
            std::memcpy(&rgb, &r.Z, 4);
            out_.Line("DF\t" + std::to_string(RgbToColourCode(rgb)));
            last_ = TVectorRecord{};
            break;
        }
        case OpTool6:
            out_.Line("MVZ\t" + N3(r.Z / 0.06));
            last_ = TVectorRecord{};
            break;
        case OpTool7:
            out_.Line("MV\t" + N3(r.X / 0.06));
            out_.Line("MAF\t" + N3(r.Y));
            out_.Line("MAS\t" + N3(r.Z));
            last_ = TVectorRecord{};
            break;
        case OpTool8:
            out_.Line("MVS\t" + N3(r.X));
            out_.Line("WD\t" + N3(r.Z) + "\t" + N3(tipWidth_) + "\t" + N3(flank_ * 2.0));
            last_ = TVectorRecord{};
            break;
        case 132:
            last_ = TVectorRecord{};
            break;
        default:
            break;
        }
    }
    void Tail() { Close(); }

  private:
    bool Near(const TVectorRecord& r, bool withZ) const {
        return std::fabs(r.X - last_.X) < 0.001 && std::fabs(r.Y - last_.Y) < 0.001 &&
               (!withZ || std::fabs(r.Z - last_.Z) < 0.001);
    }
    // Does nothing while an object is open, so a tool block and the moves after it share one
    // object.
    void Open() {
        if (open_) return;
        out_.Line(">\tOBJ=" + std::to_string(object_));
        open_ = true;
    }
    void Close() {
        if (!open_) return;
        out_.Line("ENDOBJ");
        ++object_;
        open_ = false;
    }

    TTextBlockOut& out_;
    int object_ = 0;
    bool open_ = false;
    TVectorRecord last_{};
    float tipWidth_ = 0, flank_ = 0;
};

} // namespace

TLogRead ReadLogText(std::string_view text, const TToolRecord& tool) {
    return TLogReader(tool).Run(text);
}

std::string LogTextOfRecords(const std::vector<TVectorRecord>& records, const TExtentsPair& e) {
    std::string text;
    TTextBlockOut out(5000, TTextBlockOut::StringSink(text));
    TLogWriter w(out);
    w.Head(e);
    for (const TVectorRecord& r : records) w.Record(r);
    w.Tail();
    out.Flush();
    return text;
}

void ReadLogFile(std::string_view logFile, std::string_view target) {
    std::string text;
    if (!LoadImportFileOrTell(logFile, text)) {
        return;
    }
    TToolRecord tool;
    InitToolRecord(tool, CurrentLayerColour());
    tool.Name = ShortString<40>("Nill&Ritz");
    const TLogRead read = ReadLogText(text, tool);
    // Unknown lines are reported one by one, but the records that were read are still imported.
    // 200 characters fit a Str255.
    for (const std::string& unknown : read.Unknown) {
        ShowStatusMessage(0, Str255(unknown.substr(0, 200)), 261, 12);
        ShowStatusMessage(1, Str255("unbekannte Funktion!"), 261, 12);
        BeepByType(0);
        Delay(50);
    }
    AppendImportedRecords(target, read.Records);
    FinishImport();
}

bool WriteLogFile(std::string_view pathFile, std::string_view logFile) {
    TExtentsPair e{};
    // The SIZE line stands ahead of the body, so the extents must be known before the first record
    // is streamed.
    GetFileExtents3D(pathFile, true, e);
    const Str255 source = PathFileWithArcs(pathFile, false);
    TFile f;
    if (!CreateOutputFile(f, logFile)) return false;
    TTextBlockOut out(5000, TTextBlockOut::FileSink(f));
    TLogWriter w(out);
    w.Head(e);
    StreamVectorFile(
        source.view(), [&](const TVectorRecord& r) { w.Record(r); }, [] { return false; });
    ClearProgressBar();
    w.Tail();
    // Tail may still add a line, so Flush comes after it, and the file is closed only then.
    out.Flush();
    CloseFileChecked(f);
    return !out.Failed();
}

void ImportLogFile(std::string_view target) {
    const Str255 name = ChooseFileInGroupFolder(kImportFolderGroup, ".LOG", 0, 0);
    if (!name.Empty()) ReadLogFile(name.view(), target);
}

void ExportLogFile(std::string_view pathFile) {
    const Str255 name = ChooseFileInGroupFolder(kExportFolderGroup, ".LOG", 0, 1);
    if (!name.Empty()) WriteLogFile(pathFile, name.view());
}

} // namespace vumo
