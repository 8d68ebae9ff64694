#pragma once
// A commit's message, as the scan records where it lies (CommitMessage) and
// as it reads back: the only place that turns the record into text.

#include "scan/records.h"

#include <QString>

#include <cstdint>

class QIODevice;

namespace patch {

// Ends an open message at `at`, the first byte that is no longer part of
// it; at most kMaxCommitMessage bytes are kept, and `cut` says when more
// were there. Does nothing to a message that has not begun or has ended.
void endCommitMessage(CommitMessage& message, std::int64_t at);

// The text of the message: at most kMaxCommitMessage bytes read from
// `device` (which holds the patch the record was made from; it is seeked),
// each line without the record's indent and carriage return, one '>' taken
// off ">From " lines of a quoted mbox body, blank lines at either end
// dropped, decoded as UTF-8 or by the fallback of the encoding rules. Empty
// when there is no message or the bytes cannot be read.
QString commitMessageText(QIODevice* device, const CommitMessage& message);

}  // namespace patch
