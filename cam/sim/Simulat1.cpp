/*
 * Plays the tool's travel along a path file in real time and stamps its cut into the working
 * relief. RunReplay sets up clock, panel and canvas, then walks the records and splits lines into
 * pieces one frame long, gathered in run.Batch. A frame copies the batch into run.Job, starts a
 * worker that stamps it into the grid and the relief file, waits out the frame time, joins the
 * worker and redraws the box that changed. Measured feed and load flow back into step length and
 * frame interval. A PendingErrorCode above zero ends the walk, but the clean-up after it still
 * runs.
 */
#include "cam/sim/Simulat1.h"

#include "cam/tools/ToolEditor.h"
#include "kernel/ToolShape.h"
#include "kernel/ToolTable.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HInputBoxes.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/host/HostFiles.h"
#include "platform/host/HostProcessors.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace vumo {

// Messages of the simulation that the program adds.
constexpr uint16_t kNoReliefCanvas = 5600;
constexpr uint16_t kNoToolShape = 5601;

// ---- Geometry of the run -------------------------------------------------------------------

float BatchPathLength(const TVectorRecord* records, int32_t count) {
    TVectorRecord previous{0, 0, 0, 0};
    double length = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == OpLine || r.Op == OpLine3D) {
            length += DistanceXY(previous, r);
            previous = r;
        } else if (r.Op == OpMove || r.Op == OpArc || r.Op == OpPoint) {
            previous = r;
        }
    }
    return static_cast<float>(length);
}

// A block's length is known only at its end, so head keeps the index of its OpExtentsMin record
// until OpToolEnd or the end of the list. Two lines of 30 and 12 put 42 into that record's Z and
// add 42 to the total.
float MeasurePathLengths(std::vector<TVectorRecord>& records) {
    TVectorRecord previous{0, 0, 0, 0};
    double block = 0, total = 0;
    int64_t head = -1;
    // A closed block forgets its head, so that the final close cannot overwrite its length.
    auto close = [&] {
        if (head >= 0) records[head].Z = static_cast<float>(block);
        total += block;
        block = 0;
        head = -1;
    };
    for (size_t i = 0; i < records.size(); ++i) {
        TVectorRecord& r = records[i];
        if (r.Op == OpLine || r.Op == OpLine3D) {
            block += DistanceXY(previous, r);
            previous = r;
        } else if (r.Op == OpMove || r.Op == OpArc || r.Op == OpPoint) {
            previous = r;
        } else if (r.Op == OpExtentsMin) {
            r.Z = 0;
            head = static_cast<int64_t>(i);
        } else if (r.Op == OpToolEnd) {
            close();
        }
    }
    close();
    return static_cast<float>(total);
}

void CalibrateReplayClock(TReplayRun& run, int32_t g) {
    g = std::max(g, 1);
    run.Granularity = g;
    // Even an exact multiple moves up one step: with a granularity of 16, 80 ms becomes 96, and
    // with 1 it becomes 81.
    run.FrameInterval = (run.FrameInterval / g + 1) * g;
    run.MinFrameInterval = ((run.Lit ? 44 : 29) / g + 1) * g;
    run.FrameInterval = std::max(run.FrameInterval, run.MinFrameInterval);
}

float ReplayStepLength(float feed, float factor, int32_t frameInterval) {
    const float v = feed * factor;
    if (!(v > 0) || frameInterval <= 0) return 0;
    // Metres per minute divided by 0.06 are millimetres per second: feed 3 at factor 1 gives 50
    // mm/s, so a frame of 80 ms covers 4 mm.
    return v / 0.06f / 1000.0f * static_cast<float>(frameInterval);
}

Str255 FormatElapsedTime(int32_t seconds) {
    auto part = [](int32_t v) {
        Str255 t(std::to_string(v));
        return t.len < 2 ? Str255("0") + t : t;
    };
    seconds = std::max(seconds, 0);
    return part(seconds / 3600) + ":" + part(seconds / 60 % 60) + ":" + part(seconds % 60);
}

// ---- The worker ----------------------------------------------------------------------------

