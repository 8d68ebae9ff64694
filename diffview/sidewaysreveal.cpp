/*
 * Tests the cases in order: wider than the area, cut off left, cut off right, in view.
 */
#include "diffview/sidewaysreveal.h"

#include <algorithm>

namespace patch::ui {

int offsetRevealing(int offset, int area, int left, int right)
{
    right = std::max(left, right);
    area = std::max(1, area);
    if (right - left > area)
        return left >= offset && left < offset + area ? offset : left;
    if (left < offset)
        return left;
    // Offset 0, area 100, stretch [120, 150): 150 - 100 scrolls to 50.
    if (right > offset + area)
        return right - area;
    return offset;
}

}  // namespace patch::ui
