// A fresh program folder and the headless host for every test.
#pragma once

#include "platform/host/HostHeadless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vumo::test {

// Thrown in place of ending the process.
struct ProgramEnded {
    int code;
};

// Copies the built program folder into a temporary folder, makes it the current and work folder,
// installs a headless host and resets the state of the platform modules.
class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    host::HeadlessBackend& Host() { return *host_; }
    // A path inside the test's program folder (real path).
    std::filesystem::path Path(const std::string& name) const { return folder_ / name; }
    std::string ReadFile(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& bytes) const;
    // Leaves a parameter file of the defaults in the program folder, with the caller's changes to
    // parameter group 3 (the display settings), as a previous run would.
    void WriteParamFile(const std::function<void(std::vector<uint8_t>& group3)>& change);
    // Opens the main window and graphics as start-up does.
    void OpenWindow();
    // Runs the real program (start-up, main loop, exit) in the test's program folder against the
    // script given to Host(); returns its exit code. Unless showStartScreen is set, the saved
    // settings have the start screen switched off first, as a user who chose so would have them
    // (a missing parameter file is written with the defaults and that switch off).
    int RunVumo(const std::vector<std::string>& arguments = {});
    bool showStartScreen = false;
    void SaveStartScreenOff();
    // Start-up as the program runs it (modules, folders, menus, initialisation), without the main
    // loop; the script is empty afterwards.
    void StartProgramWithoutLoop();
    // Resets every module and installs a new headless host (with a screen of that size), as for
    // a new start of the program in the same folder.
    void ResetProgramState(int screenWidth = 1280, int screenHeight = 1024);
    // Ends the program from its menus: File, Exit, then yes. Scripted when the program waits
    // in its main menu; nothing may follow it in the script.
    // Chooses the entry of a command in the File group through the top menu line once the main
    // menu waits; then, when given, adds the steps that follow the choice.
    void ScriptFileMenuCommand(uint16_t command, std::function<void()> then = {});
    // The same for the group of another top menu item (9900 + its group).
    void ScriptMenuCommand(uint16_t topItem, uint16_t command, std::function<void()> then = {});
    // declineSave answers the save question that a drawing in work brings at exit.
    void ScriptQuit(bool declineSave = false);
    // A click where the pointer is moved first, with short waits between the steps so that the
    // program sees the button down before it goes up.
    void ScriptClick(int x, int y, host::MouseButton button = host::MouseButton::Left);
    // A click on the close box of the text editor form once it is open (where the form lies is
    // known only then). A command that may or may not show a report leaves mustBeOpen off.
    void ScriptCloseTextEditor(bool mustBeOpen = true);
    // Esc n times, a moment apart, for whatever a command asks.
    void ScriptEscapes(int n);
    // A click on entry n of the icon menu that is open by then (where it lies is known only then),
    // found where it was drawn. The last click of a script leaves out the waits behind it.
    void ScriptIconMenuClick(int entry, bool last = false);
    // F1, the confirmation of the dialog that is open by then.
    void ScriptConfirm();
    // Layer 0 holds one closed square of 40 mm from (10, 10).
    void WriteSquareLayer() const;

    std::filesystem::path folder_;
    host::HeadlessBackend* host_ = nullptr;

  private:
    std::filesystem::path previousDir_;
};

// Key helpers for scripted input.
host::KeyEvent Key(uint8_t vk, uint8_t scan, bool extended = false);
// Alt and a letter, as the keyboard delivers it.
host::KeyEvent AltKey(char letter);

} // namespace vumo::test
