// Small fonts for the font engine tests: glyphs as element bytes or as records, written into the
// test's program folder.
#pragma once

#include "fonts/HZE.h"
#include "tests/support/Session.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vumo::test {

inline TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) {
    return MakeRecord(op, x, y, z);
}

// Element bytes.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& Op(uint8_t op) {
        b.push_back(op);
        return *this;
    }
    Bytes& I16(int16_t v) {
        const auto u = static_cast<uint16_t>(v);
        b.push_back(static_cast<uint8_t>(u & 0xFF));
        b.push_back(static_cast<uint8_t>(u >> 8));
        return *this;
    }
    Bytes& U16(uint16_t v) { return I16(static_cast<int16_t>(v)); }
    Bytes& F(float v) {
        auto* p = reinterpret_cast<uint8_t*>(&v);
        b.insert(b.end(), p, p + 4);
        return *this;
    }
    // A point element in the 16-bit form (hundredths) or the float form.
    Bytes& P16(uint8_t op, double x, double y) {
        return Op(op).I16(static_cast<int16_t>(x * 100)).I16(static_cast<int16_t>(y * 100));
    }
    Bytes& PF(uint8_t op, float x, float y) { return Op(op).F(x).F(y); }
};

// A font built from raw element streams per code, with widths (glyph units).
struct RawFont {
    THzeHeader header;
    std::map<int, std::vector<uint8_t>> glyphs;
    std::vector<uint8_t> kerningTable; // appended after the data when not empty
    RawFont() { FillDefaultHzeHeader(header); }
    RawFont& Glyph(int code, const Bytes& bytes) {
        glyphs[code] = bytes.b;
        return *this;
    }
    RawFont& Width(int code, double w) {
        IndexEntry(header, code).Width = static_cast<uint16_t>(w * 100 + 0.5);
        return *this;
    }
    std::string Image() {
        std::vector<uint8_t> data;
        for (int c = 32; c <= 255; ++c) {
            IndexEntry(header, c).Offset = static_cast<int32_t>(data.size());
            auto it = glyphs.find(c);
            if (it != glyphs.end()) data.insert(data.end(), it->second.begin(), it->second.end());
        }
        IndexEntry(header, 256).Offset = static_cast<int32_t>(data.size());
        std::string out(reinterpret_cast<const char*>(&header), sizeof header);
        out.append(reinterpret_cast<const char*>(data.data()), data.size());
        out.append(reinterpret_cast<const char*>(kerningTable.data()), kerningTable.size());
        return out;
    }
};

// Reads a file of 13-byte records.
inline std::vector<TVectorRecord> ReadRecords(const std::string& bytes) {
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    if (!out.empty())
        std::memcpy(static_cast<void*>(out.data()), bytes.data(),
                    out.size() * sizeof(TVectorRecord));
    return out;
}
inline std::string RecordBytes(const std::vector<TVectorRecord>& recs) {
    return std::string(reinterpret_cast<const char*>(recs.data()),
                       recs.size() * sizeof(TVectorRecord));
}
inline std::vector<TVectorRecord> ArrayRecords(const TRecordArray& a) {
    return std::vector<TVectorRecord>(a.Items, a.Items + a.Count);
}

// Sessions of the font tests: curve settings of a known value and message boxes answered.
class FontTest : public SessionTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a font into the program folder and makes sure the engine reads it anew.
    void PutFont(const std::string& name, RawFont& font);
    // Answers the next message box of the engine with Enter.
    void AnswerBox();
    TRecordArray out_;
};

} // namespace vumo::test
