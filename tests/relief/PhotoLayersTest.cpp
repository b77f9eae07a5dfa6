// Photo layers: the hatch spacing and angle of each layer, the layers of a grey ramp picture over
// the grey bands they cover, the hatch of each band at its layer's spacing, the whole run into a
// path file with the picture's relief left as it was, and the command's and the size popup's
// dialogs with their errors.
#include "relief/core/PhotoLayers.h"

#include "kernel/ToolBlocks.h"
#include "relief/core/PictureRelief.h"
#include "relief/workspace/PhotoLayersCommand.h"
#include "state/WorkFiles.h"
#include "tests/relief/GreyBmp.h"
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"
#include "tests/support/TestProgress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int kBands = 8, kBandColumns = 8, kRampRows = 12;
constexpr float kPitch = 0.5f;

// Eight bands from black to light grey, left to right.
int RampGrey(int column) {
    return 32 * (column / kBandColumns);
}
int FlatGrey(int) {
    return 100;
}

std::vector<TVectorRecord> RecordsOf(const std::string& bytes) {
    std::vector<TVectorRecord> v(bytes.size() / sizeof(TVectorRecord));
    if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * sizeof(TVectorRecord));
    return v;
}

struct TBox {
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    void Add(double x, double y) {
        xmin = std::min(xmin, x), xmax = std::max(xmax, x);
        ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
};

class PhotoLayers : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        params_.LayerCount = 4;
        params_.SpacingA = 0;
        params_.SpacingB = 20;
        params_.HatchAngle = 0;
        params_.SecondDistance = 0;
        params_.Directions = 1;
        params_.ConnectLines = 'N';
        params_.EngraveContours = 'N';
        InitToolRecord(params_.Tool, 0);
        params_.Tool.FrS = 0.05f;
    }
    // The picture made the working relief as the picture import makes it.
    void LoadPicture(int (*grey)(int)) {
        WriteFile("ramp.bmp", GreyBmp(kBands * kBandColumns, kRampRows,
                                      [grey](int c, int) { return grey(c); }));
        ASSERT_TRUE(ImportPictureToRelief(Str255(Path("ramp.bmp").string()),
                                          Path(kWorkReliefFile).string()));
        relief_ = ReadFile(kWorkReliefFile);
        header_ = ReadRelief(relief_).Header;
        ASSERT_FLOAT_EQ(header_.PitchX, kPitch);
    }
    TPhotoLayerFiles Files() const {
        TPhotoLayerFiles f;
        const auto at = [this](std::string_view n) { return Path(std::string(n)).string(); };
        f.Relief = at(kWorkReliefFile);
        f.Backup = at(kWorkReliefBackupFile);
        f.Bitmap = at(kScanBitmapFile);
        f.BitmapWork = at(kScanWorkBitmapFile);
        f.Swap = at(kScanWorkBitmapFile);
        f.Trace = at(kVekAR2);
        f.Points = at(kVekH2R0);
        f.Lines = at(kVekH2R1);
        f.BandLines = at(kHatchBandLinesFile);
        f.Output = at(ToolLayerFileName(0));
        f.LayerFile = [this](int d) { return Path(PhotoLayerContourFileName(d)).string(); };
        return f;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
    // X of the right edge of the darkest n bands' outline: the last column's point, half a pitch
    // to the pixel's edge and one pixel more for the growing.
    double RightEdge(int bands) const {
        return header_.OriginX + (bands * kBandColumns - 1) * kPitch + 1.5 * kPitch;
    }
    TPhotoLayerParams params_{};
    std::string relief_;
    TReliefHeader header_{};
    TPhotoLayerPreview preview_;
};

