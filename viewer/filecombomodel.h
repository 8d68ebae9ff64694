#pragma once
// The items of the compact layout's file list: the files the filter leaves
// visible, and "(filtered out)" for a selected file it hides. A list model
// of its own, so refilling it for tens of thousands of files is one reset.

#include "scan/records.h"

#include <QAbstractListModel>
#include <QList>

class QComboBox;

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

// The combo box `combo` shows `model`; its signals stay quiet through these.
// Fills it with the `visible` files (ascending), `current` selected, or
// "(filtered out)" for it when the filter hides it; no outcome: no items.
void fillFileCombo(QComboBox* combo, FileComboModel* model, const ScanOutcome* outcome, QList<int> visible,
                   int current);
// Selects the item of `file` when there is one (a search, not a walk over
// every item).
void selectInFileCombo(QComboBox* combo, const FileComboModel* model, int file);
// The file an activated item stands for, or -1.
int fileOfComboItem(const QComboBox* combo, int item);

}  // namespace patch::ui
