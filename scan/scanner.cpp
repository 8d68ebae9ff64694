// Placeholder until the scanner lands: refuses every patch.
#include "scan/scanner.h"

namespace patch {

ScanOutcome scanPatch(QIODevice*, std::int64_t, const std::atomic<bool>*)
{
    ScanOutcome o;
    o.failed = true;
    o.message = QStringLiteral("This file does not contain a unified diff");
    return o;
}

}  // namespace patch
