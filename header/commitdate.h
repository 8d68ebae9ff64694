#pragma once
// A commit's date as the commit card shows it. Dates come raw from the
// producers: a mail's RFC 2822 "Date:", git log's "Thu Apr 25 18:57:00 2024
// +0800", Mercurial's "<seconds since the epoch> <seconds west of UTC>",
// Breezy's "Sat 2027-01-02 04:05:23 +0000".

#include <QString>

namespace patch::ui {

// `raw` in any of the forms above as "yyyy-MM-dd HH:mm" in local time; the
// raw value when it is none of them, empty for empty.
QString formatCommitDate(const QString& raw);

}  // namespace patch::ui
