#include "toolpath/DrawingToPath.h"

#include "cam/tools/ToolTable.h"
#include "fonts/HZE_layout.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "state/VumoPar.h"
#include "text/TextLineStore.h"
#include "toolpath/blocks/ToolBlocks.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VectorFiles.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vumo {

namespace {
struct TConversion {
    uint16_t target = 0;
    TToolBlock block{};
    int32_t blockStart = 0;
    bool blockOpen = false;
};

void Put(TConversion& c, const TVectorRecord* recs, uint16_t n) {
    uint16_t put = 0;
    WriteDataRecordsFrom(c.target, recs, n, put);
}

// The layer file record by record in blocks; false when Esc cancelled the run.
template <class Each> bool ForEachRecord(std::string_view file, Each&& each) {
    uint16_t h = 0;
    OpenDataFile(file, 1, h, 0);
    if (h == 0) return true;
    std::vector<TVectorRecord> buf(kTransferBlock);
    int32_t left = DataFileSize(h);
    bool go = true;
    while (left > 0 && go) {
        if (CheckEscCancel()) {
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
bool CopyLayer(TConversion& c, std::string_view file, int16_t colour) {
    std::vector<TVectorRecord> out;
    out.reserve(kTransferBlock);
    const bool go = ForEachRecord(file, [&](TVectorRecord r) {
        if (r.Op == 255) return;
        if (r.Op == OpExtentsMin) {
            c.blockStart = DataFilePos(c.target) + static_cast<int32_t>(out.size());
            c.blockOpen = true;
            c.block = TToolBlock{};
            c.block.Rec[0] = r;
            c.block.Rec[12] = MakeRecord(OpToolEnd, 0, 0, 0);
        } else if (r.Op == OpToolEnd) {
            c.blockOpen = false;
        } else if (r.Op == OpTool2) {
            r.Y = 0.0f;
        } else if (r.Op == OpLine && +r.Z <= kJoinedPathZ) {
            r.Op = OpMove;
            r.Z = 0.0f;
        }
        if (c.blockOpen && r.Op != OpExtentsMin) {
            const int k = r.Op == OpExtentsMax                 ? 1
                          : r.Op == OpToolHeader               ? 2
                          : r.Op == OpToolNumber               ? 3
                          : r.Op >= OpTool1 && r.Op <= OpTool8 ? 4 + (r.Op - OpTool1)
                                                               : -1;
            if (k >= 0) c.block.Rec[k] = r;
        }
        VecDrawRecord(r, colour);
        out.push_back(r);
        if (out.size() == kTransferBlock) {
            Put(c, out.data(), static_cast<uint16_t>(out.size()));
            out.clear();
        }
    });
    Put(c, out.data(), static_cast<uint16_t>(out.size()));
    return go;
}

// A layer without a tool block: its moves and lines, Z of the lines on the surface; a move that
// no line follows is dropped.
bool ConvertLayer(TConversion& c, std::string_view file, int16_t colour) {
    std::vector<TVectorRecord> out;
    out.reserve(kTransferBlock);
    TVectorRecord move{};
    bool moveHeld = false;
    const auto add = [&](const TVectorRecord& r) {
        VecDrawRecord(r, colour);
        out.push_back(r);
        if (out.size() == kTransferBlock) {
            Put(c, out.data(), static_cast<uint16_t>(out.size()));
            out.clear();
        }
    };
    // Curves drawn as elements (arcs, curve runs, ellipses, rectangles) are cut as the lines
    // that draw them.
    auto curves = std::make_unique<TCurveLineStream>();
    const auto take = [&](TVectorRecord r) {
        if (r.Op == OpLine && +r.Z <= kJoinedPathZ) {
            r.Op = OpMove;
            r.Z = 0.0f;
        }
        if (r.Op == OpMove) {
            move = r;
            moveHeld = true;
            return;
        }
        if (r.Op == OpLine || r.Op == OpLine3D) {
            if (r.Op == OpLine) r.Z = 0.0f;
            if (moveHeld) add(move);
            moveHeld = false;
            add(r);
        } else if (r.Op == OpAnglePosition || r.Op == OpSetting || r.Op == OpTool7) {
            add(r);
        }
    };
    const bool go = ForEachRecord(file, [&](const TVectorRecord& r) {
        const int n = curves->Take(r);
        for (int k = 0; k < n; ++k) take(curves->Points()[k]);
        take(r);
    });
    Put(c, out.data(), static_cast<uint16_t>(out.size()));
    return go;
}

// The block of the layer's tool in front of what follows. A tool that the user has set carries
// its depth, feeds and speed into the program even without a tool number; only a layer whose
// tool was never set gets no block.
void OpenLayerToolBlock(TConversion& c, const TToolTable& tools, int16_t layer) {
    const TToolRecord& tool = tools.Tools[layer < kLayerToolCount ? layer : 0];
    if (tool.WSt == 0 && IsDefaultTool(tool)) return;
    int32_t start2 = 0;
    WriteToolBlock(static_cast<uint16_t>(layer), c.target, tool, PathKindOutput, c.block,
                   c.blockStart, start2);
    c.blockOpen = true;
}

// The text objects of one layer, in line order; each is rendered once and its serial number
// counts on. False when Esc cancelled the run.
bool RenderLayerText(TConversion& c, TFile& textFile, const TTextHeader& header,
                     std::vector<int16_t>& lines, const TToolTable& tools, int16_t layer,
                     bool toolBlocks) {
    for (int32_t k = TakeLineOfLayer(layer, lines); k > 0; k = TakeLineOfLayer(layer, lines)) {
        if (CheckEscCancel()) return false;
        if (toolBlocks && !c.blockOpen) OpenLayerToolBlock(c, tools, layer);
        TTextLine line;
        ReadTextLineParams(textFile, k, line);
        TTextFrame frame;
        ComputeTextLineFrame(header, line, frame, 13, LayerColour(layer), false);
        SeekDataFileEnd(c.target);
        RenderTextLine(header, line, frame, static_cast<int16_t>(c.target));
        IncrementSerialNumberInText(textFile, line, k);
    }
    return true;
}

void CloseBlock(TConversion& c) {
    if (!c.blockOpen) return;
    const TAreaRect& wa = View.WorkArea;
    TExtentsPairH2R bounds{};
    bounds.Min.X = wa.lowerLeft.X;
    bounds.Min.Y = wa.lowerLeft.Y;
    bounds.Max.X = wa.upperRight.X;
    bounds.Max.Y = wa.upperRight.Y;
    PatchToolBlock(c.target, bounds, c.block, c.blockStart, DataFileSize(c.target));
    SeekDataFileEnd(c.target);
    c.blockOpen = false;
}
} // namespace

void DrawingToPathFile(std::string_view textLineFile, std::string_view target,
                       const uint8_t (&layers)[kLayerListSize], bool toolBlocks,
                       bool layerMarkers) {
    PendingErrorCode = 0;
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
    TConversion c;
    OpenDataFile(target, 2, c.target, 2);
    if (c.target == 0) {
        if (haveText) CloseFileChecked(textFile);
        return;
    }
    auto tools = std::make_unique<TToolTable>();
    ReadToolTable(*tools);
    HideMouseCursor();
    for (int i = 0; i < kLayerListSize && layers[i] != 255 && PendingErrorCode <= 0; ++i) {
        const int16_t n = layers[i];
        const Str255 file = LayerFileName(n);
        const bool hasRecords = VectorFileRecordCount(file.view()) > 0;
        const bool hasText = std::find(lines.begin(), lines.end(), n) != lines.end();
        if (!hasRecords && !hasText) continue;
        const bool hasBlock = hasRecords && HasNcBlockHeader(file.view());
        const int16_t colour = LayerColour(n);
        SetDrawModeColour(13, colour);
        if (layerMarkers && !toolBlocks && !hasBlock) {
            const TVectorRecord marker = MakeRecord(OpLayer, static_cast<float>(i), 0, 0);
            Put(c, &marker, 1);
        }
        bool go = true;
        if (!hasRecords) {
            // only text objects
        } else if (toolBlocks && !hasBlock) {
            OpenLayerToolBlock(c, *tools, n);
            go = ConvertLayer(c, file.view(), colour);
        } else {
            go = CopyLayer(c, file.view(), colour);
        }
        // A layer that brings its own tool block brings its text with it.
        if (go && haveText && !(toolBlocks && hasBlock))
            go = RenderLayerText(c, textFile, header, lines, *tools, n, toolBlocks);
        if (!go) PendingErrorCode = 1;
        CloseBlock(c);
    }
    const int32_t count = DataFileSize(c.target);
    CloseDataFile(c.target);
    if (haveText) CloseFileChecked(textFile);
    if (count == 0 && PendingErrorCode <= 0) PendingErrorCode = 100;
    RefreshGraphicsToolbar();
}

} // namespace vumo
