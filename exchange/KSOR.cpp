/*
 * Turns vector records into the lines of a SOR program and brings such programs back into the
 * layers. Records pass in file order through one writer, which carries the last point, the cutting
 * depth and the tool number from record to record, so Head comes first, then the records, then
 * Tail. The same writer feeds a string in memory or a file written in blocks. The import runs
 * through a work file: the macro interpreter draws into it, and the moves, lines and layer changes
 * found there are appended to the target.
 */
#include "exchange/KSOR.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "exchange/ShapeMacro.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HScreenCells.h"
#include "platform/Rounding.h"
#include "platform/TextBlockOut.h"
#include "state/ExportSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

constexpr double kDeg = 180 / std::numbers::pi;
constexpr uint8_t kSorFileClass = 20;

// Rounds to the three decimals the program text carries, so that the writer's distance tests
// compare points as they are written. A value halfway goes to the even neighbour: 0.0625 gives
// 62.5, then 62, and ends as 0.062.
double Round3(double v) {
    return RoundHalfEven(v * 1000) / 1000;
}
double DistXY(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(static_cast<double>(a.X) - b.X, static_cast<double>(a.Y) - b.Y);
}

// Turns one record at a time into no, one or several lines. The op of the last point decides what
// the next record needs: after a move, the start of the path has to be written first. The output
// is held by reference and must outlive the writer; the options are a copy.
class TSorWriter {
  public:
    TSorWriter(TTextBlockOut& out, const TSorOptions& o) : out_(out), o_(o) {}

