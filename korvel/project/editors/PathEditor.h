#pragma once

#include <QWidget>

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
    // Puts a path chosen in a dialog into the line edit with native separators;
    // an empty one (the dialog was cancelled) changes nothing.
    void takeChosenPath(const QString &chosen);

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
