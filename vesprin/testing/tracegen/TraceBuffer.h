#pragma once

#include "tracegen/TraceText.h"

#include <QIODevice>

#include <string>

// The text of a trace file gathered in memory and written to its device in pieces of
// about a megabyte, however long the trace.
class TraceBuffer
{
public:
    explicit TraceBuffer(QIODevice& device)
        : device(device)
    {
    }

    template <typename... Args>
    void append(const char* format, Args... args)
    {
        TraceText::append(text, format, args...);
        if (text.size() > (1 << 20))
            flush();
    }

    // An event whose time a 1 GHz low counter under a 1 Hz high counter gives.
    void event(int type, quint64 ns, int param1, int param2)
    {
        append("    <event type=\"%d\" lowCounter=\"%llu\" highCounter=\"%llu\" param1=\"%d\" param2=\"%d\"/>\n", type,
               static_cast<unsigned long long>(ns % 1000000000u), static_cast<unsigned long long>(ns / 1000000000u),
               param1, param2);
    }

    // Whether the device has taken every byte so far.
    bool good() const { return ok; }

    // Writes what is left; false when the device did not take every byte.
    bool finish()
    {
        flush();
        return ok;
    }

private:
    void flush()
    {
        ok = ok && device.write(text.data(), qint64(text.size())) == qint64(text.size());
        text.clear();
    }

    QIODevice& device;
    std::string text;
    bool ok = true;
};
