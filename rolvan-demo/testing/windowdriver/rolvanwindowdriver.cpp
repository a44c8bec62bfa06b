/*
 * Plays a random user and random network peers against the demo's real window in one process and
 * reports what goes wrong. run() starts the program, registers the actions, lets the seeded driver
 * carry them out, then closes the window and looks for leftovers. The two peer lists serve as the
 * expectation: each peer records its bytes, and one flag per port marks the peer the window
 * listens to. The check methods wait for the window to agree with these records. A failed check
 * throws a Fault, which run() turns into text.
 */
#include "windowdriver/rolvanwindowdriver.h"

#include "app/startup.h"
#include "model/rolvan.h"
#include "peer/rockingvehicle.h"
#include "widgets/glwidget.h"
#include "widgets/paramchart.h"
#include "widgets/valuedisplay.h"
#include "widgets/wheelslider.h"
#include "widgets/window.h"

#include "windowdriver/Leftovers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMetaEnum>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTcpServer>
#include <QTest>
#include <QTextStream>
#include <QWindow>
#include <QtEndian>


namespace {

// Instrumented builds run several times slower; the checks wait accordingly.
#if defined(__SANITIZE_ADDRESS__)
constexpr int slowdown = 5;
#else
// Scales the patience of waitFor(): 3000 ms here, 15000 ms with a slowdown of 5.
constexpr int slowdown = 1;
#endif

// Six fields of four bytes each.
constexpr int packetSize = 24;
// How often a check looks again while it waits for the window.
constexpr int pollMs = 5;
// Compared with the status label's text letter by letter.
const QString connectedText = QStringLiteral("CONNECTED");
const QString disconnectedText = QStringLiteral("DISCONNECTED");

// Delivers the event straight to the widget and returns after it was handled, so the caller can
// look at the result at once. The position is relative to the widget.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The six fields of a state packet as the peer means them.
struct SentState {
    double angle, distance, speed, radius, pendulumLength;
    // The one field in whole units; the others are sent as 1/256 fractions.
    qint32 timeMs;
};

// Needs 24 readable bytes at the pointer. The braces fill the struct by position, so the order of
// its members must stay that of the packet; a raw 384 in the first field is an angle of 1.5.
SentState decodeState(const char *packet)
{
    auto field = [packet](int index) { return qFromLittleEndian<qint32>(packet + 4 * index); };
    return {field(0) / 256.0, field(1) / 256.0, field(2) / 256.0, field(3) / 256.0, field(4) / 256.0, field(5)};
}

// The bytes a steering peer should receive for these values, four per value with the lowest first:
// 1 and -1 give 01000000 ffffffff.
QByteArray steeringBytes(const QVector<qint32> &values)
{
    QByteArray bytes(values.size() * 4, '\0');
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian<qint32>(values[i], bytes.data() + 4 * i);
    return bytes;
}

QString keyName(Qt::Key key)
{
    return QLatin1String(QMetaEnum::fromType<Qt::Key>().valueToKey(key));
}

} // namespace

// Keeps the text for start() and secondInstance() to compare and still passes it on to the message
// box prompt.
void RolvanWindowDriver::RecordingBoxPrompt::showError(QWidget *parent, const QString &text)
{
    texts.append(text);
    MessageBoxErrorPrompt().showError(parent, text);
}

RolvanWindowDriver::RolvanWindowDriver(quint64 seed, Options options)
    : m_driver(seed)
    , m_options(std::move(options))
    , m_dismisser(seed)
    , m_savedWorkingFolder(QDir::currentPath())
    , m_savedTemporaryFolder(qgetenv("TMPDIR"))
    , m_ports(m_options.ports)
    , m_patienceMs(3000 * slowdown)
{
    // The run has a temporary folder and a working folder of its own, so that any
    // file the program leaves in them shows.
    const QString root = m_scratch.path();
    for (const char *folder : {"tmp", "work", "models"})
        QDir(root).mkdir(QLatin1String(folder));
    // Both settings hold for the whole process, the peers and the driver included, until the
    // destructor puts the old ones back.
    qputenv("TMPDIR", QFile::encodeName(root + QStringLiteral("/tmp")));
    QDir::setCurrent(root + QStringLiteral("/work"));
    // The folders draw from the driver's own generator, so the seed decides them together with the
    // actions. The lambda holds this object's address, which is valid because the object owns the
    // folders.
    m_folders = std::make_unique<ModelFolders>(m_options.shippedModelFolder, root + QStringLiteral("/models"),
                                               [this](int bound) { return m_driver.draw(bound); });
    // Must come before the listing below, or the copied model files would later count as files the
    // program left.
    m_folders->copyShippedInto(root + QStringLiteral("/work"));
    for (const char *folder : {"tmp", "work"})
        m_entriesBefore.insert(QLatin1String(folder), Leftovers::entriesUnder(root + '/' + QLatin1String(folder)));
}

RolvanWindowDriver::~RolvanWindowDriver()
{
    // The window goes before the peers it is connected to, and the event loop then gets a turn
    // while the run's own folders are still set.
    m_window.reset();
    m_statePeers.clear();
    m_steeringPeers.clear();
    RandomActionDriver::settle();
    QDir::setCurrent(m_savedWorkingFolder);
    // A null value means the variable was not set at all, which differs from being set to an empty
    // text.
    if (m_savedTemporaryFolder.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_savedTemporaryFolder);
}

// Gives an empty list when nothing went wrong. A fault ends the run at once, so at most one comes
// from the checks, followed by one line for each dialog that would not close.
QStringList RolvanWindowDriver::run(int steps)
{
    QStringList faults;
    m_runClock.start();
    try {
        // The first start uses only intact models, because the actions need a window to work on.
        start(m_folders->make(m_driver.chance(0.5) ? ModelFolders::Kind::Shipped : ModelFolders::Kind::WorkingFolder));
        check(m_window != nullptr, QStringLiteral("the program did not start with the shipped model"));
        // The actions use the window without testing it for null, so they are added only after the
        // start has succeeded.
        addActions();
        m_driver.run(steps);
        note(QStringLiteral("the user closes the program"));
        closeAsUser();
        checkFinalLeftovers();
    } catch (const Fault &fault) {
        faults.append(fault.text);
    }
    for (const QString &dialog : m_dismisser.stubborn())
        faults.append(QStringLiteral("a dialog would not close: ") + dialog);
    return faults;
}

