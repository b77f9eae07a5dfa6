// The EPS export: a vector file as an Encapsulated PostScript file of Illustrator-style paths.
#include "exchange/HEPS.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/Rounding.h"
#include "platform/TextBlockOut.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace vumo {

namespace {
constexpr size_t kHepsOutBuffer = 10000;
// A PostScript point is 1/72 inch and an inch is 25.4 mm, so 10 mm become 28.346 points.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr int kMaxSegments = 1000;
// The corner angle of the curve preparation: 35 degrees.
constexpr float kCornerAngle = 0.6108652f;

// Every operator the paths use: groups (u, U), the stroke colour (K), the line width (w), moves,
// lines and curves (m, L, c), the paintings closed and open (s, S stroke; b, B fill and stroke)
// and the trailer's _E. The trailer's "end" closes the dictionary that the setup opens.
constexpr const char* kProcSet[] = {
    "%%BeginProcSet: Adobe_Streamline_1.0",
    "/Adobe_Streamline_1.0 16 dict def",
    "Adobe_Streamline_1.0 begin",
    "/u {} def",
    "/U {} def",
    "/K {setcmykcolor} bind def",
    "/w {setlinewidth} bind def",
    "/m {moveto} bind def",
    "/L {lineto} bind def",
    "/c {curveto} bind def",
    "/s {closepath stroke} bind def",
    "/S {stroke} bind def",
    "/b {closepath gsave fill grestore stroke} bind def",
    "/B {gsave fill grestore stroke} bind def",
    "/_E {} def",
    "end",
    "%%EndProcSet",
};

// Three decimals for every number in the file. The sign has to be tested on the finished text,
// since a value such as -0.0004 is not zero itself but prints as "-0.000".
std::string Fixed3(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    // A value that rounds to zero is written without its sign.
    if (std::string_view(text) == "-0.000") return "0.000";
    return text;
}

// Turns the record stream into paths. A move is only remembered; the first segment after it paints
// the previous path and writes the new "m", so moves that nothing follows leave no trace in the
// file. The calls must come in the order Begin, Take for each record, End. The output is held by
// reference and has to outlive the writer.
class TEpsWriter {
  public:
    TEpsWriter(TTextBlockOut& out, uint8_t style) : out_(out), style_(style) {}

    // Writes the prolog and the setup, which must stand before any path. The box is given in
    // millimetres and written in points. The group opened here with "u" is closed by the "U" in
    // End.
    void Begin(float minX, float minY, float maxX, float maxY) {
        const std::string box =
            EpsPoints(minX) + " " + EpsPoints(minY) + " " + EpsPoints(maxX) + " " + EpsPoints(maxY);
        for (const std::string& line :
             {std::string("%!PS-Adobe-2.0"), std::string("%%Creator: Adobe Illustrator compatible"),
              std::string("%%Title:         Tolvan  EPS-Export aus RO1"), "%%BoundingBox:   " + box,
              std::string("%%CreationDate:  0"), std::string("%%DocumentFonts: 0"),
              std::string("%%ColorUsage:    0"), "%%TileBox:       " + box,
              std::string("%%EndComments")})
            out_.Line(line);
        // The operators of the paths, defined in their own dictionary, so that PostScript
        // interpreters draw the file; Illustrator-style readers skip the prolog and the setup.
        for (const char* line : kProcSet) out_.Line(line);
        for (const char* line : {"%%EndProlog", "%%BeginSetup", "Adobe_Streamline_1.0 begin",
                                 "%%EndSetup", "u", "0.000 0.000 0.000 1.000 K", "0.215 w"})
            out_.Line(line);
    }

