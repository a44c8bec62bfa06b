#pragma once

#include "model/TracerMessages.h"

#include <QStringList>

// Records what the viewer core reports, in tests of the model.
class MessageRecorder : public TracerMessages
{
public:
    void warning(const QString& text) override { warnings << text; }
    void critical(const QString& text) override { criticals << text; }
    QStringList warnings;
    QStringList criticals;
};
