#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QStringList>

// The read-only, one-column item model of a dock that keeps its rows as a tree
// of small row objects: each row is a leaf or a folder that owns its children,
// and each index carries its row as internal pointer. What a row stands for
// beyond its stored text is the model's own (Fields). Rows join at the end of a
// folder or of the top rows and leave from anywhere, each change announced to
// the views.
template <class Fields>
class RowTreeModel : public QAbstractItemModel
{
public:
    struct Row
    {
        enum Kind { Leaf = 1, Folder = 2 };

        Row(Kind kind, const QString &text, const Fields &fields = Fields())
            : kind(kind)
            , text(text)
            , fields(fields)
        {
        }
        ~Row() { qDeleteAll(children); }
        Row(const Row &) = delete;
        Row &operator=(const Row &) = delete;

        bool isFolder() const { return kind == Folder; }
        // Appends a child without announcing it, for rows not yet in the model.
        Row *append(Row *child)
        {
            child->parent = this;
            children.append(child);
            return child;
        }

        const Kind kind;
        // The folder that holds the row; null for a top row.
        Row *parent = nullptr;
        QString text;
        Fields fields;
        // A folder's rows, owned; a leaf has none.
        QList<Row *> children;
    };

    ~RowTreeModel() override { qDeleteAll(m_rows); }

    static Row *row(const QModelIndex &index) { return static_cast<Row *>(index.internalPointer()); }

    // The index of a row of this model; invalid for null.
    QModelIndex indexOf(Row *row) const
    {
        return row ? createIndex(siblings(row).indexOf(row), 0, row) : QModelIndex();
    }

    QModelIndex index(int position, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        if (column != 0 || position < 0 || (parent.isValid() && !row(parent)->isFolder()))
            return QModelIndex();
        const QList<Row *> &list = parent.isValid() ? row(parent)->children : m_rows;
        return position < list.size() ? createIndex(position, 0, list.at(position)) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        return child.isValid() ? indexOf(row(child)->parent) : QModelIndex();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (!parent.isValid())
            return m_rows.size();
        return parent.column() == 0 ? row(parent)->children.size() : 0;
    }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 1; }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

protected:
    using QAbstractItemModel::QAbstractItemModel;

    const QList<Row *> &siblings(const Row *row) const { return row->parent ? row->parent->children : m_rows; }

    // Appends the row to the folder (null: to the top rows), announced.
    void appendRow(Row *folder, Row *row) { insertRow(folder, (folder ? folder->children : m_rows).size(), row); }
    // Puts the row at that position of the folder (null: of the top rows), announced.
    void insertRow(Row *folder, int position, Row *row)
    {
        QList<Row *> &list = folder ? folder->children : m_rows;
        beginInsertRows(indexOf(folder), position, position);
        row->parent = folder;
        list.insert(position, row);
        endInsertRows();
    }
    // Puts the row before another row of the folder (null: of the top rows),
    // or at its end when there is none, announced.
    void insertRowBefore(Row *folder, Row *row, const Row *next)
    {
        const QList<Row *> &list = folder ? folder->children : m_rows;
        const int position = next ? int(list.indexOf(const_cast<Row *>(next))) : -1;
        insertRow(folder, position >= 0 ? position : int(list.size()), row);
    }
    // The row of the first object after the one given, in the order given,
    // that rowOf gives a row for (null for none); null when none has one.
    template <class Object, class RowOf>
    static Row *rowAfter(const QList<Object *> &order, const Object *object, RowOf rowOf)
    {
        const int at = int(order.indexOf(const_cast<Object *>(object)));
        for (int i = at + 1; at >= 0 && i < order.size(); ++i) {
            if (Row *found = rowOf(order.at(i)))
                return found;
        }
        return nullptr;
    }
    // The first position where the folder's rows and the entries that they
    // show differ: where an entry just put into the entries goes.
    static int firstDifference(const Row *folder, const QStringList &entries)
    {
        const QList<Row *> &rows = folder->children;
        int position = 0;
        while (position < rows.size() && position < entries.size() && rows.at(position)->text == entries.at(position))
            ++position;
        return position;
    }
    // Takes the row out of its folder, announced; the caller owns it then.
    Row *takeRow(Row *row)
    {
        QList<Row *> &list = row->parent ? row->parent->children : m_rows;
        const int position = list.indexOf(row);
        beginRemoveRows(indexOf(row->parent), position, position);
        list.removeAt(position);
        endRemoveRows();
        row->parent = nullptr;
        return row;
    }
    // Takes the row out, announced, and deletes it with its subtree.
    void dropRow(Row *row) { delete takeRow(row); }
    // Tells the views that the row's text or icon may have changed.
    void rowChanged(Row *row)
    {
        const QModelIndex index = indexOf(row);
        emit dataChanged(index, index);
    }

    QList<Row *> m_rows;
};
