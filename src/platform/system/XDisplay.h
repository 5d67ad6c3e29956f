#pragma once

#include <QString>

// Whether an X server at `displayName` (as in DISPLAY) takes a connection:
// empty when it does, else why not in a few words ("cannot connect to the X
// server at :5", the server's own refusal, ...). Qt ends the whole process
// when it finds no display, so the program asks first.
QString XDisplayProblem(const QString& displayName);
