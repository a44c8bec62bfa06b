#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

// A line edit with a browse button "..."; FilePathEditor and DirPathEditor choose
// what the button browses for. The line edit's changes are announced as sync().
class PathEditor : public QWidget
{
    Q_OBJECT
public:
    void setValue(const QString &text);
    QString value() const;

signals:
    void sync();

protected:
    explicit PathEditor(QWidget *parent);
    QToolButton *browseButton() const { return m_browseButton; }
    // Asks for a path, starting at the one shown, and puts the one chosen into
    // the line edit with native separators; an empty one (the dialog was
    // cancelled) changes nothing. An item view may destroy the editor while the
    // dialog is open (the focus left the editor): the choice then goes nowhere.
    void browseWith(const std::function<QString(const QString &start)> &choose);

private:
    QLineEdit *m_lineEdit;
    QToolButton *m_browseButton;
};

class FilePathEditor : public PathEditor
{
    Q_OBJECT
public:
    explicit FilePathEditor(QWidget *parent);

private slots:
    void getFileName();
};

class DirPathEditor : public PathEditor
{
    Q_OBJECT
public:
    explicit DirPathEditor(QWidget *parent);

private slots:
    void getDirName();
};
