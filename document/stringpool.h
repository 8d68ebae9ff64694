#pragma once
// One shared copy of each distinct string: the directory rows of a mailed
// series repeat the same few paths in every commit, and sharing them saves
// an allocation (and later a free) per row.

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <unordered_map>

namespace patch {

class StringPool {
public:
    // A string equal to `text`, shared with every earlier request for it.
    QString get(QStringView text);

private:
    struct Hash {
        size_t operator()(QStringView text) const noexcept { return qHash(text); }
    };
    // Each key views the characters of its own value, which the map keeps
    // alive.
    std::unordered_map<QStringView, QString, Hash> m_strings;
};

}  // namespace patch
