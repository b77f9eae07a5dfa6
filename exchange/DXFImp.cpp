// The DXF import: the reader's records become lines, dashes and contours in the layer files, and
// its texts text lines of the drawing.
#include "exchange/DXFImp.h"

#include "exchange/ExchangeServices.h"
#include "kernel/paths/ContourClosing.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "platform/WindowTitle.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>
#include <cstring>
#include <string>

namespace vumo {

namespace {

// Messages of the import's report.
constexpr int16_t kMsgDamaged = 4600, kMsgTruncated = 4602, kMsgTooLarge = 4604,
                  kMsgTooLargeBlock = 4610;
constexpr int16_t kMsgTextsRepaired = 4606, kMsgTextsSkipped = 4607, kMsgTextsNoRoom = 4608;
constexpr int16_t kMsgRejected = 4609;

Str255 Work(const char* name) {
    return WorkFile(name);
}

// ---- Dash patterns ---------------------------------------------------------------------------

class TDashCutter {
  public:
    // The cutter keeps references to the line types and the output, so both must outlive it. The
    // caller may empty the output between records, as the cutter does not look back at what it
    // wrote.
    TDashCutter(const std::vector<TDxfLineTypeRecord>& types, std::vector<TVectorRecord>& out,
                int64_t maxPieces)
        : types_(types), out_(out), maxPieces_(maxPieces) {}

    // A record holds just its end point, so the start of a segment is the end point of the last
    // move or line, kept in last_. It has to be updated for solid lines too, or the first dashed
    // segment after them would start at the wrong place.
    void Take(const TVectorRecord& r) {
        switch (r.Op) {
        case OpDxfLineType:
            // An index that is not finite becomes -1, which Select takes as no pattern, so the
            // lines that follow stay solid.
            Select(static_cast<int32_t>(std::lround(std::isfinite(r.X) ? r.X : -1.0f)));
            return; // the record itself is not written
        case OpLine:
        case OpLine3D:
            if (active_)
                Cut(r);
            else
                out_.push_back(r);
            last_ = r;
            return;
        case OpMove:
            // A move leaves the dash state as it is: the pattern runs on behind it until the line
            // type changes.
            out_.push_back(r);
            last_ = r;
            return;
        // Other records pass unchanged and leave last_ alone, so the next segment still starts at
        // the last move or line.
        default:
            out_.push_back(r);
            return;
        }
    }

  private:
    // Choosing the current line type again keeps the pattern running, while a change starts it at
    // its first element. An index outside the table, a pattern length near zero or fewer than two
    // elements leaves active_ false, and the lines are then written solid.
    void Select(int32_t index) {
        if (index == current_) return;
        current_ = index;
        active_ = false;
        if (index < 0 || index >= static_cast<int32_t>(types_.size())) return;
        type_ = types_[static_cast<size_t>(index)];
        // The negated comparison also catches a length that is not a number, which a plain "less
        // than" test would let through.
        if (!(type_.PatternLength > 0.0001f) || type_.Elements < 2) return;
        double sum = 0;
        for (int k = 0; k < type_.Elements && k < kDxfMaxDashes; ++k)
            sum += std::fabs(type_.Dashes[k]);
        if (!(sum > 0.0001)) return; // a pattern of nothing would never end
        patternSum_ = sum;
        active_ = true;
        dash_ = 1;
        NextDash();
    }
    // Loads the next element of the pattern, with dash_ counting from 1 and wrapping after the
    // last. An element of 0 counts as pen down with nothing remaining, so Cut writes a line of no
    // length for it, a dot.
    void NextDash() {
        if (dash_ > type_.Elements) dash_ = 1;
        const float d = type_.Dashes[dash_ - 1];
        penDown_ = d >= 0;
        remaining_ = std::fabs(d);
        ++dash_;
    }
    // Walks along the segment and writes a record wherever an element ends. With the pattern 5, -3
    // from (0,0) to (12,0) it writes a line to 5, a move to 8 and a line to 12; the last dash has
    // used 4 of its 5, so the next segment begins with the remaining 1.
    void Cut(const TVectorRecord& r) {
        const double dx = static_cast<double>(r.X) - last_.X,
                     dy = static_cast<double>(r.Y) - last_.Y;
        const double length = std::hypot(dx, dy);
        // Far more dashes than a machine can draw: the segment stays solid.
        if (length / patternSum_ * type_.Elements > static_cast<double>(maxPieces_)) {
            // The dash state is not advanced by a segment left solid, so the next one goes on
            // where the pattern stood before.
            out_.push_back(r);
            return;
        }
        double at = 0;
        // The first condition keeps a segment of no length out of the loop, where it would be
        // divided by. The loop ends because Select admits a pattern only if its lengths add up to
        // more than 0.0001, so each full round moves on.
        while (length - at > 0.001 && length - at >= remaining_) {
            at += remaining_;
            // The point is worked out from the start of the segment and not from the previous
            // point, so the rounding to float does not add up over many dashes.
            const auto x = static_cast<float>(last_.X + dx * at / length);
            const auto y = static_cast<float>(last_.Y + dy * at / length);
            if (penDown_)
                out_.push_back(TVectorRecord{r.Op, x, y, r.Z});
            else
                out_.push_back(TVectorRecord{OpMove, x, y, 0.0f});
            NextDash();
        }
        // A gap writes its move where it ends. A segment that stops inside a gap therefore adds
        // nothing here, and the rest of the gap is carried over.
        if (penDown_) out_.push_back(r);
        // The loop also stops with up to 0.001 of the segment left, which can be more than the
        // element still has; the maximum keeps the remainder from going negative.
        remaining_ = std::max(0.0, remaining_ - (length - at));
    }