TEST_F(PhotoLayers, EachLayerHasItsSpacingAndAngle) {
    // One layer: 25 / (A + 25) x tip width x (B / 20 + 2).
    params_.LayerCount = 1;
    EXPECT_NEAR(PhotoLayerSpacing(params_, 1), 0.05 * 3, 1e-6);
    params_.SpacingA = 25, params_.SpacingB = -20;
    EXPECT_NEAR(PhotoLayerSpacing(params_, 1), 0.5 * 0.05 * 1, 1e-6);
    // Denser from layer to layer: layer d at 1 / d of the first layer's spacing, which is L times
    // that of a single layer.
    params_.LayerCount = 4;
    for (int d = 1; d <= 4; ++d)
        EXPECT_NEAR(PhotoLayerSpacing(params_, d), 4 * 0.5 * 0.05 / d, 1e-6) << d;
    const struct {
        int16_t angle;
        float want[4];
    } angles[] = {{-2, {135, 90, 45, 0}}, {-1, {45, 90, 135, 0}}, {30, {30, 30, 30, 30}}};
    for (const auto& c : angles) {
        params_.HatchAngle = c.angle;
        for (int d = 1; d <= 4; ++d)
            EXPECT_FLOAT_EQ(PhotoLayerAngle(params_, d), c.want[d - 1]) << c.angle << " " << d;
    }
}

TEST_F(PhotoLayers, TheLayersOfAGreyRampCoverItsDarkerBands) {
    LoadPicture(RampGrey);
    // Levels in the middle of four equal bands of the grey range 0 .. 224: layer d holds the
    // greys up to 196, 140, 84 and 28, the darkest 7, 5, 3 and 1 bands of 32 grey steps each.
    TNoProgress none;
    const TPhotoLayersResult r = SlicePhotoLayers(params_, Files(), none, preview_);
    ASSERT_EQ(r.Error, ErrorCode::None);
    EXPECT_EQ(r.Levels, 4);
    EXPECT_EQ(r.LayerFiles, 4);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief_) << "the relief comes back as it was";
    const double top = header_.OriginY + (kRampRows - 1) * kPitch;
    for (int d = 1; d <= 4; ++d) {
        SCOPED_TRACE(d);
        const auto recs = RecordsOf(ReadFile(PhotoLayerContourFileName(d)));
        ASSERT_GE(recs.size(), 4u);
        TBox box;
        int moves = 0;
        for (const auto& rec : recs) {
            box.Add(rec.X, rec.Y);
            moves += rec.Op == OpMove;
        }
        EXPECT_EQ(moves, 1) << "one outline around the bands";
        EXPECT_FLOAT_EQ(+recs.front().X, +recs.back().X);
        EXPECT_FLOAT_EQ(+recs.front().Y, +recs.back().Y);
        // At the picture's edges the outline runs along the edge pixels' outer sides; inside
        // the picture it is grown by a pixel.
        EXPECT_NEAR(box.xmin, header_.OriginX - 0.5 * kPitch, 1e-3);
        EXPECT_NEAR(box.xmax, RightEdge(9 - 2 * d), 1e-3);
        EXPECT_NEAR(box.ymin, header_.OriginY - 0.5 * kPitch, 1e-3);
        EXPECT_NEAR(box.ymax, top + 0.5 * kPitch, 1e-3);
    }
}

