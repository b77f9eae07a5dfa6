// The relief milling job dialogs run headless: rows picked by keys and clicks, letters of both
// families with the values they ask, tools removed, combinations of tools refused, cancel and
// confirm; and the letter table's conversion, checks, menus and captions.
#include "relief/workspace/ReliefMillingDialogs.h"

#include "relief/workspace/RowDialogFrame.h"

#include "kernel/ToolTable.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "relief/machining/ReliefStrategyLetters.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefViewFixture.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"

#include <cstring>
#include <string>
#include <utility>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Tools 0 .. 3 of the table: 3, 2, 1 and 0 mm wide (tip radius plus ball radius).
constexpr float kToolSize[4] = {3, 2, 1, 0};
// Where the three-role dialog lies: from x 0 to 720, y 160 to 447; row 1 at text row 13, the
// role columns at text columns 22, 36 and 50.
constexpr int kThreeRoleRight = 720, kOneRoleRight = 496, kTop = 160, kBottom = 447;

class ReliefMillingDialogs : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        const TRows rows = DomeRows();
        WriteFile(kWorkReliefFile, Bytes(HeaderFor(rows, 0.5f, 20, 10, 0, 1500), rows));
        for (int16_t k = 0; k < 4; ++k) {
            TToolRecord t{};
            InitToolRecord(t, 3);
            t.FrS = kToolSize[k] / 2;
            t.FrK = kToolSize[k] / 2;
            t.WSt = static_cast<uint16_t>(k + 1);
            PutTool(t, k);
        }
        job_ = ReadGroup<TReliefMillingJob>();
        for (TToolRecord& t : tools_) {
            InitToolRecord(t, 3);
            t.FrS = 77; // untouched unless the dialog fills it
        }
        PendingErrorCode = Code(ErrorCode::None);
    }
    void SetTools(int16_t r1, int16_t r2, int16_t r3) {
        job_.Role[0].Tool = r1, job_.Role[1].Tool = r2, job_.Role[2].Tool = r3;
    }
    static int CellX(int column) { return 8 * (22 + 14 * column) + 40; }
    static int CellY(int row) { return 16 * (12 + row) + 8; }
    void Wait(int ms = 60) { Host().ScriptWait(ms); }
    void Press(uint8_t vk, uint8_t scan, bool extended = false) {
        Wait();
        Host().ScriptKey(Key(vk, scan, extended));
    }
    void Type(const char* text) {
        Wait();
        Host().ScriptText(text);
        Press(host::VkReturn, 28);
    }
    void Confirm() { Press(host::VkF1, 59); }
    void Escape() { Press(host::VkEscape, 1); }
    void Menu(int entry) {
        Wait(150);
        ScriptIconMenuClick(entry);
    }
    void Click(int x, int y) {
        Wait();
        ScriptClick(x, y);
    }
    // A colour code as the cells show it (260: the scheme's panel colour).
    static uint32_t Fbc(TColourCode code) {
        return SwapRedBlue(code == 260 ? static_cast<uint32_t>(Scheme.UiColorPanel)
                                       : ColourCodeToRgb(code));
    }
    // The colour of a cell's background (its top line, above the text).
    static uint32_t CellColour(int column, int row) {
        return host::Current().Fb().At(CellX(column) - 38, 16 * (12 + row) + 4);
    }
    // The part of the screen from (x1, y1) to (x2, y2) compared with its reference picture.
    void Picture(int x1, int y1, int x2, int y2, const std::string& name) {
        Host().ScriptCall([=] { MatchPart(x1, y1, x2, y2, name); });
    }
    static void MatchPart(int x1, int y1, int x2, int y2, const std::string& name) {
        const host::Framebuffer& fb = host::Current().Fb();
        host::Framebuffer part;
        part.Resize(x2 - x1 + 1, y2 - y1 + 1, 0);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                part.pixels[static_cast<size_t>((y - y1) * (x2 - x1 + 1) + (x - x1))] = fb.At(x, y);
        MatchReferencePicture(part, "tests/relief/data/" + name + ".png");
    }
    // The icon menu open now: its entry count, and its picture around its entries.
    void MenuPicture(int entries, const std::string& name) {
        Wait(150);
        Host().ScriptCall([=] {
            ASSERT_EQ(OpenIconMenuEntries(), entries);
            const TButtonRect first = IconMenuEntryRect(1), last = IconMenuEntryRect(entries);
            const int x1 = first.x1, y1 = first.y1, x2 = last.x2, y2 = last.y2;
            MatchPart(x1 - 6, y1 - 30, x2 + 6, y2 + 6, name);
        });
    }
    // The dialog run over the script; a script that ends with a click leaves the waits behind
    // it.
    uint8_t RunJob(bool contourFamily, bool endsWithClick = false) {
        uint8_t code = 0;
        EditReliefMillingJob(job_, tools_, contourFamily, code);
        if (!endsWithClick) EXPECT_TRUE(Host().ScriptDone());
        Host().ClearScript();
        return code;
    }
    TReliefMillingJob job_{};
    TToolRecord tools_[3]{};
};

