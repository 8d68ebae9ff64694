/*
 * Feeds a combo box from an ascending list of file indexes, with one extra last row when the
 * current file is filtered out. A binary search turns a file into its row, and Qt::UserRole turns
 * a row back into its file. The helpers that fill and select block the combo's signals while they
 * change it.
 */
#include "viewer/filecombomodel.h"

#include "scan/displaytext.h"
#include "scan/labels.h"
#include "theme/plaintext.h"

#include <QComboBox>

#include <algorithm>

namespace patch::ui {

FileComboModel::FileComboModel(QObject* parent) : QAbstractListModel(parent) {}

void FileComboModel::setFiles(const ScanOutcome* outcome, QList<int> files, int hiddenCurrent)
{
    beginResetModel();
    m_outcome = outcome;
    m_files = std::move(files);
    m_hiddenCurrent = hiddenCurrent;
    endResetModel();
}

int FileComboModel::rowOfFile(int fileIndex) const
{
    if (fileIndex < 0)
        return -1;
    // With files 2, 5, 9 and hidden file 7, file 7 is row 3, just past the list; file 5 is row 1
    // and file 6 gives -1.
    if (fileIndex == m_hiddenCurrent)
        return int(m_files.size());
    // The list is in file order.
    const auto it = std::lower_bound(m_files.cbegin(), m_files.cend(), fileIndex);
    return it != m_files.cend() && *it == fileIndex ? int(it - m_files.cbegin()) : -1;
}

int FileComboModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_files.size()) + (m_hiddenCurrent >= 0 ? 1 : 0);
}

QVariant FileComboModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const bool hidden = index.row() == m_files.size();
    const int file = hidden ? m_hiddenCurrent : m_files.at(index.row());
    if (role == Qt::UserRole)
        return file;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (hidden)
        return QStringLiteral("(filtered out)");
    if (!m_outcome || file < 0 || file >= m_outcome->files.size())
        return {};
    const DiffFile& f = m_outcome->files.at(file);
    const QString text = statusLetter(f.status) + QStringLiteral("  ") + shownText(chosenPath(f));
    return role == Qt::ToolTipRole ? plainToolTip(text) : text;
}

void fillFileCombo(QComboBox* combo, FileComboModel* model, const ScanOutcome* outcome, QList<int> visible,
                   int current)
{
    const QSignalBlocker block(combo);
    if (!outcome)
        visible.clear();
    // Worked out before `visible` is moved into the model; the search relies on its ascending
    // order.
    const bool hidden
        = outcome && current >= 0 && !std::binary_search(visible.cbegin(), visible.cend(), current);
    model->setFiles(outcome, std::move(visible), hidden ? current : -1);
    combo->setCurrentIndex(model->rowOfFile(current));
}

void selectInFileCombo(QComboBox* combo, const FileComboModel* model, int file)
{
    const int item = model->rowOfFile(file);
    // A file without a row leaves the selection as it was.
    if (item >= 0) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(item);
    }
}

int fileOfComboItem(const QComboBox* combo, int item)
{
    bool ok = false;
    // File 0 is valid, so `ok` is what tells it from an item without data, whose conversion also
    // yields 0.
    const int file = combo->itemData(item, Qt::UserRole).toInt(&ok);
    return ok && file >= 0 ? file : -1;
}

}  // namespace patch::ui