TEST_F(PhotoLayers, EachBandIsHatchedAtItsLayersSpacing) {
    LoadPicture(RampGrey);
    TNoProgress none;
    ASSERT_EQ(SlicePhotoLayers(params_, Files(), none, preview_).Error, ErrorCode::None);
    WriteFile(ToolLayerFileName(0), "");
    ASSERT_EQ(HatchPhotoLayers(params_, header_, Files(), none, preview_), ErrorCode::None);
    // Lines along X; a band's lines run from the next layer's right edge to its own.
    const auto recs = RecordsOf(ReadFile(ToolLayerFileName(0)));
    ASSERT_GT(recs.size(), 10u);
    std::map<int, std::set<float>> rows; // layer -> Y of its lines
    for (size_t i = 0; i + 1 < recs.size(); ++i) {
        if (recs[i].Op != OpMove || recs[i + 1].Op != OpLine) continue;
        const TVectorRecord& a = recs[i];
        const TVectorRecord& b = recs[i + 1];
        ASSERT_FLOAT_EQ(+a.Y, +b.Y);
        const double left = std::min(+a.X, +b.X), right = std::max(+a.X, +b.X);
        int layer = 0;
        for (int d = 1; d <= 4; ++d)
            if (std::fabs(right - RightEdge(9 - 2 * d)) < 1e-3) layer = d;
        ASSERT_GT(layer, 0) << "a line ends at a layer's edge: " << right;
        const double from =
            layer < 4 ? RightEdge(9 - 2 * (layer + 1)) : header_.OriginX - 0.5 * kPitch;
        EXPECT_NEAR(left, from, 1e-3) << "the band of layer " << layer;
        rows[layer].insert(+a.Y);
    }
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& [d, ys] : rows) {
        SCOPED_TRACE(d);
        ASSERT_GE(ys.size(), 3u);
        // From the top down; the lowest gap may be shorter (a last line near the bottom edge).
        const std::vector<float> v(ys.rbegin(), ys.rend());
        for (size_t i = 1; i + 1 < v.size(); ++i)
            EXPECT_NEAR(v[i - 1] - v[i], PhotoLayerSpacing(params_, d), 1e-3);
        EXPECT_NEAR((v[0] - v[1]) * d, 4 * 0.05 * 3, 1e-3) << "the first layer's spacing / d";
    }
}

TEST_F(PhotoLayers, TheWholeRunLeavesThePathFileAndTheReliefAsItWas) {
    LoadPicture(RampGrey);
    params_.Directions = 2;
    params_.HatchAngle = 45;
    params_.EngraveContours = 'J';
    TCancelAt counting;
    const TPhotoLayersResult r = MakePhotoLayers(params_, Files(), counting, preview_);
    ASSERT_EQ(r.Error, ErrorCode::None);
    ASSERT_TRUE(r.PathWritten);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief_);
    EXPECT_TRUE(HasNcBlockHeader(Path(ToolLayerFileName(0)).string()));
    const auto recs = RecordsOf(ReadFile(ToolLayerFileName(0)));
    ASSERT_GT(recs.size(), 13u);
    EXPECT_EQ(recs.back().Op, 9) << "the block's end behind the hatch";
    const double xmax = header_.OriginX + (header_.Columns - 1) * kPitch;
    const double ymax = header_.OriginY + (header_.Rows - 1) * kPitch;
    for (size_t i = kToolBlockHead; i + 1 < recs.size(); ++i) {
        ASSERT_GE(+recs[i].X, header_.OriginX - 1.5 * kPitch - 1e-3);
        ASSERT_LE(+recs[i].X, xmax + 1.5 * kPitch + 1e-3);
        ASSERT_GE(+recs[i].Y, header_.OriginY - 1.5 * kPitch - 1e-3);
        ASSERT_LE(+recs[i].Y, ymax + 1.5 * kPitch + 1e-3);
    }
    for (int d = 1; d <= 4; ++d) EXPECT_FALSE(Exists(PhotoLayerContourFileName(d)));
    for (const char* gone : {kVekH2R0, kVekH2R1, kWorkReliefBackupFile}) EXPECT_FALSE(Exists(gone));
    EXPECT_EQ(ReadFile(kScanBitmapFile), "");
    EXPECT_EQ(ReadFile(kVekAR2), "");
    EXPECT_EQ(counting.total, 4) << "the bar counts layers";
}

