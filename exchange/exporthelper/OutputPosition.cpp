/*
 * Keeps one position in an output file expressed in four ways, as tool, path, record and distance,
 * and lets the user move it and cut the output there. One pass over the records builds a table of
 * tools and paths. SyncOutputPosition derives the other three values from the one that was
 * changed, and the view then repaints the stretch between the old and the new record.
 * RestartOutputAt builds the shortened output, which replaces the file by way of a temporary one.
 * A separate command reduces a file to one of its tool blocks.
 */
#include "exchange/exporthelper/OutputPosition.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HStepper_live.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace vumo {

namespace {

bool StartsOutputPath(uint8_t op) {
    return op == 11 || op == 13 || op == 27;
}

// Z is left out, so a purely vertical move has length 0 and adds nothing to the distances.
float HypotDistanceXY(const TVectorRecord& a, const TVectorRecord& b) {
    return static_cast<float>(
        std::hypot(static_cast<double>(a.X) - b.X, static_cast<double>(a.Y) - b.Y));
}

// Tools counts the op-157 records and may exceed the slots of ToolList, so loops over the list use
// this limited count.
int32_t ToolCount(const TOutputPathTable& t) {
    return std::clamp(t.Tools, 0, kMaxOutputTools);
}

// The first tool whose end record is at or after the record (the last tool when none is).
int32_t ToolOfRecord(const TOutputPathTable& t, int32_t record) {
    const int32_t n = ToolCount(t);
    // With ends at 100 and 250, record 100 belongs to tool 0 and record 101 to tool 1; record 300
    // also gives tool 1, as the last one.
    for (int32_t i = 0; i < n; ++i)
        if (t.ToolList[static_cast<size_t>(i)].End >= record) return i;
    return std::max(0, n - 1);
}

// The test is on Last alone, so records between two paths fall to the following path. The table
// must hold at least one path, which BuildOutputPathTable sees to; otherwise the result is -1.
int32_t PathOfRecord(const TOutputPathTable& t, int32_t record) {
    for (size_t i = 0; i < t.Paths.size(); ++i)
        if (t.Paths[i].Last >= record) return static_cast<int32_t>(i);
    return static_cast<int32_t>(t.Paths.size()) - 1;
}

float LengthOfPathsBefore(const TOutputPathTable& t, int32_t path) {
    float d = 0;
    for (int32_t i = 0; i < path; ++i) d += t.Paths[static_cast<size_t>(i)].Length;
    return d;
}

} // namespace

// Keeps two things running: the path being measured and the tool slot of the current block, chosen
// by the number of blocks ended so far. Lengths gather in the path and are passed to the tool and
// the total when it closes. A path through (0,0), (3,4) and (3,10) has length 5 + 6 = 11.
void BuildOutputPathTable(std::span<const TVectorRecord> records, TOutputPathTable& table) {
    table = TOutputPathTable{};
    table.Records = static_cast<int32_t>(records.size());
    TOutputPath current;
    bool open = false;
    const TVectorRecord* prev = nullptr;
    auto tool = [&]() -> TOutputTool& {
        // Blocks beyond the capacity share the last slot, so that the index stays in range.
        return table
            .ToolList[static_cast<size_t>(std::min(table.BlocksEnded, kMaxOutputTools - 1))];
    };
    auto close = [&] {
        open = false;
        table.Total += current.Length;
        tool().Length += current.Length;
        if (static_cast<int32_t>(table.Paths.size()) < kMaxOutputPaths) {
            table.Paths.push_back(current);
        } else {
            // No room for more: the last entry takes the rest.
            TOutputPath& last = table.Paths.back();
            last.Last = current.Last;
            last.Length += current.Length;
        }
    };
    for (size_t k = 0; k < records.size(); ++k) {
        const auto n = static_cast<int32_t>(k);
        const TVectorRecord& r = records[k];
        if (r.Op == 1) {
            tool().First = n;
        } else if (r.Op == 9) {
            // The block's last path ends with it, so that its length counts to its own tool.
            if (open) close();
            tool().End = n;
            ++table.BlocksEnded;
        } else if (r.Op == 157) {
            ++table.Tools;
        } else if (StartsOutputPath(r.Op)) {
            if (open) close();
            open = true;
            // First is the start record and Last moves on with the lines, so records after the
            // last line do not belong to the path.
            current = TOutputPath{n, n, 0};
            prev = &r;
        } else if (IsLineOp(r.Op)) {
            // Before the first path start or line there is no previous point, so such a line adds
            // no length.
            if (prev) current.Length += HypotDistanceXY(*prev, r);
            prev = &r;
            current.Last = n;
        }
    }
    // Closes a path still open at the end of the records. A file without a path start gets one
    // entry as well, because users of the table take Paths.front() and clamp to the number of
    // paths minus 1.
    if (open || table.Paths.empty()) close();
}

