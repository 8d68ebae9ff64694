/*
 * Looks a string up by view, so a text already held is returned without a new allocation.
 */
#include "document/stringpool.h"

namespace patch {

QString StringPool::get(QStringView text)
{
    const auto found = m_strings.find(text);
    if (found != m_strings.end())
        return found->second;
    QString owned = text.toString();
    // Copies of a QString share its buffer, so this view stays valid through the map's copy.
    const QStringView key(owned);
    m_strings.emplace(key, owned);
    return owned;
}

}  // namespace patch
