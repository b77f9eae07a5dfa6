/*
 * Builds a text report on the active layer, writes it to a listing file and has that file opened.
 * WriteLayerContentsReport gathers the state: it merges the selection, loads the layer's records
 * and fills a TLayerReportInput. LayerContentsReportText turns that input into a head, the plate's
 * corners and, for a layer with content, extents, counts, tools and times. A layer with tool
 * blocks is described block by block, another with the layer's own tool. Both ways take their
 * figures from ComputePathTimes, so its rules for plunges and rapid moves decide the lengths and
 * times shown.
 */
#include "exchange/reports/LayerReport.h"

#include "kernel/ToolTable.h"
#include "platform/CodePage.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"
#include "state/LayerState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

constexpr int16_t kProjectNameGroup = 26;
constexpr size_t kMaxTools = 200;
const std::string kRule = "=" + std::string(61, '-');
const std::string kEol = "\r\n";

std::string Msg(int16_t n) {
    return std::string(GetText(n, -29).view());
}

std::string Num(float value, uint8_t width, uint8_t decimals) {
    return std::string(FormatFloat(width, decimals, value).view());
}

// Cuts or pads to exactly the width, which keeps the columns aligned: "Ab" with width 4 gives "Ab"
// and two blanks.
std::string Fitted(std::string_view text, size_t width) {
    std::string s(text.substr(0, std::min(text.size(), width)));
    s.resize(width, ' ');
    return s;
}

// Narrower than the range 150 to 157 tested in ReportToolBlocks: the codes 152 to 154 alone do not
// make a layer count as one with tool blocks.
bool IsToolBlockOp(uint8_t op) {
    return op == 150 || op == 151 || op == 155 || op == 156 || op == 157;
}

bool HasToolBlocks(std::span<const TVectorRecord> records) {
    return std::any_of(records.begin(), records.end(),
                       [](const TVectorRecord& r) { return IsToolBlockOp(r.Op); });
}

bool Has3DLines(std::span<const TVectorRecord> records) {
    return std::any_of(records.begin(), records.end(),
                       [](const TVectorRecord& r) { return r.Op == 12; });
}

// The lines for FrK and StZ appear only for values above 0, so the number of lines differs from
// tool to tool.
std::string ReportTool(const std::string& label, const TToolRecord& t) {
    std::string s = "  " + Fitted(label, 20) + "   \"" + Fitted(t.Name.view(), 20) + "\"" + kEol;
    auto line = [&](int16_t msg, float v, uint8_t decimals, const char* unit) {
        s += "    " + Msg(msg) + Num(v, 8, decimals) + unit + kEol;
    };
    line(1757, t.SnR, 3, " mm");
    line(1758, t.FrS, 3, " mm");
    line(1759, t.FWi, 3, " \xB0");
    if (t.FrK > 0) line(1760, t.FrK, 3, " mm");
    line(1761, t.FEt, 3, " mm");
    line(1762, t.Off, 3, " mm");
    line(1763, t.VXY, 3, " m/min");
    line(1764, t.EVZ, 3, " m/min");
    line(1765, t.Spd, 0, " U/min");
    if (t.StZ > 0) line(1766, t.StZ, 0, " mm");
    line(1767, static_cast<float>(t.WSt), 0, "");
    return s + kEol;
}

std::string ReportTimes(const std::string& label, const TPathTimes& t) {
    auto line = [&](int16_t msg, double length, double time) {
        return label + "  " + Msg(msg) + " " + Num(static_cast<float>(length), 10, 3) + " mm  " +
               " Zeit: " + FormatDuration(time) + kEol;
    };
    return line(1768, t.CutLength, t.CutTime) + line(1769, t.RapidLength, t.RapidTime) +
           line(1770, t.CutLength + t.RapidLength, t.CutTime + t.RapidTime);
}

TPathTimes TimesWithTool(std::span<const TVectorRecord> records, const TToolRecord& t) {
    // FEt serves as the plunge depth, VXY as the feed in the plane and EVZ as the feed of the
    // plunge.
    return ComputePathTimes(records, t.FEt, t.VXY, t.EVZ);
}

