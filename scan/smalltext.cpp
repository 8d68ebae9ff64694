#include "scan/smalltext.h"

#include <atomic>
#include <iterator>

namespace patch {

// `shared` is false for the static values, which are never counted.
struct SmallText::Rep {
    QString text;
    bool shared = true;
    std::atomic<int> ref{1};
};

namespace {

const QString kEmpty;

// The values most records repeat: git's file modes.
SmallText::Rep* commonRep(const QString& text)
{
    static SmallText::Rep common[] = {
        {QStringLiteral("100644"), false}, {QStringLiteral("100755"), false},
        {QStringLiteral("120000"), false}, {QStringLiteral("160000"), false},
        {QStringLiteral("040000"), false},
    };
    if (text.size() != 6)
        return nullptr;
    for (SmallText::Rep& rep : common) {
        if (rep.text == text)
            return &rep;
    }
    return nullptr;
}

}  // namespace

SmallText& SmallText::operator=(const SmallText& o)
{
    if (m_rep != o.m_rep) {
        o.retain();
        release();
        m_rep = o.m_rep;
    }
    return *this;
}

SmallText& SmallText::operator=(SmallText&& o) noexcept
{
    if (this != &o) {
        release();
        m_rep = o.m_rep;
        o.m_rep = nullptr;
    }
    return *this;
}

SmallText& SmallText::operator=(const QString& text)
{
    release();
    assign(text);
    return *this;
}

const QString& SmallText::text() const { return m_rep ? m_rep->text : kEmpty; }

void SmallText::assign(const QString& text)
{
    m_rep = nullptr;
    if (text.isEmpty())
        return;
    if (Rep* common = commonRep(text)) {
        m_rep = common;
        return;
    }
    m_rep = new Rep{text};
    // Exactly as long as the text: it stays for the life of the record.
    m_rep->text.squeeze();
}

void SmallText::retain() const
{
    if (m_rep && m_rep->shared)
        m_rep->ref.fetch_add(1, std::memory_order_relaxed);
}

void SmallText::release()
{
    if (m_rep && m_rep->shared && m_rep->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_rep;
    m_rep = nullptr;
}

}  // namespace patch
