// The file classes of the file dialog: filters, extension lists, default extensions of typed
// names and the final extension check.
#include "platform/FileClasses.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(FileClasses, FiltersAndListsOfBuiltAndFixedClasses) {
    struct Case {
        uint8_t cls;
        const char* ext;
        const char* filter;
        const char* list;
    };
    // Classes 0 and 10 build both strings from the extension passed in, and class 10 falls back to
    // all files when it is empty or ".*". Classes 29 and 255 give all files too, even with ".SLD"
    // passed. The list is a run of extensions padded to four characters, hence the blank in
    // ".EPS.AI ". It can hold more than the filter shows: class 21 lists ".PCX" but offers no such
    // pattern.
    const Case cases[] = {
        {0, ".SLD", "SLD|*.SLD|", ".SLD"},
        {10, ".HZE", "HZE|*.HZE|", ".HZE"},
        {10, "", "*.*|*.*|", ".*"},
        {10, ".*", "*.*|*.*|", ".*"},
        {2, "", "RO1|*.ro1|", ".RO1"},
        {9, "", "Postscript Vector EPS, AI|*.eps;*.ai|EPS|*.eps|AI |*.ai|", ".EPS.AI "},
        {21, "", "BMP, GIF, JPG|*.bmp;*.gif;*.jpg|BMP|*.bmp|GIF|*.gif|JPG|*.jpg|",
         ".PCX.BMP.GIF.JPG"},
        {29, ".SLD", "*.*|*.*|", ".*"},
        {255, "", "*.*|*.*|", ".*"},
    };
    for (const Case& c : cases) {
        // The cast makes a failure show the class as a number; a uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(int(c.cls));
        EXPECT_EQ(FileClassFilter(c.cls, c.ext), c.filter);
        EXPECT_EQ(FileClassExtensionList(c.cls, c.ext), c.list);
    }
    // Every fixed class has a filter of description-pattern pairs.
    for (int cls = 1; cls <= 28; ++cls) {
        // With no extension, class 10 rightly gives ".*", which the last check of this loop would
        // report as a failure.
        if (cls == 10) continue;
        const auto filters = SplitFileFilter(FileClassFilter(uint8_t(cls), ""));
        EXPECT_FALSE(filters.empty()) << cls;
        EXPECT_NE(FileClassExtensionList(uint8_t(cls), ""), ".*") << cls;
    }
}

TEST(FileClasses, TheHpglFilterListsTheUsualExtensions) {
    const auto f = SplitFileFilter(FileClassFilter(19, ""));
    // Stops the test here when the filter is empty, since f[0] is read below.
    ASSERT_FALSE(f.empty());
    for (const char* name : {"shapes.hpgl", "SHAPES.PLT", "shapes.hpg"})
        EXPECT_TRUE(NameMatchesPattern(f[0].pattern, name)) << name;
    EXPECT_EQ(f[0].defaultExtension, "plt");
}

TEST(FileClasses, FilterEntriesGiveLowerCasePatternsAndDefaultExtensions) {
    const auto f = SplitFileFilter(FileClassFilter(15, ""));
    // Must be an ASSERT, because the checks below index up to f[4].
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0].pattern, "*.pcx;*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff");
    // An entry with several patterns takes its default extension from the first one, here "*.pcx".
    EXPECT_EQ(f[0].defaultExtension, "pcx");
    EXPECT_EQ(f[4].description, "JPG");
    EXPECT_EQ(f[4].defaultExtension, "jpg");
    EXPECT_EQ(SplitFileFilter("SLD|*.SLD|")[0].pattern, "*.sld");
    // "*.*" has no extension to offer, so a typed name stays as it is under this filter.
    EXPECT_EQ(SplitFileFilter("*.*|*.*|")[0].defaultExtension, "");
    // A pattern padded with a blank gives its extension without it.
    EXPECT_EQ(SplitFileFilter(FileClassFilter(24, ""))[1].defaultExtension, "nc");
}

TEST(FileClasses, PatternsMatchNamesWhateverTheirCase) {
    EXPECT_TRUE(NameMatchesPattern("*.sld;*.ro1;*.h2r", "SIGN.SLD"));
    EXPECT_TRUE(NameMatchesPattern("*.sld;*.ro1;*.h2r", "plate.Ro1"));
    EXPECT_FALSE(NameMatchesPattern("*.sld;*.ro1;*.h2r", "plate.dxf"));
    EXPECT_TRUE(NameMatchesPattern("*.nc ", "part.NC"));
    // "*.*" also matches a name without a dot.
    EXPECT_TRUE(NameMatchesPattern("*.*", "README"));
}

