#pragma once

#include <QString>

class QWidget;

// Where the demo's failures are shown. The program shows them in message boxes;
// tests record them.
class ErrorPrompt {
public:
    virtual ~ErrorPrompt() = default;
    // Shows text as an error; parent may be null.
    virtual void showError(QWidget *parent, const QString &text) = 0;
};

// Shows each error in a critical message box titled "Rolvan Error" with one Ok button.
class MessageBoxErrorPrompt : public ErrorPrompt {
public:
    void showError(QWidget *parent, const QString &text) override;
};