    const std::vector<TDxfLineTypeRecord>& types_;
    std::vector<TVectorRecord>& out_;
    int64_t maxPieces_;
    // The value -1 stands for no line type, so lines ahead of the first line-type record come out
    // solid.
    int32_t current_ = -1;
    TDxfLineTypeRecord type_{};
    bool active_ = false, penDown_ = true;
    int32_t dash_ = 1;
    double remaining_ = 0, patternSum_ = 1;
    TVectorRecord last_{OpMove, 0, 0, 0};
};

// ---- The report ------------------------------------------------------------------------------

// The journal lines of what the reader skipped: "DXF nicht gelesen: NAME n, ...".
void JournalSkipped(const char* head, const std::vector<std::pair<std::string, int32_t>>& list) {
    std::string line = head;
    bool any = false;
    for (const auto& [name, count] : list) {
        std::string item = name + " " + std::to_string(count);
        // The 2 allows for the separator. A line of 190 characters and an item of 9 make 201, so
        // the line is written and the item starts a new one under the same heading.
        if (line.size() + item.size() + 2 > 200) {
            WriteLogEntry(3026, line);
            line = head;
            any = false;
        }
        line += (any ? ", " : " ") + item;
        any = true;
    }
    if (any) WriteLogEntry(3026, line);
}

// Gathers the findings into one box and writes them to the journal as well. It has to run after
// the texts were appended, because that step still adds to the counts of skipped texts and of
// texts without room.
void ReportImport(const TDxfReport& report) {
    JournalSkipped("DXF Elemente nicht gelesen:", report.SkippedEntities);
    JournalSkipped("DXF Abschnitte nicht gelesen:", report.SkippedSections);
    std::string box;
    const auto add = [&box](const std::string& line) {
        if (!box.empty()) box += "\r\n";
        box += line;
    };
    const auto counted = [&](int32_t n, int16_t message, const char* journal) {
        if (n <= 0) return;
        add(std::to_string(n) + " " + GetText(message, -39).str());
        WriteLogEntry(3026, "DXF " + std::string(journal) + " " + std::to_string(n));
    };
    if (report.StopLine > 0) {
        add(GetText(kMsgDamaged, -39).str() + " " + std::to_string(report.StopLine));
        // Damage, truncation and excess size each take two message numbers, the second line under
        // the next one: 4600 and 4601, 4602 and 4603, 4604 and 4605.
        add(GetText(kMsgDamaged + 1, -39).str());
        WriteLogEntry(3026, LanguageWord(kWordDxfDamagedFrom).str() + " " +
                                std::to_string(report.StopLine));
    }
    if (report.Truncated) {
        add(GetText(kMsgTruncated, -39).str());
        add(GetText(kMsgTruncated + 1, -39).str());
        WriteLogEntry(3026, LanguageWord(kWordDxfIncomplete).view());
    }
    if (report.TooLarge) {
        add(GetText(kMsgTooLarge, -39).str());
        add(GetText(kMsgTooLarge + 1, -39).str());
        if (!report.TooLargeBlock.empty()) {
            add(GetText(kMsgTooLargeBlock, -39).str());
            add(report.TooLargeBlock.substr(0, 39));
        }
        WriteLogEntry(3026, LanguageWord(kWordDxfTooLarge).view());
    }
    counted(report.Rejected, kMsgRejected, "Elemente ohne Koordinaten");
    counted(report.TextsRepaired, kMsgTextsRepaired, "Texte repariert");
    counted(report.TextsSkipped, kMsgTextsSkipped, "Texte ausgelassen");
    counted(report.TextsNoRoom, kMsgTextsNoRoom, "Texte ohne Platz");
    // The box takes 255 characters, so a long report loses its end. The counts come last in it and
    // are cut first, but they still stand in the journal.
    if (!box.empty()) ShowInfo(Str255(box.substr(0, 255)));
}

// The work files that the import wrote (it overwrote whatever they held before).
void DeleteWorkFiles() {
    for (const char* name : {kVekAR3, kVekAR2, kDxfLineTypesFile})
        DeleteFileIfExists(Work(name).view());
}

} // namespace

// ---- The steps of the import -----------------------------------------------------------------

void ApplyDxfLineTypes() {
    const Str255 lineTypeFile = Work(kDxfLineTypesFile);
    std::string bytes;
    LoadBytes(lineTypeFile.view(), bytes);
    // The table is in memory from here on, so its file can go whichever way the function ends.
    DeleteFileIfExists(lineTypeFile.view());
    // The division drops an incomplete record at the end: 130 bytes give two records of 54, and
    // the other 22 are ignored.
    const size_t n = bytes.size() / sizeof(TDxfLineTypeRecord);
    // Fewer than two line types: everything is solid; the line-type records stay.
    if (n < 2) return;
    std::vector<TDxfLineTypeRecord> types(n);
    std::memcpy(types.data(), bytes.data(), n * sizeof(TDxfLineTypeRecord));
    const Str255 source = Work(kVekAR1), target = Work(kVekAR3);
    TRecordReader in(source.view());
    TRecordWriter out(target.view(), false);
    // If a file does not open, the source stays as it is and the import goes on with solid lines.
    // The same holds when closing the output fails below.
    if (!in.Ok() || !out.Ok()) return;
    std::vector<TVectorRecord> block(kTransferBlock), cut;
    // One cutter serves the whole file, because the last point and the state of the pattern must
    // carry over from one block to the next.
    TDashCutter cutter(types, cut, TDxfLimits{}.MaxCutPieces);
    for (size_t got; (got = in.Next(block.data(), block.size())) > 0;) {
        for (size_t i = 0; i < got; ++i) cutter.Take(block[i]);
        out.Put(cut.data(), cut.size());
        cut.clear();
    }
    // The source is closed before the finished output replaces it, and the replacement happens
    // only after the output was closed without an error.
    in.Close();
    if (!out.Close()) return;
    MoveFileReplacing(target.view(), source.view());
}

void JoinImportedContours(bool ask) {
    // Without ask the question is not put at all, and the pieces stay unjoined.
    if (!ask || !AskYesNo(GetText(3721, -39) + "\r\n")) return;
    const Str255 file = Work(kVekAR1);
    std::vector<TVectorRecord> in, out, pieces;
    if (!LoadRecords(file.view(), in)) return;
    // The closing works in "VekAR2.TMP" and "VekAR3.TMP": the texts wait in "VekAR10.TMP".
    const Str255 texts = Work(kVekAR2), parked = Work(kVekAR10);
    // No return may come between this and the renaming at the end: ImportDxfFile looks for the
    // texts under their old name.
    RenameFileIfExists(texts.view(), parked.view());
    out.reserve(in.size());
    // The pieces of each run of one layer are joined on their own.
    const auto flush = [&] {
        if (pieces.empty()) return;
        CloseContoursQuietly(pieces);
        out.insert(out.end(), pieces.begin(), pieces.end());
        pieces.clear();
    };
    for (const TVectorRecord& r : in) {
        if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D) {
            pieces.push_back(r);
            continue;
        }
        // The pieces collected so far belong in front of the layer marker, so they are written
        // first. Other records go straight to the output while the collecting goes on, so they end
        // up ahead of the joined pieces of their run.
        if (r.Op == OpLayer) flush();
        out.push_back(r);
    }
    // No marker follows the last run, so it has to be written here.
    flush();
    SaveRecords(file.view(), out, false);
    RenameFileIfExists(parked.view(), texts.view());
}

