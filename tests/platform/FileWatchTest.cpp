// The file watch: a read leaves the file unchanged; writing into it, cutting it, changing its
// attributes, renaming another file over it, removing and making it anew each count as a change,
// even right after the watch started and at the same size.
#include "platform/FileWatch.h"
#include "tests/support/Session.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class FileWatch : public SessionTest {};

TEST_F(FileWatch, EveryChangeToTheFileOrItsNameIsSeenAndAReadIsNot) {
    const std::string name = Path("RELIEF.TMR").string();
    const std::string other = Path("OTHER.TMR").string();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changes;
    } cases[] = {
        {"read",
         [&] {
             std::ifstream in(name);
             std::string s((std::istreambuf_iterator<char>(in)), {});
         },
         false},
        {"another file written", [&] { WriteFile("OTHER.TMR", "abcd"); }, false},
        {"written in place at the same size",
         [&] { std::fstream(name, std::ios::in | std::ios::out | std::ios::binary) << 'x'; }, true},
        {"cut to nothing", [&] { std::ofstream(name, std::ios::trunc).flush(); }, true},
        {"attributes", [&] { chmod(name.c_str(), 0600); }, true},
        {"another renamed over it",
         [&] {
             WriteFile("OTHER.TMR", "abcd");
             std::filesystem::rename(other, name);
         },
         true},
        {"removed and made anew",
         [&] {
             std::filesystem::remove(name);
             WriteFile("RELIEF.TMR", "abcd");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("RELIEF.TMR", "abcd");
        TFileWatch watch;
        ASSERT_TRUE(watch.Start(name));
        EXPECT_EQ(watch.FileName(), name);
        EXPECT_TRUE(watch.Unchanged());
        c.change();
        EXPECT_EQ(watch.Unchanged(), !c.changes);
        EXPECT_EQ(watch.Unchanged(), !c.changes) << "a change stays seen";
    }
    TFileWatch missing;
    EXPECT_FALSE(missing.Start(Path("NONE.TMR").string()));
    EXPECT_FALSE(missing.Unchanged()) << "a file that cannot be watched counts as changed";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
