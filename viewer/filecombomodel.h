#pragma once
// The items of the compact layout's file list: the files the filter leaves
// visible, and "(filtered out)" for a selected file it hides. A list model
// of its own, so refilling it for tens of thousands of files is one reset.

#include "scan/records.h"

#include <QAbstractListModel>
#include <QList>

namespace patch::ui {

class FileComboModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FileComboModel(QObject* parent = nullptr);

    // `outcome` is not owned. `hiddenCurrent` >= 0 appends "(filtered out)"
    // standing for that file.
    void setFiles(const ScanOutcome* outcome, QList<int> files, int hiddenCurrent);
    // The row showing `fileIndex`, or -1.
    int rowOfFile(int fileIndex) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const ScanOutcome* m_outcome = nullptr;
    QList<int> m_files;
    int m_hiddenCurrent = -1;
};

}  // namespace patch::ui