// The field named by changed is the input: it is limited to the table's range and then decides the
// other three. The table must have been built from the same records, since its indexes are applied
// to them without a check.
void SyncOutputPosition(std::span<const TVectorRecord> records, const TOutputPathTable& t,
                        TPositionChange changed, TOutputPosition& p) {
    const auto path = [&](int32_t i) -> const TOutputPath& {
        return t.Paths[static_cast<size_t>(i)];
    };
    const int32_t paths = static_cast<int32_t>(t.Paths.size());
    switch (changed) {
    case TPositionChange::Tool: {
        p.Tool = std::clamp(p.Tool, 0, std::max(0, ToolCount(t) - 1));
        // The block's start record. The path is then the first one that ends at or after it, and
        // the distance is the length of the tools before this one.
        p.Record = t.ToolList[static_cast<size_t>(p.Tool)].First;
        p.Path = PathOfRecord(t, p.Record);
        p.Distance = 0;
        for (int32_t i = 0; i < p.Tool; ++i)
            p.Distance += t.ToolList[static_cast<size_t>(i)].Length;
        break;
    }
    case TPositionChange::Path:
        p.Path = std::clamp(p.Path, 0, paths - 1);
        p.Record = path(p.Path).First;
        p.Tool = ToolOfRecord(t, p.Record);
        p.Distance = LengthOfPathsBefore(t, p.Path);
        break;
    case TPositionChange::Record: {
        p.Record = std::clamp(p.Record, 0, std::max(0, t.Records - 1));
        p.Tool = ToolOfRecord(t, p.Record);
        p.Path = PathOfRecord(t, p.Record);
        p.Distance = LengthOfPathsBefore(t, p.Path);
        const TOutputPath& cur = path(p.Path);
        // Adds the lines of the path up to the record. If 100 lies before the path and its first
        // two lines are 10 and 5 long, the end of the second is at 115.
        for (int32_t i = cur.First + 1; i <= std::min(p.Record, cur.Last); ++i)
            if (IsLineOp(records[static_cast<size_t>(i)].Op))
                p.Distance += HypotDistanceXY(records[static_cast<size_t>(i - 1)],
                                              records[static_cast<size_t>(i)]);
        break;
    }
    case TPositionChange::Distance: {
        p.Distance = std::clamp(p.Distance, 0.0f, t.Total);
        const int32_t tools = ToolCount(t);
        float sum = 0;
        p.Tool = std::max(0, tools - 1);
        for (int32_t i = 0; i < tools; ++i) {
            sum += t.ToolList[static_cast<size_t>(i)].Length;
            // A sum reached exactly still belongs to the earlier tool: with lengths 20 and 30,
            // distance 20 is the end of tool 0 and 20.1 lies in tool 1. The path search below
            // decides in the same way.
            if (sum >= p.Distance) {
                p.Tool = i;
                break;
            }
        }
        sum = 0;
        p.Path = paths - 1;
        for (int32_t i = 0; i < paths; ++i) {
            // Tested before the length is added, so that sum is still the length before the chosen
            // path when the loop breaks. The record search continues from that value.
            if (sum + path(i).Length >= p.Distance) {
                p.Path = i;
                break;
            }
            sum += path(i).Length;
        }
        const TOutputPath& cur = path(p.Path);
        p.Record = cur.First;
        for (int32_t i = cur.First + 1; i <= cur.Last; ++i) {
            const TVectorRecord& r = records[static_cast<size_t>(i)];
            if (!IsLineOp(r.Op)) continue;
            sum += HypotDistanceXY(records[static_cast<size_t>(i - 1)], r);
            // The record becomes the last point reached, while Distance keeps its value: with
            // points at 0, 10 and 20, a distance of 15 gives the record at 10. The tolerance lets
            // a point count as reached when the rounded sum lies slightly above the distance.
            if (sum > p.Distance + 1e-4f) break;
            p.Record = i;
        }
        break;
    }
    }
}

