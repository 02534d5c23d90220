// The real program under a real X server: build/ovaro-parametrage started
// under an Xvfb of its own, found windows and pressed keys and buttons
// through xdotool, as a user at the screen would.
// - With a player (a FAT image through FUSE holding a settings.dat): the
//   window comes, "Fin" ends the program, the player's file is unchanged.
// - With no player: the message box comes and no window; OK ends the program.
// - Given a plain folder holding a settings.dat, which no scan would find:
//   the window comes on it, with the window class of its menu entry and its icon.
// Skipped, with the reason, without Xvfb, xdotool, FUSE or the FAT tools.
#include "editor/layout.h"
#include "platform/system_platform.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"
#include "support/volumes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <sys/prctl.h>
#include <csignal>

using namespace ovaro;
using namespace ovaro::test;

namespace {

// The player of this test, and the program, stay inside it: no other program
// sees the player, and the program sees neither the machine's own volumes
// (but those it runs from) nor any other test's.
const bool kPrivateMounts = enterPrivateMounts();

// The titles, as regular expressions that need no locale to match "è".
const QString kWindowTitle = QStringLiteral("^Param.+trage ovaro plus 3\\.296$");
const QString kMessageBoxTitle = QStringLiteral("^Param.+trage ovaro$");

// A volume of the machine whose root holds a settings.dat, or empty.
QString anyPlayer() {
  SystemPlatform real(QDir::tempPath());
  for (const Volume& volume : real.volumes())
    if (!real.settingsFiles(volume.root).isEmpty()) return volume.root;
  return {};
}

}  // namespace

class TestEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void finEndsTheProgram();
  void noPlayerShowsTheMessageOnly();
  void folderArgumentNamesThePlayer();

 private:
  // xdotool on our display.
  Run xdotool(const QStringList& args);
  // The visible windows whose title matches, by X id.
  QStringList windows(const QString& title);
  // Waits for one such window for at most seconds; its id, or empty.
  QString waitForWindow(const QString& title, int seconds);
  void startProgram(const QStringList& args = {});
  // For a failure: whether the program still runs, what it printed, and the
  // windows of the display.
  QString whatTheProgramDid();

  QProcess xvfb_;
  QString display_;
  std::unique_ptr<ScratchFolder> scratch_;
  std::unique_ptr<Mount> player_;
  std::unique_ptr<QProcess> program_;
};

void TestEndToEnd::initTestCase() {
  if (const QString missing = missingTool({QStringLiteral("Xvfb"), QStringLiteral("xdotool")}); !missing.isEmpty())
    QSKIP(qPrintable(QStringLiteral("no X server for the real program: ") + missing +
                     QStringLiteral(" is missing (Debian packages xvfb, xdotool)")));
  if (kPrivateMounts) {
    // The program finds the players among the mounts: leave it only those
    // it needs to run and, later, the test's own player.
    const QStringList left = keepOnlyMountsFor(
        {QStringLiteral(OVARO_PROGRAM), QCoreApplication::applicationFilePath(), QDir::tempPath(), QDir::homePath(),
         QStringLiteral("/usr"), QStringLiteral("/etc"), QStringLiteral("/var/cache/fontconfig"),
         QStringLiteral("/lib"), QStringLiteral("/lib64"), QStringLiteral("/bin")});
    qInfo("mounts left to the program: %s", qPrintable(left.join(QStringLiteral(", "))));
  } else {
    qInfo("no mount namespace of its own: the program sees every volume of the machine and those mounted meanwhile");
  }
  // Xvfb picks a free display itself and tells its number. It must not
  // reset when its last client leaves: every xdotool is a client for a
  // moment, and a reset closes whatever connected meanwhile, before its
  // set-up is answered, so that the program or the next xdotool "could not
  // connect to display" while the server runs on.
  xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
  xvfb_.setStandardErrorFile(QProcess::nullDevice());
  xvfb_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  xvfb_.start(
      findTool(QStringLiteral("Xvfb")),
      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
       QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24")});
  QVERIFY2(xvfb_.waitForStarted(10000), qPrintable(xvfb_.errorString()));
  QElapsedTimer waited;
  waited.start();
  QByteArray number;
  while (!number.endsWith('\n') && waited.elapsed() < 20000 && xvfb_.state() == QProcess::Running) {
    xvfb_.waitForReadyRead(500);
    number += xvfb_.readAllStandardOutput();
  }
  QVERIFY2(number.endsWith('\n'), "Xvfb did not say which display it took");
  display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

void TestEndToEnd::cleanupTestCase() {
  if (xvfb_.state() == QProcess::NotRunning) return;
  xvfb_.terminate();
  if (!xvfb_.waitForFinished(10000)) {
    xvfb_.kill();
    xvfb_.waitForFinished(5000);
  }
}

void TestEndToEnd::init() {
  scratch_ = std::make_unique<ScratchFolder>();
  QVERIFY(scratch_->isValid());
}

void TestEndToEnd::cleanup() {
  if (program_ && program_->state() != QProcess::NotRunning) {
    program_->kill();
    program_->waitForFinished(5000);
  }
  program_.reset();
  player_.reset();
  scratch_.reset();
}

Run TestEndToEnd::xdotool(const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(findTool(QStringLiteral("xdotool")), args);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished(5000);
    return {-1, "timed out"};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

QStringList TestEndToEnd::windows(const QString& title) {
  // Exit code 1 with nothing printed: no such window.
  const Run search =
      xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title});
  return search.exitCode == 0 ? QString::fromLatin1(search.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                              : QStringList();
}

QString TestEndToEnd::waitForWindow(const QString& title, int seconds) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < seconds * 1000) {
    const QStringList found = windows(title);
    if (!found.isEmpty()) return found.first();
    // Waiting on the process, not sleeping: only then does QProcess notice
    // that it ended and take in what it printed.
    if (program_->waitForFinished(100) || program_->state() == QProcess::NotRunning) return {};
  }
  return {};
}

