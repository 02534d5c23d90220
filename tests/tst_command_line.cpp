// The command line.
// - build/ovaro-parametrage itself, run with no display at all: --help,
//   --version and usage errors answer on their streams with their exit
//   status, and never open a display (one would fail: no X server is named).
//   On Windows every such row runs twice: the window program
//   ovaro-parametrage.exe (its output redirected, as QProcess does) and its
//   console twin ovaro-parametrage.com, which a console runs.
// - The arguments read in-process: the player's folder, made absolute.
// - The player's folder through the start-up sequence on the fake platform:
//   it replaces the drive scan, with the scan's rules for the file.
#include "app/command_line.h"
#include "app/compare_command.h"
#include "app/print_command.h"
#include "editor/settings_window.h"
#include "messages.h"
#include "settings_text/option_groups.h"
#include "startup/startup.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QtEndian>

using namespace ovaro;
using ovaro::test::cleanSettingsFile;
using ovaro::test::edited;
using ovaro::test::FakePlatform;
using ovaro::test::writeBytes;

namespace {

// The closing line of each usage error in the tables below; the rows that end with it expect
// status 2.
const QString kTryHelp = QStringLiteral("Saisissez « ovaro-parametrage --help » pour plus d'informations.\n");
const QString kNotFound = text::kPlayerNotFound;

// Built field by field in this order by runProgram(). The status of -1 stands for a run without a
// normal end, and no row expects it, so a crash or a time-out cannot pass for an answer.
struct Outcome {
  QString out;
  QString err;
  int status = -1;
};

// The programs a user starts from a shell: the program, and on Windows its
// console twin too. The rows of a table for each are named after it.
struct Program {
  const char* rowPrefix;
  QString path;
};
QList<Program> programs() {
  return {
      {"", QStringLiteral(OVARO_PROGRAM)},
#ifdef OVARO_CONSOLE_PROGRAM
      {"console twin: ", QStringLiteral(OVARO_CONSOLE_PROGRAM)},
#endif
  };
}

// One row of a table whose first column is "program", for each program.
template <typename... Values>
void rowForEachProgram(const char* name, const Values&... values) {
  for (const Program& program : programs()) {
    QTestData& row = QTest::addRow("%s%s", program.rowPrefix, name) << program.path;
    (row << ... << values);
  }
}

// The program run to its end with no display: no DISPLAY, no WAYLAND_DISPLAY,
// and the X platform asked for, so that opening a window fails loudly. The
// standard descriptors in closed (0, 1, 2) are closed when it starts.
Outcome runProgram(const QString& path, const QStringList& args, const QString& standardOutputFile = {},
                   const QString& workingFolder = {}, const QList<int>& closed = {}) {
  QProcess program;
  if (!workingFolder.isEmpty()) program.setWorkingDirectory(workingFolder);
  if (!standardOutputFile.isEmpty()) program.setStandardOutputFile(standardOutputFile);
#ifndef Q_OS_WIN
  if (!closed.isEmpty())
    program.setChildProcessModifier([closed] {
      for (int fd : closed) ::close(fd);
    });
#else
  Q_UNUSED(closed);
#endif
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& name :
       {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
    env.remove(name);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  program.setProcessEnvironment(env);
  program.start(path, args);
  if (!program.waitForFinished(30000)) {
    program.kill();
    program.waitForFinished(5000);
    return {};
  }
  if (program.exitStatus() != QProcess::NormalExit) return {};
  auto text = [](const QByteArray& bytes) {
    QString s = QString::fromUtf8(bytes);
#ifdef Q_OS_WIN
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // the C runtime writes lines in text mode
#endif
    return s;
  };
  return {text(program.readAllStandardOutput()), text(program.readAllStandardError()), program.exitCode()};
}

// Lays out the player's folder (empty) as layout names it, the file being
// the settings file written there; gives the name to pass for it, or
// nothing when the layout could not be made.
std::optional<QString> layPlayerFolder(const QString& folder, const QString& layout, const QByteArray& file) {
  QDir().mkpath(folder);
  QString named = folder;
  if (layout.startsWith(QStringLiteral("settings.dat")) || layout == QStringLiteral("two") ||
      layout == QStringLiteral("relative"))
    writeBytes(folder + QStringLiteral("/settings.dat"), file);
  if (layout == QStringLiteral("SETTINGS.DAT") || layout == QStringLiteral("two"))
    writeBytes(folder + QStringLiteral("/SETTINGS.DAT"), file);
  if (layout == QStringLiteral("settings.dat slash")) named += QStringLiteral("/");
  if (layout == QStringLiteral("relative")) named = QFileInfo(folder).fileName();  // from the folder above
  if (layout == QStringLiteral("read-only")) {
    writeBytes(folder + QStringLiteral("/settings.dat"), file);
    if (!QFile::setPermissions(folder + QStringLiteral("/settings.dat"), QFile::ReadOwner)) return std::nullopt;
  }
  if (layout == QStringLiteral("short")) writeBytes(folder + QStringLiteral("/settings.dat"), file.left(620));
  if (layout == QStringLiteral("subfolder")) writeBytes(folder + QStringLiteral("/Music/settings.dat"), file);
  if (layout == QStringLiteral("folder")) QDir().mkpath(folder + QStringLiteral("/settings.dat"));
  if (layout == QStringLiteral("file named")) {
    writeBytes(folder + QStringLiteral("/settings.dat"), file);
    named = folder + QStringLiteral("/settings.dat");
  }
  if (layout == QStringLiteral("missing")) named = QFileInfo(folder).absolutePath() + QStringLiteral("/gone");
  if (layout == QStringLiteral("empty name")) named = QString();
  return named;
}

#ifdef OVARO_CONSOLE_PROGRAM
// The Subsystem field of a program's PE header: 2 for a window program, 3
// for a console program; -1 when the file is no PE program.
int peSubsystem(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray bytes = file.read(4096);
  if (bytes.size() < 0x40 || !bytes.startsWith("MZ")) return -1;
  const quint32 pe = qFromLittleEndian<quint32>(bytes.constData() + 0x3C);
  // The optional header follows the signature and the 20-byte file header;
  // Subsystem is at offset 68 of it, in PE32 and PE32+ alike.
  const qint64 subsystem = qint64(pe) + 4 + 20 + 68;
  if (subsystem + 2 > bytes.size() || bytes.mid(pe, 4) != QByteArrayView("PE\0\0", 4)) return -1;
  return qFromLittleEndian<quint16>(bytes.constData() + subsystem);
}
#endif

}  // namespace

class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void withoutDisplay_data();
  void withoutDisplay();
  void helpListsEveryOption();
  void consoleTwin();
  void printWithoutDisplay_data();
  void printWithoutDisplay();
  void printFolder_data();
  void printFolder();
  void outputThatCannotBeWritten_data();
  void outputThatCannotBeWritten();
  void closedStandardDescriptors_data();
  void closedStandardDescriptors();
  void printNamesThePlayersFileFirst();
  void compareWithoutDisplay_data();
  void compareWithoutDisplay();
  void compareFindsThePlayerAndTheBackup();
  void playerFolderArgument_data();
  void playerFolderArgument();
  void folderReplacesTheScan_data();
  void folderReplacesTheScan();
};