void RolvanWindowDriver::addAction(const QString &name, int weight, std::function<void()> action)
{
    // Name and action are captured by value because the driver keeps the lambda after this call.
    // The name is traced before the action runs, so an action that hangs is the last one named.
    m_driver.addAction(name, weight, [this, name, action] {
        if (m_options.trace)
            trace(name);
        action();
    });
}

void RolvanWindowDriver::note(const QString &line)
{
    if (m_options.trace)
        trace(QStringLiteral("    ") + line);
    m_driver.note(line);
}

// A line on the standard error, after the milliseconds since the run began.
void RolvanWindowDriver::trace(const QString &line) const
{
    QTextStream(stderr) << QString::number(m_runClock.elapsed()).rightJustified(7) << ' ' << line << Qt::endl;
}

void RolvanWindowDriver::fail(const QString &text)
{
    // The fault becomes a line of the driver's notes before the throw leaves the current action.
    note(QStringLiteral("FAULT: ") + text);
    throw Fault{text};
}

// Callers build the text before the condition is tested here, so the expressions in it must be
// valid when the check passes too.
void RolvanWindowDriver::check(bool condition, const QString &text)
{
    if (!condition)
        fail(text);
}

// Lets the event loop run until the condition holds; false when it did not in time.
bool RolvanWindowDriver::waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer clock;
    clock.start();
    // The condition comes before the clock: one that already holds returns without running any
    // events, and one that comes true during the last pause still counts.
    while (!condition()) {
        if (clock.elapsed() > m_patienceMs)
            return false;
        RandomActionDriver::settle(pollMs);
    }
    return true;
}

void RolvanWindowDriver::addActions()
{
    addWindowActions();
    addStatePeerActions();
    addSteeringPeerActions();
}

void RolvanWindowDriver::addWindowActions()
{
    addAction(QStringLiteral("drag the slider"), 6, [this] { dragSlider(); });
    addAction(QStringLiteral("click the slider"), 4, [this] { clickSlider(); });
    addAction(QStringLiteral("press a key on the slider"), 5, [this] { pressSliderKey(); });
    addAction(QStringLiteral("turn the mouse wheel on the slider"), 2, [this] { turnSliderWheel(); });
    addAction(QStringLiteral("drag in the 3-D view"), 5, [this] { dragView(); });
    addAction(QStringLiteral("press a camera button"), 3, [this] { pressCameraButton(); });
    addAction(QStringLiteral("resize the window"), 3, [this] { resizeWindow(); });
    addAction(QStringLiteral("minimise and restore the window"), 2, [this] { minimiseAndRestore(); });
    addAction(QStringLiteral("press a key in the window"), 2, [this] { pressWindowKey(); });
    addAction(QStringLiteral("close the program and start it again"), 1, [this] { startAgain(); });
    addAction(QStringLiteral("start a second instance"), 1, [this] { secondInstance(); });
    addAction(QStringLiteral("the model files change on disk"), 1, [this] { changeModelFilesOnDisk(); });
}

void RolvanWindowDriver::addStatePeerActions()
{
    addAction(QStringLiteral("state peers connect"), 4, [this] { connectStatePeers(); });
    addAction(QStringLiteral("a state peer sends states"), 12, [this] { sendStates(); });
    addAction(QStringLiteral("a state peer sends part of a state"), 2, [this] {
        // 1 to 23 bytes, so less than one state. The peer's next bytes complete it, and
        // checkShownState() counts them the same way because it cuts the whole record into 24-byte
        // states.
        sendBytes("a part", QByteArray(1 + m_driver.draw(packetSize - 1), char(m_driver.draw(256))));
    });
    addAction(QStringLiteral("a state peer sends a state in pieces"), 3, [this] { sendSplitState(); });
    addAction(QStringLiteral("a state peer sends garbage"), 2, [this] {
        // 1 to 200 bytes. From 24 bytes on they hold whole states with arbitrary values, which the
        // window is expected to show like others.
        QByteArray garbage(1 + m_driver.draw(200), '\0');
        for (char &byte : garbage)
            byte = char(m_driver.draw(256));
        sendBytes("garbage", garbage);
    });
    addAction(QStringLiteral("a state peer sends an oversized packet"), 2, [this] {
        // One time in five 64 KiB to 1 MiB in steps of 64 KiB, otherwise 25 to 104 bytes, so there
        // is at least one whole state and some more.
        const int size = m_driver.chance(0.2) ? 64 * 1024 * (1 + m_driver.draw(16)) : packetSize + 1 + m_driver.draw(80);
        QByteArray oversized(size, '\0');
        // Only every 97th byte is random and the others stay zero, which keeps the large packets
        // cheap to make.
        for (int i = 0; i < size; i += 97)
            oversized[i] = char(m_driver.draw(256));
        sendBytes("oversized", oversized);
    });
    addAction(QStringLiteral("a state peer disconnects"), 3, [this] { disconnectPeer(true); });
    addAction(QStringLiteral("check the shown state"), 4, [this] {
        // The sockets are counted after the wait for the last state, when the window has had time
        // to handle what the peers did.
        checkShownState();
        checkWindowSockets();
    });
}

void RolvanWindowDriver::addSteeringPeerActions()
{
    addAction(QStringLiteral("a steering peer connects"), 3, [this] { connectSteeringPeer(); });
    addAction(QStringLiteral("steering peers read"), 3, [this] { readSteering(); });
    addAction(QStringLiteral("a steering peer disconnects"), 2, [this] { disconnectPeer(false); });
    addAction(QStringLiteral("a steering peer sends bytes"), 1, [this] {
        // With no peer there is nothing to draw from.
        if (m_steeringPeers.empty())
            return;
        DrivenPeer &peer = *m_steeringPeers[size_t(m_driver.draw(int(m_steeringPeers.size())))];
        // Usually 1 to 100 bytes, one time in ten up to 1 MiB. Nothing is recorded as expected for
        // them, so later checks require the window to carry on as before.
        const int size = 1 + m_driver.draw(m_driver.chance(0.1) ? 1 << 20 : 100);
        note(QStringLiteral("%1 sends %2 bytes").arg(peer.name()).arg(size));
        peer.send(QByteArray(size, 'x'));
    });
}