TEST(FileClasses, TypedNamesReceiveTheDefaultExtension) {
    EXPECT_EQ(WithDefaultExtension("sign", "sld"), "sign.sld");
    // A lone dot at the end counts as no extension and is not doubled.
    EXPECT_EQ(WithDefaultExtension("sign.", "sld"), "sign.sld");
    EXPECT_EQ(WithDefaultExtension("sign.ro1", "sld"), "sign.ro1");
    // Only a dot after the last backslash counts, so the one in "V1.0" does not stop "sld" from
    // being added.
    EXPECT_EQ(WithDefaultExtension("C:\\V1.0\\sign", "sld"), "C:\\V1.0\\sign.sld");
    EXPECT_EQ(WithDefaultExtension("sign", ""), "sign");
    EXPECT_EQ(NameExtension("a.b\\name"), "");
    EXPECT_EQ(NameExtension("name."), ".");
}

TEST(FileClasses, FinalCheckUpperCasesTheExtensionAndTestsTheClass) {
    struct Case {
        uint8_t cls;
        const char* ext;
        const char* path;
        const char* result; // empty: rejected
    };
    // Only the extension changes case: in the row that passes ".S\xC4V", byte E4 becomes C4 after
    // the dot but stays in the name. The blank in ".NC " does not keep "part.nc" from matching,
    // and "photo.JPEG" passes although its extension is longer than four characters. A name
    // without an extension fails under ".SLD".
    const Case cases[] = {
        {0, ".NC ", "C:\\JOB\\part.nc", "C:\\JOB\\part.NC"},
        {9, "", "logo.ai", "logo.AI"},
        {9, "", "logo.eps", "logo.EPS"},
        {4, "", "D:\\art\\plate.ro1", "D:\\art\\plate.RO1"},
        {4, "", "D:\\art\\plate.dxf", ""},
        {21, "", "pic.pcx", "pic.PCX"},
        {22, "", "r.hrs", "r.HRS"},
        {26, "", "clip.mp4", "clip.MP4"},
        {10, "", "any.thing", "any.THING"},
        {0, ".SLD", "sign.sld", "sign.SLD"},
        {0, ".SLD", "sign", ""},
        {0, ".SLD", "gr\xE4n.s\xE4v", ""},
        {0, ".S\xC4V", "gr\xE4n.s\xE4v", "gr\xE4n.S\xC4V"},
        {15, "", "photo.JPEG", "photo.JPEG"},
        // HP-GL as plotting tools name it.
        {19, "", "logo.hpgl", "logo.HPGL"},
        {19, "", "logo.plt", "logo.PLT"},
        {19, "", "logo.hpg", "logo.HPG"},
        {28, "", "logo.hpgl", "logo.HPGL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh copy for each row, because the check rewrites its argument: the extension in
        // upper case on success, an empty path on refusal.
        Str255 path(c.path);
        const bool passed = CheckChosenExtension(path, FileClassExtensionList(c.cls, c.ext));
        EXPECT_EQ(path.view(), c.result);
        EXPECT_EQ(passed, *c.result != 0);
    }
    // An empty path passes and stays empty, so only the return value tells a refusal from a path
    // that was empty before.
    Str255 empty;
    EXPECT_TRUE(CheckChosenExtension(empty, ".SLD"));
    EXPECT_TRUE(empty.Empty());
}

TEST(FileClasses, SaveUnderABareNameEndsWithTheClassExtension) {
    // The dialog appends the filter's default extension; the check upper-cases it.
    const auto filters = SplitFileFilter(FileClassFilter(0, ".SLD"));
    // Both forms become "sign.sld" first, then "sign.SLD"; the typed part keeps its case.
    for (const char* typed : {"sign", "sign."}) {
        Str255 path(WithDefaultExtension(typed, filters[0].defaultExtension));
        EXPECT_TRUE(CheckChosenExtension(path, FileClassExtensionList(0, ".SLD")));
        EXPECT_EQ(path.view(), "sign.SLD");
    }
}

TEST(FileClasses, PreviewIsOfferedForViewableClassesWhenOpening) {
    // The last argument turns the preview off: class 4 has one with false and none with true.
    // Class 0 is decided by its extension, so ".STL" has a preview and ".DXF" has none.
    EXPECT_TRUE(PreviewAllowed(4, "", false));
    EXPECT_FALSE(PreviewAllowed(4, "", true));
    EXPECT_TRUE(PreviewAllowed(0, ".STL", false));
    EXPECT_FALSE(PreviewAllowed(0, ".DXF", false));
    for (int cls : {9, 10, 11, 12, 17, 19, 21, 23, 24, 25, 26, 28})
        EXPECT_FALSE(PreviewAllowed(uint8_t(cls), "", false)) << cls;
    EXPECT_EQ(FileDialogTitle(1), 739);
    EXPECT_EQ(FileDialogTitle(3), 3373);
    EXPECT_EQ(FileDialogTitle(7), 598);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