// Each text is corrected, checked and stored under the next free number after the existing lines.
// Refused texts are counted in the report and take no number, so the numbering has no holes.
int32_t AppendImportedTextLines(TDxfReport& report) {
    std::string bytes;
    LoadBytes(Work(kVekAR2).view(), bytes);
    const size_t n = bytes.size() / kTextLineParamSize;
    TTextHeader& header = TextStore.DrawingHeader;
    ReadTextHeader(header);
    int32_t count = std::max<int32_t>(header.LineCount, 0);
    const int32_t layers = LayerFiles.HighestLayer + 1;
    int32_t appended = 0;
    for (size_t i = 0; i < n; ++i) {
        TTextLine line;
        std::memcpy(static_cast<void*>(&line), bytes.data() + i * kTextLineParamSize,
                    kTextLineParamSize);
        // The text's layer wraps at the layer count: the top layer is a layer of its own.
        line.Layer = static_cast<uint16_t>(layers > 1 ? line.Layer % layers : 0);
        // This correction has to come before the check below, which then judges the line with its
        // new length.
        if (std::fabs(line.Length) < 0.01f && line.WidthMode == 'V' &&
            std::fabs(line.WidthFactor) >= 0.01f)
            line.Length = 1.0f;
        // The file holds just the 160-byte parameter part, so the frame has to be emptied before
        // it is stored along with the line.
        ClearTextLineExtra(line.Frame);
        // A line that is not valid would cut the store where it stands.
        if (TextLineInvalid(line)) {
            ++report.TextsSkipped;
            continue;
        }
        // The loop goes on when the store is full, so that the report gives the full number of
        // valid texts that found no room.
        if (count >= kMaxTextLines) {
            ++report.TextsNoRoom;
            continue;
        }
        // Text lines are numbered from 1, so the count goes up before the line is written under
        // it.
        ++count;
        header.LineCount = static_cast<int16_t>(count);
        WriteTextLine(count, line, line.Frame);
        ++appended;
    }
    // The header is written once, after the lines, and not at all when nothing was appended.
    if (appended > 0) WriteTextHeader(header, count);
    return appended;
}

