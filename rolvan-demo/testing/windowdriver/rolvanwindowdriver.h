#pragma once

#include "windowdriver/drivenpeers.h"
#include "windowdriver/modelfolders.h"
#include "link/vehiclelink.h"
#include "widgets/errorprompt.h"

#include "windowdriver/DialogDismisser.h"
#include "windowdriver/RandomActionDriver.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class QSlider;
class Window;

// Drives the demo's window as its user and its peers would, by actions drawn from a
// seed: the slider moved by mouse and keys, the 3-D view turned, the camera buttons,
// the window resized, minimised and restored, closed and started again (also with
// model folders that are missing or hold broken files), the model files changed on
// disk while the window runs, a second instance while the ports are taken, and peers on both ports that connect, send states, partial, split,
// garbage or oversized packets, read or never read, and go. Along the way it checks
// that the window shows the last state its peer sent and sends the slider's values,
// and at the end it closes the window as a user does and checks that nothing is left:
// no window shown, no child process, no socket on the ports, no new temporary file.
class RolvanWindowDriver {
public:
    struct Options {
        QString shippedModelFolder;
        // The ports of the first start; 0 lets the system choose. Later starts and the
        // second instance use the ports the first start got.
        LinkPorts ports{0, 0};
        // Prints each action as it is drawn, to replay a run that crashes or hangs.
        bool trace = false;
    };

    RolvanWindowDriver(quint64 seed, Options options);
    ~RolvanWindowDriver();

    // Runs the actions and the final checks; returns the faults found, none when the
    // run went well.
    QStringList run(int steps);
    QString logText() const { return m_driver.logText(); }

private:
    // Records each error it shows in a box, as the program shows it.
    class RecordingBoxPrompt : public ErrorPrompt {
    public:
        void showError(QWidget *parent, const QString &text) override;
        QStringList texts;
    };

    struct Fault {
        QString text;
    };

    void addActions();
    void addWindowActions();
    void addStatePeerActions();
    void addSteeringPeerActions();
    void addAction(const QString &name, int weight, std::function<void()> action);
    void note(const QString &line);
    void trace(const QString &line) const;
    [[noreturn]] void fail(const QString &text);
    void check(bool condition, const QString &text);
    bool waitFor(const std::function<bool()> &condition);

    // The program as a whole.
    void start(const ModelFolders::Folder &folder);
    void startAgain();
    void startOrShipped(const ModelFolders::Folder &folder);
    void changeModelFilesOnDisk();
    void closeAsUser();
    void checkNothingLeftOnPorts();
    void checkLoadedModel();
    void checkFinalLeftovers();
    void secondInstance();
    void watchAcceptedConnections();
    void onAccepted(bool input);

    // The window's controls.
    void dragSlider();
    void clickSlider();
    void pressSliderKey();
    void turnSliderWheel();
    void dragView();
    void pressCameraButton();
    void resizeWindow();
    void minimiseAndRestore();
    void pressWindowKey();
    QSlider *slider() const;
    QRect sliderHandle() const;

    // The peers.
    DrivenPeer *connectPeer(bool input);
    void connectStatePeers();
    DrivenPeer *anyStatePeer();
    void sendStates();
    void sendBytes(const char *what, QByteArray bytes);
    void sendSplitState();
    void disconnectPeer(bool input);
    void connectSteeringPeer();
    void readSteering();
    void onSteering(int sliderValue);
    DrivenPeer *remembered(bool input) const;
    QByteArray randomState();
    void checkShownState();
    void checkStatus();
    void checkWindowSockets();
    void checkSteeringReceived();

    RandomActionDriver m_driver;
    Options m_options;
    DialogDismisser m_dismisser;
    QTemporaryDir m_scratch;
    QString m_savedWorkingFolder;
    QByteArray m_savedTemporaryFolder;
    // What the temporary and the working folder held before the run.
    QMap<QString, QSet<QString>> m_entriesBefore;
    std::unique_ptr<ModelFolders> m_folders;
    RecordingBoxPrompt m_prompt;
    std::unique_ptr<Window> m_window;
    // The model folder the window started from.
    ModelFolders::Folder m_windowFolder;
    bool m_started = false;
    LinkPorts m_ports;
    std::vector<std::unique_ptr<DrivenPeer>> m_statePeers;
    std::vector<std::unique_ptr<DrivenPeer>> m_steeringPeers;
    int m_acceptedInput = 0;
    int m_acceptedOutput = 0;
    int m_peersMade = 0;
    int m_patienceMs;
    QElapsedTimer m_runClock;
};
