#pragma once
// The one reader and writer of the files the viewer keeps for the user (the
// settings file, and whatever else it stores): each call looks at the path
// without following a link at its end, decides with `decideUse`
// (platform/fileuse.h), and opens only what the decision allows, without
// following a link (O_NOFOLLOW on POSIX), checking that what it opened is
// what it looked at. One implementation file per platform.
//
// Contract: a write is whole or not at all where the file is replaced or
// created (a temporary file beside it, renamed over it once complete and
// flushed); an in-place edit through the user's links reserves the space
// first, so a full disk refuses it before a byte changes. Neither call
// ever blocks on a pipe nor reads a device.

#include "platform/fileuse.h"

#include <QByteArray>
#include <QString>

namespace patch::platform {

// What stands at `path` and where its chain of links ends.
PathFacts factsOf(const QString& path);

// Reads the file whole into `bytes` when it is at most `maxBytes` (no more
// than the size it had when opened), where `readRefusal` allows. Missing
// when nothing is there.
FileOutcome readOwnFile(const QString& path, qint64 maxBytes, QByteArray* bytes);

// Makes `bytes` the file's whole content: created, replaced or edited in
// place as `decideUse` says, or refused.
FileOutcome writeOwnFile(const QString& path, const QByteArray& bytes);

}  // namespace patch::platform
