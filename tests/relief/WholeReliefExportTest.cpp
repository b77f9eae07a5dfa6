// Every relief save and export is written whole or not at all: each writer (the relief saved as
// .HRL and packed as .HRP, the STL forms, the DXF meshes, VDA-FS, scanner points, RLF, ISO
// points, TIFF and the pictures), killed before every one of its
// writes and with a disk that fills at every one of its writes, and each cancelled by the user,
// leaves the old file byte for byte (or no file) or the new one complete, never a part, and no
// temporary once the next start has run.
#include "platform/H3SYS_files.h"
#include "platform/host/HostFiles.h"
#include "relief/core/HRLF_EA.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/TiffRelief.h"
#include "relief/core/WorkRelief.h"
#include "relief/exchange/ReliefMesh.h"
#include "relief/exchange/ReliefVdaFs.h"
#include "relief/exchange/ScannerPointFile.h"
#include "state/WorkFiles.h"
#include "tests/support/KillAtStep.h"
#include "tests/support/Session.h"
#include "vectordata/ReliefGrid.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A progress that asks to stop at its n-th question.
class TStopAtQuestion final : public TProgress {
  public:
    explicit TStopAtQuestion(int n) : n_(n) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return ++asked_ >= n_; }

  private:
    int n_, asked_ = 0;
};

class WholeReliefExport : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The syncs still pass the file layer (and its faults); the disk need not wait for them.
        host::SetDiskSync(false);
        SetWholeFileJournal(Path("VumoTmp.LST").string());
        // Ripples at every point, so that the meshes refine to single cells and the mesh files
        // take more than one write of the writer's 1 MiB buffer.
        BuildReliefHeader(grid_.Header, kRows, kColumns, 0, 0, 0.1f, 0.1f, 0.001f, 5, 5, 0,
                          "whole");
        for (int r = 0; r < kRows; ++r) {
            grid_.Rows.emplace_back(size_t(kColumns));
            for (int c = 0; c < kColumns; ++c)
                grid_.Rows.back()[size_t(c)] = int16_t(
                    std::lround(1000 + 400 * std::sin(c * 0.9) * std::cos(r * 1.3) + (c * r) % 7));
        }
        RecomputeGridRange(grid_);
        ASSERT_TRUE(WriteAnyReliefGrid(grid_, Path("SRC.TMR").string(), false));
        ASSERT_TRUE(WriteAnyReliefGrid(grid_, Path(kWorkReliefFile).string(), false));
    }
    void TearDown() override {
        SetWholeFileJournal("");
        host::SetDiskSync(true);
        SessionTest::TearDown();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    static constexpr int kRows = 40, kColumns = 160;

    struct Writer {
        const char* what;
        const char* file;
        // Writes the relief into the given path with the progress; true when it says it wrote.
        std::function<bool(const std::string&, TProgress&)> write;
        bool cancels; // asks the progress whether to stop
    };
    std::vector<Writer> Writers() const {
        const TReliefGrid& g = grid_;
        const std::string src = Path("SRC.TMR").string();
        const auto mesh = [&g](TMeshForm form) {
            return [&g, form](const std::string& out, TProgress& p) {
                return WriteReliefMesh(g, out, 6, p, form, 0.001f) == TMeshError::None;
            };
        };
        const auto save = [](const std::string& out, TProgress& p) {
            return SaveWorkReliefAs(out, p) == THrpError::None;
        };
        return {
            {"relief (.HRL)", "OUT.HRL", save, false},
            {"packed relief (.HRP)", "OUT.HRP", save, true},
            {"STL (CAD)", "OUT.STL", mesh(TMeshForm::StlQuads), true},
            {"STL (connected)", "OUT.STL", mesh(TMeshForm::StlConnected), true},
            {"STL (closed)", "OUT.STL", mesh(TMeshForm::StlClosed), true},
            {"DXF 3DFACE", "OUT.DXF", mesh(TMeshForm::Dxf), true},
            {"DXF of the cells", "OUT.DXF",
             [&g](const std::string& out, TProgress& p) {
                 return WriteReliefDxfGrid(g, out, {"Vumo", "1", "today"}, p) == TMeshError::None;
             },
             true},
            {"VDA-FS", "OUT.VDA",
             [&g](const std::string& out, TProgress& p) {
                 return WriteReliefVdaFs(g, out, 6, p, {}, 0.001f) == TVdaError::None;
             },
             true},
            {"scanner points", "OUT.DAT",
             [&g](const std::string& out, TProgress& p) {
                 return WriteScannerPointFile(g, out, {"01.02.2027", "03:04:05"}, p) ==
                        TScannerError::None;
             },
             true},
            {"RLF", "OUT.RLF",
             [src](const std::string& out, TProgress& p) {
                 bool differ = false;
                 return ExportRlfRelief(src, out, p, differ) == TExchangeError::None;
             },
             true},
            {"ISO points", "OUT.ISO",
             [src](const std::string& out, TProgress& p) {
                 return WriteReliefIsoFile(src, out, {"Vumo", "1", "today"}, p) ==
                        TExchangeError::None;
             },
             true},
            {"TIFF", "OUT.TIF",
             [src](const std::string& out, TProgress&) { return ExportTiffRelief(src, out); },
             false},
            {"PCX", "OUT.PCX",
             [src](const std::string& out, TProgress&) { return ExportReliefAsPcx(src, out); },
             false},
            {"BMP", "OUT.BMP",
             [src](const std::string& out, TProgress&) { return ExportReliefAsBmp(src, out); },
             false},
        };
    }
    TReliefGrid grid_;
};

