// The list's type-ahead search over the stored bytes against Qt's own search over the shown
// texts: the same row for every search text, start row, column and wrap, on rows whose shown
// text differs from their bytes.
#include <gtest/gtest.h>

#include <QStringList>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "row_table_model.h"

namespace {

// index() takes its column as an int, so the model's column enumerators are converted once here.
constexpr int kLabel = static_cast<int>(RowTableModel::Column::Label);
constexpr int kText = static_cast<int>(RowTableModel::Column::Text);
// Qt::MatchCaseSensitive is left out, so letter case is ignored. With MatchWrap the search goes on
// from row 0 after the last row and ends just before the row it started from.
constexpr Qt::MatchFlags kTypeAhead = Qt::MatchStartsWith | Qt::MatchWrap;

// A text longer than a cell shows, with a two-byte character across the cut.
std::string LongText() {
    // The 1023 letters put the two bytes of the accented letter at positions 1024 and 1025,
    // counted from 1. Changing the count moves that letter off the cut.
    return std::string(1023, 'a') + "\xC3\xA9" + std::string(100, 'b');
}

// The order matters: the expected rows in FindsTheRowsTheShownTextsStartWith are positions in this
// list, 0 to 15, so a new row belongs at the end. Some literals are split after a hex escape
// because the escape would otherwise swallow following letters that are hex digits, as the "e" of
// "elvin" after \xAA.
const std::vector<std::pair<std::string, std::string>>& TrickyRows() {
    static const std::vector<std::pair<std::string, std::string>> rows = {
        {"menu.start", "Start a new journey"},
        {"Menu.Quit", "\tTabbed text"},
        {"", ""},
        {"\r\nbreak", "line\nbreak"},
        {"\xE2\x80\xA8sep", "x\xE2\x80\xA9y"},  // line and paragraph separators
        {"\xE2\x84\xAA"
         "elvin",
         "\xC5\xBFtop"},  // KELVIN SIGN, LATIN SMALL LONG S
        {"\xD0\x9C\xD0\xB5\xD0\xBD\xD1\x8E",
         "Stra\xC3\x9F"
         "e"},  // Cyrillic, sharp s
        {"\xFF\xFE"
         "bad",
         "ok\xC3"},  // bytes that are not UTF-8
        {"MENU.START", LongText()},
        {"\xC4\xB0stanbul", "\xC7\x85ungla"},  // capital I with dot, title-case dz digraph
        {"0x39EFC377", "\xF0\x9F\x8F\xAEmenu"},
        {"menu", "k"},
        {"\xE2\x84\xA6mega", "\xCF\x82\xCF\x83"},  // OHM SIGN, final and plain small sigma
        {"\xD0\x9C\xD0\x95\xD0\x9D\xD0\xAE",
         "\xC3\x89t\xC3\xA9"},  // Cyrillic capitals; E with acute, as one character
        {"\xF0\x90\x90\x80x",
         "E\xCC\x81t\xC3\xA9"},  // DESERET CAPITAL LONG I; E and a combining acute
        {"\xEF\xBB\xBF"
         "Byte order mark",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "twice"},  // a byte order mark opening the text, then one after it
    };
    return rows;
}

const QStringList& SearchTexts() {
    static const QStringList texts = {
        "m",
        "menu",
        "MENU.S",
        "menu.startx",
        " ",
        "  break",
        "\t",
        "k",
        "kelvin",
        "KELV",
        "s",
        "st",
        "stop",
        "x y",
        "x",
        "i",
        "istan",
        "0X39",
        "z",
        "",
        "ok",
        "b",
        "bad",
        "line b",
        "stras",
        "d",
        "dzu",
        "men\u00FC",
        "\u041C",
        "\u043C\u0435",
        "\u043C\u0435\u043D\u044E",
        "\u041C\u0415\u041D",
        "\u03C9m",
        "\u03A9",
        "\u2126MEGA",
        "\u03C3\u03C3",
        "\u03C2",
        "\u03A3",
        "\u00DF",
        "\u01C6",
        "\u01C4u",
        "\u00E9",
        "\u00C9t",
        "e\u0301",
        "\u0301",
        "\U00010428",
        "\U00010400x",
        "byte",
        QStringLiteral("\uFEFF"),
        QStringLiteral("\uFEFFtw"),
        QString(1021, u'a'),
        QString(1022, u'a'),
        "a",
    };
    return texts;
}

class RowMatchTest : public testing::Test {
  protected:
    // Runs before each test of the fixture on a fresh model. The last Append must stay after
    // Publish(): published, "zzz" would become row 16 and the search for "z" would find it instead
    // of nothing.
    void SetUp() override {
        for (const auto& [label, text] : TrickyRows()) model.Append(label, text);
        model.Publish();
        model.Append("zzz", "zzz");  // stored but not yet shown: no search finds it
    }
    // Calls the model's own match() and asks for one hit, so the result holds the first matching
    // row, or is empty.
    QModelIndexList Fast(int row, int column, const QString& text, Qt::MatchFlags flags) const {
        return model.match(model.index(row, column), Qt::DisplayRole, text, 1, flags);
    }
    // The qualified name bypasses the model's override and runs Qt's base search, which reads the
    // shown texts through data(). Both searches thus work on the same object, and their indexes
    // can be compared directly.
    QModelIndexList Stock(int row, int column, const QString& text, Qt::MatchFlags flags) const {
        return model.QAbstractItemModel::match(model.index(row, column), Qt::DisplayRole, text, 1,
                                               flags);
    }
    // Turns an empty result into -1, the value the table of cases uses for "not found".
    int FoundRow(int row, int column, const QString& text, Qt::MatchFlags flags) const {
        const QModelIndexList found = Fast(row, column, text, flags);
        return found.isEmpty() ? -1 : found.first().row();
    }