void StampBatchWorker(TReplayJob& job) {
    const std::vector<TVectorRecord>& batch = job.Batch;
    TExtentsPair box{{OpExtentsMin, 1e30f, 1e30f, 0}, {OpExtentsMax, -1e30f, -1e30f, 0}};
    for (const TVectorRecord& r : batch) {
        // The unary plus passes std::min a temporary value instead of a reference to the record's
        // field.
        box.Min.X = std::min(+box.Min.X, +r.X), box.Min.Y = std::min(+box.Min.Y, +r.Y);
        box.Max.X = std::max(+box.Max.X, +r.X), box.Max.Y = std::max(+box.Max.Y, +r.Y);
    }
    // The batch holds the tool's centre line, so the box grows by the margin to take in the tool's
    // width and the marker drawn at the end of the frame before.
    box.Min.X = box.Min.X - job.Margin, box.Min.Y = box.Min.Y - job.Margin;
    box.Max.X = box.Max.X + job.Margin, box.Max.Y = box.Max.Y + job.Margin;
    job.BatchBox = box;
    TGeneratorGrid& grid = *job.Grid;
    RasterizeToolPath(batch.data(), static_cast<int32_t>(batch.size()), box, job.Step, grid,
                      job.Profile, job.ProfileMax, job.Threads);
    // The rows of the box go into the relief file, negated: the file holds heights.
    const TReliefHeader& h = grid.Header;
    // The box becomes grid rows, rounded outwards: with OriginY 0 and PitchY 0.5, the span 10.2 to
    // 12.1 gives rows 20 to 25. A box well outside the relief leaves r1 above r2, and no row is
    // touched.
    const int32_t r1 =
        std::max(0, static_cast<int32_t>(std::floor((box.Min.Y - h.OriginY) / h.PitchY)));
    const int32_t r2 = std::min(
        grid.Rows - 1, static_cast<int32_t>(std::ceil((box.Max.Y - h.OriginY) / h.PitchY)));
    std::fstream f(job.ReliefPath, std::ios::binary | std::ios::in | std::ios::out);
    bool failed = !f;
    std::vector<int16_t> row(grid.Columns);
    for (int32_t i = r1; i <= r2 && !failed; ++i) {
        // The grid counts its rows upwards from the low Y, the file from the other end: of 100
        // rows, grid row 0 is file row 99.
        const int32_t fileRow = grid.Rows - 1 - i;
        const std::streamoff at = static_cast<std::streamoff>(sizeof(TReliefHeader)) +
                                  std::streamoff{fileRow} * grid.Columns * 2;
        f.seekg(at);
        // The old row is read first because cells that the tool has not reached in the grid must
        // keep the height they have in the file.
        if (!f.read(reinterpret_cast<char*>(row.data()), grid.Columns * 2)) {
            failed = true;
            break;
        }
        const int16_t* g = grid.Row(i);
        for (int32_t j = 0; j < grid.Columns; ++j)
            if (g[j] > kEmptyReliefHeight) row[j] = static_cast<int16_t>(-g[j]);
        // The read has moved the position on, and a file stream needs a seek between reading and
        // writing in any case.
        f.seekp(at);
        failed = !f.write(reinterpret_cast<const char*>(row.data()), grid.Columns * 2);
    }
    std::lock_guard<std::mutex> lock(job.Lock);
    job.WriteFailed = failed;
    job.Done = true;
    job.Signal.notify_all();
}