void TestCommandLine::withoutDisplay_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("outStart");  // stdout begins with it (all of it when it ends the text)
  QTest::addColumn<QString>("err");
  QTest::addColumn<int>("status");
  const QString help = QStringLiteral("Utilisation : ovaro-parametrage [OPTION]... [DOSSIER]\n");
  const QString version = QStringLiteral("ovaro-parametrage 3.296\n");
  auto unknown = [](const QString& argument) {
    return QStringLiteral("ovaro-parametrage : option inconnue « %1 »\n").arg(argument) + kTryHelp;
  };
  rowForEachProgram("--help", QStringList{QStringLiteral("--help")}, help, QString(), 0);
  rowForEachProgram("-h", QStringList{QStringLiteral("-h")}, help, QString(), 0);
  rowForEachProgram("--help and a folder",
                    QStringList{QStringLiteral("/media/alice/OVARO"), QStringLiteral("--help")}, help, QString(), 0);
  rowForEachProgram("--version", QStringList{QStringLiteral("--version")}, version, QString(), 0);
  rowForEachProgram("--help wins over --version", QStringList{QStringLiteral("--version"), QStringLiteral("--help")},
                    help, QString(), 0);
  // An unknown option is named by its whole argument, as typed.
  rowForEachProgram("unknown long option", QStringList{QStringLiteral("--bogus")}, QString(),
                    unknown(QStringLiteral("--bogus")), 2);
  rowForEachProgram("unknown long option with a value", QStringList{QStringLiteral("--bogus=1")}, QString(),
                    unknown(QStringLiteral("--bogus=1")), 2);
  rowForEachProgram("unknown option beside --help", QStringList{QStringLiteral("--help"), QStringLiteral("--bogus")},
                    QString(), unknown(QStringLiteral("--bogus")), 2);
  rowForEachProgram("unknown short option", QStringList{QStringLiteral("-x")}, QString(),
                    unknown(QStringLiteral("-x")), 2);
  rowForEachProgram("short options run together", QStringList{QStringLiteral("-hz")}, QString(),
                    unknown(QStringLiteral("-hz")), 2);
  // Qt's own options are not taken: the command line is read before Qt's.
  rowForEachProgram("Qt's -platform", QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")},
                    QString(), unknown(QStringLiteral("-platform")), 2);
  rowForEachProgram("the first of two unknown options",
                    QStringList{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--bogus")},
                    QString(), unknown(QStringLiteral("-style")), 2);
  rowForEachProgram("a value for --version", QStringList{QStringLiteral("--version=2")}, QString(),
                    QStringLiteral("ovaro-parametrage : l'option « --version » ne prend pas d'argument\n") + kTryHelp,
                    2);
  rowForEachProgram("two folders", QStringList{QStringLiteral("/media/a"), QStringLiteral("/media/b")}, QString(),
                    QStringLiteral("ovaro-parametrage : opérande supplémentaire « /media/b »\n") + kTryHelp, 2);
#ifndef Q_OS_WIN  // a Windows program always has its desktop
  // The window itself: no display to open it on, said in French (Qt aborts in English).
  const QString noDisplay = QStringLiteral("ovaro-parametrage : ") + text::kNoDisplay + QStringLiteral("\n");
  rowForEachProgram("the window", QStringList{}, QString(), noDisplay, 1);
  rowForEachProgram("the window on a folder", QStringList{QStringLiteral("/media/alice/OVARO")}, QString(), noDisplay,
                    1);
  rowForEachProgram("a name like an option after --", QStringList{QStringLiteral("--"), QStringLiteral("-platform")},
                    QString(), noDisplay, 1);
#endif
}

