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
// The per-user data folder the viewer keeps its files in (the host's
// application data location, "Quillmere" below it); empty when the
// platform has none. Creates nothing.
QString userDataFolder();

}  // namespace patch::platform
