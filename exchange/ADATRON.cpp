/*
 * Turns a vector file into a DATRON macro program. The command asks for the file name and the
 * settings, stores them and hands optional start and end moves to the writing function. That
 * function reads the settings again, may first have arcs rebuilt into a work file, writes the
 * header from the source and then streams the records through a writer object. The writer holds
 * the machine state (position, reference height, tool, waiting feed, speed and move), so tool
 * records must come before the paths they govern. The end lines are written only when the stream
 * was not cancelled.
 */
#include "exchange/ADATRON.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/Rounding.h"
#include "platform/TextBlockOut.h"
#include "state/GeneralSettings.h"
#include "state/HpglSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace vumo {

namespace {

// Arc records carry their angles in radians, the Kreis line takes degrees.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// Z in cur_ and in the records given to Rapid and Feed counts downward from zRef_: 0 is the travel
// height, and Point writes zRef_ - Z as the height above the surface. Moves, feed and speed are
// held back until a path needs them. The calls run Begin, then Take for each record, then End.
class TDatronWriter {
  public:
    TDatronWriter(TTextBlockOut& out, bool toolNumbers) : out_(out), toolNumbers_(toolNumbers) {}

    // The Z reference is the start height; the start move goes there, at the height of the
    // reference (the start position's Z above the surface).
    void Begin(const THpglSettings& s, const std::optional<TVectorRecord>& start) {
        zRef_ = s.Datron819[2];
        // Without a start move nothing is written here, but cur_ still takes the position from the
        // settings with Z 0, so the first path finds the tool lifted.
        cur_ = TVectorRecord{OpMove, s.Datron819[0], s.Datron819[1], 0};
        if (start) Rapid(TVectorRecord{OpMove, start->X, start->Y, 0});
    }

    void Take(TVectorRecord r) {
        switch (r.Op) {
        case OpLine:
            // Circle has already set cur_ to the arc's end, so a line to the same point would only
            // repeat it. The flag is cleared either way: one arc can drop one line at most.
            if (!(afterArc_ && SameWrittenPoint(r, cur_))) {
                PathStart(depth_);
                LineToWorldMarked(r.X, r.Y);
                // The Z of a plain line is replaced by the tool's depth; only 3D lines bring their
                // own.
                r.Z = depth_;
                Feed(r);
            }
            afterArc_ = false;
            break;
        case OpLine3D:
            // Depth 0 keeps PathStart from plunging; the first 3D line itself goes down from the
            // travel height.
            PathStart(0);
            LineToWorldMarked(r.X, r.Y);
            // The Z of a 3D line counts from the surface, so the reference is added here and
            // cancels out in Point: Z 3 with reference 5 becomes 8 and is written as 5 - 8 = -3.
            r.Z += zRef_;
            Feed(r);
            afterArc_ = false;
            break;
        case OpMove:
            // Held until a line or an arc follows. Of several moves in a row only the last reaches
            // the file, and a move with no cut after it is not written.
            pending_ = r;
            MoveToWorld(r.X, r.Y);
            afterArc_ = false;
            break;
        case OpArc:
            PathStart(depth_);
            Circle(r);
            break;
        case OpTool1:
            toolSize_ = r;
            break;
        case OpTool6:
            // Zero or less keeps the plunge feed known so far. The value goes out with the next
            // Vorschub line, which an OpTool7 record calls for.
            if (r.Z > 0) plungeFeed_ = r.Z;
            break;
        case OpTool7:
            xyFeed_ = r.X;
            feedPending_ = true;
            // The depth counts from the new reference: Y 2 and Z 5 give depth 7, written as 5 - 7
            // = -2. A lift that follows already goes to this new height.
            depth_ = r.Y + r.Z;
            zRef_ = r.Z;
            break;
        case OpTool8:
            speedPending_ = r.X != lastSpeed_;
            lastSpeed_ = r.X;
            // ToolChange writes the diameter from toolSize_, so OpTool1 has to come before this
            // record. lastTool_ starts at 0, so a first tool numbered 0 writes no change.
            if (r.Z != lastTool_) {
                lastTool_ = r.Z;
                ToolChange();
            }
            break;
        default:
            break;
        }
    }

