/*
 * Counts the running operations and keeps the work that must wait until that count is back at
 * zero. The end of the last operation arms a zero timer, whose callback takes waiting entries from
 * the front and runs them until the list is empty or an operation is running again. The count, the
 * timer flag and the list form one shared state without a lock, so calls belong on one thread.
 */
#include "project/PXProjectOperations.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

struct Waiting
{
    // Becomes null when the object is destroyed, which is how runWaiting() knows to skip the work.
    QPointer<QObject> context;
    QByteArray kind;
    std::function<void()> work;
};

struct State
{
    int running = 0;
    bool turnAsked = false;
    QList<Waiting> waiting;
};

State &state()
{
    static State operations;
    return operations;
}

QList<Waiting>::iterator find(QObject *context, const QByteArray &kind)
{
    QList<Waiting> &waiting = state().waiting;
    return std::find_if(waiting.begin(), waiting.end(),
                        [context, &kind](const Waiting &entry) { return entry.context == context && entry.kind == kind; });
}

void runWaiting();

// The waiting work runs on the next turn of the event loop, never inside the
// end of the operation it waited for.
void askForTurn()
{
    State &operations = state();
    if (operations.turnAsked || operations.waiting.isEmpty() || !QCoreApplication::instance())
        return;
    operations.turnAsked = true;
    QTimer::singleShot(0, QCoreApplication::instance(), runWaiting);
}

void runWaiting()
{
    State &operations = state();
    // Cleared before any work runs, so that an operation ending inside that work can ask for
    // another turn.
    operations.turnAsked = false;
    while (operations.running == 0 && !operations.waiting.isEmpty()) {
        // Taken off the list before it runs, because the work may itself call later() or drop()
        // and change the list.
        const Waiting next = operations.waiting.takeFirst();
        if (next.context)
            next.work();
    }
}

} // namespace

PXProjectOperations::Operation::Operation()
{
    ++state().running;
}

PXProjectOperations::Operation::~Operation()
{
    if (--state().running == 0)
        askForTurn();
}

bool PXProjectOperations::isRunning()
{
    return state().running > 0;
}

void PXProjectOperations::whenIdle(QObject *context, const QByteArray &kind, std::function<void()> work)
{
    if (isRunning())
        later(context, kind, std::move(work));
    else
        work();
}

void PXProjectOperations::later(QObject *context, const QByteArray &kind, std::function<void()> work)
{
    const auto waiting = find(context, kind);
    if (waiting != state().waiting.end())
        waiting->work = std::move(work);
    else
        state().waiting.append({context, kind, std::move(work)});
    if (!isRunning())
        askForTurn();
}

void PXProjectOperations::drop(QObject *context, const QByteArray &kind)
{
    const auto waiting = find(context, kind);
    if (waiting != state().waiting.end())
        state().waiting.erase(waiting);
}
