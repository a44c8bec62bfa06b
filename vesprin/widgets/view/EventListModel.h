#pragma once

#include <QAbstractItemModel>
#include <QRgb>

class Node;
struct TraceEvent;

// The read-only table behind a node view's event list: one row per event of one node,
// six columns. It formats the node's records and never changes them: every look-up of
// a task, service or event type reads the node's tables without adding to them.
class EventListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { NumberColumn, TimestampColumn, TypeColumn, Argument1Column, Argument2Column, DeltaColumn, ColumnCount };

    EventListModel(Node* node, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The rows whose shown text begins with a text (Qt::MatchStartsWith on the shown
    // texts, as the list's type-to-search asks), at a cost that does not grow with the
    // node: event numbers are found by their digits, and the other columns are read for
    // at most searchedRows rows from the start. Other questions are answered as the base
    // class answers them.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    // How many rows a search reads at most, in columns other than the event number.
    static constexpr int searchedRows = 20000;

    // A text as wide as the widest the column shows for the node, by the ranges of its
    // numbers; empty for the columns whose cells are narrow whatever the node.
    QString widestText(int column) const;

    // Background of a decoded row whose task id names no task of the node (a user
    // marker carries its user value there).
    static const QRgb unknownTaskBackground = 0xFFFFFF;
    static const QRgb undecodedBackground = 0xFF5555;

private:
    QVariant display(const TraceEvent& event, int row, int column) const;
    QVariant decoration(const TraceEvent& event, int column) const;
    QVariant toolTip(const TraceEvent& event, int column) const;
    QVariant background(const TraceEvent& event) const;
    QModelIndexList matchNumbers(const QModelIndex& start, const QString& prefix, int hits, bool wrap) const;
    QModelIndexList matchShownTexts(const QModelIndex& start, const QString& prefix, int hits, Qt::MatchFlags flags) const;

    Node* node;
};
