#pragma once
// Paths as `patch -p1` names them, decided once for the whole patch after
// the scan (and after the merge of the pieces of a scan on several
// threads), from what each section recorded of how it wrote its paths
// (scan/pathform.h).
//
// "diff --git" sections: when every section's two sides begin with one
// pair of first components ("a/" "b/", "b/" "a/" of git diff -R, "i/" "w/"
// and "c/" "i/" of diff.mnemonicPrefix, "old/" "new/" of --src-prefix and
// --dst-prefix, ...; a missing side aside), both come off; otherwise (a
// --no-prefix patch, whose renames such as "src/x lib/x" differ by
// section) nothing does, and what the scanner took off comes back.
//
// Other sections: one depth for the whole patch, the largest of the depths
// at which each section's two written paths agree ("proj.orig/x" and
// "proj/x": 1), applied to the files with one side and to "Only in"
// entries too; never past a path's last component. Where every section
// names one path on both sides, a first component "a" or "b" that all of
// them share is taken for a prefix (interdiff's "b/").
//
// Cost: one pass over the records; a path loses its prefix as a view into
// the same characters, without a copy, and a patch whose paths stay as
// they are changes no record.

#include "scan/records.h"

#include <cstdint>

namespace patch {

// `plainGitFiles`: how many of the files are "diff --git" sections whose
// "a/" and "b/" the scan took off (isPlainGit); when all are, nothing is
// read.
void stripPathPrefixes(ScanOutcome& outcome, qsizetype plainGitFiles = 0);
// The section's prefixes are git's own, already taken off by the scan.
bool isPlainGit(std::uint8_t pathForm);

// `path` without its first `count` characters, sharing its storage.
QString sharedTail(const QString& path, qsizetype count);

}  // namespace patch
