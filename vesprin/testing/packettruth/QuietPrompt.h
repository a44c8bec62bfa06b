#pragma once

#include "widgets/ViewerPrompt.h"

#include <QColor>
#include <QStringList>

#include <cstdio>

// The prompt of the family sweeps: tells refusals on standard error, drops the
// alignment's information boxes and answers every dialog with nothing.
class QuietPrompt : public ViewerPrompt
{
public:
    void warning(const QString& text) override { std::fprintf(stderr, "warning: %s\n", qPrintable(text)); }
    void critical(const QString& text) override { std::fprintf(stderr, "critical: %s\n", qPrintable(text)); }
    QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QColor color(QWidget*, const QColor&, const QString&) override { return QColor(); }
    void popUpMenu(QMenu*, const QPoint&) override {}
    void information(const QString&, const QString&) override {}
    bool question(const QString&) override { return false; }
};
