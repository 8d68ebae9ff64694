#pragma once
// Code-page conversions: the system's legacy ("ANSI") code page and GB18030,
// each with a strict validity test and a lenient decode. One implementation
// file per platform.

#include <QByteArray>
#include <QString>

namespace patch::platform {

enum class CodePageId { Ansi, Gb18030 };

// Every byte converts without an invalid or incomplete sequence.
bool codePageAccepts(CodePageId cp, const QByteArray& bytes);
// Converts leniently; an invalid sequence becomes a replacement character.
QString codePageDecode(CodePageId cp, const QByteArray& bytes);
// The ANSI code page's longest character is one byte.
bool ansiCodePageIsSingleByte();
// The codec name behind the ANSI code page (for messages and tests).
QString ansiCodePageName();

}  // namespace patch::platform