// --- The program as a whole -------------------------------------------------------

// Starts the program as its main does, with the model folder as its argument, and
// checks that it starts or fails as the folder says.
void RolvanWindowDriver::start(const ModelFolders::Folder &folder)
{
    note(QStringLiteral("start with ") + folder.describe());
    QStringList arguments{QStringLiteral("RolvanDemo")};
    if (!folder.path.isNull())
        arguments.append(QStringLiteral("--model-dir=") + folder.path);
    // Texts from an earlier start would be taken for failures of this one.
    m_prompt.texts.clear();
    // Held locally until the start has passed its checks. When the constructor throws, m_window
    // stays null, which is how startOrShipped() learns of the failure.
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(modelFolderFromArguments(arguments), m_prompt, m_ports);
    } catch (const QString &text) {
        m_prompt.showError(nullptr, text);
        note(QStringLiteral("failed: ") + QString(text).replace('\n', ' '));
        // A folder whose outcome is Either passes this check and the matching one after the try
        // block, so both results are accepted for it.
        check(folder.outcome != ModelFolders::Outcome::Loads,
              QStringLiteral("the model of %1 did not load: %2").arg(folder.describe(), text));
        check(!text.isEmpty(), QStringLiteral("starting with %1 failed without a message").arg(folder.describe()));
        // The exact text is compared only when the folder knows it; for a mutated file any text
        // that is not empty will do.
        check(folder.failure.isEmpty() || text == folder.failure,
              QStringLiteral("starting with %1 failed with \"%2\" instead of \"%3\"")
                  .arg(folder.describe(), text, folder.failure));
        check(Leftovers::visibleWindows().isEmpty(), QStringLiteral("a failed start left windows shown: ")
                                                         + Leftovers::visibleWindows().join(", "));
        checkNothingLeftOnPorts();
        return;
    }
    check(folder.outcome != ModelFolders::Outcome::Fails,
          QStringLiteral("the program started with %1, which must fail with \"%2\"").arg(folder.describe(), folder.failure));
    // A port that cannot be taken is reported through the prompt and not by a throw, so the window
    // exists even then and the texts have to be looked at.
    check(m_prompt.texts.isEmpty(), QStringLiteral("the program could not listen on its ports: ") + m_prompt.texts.join(' '));
    m_window = std::move(window);
    m_windowFolder = folder;
    // The first start may be given port 0, for which the system picks a free one. The ports it
    // really got are kept, so that later starts and the checks after closing use the same ones.
    if (!m_started) {
        m_ports = LinkPorts{m_window->link()->inputPort(), m_window->link()->outputPort()};
        m_started = true;
    }
    m_window->resize(m_window->sizeHint());
    if (opensMaximized(m_window->size(), QGuiApplication::primaryScreen()->virtualSize()))
        m_window->showMaximized();
    else
        m_window->show();
    // The window is the context object, so the connection ends with it and a later window gets its
    // own.
    QObject::connect(slider(), &QSlider::valueChanged, m_window.get(), [this](int value) { onSteering(value); });
    // Needs the real port numbers stored above to tell the two servers apart.
    watchAcceptedConnections();
    checkLoadedModel();
}

// The user closes the program, may first try a model folder of any kind, and starts
// it again, with the shipped model when that did not start.
void RolvanWindowDriver::startAgain()
{
    closeAsUser();
    // The drawn number is cast to a kind, which relies on the enum counting from 0 without gaps up
    // to kindCount - 1.
    startOrShipped(m_folders->make(ModelFolders::Kind(m_driver.draw(ModelFolders::kindCount))));
}

// Starts the program with the folder, and with the shipped model when that does not start.
void RolvanWindowDriver::startOrShipped(const ModelFolders::Folder &folder)
{
    start(folder);
    if (!m_window)
        start(m_folders->make(ModelFolders::Kind::Shipped));
    check(m_window != nullptr, QStringLiteral("the program did not start again with the shipped model"));
}

// The files of the model folder the window started from change on disk while it runs:
// the window read them at its start and goes on with the model it has; a start from
// that folder now reads them as they are. The shipped folder is left alone, and the
// working folder gets its model back.
void RolvanWindowDriver::changeModelFilesOnDisk()
{
    if (m_windowFolder.kind == ModelFolders::Kind::Shipped)
        return;
    // Belongs to the window, so it must not be used after closeAsUser() below.
    const Rolvan *model = m_window->view()->model();
    // Compares the sizes of the six tables, not their contents.
    const auto tables = [model] {
        return QVector<int>{model->positions.size(), model->normals.size(), model->indices.size(),
                            model->meshes.size(), model->groups.size(), model->materials.size()};
    };
    const QVector<int> before = tables();
    // Takes over the new expectation, so that a further change starts from what is on disk now.
    m_windowFolder = m_folders->changeOnDisk(m_windowFolder);
    note(QStringLiteral("now %1 must %2").arg(m_windowFolder.describe(),
                                               m_windowFolder.outcome == ModelFolders::Outcome::Fails ? "fail"
                                                                                                       : "load or fail"));
    // Gives the program up to 99 ms in which it could react to the changed files.
    RandomActionDriver::settle(m_driver.draw(100));
    check(m_window->isVisible() && tables() == before, QStringLiteral("the window's model changed with its files"));
    // A copy, because a successful start replaces m_windowFolder with the folder it started from.
    const ModelFolders::Folder changed = m_windowFolder;
    if (m_driver.chance(0.5)) {
        closeAsUser();
        startOrShipped(changed);
    }
    if (changed.kind != ModelFolders::Kind::WorkingFolder)
        return;
    // Later starts without a folder argument expect this folder to load, while the other folders
    // are made anew for each use.
    m_folders->copyShippedInto(QDir::currentPath());
    // With the files back in place, the expectation stored for the running window would be out of
    // date. If the window fell back to the shipped model, its folder is of another kind and stays.
    if (m_windowFolder.kind == ModelFolders::Kind::WorkingFolder)
        m_windowFolder = m_folders->make(ModelFolders::Kind::WorkingFolder);
}