    void Head() {
        out_.Line("PR MAIN");
        if (o_.ReRa) out_.Line("RE");
        tool_ = 0;
    }
    void Record(const TVectorRecord& in, const TVectorRecord* next) {
        TVectorRecord r = in;
        if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D) {
            r.X = static_cast<float>(Round3(r.X));
            r.Y = static_cast<float>(Round3(r.Y));
        } else if (r.Op == OpArc) {
            // Only the radius is rounded. Y and Z of an arc are angles in radians, where a step of
            // 0.001 at a radius of 1000 would shift the end by 1.
            r.X = static_cast<float>(Round3(r.X));
        }
        // A factor of 0 sends even a file with depths through the 2D form, which passes over the
        // tool records.
        if (o_.ThreeD && o_.ZFactor != 0)
            Record3D(r);
        else
            Record2D(r, next);
    }
    void Tail() {
        // While firstMove_ is set, no move has come since the start or the last tool change, so
        // there is no path to lift from.
        if (o_.ThreeD && o_.ZFactor != 0 && !firstMove_ && IsLineOp(last_.Op))
            D3A(last_.X, last_.Y, 0);
        if (o_.ReRa) out_.Line("RA");
        out_.Line("END");
    }

  private:
    void Put(const char* word, std::initializer_list<std::string> values) {
        std::string line = word;
        for (const std::string& v : values) line += " " + v;
        out_.Line(line);
    }
    void M(double x, double y) { Put("M", {FormatSorNumber(x), FormatSorNumber(y)}); }
    void D(double x, double y) { Put("D", {FormatSorNumber(x), FormatSorNumber(y)}); }
    void D3A(double x, double y, double z) {
        Put("D3A", {FormatSorNumber(x), FormatSorNumber(y), FormatSorNumber(z)});
    }
    // Depth of the flat lines and arcs in the 3D form: a cut depth of 2 with an offset of 0.5 and
    // a factor of -1 gives -2.5.
    double Depth() const { return (static_cast<double>(cutDepth_) + depthOffset_) * o_.ZFactor; }
    // Writes a tool change only when the number differs from the current one; numbers below 1
    // become 1. The limits are applied before the cast because an out-of-range conversion to
    // int16_t is not reliable. NaN would pass through the clamp, so callers test for a finite
    // number first.
    void ToolChange(double n) {
        const double rounded = std::clamp(RoundHalfEven(n), -32768.0, 32767.0);
        int16_t t = static_cast<int16_t>(rounded);
        if (t < 1) t = 1;
        if (t == tool_) return;
        tool_ = t;
        Put("WZ", {std::to_string(t)});
    }
    // "OB" from the last point; the last point moves to the arc's end.
    void Arc(const TVectorRecord& r) {
        const double radius = std::min(static_cast<double>(r.X), 9999.999);
        const double a = r.Y, s = r.Z;
        // The sweep is formatted as a plain number: the angle format would turn a full circle of
        // 360 into 0.
        Put("OB", {FormatSorAngle(a * kDeg), FormatSorNumber(s * kDeg), FormatSorNumber(radius)});
        // The record holds no centre, so the end follows from the difference of the two radius
        // vectors. From (10, 0) with radius 10, start angle 0 and a sweep of a quarter turn, X
        // changes by 10 * (0 - 1) and Y by 10 * (1 - 0), which ends at (0, 10).
        last_.X = static_cast<float>(last_.X + r.X * (std::cos(a + s) - std::cos(a)));
        last_.Y = static_cast<float>(last_.Y + r.X * (std::sin(a + s) - std::sin(a)));
    }
    static bool NoSweep(const TVectorRecord& r) { return RoundHalfEven(r.Z * 1000.0) == 0; }

    void Record2D(const TVectorRecord& r, const TVectorRecord* next) {
        switch (r.Op) {
        case OpMove:
            // The move is only remembered, and "M" is written once something is drawn from it. Of
            // several moves in a row, just the last one reaches the program.
            last_ = r;
            break;
        case OpLine:
        case OpLine3D:
            if (last_.Op == OpMove) {
                if (DistXY(r, last_) < 0.001) {
                    // A line without length after a move is a point, unless the next record draws
                    // on from it; then it only marks the start of the path, and "M" takes the
                    // place of "PIK".
                    const bool drawnOn = next && (IsLineOp(next->Op) || next->Op == OpArc);
                    if (drawnOn)
                        M(last_.X, last_.Y);
                    else
                        Put("PIK", {FormatSorNumber(r.X), FormatSorNumber(r.Y)});
                } else {
                    M(last_.X, last_.Y);
                    D(r.X, r.Y);
                }
                last_ = r;
            } else if (DistXY(r, last_) >= 0.002) {
                D(r.X, r.Y);
                // The last point advances only when a line is written. Steps shorter than 0.002
                // therefore add up: with points 0.001 apart the first is dropped, and a later one
                // is written once it lies far enough from the last written point.
                last_ = r;
            }
            break;
        case OpArc:
            // An arc without sweep leaves the remembered move pending, so the next drawn record
            // still gets its "M".
            if (NoSweep(r)) break;
            if (last_.Op == OpMove) M(last_.X, last_.Y);
            Arc(r);
            last_.Op = OpArc;
            break;
        case OpLayer:
            // Layer numbers count from 0 and tool numbers from 1: layer 0 selects tool 1.
            if (o_.ZFactor != 0 && std::isfinite(r.X)) ToolChange(static_cast<double>(r.X) + 1);
            break;
        default:
            break;
        }
    }

    void Record3D(const TVectorRecord& r) {
        switch (r.Op) {
        case OpMove:
            // Lifts to Z 0 at the end of the previous path before travelling. Without it the move
            // would cross the work at cutting depth.
            if (!firstMove_) D3A(last_.X, last_.Y, 0);
            firstMove_ = false;
            M(r.X, r.Y);
            last_ = r;
            break;
        case OpLine:
            // "D" carries no Z, so the depth is set at the start point first. With a depth of -2,
            // a move to (0, 0) and a line to (10, 0) give "M 0 0", "D3A 0 0 -2" and "D 10 0".
            if (last_.Op == OpMove || last_.Op == OpLine3D) D3A(last_.X, last_.Y, Depth());
            if (DistXY(r, last_) >= 0.002) D(r.X, r.Y);
            last_ = r;
            break;
        case OpLine3D:
            // Within a run of 3D lines, Z is written only when it changes. The point's own Z
            // stands in for the cut depth here; offset and factor apply as they do in Depth.
            if (last_.Op == OpMove || last_.Z != r.Z)
                D3A(r.X, r.Y, (static_cast<double>(r.Z) + depthOffset_) * o_.ZFactor);
            else if (DistXY(r, last_) >= 0.002)
                D(r.X, r.Y);
            last_ = r;
            break;
        case OpArc:
            if (last_.Op == OpMove) D3A(last_.X, last_.Y, Depth());
            if (!NoSweep(r)) Arc(r);
            last_.Op = OpArc;
            break;
        case OpTool7:
            // Takes effect for the records that follow, so this record has to come before the
            // paths it describes.
            cutDepth_ = r.Y;
            depthOffset_ = r.Z;
            break;
        case OpTool8:
            // The lift comes before the tool number, at the point where the old tool stopped.
            if (!firstMove_) D3A(last_.X, last_.Y, 0);
            if (std::isfinite(r.Z)) ToolChange(r.Z);
            // The lift is already done, so the next move must not write a second one.
            firstMove_ = true;
            break;
        default:
            break;
        }
    }

    TTextBlockOut& out_;
    TSorOptions o_;
    // Starts as a move to the origin: records that begin with a line are drawn from (0, 0).
    TVectorRecord last_{OpMove, 0, 0, 0};
    float cutDepth_ = 0, depthOffset_ = 0;
    // 0 is below the lowest number ToolChange writes, so the first tool change is written even for
    // tool 1.
    int16_t tool_ = 0;
    bool firstMove_ = true;
};

