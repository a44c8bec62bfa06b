/*
 * Forwards each read to the wrapped device, counts only the bytes delivered, and notices a stop
 * request between reads, not during one.
 */
#include "model/ReadControl.h"

ControlledDevice::ControlledDevice(QIODevice& device, ReadControl& control)
    : device(device)
    , control(control)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ControlledDevice::readData(char* data, qint64 maxSize)
{
    if (control.cancelled())
        return -1;
    const qint64 got = device.read(data, maxSize);
    if (got > 0)
        control.addBytesRead(got);
    return got;
}
