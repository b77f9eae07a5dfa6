// The CAM order display: items read from the order file (names cut at their first NUL, stray
// records skipped, a damaged count stops the reading), their labels' text and place (the lowest
// corner of the rotated box), and the labels drawn into the view.
#include "vectordata/CamSortHelp.h"

#include "tests/construct/ConstructionFixture.h"
#include "tests/support/Reference.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Item(float x1, float y1, float x2, float y2, float angle,
                                const std::string& name, int32_t count) {
    std::vector<TVectorRecord> h(7);
    h[0] = R(97, x1, y1);
    h[1] = R(0, x2, y2);
    h[2] = R(0, 0, 0, angle);
    std::memcpy(&h[2].X, &count, 4);
    char bytes[36] = {};
    std::memcpy(bytes, name.data(), std::min<size_t>(name.size(), 36));
    const uint8_t ops[] = {95, 94, 93};
    for (int k = 0; k < 3; ++k) {
        h[3 + k].Op = ops[k];
        std::memcpy(&h[3 + k].X, bytes + 12 * k, 12);
    }
    h[6] = R(0, x1 + 1, y1 + 1);
    for (int32_t k = 0; k < count; ++k) h.push_back(R(k ? 10 : 11, x1 + k, y1));
    return h;
}

class CamSortHelp : public ConstructionTest {};

TEST_F(CamSortHelp, ItemsAreReadInOrderWithTheirNames) {
    const std::string longName(40, 'N');
    auto file = Join({Item(0, 0, 10, 10, 0, "Sign", 3),
                      {R(11), R(10), R(10), R(10), R(10), R(10), R(10), R(10)},
                      Item(20, 0, 30, 5, 0, longName, 0),
                      Item(40, 0, 50, 5, 0, "x", 2)});
    // A damaged (negative) count ends the reading rather than going back.
    auto bad = Item(60, 0, 70, 5, 0, "bad", 0);
    const int32_t negative = -20;
    std::memcpy(&bad[2].X, &negative, 4);
    file.insert(file.end(), bad.begin(), bad.end());
    file.insert(file.end(), {R(97), R(0)}); // fewer than 7 left
    WriteRecords(kCamSortFile, file);
    const auto items = ReadCamOrderItems(WorkFile(kCamSortFile).view());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Name, "Sign");
    EXPECT_EQ(items[0].Count, 3);
    EXPECT_EQ(items[1].Start, 7 + 3 + 8);
    EXPECT_EQ(items[1].Name, std::string(36, 'N'));
    EXPECT_EQ(items[2].Name, "x");
    EXPECT_TRUE(ReadCamOrderItems(WorkFile("missing.RO1").view()).empty());
}

TEST_F(CamSortHelp, LabelsAndTheirPlaces) {
    const auto recs = Item(0, 0, 10, 4, static_cast<float>(std::numbers::pi / 2), "Plate", 0);
    TCamOrderItem item;
    std::copy(recs.begin(), recs.begin() + 7, item.Head);
    item.Name = "Plate";
    float x = 0, y = 0;
    Str255 text;
    CamOrderLabel(item, 11, false, x, y, text);
    EXPECT_EQ(text.view(), "012");
    // Turned a quarter about its centre (5, 2): the box spans 3 .. 7 in X and -3 .. 7 in Y.
    EXPECT_NEAR(x, 3, 1e-4);
    EXPECT_NEAR(y, -3, 1e-4);
    CamOrderLabel(item, 999, false, x, y, text);
    EXPECT_EQ(text.view(), "1000");
    CamOrderLabel(item, 0, true, x, y, text);
    EXPECT_EQ(text.view(), "Plate");
}

TEST_F(CamSortHelp, TheNumbersAreDrawnIntoTheView) {
    WriteRecords(kCamSortFile,
                 Join({Item(10, 10, 30, 20, 0, "", 0), Item(50, 10, 60, 20, 0, "", 0)}));
    DrawViewBackground();
    const auto before = Host().Fb().pixels;
    ShowCamSortNumbers();
    int changed = 0;
    const auto after = Host().Fb().pixels;
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_GT(changed, 40) << "labels and markers";
}

TEST_F(CamSortHelp, TheOrderAsItsReferencePicture) {
    // Three plates in their machining order, the second turned by 30 degrees; their own records
    // redrawn (view mode 1) and the markers at the box centres.
    auto plate = [](float x, float y, float w, float h, float angle) {
        auto item = Item(x, y, x + w, y + h, angle, "", 5);
        // The plate's own outline turned with its box about the box's centre.
        const double cx = x + w / 2, cy = y + h / 2, c = std::cos(angle), s = std::sin(angle);
        const float corners[5][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
        for (int k = 0; k < 5; ++k) {
            const double dx = corners[k][0] - cx, dy = corners[k][1] - cy;
            item[7 + k] = R(k ? 10 : 11, static_cast<float>(cx + dx * c - dy * s),
                            static_cast<float>(cy + dx * s + dy * c));
        }
        return item;
    };
    WriteRecords(kCamSortFile,
                 Join({plate(10, 10, 20, 15, 0),
                       plate(45, 15, 20, 10, static_cast<float>(std::numbers::pi / 6)),
                       plate(75, 20, 15, 20, 0)}));
    CamSortDisplay.ViewMode = 1;
    CamSortDisplay.MarkerMode = 2;
    DrawViewBackground();
    ShowCamSortNumbers();
    CamSortDisplay = TCamSortDisplay{};
    if (!MatchReferencePicture(Host().Fb(), "tests/vectordata/data/CamOrder.png"))
        GTEST_SKIP() << "reference written";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
