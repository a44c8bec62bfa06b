#pragma once

#include <QDialog>

class QPlainTextEdit;

// A box that tells something and waits for OK, like an information message box, but
// whose text scrolls once it is taller than two thirds of the screen: however long the
// text, the box fits the screen and its OK button stays within reach.
class InformationBox : public QDialog
{
    Q_OBJECT
public:
    InformationBox(const QString& title, const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* textView() const { return view; }

private:
    QPlainTextEdit* view;
};
