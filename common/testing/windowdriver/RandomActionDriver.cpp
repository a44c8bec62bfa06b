/*
 * Draws weighted actions from a seeded generator and runs them one by one, settling the event loop
 * after each. The choice of actions, draw() and chance() share one generator, so a number drawn
 * inside an action shifts the later choices, and a replay must make the same calls in the same
 * order.
 */
#include "windowdriver/RandomActionDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

RandomActionDriver::RandomActionDriver(quint64 seed)
    : m_seed(seed), m_random(seed)
{
}

void RandomActionDriver::addAction(const QString& name, int weight, Action action)
{
    if (weight <= 0)
        return;
    m_actions.push_back({name, weight, std::move(action)});
    m_totalWeight += weight;
}

void RandomActionDriver::run(int steps, const std::function<bool()>& stop)
{
    for (int step = 0; step < steps && m_totalWeight > 0; ++step) {
        // With weights 1 and 3 the ticket is 0 to 3: 0 takes the first action; 2 is not below 1,
        // becomes 1, and takes the second.
        int ticket = draw(m_totalWeight);
        const Entry* chosen = &m_actions.back();
        for (const Entry& entry : m_actions) {
            if (ticket < entry.weight) {
                chosen = &entry;
                break;
            }
            ticket -= entry.weight;
        }
        // Logged before the action runs, so an action that hangs is the last one named.
        append(QStringLiteral("%1: %2").arg(m_actionsRun).arg(chosen->name));
        chosen->action();
        ++m_actionsRun;
        settle();
        if (stop && stop())
            return;
    }
}

void RandomActionDriver::note(const QString& line)
{
    append(QStringLiteral("    ") + line);
}

void RandomActionDriver::append(const QString& line)
{
    m_log.append(line);
    if (m_sink)
        m_sink(line);
}

int RandomActionDriver::draw(int bound)
{
    if (bound <= 0)
        return 0;
    return static_cast<int>(std::uniform_int_distribution<int>(0, bound - 1)(m_random));
}

bool RandomActionDriver::chance(double share)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < share;
}

QString RandomActionDriver::logText() const
{
    return QStringLiteral("seed %1\n").arg(m_seed) + m_log.join(QLatin1Char('\n'));
}

void RandomActionDriver::settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // processEvents() alone does not carry out deleteLater() here, so those deletions are sent
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (clock.elapsed() < milliseconds);
}
