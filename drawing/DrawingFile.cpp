#include "drawing/DrawingFile.h"

#include "kernel/CamOpRecords.h"
#include "kernel/ToolTable.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/ParamDefaults.h"
#include "platform/Rounding.h"
#include "platform/SharedDialogs.h"
#include "platform/ViewLines.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/FontIndexFile.h"
#include "vectordata/ImportFiles.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace vumo {

// The drawing file's sections C and F hold these groups' bytes as they stand.
static_assert(kToolRecordSize == sizeof(TToolRecord) &&
                  kLayerCorrectionGroupSize == sizeof(TLayerCorrectionTable),
              "the drawing file's tool and layer correction sections");

namespace {
constexpr uint16_t kWriteErrorMessage = 8;
constexpr uint16_t kSaveKeptMessage = 4457;
constexpr uint16_t kNotLoadedMessage = 4456;
constexpr int32_t kFontHeaderSize = 1661;
constexpr int kMaxFontReplacements = 100;
constexpr size_t kFlushBytes = 1 << 20;

// Everything that goes into the file passes here: buffered, positions counted, any short write
// remembered. Without a file name the whole image stays in memory (Image()).
class TDrawingWriter {
  public:
    explicit TDrawingWriter(std::string_view name) {
        if (name.empty()) {
            memory_ = ok_ = true;
            return;
        }
        open_ = GuardedCall([&] {
            AssignFileChecked(f_, name);
            RewriteWholeChecked(f_, 1);
        });
        ok_ = open_;
        buf_.reserve(kFlushBytes + 65536);
    }
    ~TDrawingWriter() { Close(); }
    bool Ok() const { return ok_; }
    int32_t Pos() const { return static_cast<int32_t>(pos_); }
    const std::string& Image() const { return buf_; }
    void Put(const void* data, size_t n) {
        buf_.append(static_cast<const char*>(data), n);
        pos_ += n;
        if (buf_.size() >= kFlushBytes) Flush();
    }
    void Flush() {
        if (buf_.empty() || memory_) return;
        if (ok_) {
            uint32_t put = 0;
            ok_ =
                GuardedCall([&] {
                    BlockWriteLongChecked(f_, buf_.data(), static_cast<uint32_t>(buf_.size()), put);
                }) &&
                put == buf_.size();
        }
        buf_.clear();
    }
    // The header goes in at the start once the offsets are known.
    void PutAt0(const void* data, size_t n) {
        if (memory_) {
            buf_.replace(0, std::min(n, buf_.size()), static_cast<const char*>(data), n);
            return;
        }
        Flush();
        if (!ok_) return;
        SeekChecked(f_, 0);
        uint32_t put = 0;
        BlockWriteLongChecked(f_, data, static_cast<uint32_t>(n), put);
        ok_ = put == n;
    }
    // The new drawing takes the old one's place only when it is whole and on the disk.
    bool Close() {
        if (!open_) return ok_;
        Flush();
        open_ = false;
        if (!CloseWholeChecked(f_, ok_)) ok_ = false;
        return ok_;
    }