TEST_F(PhotoLayers, AFlatPictureIsHatchedOnceAtTheDensestSpacing) {
    // No range to step through: each of the levels is cut once, all alike, so only the last
    // layer has a band of its own.
    LoadPicture(FlatGrey);
    TNoProgress none;
    const TPhotoLayersResult r = MakePhotoLayers(params_, Files(), none, preview_);
    EXPECT_EQ(r.Error, ErrorCode::None);
    EXPECT_EQ(r.Levels, 4);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief_);
    const auto recs = RecordsOf(ReadFile(ToolLayerFileName(0)));
    std::set<float> ys;
    for (size_t i = kToolBlockHead; i + 1 < recs.size(); ++i)
        if (recs[i].Op == OpMove && recs[i + 1].Op == OpLine) ys.insert(+recs[i].Y);
    ASSERT_GE(ys.size(), 3u);
    const std::vector<float> v(ys.rbegin(), ys.rend());
    for (size_t i = 1; i + 1 < v.size(); ++i)
        EXPECT_NEAR(v[i - 1] - v[i], PhotoLayerSpacing(params_, 4), 1e-3);
}

TEST_F(PhotoLayers, ACancelWhileCuttingWritesNoPathAndKeepsTheRelief) {
    LoadPicture(RampGrey);
    for (int at : {1, 40}) {
        SCOPED_TRACE(at);
        TCancelAt cancel(at);
        const TPhotoLayersResult r = MakePhotoLayers(params_, Files(), cancel, preview_);
        EXPECT_EQ(r.Error, ErrorCode::Cancelled);
        EXPECT_FALSE(r.PathWritten);
        EXPECT_FALSE(Exists(ToolLayerFileName(0)));
        EXPECT_EQ(ReadFile(kWorkReliefFile), relief_);
        for (int d = 1; d <= 4; ++d) EXPECT_FALSE(Exists(PhotoLayerContourFileName(d)));
    }
}

// ---- The command and its dialogs
// ------------------------------------------------------------------

class PhotoLayersDialogs : public PhotoLayers {
  protected:
    void SetUp() override {
        PhotoLayers::SetUp();
        WriteGroup(params_);
        WriteFile(ToolLayerFileName(3), std::string(13 * 2, '\x0B'));
        layer3_ = ReadFile(ToolLayerFileName(3));
    }
    // Nothing changed: the relief, the path layer files and the settings.
    void ExpectUntouched(const std::string& relief) {
        EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
        EXPECT_EQ(ReadFile(ToolLayerFileName(3)), layer3_);
        EXPECT_FALSE(Exists(ToolLayerFileName(0)));
    }
    std::string layer3_;
};

TEST_F(PhotoLayersDialogs, WithoutAWorkingReliefNothingHappens) {
    std::filesystem::remove(Path(kWorkReliefFile));
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message
    EXPECT_FALSE(PhotoLayersCommand());
    Host().ClearScript();
    EXPECT_EQ(Messages.LastBoxText, GetText(3178, -39).str());
    EXPECT_FALSE(Exists(kWorkReliefFile));
    EXPECT_EQ(ReadFile(ToolLayerFileName(3)), layer3_);
}

TEST_F(PhotoLayersDialogs, ACancelledDialogChangesNothing) {
    LoadPicture(RampGrey);
    host::Framebuffer dialog;
    // The settings dialog cancelled.
    Host().ScriptWait(150);
    Host().ScriptCall([&] { dialog = Host().Fb(); });
    Host().ScriptKey(Key(host::VkEscape, 1));
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_FALSE(PhotoLayersCommand());
    Host().ClearScript();
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::Cancelled));
    ExpectUntouched(relief_);
    EXPECT_EQ(ReadGroup<TPhotoLayerParams>().LayerCount, 4);
    // The settings confirmed with two layers, the tool dialog cancelled: the settings are kept,
    // nothing else changes.
    Type({"2"});
    ScriptConfirm();
    Host().ScriptWait(150);
    Host().ScriptKey(Key(host::VkEscape, 1));
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_FALSE(PhotoLayersCommand());
    Host().ClearScript();
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::Cancelled));
    ExpectUntouched(relief_);
    EXPECT_EQ(ReadGroup<TPhotoLayerParams>().LayerCount, 2);
    ASSERT_GT(dialog.width, 0);
    if (!MatchReferencePicture(dialog, "tests/relief/data/PhotoLayersDialog.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(PhotoLayersDialogs, ConfirmedTheLayersReplaceThePathLayers) {
    LoadPicture(RampGrey);
    ScriptConfirm(); // the settings
    ScriptConfirm(); // the tool
    EXPECT_TRUE(PhotoLayersCommand());
    Host().ClearScript();
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::None));
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief_);
    EXPECT_FALSE(Exists(ToolLayerFileName(3))) << "the path layers are emptied first";
    EXPECT_TRUE(HasNcBlockHeader(Path(ToolLayerFileName(0)).string()));
    EXPECT_GT(RecordsOf(ReadFile(ToolLayerFileName(0))).size(), size_t(kToolBlockHead + 1));
}