// Closes the window by Escape or by the title bar's close button, checks that it
// closes and that no other window stays shown (so the program ends), ends the
// program as its main does, and checks that nothing is left on its ports.
void RolvanWindowDriver::closeAsUser()
{
    if (m_driver.chance(0.5)) {
        // A key press goes to the focused widget, as it would from a real keyboard, or to the
        // window itself when nothing has the focus.
        QWidget *focused = m_window->focusWidget() ? m_window->focusWidget() : m_window.get();
        note(QStringLiteral("Escape on ") + QLatin1String(focused->metaObject()->className()));
        QTest::keyClick(focused, Qt::Key_Escape);
    } else {
        note(QStringLiteral("the title bar's close button"));
        QCloseEvent close;
        // Sent to the native window behind the widget, which is where a request from the title bar
        // arrives.
        QCoreApplication::sendEvent(m_window->windowHandle(), &close);
    }
    check(waitFor([this] { return !m_window->isVisible(); }), QStringLiteral("the window did not close"));
    // The program's event loop ends once its last window that quits on closing has closed.
    check(m_window->testAttribute(Qt::WA_QuitOnClose), QStringLiteral("closing the window does not end the program"));
    const QStringList shown = Leftovers::visibleWindows();
    check(shown.isEmpty(), QStringLiteral("windows still shown after the window closed: ") + shown.join(", "));
    // Destroying the window stands for the end of the program; the ports are looked at only after
    // the event loop has had a turn.
    m_window.reset();
    RandomActionDriver::settle();
    checkNothingLeftOnPorts();
    for (auto *peers : {&m_statePeers, &m_steeringPeers}) {
        for (const auto &peer : *peers) {
            // The closing reaches each peer through its own socket and takes time, so every one is
            // waited for before the lists are emptied for the next start.
            check(waitFor([&peer] { return peer->socket().state() == QAbstractSocket::UnconnectedState; }),
                  QStringLiteral("%1 stayed connected after the program ended").arg(peer->name()));
        }
        peers->clear();
    }
}

// Once the program has ended, nothing of it holds its ports: no socket of this
// process is on them, a peer's connection is refused, and a new server can listen.
void RolvanWindowDriver::checkNothingLeftOnPorts()
{
    // Until a start has succeeded, the real port numbers may not be known.
    if (!m_started)
        return;
    QStringList left;
    for (const Leftovers::TcpSocket &socket : Leftovers::tcpSockets()) {
        // The peers' sockets are in this process too, but they have these ports at their far end.
        // Going by the local port finds the program's sockets alone.
        if (socket.localPort == m_ports.input || socket.localPort == m_ports.output)
            left.append(socket.describe());
    }
    check(left.isEmpty(), QStringLiteral("sockets left after the program ended: ") + left.join(", "));
    // Must be tried before the two servers below listen, since one of them would accept it.
    DrivenPeer late(QStringLiteral("a late peer"), m_ports.input);
    check(!late.connectToDemo(), QStringLiteral("a peer could connect after the program ended"));
    QTcpServer input;
    QTcpServer output;
    // Both servers go out of scope at the end of the method, which frees the ports for the next
    // start.
    check(input.listen(QHostAddress::LocalHost, m_ports.input) && output.listen(QHostAddress::LocalHost, m_ports.output),
          QStringLiteral("the ports %1 and %2 are not free after the program ended").arg(m_ports.input).arg(m_ports.output));
}

// The tables the 3-D view draws from hold together: every triangle of every mesh lies
// in the index array, every index names a position and a normal, and the drawn groups
// name meshes with materials.
void RolvanWindowDriver::checkLoadedModel()
{
    const Rolvan *model = m_window->view()->model();
    // An index must be valid in both arrays: with 100 positions and 90 normals only 0 to 89 pass.
    const int vertices = qMin(model->positions.size(), model->normals.size());
    for (quint16 index : model->indices)
        check(index < vertices, QStringLiteral("the model's index %1 names no vertex (%2)").arg(index).arg(vertices));
    for (const QSharedPointer<Mesh> &mesh : model->meshes) {
        // The sum is taken in 64 bits, because two large 32-bit values could overflow and seem to
        // fit.
        check(mesh->firstIndex >= 0 && mesh->indexCount >= 0
                  && qint64(mesh->firstIndex) + mesh->indexCount <= model->indices.size(),
              QStringLiteral("the mesh \"%1\" lies outside the index array").arg(mesh->name));
    }
    // A model without groups is accepted: nothing of it is drawn, so there are no meshes to look
    // up.
    if (model->groups.isEmpty())
        return;
    for (const char *name : {"wheel", "static"}) {
        const QSharedPointer<MeshGroup> group = model->groups.value(QLatin1String(name));
        check(!group.isNull(), QStringLiteral("the model has no group %1").arg(QLatin1String(name)));
        for (const QString &meshName : group->meshNames) {
            const QSharedPointer<Mesh> mesh = model->meshes.value(meshName);
            check(mesh && model->materials.contains(mesh->materialName),
                  QStringLiteral("the mesh \"%1\" or its material is missing").arg(meshName));
        }
    }
}

void RolvanWindowDriver::checkFinalLeftovers()
{
    const QStringList shown = Leftovers::visibleWindows();
    check(shown.isEmpty(), QStringLiteral("windows left shown: ") + shown.join(", "));
    const QList<qint64> children = Leftovers::childProcesses();
    check(children.isEmpty(), QStringLiteral("%1 child processes left").arg(children.size()));
    // Covers the temporary and the working folder as listed by the constructor. The folder of
    // models is left out because the driver itself adds to it.
    for (auto folder = m_entriesBefore.cbegin(); folder != m_entriesBefore.cend(); ++folder) {
        const QStringList added = Leftovers::newEntries(m_scratch.path() + '/' + folder.key(), folder.value());
        check(added.isEmpty(), QStringLiteral("files left in the %1 folder: %2")
                                   .arg(folder.key() == QLatin1String("tmp") ? "temporary" : "working", added.join(", ")));
    }
}

