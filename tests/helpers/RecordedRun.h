/*
 * Turns a record file into one structure per program start, so tests can compare the words, folder
 * and descriptors a program received. Fields collect in a pending run, which joins the result only
 * when its "end" line is reached; a missing file gives an empty list.
 */
#pragma once

// Reads the records kd_recordargs writes (see recordargs.cpp).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace kdtest {

struct TRecordedRun {
  QString Program;
  QString WorkingDir;
  QString ShowCommand;  // "-" when the program was given none
  bool SessionLeader = false;
  QString OpenFds;  // descriptors above 2 the program found open
  QStringList Args;
};

inline std::vector<TRecordedRun> ReadRecordedRuns(const QString& file) {
  std::vector<TRecordedRun> runs;
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    return runs;
  }
  const QByteArray bytes = in.readAll();
  qsizetype pos = 0;
  TRecordedRun run;
  while (pos < bytes.size()) {
    const qsizetype space = bytes.indexOf(' ', pos);
    const qsizetype eol = bytes.indexOf('\n', pos);
    // A line break before any space marks a line without a field, which closes the record.
    if (eol >= 0 && (space < 0 || eol < space)) {  // "end"
      runs.push_back(run);
      run = TRecordedRun();
      pos = eol + 1;
      continue;
    }
    const qsizetype colon = bytes.indexOf(':', space);
    // A record cut off here is dropped, as it never reached its end line.
    if (space < 0 || colon < 0) {
      break;
    }
    const QByteArray name = bytes.mid(pos, space - pos);
    // Lengths count bytes, so they apply before decoding, and values may hold spaces or line
    // breaks. For "cwd 4:/tmp" at 0, the colon is at 5 and the next field starts at 5 + 1 + 4 + 1
    // = 11.
    const qsizetype length = bytes.mid(space + 1, colon - space - 1).toLongLong();
    const QString value = QString::fromLocal8Bit(bytes.mid(colon + 1, length));
    pos = colon + 1 + length + 1;
    if (name == "prog") {
      run.Program = value;
    } else if (name == "cwd") {
      run.WorkingDir = value;
    } else if (name == "show") {
      run.ShowCommand = value;
    } else if (name == "leader") {
      run.SessionLeader = value == QLatin1String("1");
    } else if (name == "fds") {
      run.OpenFds = value;
    } else if (name == "arg") {
      run.Args << value;
    }
  }
  return runs;
}

inline QString RecordArgsProgram() { return QStringLiteral(KD_TEST_HELPER_DIR "/kd_recordargs"); }

}  // namespace kdtest
