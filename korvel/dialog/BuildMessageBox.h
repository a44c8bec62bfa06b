#pragma once

#include <QDialog>

class QCheckBox;

// "Build will save all files in project. Continue?" with Yes, No and the check
// box "Don't ask again.".
class BuildMessageBox : public QDialog
{
    Q_OBJECT
public:
    explicit BuildMessageBox(QWidget *parent);

    bool dontAskAgain() const;
    QCheckBox *dontAskAgainBox() const { return m_dontAskAgain; }

private:
    QCheckBox *m_dontAskAgain;
};