// ---- The letter table ----------------------------------------------------------------------

TEST_F(ReliefMillingDialogs, LettersOfTheOtherFamilyAreConvertedThenChecked) {
    struct TCase {
        bool contour;
        char stored, opened;
    };
    // An empty contour store gives the area family: A D Z a z become R, the contour letters
    // without counterpart the area default B. The contour family turns area letters into A.
    for (const TCase c :
         {TCase{false, 'A', 'R'}, {false, 'D', 'R'}, {false, 'Z', 'R'}, {false, 'a', 'R'},
          {false, 'z', 'R'},      {false, 'E', 'B'}, {false, 'F', 'B'}, {false, 'G', 'B'},
          {false, 'Q', 'B'},      {false, 'q', 'B'}, {false, 'U', 'B'}, {false, 'y', 'B'},
          {false, 'b', 'b'},      {false, 'T', 'T'}, {false, 'Y', 'Y'}, {true, 'K', 'A'},
          {true, 'R', 'A'},       {true, 'T', 'A'},  {true, 'X', 'A'},  {true, 'b', 'A'},
          {true, 'B', 'A'},       {true, 'E', 'E'},  {true, 'q', 'q'},  {true, 'y', 'A'}}) {
        SCOPED_TRACE(std::string(1, c.stored) + (c.contour ? " contour" : " area"));
        TReliefMillingJob job{};
        for (TReliefMillingRole& r : job.Role) {
            r.Letter = c.stored;
            ConvertStrategyLetterForFamily(c.contour, r.Letter);
        }
        CheckReliefStrategyLetters(job, c.contour);
        for (const TReliefMillingRole& r : job.Role) EXPECT_EQ(r.Letter, c.opened);
    }
    // The one-role check does not keep 'b'; the three-role check does.
    TReliefMillingRole one{};
    one.Letter = 'b';
    CheckOneReliefStrategyLetter(one, false);
    EXPECT_EQ(one.Letter, 'B');
    one.Letter = 'D';
    CheckOneReliefStrategyLetter(one, true);
    EXPECT_EQ(one.Letter, 'D');
}

TEST_F(ReliefMillingDialogs, TheMenusOfBothFamiliesInTheirOrder) {
    const auto letters = [](bool contour, bool role3, bool offerY) {
        std::string s;
        for (const TReliefLetterEntry* e : ReliefLetterMenu(contour, role3, offerY)) {
            EXPECT_EQ(e->contourFamily, contour);
            EXPECT_GT(e->menuText, 0);
            EXPECT_GT(std::strlen(e->iconKey), 0u);
            s += e->letter;
        }
        return s;
    };
    EXPECT_EQ(letters(true, false, false), "AaZzDEFGQqU");
    EXPECT_EQ(letters(true, true, true), "AaZzDEFGQqUy");
    EXPECT_EQ(letters(false, false, true), "RKLBbMNOPTC");
    EXPECT_EQ(letters(false, true, false), "RKLBbMNOPTC");
    // Entry 1 of the area menu depends on the role.
    EXPECT_EQ(FindReliefLetter('R', true)->menuText, 3765);
    EXPECT_EQ(std::string(FindReliefLetter('R', true)->iconKey), "_FRZEILABR");
    EXPECT_EQ(FindReliefLetter('R', false)->menuText, 1830);
    // Every letter of a menu is one the checks keep.
    for (const bool contour : {true, false})
        for (const TReliefLetterEntry* e : ReliefLetterMenu(contour, true, true)) {
            TReliefMillingJob job{};
            job.Role[0].Letter = e->letter;
            CheckReliefStrategyLetters(job, contour);
            if (e->letter != 'y') EXPECT_EQ(job.Role[0].Letter, e->letter);
        }
}

