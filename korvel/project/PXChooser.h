#pragma once

#include <QString>

// The one way the model's menus ask the user for a text, a folder or a file and
// show information: the program's dialogs until a test installs a recorder.
class PXChooser
{
public:
    virtual ~PXChooser() = default;

    // A null text when the dialog was cancelled.
    virtual QString text(const QString &title, const QString &label) = 0;
    virtual QString folder(const QString &title, const QString &start) = 0;
    virtual QString file(const QString &title, const QString &start, const QString &filter) = 0;
    virtual void information(const QString &title, const QString &text) = 0;

    // The installed chooser; the dialogs until another one is installed.
    static PXChooser *instance();
    // Installs a chooser (not owned); null goes back to the dialogs.
    static void install(PXChooser *chooser);
};

// Modal dialogs without a parent window.
class PXDialogChooser : public PXChooser
{
public:
    QString text(const QString &title, const QString &label) override;
    QString folder(const QString &title, const QString &start) override;
    QString file(const QString &title, const QString &start, const QString &filter) override;
    void information(const QString &title, const QString &text) override;
};
