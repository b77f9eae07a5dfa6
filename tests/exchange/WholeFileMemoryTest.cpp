// Readers that read a whole file, fed a file a hundred times larger than any real one of its kind
// (sparse files in the test's folder): each ends with its error, and the process's peak resident
// memory grows by less than 64 MiB while it does, so no reader takes the file into memory
// before it looks at its size and header.
#include "cam/tools/ToolLibrary.h"
#include "drawing/DrawingFile.h"
#include "exchange/APTImp.h"
#include "exchange/AsciiVectors.h"
#include "exchange/DINIMP.h"
#include "exchange/HPGL.h"
#include "exchange/H_MCR.h"
#include "exchange/Mastercam.h"
#include "exchange/NRLOG.h"
#include "exchange/project/ProjectArchive.h"
#include "fonts/import/Type1Import.h"
#include "machine/HPGLImpVHF.h"
#include "state/TextRecords.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/HImage.h"
#include "vectordata/ReliefPictures.h"
#include "vectordata/TextLineStore.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int64_t kMiB = int64_t{1} << 20, kGiB = int64_t{1} << 30;
constexpr int64_t kGrowthBoundKb = 64 * 1024;

// A line of /proc/self/status in kB.
int64_t StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::strlen(key)));
    return -1;
}

class WholeFileMemory : public DrawingTest {
  protected:
    // A file of size bytes that starts with head and holds zeros after it, without using disk
    // for them.
    std::string Sparse(const std::string& name, const std::string& head, int64_t size) {
        WriteFile(name, head);
        std::filesystem::resize_file(Path(name), static_cast<uintmax_t>(size));
        return Path(name).string();
    }
    // The growth of the peak resident memory while run runs (the peak is reset before).
    static int64_t PeakGrowthKb(const std::function<void()>& run) {
        std::ofstream("/proc/self/clear_refs") << "5";
        const int64_t before = StatusKb("VmRSS:");
        run();
        return StatusKb("VmHWM:") - before;
    }
};

TEST_F(WholeFileMemory, TheMeasureSeesAFileThatIsReadWhole) {
    // The measure itself: reading 128 MiB whole shows as growth.
    const std::string name = Sparse("READ.BIN", "x", 128 * kMiB);
    std::string bytes;
    const int64_t growth = PeakGrowthKb([&] { ASSERT_TRUE(LoadBytes(name, bytes)); });
    EXPECT_GT(growth, 96 * 1024);
}

