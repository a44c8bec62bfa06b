// Renders the program's SVG icons into the PNG files its resources name:
//
//   vesprin_iconrender <manifest> <svg folder> <output folder>
//
// Each manifest line "<prefix> <file name> <svg name> <size>" gives one PNG,
// <output folder>/<prefix>/<file name>, drawn from <svg folder>/<svg name>.svg at
// <size> by <size> pixels. Lines starting with '#' are comments.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

bool render(const QString& svgPath, int size, const QString& pngPath)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(svgPath));
        return false;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (!QDir().mkpath(QFileInfo(pngPath).absolutePath()) || !image.save(pngPath, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(pngPath));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <manifest> <svg folder> <output folder>\n", argv[0]);
        return 1;
    }
    QFile manifest(QString::fromLocal8Bit(argv[1]));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir svgFolder(QString::fromLocal8Bit(argv[2]));
    const QDir outputFolder(QString::fromLocal8Bit(argv[3]));
    QTextStream lines(&manifest);
    int lineNumber = 0;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        bool sizeOk = false;
        const int size = fields.value(3).toInt(&sizeOk);
        if (fields.size() != 4 || !sizeOk || size <= 0) {
            std::fprintf(stderr, "%s:%d: expected <prefix> <file name> <svg name> <size>\n", argv[1], lineNumber);
            return 1;
        }
        if (!render(svgFolder.filePath(fields[2] + ".svg"), size,
                    outputFolder.filePath(fields[0] + '/' + fields[1])))
            return 1;
    }
    return 0;
}
