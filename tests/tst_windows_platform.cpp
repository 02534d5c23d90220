// The Windows platform file on drive letters. The test drives come from the
// fixture that runs before this test (tests/windows/test-drives under Wine):
//   W: a folder that holds the player's files,
//   X: an empty folder,
//   Y: a drive whose folder does not exist (not ready).
#include "image/settings_image.h"
#include "image/storage.h"
#include "messages.h"
#include "platform/system_platform.h"
#include "platform/windows_error_text.h"
#include "player/player.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

// After windows.h, which it needs.
#include <dbt.h>

using namespace ovaro;
using namespace ovaro::test;

namespace {

bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

DWORD attributesOf(const QString& path) {
  return GetFileAttributesW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()));
}

bool setAttributesTo(const QString& path, DWORD attributes) {
  const QString native = QDir::toNativeSeparators(path);
  const auto* name = reinterpret_cast<const wchar_t*>(native.utf16());
  // Read-only last, as the program does: under Wine a user can no longer
  // change hidden and system once the Unix file's write bits are off.
  if ((attributes & FILE_ATTRIBUTE_READONLY) && attributes != FILE_ATTRIBUTE_READONLY &&
      !SetFileAttributesW(name, attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)))
    return false;
  return SetFileAttributesW(name, attributes);
}

// 0 when the file at path opens for writing now, as another program would
// open it; else why not (ERROR_ACCESS_DENIED for a read-only file).
DWORD writerRefused(const QString& path) {
  const HANDLE h =
      CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(h);
  return 0;
}

// Whether a read-only file refuses a writer here, tried on a file of its
// own beside path. It does on Windows, and under Wine for a user, whose file
// has lost its write bits; Wine run by root opens it all the same.
bool readOnlyStopsWriters(const QString& beside) {
  const QString probe = beside + QStringLiteral(".probe");
  writeBytes(probe, QByteArray("p"));
  const bool stops = setAttributesTo(probe, FILE_ATTRIBUTE_READONLY) && writerRefused(probe) == ERROR_ACCESS_DENIED;
  setAttributesTo(probe, FILE_ATTRIBUTE_NORMAL);
  QFile::remove(probe);
  if (!stops) qInfo("a read-only file opens for writing here (Wine run by root): its refusal is not checked");
  return stops;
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
  void attributesSetExactlyThroughTheHandle();
  void writesNeverTruncateNorCreateThePlayersFile();
  void writeGoesToTheFileOpenedNotToThePath();
  void readsFromOffsetZero_data();
  void readsFromOffsetZero();
  void identityOfTheFileItself();
  void longPathsOpenAndWrite();
  void volumesChangingAreTold();
  void backupReplacesAReadOnlyOne_data();
  void backupReplacesAReadOnlyOne();
  void errorsToldInFrench_data();
  void errorsToldInFrench();
  void win32CodesInFrench_data();
  void win32CodesInFrench();
  void programFolderForTheBackup();
  void installedProgramKeepsItsBackupInTheUsersFolder();
  void newFileNeverOverAnEntry();
  void historyInTheUsersFolderWherever();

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
  QVERIFY2(list.contains(QStringLiteral("W:/")) && list.contains(QStringLiteral("X:/")),
           qPrintable(list.join(QLatin1Char(' '))));
  QVERIFY2(!list.contains(QStringLiteral("Y:/")),
           qPrintable(QStringLiteral("a drive without its folder is not ready: ") + list.join(QLatin1Char(' '))));
  QStringList sorted = list;
  sorted.sort();
  QCOMPARE(list, sorted);
  for (const QString& root : list)
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]:/$")).match(root).hasMatch(), qPrintable(root));
}