  private:
    TFile f_;
    std::string buf_;
    size_t pos_ = 0;
    bool open_ = false, ok_ = false, memory_ = false;
};

void CopyWorkAreaToHeader(TTextHeader& h) {
    TAreaRect& g = View.WorkAreaGuides;
    if (g.lowerLeft.op > 7) g.lowerLeft.op = 7;
    std::memcpy(static_cast<void*>(&h), &View.WorkArea, 18);
    h.MarginLeft = g.lowerLeft.X;
    h.MarginTop = g.upperRight.Y;
    h.MarginRight = g.upperRight.X;
    h.MarginBottom = g.lowerLeft.Y;
    h.GuideFlags = g.lowerLeft.op;
}

void CopyHeaderToWorkArea(const TTextHeader& h) {
    std::memcpy(&View.WorkArea, static_cast<const void*>(&h), 18);
    TAreaRect& g = View.WorkAreaGuides;
    g.lowerLeft.op = h.GuideFlags;
    g.lowerLeft.X = h.MarginLeft;
    g.upperRight.Y = h.MarginTop;
    g.upperRight.X = h.MarginRight;
    g.lowerLeft.Y = h.MarginBottom;
    Params.WorkArea = View.WorkArea;
    Params.WorkAreaGuides = View.WorkAreaGuides;
}

// The text lines of "HS01.TMP" that have a text, 160 bytes each.
std::string TextLinePartsOfStore(int32_t& written) {
    std::string out;
    written = 0;
    std::string store;
    LoadBytes(TextLineFileName().view(), store);
    const int32_t count = std::max<int32_t>(TextStore.DrawingHeader.LineCount, 0);
    for (int32_t i = 0; i < count; ++i) {
        const size_t pos = kTextHeaderSize + static_cast<size_t>(i) * kTextLineSize;
        if (pos + kTextLineSize > store.size()) break;
        TTextLine line;
        std::memcpy(&line, store.data() + pos, kTextLineSize);
        if (!LineTextPresent(line.Text)) continue;
        out.append(reinterpret_cast<const char*>(&line), 160);
        ++written;
    }
    return out;
}

int32_t LayerFileRecords(int n) {
    return FileSizeBytes(LayerFileName(n).view()) / 13;
}

// ---- Reading ----------------------------------------------------------------------------------

struct TFontCheck {
    std::vector<std::string> Names; // upper case
    std::vector<std::pair<std::string, std::string>> Replacements;
    int16_t StatusWidth = 60;
    bool Shown = false;

    void Load() {
        std::vector<TFontFileName> files;
        std::vector<TFontDisplayName> display;
        ReadFontIndex(files, display);
        for (const auto& f : files) {
            std::string n(f.view());
            for (char& c : n) c = UpperCaseChar(c);
            Names.push_back(std::move(n));
        }
        StatusWidth = static_cast<int16_t>(std::clamp(ToolBar.PromptLineWidth / 8 - 1, 1, 100));
    }
    bool Accepted(std::string_view name) const {
        const size_t dot = name.rfind('.');
        const std::string_view part = name.substr(0, dot);
        if (name.empty() || part == " ") return false;
        std::string upper(name);
        for (char& c : upper) c = UpperCaseChar(c);
        if (std::find(Names.begin(), Names.end(), upper) == Names.end()) return false;
        return FileSizeBytes((Program.ProgramFolder + name).view()) > kFontHeaderSize;
    }
    // False when the user cancels the load.
    bool Check(TTextLine& line) {
        ShortString<12> name = line.FontName;
        for (;;) {
            if (Accepted(name.view())) break;
            const auto hit = std::find_if(Replacements.begin(), Replacements.end(),
                                          [&](const auto& p) { return p.first == name.view(); });
            if (hit != Replacements.end()) {
                name = hit->second;
                break;
            }
            Shown = true;
            Str255 text(line.Text.view().substr(0, static_cast<size_t>(StatusWidth)));
            ShowStatusMessage(0, text, 274, 261);
            ShowStatusMessage(
                1, Str255("Font \"") + name.view() + "\" " + GetText(1809, -39).view(), 274, 261);
            SignalAttention();
            ShortString<12> chosen = name;
            SharedDialogs.FontChooserShort(chosen);
            if (chosen.Empty()) {
                bool yes = false;
                AskYesNoByNumber(29, yes);
                if (yes) return false;
            }
            if (Replacements.size() < kMaxFontReplacements)
                Replacements.emplace_back(std::string(name.view()), std::string(chosen.view()));
            name = chosen;
        }
        line.FontName = name;
        return true;
    }
};

// A line or move of section A farther out than this is dropped (a damaged record).
bool WithinRange(const TVectorRecord& r) {
    const float limit = 1000000.0f;
    return std::fabs(r.X) < limit && std::fabs(r.Y) < limit && std::fabs(r.Z) < limit;
}

// Section A into the layer files.
class TLayerSink {
  public:
    TLayerSink(int16_t layer, bool merge) : merge_(merge) { Open(layer); }
    ~TLayerSink() { Close(); }
    // The records in place, in order: the runs of records kept as they stand go to the layer
    // file straight from where they are, each run in one piece with the runs it continues.
    void Records(const TVectorRecord* r, size_t n) {
        // The common block: lines and moves that are all kept as they stand.
        if (AllPlain(r, n)) {
            Hold(r, n);
            DrawVectorRecordsCollected(r, n, lines_);
            return;
        }
        size_t run = 0; // the first record of the run kept as it stands
        auto endRun = [&](size_t i) {
            if (i > run) Hold(r + run, i - run);
            run = i + 1;
        };
        for (size_t i = 0; i < n; ++i) {
            const TVectorRecord& rec = r[i];
            if (rec.Op == OpLayer) {
                endRun(i);
                Marker(rec.X);
                continue;
            }
            if ((rec.Op == OpLine || rec.Op == OpMove || rec.Op == OpLine3D) && !WithinRange(rec)) {
                endRun(i);
                continue;
            }
            if (merge_ && rec.Op == OpMove) {
                const int32_t id = DecodeFeatureId(rec.Z);
                if (id > 0) {
                    endRun(i);
                    const int32_t now = MergedFeatureId(id);
                    float z = rec.Z;
                    if (now > 0)
                        EncodeFeatureId(z, now);
                    else
                        z = 0.0f;
                    TVectorRecord renumbered = rec;
                    renumbered.Z = z; // no id was free for its section (reported while merging)
                    Keep(renumbered);
                    continue;
                }
            }
            if (!DrawingKeepsOp(rec.Op)) {
                endRun(i);
                continue;
            }
            DrawVectorRecordCollected(rec, lines_);
        }
        endRun(n);
    }
    void Close() {
        lines_.Flush();
        WriteHeld();
        if (writer_) writer_->Close();
        writer_.reset();
    }
    // Draws the lines collected so far (before anything else can draw).
    void FlushLines() { lines_.Flush(); }

