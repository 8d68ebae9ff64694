#include "diffview/headerfit.h"

#include <algorithm>
#include <cstddef>

namespace patch::ui {

HeaderFit fitFileHeader(const HeaderWidths& w, int room)
{
    HeaderFit fit;
    fit.detail = w.detail > 0;
    fit.letter = w.letter > 0;
    // What the kept parts take beside the path.
    const auto beside = [&w](const HeaderFit& f) {
        int sum = (f.detail ? w.detail : 0) + (f.letter ? w.letter : 0);
        for (std::size_t i = std::size_t(f.badgesDropped); i < w.badges.size(); ++i)
            sum += w.badges[i];
        return sum;
    };
    // Each pass drops the next part in the order above; the last pass
    // leaves the path alone with the whole room.
    while (beside(fit) + w.path > room) {
        if (std::size_t(fit.badgesDropped) < w.badges.size())
            ++fit.badgesDropped;
        else if (fit.detail)
            fit.detail = false;
        else if (fit.letter)
            fit.letter = false;
        else
            break;
    }
    fit.pathWidth = std::clamp(room - beside(fit), 0, std::max(0, w.path));
    return fit;
}

}  // namespace patch::ui
