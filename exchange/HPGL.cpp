// The plain HP-GL output, the isel-ADI output and the HP-GL import.
#include "exchange/HPGL.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "platform/TextBlockOut.h"
#include "platform/host/Host.h"
#include "platform/host/HostFiles.h"
#include "state/VumoPar.h"
#include "vectordata/CurveLines.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace vumo {

namespace {

// The two writers of this module over records in memory and over a vector file: the start, the
// records (when there are at least minRecords of them) and the end.
template <class W>
std::string TextOfRecords(const std::vector<TVectorRecord>& records, size_t minRecords,
                          const std::function<W(TTextBlockOut&)>& make) {
    std::string text;
    // The sink writes into text, so text is declared first and out is flushed before text is
    // returned.
    TTextBlockOut out(kOutBuffer, TTextBlockOut::StringSink(text));
    W w = make(out);
    w.Begin();
    // With too few records the result is just what Begin wrote, without the closing lines.
    if (records.size() >= minRecords) {
        // Plotters draw lines: arcs and curves as the lines that follow them.
        const auto curves = std::make_unique<TCurveLineStream>();
        for (const TVectorRecord& r : records)
            PassCurvesAsLines(*curves, r, [&w](const TVectorRecord& q) { w.Take(q); });
        w.End();
    }
    out.Flush();
    return text;
}

// The file is drawn in the view as it is written; false when cancelled with Esc (message 8) or
// when a write failed.
template <class W>
bool WriteRecordFile(std::string_view vectorFile, std::string_view outputFile, size_t minRecords,
                     const std::function<W(TTextBlockOut&)>& make) {
    TFile f;
    // Nothing has been written yet, so there is nothing to close or discard here.
    if (!CreateOutputFile(f, outputFile)) return false;
    TTextBlockOut out(kOutBuffer, TTextBlockOut::FileSink(f));
    W w = make(out);
    w.Begin();
    bool cancelled = false;
    // A record takes 13 bytes in the file, one for the operation and twelve for three floats. A
    // file of 25 bytes therefore counts as one record, too few when two are required.
    if (FileSizeBytes(vectorFile) / 13 >= static_cast<int32_t>(minRecords)) {
        SetDrawModeColour(13, 13);
        const auto curves = std::make_unique<TCurveLineStream>();
        cancelled = StreamVectorFile(
            vectorFile,
            [&](const TVectorRecord& r) {
                // The view gets the same converted records as the file, so it shows curves as the
                // lines that are written.
                PassCurvesAsLines(*curves, r, [&w](const TVectorRecord& q) {
                    w.Take(q);
                    DrawExportedRecord(q);
                });
            },
            [&] { return out.Failed(); });
        if (cancelled)
            ShowErrorByNumber(8);
        else
            w.End();
    }
    // Must come before Failed is asked, because writing the last block can fail as well.
    out.Flush();
    // A cancelled or failed file leaves the old one of its name.
    const bool complete = !cancelled && !out.Failed();
    // The close stands first in the condition so that it runs for an incomplete file too.
    return CloseWholeChecked(f, complete) && complete;
}

} // namespace

int32_t HpglPlotterUnits(float mm, float scale, int16_t offset) {
    // A damaged scale would divide by zero: the default takes its place.
    const double s = scale > 0 && std::isfinite(scale) ? double(scale) : 0.025;
    // The offset is in plotter units and is added after scaling: 10 mm at 0.025 with offset 5
    // gives 405.
    return RoundedWithin(double(mm) / s + offset, 1000000);
}

// ---- Plain HP-GL -----------------------------------------------------------------------------

namespace {

// Turns records into pen commands, called as Begin, Take for each record, then End. It remembers
// the selected pen, to write changes only, and the last move, to recognise a path that is a single
// point. The settings and the output are held by reference and must outlive it.
class THpglPlainWriter {
  public:
    THpglPlainWriter(const THpglSettings& s, TTextBlockOut& out) : s_(s), out_(out) {}

    void Begin() {
        out_.Line("IN;");
        out_.Line("VS" + Int(RoundedWithin(s_.Velocity, 1000000)) + ";");
    }
    void Take(const TVectorRecord& r) {
        switch (r.Op) {
        case OpLine:
        case OpLine3D:
            out_.Line("PD" + Point(r.X, r.Y) + ";");
            // Becomes 2 just when the first line after a move ends exactly where the move went. A
            // further line sets it back to 0, since the path then is more than a point.
            single_ = single_ == 1 && r.X == lastMove_.X && r.Y == lastMove_.Y ? 2 : 0;
            break;
        case OpMove:
            // Must run before lastMove_ is replaced, as the stroke for the previous point is built
            // from it.
            FinishSinglePoint();
            single_ = 1;
            lastMove_ = r;
            // Data that starts without a layer or tool record is drawn with pen 1.
            if (pen_ == 0) SelectPen(1);
            out_.Line("PU" + Point(r.X, r.Y) + ";");
            break;
        case OpLayer:
            // Layers count from 0 and pens from 1, so layer 0 is drawn with pen 1. A tool number
            // below is used as it stands.
            SelectPen(RoundedWithin(r.X, 30000) + 1);
            break;
        case OpTool8:
            SelectPen(RoundedWithin(r.Z, 30000));
            break;
        default:
            break;
        }
    }
    void End() {
        // A point that ends the data is made visible like every other one.
        FinishSinglePoint();
        // Lifts the pen, moves to the origin and then puts the pen away with SP0.
        out_.Line("PU0" + std::string(1, s_.Separator) + "0;");
        out_.Line("SP0;");
    }

