#pragma once
// The commands a viewer sends to its host through sigCommand.

#include <QList>
#include <QString>

#include <utility>

enum ViewCommand : int {
    LoadState = 0,     // data: int, Loaded or LoadFailed
    InfoList = 3,      // data: ViewerInfoList
    Message = 7,       // data: QString, a short notice
    SwitchViewer = 11, // data: QString, always "Text"
};

enum LoadStateValue : int {
    Loaded = 1,
    LoadFailed = 2,
};

// The (label, value) lines of an InfoList answer.
using ViewerInfoList = QList<std::pair<QString, QString>>;