// A second instance started while the first holds its ports (both, or only the
// output port) shows why it cannot listen, shows its window without a link, and
// closes without taking anything from the first.
void RolvanWindowDriver::secondInstance()
{
    const bool inputTaken = m_driver.chance(0.5);
    // Port 0 lets the system choose a free input port, so that only the output server is refused.
    const LinkPorts ports{inputTaken ? m_ports.input : quint16(0), m_ports.output};
    RecordingBoxPrompt prompt;
    auto second = std::make_unique<Window>(m_options.shippedModelFolder, prompt, ports);
    const QString expected = inputTaken ? QStringLiteral("Unable to start the TCP Input Server.")
                                        : QStringLiteral("Unable to start the TCP Output Server.");
    // Exactly one message is expected. With both ports taken it is the one about the input server.
    check(prompt.texts == QStringList{expected},
          QStringLiteral("a second instance said \"%1\" instead of \"%2\"").arg(prompt.texts.join(' '), expected));
    // Read now, because the window is gone by the time the listening ports are listed.
    const quint16 ownInputPort = second->link()->inputPort();
    second->resize(second->sizeHint());
    second->show();
    RandomActionDriver::settle(m_driver.draw(50));
    // Closed by key like a real second program, while the first window stays open in the same
    // process.
    QTest::keyClick(second.get(), Qt::Key_Escape);
    check(waitFor([&second] { return !second->isVisible(); }), QStringLiteral("the second instance did not close"));
    second.reset();
    RandomActionDriver::settle();
    QStringList listening;
    for (const Leftovers::TcpSocket &socket : Leftovers::tcpSockets()) {
        if (socket.listening)
            listening.append(QString::number(socket.localPort));
    }
    // If the second instance reports the first one's port, that port is rightly still listening,
    // held by the first.
    check(!listening.contains(QString::number(ownInputPort)) || ownInputPort == m_ports.input,
          QStringLiteral("the second instance left its input port %1 listening").arg(ownInputPort));
    check(listening.contains(QString::number(m_ports.input)) && listening.contains(QString::number(m_ports.output)),
          QStringLiteral("the first instance stopped listening after the second closed"));
}

// Counts the connections the window's servers take up, after the window took them.
void RolvanWindowDriver::watchAcceptedConnections()
{
    // A new window has new servers, so the counts start again; connectPeer() only looks at how
    // they grow.
    m_acceptedInput = 0;
    m_acceptedOutput = 0;
    for (QTcpServer *server : m_window->link()->findChildren<QTcpServer *>()) {
        const bool input = server->serverPort() == m_ports.input;
        // The server is the context object, so the counting ends with the window it belongs to.
        QObject::connect(server, &QTcpServer::newConnection, server, [this, input] { onAccepted(input); });
    }
}

void RolvanWindowDriver::onAccepted(bool input)
{
    ++(input ? m_acceptedInput : m_acceptedOutput);
}

// --- The window's controls --------------------------------------------------------

QSlider *RolvanWindowDriver::slider() const
{
    // Looked up at every call, since each start makes a new window with a new slider.
    return m_window->findChild<WheelSlider *>(QStringLiteral("steeringSlider"));
}

// Asks the style where the handle is drawn. The option is filled by hand because the slider's own
// method for it is protected, and the answer depends on the range, position and orientation set
// here.
QRect RolvanWindowDriver::sliderHandle() const
{
    const QSlider *s = slider();
    QStyleOptionSlider option;
    option.initFrom(s);
    option.orientation = s->orientation();
    option.minimum = s->minimum();
    option.maximum = s->maximum();
    option.tickPosition = s->tickPosition();
    option.tickInterval = s->tickInterval();
    // A vertical slider has its minimum at the bottom unless inverted, so for it the flag is the
    // opposite of invertedAppearance().
    option.upsideDown = s->orientation() == Qt::Vertical ? !s->invertedAppearance() : s->invertedAppearance();
    option.sliderPosition = s->sliderPosition();
    option.sliderValue = s->value();
    option.singleStep = s->singleStep();
    option.pageStep = s->pageStep();
    if (s->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s);
}

// Presses the handle, moves the mouse a few times, anywhere in and around the
// slider, and lets go.
void RolvanWindowDriver::dragSlider()
{
    QSlider *s = slider();
    // The press must hit the handle, or it would count as a click on the groove and the moves
    // would drag nothing.
    QPoint position = sliderHandle().center();
    sendMouse(s, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton);
    const int moves = 1 + m_driver.draw(6);
    for (int i = 0; i < moves; ++i) {
        // Reaches 20 pixels beyond the slider on each side: a width of 100 gives -20 to 119.
        position = QPoint(m_driver.draw(s->width() + 40) - 20, m_driver.draw(s->height() + 40) - 20);
        // A move has no button of its own; the held button is named only in the set of buttons.
        sendMouse(s, QEvent::MouseMove, position, Qt::NoButton, Qt::LeftButton);
        RandomActionDriver::settle(m_driver.draw(10));
    }
    sendMouse(s, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
    note(QStringLiteral("to %1").arg(s->value()));
}

// A click anywhere on the slider with any button; a double click with the left
// button centres the slider.
void RolvanWindowDriver::clickSlider()
{
    QSlider *s = slider();
    const QPoint position(m_driver.draw(s->width()), m_driver.draw(s->height()));
    const Qt::MouseButton button = m_driver.pick(std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::MiddleButton, Qt::RightButton});
    const bool twice = m_driver.chance(0.4);
    note(QStringLiteral("%1 at %2,%3 with button %4").arg(twice ? "double click" : "click").arg(position.x()).arg(position.y()).arg(int(button)));
    sendMouse(s, QEvent::MouseButtonPress, position, button, button);
    sendMouse(s, QEvent::MouseButtonRelease, position, button, Qt::NoButton);
    if (!twice)
        return;
    // The second press of a double click arrives as this event in place of a normal press, after a
    // full press and release.
    sendMouse(s, QEvent::MouseButtonDblClick, position, button, button);
    // Looked at before the button is released, as the press alone must centre the slider.
    if (button == Qt::LeftButton)
        check(s->value() == WheelSlider::centre, QStringLiteral("a double click left the slider at %1").arg(s->value()));
    sendMouse(s, QEvent::MouseButtonRelease, position, button, Qt::NoButton);
}

