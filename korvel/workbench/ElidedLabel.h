#pragma once

#include <QLabel>

// A label whose text sizes nothing: it asks for no width of its own, so that a
// long text (a long name in it) never widens the dock or window it is in, and a
// text wider than the label is shown elided, with the whole text in the label's
// tool tip: the middle of its longest word (the name) goes, and only when that
// is not enough the middle of the whole text. Rich text keeps its formats.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // The whole text; text() gives what is shown of it.
    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Shows the whole text, or as much of it as the label's width holds.
    void showFitting();
    // The text with the middle of its part from `from` to `to` (in plain-text
    // characters) elided so that it fits the width `room`; false when even
    // eliding all of that part leaves it too wide.
    bool elideWithin(int from, int to, int room, QString *shown) const;

    QString m_fullText;
};

// Lets a label's text size nothing across, as an ElidedLabel's does: a word
// that no line of a wrapped text can break (a long name) is cut at the label's
// edge instead of widening the window; a wrapped label keeps its height for
// its width.
void ignoreTextWidth(QLabel *label);