TEST_F(WholeReliefExport, AKillOrAFullDiskAtAnyWriteLeavesTheOldFileOrTheNewOneWhole) {
    const std::string old = "the previous file of this name\r\n";
    TNoProgress none;
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        const std::string out = Path(w.file).string(), temporary = std::string(w.file) + "~";
        std::filesystem::remove(Path(w.file));
        ASSERT_EQ(RunWithWriteFault(1 << 30, WriteFault::Kill, w.file,
                                    [&] { EXPECT_TRUE(w.write(out, none)); }),
                  FaultResult::NotReached);
        const std::string fresh = ReadFile(w.file);
        ASSERT_GT(fresh.size(), 5000u);
        for (const WriteFault fault : {WriteFault::Kill, WriteFault::DiskFull}) {
            const bool kill = fault == WriteFault::Kill;
            SCOPED_TRACE(kill ? "kill" : "full disk");
            int hits = 0;
            for (int n = 1;; ++n) {
                SCOPED_TRACE(n);
                WriteFile(w.file, old);
                const FaultResult r = RunWithWriteFault(n, fault, w.file, [&] {
                    // A writer that says it wrote has replaced the old file.
                    if (w.write(out, none) && ReadFile(w.file) == old) ::_exit(3);
                });
                ASSERT_NE(r, FaultResult::Crashed) << "a full disk counted as written";
                const std::string now = ReadFile(w.file);
                if (r == FaultResult::NotReached) {
                    EXPECT_EQ(now, fresh);
                    EXPECT_FALSE(Exists(temporary));
                    break;
                }
                ++hits;
                EXPECT_EQ(now, old) << "the old file stays until the new one is whole";
                if (kill) {
                    // The next start removes what the killed write left.
                    EXPECT_TRUE(Exists(temporary));
                    RemoveJournaledWholeFileLeftovers();
                    EXPECT_EQ(ReadFile(w.file), old);
                }
                EXPECT_FALSE(Exists(temporary));
            }
            EXPECT_GE(hits, 1);
        }
    }
}

TEST_F(WholeReliefExport, ACancelLeavesTheOldFileOrNone) {
    const std::string old = "the previous file of this name\r\n";
    for (const Writer& w : Writers()) {
        if (!w.cancels) continue;
        SCOPED_TRACE(w.what);
        // Stopped at the first question, and at a later one (the seam passes of the STL forms,
        // the last rows of the others).
        for (int question : {1, 30}) {
            SCOPED_TRACE(question);
            WriteFile(w.file, old);
            TStopAtQuestion stop(question);
            EXPECT_FALSE(w.write(Path(w.file).string(), stop));
            EXPECT_EQ(ReadFile(w.file), old);
            EXPECT_FALSE(Exists(std::string(w.file) + "~"));
            std::filesystem::remove(Path(w.file));
            TStopAtQuestion again(question);
            EXPECT_FALSE(w.write(Path(w.file).string(), again));
            EXPECT_FALSE(Exists(w.file)) << "no part of a file is left";
            EXPECT_FALSE(Exists(std::string(w.file) + "~"));
        }
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