// Arrow keys move the slider by one, Page Up and Page Down by ten, Home and End to
// its ends.
void RolvanWindowDriver::pressSliderKey()
{
    QSlider *s = slider();
    const int before = s->value();
    struct KeyMove {
        Qt::Key key;
        int to;
    };
    // The targets may lie outside the range and are bounded afterwards. With a minimum of 0 and
    // the slider at 4, Page Down aims at -6 and 0 is expected.
    const std::vector<KeyMove> moves{{Qt::Key_Up, before + 1},        {Qt::Key_Right, before + 1},
                                     {Qt::Key_Down, before - 1},      {Qt::Key_Left, before - 1},
                                     {Qt::Key_PageUp, before + 10},   {Qt::Key_PageDown, before - 10},
                                     {Qt::Key_Home, s->minimum()},    {Qt::Key_End, s->maximum()}};
    const KeyMove move = m_driver.pick(moves);
    QTest::keyClick(s, move.key);
    const int expected = qBound(s->minimum(), move.to, s->maximum());
    check(s->value() == expected, QStringLiteral("key %1 moved the slider from %2 to %3 instead of %4")
                                      .arg(keyName(move.key)).arg(before).arg(s->value()).arg(expected));
}

void RolvanWindowDriver::turnSliderWheel()
{
    QSlider *s = slider();
    const QPoint position(m_driver.draw(s->width()), m_driver.draw(s->height()));
    // -120 to 120 in steps of 40. A usual wheel notch is 120, so this includes parts of a notch
    // and no turn at all. The new value is not checked here but reaches the steering record
    // through onSteering().
    const int delta = (m_driver.draw(7) - 3) * 40;
    QWheelEvent wheel(position, s->mapToGlobal(position), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(s, &wheel);
}

// Presses any mix of buttons in the view, moves the mouse a few times and lets go.
void RolvanWindowDriver::dragView()
{
    GLWidget *view = m_window->view();
    static const Qt::MouseButtons mixes[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                             Qt::LeftButton | Qt::RightButton};
    const Qt::MouseButtons buttons = mixes[m_driver.draw(4)];
    // May lie one pixel past the right or bottom edge.
    QPoint position(m_driver.draw(view->width() + 1), m_driver.draw(view->height() + 1));
    Qt::MouseButtons held;
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (buttons & button) {
            // Each press reports the buttons held so far, this one included, as real events do for
            // a mix of buttons.
            held |= button;
            sendMouse(view, QEvent::MouseButtonPress, position, button, held);
        }
    }
    const int moves = 1 + m_driver.draw(8);
    for (int i = 0; i < moves; ++i) {
        // Each step moves up to 30 pixels either way on both axes and adds up, so the drag can
        // leave the view.
        position += QPoint(m_driver.draw(61) - 30, m_driver.draw(61) - 30);
        sendMouse(view, QEvent::MouseMove, position, Qt::NoButton, buttons);
        RandomActionDriver::settle(m_driver.draw(10));
    }
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (held & button) {
            // A release reports the buttons still held, so this one is taken out first.
            held &= ~button;
            sendMouse(view, QEvent::MouseButtonRelease, position, button, held);
        }
    }
}

void RolvanWindowDriver::pressCameraButton()
{
    const bool left = m_driver.chance(0.5);
    QPushButton *button = nullptr;
    // The buttons are told apart by their text, which must match exactly.
    for (QPushButton *candidate : m_window->findChildren<QPushButton *>()) {
        if (candidate->text() == QLatin1String(left ? "Left" : "Right"))
            button = candidate;
    }
    check(button != nullptr, QStringLiteral("no camera button"));
    note(button->text());
    QTest::mouseClick(button, Qt::LeftButton);
    const Rolvan *model = m_window->view()->model();
    // A preset replaces whatever earlier drags left. The values are stored unchanged as whole
    // numbers, so comparing floats exactly works.
    check(model->xRotation() == 0 && model->yRotation() == (left ? 150 : 40),
          QStringLiteral("the camera button %1 left the view at %2, %3").arg(button->text()).arg(model->xRotation()).arg(model->yRotation()));
}

void RolvanWindowDriver::resizeWindow()
{
    // Anything from a sliver to the whole screen.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // From 1 pixel to the full screen in each direction, drawn separately, so very narrow or flat
    // shapes occur.
    const QSize size(1 + m_driver.draw(screen.width()), 1 + m_driver.draw(screen.height()));
    note(QStringLiteral("to %1 x %2").arg(size.width()).arg(size.height()));
    m_window->resize(size);
    RandomActionDriver::settle(m_driver.draw(50));
}

void RolvanWindowDriver::minimiseAndRestore()
{
    m_window->showMinimized();
    RandomActionDriver::settle(m_driver.draw(100));
    switch (m_driver.draw(3)) {
    case 0:
        note(QStringLiteral("restored normal"));
        m_window->showNormal();
        break;
    case 1:
        note(QStringLiteral("restored maximised"));
        m_window->showMaximized();
        break;
    default:
        // Later actions go on with the minimised window; their events are sent to the widgets
        // directly and do not need it on the screen.
        note(QStringLiteral("left minimised"));
        break;
    }
    RandomActionDriver::settle(m_driver.draw(50));
}

// Any key but Escape, to the focused control or the window.
void RolvanWindowDriver::pressWindowKey()
{
    static const Qt::Key keys[] = {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Return,
                                   Qt::Key_A,   Qt::Key_F1,      Qt::Key_Plus,  Qt::Key_Delete};
    const Qt::Key key = keys[m_driver.draw(int(sizeof keys / sizeof *keys))];
    // When no widget has the focus, the window gets the key even if the focused one was drawn.
    QWidget *target = m_driver.chance(0.5) && m_window->focusWidget() ? m_window->focusWidget() : m_window.get();
    note(QStringLiteral("%1 on %2").arg(keyName(key), QLatin1String(target->metaObject()->className())));
    QTest::keyClick(target, key);
    check(m_window->isVisible(), QStringLiteral("a key other than Escape closed the window"));
}

// --- The peers --------------------------------------------------------------------