TEST_F(ReliefMillingDialogs, MenuLinesShowTheValueTheLetterAsks) {
    TReliefMillingRole role{};
    role.HatchAngle = 30;
    role.CornerRadius = 7.25f;
    const auto text = [&](char letter) {
        return std::string(ReliefLetterMenuText(*FindReliefLetter(letter, false), role).view());
    };
    const auto message = [](int16_t n) { return std::string(GetText(n, -39).view()); };
    EXPECT_EQ(text('B'), message(2150) + ": 30.000\xB0");
    EXPECT_EQ(text('a'), message(3719) + ": 30.000\xB0");
    EXPECT_EQ(text('T'), message(2479) + ": 7.250mm");
    EXPECT_EQ(text('D'), message(2054));
    EXPECT_EQ(text('C'), message(2606));
}

TEST_F(ReliefMillingDialogs, CaptionsOfLettersAndDirections) {
    char letter = 'H';
    EXPECT_EQ(ReliefStrategyCaption(letter, false), GetText(3776, 12));
    EXPECT_EQ(letter, 'B') << "H shows as B and becomes it";
    letter = 'R';
    EXPECT_EQ(ReliefStrategyCaption(letter, true), GetText(3772, 12));
    EXPECT_EQ(ReliefStrategyCaption(letter, false), GetText(3773, 12));
    letter = 'y';
    EXPECT_EQ(std::string(ReliefStrategyCaption(letter, true).view()), "Wege ArbZwi ");
    letter = 'k'; // no caption: blank cells
    EXPECT_EQ(std::string(ReliefStrategyCaption(letter, false).view()), std::string(12, ' '));
    EXPECT_EQ(ReliefDirectionCaption('A'), GetText(3770, 12));
    EXPECT_EQ(ReliefDirectionCaption('I'), GetText(3771, 12));
    for (char c = 'A'; c <= 'z'; ++c) {
        if (!FindReliefLetter(c, false) || FindReliefLetter(c, false)->caption <= 0) continue;
        char l = c;
        EXPECT_EQ(ReliefStrategyCaption(l, false).Length(), 12) << c;
        EXPECT_FALSE(TrimTrailingSpaces(ReliefStrategyCaption(l, false).view()).Empty()) << c;
    }
}

TEST_F(ReliefMillingDialogs, WhichToolsCanWorkTogether) {
    struct TCase {
        bool present[3];
        float size[3];
        bool valid;
    };
    for (const TCase& c : {
             TCase{{true, false, false}, {2, 0, 0}, true},
             TCase{{true, false, false}, {0, 0, 0}, false},
             TCase{{false, false, true}, {0, 0, 1}, true},
             TCase{{false, false, true}, {0, 0, 0}, false},
             TCase{{true, false, true}, {2, 0, 2}, true},
             TCase{{true, false, true}, {2, 0, 2.5f}, false},
             TCase{{true, true, true}, {3, 2, 1}, true},
             TCase{{true, true, true}, {2, 3, 1}, false},
             TCase{{true, true, true}, {3, 1, 2}, false},
             TCase{{false, true, true}, {0, 2, 1}, false},
             TCase{{true, true, false}, {3, 2, 0}, false},
             TCase{{false, true, false}, {0, 2, 0}, false},
             TCase{{false, false, false}, {0, 0, 0}, false},
         }) {
        EXPECT_EQ(ReliefToolRolesValid(c.present, c.size), c.valid)
            << c.present[0] << c.present[1] << c.present[2] << " " << c.size[0] << " " << c.size[1]
            << " " << c.size[2];
    }
}

