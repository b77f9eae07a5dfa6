/*
 * Reads APT text and appends it to a vector file as one tool block. The text is cut into
 * statements, and each statement either adds a path record, changes the feed or speed kept for the
 * block, or supplies a line to show on the screen. Everything gathers in one result structure. The
 * block head needs the final extents, feed and speed, so it is built only after the reading has
 * ended, and head, path and end record are then appended together.
 */
#include "exchange/APTImp.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "platform/H3SYS.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace vumo {

namespace {

constexpr size_t kMaxStatement = 255;
constexpr int kFirstScreenLine = 3;
// The colour of the block's tool, dark blue as a platform colour value.
constexpr int32_t kAptToolColour = 0x800000;

float NumberOfRun(std::string_view run) {
    // from_chars takes no leading plus; a run such as "+-1" or "1.2.3" is no number.
    if (!run.empty() && run.front() == '+') {
        run.remove_prefix(1);
        if (!run.empty() && (run.front() == '+' || run.front() == '-')) return 0.0f;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value);
    if (error != std::errc() || end != run.data() + run.size()) return 0.0f;
    // Keeps the cast within the range of float, which ends near 3.4e38. The negated form also
    // turns a NaN into 0.
    if (!(value > -3.0e38 && value < 3.0e38)) return 0.0f;
    return static_cast<float>(value);
}

// substr stops at the end of s, so a statement shorter than the key just compares unequal.
bool StartsWith(std::string_view s, std::string_view key) {
    return s.substr(0, key.size()) == key;
}

TVectorRecord Rec(uint8_t op, float x = 0, float y = 0, float z = 0) {
    return TVectorRecord{op, x, y, z};
}

// Puts the bits of z into the float field. An assignment would convert the number instead: 1 would
// become 1.0f, whose bits read back as 0x3F800000.
TVectorRecord RecWithIntZ(uint8_t op, float x, int32_t z) {
    TVectorRecord r = Rec(op, x);
    std::memcpy(&r.Z, &z, sizeof z);
    return r;
}

// Each GOTO is read against the last FROM point and the last stored record, which are kept here.
// ui and out are held by reference and must outlive the reader.
class TAptReader {
  public:
    TAptReader(const TAptUi& ui, TAptRead& out) : ui_(ui), out_(out) {}

    void Read(std::string_view text) {
        // ReadAptStatement moves on by at least one character while text remains, so the loop
        // ends. Cancelling is asked after Handle, so the statement just read is kept.
        for (size_t at = 0; at < text.size() && !out_.Cancelled;) {
            const TAptStatement s = ReadAptStatement(text, at);
            at = s.Next;
            // Thins out the progress calls: only a statement whose end offset is divisible by 16
            // reports. Either callback may be left empty.
            if (ui_.Step && at % 16 == 0) ui_.Step(at);
            if (s.Text.empty()) continue;
            Handle(s.Text);
            if (ui_.Cancelled && ui_.Cancelled()) out_.Cancelled = true;
        }
    }

  private:
    void Handle(std::string_view s) {
        float v[3];
        if (StartsWith(s, "GOTO/")) {
            AptNumbers(s, 5, v, 3);
            const float z = v[2] - from_.Z;
            // At start height a GOTO is a move if the tool was already up or rises straight. With
            // FROM at Z 50, GOTO/10,20,45 is a 3D line to -5; GOTO/10,20,50 after it is a move,
            // but GOTO/30,20,50 would be a 3D line sloping up.
            const bool move = z == 0 && (last_.Z == 0 || (v[0] == last_.X && v[1] == last_.Y));
            Put(Rec(move ? OpMove : OpLine3D, v[0], v[1], z));
        } else if (StartsWith(s, "FROM/")) {
            // The statement after the start point is read as any other (never dropped unseen).
            AptNumbers(s, 5, v, 3);
            // The Z given here becomes height 0 for the GOTOs that follow, so the point itself is
            // stored with Z 0.
            from_ = Rec(OpMove, v[0], v[1], v[2]);
            Put(Rec(OpMove, v[0], v[1], 0));
        } else if (StartsWith(s, "FEDRAT/")) {
            AptNumbers(s, 7, v, 1);
            // One tool block serves the whole file, so a single feed and speed remain: the lowest
            // feed and the highest speed. FEDRAT/1200 counts as 1.2.
            out_.LowestFeed = std::min(out_.LowestFeed, v[0] / 1000.0f);
        } else if (StartsWith(s, "SPINDL/")) {
            AptNumbers(s, 7, v, 1);
            out_.HighestSpeed = std::max(out_.HighestSpeed, v[0]);
        } else if (StartsWith(s, "CUTTER/")) {
            Show(s.substr(7));
        } else if (StartsWith(s, "$$")) {
            Show(s.substr(2));
        }
    }
    void Put(const TVectorRecord& r) {
        out_.Path.push_back(r);
        last_ = r;
        const float x = r.X, y = r.Y; // the record is packed: no references into it
        out_.MinX = std::min(out_.MinX, x);
        out_.MinY = std::min(out_.MinY, y);
        out_.MaxX = std::max(out_.MaxX, x);
        out_.MaxY = std::max(out_.MaxY, y);
    }
    void Show(std::string_view text) {
        // Once kAptShownLines lines are held, later ones are dropped.
        if (out_.Shown.size() < static_cast<size_t>(kAptShownLines)) out_.Shown.emplace_back(text);
    }

