// Moving through the files, and the compact layout's list of them.
#include "viewer/quillmere.h"

#include "diffview/diffpane.h"
#include "viewer/filecombomodel.h"

#include <QComboBox>

#include <algorithm>

using namespace patch;
using namespace patch::ui;

void Quillmere::stepFile(int dir)
{
    if (!outcome())
        return;
    const QList<int> list = m_pathTree.visibleFileIndices();
    if (list.isEmpty())
        return;
    // indexOf gives -1 when the filter hides the current file or none is chosen; a step in either
    // direction then goes to the first file shown. With five files and the last current, dir 1
    // gives 5, out of range, so only the message appears.
    const int p = int(list.indexOf(m_currentFile));
    const int candidate = p < 0 ? 0 : p + dir;
    if (candidate >= 0 && candidate < list.size()) {
        const int file = list.at(candidate);
        if (file != m_currentFile) {
            selectFile(file);
            m_diffPane->scrollToTop();
        }
        return;
    }
    showMessage(dir <= 0 ? QStringLiteral("First file") : QStringLiteral("Last file"));
}

void Quillmere::rebuildFileCombo()
{
    if (!m_fileCombo)
        return;
    const QSignalBlocker block(m_fileCombo);
    QList<int> files;
    if (outcome())
        files = m_pathTree.visibleFileIndices();
    // binary_search relies on the indices being in ascending order. Worked out before the list is
    // moved into the model; a current file the filter left out is passed on its own, -1 when there
    // is none.
    const bool hidden = outcome() && m_currentFile >= 0
        && !std::binary_search(files.cbegin(), files.cend(), m_currentFile);
    m_fileComboModel->setFiles(outcome(), std::move(files), hidden ? m_currentFile : -1);
    m_fileCombo->setCurrentIndex(m_fileComboModel->rowOfFile(m_currentFile));
}
