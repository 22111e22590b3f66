// The list's compact row store: what goes in comes back, across blocks, chunks of rows, sizes
// of one and more bytes, and caption edits.
#include <gtest/gtest.h>

#include <string>

#include "row_store.h"

namespace {

TEST(RowStoreTest, RowsReadBackAcrossBlocksAndForLargeTexts) {
    const std::string large(600 * 1024, 'x');  // more than a shared block's quarter
    constexpr int kRows = 70000;               // more than one chunk of rows
    // Text sizes from 0 to 299: below and above 128, where a size takes a second byte.
    const auto text = [](int i) { return std::string(i % 300, static_cast<char>('a' + i % 26)); };
    RowStore store;
    for (int i = 0; i < kRows; ++i) store.Append("label" + std::to_string(i), text(i));
    store.Append("large", large);
    store.Append("", "");
    store.Append("after", "small");
    ASSERT_EQ(store.Count(), std::size_t{kRows} + 3);
    for (int i = 0; i < kRows; i += 997) {
        EXPECT_EQ(store.Label(i), "label" + std::to_string(i));
        EXPECT_EQ(store.Text(i), text(i));
    }
    for (const int i : {127, 128, 65535, 65536, kRows - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.Label(i), "label" + std::to_string(i));
        EXPECT_EQ(store.Text(i), text(i));
    }
    EXPECT_EQ(store.Text(kRows), large);
    EXPECT_EQ(store.Label(kRows + 1), "");
    EXPECT_EQ(store.Text(kRows + 1), "");
    EXPECT_EQ(store.Label(kRows + 2), "after");
    EXPECT_EQ(store.Text(kRows + 2), "small");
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
    const std::string large(600 * 1024, 'y');
    store.Append("three", large);
    store.SetLabel(2, std::string(200, 'c'));
    EXPECT_EQ(store.Label(2), std::string(200, 'c'));
    EXPECT_EQ(store.Text(2), large);
    EXPECT_EQ(store.Label(1), "two");
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
    store.Append("again", "text");
    EXPECT_EQ(store.Label(0), "again");
}

}  // namespace
