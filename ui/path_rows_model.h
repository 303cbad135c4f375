#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "path_ranking.h"
#include "path_text.h"

// The Path window's rows as an item model: the cells' texts, and for a
// screen reader the whole row as one sentence (the first cell's accessible
// text, and every cell's accessible description).
class PathRowsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<PathRow> rows, bool withDoppler);
    // Row `index` measured again; its texts follow.
    void ReplaceRow(int index, const PathRow& row);

    const PathRow& RowAt(int index) const { return rows_[static_cast<std::size_t>(index)].row; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Shown {
        PathRow row;
        PathRowText text;
    };
    std::vector<Shown> rows_;
    bool withDoppler_ = false;
};
