// Values by row in pages made on first use: what the edit history and the source texts keep for
// the few edited rows of a table of any size.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "RowPages.h"

namespace zarn {
namespace {

constexpr std::size_t kPage = RowPages<int>::kPageRows;

TEST(RowPages, ARowFarOutMakesOnlyItsOwnPage) {
    RowPages<int> values;
    EXPECT_EQ(values.find(0), nullptr);
    values.at(999'999) = 7;
    ASSERT_NE(values.find(999'999), nullptr);
    EXPECT_EQ(*values.find(999'999), 7);
    // Its page's other rows hold nothing yet; the pages before it were never made.
    EXPECT_EQ(*values.find(999'999 / kPage * kPage), 0);
    EXPECT_EQ(values.find(0), nullptr);
    EXPECT_EQ(values.find(999'999 - kPage), nullptr);
    EXPECT_EQ(values.find(std::size_t{50'000'000}), nullptr);  // beyond every page

    std::vector<std::size_t> visited;
    values.forEach([&](std::size_t row, int) { visited.push_back(row); });
    ASSERT_EQ(visited.size(), kPage);  // one page
    EXPECT_EQ(visited.front(), 999'999 / kPage * kPage);

    values.clear();
    EXPECT_EQ(values.find(999'999), nullptr);
}

TEST(RowPages, ValuesStayWhereTheyAreWhileOtherPagesComeAndVisitsGoInRowOrder) {
    RowPages<std::string_view> values;
    std::string_view& first = values.at(kPage + 1);
    first = "second page";
    // Pages made before and after it move nothing of it.
    for (const std::size_t row : {std::size_t{3}, 10 * kPage, 2 * kPage - 1})
        values.at(row) = "set";
    EXPECT_EQ(&first, values.find(kPage + 1));
    EXPECT_EQ(first, "second page");

    std::vector<std::pair<std::size_t, std::string_view>> set;
    values.forEach([&](std::size_t row, std::string_view value) {
        if (value.data() != nullptr) set.emplace_back(row, value);
    });
    const std::vector<std::pair<std::size_t, std::string_view>> expected = {
        {3, "set"}, {kPage + 1, "second page"}, {2 * kPage - 1, "set"}, {10 * kPage, "set"}};
    EXPECT_EQ(set, expected);
}

}  // namespace
}  // namespace zarn
