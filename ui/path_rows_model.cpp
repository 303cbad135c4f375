/*
 * Holds the Path window's rows, each with its texts made once in SetRows or ReplaceRow, so data
 * only looks cells up. withDoppler_ decides both how the texts are made and how many trailing
 * columns columnCount reports. Only a reset through SetRows changes it. The first column carries
 * the whole spoken row as its accessible text, and every column carries it as its description.
 */
#include "path_rows_model.h"

#include <iterator>

namespace {

constexpr int kCallColumn = 0;

// The length is passed explicitly, so a string with embedded nulls is converted whole.
QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

const std::string& Cell(const PathRowText& text, int column)
{
    // The order here must follow kPathColumns, frequency columns last. The assertion checks only
    // the count. column is not range-checked here; data checks it against columnCount first.
    const std::string* cells[] = {&text.callSign,   &text.azimuth,    &text.elevation,  &text.dxElevation,
                                  &text.crossTrack, &text.crossing,   &text.commonView, &text.doppler,
                                  &text.dopplerRate, &text.snr};
    static_assert(std::size(cells) == std::size(kPathColumns));
    return *cells[column];
}

} // namespace

void PathRowsModel::SetRows(std::vector<PathRow> rows, bool withDoppler)
{
    // A reset rather than row signals, because the column count can change with withDoppler.
    beginResetModel();
    withDoppler_ = withDoppler;
    rows_.clear();
    rows_.reserve(rows.size());
    // Each row's text is made before the row is moved into place.
    for (PathRow& row : rows) {
        PathRowText text = PathRowTextOf(row, withDoppler);
        rows_.push_back({std::move(row), std::move(text)});
    }
    endResetModel();
}

void PathRowsModel::ReplaceRow(int index, const PathRow& row)
{
    // An out-of-range index is ignored. The current withDoppler_ is kept, so the columns stay the
    // same.
    if (index < 0 || index >= rowCount())
        return;
    Shown& shown = rows_[static_cast<std::size_t>(index)];
    shown.row = row;
    shown.text = PathRowTextOf(row, withDoppler_);
    emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
}

int PathRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PathRowsModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The Doppler's columns and the S/N are the last, and only there with a
    // frequency.
    const int all = static_cast<int>(std::size(kPathColumns));
    // Without a frequency, the last kPathFrequencyColumns are dropped from the end.
    return withDoppler_ ? all : all - kPathFrequencyColumns;
}

QVariant PathRowsModel::data(const QModelIndex& index, int role) const
{
    // isValid rejects negative rows and columns; the checks against the counts catch indexes left
    // over from before a reset.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const PathRowText& text = rows_[static_cast<std::size_t>(index.row())].text;
    switch (role) {
    case Qt::DisplayRole: return Text(Cell(text, index.column()));
    case Qt::AccessibleTextRole:
        // A reader on the row hears it whole; on another cell, that cell.
        return index.column() == kCallColumn ? Text(text.spoken) : QVariant();
    case Qt::AccessibleDescriptionRole: return Text(text.spoken);
    case Qt::TextAlignmentRole:
        // The call-sign column is left-aligned, the rest right-aligned so the numbers line up.
        return index.column() == kCallColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                             : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant PathRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kPathColumns[section]);
    if (role == Qt::TextAlignmentRole)
        return section == kCallColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}
