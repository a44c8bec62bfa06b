#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <random>
#include <vector>

// Drives a window by actions drawn from a seed: each step draws one of the named
// actions by its weight, writes its name to the log, runs it and lets the event loop
// settle. The same seed and the same actions draw the same run, so a run that goes
// wrong is replayed by its seed; the log says what led there.
class RandomActionDriver
{
public:
    using Action = std::function<void()>;

    explicit RandomActionDriver(quint64 seed);

    // Adds an action drawn with the chance weight / (sum of all weights).
    void addAction(const QString& name, int weight, Action action);
    // Runs `steps` drawn actions, each followed by a settling of the event loop;
    // stops early once `stop`, when given, returns true after an action. The log
    // numbers the actions from the first run on, so a run may go on in parts.
    void run(int steps, const std::function<bool()>& stop = {});
    // The actions run so far.
    int actionsRun() const { return m_actionsRun; }
    // Also hands each line to `sink` as it is written, so that a run that hangs
    // shows how far it came.
    void setLogSink(std::function<void(const QString&)> sink) { m_sink = std::move(sink); }
    // Notes a line in the log (what an action chose, say).
    void note(const QString& line);

    // A number drawn uniformly from [0, bound); 0 when bound is not positive.
    int draw(int bound);
    // True with the chance `share`.
    bool chance(double share);
    // One element of a non-empty list, drawn uniformly.
    template <typename T>
    const T& pick(const std::vector<T>& items)
    {
        return items[static_cast<size_t>(draw(static_cast<int>(items.size())))];
    }

    quint64 seed() const { return m_seed; }
    const QStringList& log() const { return m_log; }
    // The log as one text, one action a line, for a failure message.
    QString logText() const;

    // Processes pending events, posted deletions included, for `milliseconds` at least.
    static void settle(int milliseconds = 0);

private:
    void append(const QString& line);

    struct Entry {
        QString name;
        int weight = 0;
        Action action;
    };

    quint64 m_seed;
    std::mt19937_64 m_random;
    std::vector<Entry> m_actions;
    int m_totalWeight = 0;
    int m_actionsRun = 0;
    QStringList m_log;
    std::function<void(const QString&)> m_sink;
};
