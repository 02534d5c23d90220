// Start-up scenarios through the fake platform: temporary folders as volumes.
#include "editor/settings_window.h"
#include "messages.h"
#include "startup/qt_translations.h"
#include "startup/startup.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"
#include "support/window_access.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace ovaro;
using ovaro::test::cleanSettingsFile;
using ovaro::test::FakePlatform;
using ovaro::test::patternBytes;
using ovaro::test::readBytes;
using ovaro::test::writeBytes;

namespace {

// A machine: volumes under one temporary folder, each a folder of its own.
struct Machine {
  QTemporaryDir dir;
  FakePlatform platform;

  Machine() {
    platform.setProgramFolder(path(QStringLiteral("program")));
    QDir().mkpath(path(QStringLiteral("program")));
  }
  QString path(const QString& rel) const { return dir.filePath(rel); }
  static QByteArray contents(int length) {
    return length <= 621 ? cleanSettingsFile(1).left(length) : cleanSettingsFile(1) + patternBytes(length - 621);
  }
  // A volume named name; settings.dat of length bytes at its root unless
  // length < 0 (as much of a clean settings file as fits).
  QString volume(const QString& name, int length = -1, const QString& fileName = QStringLiteral("settings.dat")) {
    QDir().mkpath(path(name));
    if (length >= 0) writeBytes(path(name + QStringLiteral("/") + fileName), contents(length));
    platform.addVolume(path(name));
    return path(name) + QStringLiteral("/");
  }
};

}  // namespace

class TestStartup : public QObject {
  Q_OBJECT

 private slots:
  void noPlayer_data();
  void noPlayer();
  void playerFound();
  void laterVolumeWins();
  void currentFolderMustBeTheRoot();
  void unreadableVolumesChangeNothing();
  void fileNameKeepsItsCase();
  void wrongSize_data();
  void wrongSize();
  void backupCheck();
  void backupNameInAnyCase_data();
  void backupNameInAnyCase();
  void centring_data();
  void centring();
  void writeToPlayerCommand();
  void writeCommandsReportFailure();
  void qtSpeaksFrench();
  void writeAfterThePlayerIsGone();
};

void TestStartup::noPlayer_data() {
  QTest::addColumn<QString>("layout");
  QTest::newRow("no volume holds the file") << "empty";
  QTest::newRow("file only in a sub-folder") << "subfolder";
  QTest::newRow("a folder named settings.dat") << "folder";
}

void TestStartup::noPlayer() {
  QFETCH(QString, layout);
  Machine m;
  m.volume(QStringLiteral("hdd"));
  const QString usb = m.volume(QStringLiteral("usb"));
  if (layout == QStringLiteral("subfolder"))
    writeBytes(usb + QStringLiteral("Music/settings.dat"), patternBytes(621));
  if (layout == QStringLiteral("folder")) QDir().mkpath(usb + QStringLiteral("settings.dat"));
  SettingsWindow window(m.platform);
  QVERIFY(!runStartup(window));
  QCOMPARE(m.platform.messages, QStringList{text::kPlayerNotFound});
  QVERIFY(m.platform.quitRequested);
  QVERIFY(!window.isVisible());
}

void TestStartup::playerFound() {
  Machine m;
  m.volume(QStringLiteral("hdd"));
  const QString player = m.volume(QStringLiteral("player"), 621);
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  QCOMPARE(m.platform.messages, QStringList());
  QVERIFY(!m.platform.quitRequested);
  QCOMPARE(window.playerRootLabel->path(), QDir::toNativeSeparators(player));
  QVERIFY(window.writePlayerButton->isEnabled());
  QCOMPARE(window.player().filePath(), player + QStringLiteral("settings.dat"));
  QCOMPARE(window.nextReadPath(), window.player().filePath());
  QCOMPARE(window.image().fileBytes(), cleanSettingsFile(1));
  QCOMPARE(window.equalizer.presetList->count(), 11);
  const QStringList names = {QStringLiteral("normal"), QStringLiteral("jazz"),      QStringLiteral("pop"),
                             QStringLiteral("rock"),   QStringLiteral("classique"), QStringLiteral("extrème basses"),
                             QStringLiteral("techno"), QStringLiteral("danse"),     QStringLiteral("live"),
                             QStringLiteral("Reggae"), QStringLiteral("perso")};
  for (int i = 0; i < 11; ++i) QCOMPARE(window.equalizer.presetList->itemText(i), names[i]);
  QCOMPARE(window.equalizer.presetList->currentIndex(), 0);
  QCOMPARE(window.equalizer.presetList->currentText(), QStringLiteral("normal"));
  QCOMPARE(window.statusLine->text(), text::kFileLoaded);
}

