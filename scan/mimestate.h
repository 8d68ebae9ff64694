#pragma once
// What the scanner knows of the MIME structure of the mail it reads,
// private to scan/ (scan/scannermime.cpp holds the rules that use it).

#include "scan/partlines.h"
#include "scan/records.h"
#include "scan/transferdecoding.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace patch {

// The MIME headers of a mail or a part as they are read, and the open
// multiparts. A header that is folded over several lines is collected
// whole before it is read.
struct MimeScan {
    enum class Field { None, ContentType, TransferEncoding };

    bool inMailHeader = false;  // between a mail's separator and the blank line after its header
    Field field = Field::None;
    QByteArray value;           // the folded value of `field` so far

    // What the headers of the mail or part read last declare.
    QByteArray type;            // the media type, lower case ("multipart/mixed", "text/x-patch")
    QByteArray boundary;        // a multipart's boundary
    QString charset;            // canonical, or empty when it is UTF-8, US-ASCII or unknown
    bool utf8 = false;          // the charset named is UTF-8
    TransferEncoding encoding = TransferEncoding::Identity;

    // The delimiter lines ("--" + boundary) of the open multiparts,
    // outermost first.
    QList<QByteArray> delimiters;
    // What the files finished now record of their part.
    MimePart part;
    qsizetype partFirstFile = -1;  // the first file recorded in the open encoded part
    bool textSeen = false;         // a part of the mail was read as text

    void clearDeclared()
    {
        field = Field::None;
        value.clear();
        type.clear();
        boundary.clear();
        charset.clear();
        utf8 = false;
        encoding = TransferEncoding::Identity;
    }
};

}  // namespace patch
