// Printing: the path file drawn on a printer page at the printer's resolution and handed to the
// printing service as a one-page PDF. The headless host keeps the page pictures and writes the
// PDF files into the test folder; the pictures are checked where the paths must lie on the page,
// the PDF files by reading them back.
#include "frame/FileDispatcher.h"
#include "tests/vectordata/DrawingFixture.h"

#include "exchange/ExchangeServices.h"
#include "exchange/PdfImport.h"
#include "exchange/printing/PathDrawing.h"
#include "exchange/printing/Printing.h"
#include "exchange/printing/RawPrint.h"
#include "frame/ParamLoad.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/LanguageWords.h"
#include "state/HpglSettings.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <cups/cups.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A pixel drawn on the page: any colour but the paper's, which the page's corner shows (every
// page here leaves its corner empty).
bool Drawn(const host::Framebuffer& f, int x, int y) {
    return (f.At(x, y) & 0xFFFFFF) != (f.At(0, 0) & 0xFFFFFF);
}

// The box of the drawn pixels of a picture (left, top, right, bottom); left > right when none.
struct TBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
TBox DarkBox(const host::Framebuffer& f, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = f.width - 1;
    if (y1 < 0) y1 = f.height - 1;
    TBox b;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (Drawn(f, x, y)) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

class Printing_ : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
        Host().printers = {"Office", "PDF"};
        Host().printFolder = Path("").string();
        Host().printFolder.pop_back(); // no trailing slash
    }
    static void Settings(char fit, char mode, float margin, char frame, char caption,
                         int lineWidth = 1) {
        auto s = ReadGroup<TScreenSettings>();
        s.PrintFitToPage = fit, s.PrintDrawMode = mode, s.PrintMargin = margin;
        s.PrintFrame = frame, s.PrintCaption = caption, s.PrintLineWidth = int16_t(lineWidth);
        s.PrintColours = 'N';
        WriteGroup(s);
    }
    // The page drawn with the stored settings on the kept printer, handed over.
    void PrintPage(const std::string& file) {
        int w = 0, h = 0, dx = 0, dy = 0;
        ASSERT_TRUE(BeginPrinting(w, h, dx, dy));
        DrawPrintPage(file, ReadGroup<TScreenSettings>(), w, h, dx, dy);
        EndPrinting();
    }
    const host::HeadlessBackend::PrintedPage& LastPage() { return Host().printedPages.back(); }
    void Press(uint8_t vk, uint8_t scan) {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(vk, scan));
    }
    // Clicks entry n of the icon menu that is open by then (the printer chooser).
    void ChooseEntry(int n) {
        Host().ScriptWait(30);
        Host().ScriptCall([this, n] {
            const TButtonRect r = IconMenuEntryRect(n);
            x_ = (r.x1 + r.x2) / 2, y_ = (r.y1 + r.y2) / 2;
            Host().Input().MouseMove(x_, y_);
        });
        Host().ScriptWait(20);
        Host().ScriptCall(
            [this] { Host().Input().MouseButtonEvent(host::MouseButton::Left, true, x_, y_); });
        Host().ScriptWait(20);
        Host().ScriptCall(
            [this] { Host().Input().MouseButtonEvent(host::MouseButton::Left, false, x_, y_); });
    }
    bool NotAvailable() const {
        return ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()) !=
               std::string::npos;
    }
    int x_ = 0, y_ = 0;
};