TEST_F(ReliefMillingDialogs, CellsThatCountForALetter) {
    EXPECT_TRUE(ReliefDirectionActive('K', true));
    EXPECT_TRUE(ReliefDirectionActive('R', false));
    EXPECT_FALSE(ReliefDirectionActive('R', true));
    EXPECT_FALSE(ReliefDirectionActive('B', false));
    EXPECT_FALSE(ReliefDirectionActive('A', false));
    EXPECT_TRUE(ReliefOutlineActive('B', 'A', false));
    EXPECT_FALSE(ReliefOutlineActive('B', 'I', false));
    EXPECT_FALSE(ReliefOutlineActive('b', 'A', false));
    EXPECT_FALSE(ReliefOutlineActive('A', 'A', true));
}

TEST_F(ReliefMillingDialogs, TheFiguresOfARole) {
    TReliefHeader h = HeaderFor(DomeRows(), 0.5f, 0, 0, -200, 1300); // 15 mm deep at 0.01 mm
    TReliefMillingRole role{};
    role.Layers = 3;
    role.StepPercent = 40;
    const TReliefRoleFigures f = ReliefRoleFigures(h, role, 2.5f);
    EXPECT_NEAR(f.layerDepth, 5, 1e-5);
    EXPECT_NEAR(f.layerPercent, 200, 1e-3);
    EXPECT_NEAR(f.stepMm, 1, 1e-6);
    const TReliefRoleFigures none = ReliefRoleFigures(h, role, 0);
    EXPECT_EQ(none.layerPercent, 0);
    EXPECT_EQ(none.stepMm, 0);
}

// The step-over and outline cells and the layer figure are percentages of the tool's radius at
// its tip (flat tip radius plus ball radius): their labels say so.
TEST_F(ReliefMillingDialogs, ThePercentagesSayTheyAreOfTheRadius) {
    for (const int16_t label : {1845, 1846, 1800}) {
        const std::string text = GetText(label, -20).str();
        EXPECT_NE(text.find("radius"), std::string::npos) << label << ": " << text;
    }
}

// The frame of the row dialogs laid out as the three-role dialog: every pixel of a cell finds that
// cell, the pixels just beside it do not, the row without cells finds nothing, and the buttons
// find themselves (help only while it has a topic).
TEST(RowDialogFrame, EachCellAndButtonIsFoundUnderItsOwnPixels) {
    TRowDialogFrame f;
    f.x1 = 0, f.y1 = kTop, f.x2 = kThreeRoleRight, f.y2 = kBottom;
    f.Place(18);
    f.firstRow = 13, f.fieldColumn = 22, f.fieldCells = 12, f.rows = 7;
    f.columns = 3, f.columnStep = 14, f.rowsWithoutCell = 1u << 2;
    f.PlaceParameterButton(8);
    int row = 0, column = 0;
    for (int c = 0; c < 3; ++c)
        for (int r = 1; r <= 7; ++r) {
            const int left = 8 * (22 + 14 * c), right = left + 8 * 12 - 1, top = 16 * (12 + r);
            for (const auto& [x, y] : {std::pair{left, top}, std::pair{right, top + 15}}) {
                const TRowHit hit = f.HitAt(x, y, row, column);
                if (r == 2) {
                    EXPECT_EQ(hit, TRowHit::None) << c;
                    continue;
                }
                ASSERT_EQ(hit, TRowHit::Cell) << c << " " << r;
                EXPECT_EQ(row, r);
                EXPECT_EQ(column, c);
            }
            for (const int x : {left - 1, right + 1})
                if (f.HitAt(x, top + 8, row, column) == TRowHit::Cell)
                    EXPECT_NE(column, c) << c << " " << r;
        }
    const auto centre = [&](const TButtonRect& b) {
        return f.HitAt((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2, row, column);
    };
    EXPECT_EQ(centre(f.ok), TRowHit::Ok);
    EXPECT_EQ(centre(f.cancel), TRowHit::Cancel);
    EXPECT_EQ(centre(f.parameter), TRowHit::Parameter);
    EXPECT_EQ(centre(f.help), TRowHit::None);
    f.helpTopic = 1757;
    EXPECT_EQ(centre(f.help), TRowHit::Help);
}

// ---- The three-role dialog -----------------------------------------------------------------

TEST_F(ReliefMillingDialogs, TheJobIsEditedRowByRowAndConfirmed) {
    SetTools(0, -1, 2);
    Type("1");  // role 1 takes tool 1, then row 3 opens the strategy menu
    Menu(2);    // 'K', the spiral: it asks nothing
    Menu(2);    // the direction: from inside outwards
    Type("40"); // step-over
    Type("20"); // outline
    Type("3");  // layers; past row 7 comes role 2, which has no tool
    Wait();
    Picture(0, kTop, kThreeRoleRight, kBottom, "ReliefMillingJobDialog");
    Host().ScriptCall([] {
        EXPECT_EQ(CellColour(1, 3), Fbc(7)) << "role 2 has no tool: blank";
        EXPECT_EQ(CellColour(0, 4), Fbc(261)) << "K takes a direction";
        EXPECT_EQ(CellColour(0, 6), Fbc(260)) << "no outline from the inside out";
    });
    Confirm();
    EXPECT_EQ(RunJob(false), 8);
    const TReliefMillingRole& r = job_.Role[0];
    EXPECT_EQ(+r.Tool, 1);
    EXPECT_EQ(r.Letter, 'K');
    EXPECT_EQ(r.Direction, 'I');
    EXPECT_EQ(+r.StepPercent, 40);
    EXPECT_EQ(+r.OutlinePercent, 20);
    EXPECT_EQ(+r.Layers, 3);
    for (const TReliefMillingRole& role : job_.Role) EXPECT_EQ(role.RecordMark, 2);
    EXPECT_FLOAT_EQ(tools_[0].FrS + tools_[0].FrK, kToolSize[1]);
    EXPECT_FLOAT_EQ(+tools_[1].FrS, 77) << "no tool in role 2: its record stays";
    EXPECT_FLOAT_EQ(tools_[2].FrS + tools_[2].FrK, kToolSize[2]);
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::None));
}

