/*
 * Fills a two-column table widget from a list of rows and formats nanosecond values for it.
 */
#include "model/InfoTable.h"

#include <QBrush>
#include <QColor>
#include <QTableWidget>

namespace {

const QColor highlightColor(0xFF, 0x55, 0x55);

QTableWidgetItem* labelCell(const QString& label)
{
    auto* cell = new QTableWidgetItem(label);
    cell->setData(Qt::ForegroundRole, QBrush(Qt::darkGray));
    // Setting this flag alone replaces the item's default flags, which would allow selecting and
    // editing.
    cell->setFlags(Qt::ItemIsEnabled);
    return cell;
}

QTableWidgetItem* valueCell(const InfoRow& row)
{
    auto* cell = new QTableWidgetItem(row.value);
    if (!row.icon.isNull())
        cell->setData(Qt::DecorationRole, row.icon);
    if (row.highlighted)
        cell->setData(Qt::BackgroundRole, QBrush(highlightColor));
    cell->setFlags(Qt::ItemIsEnabled);
    return cell;
}

} // namespace

void writeInfoTable(QTableWidget* table, const QVector<InfoRow>& rows)
{
    if (!table)
        return;
    table->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        // The table takes ownership of each new cell and deletes the one it replaces, so nothing
        // is freed here.
        table->setItem(row, 0, labelCell(rows[row].label));
        table->setItem(row, 1, valueCell(rows[row]));
    }
    // Sizes are fitted last because they depend on the finished cells.
    table->resizeRowsToContents();
    table->resizeColumnToContents(0);
}

QString nanoseconds(quint64 ns)
{
    return QString::number(ns) + " ns";
}