void TestEndToEnd::startProgram(const QStringList& args) {
  program_ = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"),
             QStringLiteral("xcb"));  // the tests run offscreen; this one on the X server
  // The user's data folder, where the program keeps the history of the player's file: the test's own.
  env.insert(QStringLiteral("XDG_DATA_HOME"), scratch_->filePath(QStringLiteral("data")));
  // No session bus to be started for it: without one, libdbus forks the
  // program to start dbus-launch, and under the sanitizers the child now and
  // then waits for ever on an allocator lock held at the fork (the
  // accessibility bridge then waits for it, and no window comes). A bus that
  // is not there is given up at once.
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
             QStringLiteral("unix:path=") + scratch_->filePath(QStringLiteral("no-session-bus")));
  program_->setProcessEnvironment(env);
  program_->setProcessChannelMode(QProcess::MergedChannels);
  program_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  program_->start(QStringLiteral(OVARO_PROGRAM), args);
  QVERIFY2(program_->waitForStarted(10000), qPrintable(program_->errorString()));
}

QString TestEndToEnd::whatTheProgramDid() {
  const bool running = program_->state() != QProcess::NotRunning;
  QString text = running ? QStringLiteral("still running")
                         : QStringLiteral("ended with %1 (%2)")
                               .arg(program_->exitCode())
                               .arg(program_->exitStatus() == QProcess::NormalExit ? QStringLiteral("normal exit")
                                                                                   : QStringLiteral("crashed"));
  text += QStringLiteral("; printed: ") + QString::fromLocal8Bit(program_->readAll());
  text += QStringLiteral("; Xvfb %1")
              .arg(xvfb_.state() != QProcess::NotRunning && !xvfb_.waitForFinished(0)
                       ? QStringLiteral("running")
                       : QStringLiteral("ended with %1").arg(xvfb_.exitCode()));
  const Run tree = xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral(".")});
  text += QStringLiteral("; windows with a name: ") + QString::fromLocal8Bit(tree.output).simplified();
  for (const QString& id : QString::fromLatin1(tree.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    text += QStringLiteral(" [") +
            QString::fromLocal8Bit(xdotool({QStringLiteral("getwindowname"), id}).output).trimmed() +
            QStringLiteral("]");
  return text;
}

void TestEndToEnd::finEndsTheProgram() {
  if (const QString why = whyNoMounts({QStringLiteral("mkfs.fat"), QStringLiteral("mcopy"), QStringLiteral("mattrib"),
                                       QStringLiteral("fusefat"), QStringLiteral("fusermount")},
                                      false);
      !why.isEmpty())
    QSKIP(qPrintable(QStringLiteral("no FAT volume for the player here: ") + why));
  const QString image = scratch_->filePath(QStringLiteral("player.img"));
  const QByteArray original = cleanSettingsFile(61);
  const QString made = makePlayerImage(image, original);
  QVERIFY2(made.isEmpty(), qPrintable(made));
  QDir().mkpath(scratch_->filePath(QStringLiteral("OVARO")));
  QString why;
  player_ = Mount::fat(image, scratch_->filePath(QStringLiteral("OVARO")), true, &why);
  QVERIFY2(player_, qPrintable(why));

  startProgram();
  const QString window = waitForWindow(kWindowTitle, 60);
  QVERIFY2(!window.isEmpty(), program_->readAll().constData());
  QCOMPARE(windows(kMessageBoxTitle), QStringList());  // the file loaded without a word

  // "Fin", at its place in the window.
  const QPoint fin = twipsRect(5400, 360, 1455, 375).center();
  const Run click =
      xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(fin.x()),
               QString::number(fin.y()), QStringLiteral("click"), QStringLiteral("1")});
  QVERIFY2(click.exitCode == 0, click.output.constData());
  QVERIFY2(program_->waitForFinished(20000), "the program did not end on \"Fin\"");
  QVERIFY2(program_->exitStatus() == QProcess::NormalExit && program_->exitCode() == 0,
           program_->readAll().constData());
  QCOMPARE(windows(kWindowTitle), QStringList());

  QVERIFY(player_->unmount());
  QCOMPARE(imageFile(image, QStringLiteral("settings.dat")), original);
}

