#pragma once
// Reading painted images: a region's most common colour (its background),
// how far its pixels stand from a colour, and where pixels of a kind lie.

#include "theme/contrast.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <utility>

namespace patch::test {

// The most common colour of `area`.
inline QColor dominant(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

// The ratio of the pixel of `area` farthest from `background`.
inline double farthest(const QImage& image, const QRect& area, const QColor& background)
{
    double best = 1;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            best = std::max(best, ui::contrastRatio(QColor::fromRgb(image.pixel(x, y)), background));
    return best;
}

// The first and last columns of `image` with a pixel `is` accepts; -1 -1
// when there is none.
template <typename Test>
std::pair<int, int> columnsWhere(const QImage& image, Test is)
{
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (is(image.pixelColor(x, y))) {
                left = left < 0 ? x : left;
                right = x;
                break;
            }
    return {left, right};
}

// How many pixels of `image` `is` accepts.
template <typename Test>
int pixelsWhere(const QImage& image, Test is)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += is(image.pixelColor(x, y));
    return n;
}

// How many pixels of `image` are `colour` (alpha aside).
inline int pixelsOf(const QImage& image, const QColor& colour)
{
    const QRgb wanted = colour.rgb() | 0xff000000u;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) | 0xff000000u) == wanted;
    return n;
}

}  // namespace patch::test
