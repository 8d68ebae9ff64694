#pragma once
// How a commit card's details row fits its width: the values give way in a
// fixed order (the author's name, then the e-mail, then the date, then the
// SHA), each elided at its end down to an ellipsis before the next one
// starts to shorten. The words before the values ("Author  ", "Date  ",
// "SHA  ") and the line counts never shorten. Pure text and widths: the
// card measures with its labels' font.

#include <QFontMetricsF>
#include <QString>

namespace patch::ui {

// The values of the row, whole and already made safe for display.
struct CommitDetails {
    QString name;    // the author's name
    QString email;   // without its angle brackets; empty when there is none
    QString date;
    QString sha;     // the abbreviated SHA
};

// The texts of the author, date and SHA labels; an empty value gives an
// empty text.
struct DetailTexts {
    QString author;
    QString date;
    QString sha;
};

// A "From:" value split into a name and an e-mail address ("Ann <a@b>");
// a value without an address in angle brackets is all name.
CommitDetails splitAuthor(const QString& author);

DetailTexts detailTexts(const CommitDetails& values);

// The texts whose widths add up to at most `room` (the row's width without
// its spacing and its counts), shortened in the order above; when even the
// shortest texts do not fit, the shortest texts.
DetailTexts fitDetails(const CommitDetails& values, qreal room, const QFontMetricsF& metrics);

// The width a details label asks for to show `text` in `metrics`: its
// advance rounded up, and a pixel more; the labels ask for exactly this, so
// the texts that fit the room fit the labels the layout makes.
int labelWidth(const QString& text, const QFontMetricsF& metrics);

}  // namespace patch::ui