void TestCommandLine::withoutDisplay() {
  QFETCH(QString, program);
  QFETCH(QStringList, args);
  QFETCH(QString, outStart);
  QFETCH(QString, err);
  QFETCH(int, status);
  const Outcome outcome = runProgram(program, args);
  QCOMPARE(outcome.err, err);
  QCOMPARE(outcome.status, status);
  QVERIFY2(outcome.out.startsWith(outStart), qPrintable(outcome.out));
  if (outStart.isEmpty()) QCOMPARE(outcome.out, QString());
  QVERIFY(outcome.out.isEmpty() || outcome.out.endsWith(QLatin1Char('\n')));
}

void TestCommandLine::printWithoutDisplay_data() {
  // The files live as long as the test program.
  static QTemporaryDir dir;
  auto file = [](const QString& name, const QByteArray& bytes) {
    writeBytes(dir.filePath(name), bytes);
    return dir.filePath(name);
  };
  // A path in a message is written as the system writes it: E:\SETTINGS.DAT on Windows.
  auto shown = [](const QString& path) { return QDir::toNativeSeparators(path); };
  QByteArray badRepeat = cleanSettingsFile(3);
  badRepeat[field::repeatMode.offset] = 9;
  QTest::addColumn<QString>("program");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("outLine");  // a line stdout holds; none when empty
  QTest::addColumn<QString>("err");
  QTest::addColumn<int>("status");
  const QString clean = file(QStringLiteral("clean.dat"), cleanSettingsFile(3));
  rowForEachProgram("a clean file", QStringList{QStringLiteral("--print"), clean},
                    QStringLiteral("Egaliseur, rock, 62 : "), QString(), 0);
  rowForEachProgram(
      "a value out of range", QStringList{QStringLiteral("--print"), file(QStringLiteral("bad.dat"), badRepeat)},
      QStringLiteral("Paramètres, Modes répétition : 9 — ") + text::kRepeatModeOutOfRange, QString(), 1);
  rowForEachProgram(
      "620 bytes",
      QStringList{QStringLiteral("--print"), file(QStringLiteral("short.dat"), cleanSettingsFile(3).left(620))},
      text::wrongLength(620), QString(), 1);
  // What could not be read says only why: nothing blames the player's firmware.
  const QString missing = dir.filePath(QStringLiteral("missing.dat"));
  rowForEachProgram("no such file", QStringList{QStringLiteral("--print"), missing}, QString(),
                    shown(missing) + QStringLiteral(" : ") + text::kNoSuchFile + QStringLiteral("\n"), 1);
#ifndef Q_OS_WIN
  rowForEachProgram("a device", QStringList{QStringLiteral("--print"), QStringLiteral("/dev/null")}, QString(),
                    QStringLiteral("/dev/null : ") + text::kNotRegularFile + QStringLiteral("\n"), 1);
#endif
  const QString tooLong = file(QStringLiteral("long.dat"), QByteArray(801, 'x'));
  rowForEachProgram("801 bytes: no settings file", QStringList{QStringLiteral("--print"), tooLong}, QString(),
                    text::kReadFailed + QStringLiteral("\n") + shown(tooLong) + QStringLiteral(" : ") +
                        text::kLongerThanAnyImage + QStringLiteral("\n"),
                    1);
  rowForEachProgram(
      "two files", QStringList{QStringLiteral("--print"), QStringLiteral("a.dat"), QStringLiteral("b.dat")},
      QString(), QStringLiteral("ovaro-parametrage : opérande supplémentaire « b.dat »\n") + kTryHelp, 2);
  // GNU's form of an option's value.
  rowForEachProgram("--print=FILE", QStringList{QStringLiteral("--print=") + clean},
                    QStringLiteral("Egaliseur, rock, 62 : "), QString(), 0);
  rowForEachProgram("--print=FILE and another file",
                    QStringList{QStringLiteral("--print=a.dat"), QStringLiteral("b.dat")}, QString(),
                    QStringLiteral("ovaro-parametrage : opérande supplémentaire « b.dat »\n") + kTryHelp, 2);
#ifndef Q_OS_WIN  // a Windows program always has its desktop: the window would open
  rowForEachProgram("--print=FILE after --: a folder's name",
                    QStringList{QStringLiteral("--"), QStringLiteral("--print=x")}, QString(),
                    QStringLiteral("ovaro-parametrage : ") + text::kNoDisplay + QStringLiteral("\n"), 1);
#endif
}

void TestCommandLine::printWithoutDisplay() {
  QFETCH(QString, program);
  QFETCH(QStringList, args);
  QFETCH(QString, outLine);
  QFETCH(QString, err);
  QFETCH(int, status);
  const Outcome outcome = runProgram(program, args);
  QCOMPARE(outcome.err, err);
  QCOMPARE(outcome.status, status);
  if (outLine.isEmpty()) {
    QCOMPARE(outcome.out, QString());
    return;
  }
  bool found = false;
  for (const QString& line : outcome.out.split(QLatin1Char('\n'))) found = found || line.startsWith(outLine);
  QVERIFY2(found, qPrintable(outcome.out));
}

