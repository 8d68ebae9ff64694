#pragma once
// Setting one value in the text of an INI file without rewriting the rest.
// The toolkit's settings layer rewrites every group in its own quoting when it
// saves, which reorders keys, drops comments and changes values it parsed as
// lists or cut at ";". Hand-edited key bindings must stay exactly as written,
// so the one key that changed is edited in place and every other byte kept.

#include <QByteArray>
#include <QString>

namespace patch {

// `content` with `key` in the INI group `group` set to `value`: each line
// that holds the key in that group has its value replaced; without one the
// key is added at the end of the group's first section, and without such a
// section the section is appended. `value` must need no quoting (a plain
// word or number). A comment after the old value stays; so does a leading
// byte-order mark. Line endings ("\n", "\r\n" or "\r") follow the file's
// first line ending.
QByteArray withIniValue(const QByteArray& content, const QString& group, const QByteArray& key,
                        const QByteArray& value);

}  // namespace patch
