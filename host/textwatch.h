#pragma once
// Watching what one widget shows, for --watch-text: the widget is found by
// its object name (the host knows no viewer class) and its "text" property
// read each time it is painted, so a time taken here is when a new text
// reached the screen, not when it was set.
//
// Contract: GUI thread only. arm() starts a new watch, its times counted
// from the `now` it is given on the same clock as the later events'.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class TextWatch : public QObject {
    Q_OBJECT
public:
    // `clock` gives the milliseconds the times are taken on.
    TextWatch(const QString& objectName, std::function<qint64()> clock, QObject* parent = nullptr);

    void arm(qint64 now);
    // Milliseconds from arm() to the first and the last paint of a text
    // other than the one painted before; -1 when none was painted.
    qint64 firstMs() const { return m_first; }
    qint64 lastMs() const { return m_last; }
    int changes() const { return m_changes; }
    // The text painted last.
    const QString& text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_name;
    std::function<qint64()> m_clock;
    qint64 m_armedAt = 0;
    qint64 m_first = -1;
    qint64 m_last = -1;
    int m_changes = 0;
    QString m_text;
};
