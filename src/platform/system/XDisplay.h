#pragma once

#include <QString>

// Whether an X server at `displayName` (as in DISPLAY) takes a connection:
// empty when it does, else why not in a few words ("cannot connect to the X
// server at :5", the server's own refusal, ...). Qt ends the whole process
// when it finds no display, so the program asks first.
// On success the checking connection stays open until ReleaseXDisplayCheck:
// an X server whose last client leaves resets itself and drops a client that
// connects in that moment, so the check must not leave the server empty just
// before Qt connects.
QString XDisplayProblem(const QString& displayName);

// Closes the connection a successful XDisplayProblem kept open; call it once
// Qt has its own connection.
void ReleaseXDisplayCheck();