    void End(float endZ, const std::optional<TVectorRecord>& end) {
        // The reference changes before the lift, so the last moves run at the end height. The lift
        // is written even when the tool is already up, because that height may differ from the
        // travel height.
        zRef_ = endZ;
        cur_.Z = 0;
        Rapid(cur_);
        // ExportDatronCommand asks for a lift without travel by -9999.999 in X and Y; one
        // coordinate at or below -9999 is enough to leave the move out.
        if (end && end->X > -9999 && end->Y > -9999) {
            cur_.X = end->X;
            cur_.Y = end->Y;
            Rapid(cur_);
        }
        if (!end) out_.Line("Park");
        out_.Line(";!Programmende!");
    }

  private:
    // The line that closes an arc ends where the arc did, as far as the file can tell.
    static bool SameWrittenPoint(const TVectorRecord& a, const TVectorRecord& b) {
        // Compared as text, because a computed arc end can differ from the line's end by rounding:
        // 10.00001 and 10.00002 are both written as 10.
        return DatronNumber(a.X) == DatronNumber(b.X) && DatronNumber(a.Y) == DatronNumber(b.Y);
    }
    std::string Point(const TVectorRecord& r) const {
        return DatronNumber(r.X) + "," + DatronNumber(r.Y) + "," +
               DatronNumber(double(zRef_) - double(r.Z)) + ",0,0";
    }
    // Rapid and Feed both keep the written point in cur_; lifting, arc ends and the comparison
    // after an arc depend on it.
    void Rapid(const TVectorRecord& r) {
        out_.Line("Axyz 1," + Point(r) + ";");
        cur_ = r;
    }
    void Feed(const TVectorRecord& r) {
        // The feed line waits for the first feed move after an OpTool7 record. XY feed 1.2 and
        // plunge feed 0.5 give "Vorschub 1.2, 0.5, 1.2, 1.2;".
        if (feedPending_) {
            const std::string xy = DatronNumber(xyFeed_);
            out_.Line("Vorschub " + xy + ", " + DatronNumber(plungeFeed_) + ", " + xy + ", " + xy +
                      ";");
            feedPending_ = false;
        }
        if (speedPending_) SpeedLine();
        out_.Line("Axyz 0," + Point(r) + ";");
        cur_ = r;
    }
    void SpeedLine() {
        // Written in whole thousands: 24000 becomes "Drehzahl 3, 24, 0, 0;".
        out_.Line("Drehzahl 3, " +
                  std::to_string(RoundedWithin(double(lastSpeed_) / 1000, 1000000)) + ", 0, 0;");
        speedPending_ = false;
    }
    void Lift() {
        // Z 0 means the tool is already up, so the lift of a tool change is not repeated by the
        // next path.
        if (cur_.Z == 0) return;
        cur_.Z = 0;
        Rapid(cur_);
    }
    // Does nothing while a path goes on, so every line and arc may call it. With a move waiting,
    // the order is lift, speed, rapid travel, plunge; without the lift first, the rapid move would
    // start at cutting depth.
    void PathStart(float d) {
        if (!pending_) return;
        Lift();
        if (speedPending_) SpeedLine();
        TVectorRecord m = *pending_;
        pending_.reset();
        m.Z = 0;
        Rapid(m);
        if (d > 0) {
            m.Z = d;
            Feed(m);
        }
    }
    void Circle(const TVectorRecord& arc) {
        // The record gives radius, start angle and sweep but no end point. The end is worked out
        // from cur_, which must therefore stand at the arc's start.
        const TVectorRecord end = ArcEndPoint(cur_, arc.X, arc.Y, arc.Z);
        cur_.X = end.X;
        cur_.Y = end.Y;
        DrawWorldBox(2, end.X, end.Y);
        // Radius 5, start angle 0 and a sweep of pi/2 give "Kreis 10,0,0,0,0,90,0,0,2,1,0;". A
        // sweep of zero or less puts -360 in the fourth place.
        const double a0 = double(arc.Y) * kDegrees, s = double(arc.Z) * kDegrees;
        out_.Line("Kreis " + DatronNumber(2.0 * double(arc.X)) + ",0,0," +
                  (s > 0 ? "0," : "-360,") + DatronNumber(a0) + "," + DatronNumber(a0 + s) +
                  ",0,0,2,1,0;");
        afterArc_ = true;
    }
    // The tool is lifted before the new one is called. With toolSize_.Y at 1.5 the second line is
    // "Fdurch 3, 0.2, 1;".
    void ToolChange() {
        Lift();
        const int32_t n = toolNumbers_ ? RoundedWithin(lastTool_, 1000000) : 0;
        out_.Text("Werkzeug " + std::to_string(n) + ", 0, 0, 1;\r\nFdurch " +
                  DatronNumber(2.0 * double(toolSize_.Y)) + ", 0.2, 1;\r\n");
    }

