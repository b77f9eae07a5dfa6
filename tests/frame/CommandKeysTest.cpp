/*
 * Checks the lookup from a command number to its icon key, the table of rows behind it, and the
 * allocation and release of the menu tables. The lookups change the caller's number in place: a
 * negative result carries a flag beside the key.
 */
#include "frame/HMenue.h"
#include "tests/support/Session.h"

#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class CommandKeys : public SessionTest {};

struct IconCase {
    int16_t number;
    const char* key;
    int16_t numberAfter;
};

TEST_F(CommandKeys, FindCommandIconGivesTheKeyAndTheFlag) {
    const IconCase cases[] = {
        {3011, "OEFFNEN", 3011},
        {68, "KOPIEREN", -68},
        {1405, "SIGN", -1405},
        {-68, "", -68},
        {4, "", 4},
        {0, "", 0},
        {9923, "Zembrolit", 9923},
        {1320, "FontEdit", 1320},
        {9911, "FontEdit", 9911},
        {8973, "FontEdit", 8973},
        {705, "FrKorr2D", -705},
        {1116, "_DZBAER16", 1116},
        {643, "UmfPosit", -643},
    };
    for (const IconCase& c : cases) {
        int16_t n = c.number;
        // The old text must be overwritten even when nothing is found: 4, 0 and -68 all expect an
        // empty key and an unchanged number.
        ShortString<20> key("stale");
        FindCommandIcon(n, key);
        EXPECT_EQ(key.view(), c.key) << c.number;
        EXPECT_EQ(n, c.numberAfter) << c.number;
    }
}

TEST_F(CommandKeys, FindPanelIconDropsTheFlag) {
    int16_t n = 68;
    ShortString<20> key;
    FindPanelIcon(n, key);
    EXPECT_EQ(key.view(), "KOPIEREN");
    // FindCommandIcon turns the same 68 into -68.
    EXPECT_EQ(n, 68);
}

TEST_F(CommandKeys, TheTableHasItsShape) {
    std::vector<TCommandKeyRow> rows(kCommandKeyRowCount);
    FillCommandKeyTable(rows.data());
    int empty = 0, flags = 0, own = 0;
    std::set<int> numbers;
    for (const TCommandKeyRow& r : rows) {
        // Empty rows hold command 0 and are skipped before the duplicate check, where the second
        // of the two would fail.
        if (r.command == 0) {
            ++empty;
            EXPECT_TRUE(r.key.Empty());
            continue;
        }
        // The sign is only a flag, so 68 and -68 would count as one command held twice.
        EXPECT_TRUE(numbers.insert(std::abs(r.command)).second) << "twice: " << r.command;
        EXPECT_GE(r.key.len, 2);
        EXPECT_EQ(r.key.view().find(' '), std::string_view::npos) << r.key.view();
        if (r.command < 0) ++flags;
        if (r.key[1] == '_') ++own;
    }
    EXPECT_EQ(empty, 2);
    EXPECT_EQ(flags, 26);
    EXPECT_EQ(own, 87);
    // EXPECT_EQ binds its arguments to references, which a packed field may not allow; the unary
    // plus passes a temporary int.
    EXPECT_EQ(+rows[0].command, 3011);
    EXPECT_EQ(+rows[kCommandKeyRowCount - 1].command, 0); // a packed row: read by value
}

TEST_F(CommandKeys, AllocationHappensOnceUntilReset) {
    AllocateMenuTables();
    const TMenuSlot* slots = Menus.MenuSlots.get();
    const TCommandKeyRow* keys = Menus.CommandKeys.get();
    ASSERT_NE(slots, nullptr);
    ASSERT_NE(keys, nullptr);
    // Unchanged addresses afterwards show that a second call keeps the existing tables.
    AllocateMenuTables();
    EXPECT_EQ(Menus.MenuSlots.get(), slots);
    EXPECT_EQ(Menus.CommandKeys.get(), keys);
    ResetMenuTables();
    EXPECT_EQ(Menus.MenuSlots.get(), nullptr);
    EXPECT_EQ(Menus.CommandKeys.get(), nullptr);
    // Freeing must also work when the tables are already gone.
    FreeMenuTables();
    EXPECT_EQ(Menus.CommandKeys.get(), nullptr);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
