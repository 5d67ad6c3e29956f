/*
 * Turns the command line into a decision to run or to end, before the real application object
 * exists. StartFromCommandLine decodes argv, hands it to ParseProgramArguments and then asks
 * DisplayProblem whether the chosen display can be used. Parsing prints nothing itself: it leaves
 * text and exit code in a TProgramArguments, and StartFromCommandLine writes them out. The exit
 * codes are 0 for help and version, 2 for a mistake in the arguments and 1 for a missing or
 * unreachable X display.
 */
#include "app/ProgramArguments.h"

#include "platform/system/XDisplay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

const QString kName = QStringLiteral("kelpdock");

// Qt's own options, which QApplication takes off the command line later:
// accepted here so that "kelpdock -style fusion" or a session manager's
// restart still works; not listed in the help.
const char* const kQtValueOptions[] = {"platform",
                                       "platformpluginpath",
                                       "platformtheme",
                                       "plugin",
                                       "qwindowgeometry",
                                       "geometry",
                                       "qwindowtitle",
                                       "title",
                                       "qwindowicon",
                                       "icon",
                                       "session",
                                       "display",
                                       "name",
                                       "style",
                                       "stylesheet",
                                       "qwindowscreen"};
// These stand alone. Listed among the value options, "-reverse" would swallow the word after it.
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

void AddQtOptions(QCommandLineParser& parser) {
  for (const char* name : kQtValueOptions) {
    // The value name makes the parser take the next word as the option's value. Without it,
    // "fusion" in "-style fusion" would count as a positional argument and be refused.
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : kQtFlagOptions) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

// The parser's help text needs an application object for the program's
// name; before the real one exists a plain one stands in for a moment.
QString HelpText(const QCommandLineParser& parser, const QStringList& arguments) {
  std::unique_ptr<QCoreApplication> standIn;
  // QCoreApplication keeps a reference to argc and the argv pointer instead of copies, so both
  // must outlive it, as must the bytes in `program` that argv[0] points to.
  static int argc = 1;
  static QByteArray program;
  static char* argv[2] = {nullptr, nullptr};
  if (QCoreApplication::instance() == nullptr) {
    program = QFile::encodeName(arguments.isEmpty() ? kName : arguments.constFirst());
    argv[0] = program.data();
    standIn = std::make_unique<QCoreApplication>(argc, argv);
  }
  // The text is built before standIn is destroyed on return, so the real application object can
  // still be created afterwards.
  return parser.helpText();
}

}  // namespace

// Mistakes are looked for first, so they win over help and version: "kelpdock --help extra" ends
// with code 2. With both --help and --version, help wins. A result that passes every test keeps
// Run true and ExitCode 0.
TProgramArguments ParseProgramArguments(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("A floating toolbar of program buttons with a connection timer."));
  // Qt's options are written with one dash ("-platform xcb").
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and ends."));
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the version and ends."));
  const QCommandLineOption settings(
      QStringLiteral("settings"),
      QStringLiteral("Keeps the settings and the list of programs in FILE instead of kelpdock.ini beside the "
                     "program or in the user's configuration folder."),
      QStringLiteral("FILE"));
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(settings);
  AddQtOptions(parser);

  TProgramArguments result;
  QString error;
  // parse() only reports failure, whereas process() would print and end the program by itself.
  if (!parser.parse(arguments)) {
    error = parser.errorText();
  } else if (!parser.positionalArguments().isEmpty()) {
    error = QStringLiteral("Unexpected argument '") + parser.positionalArguments().constFirst() +
            QStringLiteral("'.");
  } else if (parser.isSet(settings) && parser.value(settings).isEmpty()) {
    // Reached by "--settings=", which the parser accepts as a set option with an empty value. Let
    // through, it would look the same as no --settings at all.
    error = QStringLiteral("The settings file must not be empty.");
  }
  if (!error.isEmpty()) {
    result.Run = false;
    result.ExitCode = 2;
    result.Output = kName + QStringLiteral(": ") + error + QLatin1Char('\n') + HelpText(parser, arguments);
    return result;
  }
  if (parser.isSet(help)) {
    result.Run = false;
    result.Output = HelpText(parser, arguments);
    return result;
  }
  if (parser.isSet(version)) {
    result.Run = false;
    // The literals are joined at compile time, so KD_VERSION must be defined as a quoted string.
    result.Output = QStringLiteral("Kelpdock " KD_VERSION "\n");
    return result;
  }
  if (parser.isSet(settings)) {
    // Resolved against the current directory now, so a later change of directory does not matter:
    // "my.ini" given in /home/u becomes "/home/u/my.ini".
    result.SettingsFile = QFileInfo(parser.value(settings)).absoluteFilePath();
  }
  // An option that was not given yields an empty string, which DisplayProblem takes as the sign to
  // look at the environment.
  result.Platform = parser.value(QStringLiteral("platform"));
  result.Display = parser.value(QStringLiteral("display"));
  return result;
}

// The option wins over the environment variable, for the platform as for the display. With no
// platform named in either place X11 is assumed and the display is checked; "wayland" returns
// empty at once, without looking at DISPLAY.
QString DisplayProblem(const TProgramArguments& arguments) {
  QString platform = arguments.Platform;
  if (platform.isEmpty()) {
    platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  }
  // "xcb:option=value" still means X11.
  if (!platform.isEmpty() && platform.section(QLatin1Char(':'), 0, 0) != QLatin1String("xcb")) {
    return {};
  }
  const QString display = arguments.Display.isEmpty() ? qEnvironmentVariable("DISPLAY") : arguments.Display;
  if (display.isEmpty()) {
    return QStringLiteral("DISPLAY is not set");
  }
  return XDisplayProblem(display);
}

// Must see argv before QApplication does, since that removes Qt's own options from it.
// `settingsFile` is assigned only when the program goes on; with an exit code returned it keeps
// its old value.
std::optional<int> StartFromCommandLine(int argc, char** argv, QString& settingsFile) {
  QStringList list;
  for (int i = 0; i < argc; ++i) {
    list << QString::fromLocal8Bit(argv[i]);
  }
  const TProgramArguments arguments = ParseProgramArguments(list);
  if (!arguments.Run) {
    std::FILE* to = arguments.ExitCode == 0 ? stdout : stderr;
    std::fputs(arguments.Output.toLocal8Bit().constData(), to);
    return arguments.ExitCode;
  }
  const QString problem = DisplayProblem(arguments);
  if (!problem.isEmpty()) {
    std::fprintf(stderr, "Kelpdock needs an X11 display: %s\n", problem.toLocal8Bit().constData());
    return 1;
  }
  settingsFile = arguments.SettingsFile;
  return std::nullopt;
}
