#pragma once
// What a file's first line says of its language, for a file whose name
// does not: the interpreter of a "#!" line, or the mode of an Emacs
// ("-*- mode: python -*-") or Vim ("vim: set ft=sh:") mode line. Pure code.

#include <QString>
#include <QStringView>

namespace patch {

// A file name that the syntax definitions know for the language `line`
// names ("x.py" for "#!/usr/bin/env python3"), or empty when it names none
// this knows.
QString fileNameForFirstLine(QStringView line);

}  // namespace patch
