// Build tool: renders each SVG picture given on the command line into a PNG of the
// same base name in the output folder, at the picture's own size.
//   svg2png <output folder> <picture.svg>...
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: svg2png <output folder> <picture.svg>...\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const QString source = QString::fromLocal8Bit(argv[i]);
        QSvgRenderer renderer(source);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "svg2png: %s is not a picture it can read\n", argv[i]);
            return 1;
        }
        QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        const QString target = folder + QLatin1Char('/') + QFileInfo(source).completeBaseName() + QStringLiteral(".png");
        if (!image.save(target, "PNG")) {
            std::fprintf(stderr, "svg2png: cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
