/*
 * Keeps the settings of machining operations in one store file, with each operation's contours in
 * a numbered queue file, and shows the settings again as a readout. Storing runs in a fixed order:
 * free queue name, copy of the contours, appended entry, then a link in the tool path's op-151
 * record. Reading goes the other way: the link gives a byte position, the position gives the
 * entry, and the entry's kind picks the rows of the readout.
 */
#include "vectordata/CAMeditDB.h"

#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vumo {

Str255 MakeCamQueueFileName(int32_t n) {
    return Str255(CamQueueFileName(static_cast<int>(n)));
}

// A name is taken only by its file existing: with files 1 and 2 present the search gives 3, and
// gives 3 again until that file is created.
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

// Head and data are joined in one buffer. The position, in bytes, is input when overwriting and
// output when appending: in a store of 100 bytes the new entry gets position 100.
bool WriteCamOperationRecord(int32_t& position, int32_t kind, std::string_view queueName,
                             bool append, int32_t dataLength, const void* data) {
    const Str255 store = WorkFile(kCamOperationStoreFile);
    CreateFileIfMissing(store.view());
    TCamOperationHead head{};
    head.DataLength = dataLength;
    head.Kind = kind;
    head.QueueName = ShortString<40>(queueName.substr(0, 40));
    // The maximum keeps a negative length from turning into a huge size; such an entry is written
    // as a bare head, which ReadCamOperationRecord then rejects.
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
        // One call writes at most 65535 bytes, the limit of its 16-bit count: an entry of 70049
        // bytes goes out as 65535 and 4514.
        for (size_t done = 0; done < bytes.size() && PendingErrorCode == 0;) {
            const auto n = static_cast<uint16_t>(std::min<size_t>(bytes.size() - done, 65535));
            uint16_t put = 0;
            BlockWriteChecked(f, bytes.data() + done, n, put);
            // A short write that raised no error code gets one here, which also ends the loop.
            if (put != n && PendingErrorCode == 0) PendingErrorCode = FeBlockReadWrite;
            done += n;
        }
        CloseFileChecked(f);
    });
}

// The outputs are cleared first and filled only after the last check, so a failure at any step
// leaves kind 0 and the data buffer untouched. ShowCamOperationInfo tests that kind instead of the
// result.
bool ReadCamOperationRecord(int32_t position, int32_t& kind, Str255& queueName, int32_t& dataLength,
                            void* data, int32_t capacity, int32_t maxNameLength) {
    kind = 0;
    dataLength = 0;
    queueName = Str255();
    if (position < 0) return false;
    std::string store;
    if (!LoadBytes(WorkFile(kCamOperationStoreFile).view(), store)) return false;
    TCamOperationHead head{};
    // A head at position 100 needs a store of at least 149 bytes. The test also keeps the
    // subtraction for the rest below from wrapping around.
    if (static_cast<size_t>(position) + sizeof head > store.size()) return false;
    std::memcpy(&head, store.data() + position, sizeof head);
    // A length that does not fit the store or the caller's buffer is a damaged entry: reading it
    // would run past one or the other.
    const size_t rest = store.size() - static_cast<size_t>(position) - sizeof head;
    if (head.DataLength < 0 || static_cast<size_t>(head.DataLength) > rest ||
        head.DataLength > capacity)
        return false;
    const Str255 queue(head.QueueName.view());
    const Str255 queueFile = WorkFile(queue.view());
    if (queue.len == 0 || !FileExistsChecked(queueFile.view()) ||
        FileSizeBytes(queueFile.view()) <= 0)
        return false;
    if (head.DataLength > 0)
        std::memcpy(data, store.data() + position + sizeof head,
                    static_cast<size_t>(head.DataLength));
    kind = head.Kind;
    dataLength = head.DataLength;
    // With a limit of 8, "CAMEdQDat001.TMP" becomes "CAMEdQDa"; the file check above used the
    // uncut name. A negative limit gives an empty name.
    queueName = Str255(queue.view().substr(0, static_cast<size_t>(std::max(maxNameLength, 0))));
    return true;
}

