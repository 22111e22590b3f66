// The list's compact row store: what goes in comes back, across blocks and caption edits.
#include <gtest/gtest.h>

#include <string>

#include "row_store.h"

namespace {

TEST(RowStoreTest, RowsReadBackAcrossBlocksAndForLargeTexts) {
    const std::string large(600 * 1024, 'x');  // more than a shared block's quarter
    RowStore store;
    for (int i = 0; i < 40000; ++i)
        store.Append("label" + std::to_string(i), std::string(i % 70, 'a' + i % 26));
    store.Append("large", large);
    store.Append("", "");
    store.Append("after", "small");
    ASSERT_EQ(store.Count(), 40003u);
    for (int i = 0; i < 40000; i += 997) {
        EXPECT_EQ(store.Label(i), "label" + std::to_string(i));
        EXPECT_EQ(store.Text(i), std::string(i % 70, 'a' + i % 26));
    }
    EXPECT_EQ(store.Text(40000), large);
    EXPECT_EQ(store.Label(40001), "");
    EXPECT_EQ(store.Text(40001), "");
    EXPECT_EQ(store.Label(40002), "after");
    EXPECT_EQ(store.Text(40002), "small");
}

TEST(RowStoreTest, SetLabelRepointsThatRowOnlyAndClearEmpties) {
    RowStore store;
    store.Append("one", "first");
    store.Append("two", "second");
    store.SetLabel(0, "renamed caption");
    EXPECT_EQ(store.Label(0), "renamed caption");
    EXPECT_EQ(store.Text(0), "first");
    EXPECT_EQ(store.Label(1), "two");
    store.SetLabel(0, "");
    EXPECT_EQ(store.Label(0), "");
    EXPECT_EQ(store.Text(0), "first");
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
    store.Append("again", "text");
    EXPECT_EQ(store.Label(0), "again");
}

}  // namespace
