#pragma once
// What the host hands a viewer: the file to show, the theme, the scale and a
// table of host properties. Owned by the host; read-only for the viewer.

#include <QSize>
#include <QString>
#include <QVariantHash>

struct ViewerContext {
    QString path;          // absolute path of the file to preview; empty: nothing to load
    int theme = 0;         // 1: dark, anything else: light
    double scale = 1.0;    // UI scale factor
    QVariantHash properties;  // "size_target_viewer", "size_max_viewer" (QSize)
};

// The host's handle to its context record; the viewer follows `context`.
struct ViewerContextHandle {
    ViewerContext* context = nullptr;
};
