#include "platform/ParamFile.h"

#include "platform/FileUtils.h"

#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vumo {

namespace {

Str255 WorkFile(std::string_view name) {
    return Program.WorkFolder + name;
}

} // namespace

uint32_t ReadParamImageFromFile() {
    TFile f;
    AssignFileChecked(f, WorkFile("Vumo.PAR").view());
    ResetFileChecked(f, 1, 0);
    uint32_t read = 0;
    BlockReadLongChecked(f, Params.Image->bytes, kParamImageSize, read);
    CloseFileChecked(f);
    return read;
}

void LoadOrSaveParamImage(uint8_t load) {
    if (load == 1) {
        if (!Params.Image) Params.Image = std::make_unique<TParamImage>();
        ReadParamImageFromFile();
        return;
    }
    if (!Params.Image) return;
    SaveParamFile();
    Params.Image.reset();
}

void SaveParamFile() {
    if (!Params.Image) return;
    const uint32_t size = static_cast<uint32_t>(GetParamGroupOffset(999));
    const Str255 backup = WorkFile("VumoBak.PAR");
    bool verified = false;
    int tries = 0;
    std::vector<uint8_t> scratch(size);
    do {
        CheckIOResult();
        TFile f;
        AssignFileChecked(f, backup.view());
        RewriteFileChecked(f, 1);
        uint32_t done = 0;
        BlockWriteLongChecked(f, Params.Image->bytes, size, done);
        CloseFileChecked(f);

        std::fill(scratch.begin(), scratch.end(), uint8_t{0});
        TFile g;
        AssignFileChecked(g, backup.view());
        ResetFileChecked(g, 1, 0);
        uint32_t read = 0;
        BlockReadLongChecked(g, scratch.data(), size, read);
        CloseFileChecked(g);
        // A short read-back can never pass: the bytes not read are compared too.
        verified = read == size && std::memcmp(scratch.data(), Params.Image->bytes, size) == 0;
        ++tries;
    } while (!verified && tries < 3);

    if (verified) {
        const Str255 current = WorkFile("Vumo.PAR");
        RenameFileIfExists(current.view(), WorkFile("VumoAlt.PAR").view());
        RenameFileIfExists(backup.view(), current.view());
        return;
    }
    Str255 first, second;
    GetText(3129, -39, first);
    GetText(3130, -39, second);
    ShowInfo(first + "\r\n" + second);
}

} // namespace vumo
