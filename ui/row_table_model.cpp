#include "row_table_model.h"

#include <QString>
#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "cell_prefix.h"
#include "utf8.h"

namespace {

// No cell is wider than this many bytes of text can fill, so longer texts are cut first and
// a cell never lays out a text of many kilobytes to show its first few words.
constexpr std::size_t kMostBytesShown = 1024;

QString FromBytes(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Where a cell's text is cut: before the character that the limit would split, so that the
// cut never makes a character the text does not hold (a screen reader reads the whole cell).
// Only a valid sequence across the limit moves the cut: bytes that are no character before it
// stay shown, and so does a whole character just before a stray continuation byte.
std::size_t CellCut(std::string_view bytes) {
    if (bytes.size() <= kMostBytesShown) return bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t start = kMostBytesShown - 1; start + 4 > kMostBytesShown; --start) {
        const std::size_t length = ValidUtf8SequenceLength(data + start, bytes.size() - start);
        if (start + length > kMostBytesShown) return start;
    }
    return kMostBytesShown;
}

// The bytes a cell shows: a long text is cut.
std::string_view ShownBytes(std::string_view bytes) {
    return bytes.substr(0, CellCut(bytes));
}

QString CellText(std::string_view bytes) {
    return OneLine(FromBytes(ShownBytes(bytes)));
}

// A search text that the stored bytes can answer for, case-folded: not empty, and within the
// Basic Multilingual Plane, whose characters fold alone (Qt folds a surrogate pair in halves).
std::optional<std::u32string> FoldedSearch(const QString& text) {
    if (text.isEmpty()) return {};
    std::u32string folded;
    folded.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (c.isSurrogate()) return {};
        folded += QChar::toCaseFolded(char32_t{c.unicode()});
    }
    return folded;
}

}  // namespace

QString OneLine(QString text) {
    // Qt breaks lines at the two Unicode separators as well as at CR and LF.
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

RowTableModel::RowTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RowTableModel::Append(std::string_view label, std::string_view text) {
    rows_.Append(label, text);
}

void RowTableModel::Publish() {
    // A run stops below 2^29 entries, so the count always fits a model row.
    const int stored =
        static_cast<int>(std::min<std::size_t>(rows_.Count(), std::numeric_limits<int>::max()));
    if (stored <= published_) return;
    beginInsertRows({}, published_, stored - 1);
    published_ = stored;
    endInsertRows();
}

void RowTableModel::Clear() {
    beginResetModel();
    rows_.Clear();
    published_ = 0;
    endResetModel();
}

std::string_view RowTableModel::Label(int row) const {
    return row >= 0 && row < published_ ? rows_.Label(static_cast<std::size_t>(row))
                                        : std::string_view();
}

std::string_view RowTableModel::Text(int row) const {
    return row >= 0 && row < published_ ? rows_.Text(static_cast<std::size_t>(row))
                                        : std::string_view();
}

int RowTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : published_;
}

int RowTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

bool RowTableModel::IsCell(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.row() >= 0 &&
           index.row() < published_ && index.column() >= 0 && index.column() < kColumnCount;
}

std::string_view RowTableModel::CellBytes(const QModelIndex& index) const {
    return CellBytes(index.row(), index.column());
}

std::string_view RowTableModel::CellBytes(int row, int column) const {
    return column == static_cast<int>(Column::Label) ? Label(row) : Text(row);
}

QString RowTableModel::WholeText(const QModelIndex& index) const {
    return IsCell(index) ? FromBytes(CellBytes(index)) : QString();
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
    if (!IsCell(index)) return {};
    switch (role) {
        case Qt::DisplayRole:
            return CellText(CellBytes(index));
        case Qt::EditRole:
            // Only the caption is edited, and the editor starts from it whole.
            if (index.column() == static_cast<int>(Column::Label)) return WholeText(index);
            return {};
        default:
            return {};
    }
}

bool RowTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!IsCell(index) || index.column() != static_cast<int>(Column::Label) ||
        role != Qt::EditRole || !value.canConvert<QString>())
        return false;
    const QByteArray caption = value.toString().toUtf8();
    rows_.SetLabel(static_cast<std::size_t>(index.row()),
                   {caption.constData(), static_cast<std::size_t>(caption.size())});
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags RowTableModel::flags(const QModelIndex& index) const {
    if (!IsCell(index)) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (index.column() == static_cast<int>(Column::Label)) flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case static_cast<int>(Column::Label):
            return QStringLiteral("Label / Hash");
        case static_cast<int>(Column::Text):
            return QStringLiteral("String");
        default:
            return {};
    }
}

QModelIndexList RowTableModel::match(const QModelIndex& start, int role, const QVariant& value,
                                     int hits, Qt::MatchFlags flags) const {
    const bool typeAhead = role == Qt::DisplayRole && hits == 1 && IsCell(start) &&
                           (flags & ~Qt::MatchFlags(Qt::MatchWrap)) == Qt::MatchStartsWith &&
                           value.typeId() == QMetaType::QString;
    const QString text = typeAhead ? value.toString() : QString();
    const std::optional<std::u32string> folded = FoldedSearch(text);
    if (!folded) return QAbstractTableModel::match(start, role, value, hits, flags);

    // As the stock search: from start to the last row, then from the first row up to start.
    const int column = start.column();
    const auto found = [&](int row) {
        switch (CellStartsWith(ShownBytes(CellBytes(row, column)), *folded)) {
            case CellPrefix::Yes:
                return true;
            case CellPrefix::Unsettled:
                return CellText(CellBytes(row, column)).startsWith(text, Qt::CaseInsensitive);
            case CellPrefix::No:
                break;
        }
        return false;
    };
    for (int row = start.row(); row < published_; ++row) {
        if (found(row)) return {index(row, column)};
    }
    if (flags.testFlag(Qt::MatchWrap)) {
        for (int row = 0; row < start.row(); ++row) {
            if (found(row)) return {index(row, column)};
        }
    }
    return {};
}