void TestStartup::laterVolumeWins() {
  Machine m;
  m.volume(QStringLiteral("first"), 621);
  m.volume(QStringLiteral("empty"));
  const QString second = m.volume(QStringLiteral("second"), 621);
  m.volume(QStringLiteral("after"));
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  QCOMPARE(window.playerRootLabel->path(), QDir::toNativeSeparators(second));
  QCOMPARE(window.player().filePath(), second + QStringLiteral("settings.dat"));
}

void TestStartup::currentFolderMustBeTheRoot() {
  // The file in the current folder of a later volume, and in its root too:
  // that volume is never taken, and it does not displace the earlier root.
  Machine m;
  const QString first = m.volume(QStringLiteral("first"), 621);
  QDir().mkpath(m.path(QStringLiteral("other/sub")));
  writeBytes(m.path(QStringLiteral("other/settings.dat")), patternBytes(621));
  writeBytes(m.path(QStringLiteral("other/sub/settings.dat")), patternBytes(621));
  m.platform.addVolume(m.path(QStringLiteral("other")), m.path(QStringLiteral("other/sub")));
  m.volume(QStringLiteral("last"));
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  QCOMPARE(window.playerRootLabel->path(), QDir::toNativeSeparators(first));
}

void TestStartup::unreadableVolumesChangeNothing() {
  Machine m;
  m.platform.addVolume(m.path(QStringLiteral("vanished-before")));  // folders that do not exist
  const QString player = m.volume(QStringLiteral("player"), 621);
  m.platform.addVolume(m.path(QStringLiteral("vanished-after")));
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  QCOMPARE(m.platform.messages, QStringList());
  QCOMPARE(window.playerRootLabel->path(), QDir::toNativeSeparators(player));
}

void TestStartup::fileNameKeepsItsCase() {
  Machine m;
  const QString player = m.volume(QStringLiteral("fat"), 621, QStringLiteral("SETTINGS.DAT"));
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  QCOMPARE(window.player().filePath(), player + QStringLiteral("SETTINGS.DAT"));
  QCOMPARE(window.statusLine->text(), text::kFileLoaded);
}

void TestStartup::wrongSize_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<bool>("loaded");
  QTest::newRow("620 bytes") << 620 << QStringList{QStringLiteral("attention 620"), text::kPlayerNotRecognised}
                             << true;
  QTest::newRow("empty") << 0 << QStringList{QStringLiteral("attention 0"), text::kPlayerNotRecognised} << true;
  QTest::newRow("801 bytes") << 801
                             << QStringList{QStringLiteral("attention 801"), text::kPlayerNotRecognised,
                                            text::kReadFailed}
                             << false;
}

void TestStartup::wrongSize() {
  QFETCH(int, length);
  QFETCH(QStringList, messages);
  QFETCH(bool, loaded);
  Machine m;
  m.volume(QStringLiteral("player"), length);
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  QCOMPARE(m.platform.messages, messages);
  QVERIFY(!window.writePlayerButton->isEnabled());
  QCOMPARE(window.statusLine->text(), loaded ? text::kFileLoaded : QString());
  if (loaded) QCOMPARE(window.image().fileBytes().left(length), Machine::contents(length));
}

void TestStartup::backupCheck() {
  for (bool present : {false, true}) {
    Machine m;
    m.volume(QStringLiteral("player"), 621);
    if (present) writeBytes(m.path(QStringLiteral("program/settings.dat")), cleanSettingsFile(2));
    SettingsWindow window(m.platform);
    QVERIFY(runStartup(window));
    QCOMPARE(window.readBackupButton->isEnabled(), present);
  }
}