    void Take(const TVectorRecord& r) {
        switch (r.Op) {
        case OpLine:
        case OpLine3D:
            Segment(r, Point(r) + " L");
            break;
        case OpBezierEnd:
            // A curve needs its records in the order first control point, second control point,
            // end. The two points were stored by the cases below, and the start is the current
            // point of the path.
            Segment(r, Point(c1_) + " " + Point(c2_) + " " + Point(r) + " c");
            break;
        case OpMove:
            // Whether the old path closes is settled now, although it is painted only when the
            // next segment arrives. The comparison is exact, so ends that differ in the last digit
            // count as open. Of several moves in a row the last one counts.
            closed_ = ClosesPath();
            pending_ = r;
            movePending_ = true;
            break;
        case OpBezier1:
            c1_ = r;
            break;
        case OpBezier2:
            c2_ = r;
            break;
        case OpTool1: {
            // The record's Y is doubled and converted: 0.5 gives 1 mm, written as 2.835. Values
            // below 0.215, the width set at the beginning, are raised to it, and one that is not
            // finite ends there as well.
            const double w = std::isfinite(r.Y) ? 2.0 * double(r.Y) * kPointsPerMm : 0.0;
            out_.Line(Fixed3(std::max(w, 0.215)) + " w");
            break;
        }
        default:
            break;
        }
    }

    // No further segment comes to paint the last path, so it is settled and painted here before
    // the group and the dictionary are closed.
    void End() {
        closed_ = ClosesPath();
        if (open_) EndPath();
        out_.Line("U");
        out_.Line("%%Trailer");
        out_.Line("_E end");
    }

  private:
    static std::string Point(const TVectorRecord& r) {
        return EpsPoints(r.X) + " " + EpsPoints(r.Y);
    }
    // The path just finished ends where it started.
    bool ClosesPath() const { return open_ && last_.X == start_.X && last_.Y == start_.Y; }

    // Expects the finished operator line and puts the pending move before it. Since a move to 0, 0
    // is pending from the start, a file that begins with a segment still gets the current point
    // that PostScript requires for lines and curves.
    void Segment(const TVectorRecord& r, const std::string& line) {
        if (movePending_) {
            if (open_) EndPath();
            out_.Line(Point(pending_) + " m");
            open_ = true;
            movePending_ = false;
            segments_ = 0;
            start_ = pending_;
        }
        out_.Line(line);
        last_ = r;
        // A long path is cut into parts that readers can take; each part ends open.
        if (++segments_ > kMaxSegments) {
            // Segment 1001 triggers the cut, and the next part begins with a move to this very
            // point, so no gap appears. The move is only pending: if no segment follows, no empty
            // part is written.
            pending_ = r;
            movePending_ = true;
            // Closing a part would draw a line from the cut back to the part's beginning.
            closed_ = false;
        }
    }
    void EndPath() {
        if (style_ == EpsStroke) out_.Line(closed_ ? "s" : "S");
        if (style_ == EpsFillAndStroke) out_.Line(closed_ ? "b" : "B");
        open_ = false;
    }

    TTextBlockOut& out_;
    uint8_t style_;
    TVectorRecord pending_{OpMove, 0, 0, 0}, last_{}, start_{}, c1_{}, c2_{};
    bool movePending_ = true, open_ = false, closed_ = false;
    int segments_ = 0;
};

} // namespace

// The limits apply to points, not millimetres: 254 mm give 720.000, while anything beyond about
// 11.5 m is held at 32767. A value that is not finite is replaced first, because clamping does not
// catch one that is not a number.
std::string EpsPoints(float mm) {
    const double v = std::isfinite(mm) ? double(mm) * kPointsPerMm : 0.0;
    return Fixed3(std::clamp(v, -32768.0, 32767.0));
}

std::string EpsTextOfRecords(const std::vector<TVectorRecord>& records, uint8_t paintStyle,
                             float minX, float minY, float maxX, float maxY) {
    std::string text;
    // No records give an empty text, without even the header.
    if (records.empty()) return text;
    TTextBlockOut out(kHepsOutBuffer, TTextBlockOut::StringSink(text));
    TEpsWriter w(out, paintStyle);
    w.Begin(minX, minY, maxX, maxY);
    for (const TVectorRecord& r : records) w.Take(r);
    w.End();
    // The writer's last lines may still sit in the output buffer, so it has to be emptied before
    // the text is returned.
    out.Flush();
    return text;
}

