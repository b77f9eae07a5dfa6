// The Windows metafile import.
#include "exchange/WIN_WMF.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "platform/DefaultRecords.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"

#include <cmath>
#include <cstring>

namespace vumo {

namespace {

// These are record function numbers of the Windows metafile format; Record handles all but the end
// record, which stops Run.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr uint16_t kEof = 0x0000, kSetMapMode = 0x0103, kSetWindowOrg = 0x020B,
                   kSetWindowExt = 0x020C, kPolygon = 0x0324, kPolyline = 0x0325,
                   kPolyPolygon = 0x0538;
constexpr double kInch = 25.4;

// Copies the bytes because a record field may lie at an address unsuitable for a direct 16-bit
// read. Nothing is checked here: the caller must have made sure that at + 2 lies within the data.
// The value is taken in the machine's byte order, which must be little-endian like the file.
uint16_t U16(std::string_view b, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
int16_t I16(std::string_view b, size_t at) {
    return static_cast<int16_t>(U16(b, at));
}
uint32_t U32(std::string_view b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Logical coordinates to millimetres, Y up.
struct TWmfMapping {
    bool placeable = false;
    // The frame of the placeable header in its own units, with perInch of them to the inch. It is
    // used only when placeable is set.
    double left = 0, top = 0, right = 0, bottom = 0, perInch = 600;
    int mapMode = 1; // MM_TEXT
    double orgX = 0, orgY = 0, extX = 0, extY = 0;
    bool haveExt = false;

    // With a placeable header, the window is first scaled onto the frame and the frame is then
    // converted by perInch. Example: frame 0 to 2000, window origin 0 and extent 1000, x 500 gives
    // u 1000, which at 1000 units per inch is 25.4 mm. Without that header the map mode decides
    // the unit.
    TVectorRecord Map(uint8_t op, int16_t x, int16_t y) const {
        double mx = 0, my = 0;
        if (placeable) {
            double u = x, v = y;
            // A zero extent would divide by zero. Without a usable one the coordinates count as
            // frame units and the window origin is not applied.
            if (haveExt && extX != 0 && extY != 0) {
                u = left + (x - orgX) * (right - left) / extX;
                v = top + (y - orgY) * (bottom - top) / extY;
            }
            mx = (u - left) * kInch / perInch;
            // Measured from the frame's bottom edge, so the bottom becomes Y 0 and the downward
            // axis is turned up.
            my = (bottom - v) * kInch / perInch;
        } else {
            double unit = kInch / 600; // what the file does not say: 1/600 inch
            bool yUp = false;
            switch (mapMode) {
            case 2:
                unit = 0.1, yUp = true;
                break; // MM_LOMETRIC
            case 3:
                unit = 0.01, yUp = true;
                break; // MM_HIMETRIC
            case 4:
                unit = 0.254, yUp = true;
                break; // MM_LOENGLISH
            case 5:
                unit = 0.0254, yUp = true;
                break; // MM_HIENGLISH
            case 6:
                unit = kInch / 1440, yUp = true;
                break; // MM_TWIPS
            default:
                // A negative height means that the file's Y axis already points up, so it must not
                // be turned again.
                yUp = haveExt && extY < 0;
                break; // MM_TEXT, MM_(AN)ISOTROPIC
            }
            mx = (x - orgX) * unit;
            // A downward Y is mirrored within the window height: origin 0, height 1000 and y 200
            // give 800 units. Without an extent the height counts as 0, so the same point lands at
            // -200 units.
            if (yUp)
                my = (y - orgY) * unit;
            else
                my = ((haveExt ? extY : 0) - (y - orgY)) * unit;
        }
        return TVectorRecord{op, static_cast<float>(mx), static_cast<float>(my), 0};
    }
};

// Reads one metafile from front to back. The bytes are only viewed, so they must outlive the
// reader; records found before an error stay in out_.
class TWmfReader {
  public:
    TWmfReader(std::string_view b, TWmfImport& out) : b_(b), out_(out) {}

    void Run() {
        size_t at = 0;
        // Such a file would fail the header test below as well, since its second word is 0.
        // Testing first sets Enhanced, which selects a message of its own in ImportWmfFile.
        if (b_.size() >= 44 && U32(b_, 0) == 1 && U32(b_, 40) == 0x464D4520u) {
            out_.Enhanced = true;
            out_.Result = WmfNotAMetafile;
            return;
        }
        // The placeable header takes 22 bytes and stands before the standard header, so all later
        // offsets start from there.
        if (b_.size() >= 22 && U32(b_, 0) == kPlaceableKey) {
            out_.Placeable = m_.placeable = true;
            m_.left = I16(b_, 6), m_.top = I16(b_, 8), m_.right = I16(b_, 10),
            m_.bottom = I16(b_, 12);
            const uint16_t perInch = U16(b_, 14);
            // Map divides by this value, so it must not stay 0.
            m_.perInch = perInch != 0 ? perInch : 600;
            at = 22;
        }
        // The standard header: type 1 (memory) or 2 (disk), its size in words (9).
        if (b_.size() < at + 18 || (U16(b_, at) != 1 && U16(b_, at) != 2) || U16(b_, at + 2) < 9) {
            out_.Result = WmfNotAMetafile;
            return;
        }
        // Skips the header by its stated size, which may exceed 9 words. With 9 words and a
        // placeable header the records begin at 22 + 18 = 40.
        at += 2 * size_t(U16(b_, at + 2));
        while (true) {
            // A record head is 6 bytes: the size in words, then the function. Running out of data
            // here means that no end record came.
            if (at + 6 > b_.size()) {
                out_.Result = WmfTruncated;
                return;
            }
            const uint32_t words = U32(b_, at);
            const uint16_t function = U16(b_, at + 4);
            if (function == kEof) return;
            // A record smaller than its own head would never end the reading.
            if (words < 3) {
                out_.Result = WmfDamaged;
                return;
            }
            // Dividing the rest avoids doubling a 32-bit size that could overflow. With 10 bytes
            // left, 5 words fit and 6 count as truncated.
            if (words > (b_.size() - at) / 2) {
                out_.Result = WmfTruncated;
                return;
            }
            // The size includes the head: 5 words leave 4 bytes of data. The minimum of 3 words
            // keeps the subtraction from going below zero.
            const std::string_view data = b_.substr(at + 6, 2 * size_t(words) - 6);
            if (!Record(function, data)) {
                out_.Result = WmfDamaged;
                return;
            }
            at += 2 * size_t(words);
        }
    }

  private:
    // False when the record's contents contradict its size.
    bool Record(uint16_t function, std::string_view d) {
        switch (function) {
        case kSetMapMode:
            if (d.size() >= 2) m_.mapMode = U16(d, 0);
            return true;
        case kSetWindowOrg:
            // Metafile records store these parameters in reverse, Y before X. A record too short
            // for both is passed over and the old origin stays.
            if (d.size() >= 4) m_.orgY = I16(d, 0), m_.orgX = I16(d, 2);
            return true;
        case kSetWindowExt:
            if (d.size() >= 4) m_.extY = I16(d, 0), m_.extX = I16(d, 2), m_.haveExt = true;
            return true;
        case kPolygon:
        case kPolyline: {
            if (d.size() < 2) return false;
            const size_t n = U16(d, 0);
            // Each point takes 4 bytes, so 3 points need 14 with the count. Path does not check
            // its reads and relies on this test; surplus bytes are tolerated.
            if (2 + 4 * n > d.size()) return false;
            Path(d, 2, n, function == kPolygon);
            return true;
        }
        case kPolyPolygon: {
            if (d.size() < 2) return false;
            const size_t m = U16(d, 0);
            if (2 + 2 * m > d.size()) return false;
            size_t total = 0;
            // The whole table of counts is added up before a path is written, so a record that is
            // too short adds nothing. Example: counts 3 and 4 put the points at offset 6 and need
            // 6 + 28 = 34 bytes.
            for (size_t k = 0; k < m; ++k) total += U16(d, 2 + 2 * k);
            size_t at = 2 + 2 * m;
            if (at + 4 * total > d.size()) return false;
            for (size_t k = 0; k < m; ++k) {
                const size_t n = U16(d, 2 + 2 * k);
                Path(d, at, n, true);
                at += 4 * n;
            }
            return true;
        }
        default:
            return true;
        }
    }

    // A polygon's last edge runs back to its first point.
    void Path(std::string_view d, size_t at, size_t n, bool closed) {
        if (n == 0) return;
        // Points are mapped by the settings in force now; a later origin or extent record does not
        // move them.
        const TVectorRecord first = m_.Map(OpMove, I16(d, at), I16(d, at + 2));
        out_.Records.push_back(first);
        TVectorRecord last = first;
        for (size_t k = 1; k < n; ++k) {
            last = m_.Map(OpLine, I16(d, at + 4 * k), I16(d, at + 4 * k + 2));
            out_.Records.push_back(last);
        }
        // Compares the mapped points, so a polygon that already ends on its start gets no edge of
        // zero length. With two points the edge back would only retrace the line.
        if (closed && n > 2 && (last.X != first.X || last.Y != first.Y))
            out_.Records.push_back(TVectorRecord{OpLine, first.X, first.Y, 0});
    }

    std::string_view b_;
    TWmfImport& out_;
    TWmfMapping m_;
};

} // namespace

void ReadWmfBytes(std::string_view bytes, TWmfImport& out) {
    out = TWmfImport{};
    TWmfReader(bytes, out).Run();
}

void ImportWmfFile(std::string_view file, std::string_view target) {
    PendingErrorCode = Code(ErrorCode::None);
    std::string bytes;
    if (!LoadImportFileOrTell(file, bytes)) {
        return;
    }
    TWmfImport result;
    ReadWmfBytes(bytes, result);
    // What was read before an error is still imported; the result then decides the message and the
    // error code.
    const bool whole = AppendImportedRecords(target, result.Records);
    if (result.Enhanced)
        ShowErrorByNumber(4620);
    else if (result.Result == WmfNotAMetafile)
        ShowErrorByNumber(4621);
    else if (result.Result == WmfDamaged)
        ShowErrorByNumber(4622);
    else if (result.Result == WmfTruncated)
        ShowErrorByNumber(4623);
    // Set after the messages, so that a partly read or partly stored import is reported as
    // Cancelled.
    if (result.Result != WmfDone || !whole) PendingErrorCode = Code(ErrorCode::Cancelled);
    FinishImport();
}

void ImportWmf(std::string_view target) {
    const Str255 name = ChooseFileInGroupFolder(50, ".WMF", 0, 0);
    if (!name.Empty()) ImportWmfFile(name.view(), target);
}

} // namespace vumo
