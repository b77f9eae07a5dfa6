#include "toolpath/DrawingToPath.h"

#include "kernel/ToolBlocks.h"
#include "kernel/fonts/HZE_layout.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "toolpath/DrawingToPath_internal.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/RamFile.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace vumo {

void PutRecords(TPathRun& run, const TVectorRecord* recs, size_t n, bool draw) {
    for (size_t i = 0; i < n; ++i) {
        const TVectorRecord& r = recs[i];
        if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D || r.Op == OpPoint) {
            run.Xmin = std::min<double>(run.Xmin, r.X), run.Xmax = std::max<double>(run.Xmax, r.X);
            run.Ymin = std::min<double>(run.Ymin, r.Y), run.Ymax = std::max<double>(run.Ymax, r.Y);
        }
        if (draw) VecDrawRecord(r, run.Colour);
    }
    for (size_t done = 0; done < n;) {
        const auto k = static_cast<uint16_t>(std::min<size_t>(n - done, kTransferBlock));
        uint16_t put = 0;
        WriteDataRecordsFrom(run.Target, recs + done, k, put);
        done += k;
    }
}

namespace {

// The layer file record by record in blocks; false when Esc cancelled the run.
template <class Each> bool ForEachRecord(TPathRun& c, std::string_view file, Each&& each) {
    uint16_t h = 0;
    OpenDataFile(file, 1, h, 0);
    if (h == 0) return true;
    std::vector<TVectorRecord> buf(kTransferBlock);
    int32_t left = DataFileSize(h);
    bool go = true;
    while (left > 0) {
        if (c.Progress->Cancelled()) {
            go = false;
            break;
        }
        uint16_t got = 0;
        ReadDataRecordsTo(h, buf.data(),
                          static_cast<uint16_t>(std::min<int32_t>(left, kTransferBlock)), got);
        if (got == 0) break;
        left -= got;
        for (uint16_t i = 0; i < got; ++i) each(buf[i]);
    }
    CloseDataFile(h);
    return go;
}

// A layer that begins with a tool block, or any layer in plain mode: copied as it is, but for
// the CAM store link, the end records and the joined sub-path starts.
bool CopyLayer(TPathRun& c, std::string_view file) {
    std::vector<TVectorRecord> out;
    out.reserve(kTransferBlock);
    const bool go = ForEachRecord(c, file, [&](TVectorRecord r) {
        if (r.Op == 255) return;
        if (r.Op == OpExtentsMin) {
            c.BlockStart = DataFilePos(c.Target) + static_cast<int32_t>(out.size());
            c.BlockOpen = true;
            c.Block = TToolBlock{};
            c.Block.Rec[0] = r;
            c.Block.Rec[12] = MakeRecord(OpToolEnd, 0, 0, 0);
        } else if (r.Op == OpToolEnd) {
            c.BlockOpen = false;
        } else if (r.Op == OpTool2) {
            r.Y = 0.0f;
        } else if (r.Op == OpLine && +r.Z <= kJoinedPathZ) {
            r.Op = OpMove;
            r.Z = 0.0f;
        }
        if (c.BlockOpen && r.Op != OpExtentsMin) {
            const int k = r.Op == OpExtentsMax                 ? 1
                          : r.Op == OpToolHeader               ? 2
                          : r.Op == OpToolNumber               ? 3
                          : r.Op >= OpTool1 && r.Op <= OpTool8 ? 4 + (r.Op - OpTool1)
                                                               : -1;
            if (k >= 0) c.Block.Rec[k] = r;
        }
        out.push_back(r);
        if (out.size() == kTransferBlock) {
            PutRecords(c, out, true);
            out.clear();
        }
    });
    PutRecords(c, out, true);
    return go;
}

Str255 LayerText(int16_t layer) {
    return Str255("Layer: " + std::to_string(layer));
}

enum : int16_t {
    AnswerCancel = TDrawingToPathAsk::Cancel,
    AnswerGoOn = TDrawingToPathAsk::GoOn,
    AnswerEditTool = TDrawingToPathAsk::EditTool
};

int16_t AskAboutTool(TPathRun& c, const Str255& text) {
    return c.Ask->AboutTool ? c.Ask->AboutTool(text) : AnswerCancel;
}

void Tell(TPathRun& c, const Str255& text) {
    if (c.Ask->Tell) c.Ask->Tell(text);
}

// The layer's tool in the editor; true when the user confirmed it.
bool EditLayerTool(TPathRun& c) {
    return c.Ask->Edit && c.Ask->Edit(*c.Tools, c.Layer);
}

// The same tool number should mean the same tool in every layer of a run: a layer whose tool has
// the number of an earlier layer's tool but another shape is asked about; the user may go on,
// cancel, or edit the tool, which stops the run. False when the run stops.
bool CheckToolConflict(TPathRun& c) {
    const TToolRecord& tool = c.Tools->Tools[c.Layer];
    for (int16_t other : c.UsedTools) {
        const TToolRecord& o = c.Tools->Tools[other];
        if (o.WSt != tool.WSt) continue;
        if (o.FrS == tool.FrS && o.FWi == tool.FWi && o.FrK == tool.FrK) continue;
        const Str255 text = LayerText(other) + " + " + Str255(std::to_string(c.Layer)) + "\r\n" +
                            GetText(1496, -39) + "\r\n" + GetText(1497, -39);
        const int16_t answer = AskAboutTool(c, text);
        if (answer == AnswerGoOn) break;
        if (answer != AnswerEditTool) return false;
        // Even an edited tool stops the run: the layers already written used the old one.
        EditLayerTool(c);
        Tell(c, GetText(1498, -39) + "\r\n" + GetText(1499, -39));
        return false;
    }
    if (std::find(c.UsedTools.begin(), c.UsedTools.end(), c.Layer) == c.UsedTools.end() &&
        c.UsedTools.size() < static_cast<size_t>(kLayerListSize))
        c.UsedTools.push_back(c.Layer);
    return true;
}

// The block of the layer's tool in front of what follows. A tool that the user has set carries
// its depth, feeds and speed even without a tool number; a tool never set is asked about: cancel
// the run, go on without a block, or set the tool. False when cancelled.
bool WriteLayerTool(TPathRun& c) {
    if (c.BlockOpen || c.NoBlock) return true;
    for (;;) {
        const TToolRecord& tool = c.Tools->Tools[c.Layer];
        if (tool.WSt > 0 || !IsDefaultTool(tool)) {
            int32_t start2 = 0;
            SeekDataFileEnd(c.Target);
            WriteToolBlock(static_cast<uint16_t>(c.Layer), c.Target, tool, PathKindOutput, c.Block,
                           c.BlockStart, start2);
            c.BlockOpen = true;
            return tool.WSt == 0 || CheckToolConflict(c);
        }
        const int16_t answer = AskAboutTool(c, LayerText(c.Layer) + "  " + GetText(508, -39));
        if (answer == AnswerGoOn) {
            c.NoBlock = true;
            return true;
        }
        if (answer != AnswerEditTool) return false;
        EditLayerTool(c);
    }
}

// The layer's correction radius: the tool's width at its depth or its tip radius; a tool never
// set corrects nothing.
float LayerRadius(const TPathRun& c) {
    TToolRecord tool = c.Tools->Tools[c.Layer];
    if (tool.WSt == 0 && IsDefaultTool(tool)) return 0;
    return c.RadiusFromWidth ? ToolWidthAtDepth(tool) : tool.FrS;
}

// The text objects of one layer, in line order; each is rendered once and its serial number
// counts on. False when the run stops (Esc, or a cancelled tool question).
bool RenderLayerText(TPathRun& c, TFile& textFile, const TTextHeader& header,
                     std::vector<int16_t>& lines) {
    for (int32_t k = TakeLineOfLayer(c.Layer, lines); k > 0 && PendingErrorCode <= 0;
         k = TakeLineOfLayer(c.Layer, lines)) {
        if (c.Progress->Cancelled()) return false;
        if (c.ToolBlocks && !WriteLayerTool(c)) {
            PendingErrorCode = Code(ErrorCode::Cancelled);
            return false;
        }
        TTextLine line;
        ReadTextLineParams(textFile, k, line);
        TTextFrame frame;
        ComputeTextLineFrame(header, line, frame, 13, c.Colour, false);
        SeekDataFileEnd(c.Target);
        RenderTextLine(header, line, frame, static_cast<int16_t>(c.Target));
        for (const auto& [x, y] : {std::pair{frame.P1X, frame.P1Y},
                                   {frame.P2X, frame.P2Y},
                                   {frame.P3X, frame.P3Y},
                                   {frame.P4X, frame.P4Y}}) {
            c.Xmin = std::min<double>(c.Xmin, x), c.Xmax = std::max<double>(c.Xmax, x);
            c.Ymin = std::min<double>(c.Ymin, y), c.Ymax = std::max<double>(c.Ymax, y);
        }
        IncrementSerialNumberInText(textFile, line, k);
    }
    return true;
}

// Paths that reach outside the work area are told (the run goes on).
void CheckWorkArea(TPathRun& c) {
    const TAreaRect& wa = View.WorkArea;
    const auto r = [](double v) { return std::nearbyint(v * 1000.0); };
    if (r(c.Xmin) < r(wa.lowerLeft.X) || r(c.Ymin) < r(wa.lowerLeft.Y) ||
        r(c.Xmax) > r(wa.upperRight.X) || r(c.Ymax) > r(wa.upperRight.Y))
        Tell(c, GetText(1505, -39) + "\r\n" + GetText(1973, -39));
}

void CloseBlock(TPathRun& c) {
    if (!c.BlockOpen) return;
    if (c.ToolBlocks) CheckWorkArea(c);
    const TAreaRect& wa = View.WorkArea;
    TExtentsPairH2R bounds{};
    bounds.Min = TH2RRecord{OpExtentsMin, wa.lowerLeft.X, wa.lowerLeft.Y};
    bounds.Max = TH2RRecord{OpExtentsMax, wa.upperRight.X, wa.upperRight.Y};
    PatchToolBlock(c.Target, bounds, c.Block, c.BlockStart, DataFileSize(c.Target));
    SeekDataFileEnd(c.Target);
    c.BlockOpen = false;
}

} // namespace

