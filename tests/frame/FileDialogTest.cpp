// The program's file dialog in headless sessions: the list of a folder filtered by the file
// class, names typed and clicked, folders, filters, the default extension of saved names, the
// class check and cancelling.
#include "frame/FileDialog.h"
#include "frame/pVumo.h"
#include "platform/FileNote.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "tests/platform/WidgetFixture.h"

#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class FileDialog : public WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        OpenMessageFile();
        std::filesystem::create_directories(Path("ART/Sub"));
        std::string drawing(400, '\0');
        drawing[175] = 4;
        drawing.replace(176, 4, "oak!");
        WriteFile("ART/Sign.sld", drawing);
        WriteFile("ART/plate.RO1", std::string(26, '\0'));
        WriteFile("ART/logo.dxf", "0\r\nEOF\r\n");
        WriteFile("ART/Sub/inner.SLD", drawing);
        art_ = std::string(Program.WorkFolder.view()) + "ART\\";
        // The dialog is up before the user acts.
        Host().ScriptWait(50);
    }
    void Enter() { Plain(host::VkReturn, 28); }
    void ClickLine(int line) {
        int16_t x = 0, y = 0;
        FileDialogListPoint(line, x, y);
        Click(x, y);
    }
    Str255 Choose(uint8_t fileClass, uint8_t mode, const char* extension = "",
                  const char* start = nullptr) {
        Str255 path;
        ChooseFileDialog(Str255(start ? std::string(start) : art_), Str255(extension), fileClass,
                         mode, path);
        EXPECT_TRUE(Host().ScriptDone()) << "the dialog ended before its script";
        return path;
    }
    std::string art_;
};

TEST_F(FileDialog, ListsFoldersThenTheFilesOfTheFilterWhateverTheirCase) {
    const std::vector<std::string> drawings = {"..\\", "Sub\\", "plate.RO1", "Sign.sld"};
    EXPECT_EQ(FileDialogEntries(art_, "*.sld;*.ro1;*.h2r"), drawings);
    const std::vector<std::string> dxf = {"..\\", "Sub\\", "logo.dxf"};
    EXPECT_EQ(FileDialogEntries(art_, "*.dxf"), dxf);
    EXPECT_NE(FileDialogEntries("\\", "*.*").front(), "..\\");
}

TEST_F(FileDialog, OpensADrawingByTypingItsNameWithoutExtension) {
    Text("sign");
    Enter();
    EXPECT_EQ(Choose(4, 0).view(), art_ + "sign.SLD");
}

TEST_F(FileDialog, OpensADrawingByClickingIt) {
    // The list: "..", "Sub", "plate.RO1", "Sign.sld"; the second click on the selected file takes
    // it.
    ClickLine(3);
    ClickLine(3);
    EXPECT_EQ(Choose(4, 0).view(), art_ + "Sign.SLD");
}

TEST_F(FileDialog, KeysAndClicksWalkTheFoldersAndTheList) {
    // Into "Sub" by a click, back up by typing "..", into it again by keys, then down to the file.
    ClickLine(1);
    Text("..");
    Enter();
    Extended(host::VkDown, 80);
    Extended(host::VkDown, 80);
    Enter();
    Extended(host::VkDown, 80);
    Extended(host::VkDown, 80);
    Enter();
    EXPECT_EQ(Choose(4, 0).view(), art_ + "Sub\\inner.SLD");
}

TEST_F(FileDialog, SaveAsAppendsTheExtensionOfTheFilter) {
    Text("new");
    Enter();
    EXPECT_EQ(Choose(0, 1, ".SLD").view(), art_ + "new.SLD");
    Text("other.");
    Enter();
    EXPECT_EQ(Choose(0, 1, ".SLD").view(), art_ + "other.SLD");
}

TEST_F(FileDialog, AnotherFilterListsItsFilesAndGivesItsExtension) {
    // Class 1 offers "RO1, H2R", then "RO1", then "H2R"; two clicks on the type line choose H2R.
    int16_t x = 0, y = 0;
    FileDialogTypePoint(x, y);
    Click(x, y);
    Click(x, y);
    Text("shape");
    Enter();
    EXPECT_EQ(Choose(1, 1).view(), art_ + "shape.H2R");
}

TEST_F(FileDialog, OpenTakesOnlyFilesThatExist) {
    // A missing name is reported and the dialog stays; then Esc cancels it.
    Text("missing");
    Enter();
    Enter();
    Plain(host::VkEscape, 1);
    EXPECT_TRUE(Choose(4, 0).Empty());
}

TEST_F(FileDialog, EscRightClickAndCancelEndWithoutAName) {
    Text("sign");
    Plain(host::VkEscape, 1);
    EXPECT_TRUE(Choose(4, 0).Empty());
    Host().ScriptWait(50);
    Click(100, 100, host::MouseButton::Right);
    EXPECT_TRUE(Choose(4, 0).Empty());
}

TEST_F(FileDialog, AFileOutsideTheClassIsRefused) {
    // The name is accepted by the dialog, then refused by the class check with message 1091.
    Text("logo.dxf");
    Enter();
    Enter();
    EXPECT_TRUE(Choose(4, 0).Empty());
}

TEST_F(FileDialog, TheStartNameGivesTheFolderAndAPatternIsDropped) {
    Enter();
    EXPECT_EQ(Choose(4, 0, "", (art_ + "Sign.sld").c_str()).view(), art_ + "Sign.SLD");
    Text("inner");
    Enter();
    EXPECT_EQ(Choose(4, 0, "", (art_ + "Sub\\*.sld").c_str()).view(), art_ + "Sub\\inner.SLD");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
