#pragma once

#include <QByteArray>

#include <functional>

class QObject;

// One project operation at a time. A load, a reload, a close, a save, a build
// and the question about a file changed on disk each run as an operation: an
// Operation lives while it runs, its questions and dialogs included (their
// event loops run other work), and the operations that it starts itself nest
// in it. Work that comes from the event loop instead (a posted reload, an
// open, the reading of a changed file) would start inside another operation's
// question: it is handed in here, waits until no operation runs any more, and
// then runs on a later turn of the event loop, where it asks again whether it
// is still wanted.
class PXProjectOperations
{
public:
    class Operation
    {
    public:
        Operation();
        ~Operation();
        Operation(const Operation &) = delete;
        Operation &operator=(const Operation &) = delete;
    };

    // Whether an operation runs.
    static bool isRunning();

    // Runs the work now when no operation runs, otherwise as later() does.
    static void whenIdle(QObject *context, const QByteArray &kind, std::function<void()> work);
    // Runs the work on a later turn of the event loop at which no operation
    // runs. Work of the same kind for the same context that is still waiting is
    // replaced, in its place; work whose context is gone by then is dropped.
    static void later(QObject *context, const QByteArray &kind, std::function<void()> work);
    // Drops the work of the kind for the context that is still waiting.
    static void drop(QObject *context, const QByteArray &kind);
};
