#pragma once

#include <QByteArray>
#include <QString>

struct stat;

// A file as the designer last read or wrote it, to tell whether another program
// (or another designer on the same project) has changed it since: which file it
// was, its size and modification time, and a digest of its bytes, which settles
// it when only the time differs (a file touched, or written again alike).
class FileVersion
{
public:
    // Nothing known of the file: it is never taken as changed.
    FileVersion() = default;
    // The version of the open file that holds these bytes, just read from it or
    // written to it; described through the descriptor, so that the two always agree.
    static FileVersion ofOpenFile(int descriptor, const QByteArray &bytes);
    // The version of the file of that status that holds these bytes.
    static FileVersion ofStatus(const struct stat &status, const QByteArray &bytes);
    // Reads the whole file, giving its bytes (empty when it cannot be read) and
    // its version (absent when there is no file, unknown when it cannot be read).
    static FileVersion read(const QString &path, QByteArray *bytes);

    // Whether the file at path holds a change made since this version, which
    // writing over it would lose: a file stands where none stood, or one with
    // other bytes, other also than the replacement about to be written (when
    // given). A file that is gone holds no change.
    bool isChangedAt(const QString &path, const QByteArray *replacement = nullptr) const;
    // Whether both are versions of files read or written whole, with the same bytes.
    bool hasSameBytesAs(const FileVersion &other) const;
    // The digest of this version's bytes (SHA-256, in hexadecimal) while the
    // file at path is still this version, the same file of the same size and
    // time; empty otherwise.
    QByteArray digestWhileAt(const QString &path) const;

private:
    enum class State { Unknown, Absent, Present };

    // No file was there.
    static FileVersion absent();
    bool hasStatus(const struct stat &status) const;

    State m_state = State::Unknown;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_size = 0;
    qint64 m_modifiedSeconds = 0;
    qint64 m_modifiedNanoseconds = 0;
    QByteArray m_digest;
};
