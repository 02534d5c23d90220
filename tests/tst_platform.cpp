// The real platform on this machine's file systems.
#include "messages.h"
#include "platform/errno_text.h"
#include "platform/system_platform.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace ovaro;
using ovaro::test::writeBytes;

class TestPlatform : public QObject {
  Q_OBJECT

 private slots:
  void settingsFilesIgnoreCase_data();
  void settingsFilesIgnoreCase();
  void settingsFilesOfAMissingFolder();
  void lengthOfTheEntryItself();
  void readOnlyIsTheWritePermission();
  void volumesFollowTheMountTable();
  void volumeIdentityTellsMountsApart();
  void readStopsAtTheLimit();
  void failedReadsSayWhyInFrench_data();
  void failedReadsSayWhyInFrench();
  void errnoTexts_data();
  void errnoTexts();
  void noErrnoInEnglish();
  void programFilesBesideABuild();
  void programFilesOfAnInstalledProgram();
  void stationDirectoryOfTheUser();
};

void TestPlatform::settingsFilesIgnoreCase_data() {
  QTest::addColumn<QStringList>("entries");  // a trailing "/" makes a folder
  QTest::addColumn<QStringList>("found");
  QTest::newRow("lower case") << QStringList{"settings.dat", "music.mp3"} << QStringList{"settings.dat"};
  QTest::newRow("FAT upper case") << QStringList{"SETTINGS.DAT"} << QStringList{"SETTINGS.DAT"};
  QTest::newRow("mixed case") << QStringList{"Settings.Dat"} << QStringList{"Settings.Dat"};
  QTest::newRow("a folder of that name") << QStringList{"settings.dat/"} << QStringList{};
  QTest::newRow("other names") << QStringList{"settings.dat.bak", "xsettings.dat"} << QStringList{};
  QTest::newRow("two spellings") << QStringList{"settings.dat", "SETTINGS.DAT"}
                                 << QStringList{"SETTINGS.DAT", "settings.dat"};
}

void TestPlatform::settingsFilesIgnoreCase() {
  QFETCH(QStringList, entries);
  QFETCH(QStringList, found);
  QTemporaryDir dir;
  for (const QString& e : entries) {
    if (e.endsWith('/'))
      QVERIFY(QDir(dir.path()).mkpath(e));
    else
      writeBytes(dir.filePath(e), "x");
  }
  SystemPlatform platform;
  QStringList names;
  for (const QString& path : platform.settingsFiles(dir.path())) {
    QCOMPARE(QFileInfo(path).absolutePath(), dir.path());
    names << QFileInfo(path).fileName();
  }
  names.sort();
  found.sort();
  QCOMPARE(names, found);
}

void TestPlatform::settingsFilesOfAMissingFolder() {
  SystemPlatform platform;
  QVERIFY(platform.settingsFiles("/nonexistent/folder/").isEmpty());
}

void TestPlatform::lengthOfTheEntryItself() {
  QTemporaryDir dir;
  writeBytes(dir.filePath("target"), QByteArray(621, 'x'));
  QVERIFY(QFile::link(dir.filePath("target"), dir.filePath("settings.dat")));
  SystemPlatform platform;
  QCOMPARE(platform.fileLength(dir.filePath("target")), 621);
  QVERIFY(platform.fileLength(dir.filePath("settings.dat")) != 621);  // the link, not its target
  QCOMPARE(platform.fileLength(dir.filePath("missing")), -1);
}

void TestPlatform::readOnlyIsTheWritePermission() {
  QTemporaryDir dir;
  const QString path = dir.filePath("settings.dat");
  writeBytes(path, "x");
  ::chmod(QFile::encodeName(path).constData(), 0664);
  SystemPlatform platform;
  auto mode = [&] {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
  };
  QVERIFY(platform.setAttributes(path, kHidden | kSystem | kReadOnly));
  QCOMPARE(mode(), mode_t(0444));
  QVERIFY(platform.setAttributes(path, kHidden | kSystem));
  QCOMPARE(mode(), mode_t(0644));
  QVERIFY(!platform.setAttributes(dir.filePath("missing"), kReadOnly));
}

void TestPlatform::volumesFollowTheMountTable() {
  // Every volume listed is a mount point of /proc/self/mounts, in its order.
  QFile mounts("/proc/self/mounts");
  if (!mounts.open(QIODevice::ReadOnly)) QSKIP("no /proc/self/mounts on this system");
  QStringList table;
  for (const QByteArray& line : mounts.readAll().split('\n')) {
    const QList<QByteArray> f = line.split(' ');
    if (f.size() > 1) {
      QString point = QString::fromLocal8Bit(f[1]).replace("\\040", " ");
      table << withTrailingSlash(point);
    }
  }
  SystemPlatform platform;
  const QList<Volume> volumes = platform.volumes();
  QVERIFY(!volumes.isEmpty());
  qsizetype last = -1;
  for (const Volume& v : volumes) {
    QCOMPARE(v.currentFolder, v.root);
    QVERIFY(v.root.endsWith('/'));
    const qsizetype at = table.indexOf(v.root, last + 1);
    QVERIFY2(at > last, qPrintable(v.root));
    last = at;
  }
}