void TestWindowsPlatform::currentFolderOfADrive() {
  needDrives();
  QVERIFY(QDir().mkpath(QStringLiteral("X:/Musique")));
  SystemPlatform platform;
  auto currentOf = [&](const QString& root) {
    for (const Volume& v : platform.volumes())
      if (v.root == root) return v.currentFolder;
    return QStringLiteral("(no such drive)");
  };
  // Nobody changed into a folder of X: yet: its root.
  QCOMPARE(currentOf(QStringLiteral("X:/")), QStringLiteral("X:/"));
  // Windows keeps the current folder of each drive other than the current
  // one in the variable "=X:", which cmd.exe and the C runtime set.
  QVERIFY(SetEnvironmentVariableW(L"=X:", L"X:\\Musique"));
  QCOMPARE(currentOf(QStringLiteral("X:/")), QStringLiteral("X:/Musique/"));
  QCOMPARE(currentOf(QStringLiteral("W:/")), QStringLiteral("W:/"));
}

void TestWindowsPlatform::settingsFilesIgnoreCaseAndAttributes() {
  needDrives();
  writeBytes(QStringLiteral("W:/SETTINGS.DAT"), QByteArray(621, 'p'));
  QVERIFY(setAttributesTo(QStringLiteral("W:/SETTINGS.DAT"),
                          FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
  QVERIFY(QDir().mkpath(QStringLiteral("X:/settings.dat")));  // a folder of that name does not count
  SystemPlatform platform;
  QCOMPARE(platform.settingsFiles(QStringLiteral("W:/")), QStringList{QStringLiteral("W:/SETTINGS.DAT")});
  QCOMPARE(platform.settingsFiles(QStringLiteral("X:/")), QStringList{});
  QCOMPARE(platform.fileLength(QStringLiteral("w:/settings.dat")), 621);
}

void TestWindowsPlatform::writeToThePlayerSetsTheAttributesAgain() {
  needDrives();
  const QString path = QStringLiteral("W:/settings.dat");
  const QByteArray old = cleanSettingsFile(1);
  writeBytes(path, old);
  QVERIFY(setAttributesTo(
      path, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  SystemPlatform platform;
  Player player(platform);
  player.record({QStringLiteral("W:/"), QStringLiteral("settings.dat"), {}, {}}, {});
  QByteArray bytes;
  QCOMPARE(player.read(bytes).kind, PlayerRead::Kind::kRead);
  const QByteArray wanted = cleanSettingsFile(2);
  const WriteOutcome outcome = player.write(wanted);
  QVERIFY2(outcome.kind == WriteOutcome::Kind::kWritten, qPrintable(outcome.reason));
  QCOMPARE(readBytes(path), wanted);
  const DWORD after = attributesOf(path);
  QCOMPARE(after & kKept, kKept);
  // Anything else is cleared (Wine shows every file on a Linux file system as archived).
  const DWORD others = after & ~kKept & ~(underWine() ? DWORD(FILE_ATTRIBUTE_ARCHIVE) : DWORD(0));
  QCOMPARE(others, DWORD(0));
  // Protected again: no other program opens it for writing.
  if (readOnlyStopsWriters(path)) QCOMPARE(writerRefused(path), DWORD(ERROR_ACCESS_DENIED));
}

void TestWindowsPlatform::attributesSetExactlyThroughTheHandle() {
  needDrives();
  const QString path = QStringLiteral("W:/settings.dat");
  writeBytes(path, QByteArray(621, 'a'));
  QVERIFY(setAttributesTo(path, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  SystemPlatform platform;
  FileResult failure;
  const std::unique_ptr<ovaro::HeldFile> file = platform.openFile(path, failure);
  QVERIFY2(file, qPrintable(failure.reason));  // a read-only file opens
  const bool stops = readOnlyStopsWriters(path);
  if (stops) QCOMPARE(writerRefused(path), DWORD(ERROR_ACCESS_DENIED));
  const DWORD archive = underWine() ? DWORD(FILE_ATTRIBUTE_ARCHIVE) : DWORD(0);
  // Lifted through the handle: the file opens for writing (under Wine, run
  // by a user, the Unix file has its write bits back).
  QVERIFY(file->setAttributes(kHidden | kSystem));
  QCOMPARE(attributesOf(path) & ~archive, DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  QCOMPARE(writerRefused(path), DWORD(0));
  QVERIFY(file->write(QByteArray(621, 'w')));
  QVERIFY(file->setAttributes(kReadOnly));
  QCOMPARE(attributesOf(path) & ~archive, DWORD(FILE_ATTRIBUTE_READONLY));
  if (stops) QCOMPARE(writerRefused(path), DWORD(ERROR_ACCESS_DENIED));
  // All three, as the player keeps them, from a plain file.
  QVERIFY(file->setAttributes(0));
  QVERIFY(file->setAttributes(kHidden | kSystem | kReadOnly));
  QCOMPARE(attributesOf(path) & ~archive, kKept);
  // None at all: a plain file.
  QVERIFY(file->setAttributes(0));
  const DWORD plain = attributesOf(path);
  QVERIFY2((plain & kKept) == 0, qPrintable(QString::number(plain, 16)));
  QCOMPARE(writerRefused(path), DWORD(0));
  QCOMPARE(readBytes(path), QByteArray(621, 'w'));
}

void TestWindowsPlatform::writesNeverTruncateNorCreateThePlayersFile() {
  needDrives();
  SystemPlatform platform;
  // The player's file is never created: a player that is gone stays gone.
  FileResult missing;
  QVERIFY(!platform.openFile(QStringLiteral("W:/settings.dat"), missing));
  QVERIFY(!missing);
  QCOMPARE(missing.reason, QStringLiteral("le fichier n'existe pas"));
  QVERIFY(!QFileInfo::exists(QStringLiteral("W:/settings.dat")));
  // A longer file keeps its tail and its length; a missing backup is made (by replaceFile).
  writeBytes(QStringLiteral("W:/long.dat"), QByteArray(700, 't'));
  FileResult failure;
  {
    const std::unique_ptr<ovaro::HeldFile> file = platform.openFile(QStringLiteral("W:/long.dat"), failure);
    QVERIFY2(file, qPrintable(failure.reason));
    QVERIFY(file->write(QByteArray(621, 'n')));
    // The same handle writes again, and reads what landed.
    QVERIFY(file->write(QByteArray(621, 'm')));
    QByteArray landed;
    QVERIFY(file->read(801, landed));
    QCOMPARE(landed, QByteArray(621, 'm') + QByteArray(79, 't'));
  }
  QCOMPARE(readBytes(QStringLiteral("W:/long.dat")), QByteArray(621, 'm') + QByteArray(79, 't'));
  QVERIFY(platform.replaceFile(QStringLiteral("W:/backup.dat"), QByteArray(621, 'b')));
  QCOMPARE(readBytes(QStringLiteral("W:/backup.dat")), QByteArray(621, 'b'));
  // Hidden and system do not stop a write in place (they stop CREATE_ALWAYS).
  QVERIFY(setAttributesTo(QStringLiteral("W:/long.dat"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  {
    const std::unique_ptr<ovaro::HeldFile> file = platform.openFile(QStringLiteral("W:/long.dat"), failure);
    QVERIFY2(file, qPrintable(failure.reason));
    QVERIFY(file->write(QByteArray(621, 'h')));
  }
  QCOMPARE(readBytes(QStringLiteral("W:/long.dat")).left(621), QByteArray(621, 'h'));
  QByteArray bytes;
  QVERIFY(platform.readFile(QStringLiteral("W:/long.dat"), 801, bytes));
  QCOMPARE(bytes.size(), 700);
}

void TestWindowsPlatform::writeGoesToTheFileOpenedNotToThePath() {
  // Another file put at the path after the open (a folder swapped, a disk
  // given the letter) receives nothing: the write reopens the file itself.
  needDrives();
  writeBytes(QStringLiteral("W:/settings.dat"), QByteArray(621, 'p'));
  SystemPlatform platform;
  FileResult failure;
  const std::unique_ptr<ovaro::HeldFile> file = platform.openFile(QStringLiteral("W:/settings.dat"), failure);
  QVERIFY2(file, qPrintable(failure.reason));
  QVERIFY(MoveFileW(L"W:\\settings.dat", L"W:\\moved.dat"));
  writeBytes(QStringLiteral("W:/settings.dat"), QByteArray(621, 'o'));
  const FileResult written = file->write(QByteArray(621, 'w'));
  QByteArray landed;
  QVERIFY(file->read(621, landed));
  if (underWine()) {
    // Wine opens the file again by the name it was opened with: the check
    // finds another file there, and nothing is written anywhere. The reads
    // still come from the file opened.
    QVERIFY(!written);
    QCOMPARE(written.reason, text::kPlayerUnplugged);
    QCOMPARE(landed, QByteArray(621, 'p'));
    QCOMPARE(readBytes(QStringLiteral("W:/moved.dat")), QByteArray(621, 'p'));
  } else {
    QVERIFY2(written, qPrintable(written.reason));
    QCOMPARE(landed, QByteArray(621, 'w'));
    QCOMPARE(readBytes(QStringLiteral("W:/moved.dat")), QByteArray(621, 'w'));
  }
  QCOMPARE(readBytes(QStringLiteral("W:/settings.dat")), QByteArray(621, 'o'));
}

void TestWindowsPlatform::readsFromOffsetZero_data() {
  // Reads past the cache go by whole pages: a file shorter, as long as or
  // longer than one, and a read asked for less than the file holds.
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("maxBytes");
  QTest::newRow("empty") << 0 << 801;
  QTest::newRow("the player's file") << 621 << 622;
  QTest::newRow("longer than asked") << 5000 << 801;
  QTest::newRow("one page") << 4096 << 4096;
  QTest::newRow("a page and more") << 4100 << 8192;
}

void TestWindowsPlatform::readsFromOffsetZero() {
  needDrives();
  QFETCH(int, size);
  QFETCH(int, maxBytes);
  QByteArray content(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) content[i] = char(i * 7 + i / 251);
  writeBytes(QStringLiteral("W:/read.dat"), content);
  SystemPlatform platform;
  FileResult failure;
  const std::unique_ptr<ovaro::HeldFile> file = platform.openFile(QStringLiteral("W:/read.dat"), failure);
  QVERIFY2(file, qPrintable(failure.reason));
  for (int round = 0; round < 2; ++round) {  // each read starts at 0 again
    QByteArray bytes("before");
    QVERIFY(file->read(maxBytes, bytes));
    QCOMPARE(bytes, content.left(maxBytes));
  }
}

void TestWindowsPlatform::identityOfTheFileItself() {
  needDrives();
  writeBytes(QStringLiteral("W:/settings.dat"), QByteArray(621, 's'));
  writeBytes(QStringLiteral("W:/other.dat"), QByteArray(621, 'o'));
  writeBytes(QStringLiteral("X:/settings.dat"), QByteArray(621, 'x'));
  SystemPlatform platform;
  auto identity = [&](const QString& path) {
    FileResult failure;
    const std::unique_ptr<ovaro::HeldFile> file = platform.openFile(path, failure);
    if (!file) qFatal("cannot open %s: %s", qPrintable(path), qPrintable(failure.reason));
    return file->identity();
  };
  const FileIdentity first = identity(QStringLiteral("W:/settings.dat"));
  // The same file opened twice, by another spelling of its path too.
  QVERIFY(sameFile(first, identity(QStringLiteral("W:/settings.dat"))));
  QVERIFY(sameFile(first, identity(QStringLiteral("w:\\SETTINGS.DAT"))));
  // Another file of the same volume: the same serial, another index.
  const FileIdentity other = identity(QStringLiteral("W:/other.dat"));
  QVERIFY(!sameFile(first, other));
  QCOMPARE(other.volume.serial, first.volume.serial);
  // W: is a drive's root, the volume's; W:/sub/ is not.
  QVERIFY(first.atVolumeRoot);
  QVERIFY(QDir().mkpath(QStringLiteral("W:/sub")));
  writeBytes(QStringLiteral("W:/sub/settings.dat"), QByteArray(621, 'u'));
  QVERIFY(!identity(QStringLiteral("W:/sub/settings.dat")).atVolumeRoot);
  QVERIFY(other.file != first.file);
  // Another volume: another serial (Wine gives each drive of a folder one of its own).
  const FileIdentity elsewhere = identity(QStringLiteral("X:/settings.dat"));
  QVERIFY(!sameFile(first, elsewhere));
  QVERIFY(elsewhere.volume.serial != first.volume.serial);
  QVERIFY(!first.mountedOver);
}

void TestWindowsPlatform::longPathsOpenAndWrite() {
  // 300 characters and more, below the limit of 260 of the usual form.
  needDrives();
  QString folder = QStringLiteral("W:");
  while (folder.size() < 290) folder += QStringLiteral("/dossier-") + QString::number(folder.size());
  QVERIFY(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/settings.dat");
  QVERIFY2(path.size() >= 300, qPrintable(QString::number(path.size())));
  writeBytes(path, QByteArray(621, 'l'));
  SystemPlatform platform;
  QCOMPARE(platform.fileLength(path), 621);
  QByteArray bytes;
  QVERIFY(platform.readFile(path, 801, bytes));
  QCOMPARE(bytes, QByteArray(621, 'l'));
  QCOMPARE(platform.settingsFiles(folder), QStringList{path});
  FileResult failure;
  {
    const std::unique_ptr<ovaro::HeldFile> file = platform.openFile(path, failure);
    QVERIFY2(file, qPrintable(failure.reason));
    QVERIFY(file->identity().file != 0);
    QVERIFY(file->setAttributes(kHidden | kSystem));
    QVERIFY(file->write(QByteArray(621, 'w')));
    QVERIFY(file->setAttributes(kHidden | kSystem | kReadOnly));
  }
  QCOMPARE(readBytes(path), QByteArray(621, 'w'));
  QVERIFY(platform.replaceFile(folder + QStringLiteral("/backup.dat"), QByteArray(621, 'b')));
  QVERIFY(platform.openForReading(path) != nullptr);
  // The whole write to the player, through the start-up's record of it.
  Player player(platform);
  player.record({folder + QStringLiteral("/"), QStringLiteral("settings.dat"), {}, {}}, {});
  const WriteOutcome outcome = player.write(cleanSettingsFile(3));
  QVERIFY2(outcome.kind == WriteOutcome::Kind::kWritten, qPrintable(outcome.reason));
  QCOMPARE(readBytes(path), cleanSettingsFile(3));
  setAttributesTo(path, FILE_ATTRIBUTE_NORMAL);
}

void TestWindowsPlatform::volumesChangingAreTold() {
  // The system's word that a volume came (WM_DEVICECHANGE, as the program's
  // window gets it), several in a burst: told once, soon after.
  SystemPlatform platform;
  int told = 0;
  platform.watchVolumes([&] { ++told; });
  // The message is sent, never posted (it carries a pointer): Qt hands it to
  // the application's filters from the window's procedure, as here.
  auto deviceChange = [](WPARAM what, const void* about) {
    MSG msg{};
    msg.message = WM_DEVICECHANGE;
    msg.wParam = what;
    msg.lParam = reinterpret_cast<LPARAM>(about);
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent("windows_generic_MSG", &msg, &result);
  };
  DEV_BROADCAST_VOLUME volume{};
  volume.dbcv_size = sizeof volume;
  volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
  volume.dbcv_unitmask = 1 << ('Q' - 'A');
  for (WPARAM what : {WPARAM(DBT_DEVICEARRIVAL), WPARAM(DBT_DEVICEREMOVECOMPLETE), WPARAM(DBT_DEVICEARRIVAL)})
    deviceChange(what, &volume);
  QCOMPARE(told, 0);  // not from within the window's procedure
  QTRY_COMPARE_WITH_TIMEOUT(told, 1, 1500);
  QTest::qWait(400);
  QCOMPARE(told, 1);
  // Other device news (a port, a mouse, a query before removal) is not a volume come or gone.
  DEV_BROADCAST_HDR port{};
  port.dbch_size = sizeof port;
  port.dbch_devicetype = DBT_DEVTYP_PORT;
  deviceChange(DBT_DEVICEARRIVAL, &port);
  deviceChange(DBT_DEVICEQUERYREMOVE, &volume);
  deviceChange(DBT_DEVNODES_CHANGED, nullptr);
  QTest::qWait(600);
  QCOMPARE(told, 1);

  // Without a word from the system (Wine sends none for its drives): a drive
  // letter given is seen within a few seconds, and so is its taking back.
  needDrives();
  if (!DefineDosDeviceW(0, L"Q:", L"X:\\")) QSKIP("no drive letter of our own here");
  const bool listed = GetLogicalDrives() & (1 << ('Q' - 'A'));
  if (!listed) {
    DefineDosDeviceW(DDD_REMOVE_DEFINITION, L"Q:", nullptr);
    QSKIP(
        "a drive letter given by DefineDosDevice is not in the drive list here (Wine lists its mount "
        "manager's drives only: tests/windows/end-to-end moves those)");
  }
  QTRY_COMPARE_WITH_TIMEOUT(told, 2, 5000);
  QVERIFY(DefineDosDeviceW(DDD_REMOVE_DEFINITION, L"Q:", nullptr));
  QTRY_COMPARE_WITH_TIMEOUT(told, 3, 5000);
}

void TestWindowsPlatform::backupReplacesAReadOnlyOne_data() {
  QTest::addColumn<DWORD>("attributes");  // of the old backup
  QTest::newRow("read-only") << DWORD(FILE_ATTRIBUTE_READONLY);
  QTest::newRow("hidden, system, read-only: a copy of the player's file")
      << DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  QTest::newRow("none") << DWORD(FILE_ATTRIBUTE_NORMAL);
}

// The new backup is renamed over the old one whatever the old one's
// attributes, and is not read-only itself.
void TestWindowsPlatform::backupReplacesAReadOnlyOne() {
  QFETCH(DWORD, attributes);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.dat"));
  writeBytes(path, QByteArray(700, 'o'));
  QVERIFY(setAttributesTo(path, attributes));
  SystemPlatform platform;
  SettingsImage image;
  image.load(QByteArray(621, 'n'));
  const FileResult written = Storage(platform, image).writeImage(path);
  QVERIFY2(written, qPrintable(written.reason));
  QCOMPARE(readBytes(path), QByteArray(621, 'n') + QByteArray(79, 'o'));
  QCOMPARE(attributesOf(path) & kKept, DWORD(0));
  QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("settings.dat")});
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
  QVERIFY(QDir().mkpath(QStringLiteral("W:/dossier")));
  writeBytes(QStringLiteral("W:/held.dat"), QByteArray(621, 'x'));
  // Another program holds the file and shares it with nobody.
  HANDLE held = CreateFileW(L"W:\\held.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  QVERIFY(held != INVALID_HANDLE_VALUE);
  SystemPlatform platform;
  QByteArray bytes("before");
  const FileResult read = platform.readFile(path, 801, bytes);
  FileResult written;
  const bool openedForWrite = platform.openFile(path, written) != nullptr;
  const bool opened = platform.openForReading(path) != nullptr;
  CloseHandle(held);
  QVERIFY(!read);
  QCOMPARE(read.reason, reason);
  QCOMPARE(bytes, QByteArray("before"));
  QVERIFY(!openedForWrite);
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
    QVERIFY2(!said.endsWith(QLatin1Char('\n')) && !said.endsWith(QLatin1Char('.')), qPrintable(said));
  } else {
    QCOMPARE(said, text);
  }
}

void TestWindowsPlatform::programFolderForTheBackup() {
  // Beside the program's build (its folder holds the station directory), with
  // "/" between folder and name once, also in a drive's root.
  QTemporaryDir dir;
  writeBytes(dir.filePath(QStringLiteral("build/station_fm2.csv")), "Paris1;Paris;87.8;France Inter\r\n");
  SystemPlatform platform(dir.filePath(QStringLiteral("build")));
  QCOMPARE(platform.backupFolder(), dir.filePath(QStringLiteral("build/")));
  QCOMPARE(platform.stationFolder(), dir.filePath(QStringLiteral("build/")));
  SettingsImage image;
  QCOMPARE(Storage(platform, image).backupPath(), dir.filePath(QStringLiteral("build/settings.dat")));
  if (QFileInfo(QStringLiteral("W:/")).isDir()) {
    writeBytes(QStringLiteral("W:/station_fm2.csv"), "Paris1;Paris;87.8;France Inter\r\n");
    SystemPlatform inRoot(QStringLiteral("W:/"));
    QCOMPARE(Storage(inRoot, image).backupPath(), QStringLiteral("W:/settings.dat"));
  }
}

void TestWindowsPlatform::installedProgramKeepsItsBackupInTheUsersFolder() {
  // The package's layout: bin\ with the program, share\ovaro-parametrage\ with
  // the station directory; the backup in the user's application data.
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setApplicationName(QStringLiteral("ovaro-parametrage"));
  QTemporaryDir dir;
  QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
  writeBytes(dir.filePath(QStringLiteral("share/ovaro-parametrage/station_fm2.csv")),
             "Paris1;Paris;87.8;France Inter\r\n");
  SystemPlatform platform(dir.filePath(QStringLiteral("bin")));
  QCOMPARE(platform.stationFolder(), dir.filePath(QStringLiteral("share/ovaro-parametrage/")));
  const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QVERIFY2(userData.endsWith(QStringLiteral("/ovaro-parametrage")), qPrintable(userData));
  QCOMPARE(platform.backupFolder(), userData + QStringLiteral("/"));
  QDir(userData).removeRecursively();
  QVERIFY(platform.makeFolder(platform.backupFolder()));
  QVERIFY(platform.replaceFile(platform.backupFolder() + QStringLiteral("settings.dat"), QByteArray(621, 'x')));
  QCOMPARE(platform.fileLength(platform.backupFolder() + QStringLiteral("settings.dat")), 621);
  QVERIFY(QDir(userData).removeRecursively());
}

void TestWindowsPlatform::newFileNeverOverAnEntry() {
  // Made whole, then moved to its name only where no entry has it (the
  // entries of the history); nothing else is left in the folder.
  QTemporaryDir dir;
  SystemPlatform platform;
  const QString path = dir.filePath(QStringLiteral("entry.dat"));
  QVERIFY(platform.createFile(path, QByteArray(621, 'a')));
  QCOMPARE(readBytes(path), QByteArray(621, 'a'));
  QCOMPARE(platform.createFile(path, QByteArray(621, 'b')).reason, text::kAlreadyExists);
  QCOMPARE(readBytes(path), QByteArray(621, 'a'));
  QCOMPARE(platform.fileNames(dir.path()), QStringList{QStringLiteral("entry.dat")});
  QVERIFY(platform.removeFile(path));
  QCOMPARE(platform.fileNames(dir.path()), QStringList());
  QCOMPARE(platform.removeFile(path).reason, text::kNoSuchFile);
}

void TestWindowsPlatform::historyInTheUsersFolderWherever() {
  // %APPDATA%\ovaro-parametrage\history\, for a program beside its station
  // directory (as unpacked from the zip, or built) and for one installed.
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setApplicationName(QStringLiteral("ovaro-parametrage"));
  const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QVERIFY2(userData.endsWith(QStringLiteral("/ovaro-parametrage")), qPrintable(userData));
  QTemporaryDir dir;
  writeBytes(dir.filePath(QStringLiteral("build/station_fm2.csv")), "Paris1;Paris;87.8;France Inter\r\n");
  QCOMPARE(SystemPlatform(dir.filePath(QStringLiteral("build"))).historyFolder(),
           userData + QStringLiteral("/history/"));
  QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
  QCOMPARE(SystemPlatform(dir.filePath(QStringLiteral("bin"))).historyFolder(),
           userData + QStringLiteral("/history/"));
}

QTEST_MAIN(TestWindowsPlatform)
#include "tst_windows_platform.moc"
