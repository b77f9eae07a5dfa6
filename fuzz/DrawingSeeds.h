// A drawing in work with layers, text lines, a frame and feature sections, and the drawing file
// that the program's own writer makes of it.
#pragma once

#include "drawing/DrawingFile.h"
#include "fuzz/FuzzSeeds.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/ViewRedraw.h"

namespace vumo::fuzz {

// Fills the work files of a drawing with fixed content, then has the program's writer turn them
// into one drawing file whose bytes are returned. The layers, frame, feature sections and text
// lines must be on disk before the writer runs. The text header is shared program state, changed
// in place, so its notes and line count outlast the call.
inline void PutDrawingInWork(bool withLines) {
    const std::string records = RecordBytes(DrawingRecords());
    SaveBytes(LayerFileName(0).view(), records.data(), records.size());
    // The Z of -1002 on the move is a feature link, like the -1001 in layer 0.
    const std::string second = RecordBytes(std::vector<TVectorRecord>{
        R(OpMove, 1, 1, -1002), R(OpLine, 9, 1), R(OpLine, 9, 9), R(OpLine, 1, 1)});
    SaveBytes(LayerFileName(2).view(), second.data(), second.size());
    const std::string frame = RecordBytes(std::vector<TVectorRecord>{
        R(OpMove, 0, 0), R(OpLine, 100, 0), R(OpLine, 100, 50), R(OpLine, 0, 50), R(OpLine, 0, 0)});
    SaveBytes(WorkFile(kFrameFile).view(), frame.data(), frame.size());
    const std::string features = "#000001\r\nTASCHE 1\r\n#000002\r\nBOHRUN 2\r\n";
    SaveBytes(WorkFile(kFeatureStoreFile).view(), features.data(), features.size());
    TTextHeader& h = TextStore.DrawingHeader;
    h.Note[0] = "seed note";
    h.Note[3] = "last line";
    std::vector<TTextLine> lines;
    if (withLines) {
        TTextLine a;
        a.Text = "Vumo 1";
        a.X = 10, a.Y = 20;
        TTextLine b = a;
        b.Text = "Arc text";
        b.ArcRadius = 30;
        b.Layer = 2;
        b.FontName = "SCRIPT.HZE";
        lines = {a, b};
    }
    // Set before the header bytes are copied, or the store would carry a stale count: 2 with
    // lines, 0 without.
    h.LineCount = static_cast<int16_t>(lines.size());
    std::string store(reinterpret_cast<const char*>(&h), kTextHeaderSize);
    // Taken by value, so clearing the extra part leaves the vector's lines unchanged.
    for (TTextLine l : lines) {
        ClearTextLineExtra(l.Frame);
        store.append(reinterpret_cast<const char*>(&l), kTextLineSize);
    }
    SaveBytes(TextLineFileName().view(), store.data(), store.size());
    RefreshAllLayerCounts();
}

// The drawing in work saved by the program's writer.
inline std::string SavedDrawing(bool withLines) {
    PutDrawingInWork(withLines);
    WriteDrawingFile("", "SEED.SLD", 255);
    // An empty string here means that no file was written.
    return GetFile("SEED.SLD");
}

} // namespace vumo::fuzz
