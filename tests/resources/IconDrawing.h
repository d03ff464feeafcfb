// What an image of the application icon must show, wherever it comes from (a theme
// PNG, the compiled-in files, the window icon as the toolkit paints it): the folder
// on a transparent square.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace tavrin::test {

// Empty when `image` is the icon's drawing at `size` pixels; else what is wrong.
inline QString IconDrawingProblem(const QImage& image, int size) {
    if (image.isNull()) return QStringLiteral("no image");
    if (image.size() != QSize(size, size))
        return QStringLiteral("%1x%2 pixels").arg(image.width()).arg(image.height());
    if (!image.hasAlphaChannel()) return QStringLiteral("no transparency");
    // The corners lie outside the folder: transparent, not a filled square.
    if (qAlpha(image.pixel(0, 0)) != 0 || qAlpha(image.pixel(size - 1, 0)) != 0)
        return QStringLiteral("a top corner is not transparent");
    // A quarter of the way in, on the folder's front panel, below the lens: an
    // opaque yellow.
    const QColor front = image.pixelColor(size / 4, size * 3 / 4);
    if (front.alpha() != 255 || front.red() <= 200 || front.green() <= 150 || front.blue() >= 120)
        return QStringLiteral("the front panel is %1, alpha %2, not an opaque yellow")
            .arg(front.name())
            .arg(front.alpha());
    // Most of the square is covered.
    int opaque = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    if (opaque <= size * size / 2)
        return QStringLiteral("only %1 of %2 pixels opaque").arg(opaque).arg(size * size);
    return {};
}

}  // namespace tavrin::test
