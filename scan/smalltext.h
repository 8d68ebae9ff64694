#pragma once
// A text field of a file record that is empty for almost every file: one
// pointer, null when empty, to an immutable shared copy of the text. The
// common values (file modes) are static and never allocated; the rest are
// shared between copies of a record. Reads give a QString without copying
// the characters.

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace patch {

class SmallText {
public:
    SmallText() = default;
    SmallText(const QString& text) { assign(text); }  // NOLINT: a drop-in for a QString field
    SmallText(const SmallText& o) : m_rep(o.m_rep) { retain(); }
    SmallText(SmallText&& o) noexcept : m_rep(o.m_rep) { o.m_rep = nullptr; }
    ~SmallText() { release(); }
    SmallText& operator=(const SmallText& o);
    SmallText& operator=(SmallText&& o) noexcept;
    SmallText& operator=(const QString& text);

    bool isEmpty() const { return !m_rep; }
    // The text; shares the stored characters.
    const QString& text() const;
    operator const QString&() const { return text(); }  // NOLINT: reads as the QString it replaces

    bool startsWith(QLatin1StringView prefix) const { return text().startsWith(prefix); }
    QString left(qsizetype n) const { return text().left(n); }
    QString right(qsizetype n) const { return text().right(n); }

    friend bool operator==(const SmallText& a, const SmallText& b)
    {
        return a.m_rep == b.m_rep || a.text() == b.text();
    }
    friend bool operator!=(const SmallText& a, const SmallText& b) { return !(a == b); }
    friend bool operator==(const SmallText& a, const QString& b) { return a.text() == b; }
    friend bool operator!=(const SmallText& a, const QString& b) { return a.text() != b; }
    friend bool operator==(const QString& a, const SmallText& b) { return a == b.text(); }
    friend bool operator!=(const QString& a, const SmallText& b) { return a != b.text(); }
    friend bool operator==(const SmallText& a, QLatin1StringView b) { return a.text() == b; }
    friend bool operator!=(const SmallText& a, QLatin1StringView b) { return a.text() != b; }

    struct Rep;

private:
    void assign(const QString& text);
    void retain() const;
    void release();

    Rep* m_rep = nullptr;
};

}  // namespace patch

Q_DECLARE_TYPEINFO(patch::SmallText, Q_RELOCATABLE_TYPE);
