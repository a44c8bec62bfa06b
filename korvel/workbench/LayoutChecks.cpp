#include "workbench/LayoutChecks.h"

#include <QDataStream>
#include <QHeaderView>
#include <QVector>
#include <QWidget>

#include <limits>

namespace {

// The largest width or height of a widget, and so of a section.
constexpr qint64 largestSize = QWIDGETSIZE_MAX;
constexpr qint64 anyNumber = std::numeric_limits<qint32>::max();

// Reads the fields of a saved layout in order, each within the bounds given; a
// field out of bounds or past the end fails the whole reading. A count is read
// and bounded before the elements it counts, so nothing is allocated by it.
class LayoutReader
{
public:
    LayoutReader(const QByteArray &bytes, QDataStream::Version version)
        : m_bytes(bytes)
        , m_stream(&m_bytes, QIODevice::ReadOnly)
    {
        m_stream.setVersion(version);
    }

    template <typename Field>
    qint64 field(qint64 low, qint64 high)
    {
        Field value{};
        m_stream >> value;
        if (value < low || value > high)
            m_sound = false;
        return value;
    }
    qint64 number(qint64 low, qint64 high) { return field<qint32>(low, high); }
    // The number of elements that follow, at most high; none when it is more.
    qint64 count(qint64 high)
    {
        const qint64 elements = number(0, high);
        return elements >= 0 && elements <= high ? elements : 0;
    }
    bool truth() { return field<quint8>(0, 1) != 0; }
    void skip(int bytes)
    {
        if (m_stream.skipRawData(bytes) != bytes)
            m_sound = false;
    }
    void fail() { m_sound = false; }
    bool atEnd() const { return m_stream.atEnd(); }
    // Whether every field read so far was there and within its bounds, and the
    // bytes end with the last of them.
    bool readWhole() const { return m_sound && m_stream.status() == QDataStream::Ok && m_stream.atEnd(); }

private:
    QByteArray m_bytes;
    QDataStream m_stream;
    bool m_sound = true;
};

// A list of section indices: none, or one index of each section.
QVector<int> sectionIndices(LayoutReader &in, int sections)
{
    const qint64 count = in.count(sections);
    if (count != 0 && count != sections)
        in.fail();
    QVector<int> indices;
    for (qint64 i = 0; i < count; ++i)
        indices.append(int(in.number(0, sections - 1)));
    return indices;
}

// The visual and logical indices of the sections, each the other's inverse.
void readSectionOrder(LayoutReader &in, int sections)
{
    const QVector<int> visual = sectionIndices(in, sections);
    const QVector<int> logical = sectionIndices(in, sections);
    if (visual.size() != logical.size()) {
        in.fail();
        return;
    }
    for (int i = 0; i < visual.size(); ++i) {
        const int at = visual.at(i);
        if (at < 0 || at >= logical.size() || logical.at(at) != i)
            in.fail();
    }
}

// The hidden sections: a bit per section or none, then the sizes they had.
void readHiddenSections(LayoutReader &in, int sections)
{
    const qint64 bits = in.count(sections);
    if (bits != 0 && bits != sections)
        in.fail();
    in.skip(int((bits + 7) / 8));
    const qint64 sizes = in.count(sections);
    for (qint64 i = 0; i < sizes; ++i) {
        in.number(0, sections - 1);
        in.number(0, largestSize);
    }
}

void readRectangle(LayoutReader &in)
{
    const qint64 left = in.number(-largestSize, largestSize);
    const qint64 top = in.number(-largestSize, largestSize);
    const qint64 right = in.number(-largestSize, largestSize);
    const qint64 bottom = in.number(-largestSize, largestSize);
    const qint64 width = right - left + 1;
    const qint64 height = bottom - top + 1;
    if (width < 0 || width > largestSize || height < 0 || height > largestSize)
        in.fail();
}

} // namespace

bool HeaderStateCheck::fits(const QByteArray &state, const QHeaderView *header)
{
    const int sections = header->count();
    const int lastMode = QHeaderView::ResizeToContents;
    LayoutReader in(state, QDataStream::Qt_5_0);
    in.number(0xff, 0xff); // the marker of a header state
    in.number(0, 0); // its version
    in.number(header->orientation(), header->orientation());
    in.number(Qt::AscendingOrder, Qt::DescendingOrder);
    in.number(-1, sections - 1); // the section of the sort indicator
    in.truth(); // the sort indicator shown
    readSectionOrder(in, sections);
    readHiddenSections(in, sections);
    const qint64 length = in.number(0, anyNumber);
    in.number(sections, sections);
    for (int flag = 0; flag < 5; ++flag) // movable, clickable, highlighted, last stretched, cascading
        in.truth();
    in.number(0, sections); // stretched sections
    in.number(0, sections); // sections sized to their contents
    in.number(0, largestSize); // default section size
    in.number(-1, largestSize); // minimum section size
    in.number(0, Qt::AlignVertical_Mask);
    in.number(QHeaderView::Interactive, lastMode);
    // One item per section: its size, a span of one section, its resize mode.
    const qint64 items = in.count(sections);
    if (items != sections)
        in.fail();
    qint64 total = 0;
    for (qint64 i = 0; i < items; ++i) {
        total += in.number(0, largestSize);
        in.number(1, 1);
        in.number(QHeaderView::Interactive, lastMode);
    }
    if (total != length)
        in.fail();
    // Newer versions add the precision of sizing to contents, whether the
    // default section size was set, and the size of the last section.
    if (!in.atEnd()) {
        in.number(-anyNumber - 1, anyNumber);
        in.truth();
        in.number(-1, largestSize);
    }
    return in.readWhole();
}

bool GeometryCheck::fits(const QByteArray &geometry)
{
    LayoutReader in(geometry, QDataStream::Qt_4_0);
    in.field<quint32>(0x1D9D0CB, 0x1D9D0CB); // the marker of a geometry
    const qint64 version = in.field<quint16>(1, 3);
    in.field<quint16>(0, std::numeric_limits<quint16>::max());
    readRectangle(in); // the frame
    readRectangle(in); // the normal geometry
    in.number(0, anyNumber); // the screen
    in.field<quint8>(0, Qt::WindowMaximized); // the maximized flag of the window state
    in.field<quint8>(0, Qt::WindowFullScreen); // its full-screen flag
    if (version >= 2)
        in.number(0, largestSize); // the width of the screen
    if (version >= 3)
        readRectangle(in);
    return in.readWhole();
}