// The work files change their roles on the way, which fixes the order of the steps. The reader
// fills "VekAR3.TMP" with records and "VekAR2.TMP" with texts; flattening turns the first into
// "VekAR1.TMP", and after that the dash cutting uses "VekAR3.TMP" for its output. The texts must
// stay in "VekAR2.TMP" until they are appended.
void ImportDxfFile(std::string_view file, bool ask) {
    if (file.empty()) return;
    PendingErrorCode = Code(ErrorCode::None);
    // The work files below include the selection's: a selection goes back first.
    if (Drawing.MarkActive) MergeSelectionIntoActiveLayer();
    CheckDxfVersion(file);
    TDxfReport report;
    ReadDxfFile(file, Work(kVekAR3).view(), Work(kVekAR2).view(), Work(kDxfLineTypesFile).view(),
                report);
    switch (report.Result) {
    case DxfCannotOpen:
        ShowErrorByNumber(28);
        break;
    case DxfCannotCreate:
    case DxfWriteError:
        ShowErrorByNumber(8);
        break;
    case DxfCancelled:
        ShowErrorByNumber(58);
        break;
    // DxfBadGroupCode gets no box here: the import goes on, and ReportImport names the line where
    // reading stopped.
    default:
        break;
    }
    // A damaged file brings what came before the damage.
    if (report.Result != DxfDone && report.Result != DxfBadGroupCode) {
        DeleteWorkFiles();
        return;
    }
    HideMouseCursor();
    FlattenCurves(Work(kVekAR3).view(), Work(kVekAR1).view(), CurrentLayerColour(), 0);
    // The cutting comes after the flattening because the cutter divides line records and passes
    // other drawing records on whole; a curve would stay undashed.
    ApplyDxfLineTypes();
    JoinImportedContours(ask);
    AppendPathFileToLayers(Work(kVekAR1).view());
    DeleteFileIfExists(Work(kVekAR1).view());
    UpdateWindowTitle(kProgramVersion);
    // Less than one whole record means that there are no texts, and the text store is then left
    // untouched.
    if (FileSizeBytes(Work(kVekAR2).view()) >= static_cast<int32_t>(kTextLineParamSize))
        AppendImportedTextLines(report);
    DeleteWorkFiles();
    RefreshAllLayerCounts();
    ZoomToExtents(Str255(), 2);
    // Of the warning flags, this is the one that the import itself shows, as a line in the command
    // bar.
    if (report.Warnings & Dxf3DEntities) {
        DrawCommandBar();
        ShowStatusMessage(0, GetText(807, -39), 261, 12);
    }
    ReportImport(report);
}

void ImportDxf() {
    const Str255 name = ChooseFileInGroupFolder(kImportFolderGroup, ".DXF", 0, 0);
    if (!name.Empty()) ImportDxfFile(name.view(), true);
}

} // namespace vumo
