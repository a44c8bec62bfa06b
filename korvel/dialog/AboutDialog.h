#pragma once

#include <QDialog>

// The designer's about box: its logo, title and version, and an "Ok" button.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent);

private slots:
    // Hands a link of the text to the desktop's browser or default application.
    void openLink(const QString &link);
};
