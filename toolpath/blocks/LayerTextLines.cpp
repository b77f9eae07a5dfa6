/*
 * Copies a layer's records block by block into a new data file, then appends its text lines as
 * vectors, drawing on the screen along the way. The text store is opened before the target and
 * stays open until the last line is rendered. A pending error ends either loop, after which the
 * files are still closed.
 */
#include "toolpath/blocks/LayerTextLines.h"

#include "kernel/fonts/HZE_layout.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <vector>

namespace vumo {

void RenderLayerTextLines(std::string_view target, int16_t layer) {
    PendingErrorCode = Code(ErrorCode::None);
    const Str255 textFileName = TextLineFileName();
    // A store too short for its header counts as no text, and the records are copied alone.
    const bool haveText = FileExistsChecked(textFileName.view()) &&
                          FileSizeBytes(textFileName.view()) >= kTextHeaderSize;
    TTextHeader header{};
    std::vector<int16_t> lines;
    TFile textFile;
    if (haveText) {
        AssignFileChecked(textFile, textFileName.view());
        ResetFileChecked(textFile, 1, 2);
        uint16_t read = 0;
        SeekChecked(textFile, 0);
        BlockReadChecked(textFile, &header, sizeof header, read);
        ReadTextLineLayers(textFile, header.LineCount, lines);
    }
    uint16_t out = 0;
    OpenDataFile(target, 2, out, 2);
    // Without a target nothing is drawn, but the text file is already open and has to be closed
    // here.
    if (out == 0) {
        if (haveText) CloseFileChecked(textFile);
        return;
    }
    const int16_t colour = LayerColour(layer);
    {
        // The reader's scope ends before the text stage.
        TRecordReader in(LayerFileName(layer).view());
        std::vector<TVectorRecord> buf(kTransferBlock);
        bool moveHeld = false;
        TVectorRecord move{};
        for (size_t n = in.Next(buf.data(), buf.size()); n > 0 && PendingErrorCode <= 0;
             n = in.Next(buf.data(), buf.size())) {
            for (size_t i = 0; i < n; ++i) {
                TVectorRecord& r = buf[i];
                // Changed in the buffer itself, so the file receives the move as well as the
                // screen.
                if (r.Op == OpLine && r.Z <= kJoinedPathZ) r = MakeRecord(OpMove, r.X, r.Y, 0);
                // A move is drawn with the first line that follows it.
                if (r.Op == OpMove) {
                    move = r;
                    moveHeld = true;
                } else if (r.Op == OpLine || r.Op == OpLine3D) {
                    if (moveHeld) VecDrawRecord(move, colour);
                    moveHeld = false;
                    VecDrawRecord(r, colour);
                } else if (r.Op == OpPoint) {
                    VecDrawRecord(r, colour);
                }
            }
            uint16_t put = 0;
            // The whole block is written, including records that are not drawn.
            WriteDataRecordsFrom(out, buf.data(), static_cast<uint16_t>(n), put);
        }
    }
    if (haveText) {
        for (int32_t k = TakeLineOfLayer(layer, lines); k > 0 && PendingErrorCode < 1;
             k = TakeLineOfLayer(layer, lines)) {
            TTextLine line;
            ReadTextLineParams(textFile, k, line);
            TTextFrame frame{};
            ComputeTextLineFrame(header, line, frame, 13, colour, false);
            // The vectors of each line go behind everything written so far.
            SeekDataFileEnd(out);
            RenderTextLine(header, line, frame, static_cast<int16_t>(out));
        }
        CloseFileChecked(textFile);
    }
    VecFlushFill();
    CloseDataFile(out);
}

} // namespace vumo
