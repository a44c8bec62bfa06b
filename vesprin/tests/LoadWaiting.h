#pragma once

#include "widgets/TraceLoad.h"
#include "widgets/TracerWindow.h"

#include <QtTest>

// Lets the window's loads run to their end: true once no file is left to load.
inline bool loadsFinish(TracerWindow& window)
{
    return QTest::qWaitFor([&window] { return !window.traceLoad().isLoading(); }, 60000);
}