  private:
    // Lines and moves within range, none of them a move whose feature a merge renumbers.
    bool AllPlain(const TVectorRecord* r, size_t n) const {
        for (size_t i = 0; i < n; ++i) {
            const TVectorRecord& rec = r[i];
            if (!(rec.Op == OpLine || rec.Op == OpMove) || !WithinRange(rec) ||
                (merge_ && rec.Op == OpMove && DecodeFeatureId(rec.Z) > 0))
                return false;
        }
        return true;
    }
    // Records kept as they stand wait, while the next ones continue them, to be written in one.
    void Hold(const TVectorRecord* r, size_t n) {
        if (held_ + heldCount_ != r) WriteHeld();
        if (heldCount_ == 0) held_ = r;
        heldCount_ += n;
    }
    void WriteHeld() {
        if (writer_ && heldCount_ > 0) writer_->Put(held_, heldCount_);
        heldCount_ = 0;
    }
    void Keep(const TVectorRecord& r) {
        if (!DrawingKeepsOp(r.Op)) return;
        WriteHeld();
        if (writer_) writer_->Put(r);
        DrawVectorRecordCollected(r, lines_);
    }
    void Open(int16_t layer) {
        layer_ = layer;
        writer_ = std::make_unique<TRecordWriter>(LayerFileName(layer).view(), true);
        SetColour(LayerColour(static_cast<int16_t>(std::max<int16_t>(layer, 0))));
    }
    void Marker(float x) {
        const int64_t rounded = std::isfinite(x) ? RoundClamped<int64_t>(x) : 1000000000;
        if (rounded == layer_ || rounded > 50) return;
        Close();
        int16_t layer = static_cast<int16_t>(rounded == 50 ? 49 : rounded < -1000 ? -1 : rounded);
        if (layer > static_cast<int16_t>(LayerFiles.HighestLayer)) {
            EnsureLayerCount(static_cast<int16_t>(layer + 1));
            if (!warned_) {
                warned_ = true;
                ShowInfo(GetText(1513, -39) + "\r\n" + GetText(1514, -39).view());
            }
        }
        Open(layer);
    }
    std::unique_ptr<TRecordWriter> writer_;
    const TVectorRecord* held_ = nullptr;
    size_t heldCount_ = 0;
    TInsideLines lines_;
    int16_t layer_ = 0;
    bool merge_ = false, warned_ = false;
};
} // namespace

bool DrawingKeepsOp(uint8_t op) {
    switch (op) {
    case 0:
    case 1:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 17:
    case 18:
    case 20:
    case 21:
    case 24:
    case 27:
    case 131:
    case 132:
        return true;
    default:
        return op >= 150 && op <= 158;
    }
}