// Every tool block of the records described with the times of the paths up to the next block,
// then, with more than one, the sums.
std::string ReportToolBlocks(std::span<const TVectorRecord> records) {
    // tools and starts grow together: starts[j] is the index of the record that opened tools[j].
    std::vector<TToolRecord> tools;
    std::vector<size_t> starts;
    bool open = false;
    for (size_t i = 0; i < records.size() && tools.size() <= kMaxTools; ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op < 150 || r.Op > 157) continue;
        if (!open) {
            // Only a 150 opens a block; other block records met outside one are ignored. Inside an
            // open block a further 150 is applied to the same tool, until a 157 closes it.
            if (r.Op != 150) continue;
            // The scan ends at the 201st block. The last tool described then takes the remaining
            // records.
            if (tools.size() == kMaxTools) break;
            const auto n = static_cast<int16_t>(tools.size());
            tools.emplace_back();
            // The starting values must be set before the first block record is applied, or they
            // would overwrite what the block says.
            InitToolRecord(tools.back(), LayerColour(n));
            starts.push_back(i);
            open = true;
        }
        ApplyToolBlockRecord(r, tools.back());
        if (r.Op == 157) open = false;
    }
    std::string s;
    TPathTimes sum;
    for (size_t j = 0; j < tools.size(); ++j) {
        s += ReportTool(Msg(1771), tools[j]);
        // A tool's paths run up to the next block's start: with starts 4 and 20 in 50 records the
        // first tool gets 4 to 19, the second 20 to 49. Records before the first block belong to
        // no tool. Each range is measured afresh, so the step from one range into the next adds no
        // length.
        const size_t end = j + 1 < tools.size() ? starts[j + 1] : records.size();
        const TPathTimes t = TimesWithTool(records.subspan(starts[j], end - starts[j]), tools[j]);
        s += ReportTimes("  ", t);
        sum.CutLength += t.CutLength, sum.RapidLength += t.RapidLength;
        sum.CutTime += t.CutTime, sum.RapidTime += t.RapidTime;
        s += kEol;
    }
    if (tools.size() > 1) s += "  " + Msg(1772) + kEol + ReportTimes("  ", sum);
    return s;
}

std::string LayerSection(const TLayerReportInput& in) {
    const auto records = in.Records;
    // A single record of type 12 makes the layer three-dimensional for the heading and for the
    // height line further down.
    const bool threeD = Has3DLines(records);
    TExtentsPair box{};
    RecordsExtents3D(records, box);
    std::string s = std::string(GetText(1511, -10).view()) +
                    std::string(IntToStr16(in.Layer, 3).view()) + "    " +
                    Msg(threeD ? 1773 : (records.empty() ? 1775 : 1774)) + kEol;
    auto xyz = [&](int16_t msg, float x, float y, float z) {
        s += "  " + Msg(msg) + " x=" + Num(x, 9, 3) + "   y=" + Num(y, 9, 3) +
             "   z=" + Num(z, 9, 3) + kEol;
    };
    xyz(1777, box.Min.X, box.Min.Y, box.Min.Z);
    xyz(1778, box.Max.X, box.Max.Y, box.Max.Z);
    xyz(1779, box.Max.X - box.Min.X, box.Max.Y - box.Min.Y, box.Max.Z - box.Min.Z);
    const int32_t contours = CountContours(records);
    if (contours > 0) s += "  " + Msg(1812) + std::string(IntToStr32(contours, 9).view()) + kEol;
    s += "  " + Msg(1780) +
         std::string(IntToStr32(static_cast<int32_t>(records.size()), 9).view()) + kEol;
    s += "  " + Msg(1781) + std::string(IntToStr32(in.TextLines, 9).view()) + kEol;
    if (in.TextLines > 0)
        s += "  " + Msg(1851) + std::string(IntToStr32(in.TextCharacters, 9).view()) + kEol;
    if (threeD && !records.empty())
        s += "  " + Msg(2895) + " " + Num(box.Max.Z - box.Min.Z, 8, 3) + " mm" + kEol;
    s += kEol;
    if (HasToolBlocks(records)) {
        s += ReportToolBlocks(records);
    } else {
        const TToolRecord& t = in.LayerTool;
        // An incomplete tool is shown by its name alone, and not at all if that is blank. The
        // times below are still computed with its values; the limits in ComputePathTimes keep a
        // feed of 0 from dividing by zero.
        if (!in.LayerToolComplete) {
            const std::string name(TrimTrailingSpaces(t.Name.view()).view());
            if (!name.empty())
                s += "  " + std::string(GetText(127, 19).view()) + "    \"" + DosToAnsiText(name) +
                     "\"" + kEol;
        } else {
            s += ReportTool(Msg(1782), t);
        }
        s += ReportTimes("  ", TimesWithTool(records, t));
    }
    return s + kRule + kEol + kEol;
}

} // namespace

// Adds up the distances between successive path records and derives the times. Moves 11 at (0,0),
// 10 at (30,0) and 10 at (30,40) with depth 2 and feeds 0.6 and 0.3 m/min give 70 mm at 10 mm/s
// and a 2 mm plunge at 5 mm/s: about 7.4 s, with a cut length of 72 mm.
TPathTimes ComputePathTimes(std::span<const TVectorRecord> records, float depth, float feedXY,
                            float feedZ) {
    // m/min divided by 0.06 gives mm/s: 0.6 becomes 10. The lower limit of 0.1 mm/s keeps the
    // divisions below defined for a feed of 0.
    const double vXY = std::clamp(static_cast<double>(feedXY) / 0.06, 0.1, 10000.0);
    const double vZ = std::clamp(static_cast<double>(feedZ) / 0.06, 0.1, 10000.0);
    const double plungeDepth = std::clamp(static_cast<double>(depth), 0.0, 999.999);
    TPathTimes t;
    double plunge = 0;
    // Null until the first path record, which therefore adds no length: where the tool came from
    // is not known.
    const TVectorRecord* prev = nullptr;
    for (const TVectorRecord& r : records) {
        const double dx = prev ? static_cast<double>(r.X) - prev->X : 0;
        const double dy = prev ? static_cast<double>(r.Y) - prev->Y : 0;
        switch (r.Op) {
        case 10:
            if (prev) t.CutLength += std::hypot(dx, dy);
            // A plunge is counted only for a cut that directly follows an 11 among the path
            // records, not after a 27. Type 12 adds none, since its Z difference is already in its
            // length.
            if (prev && prev->Op == 11) plunge += plungeDepth;
            break;
        case 11:
        case 27:
            if (prev) t.RapidLength += std::hypot(dx, dy);
            break;
        case 12:
            if (prev) t.CutLength += std::sqrt(dx * dx + dy * dy + std::pow(r.Z - prev->Z, 2.0));
            break;
        default:
            // Leaves prev alone, so a record of another type between two path points neither
            // breaks the distance nor hides a plunge.
            continue;
        }
        prev = &r;
    }
    // The time is taken before the plunge joins the cut length; in the other order the plunge
    // would be charged a second time at the feed of the plane.
    t.CutTime = t.CutLength / vXY + plunge / vZ;
    t.CutLength += plunge;
    // Rapid moves are reckoned at a fixed 100 mm/s, whatever the tool.
    t.RapidTime = t.RapidLength / 100.0;
    return t;
}

