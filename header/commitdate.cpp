#include "header/commitdate.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

namespace patch::ui {

namespace {

bool isDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// "jan" as "Jan": names are case-insensitive in mail dates, not in the parser.
QString capitalized(const QString& name)
{
    return name.left(1).toUpper() + name.mid(1).toLower();
}

// The named zones mail dates may carry, as offsets the parser accepts.
QString numericZone(const QString& zone)
{
    static const struct {
        const char* name;
        const char* offset;
    } zones[] = {{"UT", "+0000"},  {"UTC", "+0000"}, {"GMT", "+0000"}, {"Z", "+0000"},
                 {"EST", "-0500"}, {"EDT", "-0400"}, {"CST", "-0600"}, {"CDT", "-0500"},
                 {"MST", "-0700"}, {"MDT", "-0600"}, {"PST", "-0800"}, {"PDT", "-0700"}};
    for (const auto& z : zones) {
        if (zone.compare(QLatin1String(z.name), Qt::CaseInsensitive) == 0)
            return QLatin1String(z.offset);
    }
    return zone;
}

// Mail dates in forms the toolkit's RFC 2822 parser refuses or misreads: a
// trailing "(CEST)" comment, a named zone, a two- or three-digit year
// (which it would read as year 0024), lower-case names, no blank after the
// comma.
QString parserForm(const QString& raw)
{
    QString s = raw.trimmed();
    while (s.endsWith(QLatin1Char(')'))) {
        const qsizetype open = s.lastIndexOf(QLatin1Char('('));
        if (open < 0)
            break;
        s = s.left(open).trimmed();
    }
    s.replace(QLatin1Char(','), QLatin1String(", "));
    QStringList parts = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qsizetype i = 0;
    if (!parts.isEmpty() && parts[0].endsWith(QLatin1Char(','))) {
        parts[0] = capitalized(parts[0]);
        i = 1;
    }
    if (parts.size() < i + 4)
        return s;
    parts[i + 1] = capitalized(parts[i + 1]);
    QString& year = parts[i + 2];
    if (isDigits(year) && year.size() <= 3) {
        const int y = year.toInt();
        year = QString::number(year.size() == 2 && y < 50 ? 2000 + y : 1900 + y);
    }
    if (parts.size() > i + 4)
        parts.last() = numericZone(parts.last());
    return parts.join(QLatin1Char(' '));
}

// "+0800" as seconds east of UTC; false when it is no such zone.
bool zoneOffset(const QString& zone, int& seconds)
{
    if (zone.size() != 5 || (zone.at(0) != QLatin1Char('+') && zone.at(0) != QLatin1Char('-'))
        || !isDigits(zone.mid(1)))
        return false;
    const int hours = zone.mid(1, 2).toInt();
    const int minutes = zone.mid(3, 2).toInt();
    if (hours > 23 || minutes > 59)
        return false;
    seconds = (hours * 3600 + minutes * 60) * (zone.at(0) == QLatin1Char('-') ? -1 : 1);
    return true;
}

// git log: "Thu Apr 25 18:57:00 2024 +0800", the asctime form with a zone.
QDateTime fromGitLog(const QStringList& w)
{
    int offset = 0;
    if (w.size() != 6 || !zoneOffset(w[5], offset) || !isDigits(w[2]) || !isDigits(w[4]))
        return QDateTime();
    const QString rfc = QStringLiteral("%1, %2 %3 %4 %5 %6").arg(w[0], w[2], w[1], w[4], w[3], w[5]);
    return QDateTime::fromString(rfc, Qt::RFC2822Date);
}

// Mercurial: "1735790723 -3600", seconds since the epoch and the zone as
// seconds west of UTC (which only says where the time was written).
QDateTime fromHg(const QStringList& w)
{
    if (w.size() != 2)
        return QDateTime();
    QString epoch = w[0];
    if (epoch.endsWith(QLatin1String(".0")))
        epoch.chop(2);
    const QString west = w[1].startsWith(QLatin1Char('-')) ? w[1].mid(1) : w[1];
    if (!isDigits(epoch) || !isDigits(west) || epoch.size() > 12 || west.size() > 6)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(epoch.toLongLong(), QTimeZone::utc());
}

// Breezy: "Sat 2027-01-02 04:05:23 +0000".
QDateTime fromBrz(const QStringList& w)
{
    int offset = 0;
    if (w.size() != 4 || !zoneOffset(w[3], offset))
        return QDateTime();
    QDateTime t = QDateTime::fromString(w[1] + QLatin1Char('T') + w[2], Qt::ISODate);
    if (!t.isValid() || w[0] != QLocale::c().dayName(t.date().dayOfWeek(), QLocale::ShortFormat))
        return QDateTime();
    t.setTimeZone(QTimeZone(offset));
    return t;
}

}  // namespace

QString formatCommitDate(const QString& raw)
{
    if (raw.isEmpty())
        return QString();
    QDateTime parsed = QDateTime::fromString(parserForm(raw), Qt::RFC2822Date);
    if (!parsed.isValid()) {
        const QStringList words = raw.simplified().split(QLatin1Char(' '));
        parsed = fromGitLog(words);
        if (!parsed.isValid())
            parsed = fromHg(words);
        if (!parsed.isValid())
            parsed = fromBrz(words);
    }
    if (!parsed.isValid())
        return raw;
    return parsed.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace patch::ui