    RowTableModel model;
};

// Compares the two searches over the whole grid of search texts, wrap on and off, both columns and
// the 16 published rows as starting points. It shows only that they agree; the next test pins down
// which row is right.
TEST_F(RowMatchTest, FindsWhatTheStockSearchFindsFromEveryRowInBothColumns) {
    const int rows = model.rowCount();
    for (const QString& text : SearchTexts()) {
        // The single flag is wrapped in Qt::MatchFlags so that both entries of the braced list
        // have the same type, which the loop needs to deduce it.
        for (const Qt::MatchFlags flags : {kTypeAhead, Qt::MatchFlags(Qt::MatchStartsWith)}) {
            for (const int column : {kLabel, kText}) {
                for (int row = 0; row < rows; ++row) {
                    // Some search texts are over a thousand characters long, so the message shows
                    // the first 12 and the full length, which tells the runs of "a" apart.
                    SCOPED_TRACE(testing::Message()
                                 << "search \"" << text.left(12).toStdString() << "\" ("
                                 << text.size() << ") from row " << row << " column " << column
                                 << " wrap " << flags.testFlag(Qt::MatchWrap));
                    EXPECT_EQ(Fast(row, column, text, flags), Stock(row, column, text, flags));
                }
            }
        }
    }
}

// Checks fixed row numbers worked out by hand from TrickyRows(). For example, "stop" from row 6 in
// the text column matches nothing down to row 15, wraps to row 0, passes "Start a new journey" and
// stops at row 5, whose long s folds to "s".
TEST_F(RowMatchTest, FindsTheRowsTheShownTextsStartWith) {
    const int last = model.rowCount() - 1;
    // Where several rows match, the start decides: the small Cyrillic letters searched from row 7
    // give 13, though row 6 starts with them too. The search text itself is not altered, so a tab
    // finds nothing, while a blank finds the cell whose tab is shown as one.
    const struct {
        const char* name;
        int start;
        int column;
        QString text;
        Qt::MatchFlags flags;
        int row;
    } cases[] = {
        {"case folded, from the start row on", 1, kLabel, "MENU", kTypeAhead, 1},
        {"wraps from the last row to the first", last, kLabel, "menu.s", kTypeAhead, 0},
        {"no wrap: nothing after the last row", last, kLabel, "menu.s", Qt::MatchStartsWith, -1},
        {"the start row itself matches", 11, kLabel, "menu", kTypeAhead, 11},
        {"line breaks are shown as blanks", 0, kLabel, "  b", kTypeAhead, 3},
        {"a tab is shown as a blank", 0, kText, " tab", kTypeAhead, 1},
        {"nor does a tab match the tab it was", 0, kText, "\t", kTypeAhead, -1},
        {"a line separator is shown as a blank", 0, kLabel, " sep", kTypeAhead, 4},
        {"KELVIN SIGN folds to k", 0, kLabel, "kelvin", kTypeAhead, 5},
        {"LATIN SMALL LONG S folds to s", 6, kText, "stop", kTypeAhead, 5},
        {"the current column alone", 0, kText, "menu", kTypeAhead, -1},
        {"a shown text cut short is shorter", 0, kText, QString(1024, u'a'), kTypeAhead, -1},
        {"rows not yet shown are not searched", 0, kLabel, "z", kTypeAhead, -1},
        {"outside ASCII too", 0, kLabel, "\u043C\u0435", kTypeAhead, 6},
        {"OHM SIGN folds to small omega", 0, kLabel, "\u03C9M", kTypeAhead, 12},
        {"final sigma folds to sigma", 0, kText, "\u03A3\u03C3", kTypeAhead, 12},
        {"capital Cyrillic folds to small", 7, kLabel, "\u043C\u0435\u043D", kTypeAhead, 13},
        {"a composed letter is no letter and its mark", 0, kText, "\u00E9t", kTypeAhead, 13},
        {"beyond the Basic Multilingual Plane", 0, kLabel, "\U00010428", kTypeAhead, 14},
        {"a byte order mark opening a text is not shown", 0, kLabel, "byte", kTypeAhead, 15},
        {"one after it is", 0, kText, QStringLiteral("\uFEFFtw"), kTypeAhead, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed row catches a mistake that both searches share, which the comparison below
        // would let through.
        EXPECT_EQ(FoundRow(c.start, c.column, c.text, c.flags), c.row);
        EXPECT_EQ(Fast(c.start, c.column, c.text, c.flags),
                  Stock(c.start, c.column, c.text, c.flags));
    }
}

// Pieces of bytes that cells and search texts are made of at random: letters with their case
// and special folds, marks, blanks and breaks, a byte order mark, characters beyond the Basic
// Multilingual Plane, and bytes that are not UTF-8.
const std::vector<std::string>& Pieces() {
    // The NUL piece is built by count, since a plain "\0" literal would convert to an empty
    // string. Pieces can also join into new characters: the unfinished "\xE2\x84" followed by
    // "\x80" makes the valid U+2100.
    static const std::vector<std::string> pieces = {
        "a",
        "A",
        "k",
        "K",
        "s",
        "S",
        "i",
        "I",
        " ",
        "\t",
        "\r",
        "\n",
        std::string(1, '\0'),
        "\xC3\x9F",
        "\xE1\xBA\x9E",
        "\xC4\xB0",
        "\xC4\xB1",
        "\xC5\xBF",
        "\xE2\x84\xAA",
        "\xE2\x84\xAB",
        "\xC3\xA5",
        "\xCF\x82",
        "\xCF\x83",
        "\xCE\xA3",
        "\xCD\x85",
        "\xCE\xB9",
        "\xE1\xBE\xBE",
        "\xCC\x81",
        "\xD0\x90",
        "\xD0\xB0",
        "\xD4\xB1",
        "\xD5\xA1",
        "\xE1\x82\xA0",
        "\xE2\xB4\x80",
        "\xE1\x8E\xA0",
        "\xEA\xAD\xB0",
        "\xE2\x80\xA8",
        "\xE2\x80\xA9",
        "\xEF\xBB\xBF",
        "\xEF\xBF\xBD",
        "\xF0\x90\x90\x80",
        "\xF0\x90\x90\xA8",
        "\xF0\x9F\x98\x80",
        "\xFF",
        "\x80",
        "\xC0\x80",
        "\xED\xA0\x80",
        "\xC3",
        "\xE2\x84",
    };
    return pieces;
}

// Joins 0 to most - 1 random pieces, so most must not be 0. Only callers passing more than 8 can
// get the long run: cells, with 10, have one in about 1 case of 16, while search texts, with 4,
// stay at three pieces or fewer.
std::string RandomBytes(std::mt19937& random, std::size_t most) {
    std::string bytes;
    if (most > 8 && random() % 16 == 0) bytes.assign(1020 + random() % 4, 'a');  // near the cut
    for (std::size_t n = random() % most; n > 0; --n) bytes += Pieces()[random() % Pieces().size()];
    return bytes;
}

// Looks for disagreements the hand-picked rows miss. The numbers come from the engine by plain
// remainder, without a library distribution, whose results may differ between standard libraries.
TEST(RowMatch, FindsWhatTheStockSearchFindsOnRandomRows) {
    std::mt19937 random(20261223);  // fixed: the same cases every run
    for (int round = 0; round < 3000; ++round) {
        RowTableModel model;
        const int rows = 1 + static_cast<int>(random() % 5);
        for (int row = 0; row < rows; ++row)
            model.Append(RandomBytes(random, 10), RandomBytes(random, 10));
        // Needed before searching: appended rows are not found until they are published.
        model.Publish();
        const std::string search = RandomBytes(random, 4);
        // The explicit size keeps NUL bytes inside the search text. Decoding also drops a leading
        // byte order mark and replaces invalid bytes with U+FFFD, so a search made of "\xFF" looks
        // for that replacement character.
        const QString text =
            QString::fromUtf8(search.data(), static_cast<qsizetype>(search.size()));
        for (const int column : {kLabel, kText}) {
            for (int row = 0; row < rows; ++row) {
                const QModelIndex start = model.index(row, column);
                SCOPED_TRACE(testing::Message()
                             << "round " << round << " row " << row << " column " << column);
                EXPECT_EQ(
                    model.match(start, Qt::DisplayRole, text, 1, kTypeAhead),
                    model.QAbstractItemModel::match(start, Qt::DisplayRole, text, 1, kTypeAhead));
            }
        }
    }
}

}  // namespace
