#pragma once
// The mailed commit of the selected file: a subject line that folds and
// unfolds a row with author, date, short SHA and line counts.

#include "header/commitdate.h"
#include "header/detailfit.h"
#include "scan/records.h"
#include "theme/theme.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace patch::ui {

// A mail "From:" value for display: encoded words decoded, white space collapsed.
QString cleanAuthor(const QString& author);

class CommitCard : public QWidget {
    Q_OBJECT
public:
    explicit CommitCard(QWidget* parent = nullptr);

    void setScale(UiScale scale);
    void setDark(bool dark);
    // Shows `commit` (not owned: clear it before the record goes away).
    void setCommit(const CommitInfo* commit);
    void clearCommit();
    // The details row is folded away; kept across commits.
    bool collapsed() const { return m_collapsed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle();
    void refresh();
    void applyLook();
    // The details' texts shortened to the row's width (header/detailfit.h).
    void fitDetails();

    UiScale m_scale;
    bool m_dark = false;
    bool m_collapsed = false;
    const CommitInfo* m_commit = nullptr;
    QPushButton* m_subjectButton = nullptr;
    QLabel* m_authorLabel = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_shaLabel = nullptr;
    QLabel* m_countsLabel = nullptr;
    QWidget* m_detailsRow = nullptr;
    QHBoxLayout* m_detailsLayout = nullptr;
    CommitDetails m_details;   // the whole values of the commit shown
    bool m_rowLaidOut = false; // the details row has had a width of its own
};

}  // namespace patch::ui