namespace {

// ---- Drawing -------------------------------------------------------------------------------

void DrawLitRelief(TReplayRun& run, const TExtentsPair& window) {
    TReliefGrid relief;
    if (FileSizeBytes((Program.WorkFolder + kWorkReliefFile).view()) <= 256 ||
        !ReadReliefFile((Program.WorkFolder + kWorkReliefFile).view(), relief))
        return;
    int32_t largest = 0;
    ShadeRelief(relief, largest);
    // The grey scale runs up to the largest shade seen so far. A larger one changes the scale of
    // the whole picture, so everything is redrawn; otherwise only the window is, in the scale
    // already on screen.
    if (largest > run.LargestShade) {
        run.LargestShade = largest;
        DrawReliefGreyInBox(relief, -1e9f, -1e9f, 1e9f, 1e9f, 0, largest);
    } else {
        DrawReliefGreyInBox(relief, window.Min.X, window.Min.Y, window.Max.X, window.Max.Y, 0,
                            run.LargestShade);
    }
}

void DrawReliefWindow(TReplayRun& run, const TExtentsPair& window) {
    if (!run.ReliefReady) return;
    if (run.Lit)
        DrawLitRelief(run, window);
    else
        DrawWorkReliefGreyBox(window);
}

void DrawReplayMarker(const TReplayRun& run, const TVectorRecord& p) {
    int32_t radius = run.MarkerPixels;
    const TExtentsPair& in = run.InnerWindow;
    if (!(p.X >= in.Min.X && p.X <= in.Max.X && p.Y >= in.Min.Y && p.Y <= in.Max.Y)) {
        const TExtentsPair& w = run.ReliefWindow;
        // Near the rim the marker shrinks to the distance to the nearest edge, since a redraw
        // covers only the relief. With 2 units left at 3 pixels per unit the radius is 6; on or
        // beyond the edge it is 1.
        const float edge = std::min({p.X - w.Min.X, w.Max.X - p.X, p.Y - w.Min.Y, w.Max.Y - p.Y});
        radius = std::clamp(static_cast<int32_t>(std::max(edge, 0.0f) * View.ViewScaleX), 1, 20);
    }
    int16_t x, y;
    WorldToScreen(p.X, p.Y, x, y);
    ResetViewPort(); // screen coordinates
    SetFillStyle(1, 12);
    SetDrawModeColour(13, 12);
    DrawEllipse(static_cast<int16_t>(x - radius), static_cast<int16_t>(y - radius),
                static_cast<int16_t>(x + radius), static_cast<int16_t>(y + radius));
    ResetDrawMode();
    ResetViewPort();
}

// ---- The side panel ------------------------------------------------------------------------

int16_t PanelColumn(const TReplayRun& run, int c) {
    return static_cast<int16_t>(run.Panel.x2 / 8 - c);
}
int16_t PanelRow(const TReplayRun& run, int r) {
    // Rows are 16 pixels high and count upwards from the bottom, so r 0 is the lowest line: with
    // y2 at 479, r 0 is row 27 and r 5 is row 22.
    return static_cast<int16_t>(run.Panel.y2 / 16 - 2 - r);
}

// The index is the panel row from the bottom, and the cell lambda in UpdateReplayStatus measures
// the same entry; a new order here needs the same order in its calls.
constexpr const char* kReplayLabels[] = {
    "In use [%]:", "Feed \xD8 [m/min]:", "Time:", "Processed [m]:", "Total [m]:", "Feed factor:"};

void DrawReplayLabels(const TReplayRun& run) {
    SetDrawModeColour(13, 274);
    for (int r = 0; r <= 5; ++r)
        DrawTextSized(static_cast<int16_t>(run.Panel.x1 + 12),
                      static_cast<int16_t>(PanelRow(run, r) * 16 + 6), Str255(kReplayLabels[r]), 12,
                      6);
}

void UpdateReplayStatus(TReplayRun& run) {
    if (run.Panel.lineCount == 0) return;
    const uint32_t now = GetTicks();
    auto cell = [&](int r, int c, const Str255& text) {
        // A right-aligned number's leading blanks are cleared only right of its label: in a
        // narrow panel their cells would cut the label off.
        const std::string_view v = text.view();
        const size_t blanks = std::min(v.find_first_not_of(' '), v.size());
        const int16_t column = PanelColumn(run, c), row = PanelRow(run, r);
        const int labelEnd =
            run.Panel.x1 + 12 + TextWidthSized(Str255(kReplayLabels[r]), 12, 6) + 2;
        const int x1 = std::max(8 * column, labelEnd), x2 = 8 * (column + int(blanks)) - 1;
        if (x1 <= x2)
            FillRectangleRgb(static_cast<int16_t>(x1), static_cast<int16_t>(16 * row + 4),
                             static_cast<int16_t>(x2), static_cast<int16_t>(16 * row + 15),
                             ColourCodeToRgb(260));
        WriteCellText(static_cast<int16_t>(column + int(blanks)), row, Str255(v.substr(blanks)),
                      260, 274);
    };
    cell(5, 7, FormatFloat(6, 2, run.FeedFactor));
    cell(4, 9, FormatFloat(8, 2, run.TotalLength / 1000));
    cell(3, 9, FormatFloat(8, 2, run.ProcessedLength / 1000));
    cell(2, 9, FormatElapsedTime(static_cast<int32_t>((now - run.StartTime) / 1000)));
    const uint32_t ms = now - run.FeedStart;
    // The average since the tool was loaded, in metres per minute: 4 mm in 80 ms gives 3.
    const float measured = ms > 0 ? run.FeedDistance / static_cast<float>(ms) * 1000 * 0.06f : 0;
    const float d = measured - run.Feed * run.FeedFactor;
    // The step is trimmed by half a percent per update until the measured feed meets the wanted
    // one within 0.02: too fast shortens it, too slow lengthens it.
    if (std::fabs(d) > 0.02f) run.StepLength *= d >= 0 ? 0.995f : 1.005f;
    cell(1, 7, FormatFloat(6, 2, measured));
    // LastFrame is taken before the wait for the worker and the redraw, so their time counts in
    // the load of the next frame, while the idle delay does not. 40 ms of work in a frame of 80 is
    // 50 percent.
    const int32_t load = static_cast<int32_t>(std::lround(static_cast<double>(now - run.LastFrame) /
                                                          std::max(run.FrameInterval, 1) * 100));
    // Eleven samples are gathered before the average is judged; the sample in hand then starts the
    // next group.
    if (run.LoadSamples <= 10) {
        run.LoadSum += static_cast<float>(load);
        ++run.LoadSamples;
    } else {
        run.LoadAverage = run.LoadSum / static_cast<float>(run.LoadSamples);
        // An average over 100 means that frames overrun, so the interval grows by one clock step,
        // up to 300 ms; under 60 it shrinks towards MinFrameInterval. At 96 ms and granularity 16,
        // an average of 120 gives 112 ms.
        if (run.LoadAverage > 100)
            run.FrameInterval = std::min(run.FrameInterval + run.Granularity, 300);
        else if (run.LoadAverage < 60)
            run.FrameInterval = std::max(run.FrameInterval - run.Granularity, run.MinFrameInterval);
        // A new interval needs a new step, or the tool would change its speed along with the frame
        // rate.
        if (run.LoadAverage > 100 || run.LoadAverage < 60)
            run.StepLength = ReplayStepLength(run.Feed, run.FeedFactor, run.FrameInterval);
        const Str255 text =
            Str255(IntToStr32(run.FrameInterval, 6).view()) + "/" +
            Str255(IntToStr32(static_cast<int32_t>(std::lround(run.LoadAverage)), 0).view());
        cell(0, text.len + 1, text);
        run.LoadSum = static_cast<float>(load);
        run.LoadSamples = 1;
    }
    ResetDrawMode();
}

// ---- Tool and relief set-up ----------------------------------------------------------------

void LoadReplayTool(TReplayRun& run) {
    run.FeedStart = GetTicks();
    run.FeedDistance = 0;
    run.LoadSum = 0;
    run.LoadSamples = 0;
    if (run.Panel.lineCount)
        DrawToolProfile(static_cast<int16_t>(run.Panel.x1 + 4),
                        static_cast<int16_t>(run.Panel.y1 + 28),
                        static_cast<int16_t>(run.Panel.x2 - 4),
                        static_cast<int16_t>(run.Panel.y2 - 112), run.Tool, 4);
    DrawReplayLabels(run);
    UpdateReplayStatus(run);
    TToolRecord& t = run.Tool;
    bool usable = false;
    const std::vector<TVectorRecord> profile = t.FEt >= 0 && (t.FrS > 0 || t.FrK > 0) && t.WSt > 0
                                                   ? BuildToolProfile(t)
                                                   : std::vector<TVectorRecord>{};
    if (!profile.empty()) {
        // The profile takes the way over a work file because the curve is loaded from one. A curve
        // without length or step counts as no shape.
        const Str255 name = Program.WorkFolder + kChosenProfileFile;
        SaveRecords(name.view(), profile, false);
        TToolProfileCurve curve;
        if (LoadToolProfileCurve(name.view(), curve) && curve.Length > 0 && curve.Step > 0) {
            run.Job.Profile = curve;
            run.Job.ProfileMax = GetToolProfileCurveMax(curve);
            run.HasProfile = usable = true;
        }
    }
    // A profile loaded earlier in the run stays in the job when this tool gives none, so only a
    // run that has had none so far is stopped.
    if (!usable && !run.HasProfile) {
        // Without a shape the tool would remove nothing: the run stops and says why.
        if (!run.NoToolShape) ShowErrorByNumber(kNoToolShape);
        run.NoToolShape = true;
        PendingErrorCode = Code(ErrorCode::Cancelled);
    }
    // ToolWidthAtDepth takes FEt as the depth, and close to zero it could give hardly any width; a
    // depth of 1 is used then.
    if (t.FEt > 0.1f) {
        run.ToolRadius = ToolWidthAtDepth(t);
    } else {
        TToolRecord deep = t;
        deep.FEt = 1.0f;
        run.ToolRadius = std::max(ToolWidthAtDepth(deep), t.FrS + t.FrK);
    }
    run.MarkerPixels =
        std::clamp(static_cast<int32_t>(std::lround(run.ToolRadius * View.ViewScaleX)), 3, 20);
    // The marker keeps at least 3 pixels, and this is its reach in world units: radius 1.5 at
    // scale 1 gives 3 pixels and so 3 units. Used as the job's margin, it makes the next frame's
    // box cover the marker drawn before.
    run.MarkerWorld = std::max(run.ToolRadius, run.MarkerPixels / View.ViewScaleX);
    run.StepLength = ReplayStepLength(run.Feed, run.FeedFactor, run.FrameInterval);
    run.InnerWindow = run.ReliefWindow;
    run.InnerWindow.Min.X = run.InnerWindow.Min.X + run.MarkerWorld;
    run.InnerWindow.Min.Y = run.InnerWindow.Min.Y + run.MarkerWorld;
    run.InnerWindow.Max.X = run.InnerWindow.Max.X - run.MarkerWorld;
    run.InnerWindow.Max.Y = run.InnerWindow.Max.Y - run.MarkerWorld;
    run.Job.Margin = run.MarkerWorld;
    run.ToolSetUp = true;
}

bool PrepareReplayRelief(TReplayRun& run, const std::vector<TVectorRecord>& records,
                         bool withTools) {
    TExtentsPair box{{OpExtentsMin, 1e30f, 1e30f, 1e30f}, {OpExtentsMax, -1e30f, -1e30f, -1e30f}};
    for (const TVectorRecord& r : records) {
        if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D || r.Op == OpPoint) {
            box.Min.X = std::min(+box.Min.X, +r.X), box.Max.X = std::max(+box.Max.X, +r.X);
            box.Min.Y = std::min(+box.Min.Y, +r.Y), box.Max.Y = std::max(+box.Max.Y, +r.Y);
            box.Min.Z = std::min(+box.Min.Z, +r.Z), box.Max.Z = std::max(+box.Max.Z, +r.Z);
        } else if (r.Op == OpTool7) {
            // OpTool7 carries the cutting depth of its block in Y; plain lines take their depth
            // from there, not from their own Z.
            box.Max.Z = std::max(+box.Max.Z, +r.Y);
        }
    }
    if (!withTools) box.Max.Z = std::max(+box.Max.Z, +run.Tool.FEt);
    const TAreaRect& wa = View.WorkArea;
    box.Min.X = std::min(+box.Min.X, +wa.lowerLeft.X),
    box.Min.Y = std::min(+box.Min.Y, +wa.lowerLeft.Y);
    box.Max.X = std::max(+box.Max.X, +wa.upperRight.X),
    box.Max.Y = std::max(+box.Max.Y, +wa.upperRight.Y);
    box.Min.Z = std::min(+box.Min.Z, 0.0f), box.Max.Z = std::max(+box.Max.Z, 0.0f);
    if (box.Max.X - box.Min.X < 0.1f || box.Max.Y - box.Min.Y < 0.1f) return false;
    run.ReliefWindow = box;
    static const float factors[] = {0.25f, 0.5f, 1, 2, 3, 4};
    const float factor =
        run.Resolution2D >= 0 && run.Resolution2D <= 5 ? factors[run.Resolution2D] : 1;
    if (!CreateViewRelief(box, factor)) return false;
    TReliefHeader h;
    if (!ReadWorkReliefHeader(h)) return false;
    // The range is turned from depths to heights, to match the negated values of the worker: a
    // MaxHeight of 500 becomes the range -500 to 0.
    h.MinHeight = static_cast<int16_t>(-h.MaxHeight);
    h.MaxHeight = 0;
    WriteReliefHeaderInPlace((Program.WorkFolder + kWorkReliefFile).view(), h);
    if (!BeginReliefGenerator(run.Header, run.Grid)) return false;
    static const float steps[] = {2, 3, 4, 5, 7, 10};
    // The stamping step is a multiple of the cell width: pitch 0.2 and index 1 give 0.6. An index
    // outside the table gives a fixed 4.
    run.Job.Step = run.Resolution3D >= 0 && run.Resolution3D <= 5
                       ? run.Header.PitchX * steps[run.Resolution3D]
                       : 4.0f;
    // The job points into this run, so the run must stay in place until the worker is joined.
    run.Job.Grid = &run.Grid;
    run.Job.ReliefPath = WorkReliefPath();
    return true;
}

