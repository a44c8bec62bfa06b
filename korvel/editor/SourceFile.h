#pragma once

#include <QString>

class FileVersion;

// The bytes of a source file as the editor reads and writes them. A file is
// decoded as UTF-8 up to its first NUL byte, with CR LF read as LF; what it
// was written in (a byte-order mark, CR LF line ends) is remembered so that
// saving gives the same kind of file back. A file that held a NUL byte or
// bytes that are not UTF-8 cannot be shown whole: its loss says which.
class SourceFile
{
public:
    enum Loss { NoLoss, NulByte, InvalidUtf8 };

    struct Format
    {
        bool byteOrderMark = false;
        bool crlf = false;  // line ends written as CR LF (the first one read was)
    };

    // False, with `text` untouched, when the file cannot be read. The version
    // read goes to version when it is not null.
    bool read(const QString &path, FileVersion *version = nullptr);
    // Takes the bytes of a file as read does.
    void decode(QByteArray bytes);
    // The bytes of `text` in the remembered format.
    QByteArray encode(const QString &text) const;
    // Writes `text` in the remembered format through a temporary file in the
    // same folder that replaces the file only once it is completely written
    // (AtomicFile, which follows a link to the file it names). Returns the error text, empty on success; the version
    // written goes to written when it is not null.
    QString write(const QString &path, const QString &text, FileVersion *written = nullptr) const;

    QString text;
    Format format;
    Loss loss = NoLoss;
};