// ---- The size popup ---------------------------------------------------------------------------

TEST_F(PhotoLayersDialogs, TheSizePopupStartsAtTheReliefAndKeepsItsProportions) {
    // The dome relief: 60 x 30 mm.
    const struct {
        const char* proportional; // typed into the first field
        const char* width;
        float wantWidth, wantHeight;
    } cases[] = {{"", "40", 40, 20}, {"N", "40", 40, 30}, {"", "0.01", 45, 22.5f}};
    host::Framebuffer popup;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Host().ScriptWait(150);
        if (*c.proportional) Host().ScriptText(c.proportional);
        Type({""});
        if (popup.width == 0) Host().ScriptCall([&] { popup = Host().Fb(); });
        Type({c.width});
        // A width out of range is refused: the field stays, and takes the next entry.
        if (c.wantWidth == 45) Type({"45"});
        ScriptConfirm();
        float w = 0, h = 0, z = 0;
        uint8_t end = 0;
        AskWorkReliefSize(w, h, z, end);
        Host().ClearScript();
        EXPECT_EQ(end, 8);
        EXPECT_FLOAT_EQ(z, 1);
        EXPECT_NEAR(w, c.wantWidth, 1e-3);
        EXPECT_NEAR(h, c.wantHeight, 1e-3);
    }
    // Cancelled: the values as they stood, end code 3.
    Type({"", "50"});
    Host().ScriptKey(Key(host::VkEscape, 1));
    float w = 0, h = 0, z = 0;
    uint8_t end = 0;
    AskWorkReliefSize(w, h, z, end);
    Host().ClearScript();
    EXPECT_EQ(end, 3);
    EXPECT_NEAR(w, 50, 1e-3);
    ASSERT_GT(popup.width, 0);
    if (!MatchReferencePicture(popup, "tests/relief/data/PictureSizePopup.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(PhotoLayersDialogs, TheReliefTakesTheEnteredSizeWithItsHeights) {
    const TReliefFileContents before = Work();
    Type({"", "40"});
    ScriptConfirm();
    EXPECT_TRUE(ResizeWorkReliefToPicture());
    Host().ClearScript();
    const TReliefFileContents after = Work();
    EXPECT_EQ(after.Rows, before.Rows);
    EXPECT_NEAR((after.Header.Columns - 1) * after.Header.PitchX, 40, 1e-3);
    EXPECT_NEAR((after.Header.Rows - 1) * after.Header.PitchY, 20, 1e-3);
    EXPECT_FLOAT_EQ(after.Header.ZStep, before.Header.ZStep);
    // Cancelled: the relief stays.
    const std::string sized = ReadFile(kWorkReliefFile);
    Host().ScriptWait(150);
    Host().ScriptKey(Key(host::VkEscape, 1));
    EXPECT_FALSE(ResizeWorkReliefToPicture());
    Host().ClearScript();
    EXPECT_EQ(ReadFile(kWorkReliefFile), sized);
}

TEST_F(PhotoLayersDialogs, NoPictureChosenLeavesTheRelief) {
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkEscape, 1));
    EXPECT_FALSE(ImportPictureWithSize());
    Host().ClearScript();
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