void TestStartup::backupNameInAnyCase_data() {
  QTest::addColumn<QStringList>("files");  // in the program's folder at start-up
  QTest::addColumn<bool>("readable");      // "Lire sauvegarde" enabled, and reading it
  QTest::addColumn<QString>("written");    // the file "Sauvegarde " replaces
  QTest::newRow("settings.dat") << QStringList{QStringLiteral("settings.dat")} << true
                                << QStringLiteral("settings.dat");
  QTest::newRow("SETTINGS.DAT, copied from the player")
      << QStringList{QStringLiteral("SETTINGS.DAT")} << true << QStringLiteral("SETTINGS.DAT");
  QTest::newRow("Settings.Dat") << QStringList{QStringLiteral("Settings.Dat")} << true
                                << QStringLiteral("Settings.Dat");
  QTest::newRow("none") << QStringList{} << false << "settings.dat";
#ifndef Q_OS_WIN  // a folder of a file system that ignores case holds only one of them
  // Two that differ in case are no one backup: neither is read, and the
  // backup goes to settings.dat, the other left as it is.
  QTest::newRow("settings.dat and SETTINGS.DAT")
      << QStringList{QStringLiteral("SETTINGS.DAT"), QStringLiteral("settings.dat")} << false << "settings.dat";
#endif
}

// The file whose presence enables "Lire sauvegarde" is the file it reads, and
// the one "Sauvegarde " replaces, whatever the case of its name.
void TestStartup::backupNameInAnyCase() {
  QFETCH(QStringList, files);
  QFETCH(bool, readable);
  QFETCH(QString, written);
  Machine m;
  m.volume(QStringLiteral("player"), 621);
  for (int i = 0; i < files.size(); ++i)
    writeBytes(m.path(QStringLiteral("program/") + files[i]), cleanSettingsFile(10 + i));
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  QCOMPARE(window.readBackupButton->isEnabled(), readable);
  if (readable) {
    QTest::mouseClick(window.readBackupButton, Qt::LeftButton);
    QCOMPARE(m.platform.messages, QStringList());
    QCOMPARE(window.statusLine->text(), text::kFileLoaded);
    QCOMPARE(window.image().fileBytes(), cleanSettingsFile(10));
  }
  test::WindowAccess::image(window)[3] ^= 0xFF;
  QTest::mouseClick(window.writeBackupButton, Qt::LeftButton);
  QCOMPARE(window.statusLine->text(), text::kBackupWritten);
  QCOMPARE(readBytes(m.path(QStringLiteral("program/") + written)), window.image().fileBytes());
  QStringList after = files;
  if (!after.contains(written)) after << written;
  after.sort();
  QCOMPARE(QDir(m.path(QStringLiteral("program"))).entryList(QDir::Files | QDir::Hidden, QDir::Name), after);
  for (int i = 0; i < files.size(); ++i)
    if (files[i] != written)
      QCOMPARE(readBytes(m.path(QStringLiteral("program/") + files[i])), cleanSettingsFile(10 + i));
  // And the backup just written reads back.
  QVERIFY(window.readBackupButton->isEnabled());
  test::WindowAccess::image(window)[3] ^= 0xFF;
  QTest::mouseClick(window.readBackupButton, Qt::LeftButton);
  QCOMPARE(readBytes(m.path(QStringLiteral("program/") + written)), window.image().fileBytes());
  QCOMPARE(m.platform.messages, QStringList());
}

void TestStartup::centring_data() {
  QTest::addColumn<QSize>("screen");
  QTest::newRow("large screen") << QSize(1920, 1080);
  QTest::newRow("odd sizes") << QSize(1025, 769);
  QTest::newRow("smaller than the window") << QSize(300, 200);
}

void TestStartup::centring() {
  QFETCH(QSize, screen);
  Machine m;
  m.volume(QStringLiteral("player"), 621);
  m.platform.setScreenSize(screen);
  SettingsWindow window(m.platform);
  const QSize size = window.size();
  QVERIFY(runStartup(window));
  const QSize outer = size + (window.frameGeometry().size() - window.size());
  if (screen.width() >= outer.width() && screen.height() >= outer.height())
    QCOMPARE(window.size(), size);  // moved, not resized
  else                              // made as large as the screen lets it be, and scrolled (tst_layout)
    QVERIFY(QRect(QPoint(0, 0), screen).contains(window.frameGeometry()));
  const QSize now = window.frameGeometry().size();
  QCOMPARE(window.pos(), QPoint((screen.width() - now.width()) / 2, (screen.height() - now.height()) / 2));
}