// With a margin of 10 mm on an A4 page at 300 dpi, 118 pixels stay free on each side; at true
// scale the work area's outline is as large as it is in millimetres, centred on the page.
TEST_F(Printing_, TrueScaleIsTrueAndTheMarginStaysFree) {
    Host().printerPage = host::HeadlessBackend::A4Page(300, 5);
    Printing.printer = "PDF";
    Settings('N', 'N', 10, 'N', 'N');
    WriteRecords("PATH.TMP", std::vector{R(11, 0, 0), R(10, 100, 0), R(10, 100, 50), R(10, 0, 50),
                                         R(10, 0, 0)});
    PrintPage("PATH.TMP");
    ASSERT_EQ(Host().printedPages.size(), 1u);
    const host::Framebuffer& page = LastPage().picture;
    ASSERT_EQ(page.width, Host().printerPage.width);
    ASSERT_EQ(page.height, Host().printerPage.height);
    const TBox all = DarkBox(page);
    EXPECT_GE(all.left, 118);
    EXPECT_GE(all.top, 118);
    EXPECT_LE(all.right, page.width - 1 - 118);
    EXPECT_LE(all.bottom, page.height - 1 - 118);
    const double ppm = 300 / 25.4;
    EXPECT_NEAR(all.Width(), 100 * ppm, 1.5);
    EXPECT_NEAR(all.Height(), 50 * ppm, 1.5);
    // Centred on the printable area.
    const double printableW = page.width - 2 * 118, printableH = page.height - 2 * 118;
    EXPECT_NEAR(all.left - 118, (printableW - 100 * ppm) / 2, 2);
    EXPECT_NEAR(all.top - 118, (printableH - 50 * ppm) / 2, 2);
}

// Fitted: the work area and 1 % of room around it fill the printable area along its tighter
// side (less the view's margin); the frame is drawn where the work area lies.
TEST_F(Printing_, FittedTheWorkAreaFillsThePage) {
    Printing.printer = "Office";
    Settings('J', 'N', 0, 'J', 'N');
    WriteRecords("PATH.TMP", std::vector{R(11, 25, 10), R(10, 75, 40)});
    PrintPage("PATH.TMP");
    const host::Framebuffer& page = LastPage().picture;
    const double wp = page.width, hp = page.height;
    const double m = std::max(102.0 * hp / wp, 51.0);
    const double scale = (hp - View.ViewMargin) / m;
    const TBox frame = DarkBox(page);
    EXPECT_NEAR(frame.left, 1 * scale, 1.5);
    EXPECT_NEAR(frame.Width(), 100 * scale, 2);
    EXPECT_NEAR(frame.Height(), 50 * scale, 2);
    EXPECT_NEAR(frame.bottom, hp - 0.5 * scale, 1.5);
    // The diagonal runs from (25, 10) to (75, 40) of the work area.
    const int x = static_cast<int>(frame.left + 50 * scale);
    const TBox column = DarkBox(page, x, frame.top + 3, x, frame.bottom - 3);
    EXPECT_NEAR(column.top, frame.bottom - 25 * scale, 2);
}

// The caption stands at the lower left of the printable area; without it the corner is empty.
TEST_F(Printing_, TheCaptionOnlyWhenAsked) {
    Printing.printer = "Office";
    WriteRecords("PATH.TMP", std::vector{R(11, 40, 20), R(10, 60, 30)});
    for (const char caption : {'J', 'N'}) {
        Settings('J', 'N', 5, 'N', caption);
        PrintPage("PATH.TMP");
        const host::Framebuffer& page = LastPage().picture;
        const int m = static_cast<int>(std::lround(5 * 150 / 25.4));
        const int bottom = page.height - m;
        const TBox text = DarkBox(page, m + 40, bottom - 200, m + 400, bottom - 40);
        EXPECT_EQ(text.right >= text.left, caption == 'J') << caption;
    }
}