void TestCommandLine::printFolder_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<QString>("layout");    // as in folderReplacesTheScan
  QTest::addColumn<QString>("fileName");  // the player's file found, or empty: none
  QTest::addColumn<int>("status");
  rowForEachProgram("settings.dat", QStringLiteral("settings.dat"), QStringLiteral("settings.dat"), 0);
  rowForEachProgram("SETTINGS.DAT, as FAT shows it", QStringLiteral("SETTINGS.DAT"), QStringLiteral("SETTINGS.DAT"),
                    0);
  rowForEachProgram("named with a closing slash", QStringLiteral("settings.dat slash"),
                    QStringLiteral("settings.dat"), 0);
  rowForEachProgram("a read-only settings.dat, as on the player", QStringLiteral("read-only"),
                    QStringLiteral("settings.dat"), 0);
  rowForEachProgram("a relative folder", QStringLiteral("relative"), QStringLiteral("settings.dat"), 0);
  rowForEachProgram("620 bytes: printed, and refused", QStringLiteral("short"), QStringLiteral("settings.dat"), 1);
  rowForEachProgram("no settings.dat", QStringLiteral("empty"), QString(), 1);
#ifndef Q_OS_WIN  // one folder of Windows cannot hold both names
  rowForEachProgram("two, settings.dat and SETTINGS.DAT", QStringLiteral("two"), QString(), 1);
#endif
  rowForEachProgram("only in a sub-folder", QStringLiteral("subfolder"), QString(), 1);
  rowForEachProgram("a folder named settings.dat", QStringLiteral("folder"), QString(), 1);
}

void TestCommandLine::printFolder() {
  // --print FOLDER takes the folder as the window takes it: its one
  // settings.dat, named first; none (or two) is "l'ovaro n'a pas été trouvé".
  QFETCH(QString, program);
  QFETCH(QString, layout);
  QFETCH(QString, fileName);
  QFETCH(int, status);
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("OVARO"));
  const std::optional<QString> named = layPlayerFolder(folder, layout, cleanSettingsFile(3));
  QVERIFY(named);
  const Outcome outcome = runProgram(program, {QStringLiteral("--print"), *named}, {}, dir.path());
  QCOMPARE(outcome.status, status);
  if (fileName.isEmpty()) {
    QCOMPARE(outcome.out, QString());
    QCOMPARE(outcome.err, kNotFound + QStringLiteral("\n"));
    return;
  }
  QCOMPARE(outcome.err, QString());
  const QStringList lines = outcome.out.split(QLatin1Char('\n'));
  QCOMPARE(lines.first(), text::printedPlayerFile(QDir::toNativeSeparators(folder + QStringLiteral("/") + fileName)));
  if (layout == QStringLiteral("short"))  // what start-up says of it, then the settings
    QCOMPARE(lines.mid(1, 2), (QStringList{text::wrongLength(620), text::kPlayerNotRecognised}));
  else
    QVERIFY2(lines.size() > 2 && lines[1].startsWith(pageCaption(Page::General) + QStringLiteral(", ")),
             qPrintable(outcome.out));
}

void TestCommandLine::outputThatCannotBeWritten_data() {
  static QTemporaryDir dir;
  writeBytes(dir.filePath(QStringLiteral("clean.dat")), cleanSettingsFile(3));
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("status");
  QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 1;
  QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 1;
  QTest::newRow("--print FILE") << QStringList{QStringLiteral("--print"), dir.filePath(QStringLiteral("clean.dat"))}
                                << 1;
  // Trouble, as cmp and diff say it, also for two equal files.
  QTest::newRow("--compare A B") << QStringList{QStringLiteral("--compare"),
                                                dir.filePath(QStringLiteral("clean.dat")),
                                                dir.filePath(QStringLiteral("clean.dat"))}
                                 << 2;
}

void TestCommandLine::outputThatCannotBeWritten() {
  // A full disk under the standard output: told, with why, and status 1.
#ifdef Q_OS_WIN
  QSKIP("Windows has no /dev/full");
#else
  QFETCH(QStringList, args);
  QFETCH(int, status);
  const Outcome outcome = runProgram(QStringLiteral(OVARO_PROGRAM), args, QStringLiteral("/dev/full"));
  QCOMPARE(outcome.err,
           QStringLiteral("ovaro-parametrage : ") + text::writeError(text::kMediumFull) + QStringLiteral("\n"));
  QCOMPARE(outcome.status, status);
#endif
}

void TestCommandLine::closedStandardDescriptors_data() {
  static QTemporaryDir dir;
  const QString clean = dir.filePath(QStringLiteral("clean.dat"));
  writeBytes(clean, cleanSettingsFile(3));
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QList<int>>("closed");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("err");
  const QString outputClosed =
      QStringLiteral("ovaro-parametrage : ") + text::writeError(text::kStandardOutputClosed) + QStringLiteral("\n");
  const QStringList print{QStringLiteral("--print"), clean};
  QTest::newRow("--print, output closed") << print << QList<int>{1} << 1 << outputClosed;
  QTest::newRow("--version, output closed")
      << QStringList{QStringLiteral("--version")} << QList<int>{1} << 1 << outputClosed;
  QTest::newRow("--print, all three closed") << print << QList<int>{0, 1, 2} << 1 << QString();
  QTest::newRow("--print, input closed") << print << QList<int>{0} << 0 << QString();
}

