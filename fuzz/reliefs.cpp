// Relief files: packed ".HRP" files unpacked, int16 reliefs (".HRL") drawn as the background
// picture, as the working relief in the display modes, in the projection view and as its
// level-line map, and the previews of int16, LANG (".RLF"), float (".HRS") and packed reliefs.
#include "construct/BackgroundPicture.h"
#include "frame/FilePreview.h"
#include "fuzz/ReliefSeeds.h"
#include "platform/HGRAF.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ViewPicture.h"
#include "relief/workspace/ReliefRenderView.h"
#include "state/ProjectionSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/HrpFile.h"
#include "vectordata/ReliefFile.h"

namespace vumo::fuzz::reliefs {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.HRP", data, size);
    UnpackHrpFile("FUZZ.HRP", "FUZZ.TMR");
    InPreviewBox([] { PreviewReliefByExtension("FUZZ.HRP", kPreviewBox); });
    PutFile("FUZZ.HRL", data, size);
    InPreviewBox([] { PreviewReliefFile("FUZZ.HRL", kPreviewBox); });
    PreviewReliefFileInCell("FUZZ.HRL", kPreviewBox);
    DrawReliefBackground("FUZZ.HRL", 5);
    // The same file as the working relief in the display's modes: every height, whatever the
    // header says, stays inside the grey table.
    PutFile(kWorkReliefFile, data, size);
    DrawWorkReliefGrey();
    DrawWorkReliefGreyZero(25);
    DrawWorkReliefSlope();
    DrawShadedReliefFile(kWorkReliefFile, 25);
    DrawReliefFileContrast(kWorkReliefFile);
    DrawReliefShadow();
    // And in parallel projection, each mode once, turned and tilted.
    for (int16_t mode = 1; mode <= 4; ++mode) {
        auto g5 = ReadGroup<TProjectionSettings>();
        g5.ReliefViewMode = mode, g5.Rotation = 25, g5.Tilt = 50;
        WriteGroup(g5);
        RenderProjectionByMode(true);
    }
    DrawReliefLevelLines();
    PutFile("FUZZ.RLF", data, size);
    InPreviewBox([] { PreviewLangRelief("FUZZ.RLF", kPreviewBox); });
    PutFile("FUZZ.HRS", data, size);
    InPreviewBox([] { PreviewFloatRelief("FUZZ.HRS", kPreviewBox); });
}

std::vector<TSeed> Seeds() {
    std::vector<TSeed> seeds = DomeReliefSeeds();
    // A packed relief: the tagged header, then a repeat run, a delta run and raw rows.
    std::string packed;
    auto put = [&](const void* p, size_t n) { packed.append(static_cast<const char*>(p), n); };
    auto tag16 = [&](uint8_t tag, uint16_t v) { packed += char(tag), put(&v, 2); };
    auto tagFloat = [&](uint8_t tag, float v) { packed += char(tag), put(&v, 4); };
    tag16(1, 2);
    tag16(3, 5), tag16(4, 4), tag16(5, uint16_t(-1)), tag16(6, 40);
    tagFloat(7, 0.5f), tagFloat(8, 0.25f), tagFloat(9, 0.01f), tagFloat(10, 12.0f);
    packed += char(14), packed += char(4), packed += "dome";
    packed += char(60);
    const uint8_t body[] = {0,  5, 0, 130, 11, 0, 0, 0, 66, 3,  0, 7,   10, 0xFF, 0xFF,
                            40, 0, 1, 0,   2,  0, 0, 0, 0,  64, 3, 130, 65, 1,    1};
    put(body, sizeof body);
    seeds.push_back({"dome.hrp", packed});
    return seeds;
}

VUMO_FUZZ_TARGET(reliefs)

} // namespace vumo::fuzz::reliefs
