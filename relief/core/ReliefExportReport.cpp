/*
 * Reports how a relief export ended: a written file goes into the journal, any other outcome
 * brings up a message.
 */
#include "relief/core/ReliefExportReport.h"

#include "platform/DefaultRecords.h"
#include "platform/HMessages.h"
#include "platform/JournalLines.h"
#include "state/ErrorCodes.h"

#include <cstdint>

namespace vumo {

namespace {
constexpr int16_t kCancelledText = 6940, kFailedText = 6941, kOldFileKeptText = 6942;
}

void ReportReliefExport(TExportOutcome outcome, std::string_view file) {
    if (outcome == TExportOutcome::Written) {
        JournalFinished(file);
        return;
    }
    const bool cancelled = outcome == TExportOutcome::Cancelled;
    // Read before ShowInfo so that a failure's code outlasts the message; a cancellation sets its
    // own code instead.
    const int32_t pending = PendingErrorCode;
    ShowInfo(GetText(cancelled ? kCancelledText : kFailedText, -39) + "\r\n" +
             GetText(kOldFileKeptText, -39));
    if (cancelled)
        PendingErrorCode = Code(ErrorCode::Cancelled);
    else if (pending != 0)
        PendingErrorCode = pending;
}

} // namespace vumo