void TestCommandLine::closedStandardDescriptors() {
  // Started with standard input, output or error closed (">&-"): nothing
  // the program opens takes their place, and a closed output is told.
#ifdef Q_OS_WIN
  QSKIP("a Windows program's standard handles are not numbered descriptors handed on");
#else
  QFETCH(QStringList, args);
  QFETCH(QList<int>, closed);
  QFETCH(int, status);
  QFETCH(QString, err);
  const QByteArray before = ovaro::test::readBytes(args.last());
  const Outcome outcome = runProgram(QStringLiteral(OVARO_PROGRAM), args, {}, {}, closed);
  QCOMPARE(outcome.status, status);
  QCOMPARE(outcome.err, err);
  if (!closed.contains(1)) QVERIFY(outcome.out.startsWith(QStringLiteral("Général, A<>B-Rec : ")));
  if (args.first() == QStringLiteral("--print")) QCOMPARE(ovaro::test::readBytes(args.last()), before);
#endif
}

void TestCommandLine::printNamesThePlayersFileFirst() {
  // --print without a file: the player found as at start-up, named first.
  QTemporaryDir dir;
  FakePlatform platform;
  writeBytes(dir.filePath(QStringLiteral("other/settings.dat")), cleanSettingsFile(2));
  writeBytes(dir.filePath(QStringLiteral("OVARO/SETTINGS.DAT")), cleanSettingsFile(3));
  platform.addVolume(dir.filePath(QStringLiteral("other")));
  platform.addVolume(dir.filePath(QStringLiteral("OVARO")));
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  QCOMPARE(printSettingsCommand(platform, std::nullopt, outStream, errStream), 0);
  QCOMPARE(err, QString());
  const QStringList lines = out.split(QLatin1Char('\n'));
  // Named as the system writes it: E:\SETTINGS.DAT on Windows.
  QCOMPARE(lines.first(),
           text::printedPlayerFile(QDir::toNativeSeparators(dir.filePath(QStringLiteral("OVARO/SETTINGS.DAT")))));
  QVERIFY2(lines.size() > 2 && lines[1].startsWith(pageCaption(Page::General)), qPrintable(out));
  // A file named: no such line.
  out.clear();
  QCOMPARE(printSettingsCommand(platform, dir.filePath(QStringLiteral("OVARO/SETTINGS.DAT")), outStream, errStream),
           0);
  QVERIFY2(out.startsWith(pageCaption(Page::General)), qPrintable(out));
}

void TestCommandLine::compareWithoutDisplay_data() {
  static QTemporaryDir dir;
  auto file = [](const QString& name, const QByteArray& bytes) {
    writeBytes(dir.filePath(name), bytes);
    return dir.filePath(name);
  };
  auto shown = [](const QString& path) { return QDir::toNativeSeparators(path); };
  const QByteArray clean = edited(cleanSettingsFile(3), {{field::repeatMode.offset, 1}, {620, 0}});
  const QString a = file(QStringLiteral("a.dat"), clean);
  const QString noUnshown = QStringLiteral("Octets qui diffèrent et que le programme ne montre pas : 0\n");
  const QString repeat = QStringLiteral("Paramètres, Modes répétition : Répéter 1 → Répéter tout\n");
  const QStringList compare{QStringLiteral("--compare")};
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("out");
  QTest::addColumn<QString>("err");
  QTest::addColumn<int>("status");

  QTest::newRow("equal files") << compare + QStringList{a, file(QStringLiteral("copy.dat"), clean)} << noUnshown
                               << QString() << 0;
  QTest::newRow("the same file twice") << compare + QStringList{a, a} << noUnshown << QString() << 0;
  const QString b = file(QStringLiteral("b.dat"), edited(clean, {{field::repeatMode.offset, 2}}));
  QTest::newRow("one setting apart") << compare + QStringList{a, b} << repeat + noUnshown << QString() << 1;
  // Files of other lengths: what start-up says of each, after its name, and
  // the file as the window loads it.
  const QString cut = file(QStringLiteral("cut.dat"), clean.left(620));
  QTest::newRow("620 bytes, one setting apart")
      << compare + QStringList{cut, b}
      << shown(cut) + QStringLiteral(" : attention 620\n") + shown(cut) +
             QStringLiteral(" : je ne reconnait pas l'ovaro\n") + repeat + noUnshown
      << QString() << 1;
  const QString longer = file(QStringLiteral("long.dat"), clean + QByteArray(179, '\x55'));
  QTest::newRow("800 bytes against its first 621")
      << compare + QStringList{a, longer}
      << shown(longer) + QStringLiteral(" : attention 800\n") + shown(longer) +
             QStringLiteral(" : je ne reconnait pas l'ovaro\n") + noUnshown
      << QString() << 0;
  QByteArray unknown = clean;
  for (int offset : {0, 500, 616}) unknown[offset] = char(~unknown[offset]);
  QTest::newRow("bytes no setting covers, only")
      << compare + QStringList{a, file(QStringLiteral("unknown.dat"), unknown)}
      << QStringLiteral("Octets qui diffèrent et que le programme ne montre pas : 3\n") << QString() << 1;

  // Trouble: every file that cannot be read is told, and nothing is compared.
  const QString missing = dir.filePath(QStringLiteral("missing.dat"));
  const QString tooLong = file(QStringLiteral("801.dat"), QByteArray(801, 'x'));
  QTest::newRow("a missing file") << compare + QStringList{a, missing} << QString()
                                  << shown(missing) + QStringLiteral(" : ") + text::kNoSuchFile + QStringLiteral("\n")
                                  << 2;
  QTest::newRow("two that cannot be read")
      << compare + QStringList{missing, dir.path()} << QString()
      << shown(missing) + QStringLiteral(" : ") + text::kNoSuchFile + QStringLiteral("\n") + shown(dir.path()) +
             QStringLiteral(" : ") + text::kNotRegularFile + QStringLiteral("\n")
      << 2;
  QTest::newRow("801 bytes: no settings file")
      << compare + QStringList{tooLong, a} << QString()
      << text::kReadFailed + QStringLiteral("\n") + shown(tooLong) + QStringLiteral(" : ") +
             text::kLongerThanAnyImage + QStringLiteral("\n")
      << 2;
  // Usage errors.
  QTest::newRow("no file") << compare << QString()
                           << QStringLiteral("ovaro-parametrage : opérandes manquants après « --compare »\n") +
                                  kTryHelp
                           << 2;
  QTest::newRow("one file") << compare + QStringList{QStringLiteral("a.dat")} << QString()
                            << QStringLiteral("ovaro-parametrage : opérande manquant après « a.dat »\n") + kTryHelp
                            << 2;
  QTest::newRow("three files") << compare + QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                               << QString()
                               << QStringLiteral("ovaro-parametrage : opérande supplémentaire « c »\n") + kTryHelp
                               << 2;
  QTest::newRow("with --print") << QStringList{QStringLiteral("--print"), QStringLiteral("--compare"),
                                               QStringLiteral("a"), QStringLiteral("b")}
                                << QString()
                                << QStringLiteral(
                                       "ovaro-parametrage : « --print » et « --compare » ne vont pas "
                                       "ensemble\n") +
                                       kTryHelp
                                << 2;
}