// ---- Frames --------------------------------------------------------------------------------

void FinishWorker(TReplayRun& run) {
    if (!run.Worker.joinable()) return;
    {
        std::unique_lock<std::mutex> lock(run.Job.Lock);
        run.Job.Signal.wait(lock, [&] { return run.Job.Done; });
    }
    // Done is set while the worker's file stream is still open. The stream closes as the thread
    // function returns, so only the join lets the redraw read complete rows.
    run.Worker.join();
    if (run.Job.WriteFailed && PendingErrorCode <= 0)
        PendingErrorCode = Code(ErrorCode::FileBlockReadWrite);
}

void ReplayFrame(TReplayRun& run, bool marker) {
    if (run.Batch.size() < 2) return;
    ++run.Frames;
    const bool stamp = run.ReliefReady && run.HasProfile;
    if (stamp) {
        // The worker gets a copy, which leaves run.Batch free to be measured here in the meantime.
        run.Job.Batch = run.Batch;
        {
            // Done must be false before the thread starts, or FinishWorker would go by the flag of
            // the last frame.
            std::lock_guard<std::mutex> lock(run.Job.Lock);
            run.Job.Done = false;
        }
        run.Worker = std::thread(StampBatchWorker, std::ref(run.Job));
    }
    const float length = BatchPathLength(run.Batch.data(), static_cast<int32_t>(run.Batch.size()));
    run.ProcessedLength += length;
    run.FeedDistance += length;
    UpdateReplayStatus(run);
    const uint32_t spent = GetTicks() - run.LastFrame;
    if (spent < static_cast<uint32_t>(run.FrameInterval))
        Delay(static_cast<uint32_t>(run.FrameInterval) - spent);
    run.LastFrame = GetTicks();
    if (stamp) {
        FinishWorker(run);
        DrawReliefWindow(run, run.Job.BatchBox);
    }
    TVectorRecord last = run.Batch.back();
    last.Op = OpMove;
    // The next batch starts where this one ended, with a move and a line of no length, so the cut
    // joins up without a gap and no distance is counted twice.
    run.Batch.assign({last, last});
    run.Batch[1].Op = OpLine3D;
    if (marker) DrawReplayMarker(run, last);
}