bool ToolRecordDefined(const TToolRecord& tool) {
    const auto* b = reinterpret_cast<const uint8_t*>(&tool);
    float f[4];
    std::memcpy(&f[0], b + 42, 4);
    std::memcpy(&f[1], b + 50, 4);
    std::memcpy(&f[2], b + 54, 4);
    std::memcpy(&f[3], b + 58, 4);
    return b[1] != 0 || f[0] != 0 || f[1] != 0 || f[2] != 0 || f[3] != 0 || tool.WSt != 0;
}

// ---- Writing ----------------------------------------------------------------------------------

namespace {
// The drawing as a file of the mode holds it, through the writer, with the header h (which the
// writer completes); the progress bar runs when asked.
bool PutDrawing(TDrawingWriter& w, TTextHeader& h, std::string_view source, uint8_t mode,
                bool progress) {
    bool ok = w.Ok();
    {
        CopyWorkAreaToHeader(h);
        h.Version = kDrawingFileVersion;
        if (ok) {
            w.Put(&h, kTextHeaderSize);
            // Text lines.
            int32_t lines = 0;
            if (mode >= 3 && h.LineCount > 0) {
                const std::string parts = TextLinePartsOfStore(lines);
                w.Put(parts.data(), parts.size());
            }
            h.LineCount = static_cast<int16_t>(lines);
            // A: the layers or the given vector file.
            h.SectionA = w.Pos();
            if (mode == 1 || mode == 2) {
                std::string bytes;
                if (!source.empty() && FileSizeBytes(source) >= 2) {
                    ok = LoadBytes(source, bytes) && ok;
                    if (progress) StartProgress(static_cast<int32_t>(bytes.size()));
                    w.Put(bytes.data(), bytes.size());
                    if (progress) UpdateProgress(static_cast<int32_t>(bytes.size()));
                }
            } else if (mode == 255) {
                int32_t total = 0;
                for (int n = 0; n <= LayerFiles.HighestLayer; ++n) total += LayerFileRecords(n);
                if (progress && total > 1) StartProgress(total);
                int32_t done = 0;
                std::vector<TVectorRecord> chunk(5000), kept;
                kept.reserve(5000);
                for (int n = 0; n <= LayerFiles.HighestLayer && w.Ok(); ++n) {
                    if (LayerFileRecords(n) == 0) continue;
                    const TVectorRecord marker{OpLayer, static_cast<float>(n), 0.0f, 0.0f};
                    w.Put(&marker, sizeof marker);
                    TRecordReader rd(LayerFileName(n).view());
                    ok = rd.Ok() && ok;
                    for (size_t got; w.Ok() && (got = rd.Next(chunk.data(), chunk.size())) > 0;) {
                        kept.clear();
                        for (size_t i = 0; i < got; ++i) {
                            const TVectorRecord& r = chunk[i];
                            if (!DrawingKeepsOp(r.Op)) continue;
                            if (r.Op == OpMove && r.Z <= -1000.0f) CollectFeatureId(r.Z);
                            kept.push_back(r);
                        }
                        w.Put(kept.data(), kept.size() * sizeof(TVectorRecord));
                        done += static_cast<int32_t>(got);
                        if (progress && total > 1) UpdateProgress(done);
                    }
                }
            }
            // B to F.
            h.SectionB = w.Pos();
            if (mode >= 2) {
                std::vector<uint8_t> g1(kGuideLineGroupSize);
                ReadParamGroup(1, g1.data(), static_cast<uint16_t>(g1.size()));
                w.Put(g1.data(), g1.size());
            }
            h.SectionC = w.Pos();
            if (mode >= 2) {
                const auto tools = std::make_unique<TToolTable>(ReadGroup<TToolTable>());
                const size_t n =
                    std::min<size_t>(LayerFiles.HighestLayer + 1, std::size(tools->Tools));
                w.Put(tools->Tools, n * sizeof(TToolRecord));
            }
            h.SectionD = w.Pos();
            if (mode >= 2) {
                std::string frame;
                const Str255 frameName = WorkFile(kFrameFile);
                if (FileSizeBytes(frameName.view()) < 40 || !LoadBytes(frameName.view(), frame)) {
                    h.FrameFlag = 0;
                } else {
                    frame.resize(frame.size() / 13 * 13);
                    w.Put(frame.data(), frame.size());
                }
            }
            h.SectionE = w.Pos();
            if (mode >= 2) {
                const std::string sections = FeatureSectionsText();
                w.Put(sections.data(), sections.size());
            }
            h.SectionF = w.Pos();
            if (mode >= 2) {
                const auto g80 = ReadGroup<TLayerCorrectionTable>();
                w.Put(&g80, sizeof g80);
            }
            h.SectionEnd = w.Pos();
            const int32_t e = h.SectionE;
            for (size_t i = 0; i < 15; ++i)
                std::memcpy(reinterpret_cast<char*>(h.Reserved) + 4 * i, &e, 4);
            w.PutAt0(&h, kTextHeaderSize);
        }
    }
    return ok;
}
} // namespace

