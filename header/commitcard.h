#pragma once
// The mailed commit of the selected file: a subject line that folds and
// unfolds a row with author, date, short SHA and line counts, and a
// "Message" chip that opens a panel with the whole commit message,
// selectable and copyable. The card does not read the message: it asks for
// it (messageWanted) and is handed the text (setMessage).

#include "header/commitdate.h"
#include "header/detailfit.h"
#include "scan/records.h"
#include "theme/theme.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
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
    // The message panel is open; closed at first, then kept across commits
    // (the viewer's choice for as long as it lives, not a setting).
    bool messageOpen() const { return m_messageOpen; }
    void setMessageOpen(bool open);
    // The body of `commit`'s message as read back (scan/commitmessage.h),
    // `cut` when the scan kept only its start: the panel shows the subject
    // and the body as header/messagetext.h says. Ignored unless `commit` is
    // the one shown; so is setMessageNote, which shows why the message
    // could not be read.
    void setMessage(const CommitInfo* commit, const QString& body, bool cut);
    void setMessageNote(const CommitInfo* commit, const QString& note);
    // Opens the panel and selects units [start, start + length) of
    // `commit`'s body as read back (a find's match in the message),
    // scrolled into view: now when the panel holds that commit's message,
    // else once setMessage hands it over. Ignored for a commit not shown by
    // then; a later call replaces it.
    void showMessageMatch(const CommitInfo* commit, qsizetype start, qsizetype length);
    // The chip, the card's stop in the Tab chain.
    QWidget* messageChip() const;
    // The panel's text as shown.
    QString shownMessageText() const;
    // Copies the panel's selection when the panel has the focus; false
    // (nothing done) otherwise.
    bool copyMessageSelection();

signals:
    // The panel is open on `commit` and has no text for it: whoever owns
    // the patch reads the message and calls setMessage.
    void messageWanted(const CommitInfo* commit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle();
    void refresh();
    void refreshMessage();
    void selectMessageMatch();
    void applyLook();
    // The details' texts shortened to the row's width (header/detailfit.h).
    void fitDetails();

    UiScale m_scale;
    bool m_dark = false;
    bool m_collapsed = false;
    bool m_messageOpen = false;
    const CommitInfo* m_commit = nullptr;
    const CommitInfo* m_messageOf = nullptr;  // the commit the panel's text is of
    // The message the panel shows before marking (scan/commitmessage.h's
    // body, after the subject's paragraph when the body lacks it) and where
    // the body starts in it.
    QString m_messageWhole;
    qsizetype m_bodyStart = 0;
    // The match showMessageMatch asked for, in the body; commit null: none.
    const CommitInfo* m_matchOf = nullptr;
    qsizetype m_matchStart = 0;
    qsizetype m_matchLength = 0;
    QPushButton* m_subjectButton = nullptr;
    QPushButton* m_messageChip = nullptr;
    QPlainTextEdit* m_messagePanel = nullptr;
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
