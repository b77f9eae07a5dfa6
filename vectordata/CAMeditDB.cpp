#include "vectordata/CAMeditDB.h"

#include "platform/H3SYS_files.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace vumo {

Str255 MakeCamQueueFileName(int32_t n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(n));
    return Str255(std::string("CAMEdQDat") + digits + ".TMP");
}

bool FindFreeCamQueueFileName(Str255& name) {
    for (int32_t n = 1; n <= kCamQueueFiles; ++n) {
        const Str255 candidate = MakeCamQueueFileName(n);
        if (!FileExistsChecked(WorkFile(candidate.view()).view())) {
            name = candidate;
            return true;
        }
    }
    return false;
}

bool WriteCamOperationRecord(int32_t& position, int32_t kind, std::string_view queueName,
                             bool append, int32_t dataLength, const void* data) {
    const Str255 store = WorkFile(kCamStoreName);
    CreateFileIfMissing(store.view());
    TCamOperationHead head{};
    head.DataLength = dataLength;
    head.Kind = kind;
    head.QueueName = ShortString<40>(queueName.substr(0, 40));
    std::vector<uint8_t> bytes(sizeof head + static_cast<size_t>(std::max(dataLength, 0)));
    std::memcpy(bytes.data(), &head, sizeof head);
    if (dataLength > 0)
        std::memcpy(bytes.data() + sizeof head, data, static_cast<size_t>(dataLength));
    return GuardedCall([&] {
        TFile f;
        AssignFileChecked(f, store.view());
        ResetFileChecked(f, 1, 2);
        if (PendingErrorCode) return;
        if (append) position = FileSizeChecked(f);
        SeekChecked(f, position);
        for (size_t done = 0; done < bytes.size() && PendingErrorCode == 0;) {
            const auto n = static_cast<uint16_t>(std::min<size_t>(bytes.size() - done, 65535));
            uint16_t put = 0;
            BlockWriteChecked(f, bytes.data() + done, n, put);
            if (put != n && PendingErrorCode == 0) PendingErrorCode = FeBlockReadWrite;
            done += n;
        }
        CloseFileChecked(f);
    });
}

namespace {
// The record number of the first op-151 record from the start on, or -1.
int32_t FindLinkRecord(std::string_view file, int32_t start, TVectorRecord& found) {
    TRecordReader in(file);
    std::vector<TVectorRecord> buf(1000);
    int32_t index = 0;
    for (size_t n = in.Next(buf.data(), buf.size()); n > 0; n = in.Next(buf.data(), buf.size())) {
        for (size_t i = 0; i < n; ++i, ++index) {
            if (index < start || buf[i].Op != OpTool2) continue;
            found = buf[i];
            return index;
        }
    }
    return -1;
}
} // namespace

void SetCamOperationLink(std::string_view vectorFile, int32_t startRecord, int32_t position) {
    if (position < 0) return;
    TVectorRecord r{};
    const int32_t at = FindLinkRecord(vectorFile, startRecord, r);
    if (at < 0) return;
    r.Y = static_cast<float>(position + 100);
    GuardedCall([&] {
        TFile f;
        AssignFileChecked(f, vectorFile);
        ResetFileChecked(f, 13, 2);
        if (PendingErrorCode) return;
        SeekChecked(f, at);
        uint16_t put = 0;
        BlockWriteChecked(f, &r, 1, put);
        CloseFileChecked(f);
    });
}

int32_t GetCamOperationLink(std::string_view vectorFile, int32_t startRecord) {
    TVectorRecord r{};
    if (FindLinkRecord(vectorFile, startRecord, r) < 0 || r.Y == 0.0f) return -1;
    return static_cast<int32_t>(std::lround(r.Y)) - 100;
}

bool CopyFileInOneBlock(std::string_view source, std::string_view target) {
    std::string bytes;
    return LoadBytes(source, bytes) && SaveBytes(target, bytes.data(), bytes.size());
}

bool StoreCamOperation(int32_t kind, std::string_view contours, const void* data,
                       int32_t dataLength, std::string_view pathFile, int32_t startRecord) {
    Str255 queue;
    if (!FindFreeCamQueueFileName(queue)) return false;
    if (!CopyFileInOneBlock(contours, WorkFile(queue.view()).view())) return false;
    int32_t position = 0;
    if (!WriteCamOperationRecord(position, kind, queue.view(), true, dataLength, data))
        return false;
    // The link is a float: a position it cannot hold exactly would lead to another entry.
    if (position > kCamLinkLimit) return false;
    SetCamOperationLink(pathFile, startRecord, position);
    return true;
}

} // namespace vumo