void AppendToBatch(TReplayRun& run, const TVectorRecord& r) {
    run.Batch.push_back(r);
    // Without a step length there are no interpolated frames, and this limit then keeps a long
    // path moving on screen.
    if (static_cast<int32_t>(run.Batch.size()) >= kReplayBatchLimit) ReplayFrame(run, true);
}

void PollReplayKeys(TReplayRun& run) {
    if (!KeyPressed()) return;
    uint8_t key = ReadKey();
    if (key == 0) {
        ReadKey();
        return;
    }
    if (key == 27) {
        AskCancel();
    } else if (key == '<') {
        const int16_t row = static_cast<int16_t>(run.Panel.y2 / 16 - 2);
        SliderDialog(row, Str255("Feed factor"), run.FeedFactor, 0.1f, 20.0f);
        // Whatever code the slider left behind must not end the replay.
        PendingErrorCode = Code(ErrorCode::None);
        run.StepLength = ReplayStepLength(run.Feed, run.FeedFactor, run.FrameInterval);
    }
}

void RecordLoop(TReplayRun& run, std::vector<TVectorRecord>& records) {
    StartProgress(static_cast<int32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        UpdateProgress(static_cast<int32_t>(i));
        TVectorRecord r = records[i];
        switch (r.Op) {
        case OpLine:
        case OpLine3D: {
            const bool afterStart = run.Previous.Op == OpMove;
            if (afterStart) AppendToBatch(run, run.Previous);
            if (r.Op == OpLine) {
                r.Op = OpLine3D;
                r.Z = run.CutDepth;
                if (afterStart) {
                    // Plain lines run at the block's depth, so the start gets a plunge first: a
                    // move to 10, 20 at Z 0, CutDepth 3 and a line to 50, 20 put the points 10,
                    // 20, 0, then 10, 20, 3, then 50, 20, 3 into the batch.
                    run.Previous.Z = run.CutDepth;
                    TVectorRecord plunge = run.Previous;
                    plunge.Op = OpLine3D;
                    AppendToBatch(run, plunge);
                }
            }
            run.PathDistance += DistanceXY(run.Previous, r);
            // Frames fall at even distances along the path, also across corners. With a step of 4,
            // a line of 10 gives frames at 4 and 8, and a following line of 5 gives one at 12,
            // which is 0.4 of its way. A step of 0 has to skip the loop, as NextFrameDistance
            // would stand still.
            while (run.StepLength > 0 && run.PathDistance >= run.NextFrameDistance) {
                const float span = run.PathDistance - run.PreviousDistance;
                const float t =
                    span > 0 ? (run.NextFrameDistance - run.PreviousDistance) / span : 1;
                TVectorRecord& p = run.Interpolated;
                p.Op = OpLine3D;
                p.X = run.Previous.X + t * (r.X - run.Previous.X);
                p.Y = run.Previous.Y + t * (r.Y - run.Previous.Y);
                p.Z = run.Previous.Z + t * (r.Z - run.Previous.Z);
                run.Batch.push_back(p);
                ReplayFrame(run, true);
                run.NextFrameDistance += run.StepLength;
                if (PendingErrorCode > 0) break;
            }
            AppendToBatch(run, r);
            run.PreviousDistance = run.PathDistance;
            run.Previous = r;
            break;
        }
        case OpMove:
        case OpArc:
        case OpPoint:
            ReplayFrame(run, true);
            // The batch that ReplayFrame rebuilt would join the old end to the new start and cut
            // across the gap.
            run.Batch.clear();
            run.PathDistance = run.PreviousDistance = 0;
            run.NextFrameDistance = run.StepLength;
            run.Previous = r;
            run.Previous.Op = OpMove;
            // The next batch's box need not reach the marker left at the old end, so the full
            // window is redrawn.
            DrawReliefWindow(run, run.ReliefWindow);
            break;
        case OpToolEnd:
            ReplayFrame(run, false);
            run.Batch.clear();
            break;
        case OpLayer:
            ReplayFrame(run, true);
            break;
        default:
            if (r.Op >= OpTool1 && r.Op <= OpTool8) {
                ApplyToolBlockRecord(r, run.Tool);
                // OpTool7 has to come before OpTool8, whose set-up works out the step from this
                // feed.
                if (r.Op == OpTool7) run.Feed = r.X, run.CutDepth = r.Y;
                if (r.Op == OpTool8) LoadReplayTool(run);
            }
            break;
        }
        // Checked before the keys are read, since the feed slider resets the code and would hide
        // the error.
        if (PendingErrorCode > 0) break;
        // Keys are read once per record, so Escape pressed during a long line takes effect at its
        // end.
        PollReplayKeys(run);
        if (PendingErrorCode > 0) break;
    }
}

