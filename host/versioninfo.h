#pragma once
// Reads a plugin library's version record from its file, without loading it.

#include <QMap>
#include <QString>

// Key/value entries of the record ("FileVersion", "ProductVersion", ...);
// empty when the file carries none.
QMap<QString, QString> readVersionRecord(const QString& libraryPath);
