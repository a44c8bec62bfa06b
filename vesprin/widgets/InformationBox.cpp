/*
 * Measures the text first and builds the dialog around the result: textRoom turns font, line count
 * and widest line into a size, and the constructor gives that size to the text view as its
 * minimum.
 */
#include "widgets/InformationBox.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The room the text may take: as much as it needs, but no more than two thirds of the
// screen's free area in either direction.
QSize textRoom(const QPlainTextEdit& view, const QString& text)
{
    const QFontMetrics metrics(view.font());
    const QStringList lines = text.split('\n');
    int widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    // Frame and document margin count on both sides, plus 4 spare pixels: no frame and a margin of
    // 4 give 2 * (0 + 4) + 4 = 12.
    const int frame = 2 * (view.frameWidth() + int(view.document()->documentMargin())) + 4;
    const QSize needed(widest + frame + view.verticalScrollBar()->sizeHint().width(),
                       lines.size() * metrics.lineSpacing() + frame);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A free area of 1920 by 1080 allows 1280 by 720; without a screen, a fixed size bounds the
    // text.
    const QSize screenRoom = screen ? screen->availableGeometry().size() * 2 / 3 : QSize(800, 600);
    return needed.boundedTo(screenRoom);
}

} // namespace

InformationBox::InformationBox(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent)
    , view(new QPlainTextEdit(text))
{
    setWindowTitle(title);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->setBackgroundRole(QPalette::Window);
    // Measured after the frame shape is set, since textRoom reads the frame width. As a minimum,
    // the size also holds against the layout.
    view->setMinimumSize(textRoom(*view, text));

    auto* icon = new QLabel;
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* content = new QHBoxLayout;
    content->addWidget(icon);
    content->addWidget(view, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content, 1);
    layout->addWidget(buttons);
}
