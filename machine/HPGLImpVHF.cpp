// The vhf HP-GL import: items split at ";" and CR, read by their first character.
#include "machine/HPGLImpVHF.h"

#include "kernel/ToolBlocks.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/FrameServices.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vumo {

namespace {

// Turns vhf HP-GL text into path records in memory and saves them as one or two path files.
// ConvertVhfHpgl loads the whole input and hands it to TVhfReader, whose Run takes one item at a
// time: moves become point or line records, tool numbers become tool blocks, and description lines
// fill in the block written last. The handlers consume the text of item_ from the front, so their
// reads must follow the order of the fields. Position, tool number and block index are shared by
// both targets and carry on when the target changes.
constexpr size_t kItemLimit = 255;
constexpr float kImportKind = 80.0f; // path kind of imported paths

bool NumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// A decimal number of the characters 0-9, "+", "-", "."; false when the text is no number.
bool ParseDecimal(const std::string& run, double& value) {
    // The number must use up the whole run: "1-2" consists of permitted characters but strtod
    // stops after the 1, so it is refused.
    char* end = nullptr;
    value = std::strtod(run.c_str(), &end);
    return end && *end == '\0' && end != run.c_str() && std::isfinite(value);
}

class TVhfReader {
  public:
    TVhfReader(std::string_view bytes, bool oneTarget, TVhfImport& out)
        : bytes_(bytes), out_(out), oneTarget_(oneTarget) {
        target_ = oneTarget ? &out.First : &out.Second;
    }

    void Run() {
        while (!end_) {
            ReadItem();
            // A target item also goes on to the switch as a move. Its first three fields are
            // empty, so it puts a point at the last position into the target just chosen.
            if (item_ == "GA,,,18000") target_ = oneTarget_ ? &out_.First : &out_.Second;
            if (item_ == "GA,,,0") target_ = &out_.First;
            if (item_.empty()) continue;
            switch (item_[0]) {
            case '/':
                ToolLine();
                break;
            case 'G':
            case 'P':
                MoveItem();
                break;
            case 'T':
                ToolNumber();
                break;
            default:
                break;
            }
        }
    }

  private:
    // The next byte; 255 once the input has ended.
    uint8_t NextByte() {
        if (pos_ >= bytes_.size()) {
            end_ = true;
            return 255;
        }
        return static_cast<uint8_t>(bytes_[pos_++]);
    }
    // Reads up to ";" or CR. The ";" is dropped but a CR stays as the last character, so the exact
    // comparisons elsewhere match only items closed by ";". Line feeds are skipped, and text
    // beyond kItemLimit is read but not kept. At the end of input the byte 255 is added to the
    // item and end_ stops the loop.
    void ReadItem() {
        item_.clear();
        while (true) {
            const uint8_t b = NextByte();
            if (b == ';') return;
            if (b == 10) continue;
            if (item_.size() < kItemLimit) item_ += static_cast<char>(b);
            if (b == 13 || end_) return;
        }
    }

    // Takes the next field off the front of item_ together with the one character after it. An
    // empty field gives the fallback, unscaled. With "1000,,-500" and scale 0.001, three calls
    // give 1.0, the fallback and -0.5. Text without a valid number also gives the fallback but
    // sets error_, which the caller must clear beforehand.
    double ReadNumber(double scale, double fallback) {
        if (item_.empty() || item_[0] == ',') {
            if (!item_.empty()) item_.erase(0, 1);
            return fallback;
        }
        size_t i = 0;
        while (i < item_.size() && !NumberChar(item_[i])) ++i;
        size_t j = i;
        while (j < item_.size() && NumberChar(item_[j])) ++j;
        const std::string run = item_.substr(i, j - i);
        item_.erase(0, std::min(item_.size(), j + 1));
        double v = 0;
        if (!run.empty() && ParseDecimal(run, v)) return v * scale;
        error_ = -2;
        return fallback;
    }

    // Handles only "GA" and "PA". An omitted coordinate keeps its value from last_, already in
    // millimetres.
    void MoveItem() {
        if (item_.size() < 2 || item_[1] != 'A') return;
        const uint8_t op = item_[0] == 'G' ? OpPoint : OpLine3D;
        error_ = 0;
        item_.erase(0, 2);
        const float x = float(ReadNumber(0.001, last_.X));
        const float y = float(ReadNumber(0.001, last_.Y));
        const float z = float(ReadNumber(0.001, last_.Z));
        // One bad field drops the whole move and leaves last_ alone, so later omitted coordinates
        // still refer to the last good position.
        if (error_ != 0) return;
        last_ = TVectorRecord{op, x, y, z};
        target_->push_back(last_);
    }