std::string TrimmedFixed(double value) {
    // Infinity and NaN are written as 0, which keeps words that are not numbers out of the
    // program.
    return FormatTrimmed(std::isfinite(value) ? value : 0.0, 3);
}

// The fixed texts of the interpreter's errors.
const char* SorErrorText(int16_t code) {
    // Codes without a fixed text return null; RunSorImport then looks at the code itself.
    switch (code) {
    case MacroLoopError:
        return "Schleifenfehler im SOR-Format";
    case MacroTooManyRoutines:
        return "zu viele Unterprogramme";
    case MacroNoMain:
        return "Schl\x81"
               "sselwort MAIN nicht gefunden";
    case MacroWriteError:
        return "Datei Schreibfehler";
    case MacroNumberMissing:
        return "keine Zahl";
    case MacroNumberUnreadable:
        return "Lesefehler in ZahlString";
    case MacroRoundingError:
        return "Verrundungsfehler";
    default:
        return nullptr;
    }
}

} // namespace

std::string FormatSorNumber(double value) {
    return TrimmedFixed(value);
}

std::string FormatSorAngle(double degrees) {
    std::string s = TrimmedFixed(degrees);
    // The test is made on the finished text, so 359.9999, which rounds to "360", becomes "0" as
    // well.
    return s == "360" ? "0" : s;
}

std::string SorTextOfRecords(const std::vector<TVectorRecord>& records, const TSorOptions& o) {
    std::string text;
    TTextBlockOut out(5000, TTextBlockOut::StringSink(text));
    TSorWriter w(out, o);
    w.Head();
    for (size_t i = 0; i < records.size(); ++i)
        w.Record(records[i], i + 1 < records.size() ? &records[i + 1] : nullptr);
    w.Tail();
    // The last lines may still sit in the block buffer; they have to reach the string before it is
    // returned.
    out.Flush();
    return text;
}

bool PathFileHas3DData(std::string_view pathFile) {
    TRecordReader in(pathFile);
    std::vector<TVectorRecord> block(5000);
    for (size_t got; in.Ok() && (got = in.Next(block.data(), block.size())) > 0;)
        for (size_t i = 0; i < got; ++i) {
            const TVectorRecord& r = block[i];
            // Z 0 and Z 1 both count as flat. The first record that qualifies ends the search, and
            // the rest of the file is not read.
            if ((r.Op == OpLine || r.Op == OpLine3D) && r.Z > 0 && r.Z != 1) return true;
            if (r.Op >= OpTool1 && r.Op <= OpTool8) return true;
        }
    return false;
}

bool WriteSorProgram(std::string_view pathFile, std::string_view sorFile, TSorOptions options) {
    const Str255 source = PathFileWithArcs(pathFile, options.ReRa);
    std::vector<TVectorRecord> records;
    LoadRecords(source.view(), records);
    TFile f;
    if (!CreateOutputFile(f, sorFile)) return false;
    TTextBlockOut out(5000, TTextBlockOut::FileSink(f));
    TSorWriter w(out, options);
    w.Head();
    StartProgress(static_cast<int32_t>(std::min<size_t>(records.size(), INT32_MAX)));
    bool failed = false;
    for (size_t i = 0; i < records.size() && !failed; ++i) {
        w.Record(records[i], i + 1 < records.size() ? &records[i + 1] : nullptr);
        if (i % 500 == 0) UpdateProgress(static_cast<int32_t>(i));
        // Esc is polled after every 500 records, first at index 499. A cancelled export ends the
        // loop like a failed write, but shows no error message.
        if (out.Failed() || (i % 500 == 499 && CheckEscCancel())) failed = true;
    }
    ClearProgressBar();
    // After a failure no closing lines are written, so the partial file lacks "END".
    if (!failed) {
        w.Tail();
        out.Flush();
    }
    CloseFileChecked(f);
    // Tested again after the flush, because the last block may be the one that fails.
    if (out.Failed()) {
        ShowErrorByNumber(8);
        failed = true;
    }
    return !failed;
}