ErrorCode ConvertDrawingToPaths(std::string_view textLineFile, std::string_view target,
                                const uint8_t (&layers)[kLayerListSize], bool toolBlocks,
                                bool layerMarkers, const TDrawingToPathAsk& ask,
                                TProgress& progress) {
    // The engines that the layers' milling runs still leave their failures in the program's
    // error word: it starts clear and ends the run when one is set.
    PendingErrorCode = Code(ErrorCode::None);
    TTextHeader header;
    std::vector<int16_t> lines; // the layer of every text line, -1 once rendered or empty
    TFile textFile;
    const bool haveText = FileExistsChecked(textLineFile) && FileSizeBytes(textLineFile) >= 379;
    if (haveText) {
        AssignFileChecked(textFile, textLineFile);
        ResetFileChecked(textFile, 1, 2);
        uint16_t read = 0;
        SeekChecked(textFile, 0);
        BlockReadChecked(textFile, &header, sizeof header, read);
        ReadTextLineLayers(textFile, header.LineCount, lines);
    }
    TPathRun c;
    c.ToolBlocks = toolBlocks;
    c.RadiusFromWidth = (ReadGroup<TGeneralSettings>().MillingFlags & MillingTrackAtDepth) != 0;
    ReadParamGroup(kMillFeatureGroup, &c.Features, sizeof c.Features);
    c.Ask = &ask;
    c.Progress = &progress;
    OpenDataFile(target, 2, c.Target, 2);
    if (c.Target == 0) {
        if (haveText) CloseFileChecked(textFile);
        return ErrorCode{PendingErrorCode};
    }
    auto tools = std::make_unique<TToolTable>();
    ReadToolTable(*tools);
    c.Tools = tools.get();
    HideMouseCursor();
    for (int i = 0; i < kLayerListSize && layers[i] != 255 && PendingErrorCode <= 0; ++i) {
        const int16_t n = layers[i];
        const Str255 file = LayerFileName(n);
        const bool hasRecords = VectorFileRecordCount(file.view()) > 0;
        const bool hasText = std::find(lines.begin(), lines.end(), n) != lines.end();
        if (!hasRecords && !hasText) continue;
        const bool hasBlock = hasRecords && HasNcBlockHeader(file.view());
        c.Layer = n;
        c.Colour = LayerColour(n);
        c.NoBlock = c.Warned = false;
        c.Radius = n < kLayerToolCount ? LayerRadius(c) : 0;
        const TAreaRect& wa = View.WorkArea;
        c.Xmin = wa.lowerLeft.X, c.Ymin = wa.lowerLeft.Y;
        c.Xmax = wa.upperRight.X, c.Ymax = wa.upperRight.Y;
        SetDrawModeColour(13, c.Colour);
        if (layerMarkers && !toolBlocks && !hasBlock) {
            const TVectorRecord marker = MakeRecord(OpLayer, static_cast<float>(i), 0, 0);
            PutRecords(c, &marker, 1, false);
        }
        bool go = true;
        if (hasRecords && toolBlocks && !hasBlock) {
            if (!WriteLayerTool(c)) {
                PendingErrorCode = Code(ErrorCode::Cancelled);
                break;
            }
            go = ConvertLayer(c, file.view());
        } else if (hasRecords) {
            go = CopyLayer(c, file.view());
        }
        // A layer that brings its own tool block brings its text with it.
        if (go && haveText && !(toolBlocks && hasBlock))
            go = RenderLayerText(c, textFile, header, lines);
        if (!go && PendingErrorCode <= 0) PendingErrorCode = Code(ErrorCode::Cancelled);
        if (c.Warned) Delay(500);
        CloseBlock(c);
    }
    tools.reset();
    const int32_t count = DataFileSize(c.Target);
    CloseDataFile(c.Target);
    if (haveText) CloseFileChecked(textFile);
    VecFlushFill();
    RefreshGraphicsToolbar();
    ErrorCode result{std::max(PendingErrorCode, 0)};
    PendingErrorCode = Code(ErrorCode::None);
    if (result == ErrorCode::Cancelled) {
        // Nothing half-written: a cancelled run leaves an empty target.
        CreateEmptyFile(target);
    } else if (count == 0 && result == ErrorCode::None) {
        result = ErrorCode::ChainNoData;
    }
    return result;
}

} // namespace vumo