// Connects a peer and waits until the window takes the connection up; the window
// then listens to it rather than to the peers before it on its port.
DrivenPeer *RolvanWindowDriver::connectPeer(bool input)
{
    auto &peers = input ? m_statePeers : m_steeringPeers;
    // A reference, so the wait below sees the counter grow, while the next line keeps its old
    // value.
    const int &accepted = input ? m_acceptedInput : m_acceptedOutput;
    const int before = accepted;
    auto peer = std::make_unique<DrivenPeer>(
        QStringLiteral("%1 peer %2").arg(input ? "state" : "steering").arg(++m_peersMade),
        input ? m_ports.input : m_ports.output);
    check(peer->connectToDemo(), peer->name() + QStringLiteral(" could not connect: ") + peer->socket().errorString());
    // The system completes a connection before the program accepts it, so a connected socket does
    // not yet mean that the window knows the peer.
    check(waitFor([&] { return accepted > before; }), QStringLiteral("the window did not take up ") + peer->name());
    // Older peers may stay connected, but what they send from now on is no longer expected to
    // show.
    for (const auto &older : peers)
        older->remembered = false;
    peer->remembered = true;
    note(peer->name());
    peers.push_back(std::move(peer));
    // The list holds pointers, so this address stays valid when the list grows, until the peer
    // itself is removed.
    return peers.back().get();
}

// One peer, or several at once: the window listens to the last.
void RolvanWindowDriver::connectStatePeers()
{
    // Several peers are 2 to 4, connected one after the other.
    const int count = m_driver.chance(0.7) ? 1 : 2 + m_driver.draw(3);
    for (int i = 0; i < count; ++i)
        connectPeer(true);
    // Checked once after the last peer, since the status depends only on whether each port has a
    // peer listened to.
    checkStatus();
}

// A connected state peer, mostly the one the window listens to; null when there is none.
DrivenPeer *RolvanWindowDriver::anyStatePeer()
{
    std::vector<DrivenPeer *> connected;
    for (const auto &peer : m_statePeers) {
        if (peer->isConnected())
            connected.push_back(peer.get());
    }
    if (connected.empty())
        return nullptr;
    DrivenPeer *listened = remembered(true);
    // The other picks include this peer as well, so it is chosen in more than 70 percent of the
    // cases.
    if (listened && m_driver.chance(0.7))
        return listened;
    return m_driver.pick(connected);
}

// One of three sorts, each a full 24 bytes: a state of the rocking vehicle, moderate values, or
// random bits that can reach the ends of the 32-bit range.
QByteArray RolvanWindowDriver::randomState()
{
    QByteArray packet(packetSize, '\0');
    switch (m_driver.draw(3)) {
    case 0:
        // The largest number gives a time of 3999960 ms, which fits the packet's 32 bits.
        return rockingVehicleState(m_driver.draw(100000), 40);
    case 1:
        // Multiples of 16 from -160000 to 160000, which as 1/256 fractions are -625 to 625 in
        // steps of 1/16; the time field is that many milliseconds, negative ones included.
        for (int i = 0; i < 6; ++i)
            qToLittleEndian<qint32>((m_driver.draw(20001) - 10000) * 16, packet.data() + 4 * i);
        return packet;
    default:
        for (char &byte : packet)
            byte = char(m_driver.draw(256));
        return packet;
    }
}

// A run of states, some at once, some with pauses between them.
void RolvanWindowDriver::sendStates()
{
    DrivenPeer *peer = anyStatePeer();
    if (!peer)
        return;
    const int count = 1 + m_driver.draw(20);
    note(QStringLiteral("%1 sends %2").arg(peer->name()).arg(count));
    for (int i = 0; i < count; ++i) {
        peer->send(randomState());
        // A pause follows about one state in three; without one, several states can reach the
        // window in a single read.
        if (m_driver.draw(3) == 0)
            RandomActionDriver::settle(m_driver.draw(30));
    }
}

// Does nothing when no state peer is connected. A length that is no multiple of 24 shifts the
// boundaries of everything this peer sends afterwards.
void RolvanWindowDriver::sendBytes(const char *what, QByteArray bytes)
{
    DrivenPeer *peer = anyStatePeer();
    if (!peer)
        return;
    note(QStringLiteral("%1 sends %2 of %3 bytes").arg(peer->name(), QLatin1String(what)).arg(bytes.size()));
    peer->send(bytes);
}

void RolvanWindowDriver::sendSplitState()
{
    DrivenPeer *peer = anyStatePeer();
    if (!peer)
        return;
    QByteArray state = randomState();
    const int pieces = 2 + m_driver.draw(3);
    note(QStringLiteral("%1 sends a state in %2 pieces").arg(peer->name()).arg(pieces));
    for (int piece = 0; piece < pieces && !state.isEmpty(); ++piece) {
        // The last piece takes the rest, so the whole state is sent. An earlier piece may already
        // take all that is left, and then there are fewer pieces than noted.
        const int size = piece == pieces - 1 ? state.size() : 1 + m_driver.draw(state.size());
        peer->send(state.left(size));
        state.remove(0, size);
        // Hands the piece to the system at once; otherwise it could wait in the socket's buffer
        // and go out together with the next.
        peer->socket().flush();
        RandomActionDriver::settle(m_driver.draw(20));
    }
}

// A peer goes, politely or abruptly, maybe in the middle of a packet.
void RolvanWindowDriver::disconnectPeer(bool input)
{
    auto &peers = input ? m_statePeers : m_steeringPeers;
    if (peers.empty())
        return;
    const size_t index = size_t(m_driver.draw(int(peers.size())));
    DrivenPeer &peer = *peers[index];
    // Leaves an unfinished state of 1 to 23 bytes. The peer is removed below, so what it sent is
    // not compared with the window any more.
    if (input && m_driver.chance(0.4))
        peer.send(QByteArray(1 + m_driver.draw(packetSize - 1), '\x7f'));
    if (m_driver.chance(0.5)) {
        note(peer.name() + QStringLiteral(" disconnects"));
        // This way lets pending bytes go out before closing, while abort() drops them and closes
        // at once.
        peer.socket().disconnectFromHost();
        check(waitFor([&peer] { return peer.socket().state() == QAbstractSocket::UnconnectedState; }),
              peer.name() + QStringLiteral(" could not disconnect"));
    } else {
        note(peer.name() + QStringLiteral(" aborts"));
        peer.socket().abort();
    }
    // The reference to the peer is invalid after this. If it was the one listened to, no older
    // peer takes its place, and the status must read disconnected until a new one comes.
    peers.erase(peers.begin() + std::ptrdiff_t(index));
    checkStatus();
    checkWindowSockets();
}

