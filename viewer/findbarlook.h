#pragma once
// The find bar's look, as functions over its parts: the theme's colours and
// fonts, the tool-tips naming the keys in force, and the row placed part by
// part so that it gives way in its written order (findbarfit.h) instead of
// being clipped or squeezed.
//
// Contract: GUI thread only; the parts are the bar's children, all made.

#include "theme/theme.h"
#include "viewer/findbarfit.h"

#include <QString>

class QLabel;
class QLineEdit;

namespace patch::ui {

class FindBarButton;

// The box's least usable width, before the scale: some fifteen characters
// of the small UI font.
inline constexpr int kFindBoxLeast = 100;

struct FindBarParts {
    QLineEdit* box = nullptr;
    QLabel* count = nullptr;
    QLabel* notice = nullptr;  // the line below the row
    FindBarButton* caseToggle = nullptr;
    FindBarButton* wordToggle = nullptr;
    FindBarButton* close = nullptr;
};

void themeFindBarParts(const FindBarParts& parts, UiScale scale, bool dark);
void showFindBarKeys(const FindBarParts& parts);
// The count in the muted colour, or in the removed-text colour when nothing
// matched; both ≥ 4.5:1 on the window.
void colourFindCount(QLabel* count, bool nothingFound, bool dark);

// Places the parts in a bar `width` wide showing the count's two forms (an
// empty one: none), and the line below the row (the count when it left
// the row, then the notices); returns the fit taken.
FindBarFit placeFindBarParts(const FindBarParts& parts, UiScale scale, int width, const QString& fullCount,
                             const QString& shortCount);
// The bar's height at `width` for the same texts, with the line below the
// row when it has anything to show.
int findBarHeight(const FindBarParts& parts, UiScale scale, int width, const QString& fullCount,
                  const QString& shortCount);

}  // namespace patch::ui
