#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>
#include <random>

// Dismisses every modal dialog, message box and popup menu that opens while it lives,
// each in a way drawn from its seed, as a user would: Escape, the dialog's reject(), a
// close event as the window manager sends it, Return (the default button), or a click
// on one of its buttons. A dialog still open after several tries is rejected, and one
// that outlives that too is named in stubborn(): an operation that holds its dialog
// open is what the drivers look for.
class DialogDismisser : public QObject
{
    Q_OBJECT
public:
    enum class Way { Escape, Reject, Close, Return, AnyButton };

    explicit DialogDismisser(quint64 seed, QObject* parent = nullptr);

    // The ways to draw from; all of them unless set.
    void setWays(const QVector<Way>& ways) { m_ways = ways; }
    // Answers a dialog before any way is drawn (a file name typed into a file dialog, say):
    // returns true when it took the dialog in hand, so nothing else is done to it this time.
    void setAnswerer(std::function<bool(QWidget* dialog)> answerer) { m_answerer = std::move(answerer); }
    // Also dismisses dialogs that are shown without being modal.
    void setIncludeModeless(bool include) { m_includeModeless = include; }

    // The tries made; a try may leave its dialog open, and it is tried again.
    int dismissed() const { return m_dismissed; }
    // One line per dismissal: the dialog's class and title and the way drawn.
    const QStringList& log() const { return m_log; }
    // Dialogs that were still open after every try, by class and title.
    const QStringList& stubborn() const { return m_stubborn; }

    static QString describe(const QWidget* widget);

private:
    void poll();
    QWidget* nextDialog() const;
    void dismiss(QWidget* dialog);
    void dismissBy(QWidget* dialog, Way way);

    static constexpr int tries = 6;

    std::mt19937_64 m_random;
    QVector<Way> m_ways{Way::Escape, Way::Reject, Way::Close, Way::Return, Way::AnyButton};
    std::function<bool(QWidget*)> m_answerer;
    bool m_includeModeless = false;
    QTimer m_timer;
    QPointer<QWidget> m_seen;
    int m_triesOnSeen = 0;
    bool m_pending = false;
    int m_dismissed = 0;
    QStringList m_log;
    QStringList m_stubborn;
};