void TestCommandLine::compareWithoutDisplay() {
  QFETCH(QStringList, args);
  QFETCH(QString, out);
  QFETCH(QString, err);
  QFETCH(int, status);
  const Outcome outcome = runProgram(QStringLiteral(OVARO_PROGRAM), args);
  QCOMPARE(outcome.err, err);
  QCOMPARE(outcome.out, out);
  QCOMPARE(outcome.status, status);
}

void TestCommandLine::compareFindsThePlayerAndTheBackup() {
  // "ovaro" is the player's file, found as at start-up; "sauvegarde" the
  // backup, the program's folder's one settings.dat whatever its case. Each
  // is named first.
  QTemporaryDir dir;
  FakePlatform platform;
  const QString program = dir.filePath(QStringLiteral("program"));
  QDir().mkpath(program);
  platform.setProgramFolder(program);
  const QByteArray onPlayer = edited(cleanSettingsFile(3), {{field::repeatMode.offset, 2}});
  writeBytes(dir.filePath(QStringLiteral("OVARO/SETTINGS.DAT")), onPlayer);
  QDir().mkpath(dir.filePath(QStringLiteral("disk")));
  platform.addVolume(dir.filePath(QStringLiteral("disk")));  // a volume without a settings.dat
  platform.addVolume(dir.filePath(QStringLiteral("OVARO")));
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  auto compare = [&](const QString& a, const QString& b) {
    out.clear();
    err.clear();
    return compareSettingsCommand(platform, a, b, outStream, errStream);
  };
  const QString playerLine =
      text::printedPlayerFile(QDir::toNativeSeparators(dir.filePath(QStringLiteral("OVARO/SETTINGS.DAT"))));

  // No backup yet: the name it would have, and why it cannot be read.
  QCOMPARE(compare(QStringLiteral("ovaro"), QStringLiteral("sauvegarde")), kExitTrouble);
  const QString noBackup = program + QStringLiteral("/settings.dat");
  QCOMPARE(out, playerLine + QStringLiteral("\n") + text::comparedBackupFile(QDir::toNativeSeparators(noBackup)) +
                    QStringLiteral("\n"));
  QCOMPARE(err,
           QDir::toNativeSeparators(noBackup) + QStringLiteral(" : ") + text::kNoSuchFile + QStringLiteral("\n"));

  const QString backup = program + QStringLiteral("/SETTINGS.DAT");
  writeBytes(backup, edited(onPlayer, {{field::repeatMode.offset, 1}}));
  QCOMPARE(compare(QStringLiteral("ovaro"), QStringLiteral("sauvegarde")), kExitDifferent);
  QCOMPARE(err, QString());
  QCOMPARE(out, playerLine + QStringLiteral("\n") + text::comparedBackupFile(QDir::toNativeSeparators(backup)) +
                    QStringLiteral("\n") +
                    text::comparedSetting(QStringLiteral("Paramètres, Modes répétition"),
                                          QStringLiteral("Répéter tout"), QStringLiteral("Répéter 1")) +
                    QStringLiteral("\n") + text::comparedUnshownBytes(0) + QStringLiteral("\n"));
  // The player twice: looked for once.
  QCOMPARE(compare(QStringLiteral("ovaro"), QStringLiteral("ovaro")), kExitSame);
  QCOMPARE(out, playerLine + QStringLiteral("\n") + text::comparedUnshownBytes(0) + QStringLiteral("\n"));
  // "./ovaro" is a file of that name.
  QCOMPARE(compare(QStringLiteral("./ovaro"), QStringLiteral("sauvegarde")), kExitTrouble);
  QVERIFY2(err.startsWith(QDir::toNativeSeparators(QStringLiteral("./ovaro")) + QStringLiteral(" : ")),
           qPrintable(err));

  // No player: said, and trouble.
  platform.removeVolume(dir.filePath(QStringLiteral("OVARO")));
  QCOMPARE(compare(QStringLiteral("ovaro"), QStringLiteral("sauvegarde")), kExitTrouble);
  QCOMPARE(err, text::kPlayerNotFound + QStringLiteral("\n"));
}