int32_t MeasureGranularity() {
    // The smallest step the clock shows; a sleep lets a virtual clock move on.
    const uint32_t t0 = GetTicks();
    uint32_t t = t0;
    for (int i = 0; i < 1000 && t == t0; ++i) {
        Delay(1);
        t = GetTicks();
    }
    return std::max<int32_t>(1, static_cast<int32_t>(t - t0));
}

} // namespace

bool PathFileReadyToSimulate(const Str255& fileName, bool& withTools) {
    if (fileName.len == 0 || fileName == Program.WorkFolder) return false;
    withTools = FileHasToolRecords(fileName.view());
    if (withTools) return true;
    if (!ActiveToolUsable()) {
        ShowError(GetText(508, -255));
        return false;
    }
    if (VectorFileRecordCount(fileName.view()) < 2) {
        ShowErrorByNumber(42);
        return false;
    }
    return true;
}

void RunReplay(const Str255& fileName, int16_t resolution2D, uint8_t lit, int16_t resolution3D,
               int32_t frameInterval, float feedFactor, TReplayRun& run) {
    bool withTools = false;
    if (!PathFileReadyToSimulate(fileName, withTools)) return;
    run.Lit = lit;
    run.Resolution2D = resolution2D;
    run.Resolution3D = resolution3D;
    run.FeedFactor = feedFactor;
    run.FrameInterval = frameInterval;
    run.Job.Step = 0.5f;
    CalibrateReplayClock(run, MeasureGranularity());
    run.TotalLength = run.ProcessedLength = 0;
    run.StartTime = run.LastFrame = GetTicks();
    run.LoadAverage = 0;
    const TAreaRect& wa = View.WorkArea;
    // LoadReplayTool derives the inner window from this one, so it is set before the tool is;
    // PrepareReplayRelief later puts the relief's own box here.
    run.ReliefWindow = {{OpExtentsMin, wa.lowerLeft.X, wa.lowerLeft.Y, 0},
                        {OpExtentsMax, wa.upperRight.X, wa.upperRight.Y, 0}};
    run.InnerWindow = run.ReliefWindow;
    run.Panel = TPopupWindow{};
    run.Panel.lineCount = 19;
    if (!withTools) {
        OpenSidePopup(run.Panel, GetText(1782, -40));
        GetTool(LayerFiles.ActiveLayer, run.Tool);
        run.Feed = run.Tool.VXY;
        run.CutDepth = run.Tool.FEt;
        LoadReplayTool(run);
    } else {
        run.Feed = 1.0f;
        run.CutDepth = 0;
        OpenSidePopup(run.Panel, GetText(1257, -40));
    }
    DrawViewBackground();
    // Has to come before PrepareReplayRelief, which creates its canvas in the working relief.
    MoveWorkReliefToBackup();
    run.StepLength = ReplayStepLength(run.Feed, run.FeedFactor, run.FrameInterval);
    std::vector<TVectorRecord> records;
    LoadRecordVector(fileName.view(), records);
    // The run goes on with the code set: the record loop is skipped, but panel and relief are
    // still put back.
    if (records.size() < 2) PendingErrorCode = Code(ErrorCode::OffsetDiskError);
    run.ReliefReady = PrepareReplayRelief(run, records, withTools);
    if (!run.ReliefReady) {
        ShowErrorByNumber(kNoReliefCanvas);
        if (PendingErrorCode <= 0) PendingErrorCode = Code(ErrorCode::OffsetDiskError);
    } else if (run.Lit) {
        DrawLitRelief(run, run.ReliefWindow);
    } else {
        DrawWorkReliefGreyRgb();
    }
    run.TotalLength = MeasurePathLengths(records);
    run.Batch.clear();
    run.Batch.reserve(kReplayBatchLimit + 2);
    run.PathDistance = run.PreviousDistance = 0;
    run.NextFrameDistance = run.StepLength;
    run.Interpolated = TVectorRecord{OpLine3D, 0, 0, 0};
    run.Previous = TVectorRecord{};
    run.LargestShade = 0;
    if (!run.ToolSetUp) run.Job.Margin = 1.5f;
    if (PendingErrorCode <= 0) RecordLoop(run, records);
    // Plays what is left when the walk stops without OpToolEnd; an empty batch returns at once.
    ReplayFrame(run, false);
    FinishWorker(run);
    ClosePopup(run.Panel);
    if (run.NoToolShape && PendingErrorCode <= 0) PendingErrorCode = Code(ErrorCode::Cancelled);
    // The working relief from before the run comes back, also when it was empty.
    if (FileSizeBytes((Program.WorkFolder + kWorkReliefBackupFile).view()) > 128) {
        RestoreWorkReliefBackup();
    } else if (FileExistsWild((Program.WorkFolder + kWorkReliefBackupFile).view())) {
        // The canvas is deleted first, so that the backup finds the name free.
        DeleteFileIfExists((Program.WorkFolder + kWorkReliefFile).view());
        RenameFileIfExists((Program.WorkFolder + kWorkReliefBackupFile).view(),
                           (Program.WorkFolder + kWorkReliefFile).view());
    }
}

void ReplayPathFile(const Str255& fileName, int16_t resolution2D, uint8_t lit, int16_t resolution3D,
                    int32_t frameInterval, float feedFactor) {
    TReplayRun run;
    // RunReplay does not set the thread count, so a caller that brings its own run stamps with the
    // default of 1.
    run.Threads = static_cast<int>(std::clamp(host::UsableProcessors(), 1, 4));
    run.Job.Threads = run.Threads;
    RunReplay(fileName, resolution2D, lit, resolution3D, frameInterval, feedFactor, run);
}

} // namespace vumo
