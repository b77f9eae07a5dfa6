/*
 * Steps that relief milling commands share, each wrapping an engine call or a dialog and turning
 * its outcome into program state, a message or a return value. Offset results travel through
 * ResultCode: OffsetReliefForToolCommand stores one, TakeReliefErrorClass reads and clears it, and
 * ShowReliefMillingError turns the class into a message. The reduced relief is written first and
 * its header read afterwards, both through kRelief1File.
 */
#include "relief/workspace/ReliefMillingServices.h"

#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/VecStatus.h"

#include <cstring>

namespace vumo {

namespace {

constexpr size_t kReliefPathsOption = 2723, kReliefPathsValue = 13;
// The float covers bytes 13 to 16, so GridStepX must start at 17 or later; a layout change that
// breaks this stops the build.
static_assert(kReliefPathsOption < sizeof(TPathViewSettings) &&
              kReliefPathsValue + sizeof(float) <= offsetof(TPathViewSettings, GridStepX));

std::string Work(const char* name) {
    return WorkFile(name).str();
}

} // namespace

// The cast undoes the int16_t narrowing of a stored code: 40000 is held as -25536 and read as
// 40000 again. The caller must keep the class, because a second call finds ResultCode already 0.
int TakeReliefErrorClass() {
    const int c = ReliefErrorClassOf(uint16_t(ResultCode));
    ResultCode = 0;
    return c;
}

void ShowReliefMillingError(int errorClass) {
    if (errorClass == 1)
        ShowErrorByNumber(28);
    else if (errorClass == 2 || errorClass == 3)
        ShowErrorByNumber(58);
}

void OffsetReliefForToolCommand(std::string_view source, std::string_view target, int mode,
                                const TToolShape& tool) {
    TScreenProgress progress;
    ResultCode =
        int16_t(ToolOffsetResultCode(OffsetReliefForTool(source, target, mode, tool, progress)));
}

void MakeReducedWorkRelief(float cell) {
    TScreenProgress progress;
    // Success writes neither code, so a caller that tests them must have cleared them before.
    const TReliefKernelError e =
        MakeReducedRelief(Work(kWorkReliefFile), Work(kRelief1File), cell, progress);
    if (e == TReliefKernelError::Cancelled)
        PendingErrorCode = Code(ErrorCode::Cancelled);
    else if (e != TReliefKernelError::None)
        ResultCode = 1011;
}

bool ReadReducedReliefHeader(TReliefHeader& header) {
    const bool read = ReadReliefFileHeader(Work(kRelief1File), header);
    // The repair is tried only on a header that was read, and the result stays true after it.
    if (read && RepairReliefHeaderRange(header))
        ShowInfo(GetText(697, -39) + " " + GetText(58, -39));
    return read;
}

bool ReduceReliefFileChecked(int32_t rx, int32_t ry, std::string_view source,
                             std::string_view target) {
    TScreenProgress progress;
    const TReliefKernelError e =
        ReduceReliefFile(source, target, rx, ry, progress, TReductionText::Plain);
    if (e == TReliefKernelError::None) return true;
    // A cancel also returns false but shows nothing, since the user caused it.
    if (e != TReliefKernelError::Cancelled) ShowErrorByNumber(8);
    return false;
}

// Column 10 opens the menu at x = 80. An entry other than 1 or 2 leaves mode alone, so the caller
// passes in a usable one.
void ChooseToolCorrectionMode(int16_t column, int& mode) {
    const int entry = ChooseIconMenuEntry(
        GetText(1737, -39), int16_t(8 * column), int16_t(Cursor.MouseY - 32),
        {{GetText(1741, -39), "RelFrKExakt"}, {GetText(1728, -39), "RelFrSpitz"}}, 1);
    if (entry == 1) mode = kOffsetExact;
    if (entry == 2) mode = kOffsetTip;
}

void SetReliefPathViewValue(float value) {
    // The whole group is read, changed and written back, so its other settings survive.
    TPathViewSettings g = ReadGroup<TPathViewSettings>();
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&g);
    bytes[kReliefPathsOption] = 1;
    // Byte 13 is not aligned for a float, hence the bytewise copy.
    std::memcpy(bytes + kReliefPathsValue, &value, sizeof value);
    WriteGroup(g);
}

} // namespace vumo