// Counts each 11 whose very next record is a 10 or 12: the sequence 11, 10, 10, 11, 11, 12 gives
// 2. Unlike in ComputePathTimes, a record of another type in between prevents the match.
int32_t CountContours(std::span<const TVectorRecord> records) {
    int32_t n = 0;
    // Written as i + 1 < size because size - 1 would wrap round to a huge number for an empty
    // layer.
    for (size_t i = 0; i + 1 < records.size(); ++i)
        if (records[i].Op == 11 && (records[i + 1].Op == 10 || records[i + 1].Op == 12)) ++n;
    return n;
}

std::string FormatDuration(double seconds) {
    // Feeds are stored as floats: 0.6 m/min gives 4.9999999 s for a 5 s cut. Rounded to the
    // millisecond first, such a time shows its whole second.
    const auto s =
        static_cast<int64_t>(std::max(0.0, std::floor(std::round(seconds * 1000) / 1000)));
    auto two = [](int64_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
    // Fractions are dropped, so 3661.9 s shows as 01:01:01. Hours are not wrapped at a day and
    // simply grow wider: 360000 s gives 100:00:00.
    return two(s / 3600) + ":" + two(s % 3600 / 60) + ":" + two(s % 60);
}

std::string LayerContentsReportText(const TLayerReportInput& in) {
    std::string s = in.ProductName + " - [" + in.ProjectName + "]" + kEol + in.DateTime + kEol +
                    kEol + Msg(3008) + kEol;
    const TAreaPoint a = in.Plate.lowerLeft, b = in.Plate.upperRight;
    auto xy = [&](int16_t msg, float x, float y) {
        s += "  " + Msg(msg) + " x=" + Num(x, 9, 3) + "   y=" + Num(y, 9, 3) + kEol;
    };
    xy(1777, a.X, a.Y);
    xy(1778, b.X, b.Y);
    xy(1779, b.X - a.X, b.Y - a.Y);
    s += kRule + kEol + kEol;
    // A layer with neither records nor text lines gets no section; the report then ends after the
    // plate.
    if (!in.Records.empty() || in.TextLines > 0) s += LayerSection(in);
    return s;
}

void WriteLayerContentsReport() {
    // Must come before the counting and loading below, or selected objects would be missing from
    // the figures.
    MergeSelectionIntoActiveLayer();
    TLayerTextStats stats[51]{};
    CountLayerTextStats(stats);
    std::vector<TVectorRecord> records;
    // A missing layer file is an empty layer.
    LoadRecords(CurrentLayerFileName().view(), records);
    TLayerReportInput in;
    in.ProductName = std::string(GetProductName().view());
    in.ProjectName = std::string(ReadGroupString(kProjectNameGroup).view());
    in.DateTime = std::string(FormatDate().view()) + std::string(FormatTime().view());
    in.Plate = ReadGroup<TScreenSettings>().WorkArea;
    in.Layer = LayerFiles.ActiveLayer;
    in.Records = records;
    // Keeps the index within the 51 entries of stats; the report itself shows the layer number
    // unclamped.
    const int16_t layer = std::clamp<int16_t>(LayerFiles.ActiveLayer, 0, 50);
    in.TextLines = stats[layer].Lines;
    in.TextCharacters = stats[layer].Characters;
    GetTool(LayerFiles.ActiveLayer, in.LayerTool);
    // A result of 0 means no value was found wanting. It decides whether the report prints the
    // full tool or just its name.
    in.LayerToolComplete = CheckToolValues(in.LayerTool, ToolNeedsAll) == 0;
    const std::string text = LayerContentsReportText(in);
    TTextFile f;
    AssignFileChecked(f, WorkFile(kLayerListingFile).view());
    RewriteTextChecked(f);
    Write(f, text);
    // Closed before it is opened for the user, so that the whole text has reached the file.
    CloseFileChecked(f);
    SharedDialogs.OpenSystemTextFile(2);
}

} // namespace vumo