void TestCommandLine::helpListsEveryOption() {
  // Each option and the folder argument, each on its own line, and the exit statuses.
  const QString help = runProgram(QStringLiteral(OVARO_PROGRAM), {QStringLiteral("--help")}).out;
  const QStringList lines = help.split(QLatin1Char('\n'));
  auto lineWith = [&lines](const QString& text) {
    for (const QString& line : lines)
      if (line.contains(text)) return line;
    return QString();
  };
  QVERIFY(lineWith(QStringLiteral("-h, --help")).startsWith(QStringLiteral("  -h, --help ")));
  QVERIFY(lineWith(QStringLiteral("--version")).startsWith(QStringLiteral("      --version ")));
  QVERIFY(lineWith(QStringLiteral("réglages de FICHIER et quitter")).startsWith(QStringLiteral("      --print ")));
  QCOMPARE(lineWith(QStringLiteral("--help")).indexOf(QStringLiteral("afficher")),
           lineWith(QStringLiteral("--version")).indexOf(QStringLiteral("afficher")));
  QVERIFY(!lineWith(QStringLiteral("--print [FICHIER | DOSSIER]")).isEmpty());
  QVERIFY(!lineWith(QStringLiteral("  0  ")).isEmpty());
  QVERIFY(!lineWith(QStringLiteral("  1  avec --print")).isEmpty());
  QVERIFY(!lineWith(QStringLiteral("si l'ovaro n'a pas été trouvé")).isEmpty());
  QVERIFY(!lineWith(QStringLiteral("sortie standard ne peut pas être écrite")).isEmpty());
  QVERIFY(!lineWith(QStringLiteral("--print=FICHIER")).isEmpty());
  QVERIFY(
      lineWith(QStringLiteral("diffèrent entre A et B et quitter")).startsWith(QStringLiteral("      --compare ")));
  QVERIFY(!lineWith(QStringLiteral("ou :        ovaro-parametrage --compare A B")).isEmpty());
  QVERIFY(!lineWith(QStringLiteral("avec --compare, si rien ne diffère")).isEmpty());
  QVERIFY(!lineWith(QStringLiteral("  2  ")).isEmpty());
  for (const QString& line : lines) QVERIFY2(line.size() <= 80, qPrintable(line));
    // Where the player is looked for, and a folder, in the system's words.
#ifdef Q_OS_WIN
  QVERIFY2(!lineWith(QStringLiteral("parmi les lecteurs (C:, D:, E:...)")).isEmpty(), qPrintable(help));
  QVERIFY2(!lineWith(QStringLiteral("par exemple E:\\, désigne le dossier du baladeur")).isEmpty(), qPrintable(help));
  for (const QString& linuxOnly :
       {QStringLiteral("volumes montés"), QStringLiteral("/media"), QStringLiteral("affichage graphique")})
    QVERIFY2(!help.contains(linuxOnly), qPrintable(linuxOnly));
#else
  QVERIFY2(!lineWith(QStringLiteral("parmi les volumes montés")).isEmpty(), qPrintable(help));
  QVERIFY2(!lineWith(QStringLiteral("/media/alice/OVARO, désigne le dossier du baladeur")).isEmpty(),
           qPrintable(help));
  QVERIFY(!lineWith(QStringLiteral("sans affichage")).isEmpty());
  QVERIFY2(!help.contains(QStringLiteral("E:\\")), qPrintable(help));
#endif
}

void TestCommandLine::consoleTwin() {
  // On Windows the program is a window program, which a console neither
  // waits for nor lends itself to; beside it, its twin of the same name is a
  // console program, ovaro-parametrage.com, which cmd runs first for
  // "ovaro-parametrage" (.COM comes before .EXE in PATHEXT).
#ifndef OVARO_CONSOLE_PROGRAM
  QSKIP("only the Windows program has a console twin");
#else
  const QFileInfo program(QStringLiteral(OVARO_PROGRAM));
  const QFileInfo twin(QStringLiteral(OVARO_CONSOLE_PROGRAM));
  QCOMPARE(twin.absolutePath(), program.absolutePath());
  QCOMPARE(program.fileName(), QStringLiteral("ovaro-parametrage.exe"));
  QCOMPARE(twin.fileName(), QStringLiteral("ovaro-parametrage.com"));
  QCOMPARE(peSubsystem(program.filePath()), 2);  // IMAGE_SUBSYSTEM_WINDOWS_GUI
  QCOMPARE(peSubsystem(twin.filePath()), 3);     // IMAGE_SUBSYSTEM_WINDOWS_CUI
#endif
}

