#pragma once

#include <QIODevice>

#include <atomic>

// What a trace read running on another thread shares with the thread that waits for it:
// how many bytes of the file it has read so far, and the request to stop.
class ReadControl
{
public:
    void cancel() { stopRequested = true; }
    bool cancelled() const { return stopRequested; }
    qint64 bytesRead() const { return done; }
    void addBytesRead(qint64 bytes) { done += bytes; }

private:
    std::atomic<qint64> done{0};
    std::atomic<bool> stopRequested{false};
};

// Reads a device on behalf of a reader under a ReadControl: counts the bytes read, and
// fails every read once the control asks to stop, which ends the reader's pass.
class ControlledDevice : public QIODevice
{
public:
    ControlledDevice(QIODevice& device, ReadControl& control);

    bool isSequential() const override { return true; }
    qint64 size() const override { return device.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& device;
    ReadControl& control;
};
