/*
 * Runs the program inside the test process, each case in a temporary folder of its own and against
 * a scripted headless host. SetUp builds the folder and resets the modules; the Script methods
 * then queue input, which is played while the program waits for it. The program's end arrives as a
 * ProgramEnded exception, which RunVumo turns into an exit code. Positions known only once a menu
 * or form is open are looked up inside script calls, not when the script is written.
 */
#include "tests/support/Session.h"
#include "tests/support/Paths.h"

#include "frame/HMenue.h"
#include "frame/ModuleState.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/ParamDefaults.h"
#include "platform/host/HostFiles.h"
#include "state/FrameAreas.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/TextEdit.h"
#include "vectordata/ViewRedraw.h"

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace vumo::test {

namespace fs = std::filesystem;

namespace {
// Takes the place of ending the process: the exception unwinds out of the program's code to
// RunVumo, with the exit code in it.
[[noreturn]] void ThrowEnded(int code) {
    throw ProgramEnded{code};
}
} // namespace

void SessionTest::SetUp() {
    previousDir_ = fs::current_path();
    std::random_device rd;
    // The random number and the process id together keep test processes that run at the same time
    // out of each other's folders.
    folder_ = fs::temp_directory_path() /
              ("vumo-test-" + std::to_string(rd()) + "-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // The installation's data is copied, since cases change it; the executable (most of the
    // folder's bytes) is only linked, for the cases that run it.
    for (const auto& e : fs::directory_iterator(::vumo::test::ProgramDir())) {
        const fs::path to = folder_ / e.path().filename();
        std::error_code ec;
        // A hard link shares its bytes with the built program, so a case may run it but must not
        // write into it.
        if (e.path().filename() == "vumo") fs::create_hard_link(e.path(), to, ec);
        // When the link fails, for instance because the temporary folder is on another file
        // system, ec is set and the executable is copied like the rest.
        if (e.path().filename() != "vumo" || ec)
            fs::copy(e.path(), to, fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    }
    fs::current_path(folder_);
    ResetProgramState();
}

void SessionTest::ResetProgramState(int screenWidth, int screenHeight) {
    // The modules are reset while the previous back end, if there is one, is still installed,
    // because their state may refer to it.
    ResetModuleState();
    host::ClearFileFaults();

    auto backend = std::make_unique<host::HeadlessBackend>(screenWidth, screenHeight);
    // Install takes over the ownership and the move empties backend, so the pointer is taken
    // first. host_ only borrows the object and is set anew with each reset.
    host_ = backend.get();
    host_->programFile = (folder_ / "vumo").string();
    host::Install(std::move(backend));
    SetTerminateHandler(ThrowEnded);
    SetExitRoutine(nullptr);

    Program.ProgramFolder = ExpandPath("");
    Program.WorkFolder = Program.ProgramFolder;
    ConnectModules();
}

void SessionTest::TearDown() {
    // The modules' state refers to the back end (its screen, its files): it goes first.
    ResetModuleState();
    host::ClearFileFaults();
    host::Uninstall();
    host_ = nullptr;
    // The process leaves the folder before it is removed.
    fs::current_path(previousDir_);
    std::error_code ec;
    // A case may have taken rights away from the folder; the owner gets them back so that its
    // entries can be removed. Errors go to ec, so tear-down does not throw over them.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder_, ec);
}

// A file that cannot be opened reads as an empty string, without a failure.
std::string SessionTest::ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void SessionTest::WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << bytes;
}

// Builds the file through the global parameter image: the defaults are set, change edits a copy of
// group 3, the copy is written back and the whole image is saved.
void SessionTest::WriteParamFile(const std::function<void(std::vector<uint8_t>& group3)>& change) {
    SetDefaultParams();
    std::vector<uint8_t> g3 = ReadParamGroupBytes(3);
    change(g3);
    WriteParamGroup(3, g3.data(), static_cast<uint16_t>(g3.size()));
    WriteFile("Vumo.PAR",
              std::string(reinterpret_cast<const char*>(Params.Image->bytes), kParamImageSize));
    // Drops the image from memory, so that the code under test does not find these values already
    // set.
    Params = TParamState{};
}

void SessionTest::OpenWindow() {
    CreateMainWindow(0, 3);
    GetScreenMax(Win.ScreenMaxX, Win.ScreenMaxY);
    OpenGraphics();
}

void SessionTest::SaveStartScreenOff() {
    // Position of the option byte in the whole image: the start of its group plus the field's
    // offset within the group.
    const size_t at = size_t(GetParamGroupOffset(TGeneralSettings::kGroup)) +
                      offsetof(TGeneralSettings, StartAndHelpOptions);
    bool saved = false;
    for (const char* name : {"Vumo.PAR", "VumoBak.PAR", "VumoAlt.PAR"}) {
        std::error_code ec;
        if (!fs::exists(Path(name), ec)) continue;
        // Set before the size check, so a damaged file counts as present and no file of defaults
        // is written over it or beside it.
        saved = true;
        std::string bytes = ReadFile(name);
        // A damaged file stays as it is: the program falls back to its defaults.
        if (bytes.size() != size_t(kParamImageSize)) continue;
        // Clears this one flag and keeps the other options in the byte.
        bytes[at] = static_cast<char>(bytes[at] & ~ShowStartSelection);
        WriteFile(name, bytes);
    }
    if (saved) return;
    SetDefaultParams();
    Params.Image->bytes[at] &= static_cast<uint8_t>(~ShowStartSelection);
    WriteFile("Vumo.PAR",
              std::string(reinterpret_cast<const char*>(Params.Image->bytes), kParamImageSize));
    Params = TParamState{};
}

// Returns the code that ProgramEnded carries. The result is -1 when the script ran out, which also
// fails the test, or when ProgramEntry returned without ending the program.
int SessionTest::RunVumo(const std::vector<std::string>& arguments) {
    if (!showStartScreen) SaveStartScreenOff();
    try {
        ProgramEntry(arguments);
    } catch (const ProgramEnded& e) {
        return e.code;
    } catch (const host::ScriptExhausted& e) {
        // Say where the program waited: its last box and the end of its journal.
        std::string journal = ReadFile("MENUREC.TXT");
        if (journal.size() > 600) journal = journal.substr(journal.size() - 600);
        ADD_FAILURE() << e.what() << "\nlast box: " << Messages.LastBoxText << "\njournal tail:\n"
                      << journal;
        return -1;
    }
    return -1;
}

host::KeyEvent AltKey(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    // The letter must be one of A to Z, as it indexes the scan code table from 'A': 'f' becomes
    // 'F' and takes entry 5.
    host::KeyEvent e = Key(static_cast<uint8_t>(upper), host::kLetterScanCodes[upper - 'A']);
    e.alt = true;
    e.layoutChar = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(upper)));
    return e;
}

