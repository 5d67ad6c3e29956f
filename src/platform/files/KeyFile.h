#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

// Key files, the desktop's own INI-like format (desktop entries, icon themes'
// index.theme, GTK's settings.ini, kdeglobals): groups in brackets, then
// key=value lines; "#" starts a comment. Blanks around keys and values go,
// and the value escapes \s \n \t \r \\ are undone (others stay as written).

using TKeyFileGroup = std::map<QString, QString>;

// The keys of the first group named `group` (where two equal keys stand, the
// first holds); nothing when the bytes hold no such group.
std::optional<TKeyFileGroup> ParseKeyFileGroup(const QByteArray& bytes, QStringView group);