void ExportSorProgram(std::string_view pathFile) {
    if (VectorFileRecordCount(pathFile) == 0) return;
    const Str255 name = ChooseFileInGroupFolder(kExportFolderGroup, ".SOR", 0, 1);
    if (name.Empty()) return;
    TOutputSettings s = ReadGroup<TOutputSettings>();
    TSorOptions o;
    o.ThreeD = PathFileHas3DData(pathFile);
    enum Item : int { kReRa, kItemCount };
    TDialogItem items[20];
    int zItem = 0;
    uint16_t count = 1;
    // A file with depths or tools gets no "RE"/"RA" question. The factor then moves up to item 0,
    // and zItem keeps its place for reading the answer.
    if (o.ThreeD) {
        o.ReRa = false;
    } else {
        SetDialogItem(items[kReRa], GetText(556, -39), 'B', 1.0f, 0, 1, 5);
        zItem = 1;
        count = 2;
    }
    SetDialogItem(items[zItem], GetText(99, -39), 'I', std::clamp<int16_t>(s.SorZFactor, -1, 1), -1,
                  1, 8);
    ShowParamDialog(GetText(555, -39), items, count);
    if (DialogEndCode(items) == EndCancel) return;
    if (!o.ThreeD) o.ReRa = RoundHalfEven(items[kReRa].value) == 1;
    s.SorZFactor =
        static_cast<int16_t>(std::clamp<double>(RoundHalfEven(items[zItem].value), -1, 1));
    o.ZFactor = s.SorZFactor;
    // Saved before writing, so the factor is remembered even if the export fails; a cancelled
    // dialog returns earlier and saves nothing.
    WriteGroup(s);
    WriteSorProgram(pathFile, name.view(), o);
}

bool AppendMacroOutputToLayers(std::string_view vectorFile, std::string_view target) {
    std::vector<TVectorRecord> in, kept;
    LoadRecords(vectorFile, in);
    kept.reserve(in.size());
    for (TVectorRecord r : in) {
        if (r.Op == OpLayer) {
            // Wrapped here, so that the layer routing below keeps the number as it is.
            r.X = LayerOfMarker(std::isfinite(r.X) ? r.X : 0.0f);
            kept.push_back(r);
        } else if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D) {
            // Other ops, arcs among them, are left out of the import.
            kept.push_back(r);
        }
    }
    return AppendImportedRecords(target, kept);
}

void RunSorImport(std::string_view sorFile, std::string_view target) {
    std::string unrecognised;
    const Str255 output = WorkFile(kVekAR2);
    int16_t code = RunShapeMacro(sorFile, output.view(), 255, unrecognised);
    // A failed append is reported with the same text as a write error of the interpreter.
    if (code == MacroOk && !AppendMacroOutputToLayers(output.view(), target))
        code = MacroWriteError;
    if (code == MacroOk) {
        if (!unrecognised.empty()) {
            WriteCellText(1, 2, GetText(284, -39), 15, 0);
            // Shows at most 256 characters in rows of 64. The size test also keeps substr from
            // starting past the end: 150 characters fill rows 3 to 5.
            for (int16_t i = 0; i < 4 && static_cast<size_t>(i) * 64 < unrecognised.size(); ++i)
                WriteCellText(1, static_cast<int16_t>(3 + i),
                              Str255(unrecognised.substr(static_cast<size_t>(i) * 64, 64)), 15, 0);
        }
    } else if (const char* text = SorErrorText(code)) {
        ShowError(Str255(text));
    } else if (code == MacroUnreadable) {
        ShowError(GetText(5200, -39));
    }
    // Runs after success and failure alike.
    FinishImport();
}

void ImportSorProgram(std::string_view target) {
    const Str255 name = ChooseFileInGroupFolder(kImportFolderGroup, ".SOR", kSorFileClass, 0);
    if (name.Empty()) return;
    DrawCommandBar();
    RunSorImport(name.view(), target);
}

} // namespace vumo
