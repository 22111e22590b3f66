#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <string_view>

#include "row_store.h"

// A text as the list shows it, on one line: line breaks and tabs become blanks.
QString OneLine(QString text);

// The list's rows as a table of two columns over a RowStore. Rows appended to the store reach
// the model's users only when Publish says so, in one insertion, so that a run can append at
// any pace while the views catch up once a frame.
class RowTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum class Column { Label, Text };
    static constexpr int kColumnCount = 2;

    explicit RowTableModel(QObject* parent = nullptr);

    void Append(std::string_view label, std::string_view text);  // stored, shown at Publish
    void Publish();  // inserts the rows appended since the last call
    void Clear();    // removes every row and releases the store's memory
    std::size_t StoredRows() const { return rows_.Count(); }  // published or not

    // A published row's caption and text, whole and as stored (UTF-8).
    std::string_view Label(int row) const;
    std::string_view Text(int row) const;
    // A cell's whole text, as stored: what the cell shows before it is cut to one line.
    QString WholeText(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The view's type-ahead search (the first row from start on, wrapping, whose shown text
    // starts with a text of the Basic Multilingual Plane, without case) runs over the stored
    // bytes instead of making every row's text; every other search is the stock one, and both
    // find the same rows.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

  private:
    bool IsCell(const QModelIndex& index) const;
    std::string_view CellBytes(const QModelIndex& index) const;  // a cell's, checked by IsCell
    std::string_view CellBytes(int row, int column) const;

    RowStore rows_;
    int published_ = 0;
};
