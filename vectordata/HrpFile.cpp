#include "vectordata/HrpFile.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vumo {

namespace {

// The packed file's bytes through a buffer of 1000.
struct THrpReader {
    TFile file;
    uint8_t buffer[1000] = {};
    uint16_t filled = 0, next = 0;
    bool ended = false;

    bool Byte(uint8_t& b) {
        if (next >= filled) {
            next = 0;
            BlockReadChecked(file, buffer, sizeof buffer, filled);
            if (filled == 0) {
                ended = true;
                return false;
            }
        }
        b = buffer[next++];
        return true;
    }
    bool Bytes(void* out, size_t n) {
        auto* p = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < n; ++i)
            if (!Byte(p[i])) return false;
        return true;
    }
    template <class T> bool Value(T& v) { return Bytes(&v, sizeof v); }
    // The next byte without taking it.
    bool Peek(uint8_t& b) {
        if (!Byte(b)) return false;
        --next;
        return true;
    }
};

bool ReadText(THrpReader& in, std::string& text) {
    uint8_t length = 0;
    if (!in.Value(length)) return false;
    text.assign(length, '\0');
    return in.Bytes(text.data(), length);
}

// Reads the tags up to the end byte 60; an unknown tag ends the header without being taken.
void ReadHrpHeader(THrpReader& in, TReliefHeader& h) {
    for (;;) {
        uint8_t tag = 0;
        if (!in.Peek(tag)) return;
        if (tag == 0 || (tag >= 15 && tag != 60)) return;
        in.Byte(tag);
        if (tag == 60) return;
        uint16_t u = 0;
        int16_t i = 0;
        float f = 0;
        std::string text;
        bool ok = true;
        switch (tag) {
        case 1:
            ok = in.Value(u), h.Format = uint8_t(u);
            break;
        case 2:
            ok = in.Value(u), h.Kind = uint8_t(u);
            break;
        case 3:
            ok = in.Value(u), h.Rows = u;
            break;
        case 4:
            ok = in.Value(u), h.Columns = u;
            break;
        case 5:
            ok = in.Value(i), h.MinHeight = i;
            break;
        case 6:
            ok = in.Value(i), h.MaxHeight = i;
            break;
        case 7:
            ok = in.Value(f), h.PitchX = f;
            break;
        case 8:
            ok = in.Value(f), h.PitchY = f;
            break;
        case 9:
            ok = in.Value(f), h.ZStep = f;
            break;
        case 10:
            ok = in.Value(f), h.OriginX = f;
            break;
        case 11:
            ok = in.Value(f), h.OriginY = f;
            break;
        case 12:
            ok = in.Value(f), h.ZOffset = f;
            break;
        case 13:
            ok = ReadText(in, text), h.Name = text;
            break;
        case 14:
            ok = ReadText(in, text), h.Description = text;
            break;
        default:
            break;
        }
        if (!ok) return;
    }
}

// The repair of a header read from a file: origins and Z offset out of range become 0, pitches
// and Z step of 0 become 1, and a range whose highest height lies below its lowest is marked as
// unknown (kind 255) over the full range.
void RepairHeader(TReliefHeader& h) {
    const float originX = h.OriginX, originY = h.OriginY, offset = h.ZOffset;
    auto outside = [](float v, float limit) { return !(v >= -limit && v <= limit); };
    if (outside(originX, 10000) || outside(originY, 10000) || outside(offset, 5000))
        h.OriginX = h.OriginY = h.ZOffset = 0;
    if (!(h.PitchX != 0)) h.PitchX = 1.0f;
    if (!(h.PitchY != 0)) h.PitchY = 1.0f;
    if (!(h.ZStep != 0)) h.ZStep = 1.0f;
    if (h.MaxHeight < h.MinHeight) {
        h.MinHeight = -32767;
        h.MaxHeight = 32767;
        h.Kind = 255;
    }
}

} // namespace

void UnpackHrpFile(std::string_view packedFile, std::string_view reliefFile) {
    THrpReader in;
    if (!ResetFileForReading(in.file, packedFile, 1)) return;
    if (FileSizeChecked(in.file) <= 1) {
        CloseFileChecked(in.file);
        return;
    }
    TFile out;
    AssignFileChecked(out, reliefFile);
    RewriteFileChecked(out, 2);

    TReliefHeader header;
    std::memset(static_cast<void*>(&header), 0, sizeof header); // fields without a tag stay 0
    ReadHrpHeader(in, header);
    RepairHeader(header);
    const bool recompute = header.Kind == 255;
    if (recompute) header.Kind = 0, header.MinHeight = 32767, header.MaxHeight = -32767;
    uint16_t written = 0;
    BlockWriteChecked(out, &header, 64, written);

    const int columns = header.Columns;
    std::vector<int16_t> row(size_t(std::max(columns, 1)), 0);
    int16_t v = 0;
    int c = 0;
    bool inRow = false, packed = false;
    int16_t lowest = 32767, highest = -32767;
    auto finishRow = [&]() -> bool {
        if (!inRow) return true;
        if (packed && c < columns) {
            ShowInfo("Fehler!");
            return false;
        }
        if (recompute)
            for (int k = 0; k < columns; ++k)
                lowest = std::min(lowest, row[size_t(k)]),
                highest = std::max(highest, row[size_t(k)]);
        BlockWriteChecked(out, row.data(), uint16_t(columns), written);
        inRow = false;
        return true;
    };
    uint8_t code = 0;
    bool stop = false;
    while (!stop && in.Byte(code)) {
        if (code == 0 || code == 10 || code == 11) {
            if (!finishRow()) {
                stop = true;
                break;
            }
            inRow = true;
            packed = code == 0;
            if (code == 0) {
                std::fill(row.begin(), row.end(), int16_t(0));
                if (!in.Value(v)) break;
                row[0] = v;
                c = 1;
            } else if (code == 10) {
                std::fill(row.begin(), row.end(), int16_t(0));
                if (!in.Bytes(row.data(), size_t(columns) * 2)) break;
                if (columns > 0) v = row[size_t(columns) - 1];
                c = columns;
            } else {
                c = columns;
            }
        } else if (code >= 0x40 && code <= 0x7F) {
            for (int n = code - 0x40 + 1; n > 0; --n) {
                int8_t d = 0;
                if (!in.Value(d)) break;
                v = int16_t(v + d);
                // Values beyond the row's width are dropped.
                if (c < columns) row[size_t(c++)] = v;
            }
        } else if (code >= 0x80 && code <= 0xBF) {
            for (int n = code - 0x80 + 1; n > 0 && c < columns; --n) row[size_t(c++)] = v;
        } else if (code < 0x40) {
            if (!in.Value(v)) break;
            if (c < columns) row[size_t(c++)] = v;
        }
    }
    if (!stop) finishRow();
    if (recompute) {
        header.MinHeight = lowest, header.MaxHeight = highest;
        SeekChecked(out, 0);
        BlockWriteChecked(out, &header, 64, written);
    }
    CloseFileChecked(out);
    CloseFileChecked(in.file);
}

} // namespace vumo