  private:
    static std::string Int(int32_t v) { return std::to_string(v); }
    std::string Point(float x, float y) const {
        return Int(HpglPlotterUnits(x, s_.Scale, s_.UnitOffsetX)) + s_.Separator +
               Int(HpglPlotterUnits(y, s_.Scale, s_.UnitOffsetY));
    }
    // A path that is a single point gets a stroke of one plotter unit to its left.
    void FinishSinglePoint() {
        if (single_ != 2) return;
        // A move and a line to x = 400 are followed by PD to 399, so the pen makes a visible mark.
        out_.Line("PD" + Int(HpglPlotterUnits(lastMove_.X, s_.Scale, s_.UnitOffsetX) - 1) +
                  s_.Separator + Int(HpglPlotterUnits(lastMove_.Y, s_.Scale, s_.UnitOffsetY)) +
                  ";");
        // Keeps the same point from getting a second stroke at the next move or at the end.
        single_ = 0;
    }
    void SelectPen(int32_t n) {
        // Records that repeat the current pen write no command.
        if (n == pen_) return;
        pen_ = n;
        out_.Line("SP" + Int(n) + ";");
    }

    const THpglSettings& s_;
    TTextBlockOut& out_;
    int32_t pen_ = 0;
    // 0 is no candidate for a single point, 1 follows a move, 2 follows a line back to the point
    // of that move.
    uint8_t single_ = 0;
    TVectorRecord lastMove_{OpMove, 0, 0, 0};
};

} // namespace

std::string HpglTextOfRecords(const std::vector<TVectorRecord>& records,
                              const THpglSettings& settings) {
    // Needs two records, since a single one cannot draw a line.
    return TextOfRecords<THpglPlainWriter>(
        records, 2, [&](TTextBlockOut& out) { return THpglPlainWriter(settings, out); });
}

Str255 ChooseHpglOutputFile() {
    THpglSettings s{};
    ReadHpglSettings(s);
    // The settings are read just for the stored extension, which is kept without its dot.
    return ChooseFileInGroupFolder(kExportFolderGroup, "." + s.Extension.str(), 0, 1);
}

bool WriteHpglStream(std::string_view vectorFile, std::string_view outputFile) {
    THpglSettings s{};
    ReadHpglSettings(s);
    // The writer refers to s, which lives until the export has returned.
    return WriteRecordFile<THpglPlainWriter>(
        vectorFile, outputFile, 2, [&](TTextBlockOut& out) { return THpglPlainWriter(s, out); });
}

void ExportPlainHpgl(std::string_view vectorFile) {
    const Str255 name = ChooseHpglOutputFile();
    if (!name.Empty()) WriteHpglStream(vectorFile, name.view());
}

// ---- isel-ADI --------------------------------------------------------------------------------

namespace {

// Follows the same Begin, Take, End order as the HP-GL writer, so both fit the shared templates.
// Moves and lines differ only in their leading digit, and Z is not written.
class TIselAdiWriter {
  public:
    explicit TIselAdiWriter(TTextBlockOut& out) : out_(out) {}
    void Begin() { out_.Line("3072,0,0"); }
    void Take(const TVectorRecord& r) {
        switch (r.Op) {
        case OpLine:
        case OpLine3D:
            Coordinate('4', r);
            break;
        case OpMove:
            Coordinate('3', r);
            break;
        case OpLayer:
            SelectTool(RoundedWithin(r.X, 30000) + 1);
            break;
        case OpTool8:
            SelectTool(RoundedWithin(r.Z, 30000));
            break;
        default:
            break;
        }
    }
    void End() { out_.Line("2,0,0"); }

  private:
    static std::string Value(float mm) {
        // Coordinates are in hundredths of a millimetre: 12.34 mm becomes 1234. The limit of
        // 200000 corresponds to 2000 mm.
        return std::to_string(RoundedWithin(double(mm) / 0.01, 200000));
    }
    void Coordinate(char kind, const TVectorRecord& r) {
        // Makes sure that a tool is chosen before the first coordinate, even when the data names
        // none.
        if (tool_ < 0) SelectTool(1);
        out_.Line(std::string(1, kind) + "," + Value(r.X) + "," + Value(r.Y));
    }
    void SelectTool(int32_t n) {
        if (n == tool_) return;
        tool_ = n;
        out_.Line("5," + std::to_string(n) + ",0");
    }

    TTextBlockOut& out_;
    // -1 stands for no tool yet, so that a record asking for tool 0 is still written.
    int32_t tool_ = -1;
};

} // namespace

std::string IselAdiTextOfRecords(const std::vector<TVectorRecord>& records) {
    // With a minimum of 0, an empty list still gives the start and end lines.
    return TextOfRecords<TIselAdiWriter>(records, 0,
                                         [](TTextBlockOut& out) { return TIselAdiWriter(out); });
}

bool WriteIselAdiStream(std::string_view vectorFile, std::string_view outputFile) {
    return WriteRecordFile<TIselAdiWriter>(vectorFile, outputFile, 0,
                                           [](TTextBlockOut& out) { return TIselAdiWriter(out); });
}

void WriteIselAdiFile(std::string_view vectorFile) {
    const Str255 name = ChooseFileInGroupFolder(kExportFolderGroup, ".OUT", 0, 1);
    // An empty name means that the dialog was cancelled, and no file is made.
    if (!name.Empty()) WriteIselAdiStream(vectorFile, name.view());
}

} // namespace vumo
