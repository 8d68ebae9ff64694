/*
 * Records when a named widget paints a new text, by filtering the application's events and
 * comparing the "text" property at each paint with the last one seen. The filter returns false
 * throughout, so events still reach their widgets.
 */
#include "textwatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

TextWatch::TextWatch(const QString& objectName, std::function<qint64()> clock, QObject* parent)
    : QObject(parent), m_name(objectName), m_clock(std::move(clock))
{
    QCoreApplication::instance()->installEventFilter(this);
}

void TextWatch::arm(qint64 now)
{
    // m_text is kept, so repainting the text already on screen does not count as a change. Armed
    // at 1000 with new texts painted at 1040 and 1100, first is 40, last 100, changes 2.
    m_armedAt = now;
    m_first = m_last = -1;
    m_changes = 0;
}

bool TextWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Paints are few beside the other events; the name is compared only then.
    if (event->type() != QEvent::Paint || !watched->isWidgetType() || watched->objectName() != m_name)
        return false;
    const QString text = watched->property("text").toString();
    if (text == m_text)
        return false;
    m_text = text;
    const qint64 at = m_clock() - m_armedAt;
    if (m_first < 0)
        m_first = at;
    m_last = at;
    ++m_changes;
    return false;
}
