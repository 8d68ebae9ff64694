#pragma once
// Mailed commits: the mailbox separator line that opens each mail, and the
// display form of a commit subject.

#include <QByteArray>
#include <QString>

namespace patch {

// "From <hex hash of 7+ digits> <weekday> <month> <day> <hh:mm:ss> <year>",
// `line` without its trailing carriage return. On success `hash` receives the
// hash word.
bool isMailSeparator(const QByteArray& line, QByteArray* hash = nullptr);

// Decodes encoded words, collapses white space and drops a leading
// "[PATCH ...]" bracket.
QString cleanSubject(const QString& subject);

}  // namespace patch
