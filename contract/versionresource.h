#pragma once
// The library's version record. On Windows it is a version resource; here it
// is a block of text in its own section, found in the file by its marker, so a
// host can show the versions without loading the library.

inline constexpr char kVersionResourceMarker[] = "QUILLMERE-VERSION-RESOURCE/1";
