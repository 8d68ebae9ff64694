#include "contract/versionresource.h"

#include "quillmere_version.h"

// Marker, then "key=value" entries separated by line feeds, then a NUL.
extern "C" __attribute__((used, section(".quillmere_version")))
const char quillmere_version_resource[] =
    "QUILLMERE-VERSION-RESOURCE/1\n"
    "FileVersion=" QUILLMERE_VERSION "\n"
    "FileVersionNumeric=1.0.0.0\n"
    "ProductVersion=" QUILLMERE_PRODUCT_VERSION "\n"
    "OriginalFilename=Quillmere.dll\n"
    "InternalName=Quillmere\n"
    "ProductName=Quillmere\n"
    "FileDescription=Quillmere plugin for Vantor\n"
    "CompanyName=Quillmere developers\n"
    "LegalCopyright=Copyright 2026 Quillmere developers\n"
    "Translation=0x0409 0x04b0\n";