bool WriteDrawingFile(std::string_view source, std::string_view target, uint8_t mode) {
    // What a save cut short by a kill left in this folder goes with the next save there.
    const size_t slash = target.find_last_of("\\/");
    RemoveDrawingSaveLeftovers(target.substr(0, slash == std::string_view::npos ? 0 : slash + 1));
    BeginFeatureIdTable();
    bool ok = true;
    {
        TDrawingWriter w(target);
        ok = PutDrawing(w, TextStore.DrawingHeader, source, mode, true);
        ok = w.Close() && ok;
    }
    EndFeatureIdTable();
    ClearProgressBar();
    if (!ok) {
        ShowInfo(GetText(kWriteErrorMessage, -39) + "\r\n" + GetText(kSaveKeptMessage, -39).view());
    }
    return ok;
}

bool DrawingMatchesFile(std::string_view name) {
    std::string saved;
    if (!FileExistsChecked(name) || !LoadBytes(name, saved)) return false;
    BeginFeatureIdTable();
    // A copy of the header: comparing changes nothing of the drawing in work.
    TTextHeader h = TextStore.DrawingHeader;
    TDrawingWriter w("");
    const bool ok = PutDrawing(w, h, "", 255, false);
    EndFeatureIdTable();
    return ok && w.Image() == saved;
}

void RemoveDrawingSaveLeftovers(std::string_view folder) {
    RemoveWholeFileLeftovers(folder, "*.SLD");
}

// ---- Reading ----------------------------------------------------------------------------------

namespace {
// The largest drawing file read: some times the largest drawing ever met (tens of megabytes).
constexpr int64_t kMaxDrawingFileBytes = int64_t{256} << 20;
} // namespace