void RolvanWindowDriver::connectSteeringPeer()
{
    DrivenPeer *peer = connectPeer(false);
    // Such a peer is left out when received bytes are compared; the window must keep working
    // although its values are not taken.
    peer->neverReads = m_driver.chance(0.3);
    if (peer->neverReads)
        note(QStringLiteral("which never reads"));
    checkStatus();
}

// Every steering peer that reads takes what arrived; the one the window sends to must
// get every slider value since it connected, and nothing else.
void RolvanWindowDriver::readSteering()
{
    for (const auto &peer : m_steeringPeers) {
        if (!peer->neverReads)
            peer->receive();
    }
    // Only the peer listened to is compared; what the older ones received is read but not judged.
    checkSteeringReceived();
}

void RolvanWindowDriver::onSteering(int sliderValue)
{
    // The window sends the distance from the centre: three above it gives 3, three below gives -3.
    // A change made while no steering peer is listened to is expected by nobody.
    if (DrivenPeer *peer = remembered(false))
        peer->steeringExpected.append(sliderValue - WheelSlider::centre);
}

DrivenPeer *RolvanWindowDriver::remembered(bool input) const
{
    // The first match is enough, because connectPeer() clears the flag of all older peers before
    // setting it.
    for (const auto &peer : input ? m_statePeers : m_steeringPeers) {
        if (peer->remembered)
            return peer.get();
    }
    return nullptr;
}

// The window shows the last whole state that the peer it listens to sent: on its
// displays, as the newest point of its charts and in its 3-D model.
void RolvanWindowDriver::checkShownState()
{
    DrivenPeer *peer = remembered(true);
    // Before the first whole state there is nothing this peer could have made the window show.
    if (!peer || peer->sent().size() < packetSize)
        return;
    // Rounds down: 60 bytes hold two states, the second is read from byte 24, and the last 12
    // bytes wait for the rest of theirs.
    const int packets = peer->sent().size() / packetSize;
    const SentState state = decodeState(peer->sent().constData() + (packets - 1) * packetSize);
    auto display = [this](const char *name) {
        return m_window->findChild<ValueDisplay *>(QLatin1String(name));
    };
    const struct {
        const char *name;
        double value;
    } shown[] = {{"angleDisplay", state.angle},   {"distanceDisplay", state.distance},
                 {"speedDisplay", state.speed},   {"radiusDisplay", state.radius},
                 {"pendulumLengthDisplay", state.pendulumLength}, {"timeDisplay", state.timeMs / 1000.0}};
    auto *speedChart = m_window->findChild<ParamChart *>(QStringLiteral("speedChart"));
    auto *angleChart = m_window->findChild<ParamChart *>(QStringLiteral("angleChart"));
    auto matches = [&] {
        for (const auto &value : shown) {
            // Compared as text, formatted for the display's own number of digits, so the rounding
            // is the same on both sides.
            if (display(value.name)->text() != ValueDisplay::textFor(value.value, display(value.name)->digitCount()))
                return false;
        }
        // An empty chart must be ruled out before its last point is read. The charts hold floats,
        // so the sent values are narrowed in the same way before comparing.
        return !speedChart->points().isEmpty() && !angleChart->points().isEmpty()
               && speedChart->points().last() == ParamChart::Point(state.timeMs, float(state.speed))
               && angleChart->points().last() == ParamChart::Point(state.timeMs, float(state.angle))
               && m_window->view()->model()->time() == state.timeMs;
    };
    if (waitFor(matches))
        return;
    // The texts are gathered only after the wait has failed, so that the report names what the
    // window shows by then.
    QStringList seen;
    for (const auto &value : shown)
        seen.append(QStringLiteral("%1 %2 (sent %3)").arg(QLatin1String(value.name), display(value.name)->text()).arg(value.value));
    fail(QStringLiteral("after %1 bytes from %2 the window shows %3").arg(peer->sent().size()).arg(peer->name(), seen.join(", ")));
}

// "CONNECTED" while the window listens to a state peer and sends to a steering peer.
void RolvanWindowDriver::checkStatus()
{
    // Goes by the flags and not by the sockets: an older peer that is still connected does not
    // count.
    const QString expected = remembered(true) && remembered(false) ? connectedText : disconnectedText;
    auto *status = m_window->findChild<QLabel *>(QStringLiteral("statusLabel"));
    check(waitFor([&] { return status->text() == expected; }),
          QStringLiteral("the status reads %1 instead of %2").arg(status->text(), expected));
}

// The window holds one connection for each peer still connected, and none of those
// that went.
void RolvanWindowDriver::checkWindowSockets()
{
    int peers = 0;
    for (const auto *list : {&m_statePeers, &m_steeringPeers}) {
        // Older peers count here as well, since the window is expected to keep their connections
        // until they go.
        for (const auto &peer : *list)
            peers += peer->isConnected() ? 1 : 0;
    }
    // Lists the sockets again at every look, because the window learns of a closed connection only
    // through its event loop.
    auto windowConnections = [this] {
        QStringList connections;
        for (const Leftovers::TcpSocket &socket : Leftovers::tcpSockets()) {
            // The listening sockets have the same local ports but belong to no peer.
            if (!socket.listening && (socket.localPort == m_ports.input || socket.localPort == m_ports.output))
                connections.append(socket.describe());
        }
        return connections;
    };
    check(waitFor([&] { return windowConnections().size() == peers; }),
          QStringLiteral("the window holds %1 connections for %2 peers: %3")
              .arg(windowConnections().size()).arg(peers).arg(windowConnections().join(", ")));
}

void RolvanWindowDriver::checkSteeringReceived()
{
    DrivenPeer *peer = remembered(false);
    if (!peer || peer->neverReads)
        return;
    const QByteArray expected = steeringBytes(peer->steeringExpected);
    // Waits for at least the expected number of bytes and then compares exactly, so bytes too many
    // are a fault as well as missing or wrong ones.
    const bool arrived = waitFor([&] {
        // Adds to what was read before, so the record covers everything since this peer connected,
        // just like the expected values.
        peer->receive();
        return peer->received().size() >= expected.size();
    });
    check(arrived && peer->received() == expected,
          QStringLiteral("%1 received %2 instead of %3").arg(peer->name(), QString::fromLatin1(peer->received().toHex()),
                                                               QString::fromLatin1(expected.toHex())));
}
