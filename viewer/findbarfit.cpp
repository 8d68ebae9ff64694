#include "viewer/findbarfit.h"

#include <algorithm>

namespace patch::ui {

namespace {

int countWidth(const FindBarWidths& w, CountForm form)
{
    switch (form) {
    case CountForm::Full:
        return w.countFull;
    case CountForm::Short:
        return std::min(w.countShort, w.countFull);
    case CountForm::Below:
        break;
    }
    return 0;
}

// What the parts beside the box take in `fit`.
int beside(const FindBarWidths& w, const FindBarFit& fit)
{
    return w.fixed + countWidth(w, fit.count) + (fit.shortToggles ? w.togglesShort : w.togglesFull);
}

}  // namespace

FindBarFit fitFindBar(const FindBarWidths& w, int room)
{
    FindBarFit fit;
    // Each pass takes the next step of the order above; past the last the
    // box alone gives way.
    while (beside(w, fit) + w.boxLeast > room) {
        if (fit.count == CountForm::Full && w.countShort < w.countFull)
            fit.count = CountForm::Short;
        else if (!fit.shortToggles && w.togglesShort < w.togglesFull)
            fit.shortToggles = true;
        else if (fit.count != CountForm::Below && w.countFull > 0)
            fit.count = CountForm::Below;
        else
            break;
    }
    fit.boxWidth = std::max(0, room - beside(w, fit));
    return fit;
}

}  // namespace patch::ui
