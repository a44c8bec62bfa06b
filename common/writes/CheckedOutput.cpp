#include "writes/CheckedOutput.h"

#include "writes/StagedFile.h"

namespace {

const std::size_t bufferSize = 8192;

} // namespace

CheckedOutput::CheckedOutput(int fd)
    : m_fd(fd)
{
    m_buffer.reserve(bufferSize);
}

CheckedOutput::~CheckedOutput()
{
    finish();
}

int CheckedOutput::finish()
{
    writeBuffered();
    return m_error;
}

CheckedOutput::int_type CheckedOutput::overflow(int_type character)
{
    if (traits_type::eq_int_type(character, traits_type::eof()))
        return traits_type::not_eof(character);
    m_buffer.push_back(traits_type::to_char_type(character));
    if (m_buffer.size() >= bufferSize)
        writeBuffered();
    return character;
}

int CheckedOutput::sync()
{
    writeBuffered();
    return m_error == 0 ? 0 : -1;
}

// After a failure the rest is dropped: what follows a hole in a report is no report.
void CheckedOutput::writeBuffered()
{
    if (m_error == 0 && !m_buffer.empty())
        m_error = writeWhole(m_fd, m_buffer);
    m_buffer.clear();
}
