#include "view/Properties/PropertyTreeView.h"

#include "view/Properties/PropertyDelegate.h"
#include "view/Properties/PropertyListModel.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QtMath>

namespace {
constexpr int minimumValueWidth = 60;
// The values ask for room for at most this many average characters: a long
// value (a long name) does not widen the dock.
constexpr int longestValueHint = 40;
} // namespace

PropertyTreeView::PropertyTreeView(Settling settling, QWidget *parent)
    : QTreeView(parent)
    , m_settling(settling)
    , m_delegate(new PropertyDelegate(this))
{
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    setItemDelegateForColumn(1, m_delegate);
    // A flat list: no room for branches; the values fill what the names leave,
    // down to a narrow column rather than a scroll bar.
    setRootIsDecorated(false);
    header()->setDefaultSectionSize(minimumValueWidth);
}

PropertyTreeView::~PropertyTreeView()
{
    // The view lets go of the model before the model goes.
    setModel(nullptr);
}

void PropertyTreeView::setObject(PXObject *object, QUndoStack *undoStack)
{
    commitPendingEdit();
    std::unique_ptr<PropertyListModel> model;
    if (object)
        model = undoStack ? std::make_unique<PropertyListModel>(object, undoStack)
                          : std::make_unique<PropertyListModel>(object);
    replaceModel(std::move(model));
}

void PropertyTreeView::forgetObject()
{
    replaceModel(nullptr);
}

PXObject *PropertyTreeView::object() const
{
    return m_model ? m_model->object() : nullptr;
}

void PropertyTreeView::replaceModel(std::unique_ptr<PropertyListModel> model)
{
    setModel(model.get());
    std::swap(m_model, model);
    if (!m_model)
        return;
    fitNameColumn();
    if (m_settling == RevertInvalidEdits)
        connect(m_delegate, &QAbstractItemDelegate::closeEditor, m_model.get(), &PropertyListModel::checkIsValid);
    else
        connect(m_delegate, &QAbstractItemDelegate::closeEditor, m_model.get(), &PropertyListModel::dontCheckIsValid);
}

void PropertyTreeView::fitNameColumn()
{
    // The rows ask for no width of their own: the names are measured here.
    setColumnWidth(0, qMax(header()->sectionSizeHint(0), contentWidth(0)));
}

int PropertyTreeView::contentWidth(int column) const
{
    qreal widest = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, column);
        const QFont shown = index.data(Qt::FontRole).value<QFont>().resolve(font());
        widest = qMax(widest, QFontMetricsF(shown).horizontalAdvance(index.data().toString()));
    }
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    return qCeil(widest) + margins;
}

int PropertyTreeView::editorRoom() const
{
    QToolButton button;
    button.setText(QStringLiteral("..."));
    // A line edit keeps its text two pixels off its frame on either side, and a
    // pixel for the cursor.
    const int lineEditFrame = 2 * (style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 2) + 1;
    return button.sizeHint().width() + lineEditFrame;
}

QSize PropertyTreeView::sizeHint() const
{
    QSize hint = QTreeView::sizeHint();
    if (m_model) {
        const int widest = qMin(contentWidth(1), fontMetrics().averageCharWidth() * longestValueHint);
        const int values = qMax(minimumValueWidth, widest + editorRoom());
        hint.setWidth(qMax(hint.width(), 2 * frameWidth() + columnWidth(0) + values
                                             + verticalScrollBar()->sizeHint().width()));
    }
    return hint;
}

void PropertyTreeView::commitPendingEdit()
{
    if (!m_model)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (QWidget *editor = indexWidget(m_model->index(row, 1))) {
            m_delegate->finishEditing(editor);
            break;
        }
    }
    // Closing the editor moves the focus (a choice's list gives it back), and
    // what takes it may already have settled the edit and let the model go.
    if (!m_model)
        return;
    // An edit whose editor closed unannounced is settled too.
    if (m_settling == RevertInvalidEdits)
        m_model->checkIsValid();
    else
        m_model->dontCheckIsValid();
}