TEST_F(ReliefMillingDialogs, CancelLeavesTheJobAsItCame) {
    SetTools(0, -1, 2);
    job_.Role[0].Letter = 'A'; // converted to R while the dialog is open
    const TReliefMillingJob before = job_;
    Type("1");
    Menu(2);
    Menu(2);
    Type("40");
    Escape();
    EXPECT_EQ(RunJob(false), 3);
    EXPECT_EQ(std::memcmp(&job_, &before, sizeof before), 0);
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::Cancelled));
}

TEST_F(ReliefMillingDialogs, ToolsThatCannotWorkTogetherAreRefused) {
    struct TCase {
        int16_t tool[3];
        bool valid;
    };
    for (const TCase& c :
         {TCase{{0, -1, -1}, true}, TCase{{3, -1, -1}, false}, TCase{{-1, -1, 2}, true},
          TCase{{0, -1, 2}, true}, TCase{{2, -1, 0}, false}, TCase{{0, 1, 2}, true},
          TCase{{1, 0, 2}, false}, TCase{{-1, 1, 2}, false}, TCase{{0, 1, -1}, false},
          TCase{{-1, -1, -1}, false}}) {
        SCOPED_TRACE(std::to_string(c.tool[0]) + " " + std::to_string(c.tool[1]) + " " +
                     std::to_string(c.tool[2]));
        SetTools(c.tool[0], c.tool[1], c.tool[2]);
        Messages.LastBoxText.clear();
        Confirm();
        if (!c.valid) {
            Press(host::VkReturn, 28); // the error box
            Escape();
        }
        EXPECT_EQ(RunJob(false), c.valid ? 8 : 3);
        EXPECT_EQ(Messages.LastBoxText.find(std::string(GetText(685, -39).view())) !=
                      std::string::npos,
                  !c.valid)
            << Messages.LastBoxText;
    }
}