void TestStartup::writeToPlayerCommand() {
  Machine m;
  const QString player = m.volume(QStringLiteral("player"), 621);
  writeBytes(m.path(QStringLiteral("program/settings.dat")), cleanSettingsFile(5));
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  // "Lire sauvegarde", then "Ecrire ovaro": the backup's bytes go to the player,
  // and the next read is the player's file again.
  QTest::mouseClick(window.readBackupButton, Qt::LeftButton);
  QCOMPARE(window.nextReadPath(), m.path(QStringLiteral("program/settings.dat")));
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(readBytes(player + QStringLiteral("settings.dat")), cleanSettingsFile(5));
  QCOMPARE(window.statusLine->text(), text::kWrittenToPlayer);
  QCOMPARE(window.nextReadPath(), player + QStringLiteral("settings.dat"));
  QCOMPARE(m.platform.messages, QStringList());
}

void TestStartup::writeCommandsReportFailure() {
  Machine m;
  const QString player = m.volume(QStringLiteral("player"), 621);
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  QVERIFY(!window.readBackupButton->isEnabled());
  // The player's file has become a folder (say, after unplugging and a new
  // medium): the write fails, is told, and no success text is shown.
  QVERIFY(QFile::remove(player + QStringLiteral("settings.dat")));
  QVERIFY(QDir().mkpath(player + QStringLiteral("settings.dat")));
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(m.platform.messages.size(), 1);
  QVERIFY(m.platform.messages[0].startsWith(QStringLiteral("L'écriture sur l'ovaro a échoué")));
  QVERIFY(m.platform.messages[0].endsWith(text::kPlayerFileUnchanged));
  QCOMPARE(window.statusLine->text(), text::kFileLoaded);
  // The backup's folder cannot be made (a file stands in its way):
  // "Sauvegarde " fails the same way.
  writeBytes(m.path(QStringLiteral("blocked")), "x");
  m.platform.setProgramFolder(m.path(QStringLiteral("blocked/folder")));
  QTest::mouseClick(window.writeBackupButton, Qt::LeftButton);
  QCOMPARE(m.platform.messages.size(), 2);
  QVERIFY(m.platform.messages[1].startsWith(QStringLiteral("La sauvegarde a échoué")));
  QCOMPARE(window.statusLine->text(), text::kFileLoaded);
  QVERIFY(!window.readBackupButton->isEnabled());
  // And succeeds once the folder is there.
  m.platform.setProgramFolder(m.path(QStringLiteral("program")));
  QTest::mouseClick(window.writeBackupButton, Qt::LeftButton);
  QCOMPARE(window.statusLine->text(), text::kBackupWritten);
  QVERIFY(window.readBackupButton->isEnabled());
  QCOMPARE(readBytes(m.path(QStringLiteral("program/settings.dat"))), window.image().fileBytes());
}

void TestStartup::qtSpeaksFrench() {
  // The words Qt puts on the standard buttons of its dialogs.
  QVERIFY2(installQtFrench(*QCoreApplication::instance()), "qtbase_fr.qm (qt6-translations-l10n) is missing");
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Close"), QStringLiteral("Fermer"));
}

void TestStartup::writeAfterThePlayerIsGone() {
  // Unplugged: the player's root is gone. "Ecrire ovaro" writes nothing,
  // says why, and "Sauvegarde " still keeps the changes.
  Machine m;
  const QString player = m.volume(QStringLiteral("player"), 621);
  m.platform.setSerial(player, 0x1234ABCD);  // by which the player is known again
  SettingsWindow window(m.platform);
  QVERIFY(runStartup(window));
  test::WindowAccess::image(window)[3] ^= 0xFF;
  QVERIFY(QDir(player).removeRecursively());
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(m.platform.messages,
           QStringList{QStringLiteral("L'ovaro n'est plus branché sur ") + QDir::toNativeSeparators(player) +
                       QStringLiteral(" : rien n'a été écrit. Rebranchez-le : le programme le retrouvera, et vos "
                                      "réglages sont toujours là.")});
  // The window now waits for it, and still says the change is not written.
  QCOMPARE(window.statusLine->text(), text::playerAway(true));
  QVERIFY(!window.writePlayerButton->isEnabled());
  QVERIFY(!QFileInfo::exists(player));
  QTest::mouseClick(window.writeBackupButton, Qt::LeftButton);
  QCOMPARE(window.statusLine->text(), text::kBackupWritten);
  QCOMPARE(readBytes(m.path(QStringLiteral("program/settings.dat"))), window.image().fileBytes());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
