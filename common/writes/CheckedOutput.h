#pragma once

#include <streambuf>
#include <string>

// A stream buffer that writes to a file descriptor and keeps the cause of the first
// failed write. A program whose printed report is its result puts std::cout on one,
// so that a report redirected onto a full disk ends the run with an error naming the
// cause instead of being lost without a word.
class CheckedOutput : public std::streambuf
{
public:
    explicit CheckedOutput(int fd);
    ~CheckedOutput() override;

    // Writes what is buffered; returns 0, or the error of the first write that failed.
    int finish();

protected:
    int_type overflow(int_type character) override;
    int sync() override;

private:
    void writeBuffered();

    int m_fd;
    int m_error = 0;
    std::string m_buffer;
};