TEST_F(WholeFileMemory, EachReaderEndsWithItsErrorWithoutReadingTheFileIntoMemory) {
    TTextHeader v10;
    v10.Version = 10;
    v10.SectionA = v10.SectionB = v10.SectionC = v10.SectionD = v10.SectionE = v10.SectionF =
        v10.SectionEnd = kTextHeaderSize;
    TTextHeader v4 = v10;
    v4.Version = 4;
    const auto header = [](const TTextHeader& h) {
        return std::string(reinterpret_cast<const char*>(&h), kTextHeaderSize);
    };
    const auto drawing = [](const std::string& name) {
        TDrawingImage img;
        return ReadDrawingImage(name, img) != DrawingReadable;
    };
    const auto grey = [](auto load) {
        return [load](const std::string& name) {
            int32_t w = 0, h = 0;
            TGreyRows rows;
            load(Str255(name), false, w, rows, h, nullptr, nullptr);
            FreeGreyRows(w, h, rows);
            return w == 0 && h == 0;
        };
    };
    // An import that ends with the box saying that the file cannot be opened.
    const auto cannotOpen = [](std::function<void(const std::string&)> import) {
        return [import](const std::string& name) {
            import(name);
            return TakeBox() == ErrorText(2042);
        };
    };
    std::string bmp(54, '\0');
    bmp[0] = 'B', bmp[1] = 'M';
    struct Case {
        const char* what;
        const char* name;
        std::string head;
        int64_t size; // a hundred times the largest file of the kind met
        std::function<bool(const std::string&)> refused;
        int boxes = 0; // boxes that the refusal shows
    } cases[] = {
        // Drawings reach tens of megabytes; the gigabyte of zeros is the case once found.
        {"drawing of zeros", "ZEROS.SLD", "", kGiB, drawing},
        {"drawing longer than its header says", "LONG.SLD", header(v10), 5 * kGiB, drawing},
        {"old drawing beyond any drawing's size", "OLD.SLD", header(v4), 5 * kGiB, drawing},
        // Pictures reach some tens of megabytes.
        {"BMP", "BIG.BMP", bmp, 5 * kGiB, grey(LoadBmpGreyRaster)},
        {"GIF", "BIG.GIF", "GIF89a", 5 * kGiB, grey(LoadGifGreyRaster)},
        {"JPEG", "BIG.JPG", "\xFF\xD8\xFF", 5 * kGiB, grey(LoadJpegGreyRaster)},
        {"PCX", "BIG.PCX", "\x0A\x05\x01\x08", 5 * kGiB,
         [](const std::string& name) { return !ImportPcxToRelief(Str255(name), "BIG.TMR"); }},
        // Plots, programs and vector files that the imports read whole reach tens of megabytes.
        {"import file", "BIG.PLT", "IN;", 5 * kGiB,
         [](const std::string& name) {
             std::string bytes;
             return !LoadImportFile(name, bytes);
         }},
        {"HP-GL import", "BIG.PLT", "IN;", 5 * kGiB,
         [](const std::string& name) {
             ReadHpglFile("BIG.VEK", name);
             return TakeBox() == ErrorText(2042);
         },
         1},
        // The imports of programs, logs and vector lists say that they cannot open the file.
        {"ASCII vector import", "BIG.ASC", "", 5 * kGiB,
         cannotOpen([](const std::string& n) { ImportAsciiVectorFile(n, "BIG.VEK"); }), 1},
        {"APT import", "BIG.APT", "", 5 * kGiB,
         cannotOpen([](const std::string& n) { ImportApt(n, "BIG.VEK"); }), 1},
        {"DIN/ISO import", "BIG.NC", "", 5 * kGiB, cannotOpen([](const std::string& n) {
             ImportDinIsoProgram(n, "BIG.VEK", DinIsoNoDialog);
         }),
         1},
        {"MCR import", "BIG.MCR", "", 5 * kGiB,
         cannotOpen([](const std::string& n) { ImportMcr(n, "BIG.VEK"); }), 1},
        {"NCI import", "BIG.NCI", "", 5 * kGiB,
         cannotOpen([](const std::string& n) { RunNciImport(n, "BIG.VEK", 0); }), 1},
        {"log import", "BIG.LOG", "", 5 * kGiB,
         cannotOpen([](const std::string& n) { ReadLogFile(n, "BIG.VEK"); }), 1},
        {"VHF plot", "BIG.PLT", "IN;", 5 * kGiB, cannotOpen([](const std::string& n) {
             EXPECT_FALSE(ConvertVhfHpgl(n, "BIG.VEK", "BIG2.VEK"));
         }),
         1},
        // Tool library files have one size.
        {"tool table", "BIG.WZB", "", 100 * int64_t(sizeof(TToolLibraryFile)),
         [](const std::string& name) {
             return !ReadToolTableFile(name) &&
                    TakeBox().find(GetText(4470, -39).str()) != std::string::npos;
         },
         1},
        // Project archives reach a hundred megabytes.
        {"project archive", "BIG.VPR", "", 10 * kGiB,
         [](const std::string& name) {
             std::string why;
             return OpenProjectFile(name, why) != 0;
         }},
        // Type 1 font programs reach a hundred kilobytes: the file is read whole and refused.
        {"Type 1 font", "BIG.PFB", "\x80\x01", 10 * kMiB,
         [this](const std::string& name) {
             WriteFile(kType1CodeTable, "65 A\r\n");
             return ReadType1Font(name.substr(0, name.size() - 4), "BIG1.HZE", "BIG2.HZE",
                                  kType1CodeTable) != 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = Sparse(c.name, c.head, c.size);
        if (c.boxes) AnswerBoxes(c.boxes);
        bool refused = false;
        const int64_t growth = PeakGrowthKb([&] { refused = c.refused(name); });
        EXPECT_TRUE(refused);
        EXPECT_LT(growth, kGrowthBoundKb);
        std::filesystem::remove(Path(c.name));
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
