#pragma once

#include <QString>

// Where the trace viewer's core reports to the user. The main window shows each
// message in a box titled "Vesprin" with an OK button; tests record them.
class TracerMessages
{
public:
    virtual ~TracerMessages() = default;
    // A refused trace file.
    virtual void warning(const QString& text) = 0;
    // A failure of the viewer itself, such as a missing help collection.
    virtual void critical(const QString& text) = 0;
};
