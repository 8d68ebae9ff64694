#pragma once
// Mailed commits: the mailbox separator line that opens each mail, and the
// display form of a commit subject.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace patch {

enum class SeparatorForm : std::uint8_t {
    None,
    Mbox,  // "From " + a word without blanks + an asctime date, perhaps with a time zone
    Git,   // git's own: the word is a hash of 7 or more hex digits, the date has no zone
};

// What kind of mailbox separator `line` (without its carriage return) is.
// For git's form `hash` receives the hash word; it is left alone otherwise.
SeparatorForm separatorForm(QByteArrayView line, QByteArrayView* hash = nullptr);

// A line that separates two mails: git's form wherever it stands, another
// mbox form only at the start of the patch or after a blank line
// (`afterBlank`). `hash` receives git's hash word, and nothing for the
// other forms: a mail client's sender word is no hash.
bool isMailSeparator(QByteArrayView line, bool afterBlank, QByteArray* hash = nullptr);

// "[PATCH 0/3] …", "[PATCH v2 00/12] …", "[RFC PATCH 0/2] …": the subject
// of a series' cover letter.
bool isCoverLetterSubject(const QString& subject);

// Decodes encoded words, collapses white space and drops a leading
// "[PATCH ...]" bracket.
QString cleanSubject(const QString& subject);

}  // namespace patch