void TestEndToEnd::noPlayerShowsTheMessageOnly() {
  // The program scans the mounts left to it.
  if (const QString other = anyPlayer(); !other.isEmpty())
    QSKIP(qPrintable(
        QStringLiteral("a volume the program runs from holds a settings.dat, so it would find a player: ") + other));
  startProgram();
  const QString box = waitForWindow(kMessageBoxTitle, 60);
  QVERIFY2(!box.isEmpty(), qPrintable(whatTheProgramDid()));
  QCOMPARE(windows(kWindowTitle), QStringList());  // the window never comes

  // OK, from the keyboard.
  const Run focus = xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
  QVERIFY2(focus.exitCode == 0, focus.output.constData());
  const Run key = xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  QVERIFY2(key.exitCode == 0, key.output.constData());
  QElapsedTimer waited;
  waited.start();
  while (program_->state() != QProcess::NotRunning && waited.elapsed() < 20000) {
    QVERIFY(windows(kWindowTitle).isEmpty());
    program_->waitForFinished(100);
  }
  QVERIFY2(program_->state() == QProcess::NotRunning, "the program did not end after OK");
  QVERIFY2(program_->exitStatus() == QProcess::NormalExit && program_->exitCode() == 0,
           program_->readAll().constData());
}

void TestEndToEnd::folderArgumentNamesThePlayer() {
  const QString folder = scratch_->filePath(QStringLiteral("OVARO"));
  writeBytes(folder + QStringLiteral("/settings.dat"), cleanSettingsFile(62));
  startProgram({folder});
  const QString window = waitForWindow(kWindowTitle, 60);
  QVERIFY2(!window.isEmpty(), program_->readAll().constData());
  QCOMPARE(windows(kMessageBoxTitle), QStringList());
  // Its first read of the player is kept in the user's data folder, though
  // the program runs from its build folder.
  const QDir history(scratch_->filePath(QStringLiteral("data/ovaro-parametrage/history")));
  const QStringList entries = history.entryList(QDir::Files);
  QCOMPARE(entries.size(), 1);
  QVERIFY2(entries.first().contains(QStringLiteral("_sans-serie_")), qPrintable(entries.first()));
  QCOMPARE(readBytes(history.filePath(entries.first())), cleanSettingsFile(62));

  // A desktop ties the window to its menu entry by the class of WM_CLASS.
  if (const QString missing = missingTool({QStringLiteral("xprop")}); !missing.isEmpty())
    QSKIP(qPrintable(QStringLiteral("the window's properties cannot be read: ") + missing +
                     QStringLiteral(" is missing (Debian package x11-utils)")));
  auto property = [this, &window](const QString& name) {
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    xprop.setProcessEnvironment(env);
    // All of it: unless told how much, xprop reads the start of a long property.
    xprop.start(findTool(QStringLiteral("xprop")),
                {QStringLiteral("-len"), QStringLiteral("1000000"), QStringLiteral("-id"), window, name});
    xprop.waitForFinished(10000);
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
  };
  QFile desktop(QStringLiteral(OVARO_SOURCE_DIR "/packaging/org.example.ovaro_parametrage.desktop"));
  QVERIFY(desktop.open(QIODevice::ReadOnly));
  QString startupClass;
  for (const QString& line : QString::fromUtf8(desktop.readAll()).split(QLatin1Char('\n')))
    if (line.startsWith(QStringLiteral("StartupWMClass="))) startupClass = line.mid(15);
  QVERIFY2(!startupClass.isEmpty(), "the desktop file names no StartupWMClass");
  const QString wmClass = property(QStringLiteral("WM_CLASS"));
  QVERIFY2(wmClass.endsWith(QStringLiteral(", \"") + startupClass + QStringLiteral("\"")), qPrintable(wmClass));
  // The window's icon, at each size a title bar, task bar or switcher takes it at.
  const QString icon = property(QStringLiteral("_NET_WM_ICON"));
  for (int size : {16, 32, 48, 64})
    QVERIFY2(icon.contains(QStringLiteral("Icon (%1 x %1)").arg(size)), qPrintable(icon.left(200)));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