    const TAptUi& ui_;
    TAptRead& out_;
    TVectorRecord from_ = Rec(OpMove);
    TVectorRecord last_ = Rec(OpMove);
};

} // namespace

// Characters up to code 13 end a statement. "goto/1,2,3" with CR and LF gives "GOTO/1,2,3" and
// Next behind the CR; the next call skips the LF.
TAptStatement ReadAptStatement(std::string_view text, size_t from) {
    TAptStatement s;
    size_t at = from;
    while (at < text.size() && static_cast<uint8_t>(text[at]) <= 13) ++at;
    // The limit counts stored characters, after runs of blanks are reduced to one. The rest of a
    // longer line is returned as a statement of its own.
    while (at < text.size() && static_cast<uint8_t>(text[at]) > 13 &&
           s.Text.size() < kMaxStatement) {
        const char c = UpperCaseChar(text[at++]);
        if (c == ' ' && !s.Text.empty() && s.Text.back() == ' ') continue;
        s.Text += c;
    }
    // The control character that ended the statement belongs to it.
    if (at < text.size() && static_cast<uint8_t>(text[at]) <= 13) ++at;
    // Keywords are tested at the first character, so leading blanks must go. A statement of blanks
    // alone becomes empty, and Read skips it.
    const size_t lead = s.Text.find_first_not_of(' ');
    s.Text.erase(0, lead == std::string::npos ? s.Text.size() : lead);
    s.Next = at;
    return s;
}

// Numbers are taken in the order they appear, and missing ones become 0, so all count values are
// set: GOTO/10,20 gives 10, 20, 0.
void AptNumbers(std::string_view statement, size_t keywordLength, float* values, int count) {
    size_t at = std::min(keywordLength, statement.size());
    for (int i = 0; i < count; ++i) {
        while (at < statement.size() && !IsNumberChar(statement[at])) ++at;
        const size_t start = at;
        while (at < statement.size() && IsNumberChar(statement[at])) ++at;
        values[i] = start < at ? NumberOfRun(statement.substr(start, at - start)) : 0.0f;
    }
}

void ReadAptText(std::string_view text, const TAptUi& ui, TAptRead& out) {
    TAptReader(ui, out).Read(text);
}

// The lowest feed goes into both OpTool6 and OpTool7, since the file supplies no separate plunge
// feed here.
std::vector<TVectorRecord> AptToolBlockHead(const TAptRead& read) {
    return {
        Rec(OpExtentsMin, read.MinX, read.MinY, 0),
        Rec(OpExtentsMax, read.MaxX, read.MaxY, 1.0f),
        Rec(OpToolHeader, 1.0f),
        RecWithIntZ(OpToolNumber, 1.0f, 1),
        Rec(OpTool1, 2.0f),
        RecWithIntZ(OpTool2, 0, kAptToolColour),
        NameRecord(OpToolName1, ""),
        NameRecord(OpToolName2, "       TLV"),
        Rec(OpTool5),
        Rec(OpTool6, 0, 0, read.LowestFeed),
        Rec(OpTool7, read.LowestFeed),
        Rec(OpTool8, read.HighestSpeed, 0, 1.0f),
    };
}

std::vector<TVectorRecord> AptToolBlock(const TAptRead& read) {
    std::vector<TVectorRecord> block = AptToolBlockHead(read);
    block.insert(block.end(), read.Path.begin(), read.Path.end());
    block.push_back(Rec(OpToolEnd));
    return block;
}

void ImportApt(std::string_view aptFile, std::string_view target) {
    std::string text;
    if (!LoadImportFileOrTell(aptFile, text)) {
        return;
    }
    // Sizes beyond 32 bits are held at INT32_MAX, here and in Step, so the progress value cannot
    // turn negative.
    StartProgress(static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)));
    TAptUi ui;
    ui.Cancelled = [] { return CheckEscCancel(); };
    ui.Step = [](size_t done) {
        UpdateProgress(static_cast<int32_t>(std::min<size_t>(done, INT32_MAX)));
    };
    TAptRead read;
    ReadAptText(text, ui, read);
    ClearProgressBar();

    SetDrawModeColour(13, CurrentLayerColour());
    // The lines stand 16 apart, the first at 48 and the second at 64.
    for (size_t i = 0; i < read.Shown.size(); ++i)
        DrawTextAt(4, static_cast<int16_t>(16 * (kFirstScreenLine + i)), Str255(read.Shown[i]));
    // A cancelled reading keeps what was read; the block is closed in every case.
    AppendImportedRecords(target, AptToolBlock(read));
    FinishImport();
}

void ImportAptCommand(std::string_view target) {
    const Str255 name = ChooseFileInGroupFolder(kImportFolderGroup, ".APT", 10, 0);
    if (!name.Empty()) ImportApt(name.view(), target);
}

} // namespace vumo
