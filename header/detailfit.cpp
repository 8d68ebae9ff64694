#include "header/detailfit.h"

#include <cmath>

namespace patch::ui {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

qreal totalWidth(const DetailTexts& t, const QFontMetricsF& m)
{
    return labelWidth(t.author, m) + labelWidth(t.date, m) + labelWidth(t.sha, m);
}

// `value` cut at its end to about `width`, never shorter than an ellipsis.
QString shortened(const QString& value, qreal width, const QFontMetricsF& m)
{
    const QString cut = m.elidedText(value, Qt::ElideRight, std::max<qreal>(0, width));
    return cut.isEmpty() ? kEllipsis : cut;
}

}  // namespace

int labelWidth(const QString& text, const QFontMetricsF& metrics)
{
    // One pixel more for the antialiased edge of the last glyph.
    return text.isEmpty() ? 0 : int(std::ceil(metrics.horizontalAdvance(text))) + 1;
}

CommitDetails splitAuthor(const QString& author)
{
    CommitDetails d;
    const qsizetype open = author.lastIndexOf(QLatin1Char('<'));
    if (author.endsWith(QLatin1Char('>')) && open >= 0) {
        d.name = author.left(open).trimmed();
        d.email = author.mid(open + 1, author.size() - open - 2);
    } else {
        d.name = author;
    }
    return d;
}

DetailTexts detailTexts(const CommitDetails& v)
{
    DetailTexts t;
    if (v.name == kEllipsis && v.email == kEllipsis) {
        // Both gone: one ellipsis stands for the two.
        t.author = QStringLiteral("Author  ") + kEllipsis;
    } else if (!v.name.isEmpty() || !v.email.isEmpty()) {
        QString author = v.name;
        if (!v.email.isEmpty())
            author += (author.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('<') + v.email + QLatin1Char('>');
        t.author = QStringLiteral("Author  ") + author;
    }
    if (!v.date.isEmpty())
        t.date = QStringLiteral("Date  ") + v.date;
    if (!v.sha.isEmpty())
        t.sha = QStringLiteral("SHA  ") + v.sha;
    return t;
}

DetailTexts fitDetails(const CommitDetails& values, qreal room, const QFontMetricsF& m)
{
    CommitDetails v = values;
    QString* order[] = {&v.name, &v.email, &v.date, &v.sha};
    for (QString* value : order) {
        // Each pass shortens the value (elidedText returns a text narrower
        // than asked for), so the loop ends at the ellipsis at the latest.
        for (qreal over = totalWidth(detailTexts(v), m) - room; over > 0 && !value->isEmpty() && *value != kEllipsis;
             over = totalWidth(detailTexts(v), m) - room)
            *value = shortened(*value, m.horizontalAdvance(*value) - over, m);
        if (totalWidth(detailTexts(v), m) <= room)
            break;
    }
    return detailTexts(v);
}

}  // namespace patch::ui
