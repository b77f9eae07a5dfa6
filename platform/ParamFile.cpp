#include "platform/ParamFile.h"

#include "platform/FileUtils.h"

#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "platform/host/HostFiles.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vumo {

namespace {

// The temporary names of the save: a file that takes the place of another is finished under its
// name with "~" first. A process killed in a save can leave them; the next load removes them.
constexpr const char* kSaveLeftovers[] = {"Vumo.PAR~*", "VumoAlt.PAR~*", "VumoBak.PAR~*"};

int ParamFileSize(std::string_view name) {
    return host::FileExists(HostName(name)) ? FileSizeBytes(name) : -1;
}

// Copies the file to the target, written whole.
bool CopyParamFile(const Str255& source, const Str255& target) {
    int err = 0;
    std::string bytes(static_cast<size_t>(std::max(ParamFileSize(source.view()), 0)), '\0');
    const int in = host::OpenFile(HostName(source.view()), host::OpenMode::Read, err);
    if (in < 0) return false;
    const bool read =
        host::ReadFile(in, bytes.data(), bytes.size(), err) == static_cast<int64_t>(bytes.size());
    host::CloseFile(in, err);
    return read && SaveWholeFile(target.view(), bytes.data(), bytes.size());
}

// The verified copy becomes "Vumo.PAR" in one rename, so that a "Vumo.PAR" exists at every
// moment; the file it replaces was given the name "VumoAlt.PAR" before (a second name for the
// same file, or a copy where the file system has no second names).
bool PutVerifiedParamFile(const Str255& backup) {
    const Str255 current = WorkFile("Vumo.PAR"), alt = WorkFile("VumoAlt.PAR");
    int err = 0;
    if (host::FileExists(HostName(current.view()))) {
        const Str255 altTemp = alt + "~";
        host::EraseFile(HostName(altTemp.view()), err);
        const bool linked =
            host::LinkFile(HostName(current.view()), HostName(altTemp.view()), err) &&
            host::ReplaceFile(HostName(altTemp.view()), HostName(alt.view()), err);
        if (!linked) {
            host::EraseFile(HostName(altTemp.view()), err);
            CopyParamFile(current, alt);
        }
    }
    if (!host::ReplaceFile(HostName(backup.view()), HostName(current.view()), err)) {
        SetIoError(IoCodeFromErrno(err, true));
        CheckIOResult();
        PendingErrorCode = FeRename;
        WriteLogEntry(0, "\"" + backup.str() + " -> ReName(" + current.str() + ")");
        return false;
    }
    host::SyncFolderOf(HostName(current.view()), err);
    return true;
}

} // namespace

void RemoveParamSaveLeftovers() {
    int err = 0;
    for (const char* pattern : kSaveLeftovers)
        for (const host::DirEntry& e : host::ListDirectory(HostName(WorkFile(pattern).view())))
            if (!(e.attr & host::AttrDirectory))
                host::EraseFile(HostName(WorkFile(e.name).view()), err);
}

bool RestoreParamFileFrom(const Str255& backup) {
    if (ParamFileSize(backup.view()) != GetParamGroupOffset(999)) return false;
    return CopyParamFile(backup, WorkFile("Vumo.PAR"));
}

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
        // Written whole: a disk that fills on the way leaves no empty or short backup in the
        // place of one that was whole.
        TFile f;
        AssignFileChecked(f, backup.view());
        RewriteWholeChecked(f, 1);
        uint32_t done = 0;
        BlockWriteLongChecked(f, Params.Image->bytes, size, done);
        CloseWholeChecked(f, done == size);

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

    if (verified && PutVerifiedParamFile(backup)) return;
    Str255 first, second;
    GetText(3129, -39, first);
    GetText(3130, -39, second);
    ShowInfo(first + "\r\n" + second);
}

} // namespace vumo