TEST_F(ReliefMillingDialogs, ASlashRemovesTheToolAndBlanksItsCells) {
    SetTools(0, -1, 2);
    Type("/"); // role 1 loses its tool; its rows 3 .. 7 send the cursor back to row 1
    Wait();
    Host().ScriptCall([] {
        EXPECT_EQ(CellColour(0, 3), Fbc(7));
        EXPECT_EQ(CellColour(0, 7), Fbc(7));
        EXPECT_EQ(CellColour(2, 3), Fbc(261));
    });
    Type("/"); // still the tool cell of role 1
    Confirm(); // role 3 alone is a job
    const TToolRecord untouched = tools_[0];
    EXPECT_EQ(RunJob(false), 8);
    EXPECT_EQ(+job_.Role[0].Tool, -1);
    EXPECT_EQ(std::memcmp(&tools_[0], &untouched, sizeof untouched), 0);
}

TEST_F(ReliefMillingDialogs, ATextOrANumberOutsideTheToolsIsEditedAgain) {
    SetTools(0, -1, -1);
    Type("x");   // "0x": no number
    Type("250"); // past the table
    Type("1");
    Menu(1); // the strategy, then the direction
    Menu(1);
    Confirm();
    EXPECT_EQ(RunJob(false), 8);
    EXPECT_EQ(+job_.Role[0].Tool, 1);
}

TEST_F(ReliefMillingDialogs, UpFromRowOneOfRoleTwoLandsOnRowSixOfRoleOne) {
    SetTools(0, 1, 2);
    const TReliefMillingJob before = job_;
    Press(host::VkNext, 81, true); // role 2
    Press(host::VkUp, 72, true);   // role 1, row 6: the outline
    Type("15");
    Confirm();
    EXPECT_EQ(RunJob(false), 8);
    EXPECT_EQ(+job_.Role[0].OutlinePercent, 15);
    EXPECT_EQ(+job_.Role[0].StepPercent, +before.Role[0].StepPercent);
    EXPECT_EQ(+job_.Role[1].OutlinePercent, +before.Role[1].OutlinePercent);
}

TEST_F(ReliefMillingDialogs, AClickPicksARowOfARoleAndOkConfirms) {
    SetTools(0, 1, 2);
    Click(CellX(2), CellY(7)); // role 3, layers
    Type("4");
    Click(kThreeRoleRight - 14, kTop + 11); // OK
    EXPECT_EQ(RunJob(false, true), 8);
    EXPECT_EQ(+job_.Role[2].Layers, 4);
    EXPECT_EQ(+job_.Role[0].Layers, 1);
}

TEST_F(ReliefMillingDialogs, AContourLetterAsksItsAngle) {
    SetTools(0, -1, -1);
    Press(host::VkReturn, 28); // the tool stays; row 3 opens the contour menu
    MenuPicture(11, "ReliefContourLetterMenu");
    Menu(1); // 'A': hatch, joined, with the contours
    Type("30");
    Menu(1); // the direction menu that row 4 opens next
    Confirm();
    EXPECT_EQ(RunJob(true), 8);
    EXPECT_EQ(job_.Role[0].Letter, 'A');
    EXPECT_FLOAT_EQ(+job_.Role[0].HatchAngle, 30);
}

TEST_F(ReliefMillingDialogs, AnAreaLetterOfRoleThreeAsksItsRadius) {
    SetTools(-1, -1, 2); // role 3 is current
    Press(host::VkReturn, 28);
    MenuPicture(11, "ReliefAreaLetterMenu");
    Menu(10); // 'T': the spiral of rounded rectangles
    Type("7.5");
    Menu(2);
    Confirm();
    EXPECT_EQ(RunJob(false), 8);
    EXPECT_EQ(job_.Role[2].Letter, 'T');
    EXPECT_FLOAT_EQ(+job_.Role[2].CornerRadius, 7.5f);
    EXPECT_EQ(job_.Role[2].Direction, 'I');
}

// A repaint while the dialog is open builds it again with what was entered; the end code of the
// last showing counts.
TEST_F(ReliefMillingDialogs, ARepaintShowsTheDialogAgain) {
    SetTools(0, 1, 2);
    Click(CellX(2), CellY(7));
    Type("6");
    Wait();
    Host().ScriptCall([] { ScreenFrame.ScreenState = 1; });
    Confirm();
    EXPECT_EQ(RunJob(false), 8);
    EXPECT_EQ(+job_.Role[2].Layers, 6);
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::None));
}

