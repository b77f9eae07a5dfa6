/*
 * Provides the stamp operations with work-file names, their stored settings, the menu position and
 * small helpers for record files. Settings are read into a zeroed structure and written back as a
 * whole group, so a caller reads them before changing a field.
 */
#include "cam/stamp/StampFiles.h"

#include "kernel/EngineFiles.h"
#include "platform/FileUtils.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <vector>

namespace vumo {

TCorrectionSettings ReadStampSettings() {
    TCorrectionSettings s{};
    ReadParamGroup(kCorrectionGroup, s);
    return s;
}

void WriteStampSettings(const TCorrectionSettings& s) {
    WriteParamGroup(kCorrectionGroup, s);
}

Str255 StampFile(std::string_view name) {
    return WorkFile(name);
}

bool StampContoursPresent() {
    const Str255 f = StampFile(kStampContours);
    return FileExistsWild(f.view()) && VectorFileRecordCount(f.view()) > 0;
}

int16_t MenuX() {
    return static_cast<int16_t>(ScreenLayout.GraphicArea.left + 8);
}

int16_t MenuY() {
    return static_cast<int16_t>(ScreenLayout.GraphicArea.top + 8);
}

void EmptyFile(std::string_view name) {
    CreateEmptyFile(name);
}

// A missing source counts as nothing to append, and the target is then not even created. Records
// are copied in blocks of 5000, so memory use does not grow with the file.
void AppendRecords(std::string_view source, std::string_view target) {
    if (!FileExistsWild(source)) return;
    TGuardedFile<TVectorRecord> in(5000), out(5000);
    if (!in.Open(source, 0)) return;
    if (!(FileExistsWild(target) ? out.Append(target) : out.Create(target))) return;
    std::vector<TVectorRecord> block(5000);
    for (;;) {
        const int32_t got = in.Read(block.data(), 5000);
        if (got <= 0) break;
        out.Write(block.data(), got);
    }
    out.Close();
}

} // namespace vumo
