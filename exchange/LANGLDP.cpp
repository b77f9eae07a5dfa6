/*
 * Packs a vector file into an LDP project file and offers this through an icon menu. The whole
 * file is built as one byte string in a fixed order: header, name block, path records, trailer,
 * tool table and closing words. One pass over the records appends the paths and fills the tool
 * table, with a running tool index that moves on at each tool end. The export either asks for a
 * file name or uses the target kept in a parameter group, which is checked for an existing folder
 * first.
 */
#include "exchange/LANGLDP.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "exchange/VectorExport.h"
#include "kernel/ToolTable.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_window.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "state/VumoPar.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/RamFile.h"

#include <algorithm>
#include <cstring>

namespace vumo {

namespace {

constexpr int16_t kLdpTargetGroup = 51;
// Stays in a tool entry for which no op 157 was met.
constexpr int32_t kUnreadToolColour = 0x800000;

// Appends the value exactly as it lies in memory, so the type must be trivially copyable, and its
// packing and byte order become those of the file.
template <class T> void Put(std::string& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A short string of capacity n: its length byte, its text, the rest filled.
void PutShortString(std::string& bytes, std::string_view text, size_t capacity, char fill) {
    // Cut first, so that the fill length below cannot go negative. The field takes capacity + 1
    // bytes whatever the text: "Vumo" with capacity 4 gives the byte 4 and four letters.
    text = text.substr(0, capacity);
    bytes += static_cast<char>(text.size());
    bytes.append(text);
    bytes.append(capacity - text.size(), fill);
}

// Characters 1-10 of the short string a tool name record carries.
std::string NamePart(const TVectorRecord& r) {
    // The string lies over the coordinate bytes, right behind the first byte of the record: its
    // length, then its text. The length is limited before use, which keeps the read inside the
    // record even when the length byte is too large.
    const auto* raw = reinterpret_cast<const uint8_t*>(&r) + 1;
    const size_t length = std::min<size_t>(raw[0], 11);
    return std::string(reinterpret_cast<const char*>(raw + 1), std::min<size_t>(length, 10));
}

int32_t IntZ(const TVectorRecord& r) {
    int32_t z;
    // The field holds an integer's bits in the place of a float. Copying the bytes keeps them; a
    // conversion would read them as a number and change the value.
    std::memcpy(&z, &r.Z, sizeof z);
    return z;
}

TLdpTool BlankTool() {
    TLdpTool t{};
    // Clears padding too, since the entry is later written byte for byte.
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    t.Name.len = 0;
    std::memset(t.Name.s, ' ', sizeof t.Name.s);
    t.Colour = kUnreadToolColour;
    return t;
}

// The tool block records seen since the last tool: what the next op 157 makes a tool of.
struct TKeptTool {
    TVectorRecord r150{OpTool1, 0, 0, 0}, r151{OpTool2, 0, 0, 0}, r155{OpTool6, 0, 0, 0},
        r156{OpTool7, 0, 0, 0};
};

// Combines the kept records with the op 157 record that closes the block. The cut width is not
// stored in the records: they are applied in op order to a fresh tool record, from which the width
// at depth is calculated.
void FillTool(TLdpTool& t, const TKeptTool& k, const TVectorRecord& r157) {
    t.ShankRadius = k.r150.X;
    t.TipRadius = k.r150.Y;
    t.BallRadius = k.r151.X;
    t.XYFeed = k.r156.X;
    t.PlungeDepth = k.r156.Y;
    t.Clearance = k.r156.Z;
    TToolRecord tool{};
    InitToolRecord(tool, 0);
    for (const TVectorRecord& r : {k.r150, k.r151, k.r155, k.r156, r157})
        ApplyToolBlockRecord(r, tool);
    t.CutWidth = ToolWidthAtDepth(tool);
    t.SpindleSpeed = r157.X;
    t.ToolLife = r157.Y;
    t.Zero36 = 0;
    t.FlankAngle = static_cast<int16_t>(RoundedWithin(k.r150.Z, 32767));
    t.Station = static_cast<int16_t>(RoundedWithin(r157.Z, 32767));
    t.Colour = IntZ(k.r151);
    // Stored in thousandths: 1.5 becomes 1500. The limit is the largest int16_t, as for the two
    // fields above.
    t.PlungeFeed = static_cast<int16_t>(RoundedWithin(double(k.r155.Z) * 1000.0, 32767));
}

} // namespace

// Builds the file in memory and returns false, with the bytes left empty, when there are too many
// tools. Tools are counted by their op 150 records, while the entry being filled is chosen by the
// tool ends passed so far.
bool LdpFileBytes(const std::vector<TVectorRecord>& records, std::string_view ldpName,
                  const TAreaRect& workArea, std::string& bytes) {
    bytes.clear();
    const auto toolCount = std::count_if(records.begin(), records.end(),
                                         [](const TVectorRecord& r) { return r.Op == OpTool1; });
    // Tested before the count is narrowed to 16 bits.
    if (toolCount > kLdpMaxTools) return false;
    const auto tCount = static_cast<int16_t>(toolCount);
    std::vector<TLdpTool> tools(static_cast<size_t>(tCount), BlankTool());

    // Header and the name block.
    PutShortString(bytes, "LDRIVER-Projekt-Datei", 21, ' ');
    bytes.append(10, '\0');
    Put(bytes, int16_t{1});
    Put(bytes, int16_t{1});
    Put(bytes, tCount);
    Put(bytes, tCount);
    const std::string name = PathPart(ldpName, 'N').str() + PathPart(ldpName, 'E').str();
    PutShortString(bytes, name, 13, ' ');
    // The number of paths is known only after the loop, so a zero holds its place. It lies at byte
    // 54: 40 bytes of header and 14 of name.
    const size_t countAt = bytes.size();
    Put(bytes, int32_t{0});

    // The path records, and what the tool blocks say of each tool.
    const float area[4] = {workArea.lowerLeft.X, workArea.lowerLeft.Y, workArea.upperRight.X,
                           workArea.upperRight.Y};
    // Returns null once more tools have ended than the table holds. Path records are still written
    // then, but count towards no tool.
    auto tool = [&tools](int32_t t) -> TLdpTool* {
        return t < static_cast<int32_t>(tools.size()) ? &tools[static_cast<size_t>(t)] : nullptr;
    };
    int32_t t = 0, n = 0;
    // Set by op 157 and cleared by the next path record, which becomes the first path of the tool.
    bool newTool = false;
    std::string firstName;
    // Not reset between tools: a record that a later block leaves out keeps the values of the
    // block before.
    TKeptTool kept;
    TVectorRecord previous{};
    for (const TVectorRecord& r : records) {
        switch (r.Op) {
        case OpToolName1:
            firstName = NamePart(r);
            break;
        case OpToolName2:
            if (TLdpTool* x = tool(t)) {
                // Only blanks at the end of the joined name are cut, so a blank at the seam
                // survives. "Engraver 0" and "2 mm" padded with blanks give "Engraver 02 mm",
                // which with the closing zero is 15 characters; two full parts and the zero make
                // 21.
                std::string full = firstName + NamePart(r);
                while (!full.empty() && full.back() == ' ') full.pop_back();
                full += '\0';
                x->Name = std::string_view(full).substr(0, 21);
            }
            break;
        case OpTool1:
            kept.r150 = r;
            break;
        case OpTool2:
            kept.r151 = r;
            break;
        case OpTool6:
            kept.r155 = r;
            break;
        case OpTool7:
            kept.r156 = r;
            break;
        case OpTool8:
            if (TLdpTool* x = tool(t)) FillTool(*x, kept, r);
            newTool = true;
            break;
        case OpLine:
        case OpMove:
        case OpLine3D: {
            TLdpTool* x = tool(t);
            if (newTool && x) {
                // Counts from 0 over the whole file. If the first tool has a move and two lines,
                // it gets first path 0 and count 3, and the next tool starts at 3.
                x->FirstPath = n;
                x->PathCount = 0;
                x->PathLength = 0;
            }
            newTool = false;
            Put(bytes, r);
            ++n;
            if (x) {
                ++x->PathCount;
                // Moves count as paths but add no length; they still set the point from which the
                // next line is measured.
                if (r.Op != OpMove) x->PathLength += DistanceXY(previous, r);
            }
            previous = r;
            break;
        }
        case OpToolEnd:
            if (TLdpTool* x = tool(t)) {
                // The work area goes only into tools whose end record is present.
                std::copy(area, area + 4, x->WorkArea);
                std::copy(area, area + 4, x->WorkArea2);
            }
            ++t;
            break;
        default:
            break;
        }
    }
    // Copied in by offset, because the string may have moved in memory while it grew.
    std::memcpy(bytes.data() + countAt, &n, sizeof n);

    // Trailer, tools, and the words 0 .. K for the K blocks ended.
    bytes += '\0';
    bytes.append(12, '\0');
    PutShortString(bytes, "Vumo", 4, ' ');
    bytes.append(14, '\0');
    for (const TLdpTool& x : tools) Put(bytes, x);
    // One word more than there were tool ends: two ends give 0, 1, 2, and a file without tools
    // still gets the single word 0.
    for (int32_t k = 0; k <= t; ++k) Put(bytes, static_cast<int16_t>(k));
    return true;
}

bool WriteLdpFile(std::string_view vectorFile, std::string_view ldpFile) {
    if (FileSizeBytes(vectorFile) < 1 || ldpFile.empty()) return false;
    // Both steps have to run before the records are loaded, since LdpFileBytes passes on just
    // moves, lines and 3D lines; an arc would be dropped.
    ConvertVectorFileTo3D(vectorFile, true, 1.0f);
    StampWorkAreaExtents(vectorFile, false);
    std::vector<TVectorRecord> records;
    {
        TRecordReader in(vectorFile);
        if (!in.Ok()) return false;
        std::vector<TVectorRecord> block(kTransferBlock);
        for (size_t got; (got = in.Next(block.data(), block.size())) > 0;)
            records.insert(records.end(), block.begin(), block.begin() + static_cast<long>(got));
    }
    std::string bytes;
    // Decided before the output is created, so a refusal leaves an existing file of that name
    // untouched.
    if (!LdpFileBytes(records, ldpFile, Params.WorkArea, bytes)) {
        ShowInfo(GetText(1290, -39));
        return false;
    }
    TFile f;
    if (!CreateOutputFile(f, ldpFile)) return false;
    uint32_t written = 0;
    BlockWriteLongChecked(f, bytes.data(), static_cast<uint32_t>(bytes.size()), written);
    CloseFileChecked(f);
    // A short write also gives false, though the partial file remains.
    return written == bytes.size();
}

Str255 ChooseLdpFile() {
    return ChooseFileInGroupFolder(kExportFolderGroup, ".LDP", 0, 1);
}

// Asks only for the folder; the file itself need not exist yet.
bool LdpTargetValid(std::string_view path) {
    return !path.empty() && DirectoryExistsChecked(PathDirectory(path).view());
}

Str255 ReadLdpTarget() {
    Str255 target;
    ReadParamGroup(kLdpTargetGroup, &target, sizeof target);
    return target;
}

void ChooseLdpTarget() {
    Str255 chosen;
    FrameServices.ChooseFile(PathDirectory(ReadLdpTarget().view()), Str255(".LDP"), 0, 1, chosen);
    // A cancelled or unusable choice keeps the stored target.
    if (chosen.Empty() || !LdpTargetValid(chosen.view())) return;
    WriteParamGroup(kLdpTargetGroup, &chosen, sizeof chosen);
}

void QuickExportLdp(std::string_view vectorFile) {
    Str255 target = ReadLdpTarget();
    if (!LdpTargetValid(target.view())) {
        ShowInfo(GetText(2387, -39));
        ChooseLdpTarget();
        // Read again rather than taken from the dialog, which may have been cancelled; without a
        // valid target the export ends here.
        target = ReadLdpTarget();
        if (!LdpTargetValid(target.view())) return;
    }
    if (FileExistsChecked(target.view())) {
        // Each text is read with its trailing blanks cut.
        const Str255 question(GetText(120, -39).str() + "\r\n" + GetText(121, -39).str() + "\r\n" +
                              GetText(122, -39).str());
        if (!AskYesNo(question)) return;
    }
    WriteLdpFile(vectorFile, target.view());
}

void ExportLangLdp(std::string_view vectorFile) {
    // The menu gets a pointer to these lines, so they are declared outside the loop and outlive
    // each call.
    ShortString<39> help[11];
    help[0] = GetText(2381, -39).view();
    help[1] = GetText(2383, -39).view();
    while (true) {
        // Read anew on each pass, so that a target just chosen shows up in the menu.
        const Str255 target = ReadLdpTarget();
        const bool valid = LdpTargetValid(target.view());
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = Win.RawMouseX;
        menu.y = static_cast<int16_t>(Win.RawMouseY - 32);
        menu.title = GetText(2381, -40).view();
        menu.picture = "LANG";
        menu.extraLines = &help;
        menu.texts[0] = GetText(2383, -40).view();
        menu.keys[0] = "LANGIcon";
        menu.states[0] = 1;
        menu.texts[1] = GetText(2384, -40).view();
        menu.keys[1] = "FilterLANG";
        menu.states[1] = valid ? 17 : 19;
        menu.texts[2] = valid ? target.view().substr(0, 49) : "LDP " + GetText(1706, -40).str();
        menu.keys[2] = "FilterLANG";
        menu.states[2] = 33;
        menu.result = 1;
        ShowIconMenu(menu);
        switch (menu.result) {
        case 1: {
            const Str255 name = ChooseLdpFile();
            if (!name.Empty()) WriteLdpFile(vectorFile, name.view());
            return;
        }
        case 2:
            QuickExportLdp(vectorFile);
            return;
        case 3:
            ChooseLdpTarget();
            // Leaves only the switch: the menu comes up again with the new target, whereas the
            // other results return.
            break;
        default:
            return;
        }
    }
}

} // namespace vumo
