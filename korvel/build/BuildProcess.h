#pragma once

#include <QProcess>

#include <memory>

class TemporaryFileSignalsHeld;

// A process that starts as the leader of a process group of its own, so that the
// programs it starts in turn (make's compilers, the program a run starts) can be
// ended together with it. The group is remembered after the leader has ended
// for as long as others of it live, and listed meanwhile among the running
// builds' groups, which a signal that ends the designer ends first.
class BuildProcess : public QProcess
{
    Q_OBJECT
public:
    // How long the group has to end after it was asked to before it is killed.
    static constexpr int graceMilliseconds = 2000;

    explicit BuildProcess(QObject *parent = nullptr);
    ~BuildProcess() override;

    // Starts the program, without a shell, as the leader of a new group.
    void startInGroup(const QString &program, const QStringList &arguments);
    // Asks every process of the group to end, and kills what is left of it once
    // the grace time has passed. Returns at once.
    void endGroup();
    // Ends the group before returning: asks, waits up to the grace time for the
    // leader, then kills what is left.
    void endGroupNow();

protected:
    void setupChildProcess() override;

private:
    void signalGroup(int signal);
    void forgetEmptyGroup();
    void setGroup(qint64 group);

    qint64 m_group = 0;
    // The group's slot among the running builds' groups.
    int m_listed = -1;
    // Holds the ending signals back from the start until the group is listed.
    std::unique_ptr<TemporaryFileSignalsHeld> m_starting;
};