// The PDF handed over holds the paper as its media box and the page picture, byte for byte, as
// an image placed over the printable area.
TEST_F(Printing_, ThePdfHoldsThePictureOnThePaper) {
    host::PrinterPage page = host::HeadlessBackend::A4Page(72, 10);
    host::Framebuffer picture;
    picture.Resize(page.width, page.height, 0xFFFFFF);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.Row(y)[x] = uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | 0x5A;
    const std::vector<uint8_t> pdf = host::PagePdf(page, picture);
    const std::string bytes(pdf.begin(), pdf.end());
    TPdfPageImport read;
    ReadPdfPage(bytes, 1, read);
    EXPECT_EQ(read.Result, PdfDone) << read.Problem;
    EXPECT_EQ(read.PageCount, 1);
    EXPECT_NEAR(read.BoxX2 - read.BoxX1, 210, 0.5);
    EXPECT_NEAR(read.BoxY2 - read.BoxY1, 297, 0.5);
    // The image's placement: its size and lower-left corner in points.
    const size_t cm = bytes.find(" cm /Im0 Do");
    ASSERT_NE(cm, std::string::npos);
    std::istringstream m(bytes.substr(bytes.rfind("q ", cm) + 2, cm - bytes.rfind("q ", cm) - 2));
    double a, b, c, d, e, f;
    m >> a >> b >> c >> d >> e >> f;
    EXPECT_NEAR(a, page.width, 0.01);
    EXPECT_NEAR(d, page.height, 0.01);
    EXPECT_NEAR(e, page.left, 0.01);
    EXPECT_NEAR(f, page.paperHeight - page.top - page.height, 0.01);
    // The image stream inflates to the picture's RGB rows.
    const size_t image = bytes.find("/Subtype /Image");
    ASSERT_NE(image, std::string::npos);
    const size_t start = bytes.find("stream\n", image) + 7;
    const size_t end = bytes.find("\nendstream", start);
    std::vector<uint8_t> rgb(picture.pixels.size() * 3);
    uLongf size = rgb.size();
    ASSERT_EQ(uncompress(rgb.data(), &size, reinterpret_cast<const Bytef*>(bytes.data() + start),
                         end - start),
              Z_OK);
    ASSERT_EQ(size, rgb.size());
    bool same = true;
    for (size_t i = 0; i < picture.pixels.size() && same; ++i)
        same = rgb[3 * i] == (picture.pixels[i] >> 16 & 255) &&
               rgb[3 * i + 1] == (picture.pixels[i] >> 8 & 255) &&
               rgb[3 * i + 2] == (picture.pixels[i] & 255);
    EXPECT_TRUE(same);
}

// The command of the output pipeline's printing: the settings, the printer, the page, the file.
TEST_F(Printing_, PrintingAsksTheSettingsAndThePrinter) {
    Settings('J', 'N', 5, 'J', 'N');
    WriteRecords(kVekAR1, std::vector{R(11, 10, 10), R(10, 90, 40)});
    Press(host::VkF1, 59); // the settings as they stand
    ChooseEntry(2);        // the second printer
    PrintPathFile(kVekAR1);
    EXPECT_TRUE(Host().ScriptDone());
    ASSERT_EQ(Host().printedPages.size(), 1u);
    EXPECT_EQ(LastPage().printer, "PDF");
    EXPECT_EQ(Printing.printer, "PDF") << "the choice is kept";
    ASSERT_FALSE(LastPage().file.empty());
    EXPECT_TRUE(std::filesystem::exists(LastPage().file));
    EXPECT_GT(DarkBox(LastPage().picture).right, 0);
    EXPECT_EQ(GlobalDC.target, &Host().Fb()) << "the window has its context back";

    // Cancelled settings or printer choice: nothing printed.
    Press(host::VkEscape, 1);
    PrintPathFile(kVekAR1);
    Press(host::VkF1, 59);
    Press(host::VkEscape, 1);
    PrintPathFile(kVekAR1);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Host().printedPages.size(), 1u);
    // A path file of one record prints nothing and asks nothing.
    WriteRecords(kVekAR1, std::vector{R(11, 10, 10)});
    PrintPathFile(kVekAR1);
    EXPECT_EQ(Host().printedPages.size(), 1u);
}

