// The Windows platform file on drive letters. The test drives come from the
// fixture that runs before this test (tests/windows/test-drives under Wine):
//   W: a folder that holds the player's files,
//   X: an empty folder,
//   Y: a drive whose folder does not exist (not ready).
#include "image/settings_image.h"
#include "image/storage.h"
#include "messages.h"
#include "platform/system_platform.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

using namespace ovaro;
using namespace ovaro::test;

namespace {

bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

DWORD attributesOf(const QString& path) {
  return GetFileAttributesW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()));
}

bool setAttributesTo(const QString& path, DWORD attributes) {
  return SetFileAttributesW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), attributes);
}

// The hidden, system and read-only bits and the archive bit: Wine always
// reports archive for a file on a Linux file system, Windows keeps it as set.
constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

QStringList roots(const QList<Volume>& volumes) {
  QStringList list;
  for (const Volume& v : volumes) list << v.root;
  return list;
}

}  // namespace

class TestWindowsPlatform : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void drivesInLetterOrderWithoutTheNotReady();
  void currentFolderOfADrive();
  void settingsFilesIgnoreCaseAndAttributes();
  void writeToThePlayerSetsTheAttributesAgain();
  void writesNeverTruncateNorCreateThePlayersFile();
  void errorsToldInFrench_data();
  void errorsToldInFrench();
  void win32CodesInFrench_data();
  void win32CodesInFrench();
  void programFolderForTheBackup();
  void installedProgramKeepsItsBackupInTheUsersFolder();

 private:
  static void needDrives();
  const QString w_ = QStringLiteral("W:/");
};

void TestWindowsPlatform::needDrives() {
  if (!QFileInfo(QStringLiteral("W:/")).isDir() || !QFileInfo(QStringLiteral("X:/")).isDir())
    QSKIP("no test drives W: and X: (the fixture tests/windows/test-drives makes them under Wine)");
}

// Each test starts on empty test drives.
void TestWindowsPlatform::init() {
  for (const QString& root : {QStringLiteral("W:/"), QStringLiteral("X:/")}) {
    QDir dir(root);
    if (!dir.exists()) continue;
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
      setAttributesTo(entry.filePath(), FILE_ATTRIBUTE_NORMAL);
      if (entry.isDir())
        QDir(entry.filePath()).removeRecursively();
      else
        QFile::remove(entry.filePath());
    }
  }
}

void TestWindowsPlatform::cleanup() {
  SetEnvironmentVariableW(L"=X:", nullptr);
  init();
}

void TestWindowsPlatform::drivesInLetterOrderWithoutTheNotReady() {
  needDrives();
  SystemPlatform platform;
  const QStringList list = roots(platform.volumes());
  QVERIFY2(list.contains("W:/") && list.contains("X:/"), qPrintable(list.join(' ')));
  QVERIFY2(!list.contains("Y:/"), qPrintable("a drive without its folder is not ready: " + list.join(' ')));
  QStringList sorted = list;
  sorted.sort();
  QCOMPARE(list, sorted);
  for (const QString& root : list) QVERIFY2(QRegularExpression("^[A-Z]:/$").match(root).hasMatch(), qPrintable(root));
}

void TestWindowsPlatform::currentFolderOfADrive() {
  needDrives();
  QVERIFY(QDir().mkpath("X:/Musique"));
  SystemPlatform platform;
  auto currentOf = [&](const QString& root) {
    for (const Volume& v : platform.volumes())
      if (v.root == root) return v.currentFolder;
    return QStringLiteral("(no such drive)");
  };
  // Nobody changed into a folder of X: yet: its root.
  QCOMPARE(currentOf("X:/"), QStringLiteral("X:/"));
  // Windows keeps the current folder of each drive other than the current
  // one in the variable "=X:", which cmd.exe and the C runtime set.
  QVERIFY(SetEnvironmentVariableW(L"=X:", L"X:\\Musique"));
  QCOMPARE(currentOf("X:/"), QStringLiteral("X:/Musique/"));
  QCOMPARE(currentOf("W:/"), QStringLiteral("W:/"));
}