    TTextBlockOut& out_;
    bool toolNumbers_;
    TVectorRecord cur_{OpMove, 0, 0, 0};
    float zRef_ = 0;
    // Data without tool records is cut with these feeds: feedPending_ starts set, so the first
    // feed move writes them.
    float xyFeed_ = 1.0f, plungeFeed_ = 1.0f;
    bool feedPending_ = true, speedPending_ = true;
    float lastSpeed_ = 30000.0f, lastTool_ = 0;
    float depth_ = 0;
    TVectorRecord toolSize_{OpTool1, 0, 0, 0};
    std::optional<TVectorRecord> pending_;
    bool afterArc_ = false;
};

// The header: maker and date, the zero point, the tools of the source's blocks and the
// workpiece over the work area, as high as the highest point or the deepest tool.
void WriteHeader(TTextBlockOut& out, std::string_view source) {
    TExtentsPair extents{};
    GetFileExtents3D(source, true, extents);
    float height = extents.Max.Z;
    out.Line("!Vumo " + FormatDate().str() + FormatTime().str() + "!");
    // The literal is split after the escape because the following c is a hex digit and would be
    // read as part of it.
    out.Line("!Bearbeitungsnullpunkt (Z=0) = Materialoberfl\xe4"
             "che!");
    out.Line(" ");
    out.Line("_sprache 0;");
    out.Line("Dimension 1;");
    out.Line(" ");
    uint16_t h = 0;
    // If the source cannot be opened, the tool list is left out and the height comes from the
    // extents alone; the workpiece line is still written.
    OpenDataFile(source, FileTypeVector, h, 0);
    if (h != 0) {
        TCollectedBlocks blocks;
        ShowBarInfoText(GetText(554, -39));
        CollectToolBlocks(h, blocks);
        DrawCommandBar();
        CloseDataFile(h);
        for (int32_t i = 0; i < blocks.Count; ++i) {
            TToolRecord& tool = blocks.Tools[static_cast<size_t>(i)];
            Str255 text;
            ToolListLine(tool, text);
            out.Line(";!(" + text.str() + ")!");
            if (tool.FEt > height) height = tool.FEt;
        }
    }
    out.Line(" ");
    const TAreaRect& area = Params.WorkArea;
    // A work area from 0,0 to 100,50 and a height of 10 give "wdef 100, 50, 10.1, 0, 0, 1, 0".
    out.Line("wdef " + DatronNumber(double(area.upperRight.X) - area.lowerLeft.X) + ", " +
             DatronNumber(double(area.upperRight.Y) - area.lowerLeft.Y) + ", " +
             DatronNumber(double(height) * 1.01) + ", " + DatronNumber(area.lowerLeft.X) + ", " +
             DatronNumber(area.lowerLeft.Y) + ", 1, 0");
}

// The first point of the data among its first 5000 records; a zero record without one.
TVectorRecord FirstPointOfData(std::string_view source) {
    TRecordReader in(source);
    std::vector<TVectorRecord> block(kTransferBlock);
    const size_t got = in.Ok() ? in.Next(block.data(), block.size()) : 0;
    for (size_t i = 0; i < got; ++i)
        if (block[i].Op == OpLine || block[i].Op == OpMove || block[i].Op == OpLine3D)
            return block[i];
    return TVectorRecord{};
}

// N stands for the position typed in, J for the first data point at the start and a mere lift at
// the end, the digit 0 for no move given. Values other than 2 and 3 fall back to N.
char ModeOfChoice(float value) {
    const int choice = Round32(value);
    return choice == 2 ? 'J' : choice == 3 ? '0' : 'N';
}

// The inverse of ModeOfChoice; a stored character other than J and 0 shows as the first entry.
float ChoiceOfMode(char mode) {
    return mode == 'J' ? 2.0f : mode == '0' ? 3.0f : 1.0f;
}

// The entries are three consecutive texts from firstEntry on, cut or padded in front to eight
// characters: a text of five letters gets three blanks.
void SetModeChoice(TDialogItem& item, int16_t label, char mode, int16_t firstEntry) {
    SetDialogItem(item, GetText(label, -39), 'A', ChoiceOfMode(mode), 1, 3, 8);
    item.list = std::make_unique<TDropDownList>();
    for (int k = 0; k < 3; ++k) {
        std::string text(GetText(static_cast<int16_t>(firstEntry + k), -39).view());
        if (text.size() > 8) text.resize(8);
        item.list->entries[k] = std::string(8 - text.size(), ' ') + text;
    }
}

// The settings dialog; false when cancelled (the settings stay as they were).
bool DatronSettingsDialog(THpglSettings& s) {
    // The values index items, so a new entry also needs its SetDialogItem call and its copy back
    // into s. kItemCount has to stay last.
    enum Item : int {
        kStartMove,
        kStartX,
        kStartY,
        kStartZ,
        kEndMove,
        kParkX,
        kParkY,
        kRetractHeight,
        kToolChangeByNumber,
        kItemCount
    };
    TDialogItem items[kDialogResultItem + 1];
    constexpr float kLimit = 9999.999f;
    SetModeChoice(items[kStartMove], 4107, s.Flag844, 4108);
    SetDialogItem(items[kStartX], GetText(228, -39), 'S', s.Datron819[0], -kLimit, kLimit, 8, 3);
    SetDialogItem(items[kStartY], GetText(229, -39), 'S', s.Datron819[1], -kLimit, kLimit, 8, 3);
    SetDialogItem(items[kStartZ], GetText(4076, -39), 'S', s.Datron819[2], -kLimit, kLimit, 8, 3);
    SetModeChoice(items[kEndMove], 4111, s.Flag845, 4112);
    SetDialogItem(items[kParkX], GetText(220, -39), 'S', s.Datron832[0], -kLimit, kLimit, 8, 3);
    SetDialogItem(items[kParkY], GetText(221, -39), 'S', s.Datron832[1], -kLimit, kLimit, 8, 3);
    SetDialogItem(items[kRetractHeight], GetText(227, -39), 'S', s.Datron832[2], -kLimit, kLimit, 8,
                  3);
    SetDialogItem(items[kToolChangeByNumber], GetText(945, -39), 'B',
                  s.Option50 == 'J' ? 1.0f : 0.0f, 0, 1);
    uint8_t endCode = 0;
    ParamDialog(GetText(931, -39) + "  " + GetText(757, -39), items, kItemCount, 0, 1, endCode);
    if (endCode == EndCancel) return false;
    s.Flag844 = ModeOfChoice(items[kStartMove].value);
    s.Datron819[0] = items[kStartX].value;
    s.Datron819[1] = items[kStartY].value;
    s.Datron819[2] = items[kStartZ].value;
    s.Flag845 = ModeOfChoice(items[kEndMove].value);
    s.Datron832[0] = items[kParkX].value;
    s.Datron832[1] = items[kParkY].value;
    s.Datron832[2] = items[kRetractHeight].value;
    s.Option50 = items[kToolChangeByNumber].value != 0 ? 'J' : 'N';
    return true;
}

} // namespace

