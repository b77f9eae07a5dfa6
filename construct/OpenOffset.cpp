/*
 * Runs an open-path offset from file to file: the records are loaded, thinned and offset, drawn if
 * asked, then saved; a separate dialog fetches the distance for such offsets.
 */
#include "construct/OpenOffset.h"

#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "vectordata/DrawingIo.h"

#include <string>

namespace vumo {

void OffsetOpenPaths(std::string_view source, std::string_view target, uint8_t flags,
                     float distance) {
    TPath in;
    LoadRecords(source, in);
    ThinPath(in, 0.001f);
    int32_t failures = 0;
    // The draw flag is taken out because drawing happens here, once the offset records exist.
    const TPath out =
        OffsetPathArray(in, static_cast<uint8_t>(flags & ~OpenOffsetDraw), distance, &failures);
    if (failures > 0 && (flags & OpenOffsetRemoveLoops) && !(flags & OpenOffsetQuiet))
        ShowInfo(GetText(27, -80) + "\r\n" + Str255(std::to_string(failures)));
    if (flags & OpenOffsetDraw) DrawRecordsInColour(out, 12);
    if (!SaveRecords(target, out, false)) ShowErrorByNumber(8);
}

void AskOffsetDistance(float& value) {
    uint8_t result = 0;
    StepperDialogFloat(GetText(1446, -39), 4, value, 0.0f, 1000.0f, 0.1f, result);
    if (result == 3) value = 0.0001f;
}

} // namespace vumo