void TestWindowsPlatform::settingsFilesIgnoreCaseAndAttributes() {
  needDrives();
  writeBytes("W:/SETTINGS.DAT", QByteArray(621, 'p'));
  QVERIFY(
      setAttributesTo("W:/SETTINGS.DAT", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
  QVERIFY(QDir().mkpath("X:/settings.dat"));  // a folder of that name does not count
  SystemPlatform platform;
  QCOMPARE(platform.settingsFiles("W:/"), QStringList{"W:/SETTINGS.DAT"});
  QCOMPARE(platform.settingsFiles("X:/"), QStringList{});
  QCOMPARE(platform.fileLength("w:/settings.dat"), 621);
}

void TestWindowsPlatform::writeToThePlayerSetsTheAttributesAgain() {
  needDrives();
  const QString path = "W:/settings.dat";
  const QByteArray old = cleanSettingsFile(1);
  writeBytes(path, old);
  QVERIFY(setAttributesTo(
      path, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  SystemPlatform platform;
  SettingsImage image;
  Storage storage(platform, image);
  storage.playerFilePath = path;
  storage.recordPlayerVolume(QStringLiteral("W:/"));
  QVERIFY(storage.readImage(path));
  const QByteArray wanted = cleanSettingsFile(2);
  QVERIFY(image.load(wanted));
  const PlayerWrite outcome = storage.writeToPlayer();
  QVERIFY2(outcome.ok, qPrintable(outcome.reason));
  QCOMPARE(readBytes(path), wanted);
  const DWORD after = attributesOf(path);
  QCOMPARE(after & kKept, kKept);
  // Anything else is cleared (Wine shows every file on a Linux file system as archived).
  const DWORD others = after & ~kKept & ~(underWine() ? DWORD(FILE_ATTRIBUTE_ARCHIVE) : DWORD(0));
  QCOMPARE(others, DWORD(0));
  QCOMPARE(storage.nextReadPath, path);
}

void TestWindowsPlatform::writesNeverTruncateNorCreateThePlayersFile() {
  needDrives();
  SystemPlatform platform;
  // The player's file is never created: a player that is gone stays gone.
  const FileResult missing = platform.writeFile("W:/settings.dat", QByteArray(621, 'n'));
  QVERIFY(!missing);
  QCOMPARE(missing.reason, QStringLiteral("le fichier n'existe pas"));
  QVERIFY(!QFileInfo::exists("W:/settings.dat"));
  // A longer file keeps its tail and its length; a missing backup is made (by replaceFile).
  writeBytes("W:/long.dat", QByteArray(700, 't'));
  QVERIFY(platform.writeFile("W:/long.dat", QByteArray(621, 'n')));
  QCOMPARE(readBytes("W:/long.dat"), QByteArray(621, 'n') + QByteArray(79, 't'));
  QVERIFY(platform.replaceFile("W:/backup.dat", QByteArray(621, 'b')));
  QCOMPARE(readBytes("W:/backup.dat"), QByteArray(621, 'b'));
  // Hidden and system do not stop a write in place (they stop CREATE_ALWAYS).
  QVERIFY(setAttributesTo("W:/long.dat", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  QVERIFY(platform.writeFile("W:/long.dat", QByteArray(621, 'h')));
  QCOMPARE(readBytes("W:/long.dat").left(621), QByteArray(621, 'h'));
  QByteArray bytes;
  QVERIFY(platform.readFile("W:/long.dat", 801, bytes));
  QCOMPARE(bytes.size(), 700);
}

void TestWindowsPlatform::errorsToldInFrench_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("reason");
  QTest::newRow("missing file") << "W:/absent.dat"
                                << "le fichier n'existe pas";
  QTest::newRow("missing folder") << "W:/absent/settings.dat"
                                  << "le fichier n'existe pas";
  QTest::newRow("folder") << "W:/dossier"
                          << "ce n'est pas un fichier ordinaire";
  QTest::newRow("held by another program") << "W:/held.dat"
                                           << "le fichier est ouvert dans un autre programme";
}

void TestWindowsPlatform::errorsToldInFrench() {
  needDrives();
  QFETCH(QString, path);
  QFETCH(QString, reason);
  QVERIFY(QDir().mkpath("W:/dossier"));
  writeBytes("W:/held.dat", QByteArray(621, 'x'));
  // Another program holds the file and shares it with nobody.
  HANDLE held = CreateFileW(L"W:\\held.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  QVERIFY(held != INVALID_HANDLE_VALUE);
  SystemPlatform platform;
  QByteArray bytes("before");
  const FileResult read = platform.readFile(path, 801, bytes);
  const FileResult written = platform.writeFile(path, QByteArray(621, 'w'));
  const bool opened = platform.openForReading(path) != nullptr;
  CloseHandle(held);
  QVERIFY(!read);
  QCOMPARE(read.reason, reason);
  QCOMPARE(bytes, QByteArray("before"));
  QVERIFY(!written);
  QCOMPARE(written.reason, reason);
  QVERIFY(!opened);
}

void TestWindowsPlatform::win32CodesInFrench_data() {
  QTest::addColumn<unsigned>("code");
  QTest::addColumn<QString>("text");
  QTest::newRow("access denied") << unsigned(ERROR_ACCESS_DENIED) << "accès refusé";
  QTest::newRow("write protect") << unsigned(ERROR_WRITE_PROTECT) << "le support est en lecture seule";
  QTest::newRow("disk full") << unsigned(ERROR_DISK_FULL) << "le support est plein";
  QTest::newRow("handle disk full") << unsigned(ERROR_HANDLE_DISK_FULL) << "le support est plein";
  QTest::newRow("not ready") << unsigned(ERROR_NOT_READY) << "l'appareil n'est plus accessible";
  QTest::newRow("device not connected") << unsigned(ERROR_DEVICE_NOT_CONNECTED) << "l'appareil n'est plus accessible";
  QTest::newRow("CRC") << unsigned(ERROR_CRC) << "erreur d'entrée-sortie (l'appareil a-t-il été débranché ?)";
  // The rarer ones a file operation meets, in the same words as on Linux.
  QTest::newRow("name too long") << unsigned(ERROR_FILENAME_EXCED_RANGE) << text::kNameTooLong;
  QTest::newRow("invalid name") << unsigned(ERROR_INVALID_NAME) << text::kInvalidName;
  QTest::newRow("too many links") << unsigned(ERROR_CANT_RESOLVE_FILENAME) << text::kSymbolicLinks;
  QTest::newRow("too many open files") << unsigned(ERROR_TOO_MANY_OPEN_FILES) << text::kTooManyOpenFiles;
  QTest::newRow("out of memory") << unsigned(ERROR_NOT_ENOUGH_MEMORY) << text::kOutOfMemory;
  QTest::newRow("quota") << 1295u << text::kMediumFull;
  QTest::newRow("device removed") << unsigned(ERROR_DEVICE_REMOVED) << text::kDeviceGone;
  QTest::newRow("volume changed under the file") << unsigned(ERROR_FILE_INVALID) << text::kDeviceGone;
  QTest::newRow("unrecognised volume") << unsigned(ERROR_UNRECOGNIZED_VOLUME) << text::kWrongMediumType;
  QTest::newRow("invalid function") << unsigned(ERROR_INVALID_FUNCTION) << text::kNotSupported;
  QTest::newRow("not supported") << unsigned(ERROR_NOT_SUPPORTED) << text::kNotSupported;
  QTest::newRow("invalid parameter") << unsigned(ERROR_INVALID_PARAMETER) << text::kInvalidOperation;
  QTest::newRow("already exists") << unsigned(ERROR_ALREADY_EXISTS) << text::kAlreadyExists;
  QTest::newRow("not same device") << unsigned(ERROR_NOT_SAME_DEVICE) << text::kOtherVolume;
  QTest::newRow("delete pending") << unsigned(ERROR_DELETE_PENDING) << text::kBeingDeleted;
  QTest::newRow("file corrupt") << unsigned(ERROR_FILE_CORRUPT) << text::kDamaged;
  QTest::newRow("network name deleted") << unsigned(ERROR_NETNAME_DELETED) << text::kNetworkVolumeGone;
  QTest::newRow("virus") << 225u << text::kBlockedByAntivirus;
  QTest::newRow("user-mapped file") << unsigned(ERROR_USER_MAPPED_FILE) << text::kHeldByAnotherProgram;
  // No text of ours: the system's words, never an empty reason.
  QTest::newRow("other") << unsigned(ERROR_BAD_ENVIRONMENT) << QString();
}

void TestWindowsPlatform::win32CodesInFrench() {
  QFETCH(unsigned, code);
  QFETCH(QString, text);
  const QString said = windowsErrorText(code);
  if (text.isEmpty()) {
    QVERIFY(!said.trimmed().isEmpty());
    QVERIFY2(!said.endsWith('\n') && !said.endsWith('.'), qPrintable(said));
  } else {
    QCOMPARE(said, text);
  }
}

void TestWindowsPlatform::programFolderForTheBackup() {
  // Beside the program's build (its folder holds the station directory), with
  // "/" between folder and name once, also in a drive's root.
  QTemporaryDir dir;
  writeBytes(dir.filePath("build/station_fm2.csv"), "Paris1;Paris;87.8;France Inter\r\n");
  SystemPlatform platform(dir.filePath("build"));
  QCOMPARE(platform.backupFolder(), dir.filePath("build/"));
  QCOMPARE(platform.stationFolder(), dir.filePath("build/"));
  SettingsImage image;
  QCOMPARE(Storage(platform, image).backupPath(), dir.filePath("build/settings.dat"));
  if (QFileInfo(QStringLiteral("W:/")).isDir()) {
    writeBytes("W:/station_fm2.csv", "Paris1;Paris;87.8;France Inter\r\n");
    SystemPlatform inRoot(QStringLiteral("W:/"));
    QCOMPARE(Storage(inRoot, image).backupPath(), QStringLiteral("W:/settings.dat"));
  }
}

void TestWindowsPlatform::installedProgramKeepsItsBackupInTheUsersFolder() {
  // The package's layout: bin\ with the program, share\ovaro-parametrage\ with
  // the station directory; the backup in the user's application data.
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setApplicationName("ovaro-parametrage");
  QTemporaryDir dir;
  QVERIFY(QDir().mkpath(dir.filePath("bin")));
  writeBytes(dir.filePath("share/ovaro-parametrage/station_fm2.csv"), "Paris1;Paris;87.8;France Inter\r\n");
  SystemPlatform platform(dir.filePath("bin"));
  QCOMPARE(platform.stationFolder(), dir.filePath("share/ovaro-parametrage/"));
  const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QVERIFY2(userData.endsWith("/ovaro-parametrage"), qPrintable(userData));
  QCOMPARE(platform.backupFolder(), userData + "/");
  QDir(userData).removeRecursively();
  QVERIFY(platform.makeFolder(platform.backupFolder()));
  QVERIFY(
      platform.replaceFile(platform.backupFolder() + "settings.dat", QByteArray(621, 'x')));
  QCOMPARE(platform.fileLength(platform.backupFolder() + "settings.dat"), 621);
  QVERIFY(QDir(userData).removeRecursively());
}

QTEST_MAIN(TestWindowsPlatform)
#include "tst_windows_platform.moc"