TDrawingRefusal ReadDrawingImage(std::string_view name, TDrawingImage& img) {
    img = TDrawingImage{};
    if (!FileExistsChecked(name)) return DrawingUnreadableFile;
    // The header is read and checked against the file's size first: a file that it does not
    // describe (a huge file of zeros offered as a drawing) is refused before the rest is read.
    const int64_t size = FileSizeBytes(name);
    if (size < kTextHeaderSize) return DrawingTooShort;
    TTextHeader& h = img.Header;
    if (!ReadFileStart(name, &h, kTextHeaderSize)) return DrawingUnreadableFile;
    ValidateTextHeaderNumber(h);
    ClearInvalidNote(h);
    const uint8_t v = h.Version;
    img.StoredVersion = v;
    const int32_t len = static_cast<int32_t>(size);
    if (v == 4) {
        h.SectionD = len;
        h.SectionE = len;
        h.SpaceFactor = 1.0f;
        h.GuideDistance = 3.0f;
    } else if (v >= 5 && v <= 7) {
        h.GuideDistance = 3.0f;
    } else if (v < 4 || v > 10) {
        h.SectionB = h.SectionC = h.SectionD = h.SectionE = len;
        h.SpaceFactor = 1.0f;
        h.Version = 3;
    }
    if (v < 9)
        for (auto& line : h.Note) DosToAnsiString(line);
    if (v < 5) h.FrameFlag = 0;
    if (v < 7) h.GuideFlags = 7;
    const int32_t storedA = h.SectionA;
    h.SectionA = std::min(storedA, len);
    img.HasLayerCorrection = v >= 8 && v <= 10;
    img.LineCount = h.LineCount;
    img.A = h.SectionA, img.B = h.SectionB, img.C = h.SectionC, img.D = h.SectionD,
    img.E = h.SectionE;
    img.F = h.SectionF, img.End = h.SectionEnd;

    if (img.LineCount < 0 || kTextHeaderSize + int64_t(img.LineCount) * 160 > img.A)
        return DrawingBadTextLines;
    if (!(img.A <= img.B && img.B <= img.C && img.C <= img.D && img.D <= img.E && img.E <= len))
        return DrawingBadSections;
    if (img.HasLayerCorrection && !(img.E <= img.F && img.F <= img.End && img.End <= len))
        return DrawingBadSections;
    // A file of a version that is not readable gives its records up to the end of the file.
    const bool readable = v >= 4 && v <= 10;
    if (readable && ((img.B - img.A) % 13 != 0 || (img.E - img.D) % 13 != 0))
        return DrawingBadRecords;
    // The header of a later version says where the file ends: one that goes on beyond is not
    // the file it describes. Older files hold records up to their end, up to the largest size
    // a drawing can reach.
    const int64_t end = img.HasLayerCorrection ? img.End : v >= 5 && v <= 7 ? img.E : size;
    if (size > end || size > kMaxDrawingFileBytes) return DrawingBadSections;
    if (!LoadBytesUpTo(name, img.Bytes, size) || static_cast<int64_t>(img.Bytes.size()) != size)
        return DrawingUnreadableFile;
    return DrawingReadable;
}

uint16_t DrawingRefusalMessage(TDrawingRefusal why) {
    return why == DrawingReadable ? 0 : 4450 + why;
}

