#pragma once

#include <QIcon>
#include <QString>
#include <QVector>
#include <QtGlobal>

class QTableWidget;

// One row of an item's information table: a label and its value, optionally with an
// icon, and highlighted where the value could not be decoded.
struct InfoRow {
    QString label;
    QString value;
    QIcon icon = QIcon();
    bool highlighted = false;
};

// Writes the rows into the property browser, which the caller has cleared: row count,
// a dark-gray label cell and a value cell per row (both only enabled: neither
// selectable nor editable), then row heights and the label column fitted to their
// contents. A null table is left alone.
void writeInfoTable(QTableWidget* table, const QVector<InfoRow>& rows);

// A duration or time in nanoseconds, as the tables write it: "<n> ns".
QString nanoseconds(quint64 ns);