// The settings dialog shows the printer's picture: it is packed with the program and drawn.
TEST_F(Printing_, TheSettingsDialogShowsItsPicture) {
    bool shown = false;
    Host().ScriptWait(30);
    Host().ScriptCall([&shown] {
        TBitmap picture = LoadNamedBitmap(Str255("PRINTER"), 32);
        const host::Framebuffer* p = BitmapSurface(picture);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->width, 32);
        // Somewhere on the screen the 32 x 32 pixels of the picture stand as they are.
        const host::Framebuffer& fb = host::Current().Fb();
        for (int y = 0; y + 32 <= fb.height && !shown; ++y)
            for (int x = 0; x + 32 <= fb.width && !shown; ++x) {
                bool same = true;
                for (int py = 0; py < 32 && same; ++py)
                    for (int px = 0; px < 32 && same; ++px)
                        same = (fb.At(x + px, y + py) & 0xFFFFFF) == (p->At(px, py) & 0xFFFFFF);
                shown = same;
            }
        DeleteBitmap(picture);
    });
    Press(host::VkEscape, 1);
    auto s = ReadGroup<TScreenSettings>();
    EXPECT_FALSE(AskPrintSettings(s));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_TRUE(shown);
    EXPECT_EQ(ReadFile("MENUREC.TXT").find("Bitmap fehlt"), std::string::npos);
}

TEST_F(Printing_, APrinterThatFailsSaysSo) {
    // No printer at all.
    Host().printers.clear();
    WriteRecords(kVekAR1, std::vector{R(11, 10, 10), R(10, 90, 40)});
    Press(host::VkReturn, 28); // the box
    PrintPathFileTrueScale(kVekAR1, false);
    EXPECT_NE(TakeBox().find(GetText(5300, -39).str()), std::string::npos);
    EXPECT_TRUE(Host().printedPages.empty());
    // A printer that refuses the job.
    Host().printers = {"Office"};
    Host().printerAccepts = false;
    Press(host::VkReturn, 28); // the box
    PrintPathFileTrueScale(kVekAR1, true);
    EXPECT_NE(TakeBox().find("Printer error!"), std::string::npos);
    EXPECT_EQ(Host().printedPages.size(), 1u);
    EXPECT_EQ(GlobalDC.target, &Host().Fb()) << "the window has its context back";
    // A page the printer cannot describe.
    Host().printerAccepts = true;
    Host().printerPage.dpiX = 0;
    Press(host::VkReturn, 28); // the box
    PrintPathFileTrueScale(kVekAR1, true);
    EXPECT_EQ(Printing.lastError, PrinterBadCapabilities);
    EXPECT_NE(TakeBox().find("Printer error!"), std::string::npos);
    EXPECT_EQ(Host().printedPages.size(), 1u);
    EXPECT_TRUE(Host().ScriptDone());
}

// Command 3134: true scale from the lower-left corner of the printable area, the automatic run
// on the default printer without asking; colours by layer.
TEST_F(Printing_, TheMillingPrintIsTrueScaleFromTheCorner) {
    Host().printerPage = host::HeadlessBackend::A4Page(100, 5);
    WriteRecords(kVekAR1, std::vector{R(128, 1), R(11, 10, 10), R(10, 60, 10), R(10, 60, 30),
                                      R(10, 10, 30), R(10, 10, 10)});
    Program.CurrentCommand = 3134;
    EXPECT_TRUE(DispatchFileCommand(3134, kVekAR1, true));
    EXPECT_TRUE(Host().ScriptDone()) << "nothing asked";
    ASSERT_EQ(Host().printedPages.size(), 1u);
    EXPECT_EQ(LastPage().printer, "Office");
    const host::Framebuffer& page = LastPage().picture;
    const double ppm = 100 / 25.4;
    const TBox box = DarkBox(page);
    EXPECT_NEAR(box.left, 10 * ppm, 1);
    EXPECT_NEAR(box.right, 60 * ppm, 1);
    EXPECT_NEAR(box.bottom, page.height - 10 * ppm, 1);
    EXPECT_NEAR(box.top, page.height - 30 * ppm, 1);
    const uint32_t layer1 = SwapRedBlue(ColourCodeToRgb(LayerColour(1))) & 0xFFFFFF;
    EXPECT_EQ(page.At(static_cast<int>(std::lround(35 * ppm)),
                      static_cast<int>(std::lround(page.height - 10 * ppm))) &
                  0xFFFFFF,
              layer1);
    // Not automatic: the printer is asked; Esc prints nothing.
    Press(host::VkEscape, 1);
    EXPECT_TRUE(DispatchFileCommand(3134, kVekAR1, false));
    EXPECT_EQ(Host().printedPages.size(), 1u);
    EXPECT_FALSE(NotAvailable());
}

