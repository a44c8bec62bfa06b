#pragma once

// Reading a document with the streaming XML reader and recording what it saw; shared
// by the reader's tests and its fuzzer.
#include "model/XmlTraceScanner.h"

#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <cstring>


// A device that hands out at most `chunk` bytes per read, like a slow pipe.
class TrickleDevice : public QIODevice
{
public:
    TrickleDevice(const QByteArray& data, int chunk)
        : data(data)
        , chunk(chunk)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* target, qint64 maxSize) override
    {
        const qint64 size = std::min({maxSize, qint64(chunk), qint64(data.size()) - position});
        std::memcpy(target, data.constData() + position, size_t(size));
        position += size;
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data;
    int chunk;
    qint64 position = 0;
};

// Records every start tag with its attributes; stops at an element named "stop".
class Recorder : public XmlTraceScanner::Handler
{
public:
    bool startElement(std::string_view localName, const XmlTraceScanner::Attributes& attributes) override
    {
        QString line = QString::fromUtf8(localName.data(), int(localName.size()));
        for (const char* name : {"id", "name", "type", "param2"}) {
            const std::string_view value = attributes.value(name);
            if (!value.empty())
                line += QString(" %1=%2").arg(name, QString::fromUtf8(value.data(), int(value.size())));
        }
        elements << line;
        return localName != "stop";
    }
    QString errorString() const override { return "stopped"; }
    QStringList elements;
};

inline QString outcome(QIODevice& device, QStringList* elements)
{
    XmlTraceScanner scanner(device);
    Recorder recorder;
    const bool read = scanner.parse(recorder);
    *elements = recorder.elements;
    return read ? QString("read")
                : QString("%1 at %2:%3").arg(scanner.errorMessage()).arg(scanner.errorLine()).arg(scanner.errorColumn());
}