    void ToolNumber() {
        if (item_ == "T10" || item_ == "T20") return;
        if (item_ == "T0") {
            target_->push_back(TVectorRecord{OpToolEnd, 0, 0, 0});
            return;
        }
        item_.erase(0, 1);
        error_ = 0;
        const double n = ReadNumber(1, 0);
        // A field that is no number comes back as 0 and ends here too, so error_ needs no test.
        if (!(n > 0)) return;
        // The limit of 1e9 keeps the rounding in range; the clamp then fits the number to int16_t,
        // so 0.3 becomes tool 1 and 40000 becomes 32767.
        tool_ = static_cast<int16_t>(std::clamp<int64_t>(RoundEven(std::min(n, 1e9)), 1, 32767));
        if (block_ >= 0) target_->push_back(TVectorRecord{OpToolEnd, 0, 0, 0});
        TToolRecord t;
        InitToolRecord(t, 12);
        t.WSt = static_cast<uint16_t>(tool_);
        // Target and index are kept for ToolLine, as the target may change before the description
        // arrives. An index stays valid when the vector grows, which a pointer or iterator would
        // not.
        blockTarget_ = target_;
        block_ = static_cast<int64_t>(target_->size());
        TToolBlock b;
        FillToolBlock(0, t, b, kImportKind);
        target_->insert(target_->end(), b.Rec, b.Rec + kToolBlockHead);
    }

    void ToolLine() {
        TToolRecord t;
        InitToolRecord(t, 12);
        error_ = 0;
        bool complete = false;
        // Reads keys of four characters, each followed by its number, until "Spd=" completes the
        // set; if the text runs out or "/Bla" comes first, nothing is stored. In "VXY=20000
        // Spd=18000" the first pass sets VXY to 20 and leaves "Spd=18000". An unknown key only
        // loses its four characters. Each pass shortens item_, so the loop ends.
        while (!complete) {
            if (item_.rfind("/T", 0) == 0) {
                item_.erase(0, std::min<size_t>(4, item_.size()));
            } else {
                const std::string key = item_.substr(0, 4);
                item_.erase(0, std::min<size_t>(4, item_.size()));
                if (key.empty() || key == "/Bla") return;
                if (key == "FrS=")
                    t.FrS = float(ReadNumber(1, 0));
                else if (key == "FrK=")
                    t.FrK = float(ReadNumber(1, 0));
                else if (key == "FWi=")
                    t.FWi = float(ReadNumber(1, 0));
                else if (key == "SnR=")
                    t.SnR = float(ReadNumber(1, 0));
                else if (key == "FEt=")
                    t.FEt = float(ReadNumber(1, 0));
                else if (key == "VXY=")
                    t.VXY = float(ReadNumber(0.001, 0));
                else if (key == "VEZ=")
                    t.EVZ = float(ReadNumber(0.001, 0));
                else if (key == "Spd=") {
                    t.Spd = float(ReadNumber(1, 0));
                    complete = true;
                }
            }
            const size_t first = item_.find_first_not_of(' ');
            item_.erase(0, first == std::string::npos ? item_.size() : first);
        }
        // A description before any tool number has no tool block to fill.
        if (error_ != 0 || block_ < 0 || !blockTarget_) return;
        t.WSt = static_cast<uint16_t>(tool_);
        t.Far = LayerColour(tool_);
        TToolBlock b;
        FillToolBlock(0, t, b, kImportKind);
        // The first four records of the block stay as ToolNumber wrote them; only the eight after
        // them are replaced.
        const size_t at = static_cast<size_t>(block_) + 4;
        if (at + 8 > blockTarget_->size()) return;
        std::copy(b.Rec + 4, b.Rec + 12, blockTarget_->begin() + static_cast<std::ptrdiff_t>(at));
    }

    std::string_view bytes_;
    size_t pos_ = 0;
    bool end_ = false;
    TVhfImport& out_;
    bool oneTarget_;
    std::vector<TVectorRecord>* target_;
    std::vector<TVectorRecord>* blockTarget_ = nullptr;
    std::string item_;
    TVectorRecord last_{0, 0, 0, 0};
    int32_t error_ = 0;
    int16_t tool_ = 0;
    // Index of the last tool block in blockTarget_, -1 until the first tool number. "T0" does not
    // reset it.
    int64_t block_ = -1;
};

} // namespace

void ReadVhfHpglText(std::string_view bytes, bool oneTarget, TVhfImport& out) {
    TVhfReader(bytes, oneTarget, out).Run();
}

bool ConvertVhfHpgl(std::string_view input, std::string_view first, std::string_view second) {
    std::string bytes;
    if (!LoadImportFileOrTell(input, bytes)) {
        return false;
    }
    // With equal names all records go to First and only that is saved; saving the empty Second
    // under the same name would wipe them out.
    const bool one = Str255(first) == Str255(second);
    TVhfImport result;
    ReadVhfHpglText(bytes, one, result);
    bool ok = SaveRecords(first, result.First, false);
    // SaveRecords stands before "&& ok" so that the second target is written even if the first
    // could not be.
    if (!one) ok = SaveRecords(second, result.Second, false) && ok;
    return ok;
}

void ImportVhfHpgl(std::string_view first, std::string_view second) {
    const Str255 chosen = ChooseFileInGroupFolder(50, "", 19, 0);
    if (chosen.Empty()) return;
    ConvertVhfHpgl(chosen.view(), first, second);
    // The counts and the view are renewed whatever the conversion returned, since one target may
    // have been written when the other failed.
    RefreshAllLayerCounts();
    ZoomToExtents(Str255(), 2);
}

} // namespace vumo