std::string DatronNumber(double value) {
    return FormatTrimmed(value, 4);
}

bool WriteDatron(std::string_view source, std::string_view macro,
                 const std::optional<TVectorRecord>& start, bool toolNumbers,
                 const std::optional<TVectorRecord>& end) {
    THpglSettings s{};
    ReadHpglSettings(s);
    Str255 input(source);
    const float tolerance = ReadGroup<TGeneralSettings>().ArcTolerance;
    // With no tolerance above 0 the source is streamed as it stands. Otherwise the paths come from
    // the work file, while the header still reads the source.
    if (tolerance > 0) {
        const Str255 fitted = WorkFile(kVekAR2);
        TScreenProgress rebuildProgress;
        PutPendingError(CleanAndRebuildPathCorners(source, fitted.view(), RebuildArcRecords,
                                                   static_cast<float>(2 * std::numbers::pi),
                                                   tolerance, 10000.0f, rebuildProgress));
        input = fitted;
    }
    TFile f;
    if (!CreateOutputFile(f, macro)) return false;
    TTextBlockOut out(kOutBuffer, TTextBlockOut::FileSink(f));
    WriteHeader(out, source);
    TDatronWriter w(out, toolNumbers);
    w.Begin(s, start);
    SetDrawModeColour(13, 13);
    const bool cancelled = StreamVectorFile(
        input.view(), [&](const TVectorRecord& r) { w.Take(r); }, [&] { return out.Failed(); });
    if (!cancelled) w.End(s.Datron832[2], end);
    // The buffer must be emptied before the file is closed, and before Failed is asked, so that an
    // error in the last write counts in the result.
    out.Flush();
    CloseFileChecked(f);
    return !cancelled && !out.Failed();
}