// Two columns are needed because no folder and an empty folder name are different answers: the
// first leaves the drive scan in charge, while the second counts as given and then leads to no
// player.
void TestCommandLine::playerFolderArgument_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<bool>("given");
  QTest::addColumn<QString>("folder");
  const QString here = QDir::currentPath();
  QTest::newRow("none: the drive scan") << QStringList{} << false << QString();
  // On Windows a path from the root names the current drive: Z:/media/... under Wine.
  const QString absolute = QFileInfo(QStringLiteral("/media/alice/OVARO")).absoluteFilePath();
  QTest::newRow("absolute") << QStringList{QStringLiteral("/media/alice/OVARO")} << true << absolute;
  QTest::newRow("closing slash") << QStringList{QStringLiteral("/media/alice/OVARO/")} << true << absolute;
  // The path is cleaned as well as made absolute: "player/.." disappears, leaving OVARO under the
  // current folder.
  QTest::newRow("relative") << QStringList{QStringLiteral("player/../OVARO")} << true
                            << here + QStringLiteral("/OVARO");
  QTest::newRow("the current folder") << QStringList{QStringLiteral(".")} << true << here;
  // The blank at the end belongs to the folder's name. Trimming the argument would point to
  // another folder.
  QTest::newRow("blanks kept") << QStringList{QStringLiteral("/media/alice/MON OVARO ")} << true
                               << QFileInfo(QStringLiteral("/media/alice/MON OVARO ")).absoluteFilePath();
  QTest::newRow("after --, a name like an option")
      << QStringList{QStringLiteral("--"), QStringLiteral("--help")} << true << here + QStringLiteral("/--help");
  QTest::newRow("an empty name names no folder") << QStringList{QStringLiteral("")} << true << QString();
}

void TestCommandLine::playerFolderArgument() {
  QFETCH(QStringList, args);
  QFETCH(bool, given);
  QFETCH(QString, folder);
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  // The program's name takes the first place, as in a real argument list, so the row's own
  // arguments begin at the second.
  const CommandLine commandLine =
      readCommandLine(QStringList{QStringLiteral("ovaro-parametrage")} + args, outStream, errStream);
  // No exit status means that the program goes on to its window. With --help or a mistake there
  // would be one, and text on one of the two streams.
  QCOMPARE(commandLine.exitStatus, std::nullopt);
  QCOMPARE(out + err, QString());
  QCOMPARE(commandLine.playerFolder.has_value(), given);
  if (given) QCOMPARE(*commandLine.playerFolder, folder);
}

// An empty fileName means that no player is found, and the test then expects the start-up to fail
// and the program to quit. The messages are listed in the order in which they are to appear.
void TestCommandLine::folderReplacesTheScan_data() {
  QTest::addColumn<QString>("layout");
  QTest::addColumn<QString>("fileName");  // the player's file found, or empty: none
  QTest::addColumn<QStringList>("messages");
  QTest::newRow("settings.dat") << "settings.dat"
                                << "settings.dat" << QStringList();
  QTest::newRow("SETTINGS.DAT, as FAT shows it") << "SETTINGS.DAT"
                                                 << "SETTINGS.DAT" << QStringList();
  QTest::newRow("named with a closing slash") << "settings.dat slash"
                                              << "settings.dat" << QStringList();
  QTest::newRow("a read-only settings.dat, as on the player") << "read-only"
                                                              << "settings.dat" << QStringList();
  // The one row with messages where the start-up still succeeds: the file is loaded, after a
  // remark on its length and one on the player.
  QTest::newRow("620 bytes: the size checks as ever")
      << "short"
      << "settings.dat" << QStringList{text::wrongLength(620), text::kPlayerNotRecognised};
  QTest::newRow("no settings.dat") << "empty" << QString() << QStringList{kNotFound};
#ifndef Q_OS_WIN  // one folder of Windows cannot hold both names
  QTest::newRow("two, settings.dat and SETTINGS.DAT") << "two" << QString() << QStringList{kNotFound};
#endif
  QTest::newRow("only in a sub-folder") << "subfolder" << QString() << QStringList{kNotFound};
  QTest::newRow("a folder named settings.dat") << "folder" << QString() << QStringList{kNotFound};
  QTest::newRow("the file itself named") << "file named" << QString() << QStringList{kNotFound};
  QTest::newRow("a folder that is not there") << "missing" << QString() << QStringList{kNotFound};
  QTest::newRow("an empty name") << "empty name" << QString() << QStringList{kNotFound};
}

void TestCommandLine::folderReplacesTheScan() {
  QFETCH(QString, layout);
  QFETCH(QString, fileName);
  QFETCH(QStringList, messages);
  // The drive scan would find a player of its own; the folder named is not a volume.
  QTemporaryDir dir;
  FakePlatform platform;
  QDir().mkpath(dir.filePath(QStringLiteral("program")));
  platform.setProgramFolder(dir.filePath(QStringLiteral("program")));
  writeBytes(dir.filePath(QStringLiteral("volume/settings.dat")), cleanSettingsFile(2));
  platform.addVolume(dir.filePath(QStringLiteral("volume")));

  const QString folder = dir.filePath(QStringLiteral("OVARO"));
  const QByteArray file = cleanSettingsFile(3);
  const std::optional<QString> named = layPlayerFolder(folder, layout, file);
  QVERIFY(named);

  SettingsWindow window(platform);
  const bool started = runStartup(window, *named);
  QCOMPARE(platform.messages, messages);
  QCOMPARE(started, !fileName.isEmpty());
  QCOMPARE(platform.quitRequested, fileName.isEmpty());
  if (!started) return;
  QCOMPARE(window.player().filePath(), folder + QStringLiteral("/") + fileName);
  QCOMPARE(window.nextReadPath(), window.player().filePath());
  QCOMPARE(window.playerRootLabel->path(), QDir::toNativeSeparators(folder + QStringLiteral("/")));
  QCOMPARE(window.image().fileBytes().left(620), file.left(620));
}

// This test makes a SettingsWindow in its own process and so needs a QApplication. The rule about
// having no display applies to the child processes that runProgram() starts, not to the test
// itself.
QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