bool LoadDrawing(std::string_view name, uint8_t flags) {
    const bool merge = flags & 1;
    TDrawingImage img;
    const TDrawingRefusal why = ReadDrawingImage(name, img);
    if (why != DrawingReadable) {
        ShowInfo(GetText(kNotLoadedMessage, -39) + "\r\n" +
                 GetText(static_cast<int16_t>(DrawingRefusalMessage(why)), -39).view());
        return false;
    }
    if (img.StoredVersion >= 11 && img.StoredVersion <= 20)
        ShowInfo(GetText(1625, -39) + "\r\n" + GetText(1626, -39).view());
    HideMouseCursor();

    // The text lines, their fonts checked, before anything changes: a cancel leaves all as it was.
    std::vector<TTextLine> lines;
    for (int32_t i = 0; i < img.LineCount; ++i) {
        TTextLine line;
        std::memcpy(static_cast<void*>(&line), img.Bytes.data() + kTextHeaderSize + size_t(i) * 160,
                    160);
        ClearTextLineExtra(line.Frame);
        lines.push_back(line);
    }
    // A single invalid line is the empty default line that older files carry: it is dropped.
    // Every line kept is brought into range as the store's own check does (a font name or text
    // longer than its field would be read past its end); a line left without text goes.
    if (lines.size() == 1 && TextLineInvalid(lines[0])) lines.clear();
    for (auto& line : lines) RepairTextLine(line);
    std::erase_if(lines, [](TTextLine& line) { return !LineTextPresent(line.Text); });
    TFontCheck fonts;
    fonts.Load();
    bool cancelled = false;
    for (auto& line : lines)
        if (!fonts.Check(line)) {
            cancelled = true;
            break;
        }
    if (fonts.Shown) RestoreCommandBar();
    if (cancelled) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return false;
    }

    BeginFeatureIdTable();
    if (!merge) {
        ResetTextLines();
        ResetDrawingData(0xFFFF);
    }

    // Text lines into "HS01.TMP".
    const Str255 store = TextLineFileName();
    std::string hs;
    TTextHeader header = img.Header;
    if (merge) {
        LoadBytes(store.view(), hs);
        if (hs.size() >= static_cast<size_t>(kTextHeaderSize))
            std::memcpy(&header, hs.data(), kTextHeaderSize);
        else
            header = TextStore.DrawingHeader;
        const int32_t count = std::clamp<int32_t>(header.LineCount, 0, kMaxTextLines);
        hs.resize(std::min(hs.size(), kTextHeaderSize + size_t(count) * kTextLineSize));
        header.LineCount = static_cast<int16_t>(
            (std::max<size_t>(hs.size(), kTextHeaderSize) - kTextHeaderSize) / kTextLineSize);
    } else {
        header.LineCount = 0;
    }
    hs.resize(std::max<size_t>(hs.size(), kTextHeaderSize));
    for (const auto& line : lines) {
        if (header.LineCount >= kMaxTextLines) break;
        hs.append(reinterpret_cast<const char*>(&line), kTextLineSize);
        ++header.LineCount;
    }
    std::memcpy(hs.data(), &header, kTextHeaderSize);
    SaveBytes(store.view(), hs.data(), hs.size());
    TextStore.DrawingHeader = header;
    if (!merge) {
        CopyHeaderToWorkArea(header);
        SaveViewSettings();
    }

    // E: the feature sections (only versions 8 to 10 have them).
    ReadFeatureSections(img.HasLayerCorrection ? img.Range(img.E, img.F) : std::string_view(),
                        merge);

    // A: the layers.
    {
        TLayerSink sink(merge ? LayerFiles.ActiveLayer : int16_t(0), merge);
        const std::string_view a = img.Range(img.A, img.B);
        // The records are taken where the file's bytes lie (a record is 13 bytes without
        // alignment), in blocks of 5000 with an Esc between two.
        const auto* records = reinterpret_cast<const TVectorRecord*>(a.data());
        constexpr size_t kBlock = 5000;
        for (size_t at = 0, count = a.size() / sizeof(TVectorRecord); at < count;) {
            const size_t n = std::min(kBlock, count - at);
            sink.Records(records + at, n);
            at += n;
            sink.FlushLines(); // the Esc question may open a box over the view
            if (n == kBlock && CheckEscCancel()) break;
        }
    }

    if (!merge) {
        // B: the guide lines.
        if (img.B + kGuideLineGroupSize <= static_cast<int32_t>(img.Bytes.size())) {
            const std::string_view b = img.Range(img.B, img.B + kGuideLineGroupSize);
            WriteParamGroup(1, b.data(), kGuideLineGroupSize);
        }
        // C: the layers' tools.
        const auto tools = std::make_unique<TToolTable>(ReadGroup<TToolTable>());
        const bool takeAll = ReadGroup<TGeneralSettings>().LayerToolsWithDrawings == 1;
        int32_t read = 0;
        for (int32_t i = 0; i < 51 && img.C + (i + 1) * kToolRecordSize <= img.D; ++i) {
            TToolRecord tool;
            std::memcpy(&tool, img.Bytes.data() + img.C + size_t(i) * kToolRecordSize,
                        kToolRecordSize);
            ++read;
            if (!takeAll && !ToolRecordDefined(tool)) continue;
            tool.Far = LayerColour(static_cast<int16_t>(i));
            UpgradeToolRecord(tool);
            if (size_t(i) < std::size(tools->Tools)) tools->Tools[i] = tool;
        }
        if (read > 0) WriteGroup(*tools);
        // D: the frame.
        if (img.E - img.D < 4) {
            View.WorkArea.lowerLeft.op = 0;
            TextStore.DrawingHeader.FrameFlag = 0;
            WriteTextHeader(TextStore.DrawingHeader, 0);
            Params.WorkArea = View.WorkArea;
            SaveViewSettings();
        } else {
            const std::string_view d = img.Range(img.D, img.E);
            SaveBytes(WorkFile(kFrameFile).view(), d.data(), d.size());
        }
        // F: the per-layer compensation settings; the factory values where the file has none.
        ResetLayerCorrectionSettings();
        if (img.HasLayerCorrection && img.End - img.F >= 4) {
            auto g80 = ReadGroup<TLayerCorrectionTable>();
            const std::string_view f =
                img.Range(img.F, std::min(img.End, img.F + kLayerCorrectionGroupSize));
            std::memcpy(static_cast<void*>(&g80), f.data(), std::min(f.size(), sizeof g80));
            WriteGroup(g80);
        }
    }
    EndFeatureIdTable();
    RefreshAllLayerCounts();
    return true;
}

} // namespace vumo