// Gives the index of the record at which the nearest line ends; its start is the record before. Of
// equally near lines the first wins, and -1 means that no line is nearer than 9999.
int32_t NearestOutputSegment(std::span<const TVectorRecord> records, float x, float y) {
    int32_t best = -1;
    double bestDistance = 9999;
    for (size_t i = 1; i < records.size(); ++i) {
        const TVectorRecord& a = records[i - 1];
        const TVectorRecord& b = records[i];
        if (!IsLineOp(b.Op)) continue;
        const double sx = b.X - a.X, sy = b.Y - a.Y;
        const double length = std::hypot(sx, sy);
        const double da = std::hypot(x - a.X, y - a.Y), db = std::hypot(x - b.X, y - b.Y);
        double d;
        if (da <= length && db <= length) {
            // This amounts to cross / length, the perpendicular distance. For the line (0,0) to
            // (10,0) and the point (5,3), da is 5.83, cross 30 and product 58.3, so d is 3. The
            // lower bound prevents a division by zero when the point lies on a.
            const double product = std::max(length * da, 0.0001);
            const double cross = sx * (y - a.Y) - sy * (x - a.X);
            d = da * std::fabs(cross / product);
        } else {
            // The point is farther from one end than the line is long, so the distance to the
            // nearer end counts: (12,0) against the same line gives 2.
            d = std::min(da, db);
        }
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

// Puts together the head of the tool's block, a record that opens a path at the position, and the
// remaining records. Blocks before the tool are dropped. Without tool blocks there is no head to
// copy and no count to adjust.
std::vector<TVectorRecord> RestartOutputAt(std::span<const TVectorRecord> records,
                                           const TOutputPathTable& t, const TOutputPosition& p) {
    std::vector<TVectorRecord> out;
    const bool blocks = ToolCount(t) > 0;
    int32_t at = std::clamp(p.Record, 0, static_cast<int32_t>(records.size()));
    if (blocks) {
        const int32_t first =
            t.ToolList[static_cast<size_t>(std::clamp(p.Tool, 0, ToolCount(t) - 1))].First;
        // The first 12 records of the block are kept as its head wherever the position lies. The
        // start is then moved behind them, so that none of them is copied twice.
        for (int32_t i = first; i < first + 12 && i < static_cast<int32_t>(records.size()); ++i)
            out.push_back(records[static_cast<size_t>(i)]);
        at = std::max(at, first + 12);
    }
    if (at < static_cast<int32_t>(records.size())) {
        const TVectorRecord& r = records[static_cast<size_t>(at)];
        // The output has to open with a path start. A line record becomes an op-11 record at its
        // end point, so the line into it is not repeated. An op-12 record is kept with an op-11 at
        // the same point before it. Other ops at this place are left out.
        if (r.Op == 10) {
            out.push_back({11, r.X, r.Y, r.Z});
        } else if (StartsOutputPath(r.Op)) {
            out.push_back(r);
        } else if (r.Op == 12) {
            out.push_back({11, r.X, r.Y, r.Z});
            out.push_back(r);
        }
    }
    bool counted = !blocks;
    for (size_t i = static_cast<size_t>(at) + 1; i < records.size(); ++i) {
        out.push_back(records[i]);
        // The first end record closes the shortened block, whose old count no longer fits. With 12
        // head records, 1 start record and 30 more including the end record, the count is 43. It
        // is stored as integer bits in the float Z of the block's first record. Later blocks are
        // copied with the counts they have.
        if (!counted && records[i].Op == 9) {
            // The block head's count: the records from the block's start up to its end record.
            const auto n = static_cast<int32_t>(out.size());
            std::memcpy(&out.front().Z, &n, sizeof n);
            counted = true;
        }
    }
    return out;
}

// The block starts four records before its op-150 record: with that at 104, copying begins at 100.
// It ends with the first op-9 record after it, or with the last record when there is none.
std::vector<TVectorRecord> ToolBlockRecords(std::span<const TVectorRecord> records,
                                            int32_t op150Position) {
    std::vector<TVectorRecord> out;
    const int32_t n = static_cast<int32_t>(records.size());
    for (int32_t i = std::max(0, op150Position - 4); i < n; ++i) {
        out.push_back(records[static_cast<size_t>(i)]);
        if (i > op150Position && records[static_cast<size_t>(i)].Op == 9) break;
    }
    return out;
}

// ---- The view -------------------------------------------------------------------------------

namespace {

struct TPositionView {
    std::vector<TVectorRecord> records;
    TOutputPathTable table;
    TOutputPosition position;
    // The record whose marker is on the screen. It differs from position.Record until
    // MoveOutputMarker has run.
    int32_t marked = 0;
};

// Drawing the marker again at the same place takes it back, so calls must pair up on the same
// record. The op test gives the same answer both times, so a record that shows no marker has none
// to remove.
void DrawMarkerOf(const TPositionView& v, int32_t record) {
    if (record < 0 || record >= static_cast<int32_t>(v.records.size())) return;
    const TVectorRecord& r = v.records[static_cast<size_t>(record)];
    if (!(IsLineOp(r.Op) || r.Op == 11 || r.Op == 13 || r.Op == 27)) return;
    SetDrawModeColour(7, 12);
    DrawMarker(12, r.X, r.Y);
    ResetDrawMode();
}

void DrawRange(const TPositionView& v, int32_t from, int32_t to, TColourCode colour) {
    SetColour(colour);
    for (int32_t i = std::max(0, from); i <= to && i < static_cast<int32_t>(v.records.size());
         ++i) {
        const TVectorRecord& r = v.records[static_cast<size_t>(i)];
        if (i == from || !IsLineOp(r.Op))
            MoveToWorld(r.X, r.Y);
        else
            LineToWorld(r.X, r.Y);
    }
}

// The output up to the position shows highlighted; the marker moves to the position.
void MoveOutputMarker(TPositionView& v) {
    // The old marker is taken back before the stretch is painted, since painting over it first
    // would spoil the second drawing. Moving forward colours the stretch as done; moving back
    // returns it to colour 274.
    DrawMarkerOf(v, v.marked);
    const int32_t now = v.position.Record;
    if (now > v.marked)
        DrawRange(v, v.marked, now, 13);
    else if (now < v.marked)
        DrawRange(v, now, v.marked, 274);
    DrawMarkerOf(v, now);
    v.marked = now;
}

void PickOutputPosition(TPositionView& v, bool object) {
    TH2RRecord p{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    InputPoint(GetText(object ? 1711 : 32, -39), p);
    WaitMouseRelease();
    if (p.Op == 0) return;
    const int32_t i = NearestOutputSegment(v.records, p.X, p.Y);
    if (i < 0) return;
    // Picking an object goes to the start of the path that holds the line; otherwise the line's
    // end record becomes the position.
    if (object) {
        v.position.Path = PathOfRecord(v.table, i);
        SyncOutputPosition(v.records, v.table, TPositionChange::Path, v.position);
    } else {
        v.position.Record = i;
        SyncOutputPosition(v.records, v.table, TPositionChange::Record, v.position);
    }
    MoveOutputMarker(v);
}

// A stepper box whose every change moves the position at once; Cancel restores the position
// of its opening, a typed value is evaluated and applied.
void StepOutputPosition(TPositionView& v, TPositionChange kind) {
    const TOutputPathTable& t = v.table;
    TOutputPosition& p = v.position;
    const TOutputPosition start = p;
    TStepperBox box;
    int16_t title = 501;
    float step = 1;
    uint8_t decimals = 0;
    switch (kind) {
    case TPositionChange::Tool:
        // The box counts from 1 and the position from 0; apply takes the 1 off again, so a shown 3
        // is index 2.
        box.value = static_cast<float>(p.Tool + 1), box.minimum = 1;
        box.maximum = static_cast<float>(ToolCount(t));
        break;
    case TPositionChange::Path:
        title = 2925, box.value = static_cast<float>(p.Path + 1), box.minimum = 1;
        box.maximum = static_cast<float>(t.Paths.size());
        break;
    case TPositionChange::Record:
        title = 2926, box.value = static_cast<float>(p.Record + 1);
        box.minimum = static_cast<float>(t.Paths.front().First + 1);
        // With 100 records the box ends at 98 when there are tools and at 99 when there are none.
        box.maximum = static_cast<float>(t.Records - 1 - (t.Tools > 0 ? 1 : 0));
        break;
    case TPositionChange::Distance:
        title = 2919, box.value = p.Distance, box.minimum = 0, box.maximum = t.Total;
        // The step grows with the total, so that a long output can still be crossed: at a total of
        // 25000 one step is 10, shown with two decimals.
        if (t.Total < 10000)
            step = 1, decimals = 3;
        else if (t.Total < 100000)
            step = 10, decimals = 2;
        else if (t.Total < 1000000)
            step = 100, decimals = 1;
        else
            step = 500, decimals = 0;
        break;
    }
    // A very short output can put the maximum below the minimum, and std::clamp, used below for
    // typed values, requires them in order.
    box.maximum = std::max(box.maximum, box.minimum);
    box.step = step, box.decimals = decimals;
    auto apply = [&](float value) {
        if (kind == TPositionChange::Distance)
            p.Distance = value;
        else {
            const int32_t index = static_cast<int32_t>(std::lround(value)) - 1;
            (kind == TPositionChange::Tool   ? p.Tool
             : kind == TPositionChange::Path ? p.Path
                                             : p.Record) = index;
        }
        SyncOutputPosition(v.records, t, kind, p);
        MoveOutputMarker(v);
    };
    OpenStepperBoxTitled(static_cast<int16_t>(Win.ScreenMaxX / 8 - 30), 6, GetText(title, -30),
                         box);
    box.step = step;
    float shown = box.value;
    RunStepperBoxLive(box, shown, [&](float& value) { apply(value); });
    ClosePopup(box.popup);
    if (box.result == 3) {
        // The copy holds all four values in agreement, so no new SyncOutputPosition is needed.
        // MoveOutputMarker then repaints from the record reached to the one of the opening.
        p = start;
        MoveOutputMarker(v);
    } else if (box.entryText.Length() > 0) {
        int16_t error = 0;
        // A text that cannot be evaluated leaves the position where the last step put it.
        const float typed = EvaluateExpression(box.entryText.view(), error);
        if (error == 0) apply(std::clamp(typed, box.minimum, box.maximum));
    }
}

std::string Whole(float v) {
    return std::to_string(static_cast<long long>(std::lround(v)));
}

} // namespace

void ShowOutputPosition(std::string_view file) {
    TPositionView v;
    if (!LoadRecords(file, v.records) || v.records.empty()) {
        ShowErrorByNumber(42);
        return;
    }
    HideMouseCursor();
    if (Drawing.ViewRedrawKind != 1) RedrawFileInRect(Str255(), View.WorkArea, 1);
    BuildOutputPathTable(v.records, v.table);
    // Starts at the first path, as the records before it may be the head of a tool block. marked
    // is set with it, so that the first marker is drawn where the position stands.
    v.position.Record = v.marked = v.table.Paths.front().First;
    SyncOutputPosition(v.records, v.table, TPositionChange::Record, v.position);
    DrawMarkerOf(v, v.marked);
    ShortString<39> help[11];
    for (int i = 0; i < 3; ++i)
        help[i] = ShortString<39>(GetText(static_cast<int16_t>(2920 + i), -39).view());
    int16_t x = Cursor.MouseX, y = Cursor.MouseY;
    for (;;) {
        const TOutputPathTable& t = v.table;
        const TOutputPosition& p = v.position;
        // Built anew in each round, because its texts show the current numbers and entries without
        // a choice, such as a single tool, are left out. The numbering therefore varies: texts,
        // keys and actions are filled together, and menu.result - 1 is the index into actions.
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = x, menu.y = y;
        menu.title = ShortString<49>(GetText(854, -40).view());
        menu.picture = Str255("MASCHINEHPGL");
        menu.pictureWidth = 170, menu.pictureHeight = 100;
        menu.extraLines = &help;
        std::vector<std::function<bool()>> actions; // true ends the view
        auto add = [&](const std::string& text, const char* key, std::function<bool()> run) {
            const size_t i = actions.size();
            menu.texts[i] = ShortString<49>(std::string_view(text).substr(0, 49));
            menu.keys[i] = ShortString<20>(key);
            actions.push_back(std::move(run));
        };
        add(GetText(2923, -40).str(), "PaintObjekt", [&] {
            PickOutputPosition(v, true);
            return false;
        });
        add(GetText(2924, -40).str(), "AbPosition", [&] {
            PickOutputPosition(v, false);
            return false;
        });
        if (t.Tools > 1)
            add("+/- " + GetText(501, -30).str() + " " + std::to_string(p.Tool + 1) + " / " +
                    std::to_string(t.Tools),
                "Werkzeug", [&] {
                    StepOutputPosition(v, TPositionChange::Tool);
                    return false;
                });
        if (t.Paths.size() > 1)
            add("+/- " + GetText(2925, -30).str() + " " + std::to_string(p.Path + 1) + " / " +
                    std::to_string(t.Paths.size()),
                "PaintObjekt", [&] {
                    StepOutputPosition(v, TPositionChange::Path);
                    return false;
                });
        if (t.Records > 1)
            add("+/- " + GetText(2926, -30).str() + " " + std::to_string(p.Record + 1) + " / " +
                    std::to_string(t.Records),
                "AbPosition", [&] {
                    StepOutputPosition(v, TPositionChange::Record);
                    return false;
                });
        if (t.Total > 0)
            add("+/- " + GetText(1050, -30).str() + " " + Whole(p.Distance) + " / " +
                    Whole(t.Total),
                "AbStartweg", [&] {
                    StepOutputPosition(v, TPositionChange::Distance);
                    return false;
                });
        add(GetText(787, -40).str(), "OK", [&] {
            // Declining goes back to the menu with the position kept; agreeing ends the view.
            if (!AskYesNo(GetText(1972, -39) + "\r\n" + GetText(44, -39).view())) return false;
            const std::vector<TVectorRecord> cut = RestartOutputAt(v.records, v.table, v.position);
            // Written beside the file first: a failed write leaves the output as it was.
            const std::string temporary = std::string(file) + ".BAK";
            if (SaveRecords(temporary, cut, false) && ReplaceFileDurably(temporary, file))
                RedrawFile(Str255(), 1);
            return true;
        });
        menu.result = 1;
        ShowIconMenu(menu);
        // The next menu opens where this one was left.
        x = menu.x, y = menu.y;
        if (menu.result < 1 || menu.result > static_cast<int16_t>(actions.size())) break;
        if (actions[static_cast<size_t>(menu.result - 1)]()) return;
    }
    // Reached when the menu is left without choosing an entry; this second drawing removes the
    // marker. After a confirmed cut the function has already returned.
    DrawMarkerOf(v, v.marked);
}

void KeepOneToolBlock(std::string_view file) {
    std::vector<TVectorRecord> records;
    LoadRecords(file, records);
    TCollectedBlocks blocks;
    blocks.Tools.resize(kMaxOutputTools);
    // Tools and Positions grow together, so that one index serves both. When there are no records,
    // or none with op 150, Count stays 0 and the error below is shown.
    for (size_t i = 0; i < records.size() && blocks.Count < kMaxOutputTools - 1; ++i) {
        if (records[i].Op != 150) continue;
        TToolRecord& tool = blocks.Tools[static_cast<size_t>(blocks.Count)];
        InitToolRecord(tool, 0);
        // The tool's data are gathered from the op-150 record and up to seven records after it.
        for (size_t k = i; k < records.size() && k < i + 8; ++k)
            ApplyToolBlockRecord(records[k], tool);
        blocks.Positions.push_back(static_cast<int32_t>(i));
        ++blocks.Count;
    }
    if (blocks.Count == 0) {
        ShowErrorByNumber(42);
        return;
    }
    int16_t index = 0;
    if (!SharedDialogs.EditToolArray(GetText(2442, -39), blocks.Tools.data(), index,
                                     static_cast<int16_t>(blocks.Count - 1), 0))
        return;
    index = std::clamp<int16_t>(index, 0, static_cast<int16_t>(blocks.Count - 1));
    // The dialog's index alone decides what is kept; the block is copied from the loaded records
    // as it stands there.
    const auto kept = ToolBlockRecords(records, blocks.Positions[static_cast<size_t>(index)]);
    const std::string temporary = std::string(file) + ".BAK";
    // The view is redrawn after both steps have succeeded; if either fails, the picture stays as
    // it was.
    if (SaveRecords(temporary, kept, false) && ReplaceFileDurably(temporary, file))
        RedrawFile(Str255(), 1);
}

} // namespace vumo