void ExportDatronCommand(std::string_view source) {
    // A file shorter than one record has nothing to export, so no dialog is opened for it.
    if (FileSizeBytes(source) < static_cast<int64_t>(sizeof(TVectorRecord))) return;
    const Str255 name = ChooseFileInGroupFolder(kExportFolderGroup, ".MCR", 0, 1);
    if (name.Empty()) return;
    const TVectorRecord first = FirstPointOfData(source);
    THpglSettings s{};
    ReadHpglSettings(s);
    if (!DatronSettingsDialog(s)) return;
    // Must come before WriteDatron, which reads the settings anew and takes both heights from
    // there, not from the Z of start and end.
    WriteHpglSettings(s);
    std::optional<TVectorRecord> start, end;
    // Mode 0 matches none of these tests, which leaves start or end empty.
    if (s.Flag844 == 'N') start = TVectorRecord{OpMove, s.Datron819[0], s.Datron819[1], 0};
    if (s.Flag844 == 'J') start = TVectorRecord{OpMove, first.X, first.Y, 0};
    if (start) start->Z = s.Datron819[2];
    if (s.Flag845 == 'N') end = TVectorRecord{OpMove, s.Datron832[0], s.Datron832[1], 0};
    if (s.Flag845 == 'J') end = TVectorRecord{OpMove, -9999.999f, -9999.999f, 0};
    if (end) end->Z = s.Datron832[2];
    WriteDatron(source, name.view(), start, s.Option50 == 'J', end);
}

} // namespace vumo