bool WriteEpsFile(std::string_view source, std::string_view epsFile, uint8_t paintStyle) {
    // Less than 13 bytes is not even one record; returning here leaves an existing target
    // untouched.
    if (FileSizeBytes(source) < 13) return false;
    const auto general = ReadGroup<TGeneralSettings>();
    const float tolerance = general.ArcTolerance;
    Str255 input(source);
    // The writer knows lines and Bezier curves but no arcs. The arcs are therefore first
    // recognised in a work file and then converted there to Beziers, and this file takes the place
    // of the source for all that follows. In the other mode the source goes out as it is.
    if (general.EpsCurveMode == 2 && tolerance > 0) {
        const Str255 prepared = WorkFile(kVekAR2);
        TScreenProgress rebuildProgress;
        PutPendingError(CleanAndRebuildPathCorners(source, prepared.view(), RebuildArcRecords,
                                                   kCornerAngle, tolerance, 10000.0f,
                                                   rebuildProgress));
        ConvertArcsToBeziers(prepared.view());
        input = prepared;
    }
    TFile f;
    if (!CreateOutputFile(f, epsFile)) return false;
    TExtentsPairH2R box{};
    // Measured on the file that is really written, and before Begin, because the box stands in the
    // header.
    GetFileExtents2D(input.view(), true, box);
    TTextBlockOut out(kHepsOutBuffer, TTextBlockOut::FileSink(f));
    TEpsWriter w(out, paintStyle);
    w.Begin(box.Min.X, box.Min.Y, box.Max.X, box.Max.Y);
    SetDrawModeColour(13, 13);
    // The result is not used: after a cancel the trailer is still written, so the file ends
    // properly with the paths taken so far.
    StreamVectorFile(
        input.view(),
        [&](const TVectorRecord& r) {
            w.Take(r);
            DrawExportedRecord(r);
        },
        [&] { return out.Failed(); });
    if (out.Failed())
        ShowErrorByNumber(8);
    else
        w.End();
    // The buffer must be emptied while the file is still open. The return value is read after
    // this, so a failure in the last block counts too.
    out.Flush();
    CloseFileChecked(f);
    return !out.Failed();
}

void ExportEpsCommand(std::string_view source) {
    auto general = ReadGroup<TGeneralSettings>();
    enum Item : int { kEpsCurveMode, kEpsPaintStyle, kItemCount };
    TDialogItem items[kDialogResultItem + 1];
    // The dialog works with choices from 1, the first list entry being 1. A stored value outside 1
    // to 2 is brought into the range, so that an entry is always selected.
    SetDialogItem(items[kEpsCurveMode], GetText(2800, -39), 'A',
                  std::clamp<float>(general.EpsCurveMode, 1, 2), 1, 2, 8);
    items[kEpsCurveMode].list = std::make_unique<TDropDownList>();
    items[kEpsCurveMode].list->entries[0] = GetText(2802, -20).view();
    items[kEpsCurveMode].list->entries[1] = GetText(2803, -20).view();
    SetDialogItem(items[kEpsPaintStyle], GetText(2801, -39), 'A',
                  std::clamp<float>(general.EpsPaintStyle, 1, 2), 1, 2, 8);
    items[kEpsPaintStyle].list = std::make_unique<TDropDownList>();
    items[kEpsPaintStyle].list->entries[0] = "  Corel5";
    items[kEpsPaintStyle].list->entries[1] = "  Corel8";
    uint8_t endCode = 0;
    ParamDialog(GetText(2799, -39), items, kItemCount, 0, 0, endCode);
    if (endCode == EndCancel || DialogEndCode(items) == EndCancel) return;
    general.EpsCurveMode =
        static_cast<uint8_t>(std::clamp(Round32(items[kEpsCurveMode].value), 1, 2));
    general.EpsPaintStyle =
        static_cast<uint8_t>(std::clamp(Round32(items[kEpsPaintStyle].value), 1, 2));
    // Stored before the file name is asked for, so the choices are kept even when no file is
    // chosen.
    WriteGroup(general);
    const Str255 name = ChooseFileInGroupFolder(kExportFolderGroup, ".EPS", 0, 1);
    if (name.Empty()) return;
    WriteEpsFile(source, name.view(), general.EpsPaintStyle);
}

} // namespace vumo