namespace {

// One line of the readout: a value at its offset in the settings, shown under its label.
struct TInfoRow {
    int32_t kind;
    int32_t offset;
    char type; // 'f' float with 3 decimals, 'i' int32, 's' int16, 'c' character
    const char* label;
    // The texts of the values 1, 2, 3 of a choice ('s'); for 'c' the text of "N" then of any other.
    const char* choices[3];
};

// The labels and value names are the program's own words, in its code page.
constexpr TInfoRow kInfoRows[] = {
    {100, 15, 'f', "Fr\xE4stiefe   ", {}},
    {100, 4, 'f', "Schichttiefe", {}},
    {100, 19, 'i', "Schichtzahl", {}},
    {100, 10, 'f', "Eintauchwink", {}},
    {100, 8, 's', "Aufteilung", {"gleich", "Rest"}},
    {100, 14, 'c', "Orientierung", {"Layer", "Bahn"}},
    {100, 0, 'f', "Spiegeltiefe", {}},
    {101, 0, 's', "Werkzeug #", {}},
    {101, 8, 's', "Korr-Richtung", {"erhaben", "vertieft"}},
    {101, 6, 's', "Verfahren", {"2D", "2D+3D", "3D"}},
    {101, 10, 's', "Fr\xE4srichtung", {"Mitlauf", "Gegenlauf"}},
};

// Copies bytes because offsets such as 15 are not aligned. The value must lie wholly inside the
// data: a float at 15 needs a length of at least 19, otherwise the value stays as it was.
template <class T> bool ValueAt(const void* data, int32_t length, int32_t offset, T& value) {
    if (offset < 0 || offset + static_cast<int32_t>(sizeof(T)) > length) return false;
    std::memcpy(&value, static_cast<const uint8_t*>(data) + offset, sizeof(T));
    return true;
}

// A value outside the data, or a choice number without a text, comes back as an empty string, so
// its label still appears.
std::string InfoValue(const TInfoRow& row, const void* data, int32_t length) {
    char text[64] = "";
    switch (row.type) {
    case 'f': {
        float v = 0;
        if (ValueAt(data, length, row.offset, v)) std::snprintf(text, sizeof text, "%.3f", v);
        break;
    }
    case 'i': {
        int32_t v = 0;
        if (ValueAt(data, length, row.offset, v)) std::snprintf(text, sizeof text, "%d", v);
        break;
    }
    case 's': {
        int16_t v = 0;
        if (!ValueAt(data, length, row.offset, v)) break;
        // A row without choice texts shows the plain number. Otherwise the value counts from 1:
        // for "Aufteilung" 2 gives "Rest", and 3, which has no text there, gives nothing.
        if (row.choices[0] == nullptr)
            std::snprintf(text, sizeof text, "%d", v);
        else if (v >= 1 && v <= 3 && row.choices[v - 1] != nullptr)
            return row.choices[v - 1];
        break;
    }
    case 'c': {
        char v = 0;
        if (ValueAt(data, length, row.offset, v)) return v == 'N' ? row.choices[0] : row.choices[1];
        break;
    }
    }
    return text;
}

} // namespace

std::string CamOperationInfoText(int32_t kind, const void* data, int32_t dataLength) {
    std::string text;
    if (kind == CamOpLayeredMilling)
        text = "*** Spantiefen ***\r\n";
    else if (kind == CamOpRadiusCorrection)
        text = "*** FrKorr 2D/3D ***\r\n";
    else
        return text;
    // The heading already ends in a line break, so breaks go only between rows.
    bool first = true;
    for (const TInfoRow& row : kInfoRows) {
        if (row.kind != kind) continue;
        if (!first) text += "\r\n";
        first = false;
        text += std::string(row.label) + "\t= " + InfoValue(row, data, dataLength);
    }
    return text;
}

void ShowCamOperationInfo(int32_t position) {
    int32_t kind = 0, length = 0;
    Str255 queue;
    std::vector<uint8_t> data(65536);
    ReadCamOperationRecord(position, kind, queue, length, data.data(),
                           static_cast<int32_t>(data.size()));
    if (kind == 0) {
        ShowInfo(Str255("Keine Daten!"));
        return;
    }
    const std::string text = CamOperationInfoText(kind, data.data(), length);
    if (text.empty()) return;
    char buffer[kTextBufferSize] = "";
    int16_t counter = 0;
    AppendToTextBuffer(buffer, counter, text);
    ShowTextBuffer(buffer);
}

namespace {
// The record number of the first op-151 record from the start on, or -1.
int32_t FindLinkRecord(std::string_view file, int32_t start, TVectorRecord& found) {
    // The index runs on across the blocks of 1000, so the result is a record number from the
    // file's beginning, fit for a seek.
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
    // The 100 keeps the link to the entry at position 0 apart from a Y of 0, which
    // GetCamOperationLink reads as no link.
    r.Y = static_cast<float>(position + 100);
    GuardedCall([&] {
        TFile f;
        AssignFileChecked(f, vectorFile);
        // Record size 13 makes the seek count in vector records, so the found record number is
        // used as it is.
        ResetFileChecked(f, 13, 2);
        if (PendingErrorCode) return;
        SeekChecked(f, at);
        uint16_t put = 0;
        BlockWriteChecked(f, &r, 1, put);
        CloseFileChecked(f);
    });
}

// A Y of 149 leads to position 49. A Y of 50 gives -50, which ReadCamOperationRecord turns down
// like any negative position.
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
    if (!FindFreeCamQueueFileName(queue)) {
        // Every queue name is taken: the operation's contours cannot be kept with it.
        ShowError(GetText(4791, -40) + "\r\n" + GetText(4792, -40));
        return false;
    }
    // The contours go first, so that no entry is appended for a queue file that could not be
    // written.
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