void TestPlatform::volumeIdentityTellsMountsApart() {
  SystemPlatform platform;
  QTemporaryDir dir;
  const QString here = platform.volumeIdentity(dir.path());
  QVERIFY(!here.isEmpty());
  // Any folder of the same volume has the same identity; another mount another.
  QVERIFY(QDir().mkpath(dir.filePath("sub")));
  QCOMPARE(platform.volumeIdentity(dir.filePath("sub/")), here);
  if (QFileInfo::exists("/proc/self")) QVERIFY(platform.volumeIdentity("/proc/") != here);
  // Nothing to tell by: no folder there, or a file.
  QCOMPARE(platform.volumeIdentity(dir.filePath("missing/")), QString());
  writeBytes(dir.filePath("file"), "x");
  QCOMPARE(platform.volumeIdentity(dir.filePath("file")), QString());
}

void TestPlatform::readStopsAtTheLimit() {
  // A huge sparse file is not read whole.
  QTemporaryDir dir;
  const QString path = dir.filePath("settings.dat");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QVERIFY(file.resize(qint64(1) << 30));
  file.close();
  SystemPlatform platform;
  QByteArray bytes;
  QVERIFY(platform.readFile(path, 801, bytes));
  QCOMPARE(bytes.size(), 801);
}

void TestPlatform::failedReadsSayWhyInFrench_data() {
  QTest::addColumn<QString>("path");  // under the test's folder
  QTest::addColumn<QString>("reason");
  QTest::newRow("missing") << "absent.dat" << text::kNoSuchFile;
  QTest::newRow("a name longer than the file system takes") << QString(300, u'n') + ".dat" << text::kNameTooLong;
  QTest::newRow("a path longer than the system takes")
      << QStringList(20, QString(250, u'd')).join(u'/') + "/settings.dat" << text::kNameTooLong;
  QTest::newRow("through links that lead round in a circle") << "round/settings.dat" << text::kSymbolicLinks;
  QTest::newRow("through a file") << "file.dat/settings.dat" << text::kNotAFolderOnPath;
}

void TestPlatform::failedReadsSayWhyInFrench() {
  QFETCH(QString, path);
  QFETCH(QString, reason);
  QTemporaryDir dir;
  QVERIFY(QFile::link(dir.filePath("round"), dir.filePath("circle")));
  QVERIFY(QFile::link(dir.filePath("circle"), dir.filePath("round")));
  writeBytes(dir.filePath("file.dat"), "x");
  SystemPlatform platform;
  QByteArray bytes("before");
  const FileResult read = platform.readFile(dir.filePath(path), 801, bytes);
  QVERIFY(!read);
  QCOMPARE(read.reason, reason);
  QCOMPARE(bytes, QByteArray("before"));
}

void TestPlatform::errnoTexts_data() {
  QTest::addColumn<int>("err");
  QTest::addColumn<QString>("reason");
  QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << text::kNameTooLong;
  QTest::newRow("ELOOP") << ELOOP << text::kSymbolicLinks;
  QTest::newRow("EMFILE") << EMFILE << text::kTooManyOpenFiles;
  QTest::newRow("ENFILE") << ENFILE << text::kTooManyOpenFiles;
  QTest::newRow("ENOMEM") << ENOMEM << text::kOutOfMemory;
  QTest::newRow("EFBIG") << EFBIG << text::kFileTooBig;
  QTest::newRow("EOVERFLOW") << EOVERFLOW << text::kFileTooBig;
  QTest::newRow("ETXTBSY") << ETXTBSY << text::kBusy;
  QTest::newRow("EBUSY") << EBUSY << text::kBusy;
  QTest::newRow("EXDEV") << EXDEV << text::kOtherVolume;
  QTest::newRow("EEXIST") << EEXIST << text::kAlreadyExists;
  QTest::newRow("EINVAL") << EINVAL << text::kInvalidOperation;
  QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP << text::kNotSupported;
  QTest::newRow("ENOMEDIUM: the card taken out") << ENOMEDIUM << text::kDeviceGone;
  QTest::newRow("EUCLEAN: a damaged file system") << EUCLEAN << text::kDamaged;
  QTest::newRow("ESTALE: a network volume") << ESTALE << text::kNetworkVolumeGone;
  QTest::newRow("ENOKEY: an encrypted folder") << ENOKEY << text::kEncryptionKeyMissing;
  QTest::newRow("EPIPE") << EPIPE << text::kReaderGone;
  QTest::newRow("EBADF") << EBADF << text::kNotOpen;
  QTest::newRow("EDQUOT") << EDQUOT << text::kMediumFull;
  // No file operation meets it: its number and name.
  QTest::newRow("ENOMSG") << ENOMSG << text::systemError(long(ENOMSG), QStringLiteral("ENOMSG"));
}