// The arcs of a plain-mode path file reach the page: a circle of radius 10 around (40, 25) and
// the upper half circle of radius 10 around (80, 25), in every drawing mode and in the milling
// print; the PDF handed over shows them where the page has them (read by poppler).
TEST_F(Printing_, ArcsOfThePathFileReachThePage) {
    Host().printerPage = host::HeadlessBackend::A4Page(100, 5);
    Printing.printer = "PDF";
    WriteRecords("PATH.TMP", std::vector{R(11, 50, 25), R(13, 10, 0, float(2 * M_PI)),
                                         R(11, 90, 25), R(13, 10, 0, float(M_PI))});
    // Dark within two pixels of a point.
    const auto darkNear = [](const host::Framebuffer& f, double x, double y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = static_cast<int>(std::lround(x)) + dx;
                const int py = static_cast<int>(std::lround(y)) + dy;
                if (px >= 0 && py >= 0 && px < f.width && py < f.height && Drawn(f, px, py))
                    return true;
            }
        return false;
    };
    // Checks the shapes on a picture whose work area (0, 0)-(100, 50) lies in the box.
    const auto expectArcs = [&](const host::Framebuffer& f, const TBox& area, bool filled) {
        const double sx = area.Width() / 100.0, sy = area.Height() / 50.0;
        const auto x = [&](double mm) { return area.left + mm * sx; };
        const auto y = [&](double mm) { return area.bottom - mm * sy; };
        for (int k = 0; k < 12; ++k) {
            const double a = k * M_PI / 6;
            EXPECT_TRUE(darkNear(f, x(40 + 10 * std::cos(a)), y(25 + 10 * std::sin(a)))) << k;
        }
        for (int k = 1; k < 6; ++k) {
            const double a = k * M_PI / 6;
            EXPECT_TRUE(darkNear(f, x(80 + 10 * std::cos(a)), y(25 + 10 * std::sin(a)))) << k;
        }
        EXPECT_FALSE(darkNear(f, x(80), y(15))) << "only the upper half";
        if (!filled) {
            EXPECT_FALSE(darkNear(f, x(40), y(25)));
        }
    };
    for (const char mode : {'N', 'J', 'B'}) {
        SCOPED_TRACE(mode);
        Settings('N', mode, 5, 'J', 'N');
        PrintPage("PATH.TMP");
        const host::Framebuffer& page = LastPage().picture;
        // The frame is the work area.
        expectArcs(page, DarkBox(page), mode == 'J');
        if (mode != 'N') continue;
        // poppler renders the PDF at the printer's resolution: the picture sits on the paper at
        // the printable area's corner.
        const host::PrinterPage& p = Host().printerPage;
        ASSERT_FALSE(LastPage().file.empty());
        const std::string out = Path("POPPLER").string();
        ASSERT_EQ(std::system(
                      ("pdftoppm -r 100 -gray -singlefile '" + LastPage().file + "' '" + out + "'")
                          .c_str()),
                  0);
        std::ifstream pgm(out + ".pgm", std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxv = 0;
        pgm >> magic >> w >> h >> maxv;
        pgm.get();
        ASSERT_EQ(magic, "P5");
        EXPECT_NEAR(w, p.paperWidth, 1);
        EXPECT_NEAR(h, p.paperHeight, 1);
        std::vector<uint8_t> grey(size_t(w) * h);
        pgm.read(reinterpret_cast<char*>(grey.data()), std::streamsize(grey.size()));
        host::Framebuffer rendered;
        rendered.Resize(p.width, p.height, 0xFFFFFF);
        for (int yy = 0; yy < p.height && yy + p.top < h; ++yy)
            for (int xx = 0; xx < p.width && xx + p.left < w; ++xx) {
                const uint32_t g = grey[size_t(yy + p.top) * w + xx + p.left];
                rendered.Row(yy)[xx] = g > 128 ? 0xFFFFFF : 0;
            }
        expectArcs(rendered, DarkBox(rendered), false);
    }
    // The milling print at true scale from the corner.
    WriteRecords(kVekAR1, std::vector{R(11, 50, 25), R(13, 10, 0, float(2 * M_PI)), R(11, 90, 25),
                                      R(13, 10, 0, float(M_PI)), R(11, 0, 0), R(10, 100, 0),
                                      R(10, 100, 50), R(10, 0, 50), R(10, 0, 0)});
    PrintPathFileTrueScale(kVekAR1, true);
    const host::Framebuffer& page = LastPage().picture;
    expectArcs(page, DarkBox(page), false);
}

