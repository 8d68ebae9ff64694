#pragma once
// Module and folder queries: where the plugin library lives, and whether a
// folder or file accepts writes. One implementation file per platform.

#include <QByteArray>
#include <QString>

namespace vantor {
// The absolute folder of the library that holds this code; empty when it
// cannot be found (a debug line says why).
QString getDLLPath();
}  // namespace vantor

namespace patch::platform {
// The folder exists and accepts new files. Creates nothing.
bool folderAcceptsWrites(const QString& folder);
// The file exists and can be opened for reading and appending.
bool fileAcceptsWrites(const QString& file);

// What is at a path, following links. Asking never blocks, not even on a
// named pipe.
enum class PathKind { Missing, RegularFile, Other };
PathKind pathKind(const QString& path);

enum class ReadResult { Read, Missing, NotRegular, TooLarge, Failed };
// Reads a regular file whole, at most `maxBytes`: no more than the size it
// had when it was opened, so a file that grows meanwhile, a device or a
// pipe put in its place cannot make the read endless. Anything but a
// regular file is refused without reading a byte.
ReadResult readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes);
}  // namespace patch::platform