void TestPlatform::errnoTexts() {
  QFETCH(int, err);
  QFETCH(QString, reason);
  QCOMPARE(errnoText(err), reason);
}

void TestPlatform::noErrnoInEnglish() {
  // Every code the C library knows: a text of the program's, never the
  // system's own words (English here, as in most build and test machines).
  for (int err = 1; err < 134; ++err) {
    const QString said = errnoText(err);
    const QString system = QString::fromLocal8Bit(std::strerror(err));
    QVERIFY2(!said.isEmpty() && !said.contains(system), qPrintable(QString::number(err) + ": " + said));
  }
}

void TestPlatform::programFilesBesideABuild() {
  QTemporaryDir dir;
  writeBytes(dir.filePath("build/station_fm2.csv"), "Paris1;Paris;87.8;France Inter\r\n");
  SystemPlatform platform(dir.filePath("build"));
  QCOMPARE(platform.stationFolder(), dir.filePath("build/"));
  QCOMPARE(platform.backupFolder(), dir.filePath("build/"));
}

void TestPlatform::programFilesOfAnInstalledProgram() {
  // bin/ without a station directory, share/ovaro-parametrage/ with it.
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setApplicationName("ovaro-parametrage");
  QTemporaryDir dir;
  QVERIFY(QDir().mkpath(dir.filePath("usr/bin")));
  writeBytes(dir.filePath("usr/share/ovaro-parametrage/station_fm2.csv"), "Paris1;Paris;87.8;France Inter\r\n");
  SystemPlatform platform(dir.filePath("usr/bin"));
  QCOMPARE(platform.stationFolder(), dir.filePath("usr/share/ovaro-parametrage/"));
  const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QVERIFY(userData.endsWith("/ovaro-parametrage"));
  QCOMPARE(platform.backupFolder(), userData + "/");
  // The user's data folder is made when the backup needs it.
  QDir(userData).removeRecursively();
  QVERIFY(platform.makeFolder(platform.backupFolder()));
  QVERIFY(
      platform.replaceFile(platform.backupFolder() + "settings.dat", QByteArray(621, 'x')));
  QVERIFY(QDir(userData).removeRecursively());
}

void TestPlatform::stationDirectoryOfTheUser() {
  // The user's data folder as the desktop gives it (XDG_DATA_HOME), not
  // Qt's test folder.
  QStandardPaths::setTestModeEnabled(false);
  QCoreApplication::setApplicationName("ovaro-parametrage");
  QTemporaryDir dir;
  const QByteArray dataHomeBefore = qgetenv("XDG_DATA_HOME");
  const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("home/.local/share")));
  const auto restore = qScopeGuard([&] {
    if (hadDataHome)
      qputenv("XDG_DATA_HOME", dataHomeBefore);
    else
      qunsetenv("XDG_DATA_HOME");
  });
  const QString userFolder = dir.filePath("home/.local/share/ovaro-parametrage/");
  QCOMPARE(withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)), userFolder);
  QVERIFY(QDir().mkpath(dir.filePath("usr/bin")));
  writeBytes(dir.filePath("usr/share/ovaro-parametrage/station_fm2.csv"), "Paris1;Paris;87.8;France Inter\r\n");
  SystemPlatform installed(dir.filePath("usr/bin"));

  // Installed, without a directory of the user's: the installed one.
  QCOMPARE(installed.stationFolder(), dir.filePath("usr/share/ovaro-parametrage/"));
  // A user data folder without the file changes nothing.
  QVERIFY(QDir().mkpath(userFolder));
  QCOMPARE(installed.stationFolder(), dir.filePath("usr/share/ovaro-parametrage/"));
  // The user's own directory comes first, and the program reads it.
  writeBytes(userFolder + "station_fm2.csv", "Bourg-en-Bresse1;Ain;88.0;Radio Ain\r\n");
  QCOMPARE(installed.stationFolder(), userFolder);
  const std::unique_ptr<QIODevice> device = installed.openForReading(installed.stationFolder() + "station_fm2.csv");
  QVERIFY(device);
  QCOMPARE(device->readAll(), QByteArray("Bourg-en-Bresse1;Ain;88.0;Radio Ain\r\n"));
  // The backup still goes to the same user folder.
  QCOMPARE(installed.backupFolder(), userFolder);

  // Run from its build folder, the directory beside the program still wins.
  writeBytes(dir.filePath("build/station_fm2.csv"), "Lyon1;Rhône;88.4;Radio Une\r\n");
  SystemPlatform built(dir.filePath("build"));
  QCOMPARE(built.stationFolder(), dir.filePath("build/"));
  QCOMPARE(built.backupFolder(), dir.filePath("build/"));
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
