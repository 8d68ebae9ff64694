#pragma once
// Path texts of one scan packed into shared blocks of characters. A path is
// a QString that shares its block's storage and holds one reference on it,
// so the block lives as long as any path from it, copies included, and a
// path changed later detaches like any shared string. A million short paths
// cost their characters and a terminator each instead of one allocation
// apiece.

#include <QString>

namespace patch {

class PathStore {
public:
    PathStore() = default;
    PathStore(const PathStore&) = delete;
    PathStore& operator=(const PathStore&) = delete;

    // `path`'s text in the current block; a long or empty path is returned
    // as it is.
    QString keep(const QString& path);

private:
    QString::DataPointer m_block;  // holds the store's own reference
    qsizetype m_used = 0;
};

}  // namespace patch
