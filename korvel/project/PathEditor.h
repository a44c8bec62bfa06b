#pragma once

#include <QWidget>

class QLineEdit;

// A line edit with a browse button; FilePathEditor and DirPathEditor choose what
// the button browses for. The line edit's changes are announced as sync().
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
    // Asks the user for a path starting at start; empty when nothing was chosen.
    virtual QString browseFrom(const QString &start) = 0;

private slots:
    void browse();

private:
    QLineEdit *m_lineEdit;
};

class FilePathEditor : public PathEditor
{
    Q_OBJECT
public:
    explicit FilePathEditor(QWidget *parent);

protected:
    QString browseFrom(const QString &start) override;
};

class DirPathEditor : public PathEditor
{
    Q_OBJECT
public:
    explicit DirPathEditor(QWidget *parent);

protected:
    QString browseFrom(const QString &start) override;
};