void SessionTest::ScriptFileMenuCommand(uint16_t command, std::function<void()> then) {
    ScriptMenuCommand(9903, command, std::move(then));
}

// The clicks are queued only when the outer call runs, because the menu's contents are read then.
// Steps that must come after the choice therefore belong in then, not behind this call.
void SessionTest::ScriptMenuCommand(uint16_t topItem, uint16_t command,
                                    std::function<void()> then) {
    // Once the main menu waits: Alt and the top item's letter open its group and the entry of
    // the command is chosen (a pop-up list in the icon-menu layout, the side panel otherwise).
    Host().ScriptCall([this, topItem, command, then] {
        const TTopMenuItem* file = nullptr;
        for (const TTopMenuItem& it : Menus.TopMenuItems)
            if (it.command == topItem) file = &it;
        // A failed assertion leaves only this call: none of the steps below is queued, and then is
        // not run.
        ASSERT_NE(file, nullptr) << "no item " << topItem << " on the top menu line";
        // Item 9903, the File group, gives group 3.
        const auto group = static_cast<int16_t>(topItem - 9900);
        int line = 0;
        for (int16_t k = 1; k <= kMenuGroupLines && line == 0; ++k)
            if (ReadMenuEntry(group, k).command == command) line = k;
        ASSERT_GT(line, 0) << "no entry " << command << " in group " << group;
        Host().ScriptKey(AltKey(file->hotKey));
        Host().ScriptWait(100);
        int x, y;
        if (View.SidePanelLayout == 2) {
            x = file->x + 40;
            y = 20 + 4 + (line - 1) * 17 + 8;
        } else {
            x = ScreenLayout.SidePanelLeft + 40;
            y = FrameAreas.SidePanelArea.top + 17 * line + 8;
        }
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        Host().ScriptWait(100);
        if (then) then();
    });
}

void SessionTest::ScriptQuit(bool declineSave) {
    // Exit, and the question is answered yes.
    ScriptFileMenuCommand(9999, [this, declineSave] {
        // The answers are queued from within then, so they come after the click on the exit entry.
        Host().ScriptText("J");
        Host().ScriptWait(30);
        // A drawing in work brings the save question: no.
        if (declineSave) {
            Host().ScriptText("N");
            Host().ScriptWait(30);
        }
    });
}