// ---- The one-role dialog and the parameter dialog --------------------------------------------

TEST_F(ReliefMillingDialogs, TheFinishingRoleTakesThePathsOfTheStore) {
    TReliefMillingRole role = job_.Role[2];
    role.Tool = 2;
    role.Letter = 'b'; // no contour letter: the contour default
    const TReliefMillingRole before = role;
    Press(host::VkReturn, 28);
    MenuPicture(12, "ReliefContourLetterMenuWithStore");
    Menu(12);  // 'y': the rows of step-over, direction and outline are passed over
    Type("5"); // layers
    Wait();
    Picture(0, kTop, kOneRoleRight, kBottom, "ReliefMillingRoleDialog");
    Confirm();
    TToolRecord tool{};
    uint8_t code = 0;
    EditReliefMillingRole(job_, role, tool, code, true, 1787, GetText(3795, -39), true, true);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(code, 8);
    EXPECT_EQ(role.Letter, 'y');
    EXPECT_EQ(+role.Layers, 5);
    EXPECT_EQ(+role.StepPercent, +before.StepPercent);
    EXPECT_EQ(role.Direction, before.Direction);
    EXPECT_FLOAT_EQ(tool.FrS + tool.FrK, kToolSize[2]);
}

TEST_F(ReliefMillingDialogs, TheRoughingRoleTakesTheTopLayerSwitchFromItsParameters) {
    TReliefMillingRole role = job_.Role[0];
    role.Tool = 0;
    role.Option27 = 0;
    Click(8 * 1 + 20, 16 * 20 + 12); // the "Parameter" button
    for (const char* v : {"", "", ""}) Type(v);
    Press(host::VkReturn, 28); // spikes: as they are
    Wait();
    Host().ScriptText("J"); // role 3 skips the top layer
    Confirm();
    Confirm(); // the role dialog
    TToolRecord tool{};
    uint8_t code = 0;
    EditReliefMillingRole(job_, role, tool, code, false, 1788, GetText(3796, -39), false, false);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(code, 8);
    EXPECT_EQ(role.Option27, 1);
    EXPECT_EQ(job_.Role[2].Option27, 1);
}

TEST_F(ReliefMillingDialogs, TheParametersGoToTheirGroupsAndTheSwitchesToTheJob) {
    const TGeneralSettings g0 = ReadGroup<TGeneralSettings>();
    uint8_t r1o27 = 1, r2o27 = 1, r3o27 = 0, r1o28 = 1;
    Escape(); // cancelled: nothing changes
    EditReliefMillingParameters(r1o27, r2o27, r3o27, r1o28);
    EXPECT_EQ(r1o27, 1);
    EXPECT_EQ(r3o27, 0);
    EXPECT_EQ(+ReadGroup<TGeneralSettings>().EntryAngle, +g0.EntryAngle);

    Type("30");
    Type("2");
    Type("12");
    for (const char* answer : {"N", "J", "N"}) {
        Wait();
        Host().ScriptText(answer);
        Press(host::VkReturn, 28);
    }
    Wait();
    Host().ScriptText("0.05");
    Wait();
    Host().ScriptCall([] { MatchPart(440, 400, 820, 590, "ReliefMillingParameters"); });
    Confirm();
    EditReliefMillingParameters(r1o27, r2o27, r3o27, r1o28);
    EXPECT_TRUE(Host().ScriptDone());
    const TGeneralSettings g = ReadGroup<TGeneralSettings>();
    EXPECT_FLOAT_EQ(+g.EntryAngle, 30);
    EXPECT_FLOAT_EQ(+g.ReliefZOffset, 2);
    EXPECT_FLOAT_EQ(+g.ReliefPathTolerance, 0.05f);
    EXPECT_FLOAT_EQ(+ReadGroup<TPathViewSettings>().PatternAngleStep, 12);
    EXPECT_EQ(r1o27, 0);
    EXPECT_EQ(r2o27, 0);
    EXPECT_EQ(r3o27, 1);
    EXPECT_EQ(r1o28, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