// The raw print files: only a Roland printer is stored; a file goes to the stored printer.
TEST_F(Printing_, RawFilesGoToTheStoredRolandPrinter) {
    Host().printers = {"Office", "Roland_EGX-350"};
    THpglSettings s{};
    ReadHpglSettings(s);
    s.PrinterName = "Old";
    WriteHpglSettings(s);
    ChooseEntry(1);
    StoreRolandPrinter();
    ReadHpglSettings(s);
    EXPECT_EQ(s.PrinterName.str(), "Old");
    ChooseEntry(2);
    StoreRolandPrinter();
    ReadHpglSettings(s);
    EXPECT_EQ(s.PrinterName.str(), "Roland_EGX-350");
    WriteFile("JOB.PLT", "IN;PU0,0;");
    EXPECT_TRUE(SendFileToConfiguredPrinter("JOB.PLT"));
    ASSERT_EQ(Host().printJobs.size(), 1u);
    EXPECT_EQ(Host().printJobs[0].printer, "Roland_EGX-350");
    EXPECT_EQ(Host().printJobs[0].bytes, "IN;PU0,0;");
    EXPECT_FALSE(SendFileToPrinter("JOB.PLT", ""));
    EXPECT_TRUE(Host().ScriptDone());
}

// A real job through the system's printing service, where this machine has a printer that
// writes to a file.
TEST_F(Printing_, ALocalCupsFilePrinterAcceptsThePage) {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests(&dests);
    std::string printer;
    for (int i = 0; i < n && printer.empty(); ++i) {
        const char* uri = cupsGetOption("device-uri", dests[i].num_options, dests[i].options);
        if (uri && std::string(uri).rfind("file:", 0) == 0) printer = dests[i].name;
    }
    cupsFreeDests(n, dests);
    if (printer.empty())
        GTEST_SKIP() << "no printer of the printing service writes to a file on this machine";
    host::PrinterPage page;
    std::string reason;
    ASSERT_TRUE(Host().Backend::PrinterPageOf(printer, page, &reason)) << reason;
    EXPECT_GT(page.width, 0);
    EXPECT_GE(page.dpiX, 72);
    host::Framebuffer picture;
    picture.Resize(std::min(page.width, 200), std::min(page.height, 200), 0xFFFFFF);
    EXPECT_TRUE(Host().Backend::PrintPage(printer, page, picture, "Vumo test", &reason)) << reason;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