void SessionTest::StartProgramWithoutLoop() {
    ModuleStartUp();
    // The folder must be set before the menu text file is named, since that name is built from it.
    SetProgramFolder();
    AssignMenuTextFile((Program.ProgramFolder + "Vumo.TXT").view());
    InitProgram();
    // Steps queued before this call are dropped, so a case writes its script after it.
    Host().ClearScript();
}

void SessionTest::ScriptClick(int x, int y, host::MouseButton button) {
    Host().ScriptMouseMove(x, y);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(button, true, x, y);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(button, false, x, y);
    Host().ScriptWait(100);
}

void SessionTest::ScriptIconMenuClick(int entry, bool last) {
    // The entry's middle, where the menu drew it.
    const auto at = [entry](int& x, int& y) {
        const TButtonRect r = IconMenuEntryRect(entry);
        const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2; // the record is packed
        x = (x1 + x2) / 2, y = (y1 + y2) / 2;
    };
    Host().ScriptCall([this, entry] {
        const TButtonRect r = IconMenuEntryRect(entry);
        const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
        // A right edge of 0 stands for an entry that has no rectangle.
        ASSERT_NE(x2, 0) << "no icon menu entry " << entry;
        // The user can only click what the window shows.
        EXPECT_TRUE(x1 >= 0 && y1 >= 0 && x2 < Host().Fb().width && y2 < Host().Fb().height)
            << "icon menu entry " << entry << " at (" << x1 << ", " << y1 << ") - (" << x2 << ", "
            << y2 << ") lies outside the window";
        Host().Input().MouseMove((x1 + x2) / 2, (y1 + y2) / 2);
    });
    // As in the real window, the press comes a moment after the pointer got there: the menu has
    // looked at the buttons once in between.
    Host().ScriptMissPoll();
    for (bool down : {true, false}) {
        Host().ScriptCall([this, at, down] {
            int x = 0, y = 0;
            at(x, y);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
        });
        // Only the last click's release has no wait behind it. Otherwise 60 follows the press, and
        // 60 + 100 the release.
        if (!(last && !down)) Host().ScriptWait(60);
    }
    if (!last) Host().ScriptWait(100);
}

void SessionTest::ScriptConfirm() {
    Host().ScriptWait(50);
    Host().ScriptKey(Key(host::VkF1, 59));
}

void SessionTest::ScriptCloseTextEditor(bool mustBeOpen) {
    // Static, because the queued calls run after this method has returned, and the release needs
    // the point found at the press.
    static int16_t x = 0, y = 0;
    for (bool down : {true, false}) {
        Host().ScriptWait(40);
        Host().ScriptCall([this, down, mustBeOpen] {
            // Looked up for the press and again for the release; without a form the step does
            // nothing, or fails the test when mustBeOpen is set.
            const TTextEditorForm* form = OpenTextEditorForm();
            if (!form) {
                if (mustBeOpen) ADD_FAILURE() << "no text editor form is open";
                return;
            }
            if (down) TextEditorCloseBoxCentre(*form, x, y);
            Host().Input().MouseMove(x, y);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
        });
    }
    if (mustBeOpen) Host().ScriptWait(40);
}

void SessionTest::ScriptEscapes(int n) {
    for (int i = 0; i < n; ++i) {
        Host().ScriptWait(40);
        Host().ScriptKey(Key(host::VkEscape, 1));
    }
}

host::KeyEvent Key(uint8_t vk, uint8_t scan, bool extended) {
    host::KeyEvent e;
    e.vk = vk;
    e.scan = scan;
    e.extended = extended;
    return e;
}

void SessionTest::WriteSquareLayer() const {
    std::string layer;
    const float pts[5][2] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}};
    for (int i = 0; i < 5; ++i) {
        // A record is 13 bytes: the kind, then three floats at 1, 5 and 9, of which the last stays
        // zero. The five points make 65 bytes, and the fifth repeats the first to close the
        // square.
        char rec[13] = {};
        rec[0] = static_cast<char>(i == 0 ? 11 : 10); // a move, then lines
        std::memcpy(rec + 1, &pts[i][0], 4);
        std::memcpy(rec + 5, &pts[i][1], 4);
        layer.append(rec, 13);
    }
    WriteFile(DrawingLayerFileName(0), layer);
}

} // namespace vumo::test
