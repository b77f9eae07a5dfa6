// The offset engine run on the program folder's work files, with the progress bar and Esc, its
// result put into PendingErrorCode.
#include "kernel/offset/OffsetCommands.h"

#include "kernel/EngineFiles.h"
#include "kernel/paths/PathChain.h"
#include "platform/DefaultRecords.h"
#include "platform/HDialogs.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecStatus.h"

#include <cmath>
#include <vector>

namespace vumo {

namespace {

// The engine's failures into PendingErrorCode; a file that failed has set it already through the
// record layer, with the operation that failed.
void PutError(ErrorCode code) {
    if (code != ErrorCode::None && !IsFileError(Code(code))) PendingErrorCode = Code(code);
}

} // namespace

TOffsetStore OffsetWorkStore() {
    return TOffsetStore{WorkFile(kVekAR7), WorkFile(kVekAR6), WorkFile(kVekAR5), WorkFile(kVekAR3)};
}

void OffsetContours(std::string_view fileName, uint8_t side, float Dw, float roundStep,
                    float cornerLimit) {
    const TOffsetPreparation settings{side, Dw, roundStep, cornerLimit};
    std::vector<TVectorRecord> records;
    // A working distance that is not positive is refused before the file is read.
    const bool usable = Dw > 0 && std::isfinite(Dw) && roundStep > 0;
    if (usable && (!FileExistsQ(fileName) || !LoadWholeFile<CheckedIo>(fileName, records))) {
        if (PendingErrorCode <= 0) PendingErrorCode = Code(ErrorCode::ChainNoData);
        return;
    }
    TScreenProgress progress(VecCheckEscCancel);
    PutError(PrepareOffsets(records, settings, OffsetWorkStore(), progress));
}

void WriteOffsetPaths(std::string_view file3D, std::string_view fileOut, uint8_t side, float Dw,
                      float Dt, float dist3D, uint8_t piecesMode, int16_t colour,
                      int16_t tolIndex) {
    TOffsetPaths settings;
    settings.Side = side;
    settings.Dw = Dw, settings.Dt = Dt, settings.Dist3D = dist3D;
    settings.Pieces = piecesMode != 0;
    settings.ToleranceIndex = tolIndex;
    settings.Colour = colour;
    settings.Draw = PendingErrorCode >= Code(ErrorCode::Working);
    PutError(TraceOffsetPaths(OffsetWorkStore(), settings, fileOut, file3D));
}

void OffsetAndChain(std::string_view file3D, std::string_view target, uint8_t side, float Dw,
                    float Dt, int16_t colour) {
    const Str255 pieces = WorkFile(kVekAR2);
    WriteOffsetPaths(file3D, pieces.view(), side, Dw, Dt, 0.0f, 1, colour, 1);
    PutError(ChainOpenPaths(pieces.view(), target, Dt));
}

void CornerOffsetAndChain(uint8_t side, int16_t colour, int16_t toleranceIndex, float Dw, float Dt,
                          float second) {
    const Str255 corners = WorkFile(kVekAR1Corners);
    WriteOffsetPaths(corners.view(), WorkFile(kVekAR2).view(), side, Dw, Dt, second, 1, colour,
                     toleranceIndex);
    PendingErrorCode = Code(ErrorCode::None);
    PutError(ChainOpenPaths(corners.view(), WorkFile(kVekAR12).view(), second));
}

} // namespace vumo
