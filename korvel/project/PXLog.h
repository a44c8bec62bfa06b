#pragma once

#include <QString>

// The model's readers report on Qt's logging channels; nothing here opens a dialog.
namespace PXLog {
void critical(const QString &text);
void warning(const QString &text);
}
