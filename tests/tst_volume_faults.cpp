// Faults of real volumes: a read-only medium, a full volume, a player
// unmounted or pulled out after start-up, a program folder that cannot be
// written, and a settings.dat that is no plain file. Each case says what the
// user sees (the exact texts) and what the files hold afterwards, read back
// from the medium itself (with mtools, once a FAT image is unmounted).
//
// The volumes are FAT images mounted through FUSE (fusefat) and tmpfs or
// read-only bind mounts; the program finds them among the machine's real
// mounts. Needs root, /dev/fuse, dosfstools, mtools and fusefat; skipped, with
// the reason, where they are missing.
#include "editor/settings_window.h"
#include "messages.h"
#include "startup/startup.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"
#include "support/volumes.h"
#include "support/window_access.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace ovaro;
using namespace ovaro::test;

namespace {

// The volumes of this test stay inside it: no other program sees them, and
// they do not see a volume another program mounts meanwhile.
const bool kPrivateMounts = enterPrivateMounts();

const QString kNotFound = text::kPlayerNotFound;
const QString kNotRecognised = text::kPlayerNotRecognised;
const QString kFailedRead = text::kReadFailed;

// What "Ecrire ovaro" says when it fails, and what it adds about the file.
using text::backupFailed;
using text::playerWriteFailed;
const QString kOldBytesLeft = text::kPlayerFileUnchanged;
const QString kUnknownLeft = text::kPlayerFileUnknown;

// Every entry of a folder, hidden ones included, as "name size modification-time".
QStringList snapshot(const QString& folder, const QString& leaveOut = {}) {
  QStringList entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!leaveOut.isEmpty() && (path == leaveOut || path.startsWith(leaveOut + QStringLiteral("/")))) continue;
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    entries << QStringLiteral("%1 %2 %3.%4").arg(path).arg(st.st_size).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
  }
  entries.sort();
  return entries;
}

// Fills a volume up with one file, to the last byte it takes.
void fill(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder + QStringLiteral("/FILLER.BIN"));
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) qFatal("cannot fill %s", qPrintable(folder));
  const QByteArray block(4096, '\xEE');
  while (::write(fd, block.constData(), size_t(block.size())) > 0) {
  }
  // The last block may have gone in part; the rest, byte by byte.
  while (::write(fd, block.constData(), 1) == 1) {
  }
  ::close(fd);
}

// Bytes read by this process so far (the kernel's count of read calls).
qint64 bytesReadSoFar() {
  const QByteArray io = readBytes(QStringLiteral("/proc/self/io"));
  for (const QByteArray& line : io.split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

// Another volume of the machine whose root holds a settings.dat, or empty.
QString otherPlayer(const QString& ours) {
  FakePlatform real;
  for (const Volume& volume : real.volumes())
    if (QDir::cleanPath(volume.root) != QDir::cleanPath(ours) && !real.settingsFiles(volume.root).isEmpty())
      return volume.root;
  return {};
}

}  // namespace

class TestVolumeFaults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void readOnlyMedium();
  void fullVolume_data();
  void fullVolume();
  void backupToAFullFolder_data();
  void backupToAFullFolder();
  void pulledOutBeforeStartup();
  void unmountedBeforeTheWrite();
  void pulledOut_data();
  void pulledOut();
  void programFolderReadOnly();
  void strangeSettingsFile_data();
  void strangeSettingsFile();

 private:
  // A FAT image holding settings.dat, mounted at scratch/name.
  Mount* mountPlayer(const QString& name, const QByteArray& settings, bool writable, QString* image = nullptr);
  Mount* mountTmpfs(const QString& name, qint64 bytes);
  QString folder(const QString& name);
  // Start-up on the machine's real mounts; the program's folder is scratch/program.
  bool start(FakePlatform& platform, SettingsWindow& window);
  // The same, and the player found must be this one (among the real mounts,
  // ours is the last).
  bool startOn(const Mount* player, FakePlatform& platform, SettingsWindow& window);

  std::unique_ptr<ScratchFolder> scratch_;
  std::vector<std::unique_ptr<Mount>> mounts_;  // unmounted in reverse order
};

void TestVolumeFaults::initTestCase() {
  const QString why = whyNoMounts({QStringLiteral("mkfs.fat"), QStringLiteral("mcopy"), QStringLiteral("mattrib"),
                                   QStringLiteral("fusefat"), QStringLiteral("fusermount")});
  if (!why.isEmpty()) QSKIP(qPrintable(QStringLiteral("no real volumes here: ") + why));
  if (!kPrivateMounts) qInfo("no mount namespace of its own: the test's volumes are seen machine-wide");
}

void TestVolumeFaults::init() {
  scratch_ = std::make_unique<ScratchFolder>();
  QVERIFY(scratch_->isValid());
}

void TestVolumeFaults::cleanup() {
  while (!mounts_.empty()) mounts_.pop_back();
  scratch_.reset();
}

QString TestVolumeFaults::folder(const QString& name) {
  const QString path = scratch_->filePath(name);
  QDir().mkpath(path);
  return path;
}

Mount* TestVolumeFaults::mountPlayer(const QString& name, const QByteArray& settings, bool writable, QString* image) {
  const QString file = scratch_->filePath(name + QStringLiteral(".img"));
  if (const QString why = makePlayerImage(file, settings); !why.isEmpty()) {
    qWarning("%s", qPrintable(why));
    return nullptr;
  }
  QString why;
  std::unique_ptr<Mount> mount = Mount::fat(file, folder(name), writable, &why);
  if (!mount) {
    qWarning("%s", qPrintable(why));
    return nullptr;
  }
  if (image) *image = file;
  mounts_.push_back(std::move(mount));
  return mounts_.back().get();
}

Mount* TestVolumeFaults::mountTmpfs(const QString& name, qint64 bytes) {
  QString why;
  std::unique_ptr<Mount> mount = Mount::tmpfs(folder(name), bytes, &why);
  if (!mount) {
    qWarning("%s", qPrintable(why));
    return nullptr;
  }
  mounts_.push_back(std::move(mount));
  return mounts_.back().get();
}

bool TestVolumeFaults::start(FakePlatform& platform, SettingsWindow& window) {
  platform.setProgramFolder(folder(QStringLiteral("program")));
  const Deadline deadline(60, QStringLiteral("start-up"));
  return runStartup(window);
}

bool TestVolumeFaults::startOn(const Mount* player, FakePlatform& platform, SettingsWindow& window) {
  if (!start(platform, window)) return false;
  const QString found = window.playerRootLabel->path();
  if (found == player->point() + QStringLiteral("/")) return true;
  qWarning("start-up found the player at %s, not at %s", qPrintable(found), qPrintable(player->point()));
  return false;
}

void TestVolumeFaults::readOnlyMedium() {
  // fusefat mounts read-only with "-o ro" (with neither that nor rw+ it refuses to mount).
  const QByteArray original = cleanSettingsFile(21);
  QString image;
  Mount* player = mountPlayer(QStringLiteral("PLAYER"), original, false, &image);
  QVERIFY(player);
  FakePlatform platform;
  SettingsWindow window(platform);
  QVERIFY(startOn(player, platform, window));
  QCOMPARE(platform.messages, QStringList());
  QVERIFY(window.writePlayerButton->isEnabled());

  QTest::mouseClick(window.parametersPageButton, Qt::LeftButton);
  choose(window.parameters.repeatModeGroup->button(window.parameters.repeatModeGroup->selected() == 3 ? 4 : 3));
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  const QString path = player->point() + QStringLiteral("/SETTINGS.DAT");
  QCOMPARE(platform.messages, QStringList{playerWriteFailed(path, text::kReadOnlyMedium) + kOldBytesLeft});
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);  // nothing was saved, and the line still says so
  // The window goes on: the changes can still be kept in the backup.
  QTest::mouseClick(window.writeBackupButton, Qt::LeftButton);
  QCOMPARE(window.statusLine->text(), text::kBackupWritten);
  QCOMPARE(readBytes(scratch_->filePath(QStringLiteral("program/settings.dat"))), window.image().fileBytes());

  QVERIFY(player->unmount());
  QCOMPARE(imageFile(image, QStringLiteral("settings.dat")), original);
}

void TestVolumeFaults::fullVolume_data() {
  QTest::addColumn<QString>("medium");
  QTest::addColumn<bool>("hole");  // the player's 621 bytes are a hole of a sparse file
  // Overwriting the bytes of a file in place takes no new room: on a full
  // FAT volume and on a full tmpfs the write lands.
  QTest::newRow("FAT, full") << "fat" << false;
  QTest::newRow("tmpfs, full") << "tmpfs" << false;
  // A file whose bytes are a hole needs a new page for them: the write fails.
  QTest::newRow("tmpfs, full, file with a hole") << "tmpfs" << true;
}

void TestVolumeFaults::fullVolume() {
  QFETCH(QString, medium);
  QFETCH(bool, hole);
  // A hole reads as zeros, which load cleanly (a frequency of 0 is shown, not judged).
  const QByteArray original = hole ? QByteArray(kFileSize, '\0') : cleanSettingsFile(22);
  QString image;
  Mount* player = nullptr;
  QString path;
  if (medium == QStringLiteral("fat")) {
    player = mountPlayer(QStringLiteral("PLAYER"), original, true, &image);
    QVERIFY(player);
    path = player->point() + QStringLiteral("/SETTINGS.DAT");
  } else {
    player = mountTmpfs(QStringLiteral("PLAYER"), 64 * 1024);
    QVERIFY(player);
    path = player->point() + QStringLiteral("/settings.dat");
    if (hole) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(kFileSize));
    } else {
      writeBytes(path, original);
    }
  }
  fill(player->point());
  QCOMPARE(QStorageInfo(player->point()).bytesAvailable(), 0);

  FakePlatform platform;
  SettingsWindow window(platform);
  QVERIFY(startOn(player, platform, window));
  QCOMPARE(platform.messages, QStringList());
  QTest::mouseClick(window.generalPageButton, Qt::LeftButton);
  choose(window.general.abRecGroup->button(window.general.abRecGroup->selected() == 2 ? 3 : 2));
  const QByteArray edited = window.image().fileBytes();
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);

  if (hole) {
    QCOMPARE(platform.messages, QStringList{playerWriteFailed(path, text::kMediumFull) + kOldBytesLeft});
    QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
  } else {
    QCOMPARE(platform.messages, QStringList());
    QCOMPARE(window.statusLine->text(), text::kWrittenToPlayer);
  }
  const QByteArray expected = hole ? original : edited;
  if (medium == QStringLiteral("fat")) {
    QVERIFY(player->unmount());
    QCOMPARE(imageFile(image, QStringLiteral("settings.dat")), expected);
    const QString fsck = findTool(QStringLiteral("fsck.fat"));
    if (!fsck.isEmpty()) {
      const Run check = run(fsck, {QStringLiteral("-n"), image});
      QVERIFY2(check.exitCode == 0, check.output.constData());
    }
  } else {
    QCOMPARE(readBytes(path), expected);
  }
}

void TestVolumeFaults::backupToAFullFolder_data() {
  QTest::addColumn<QString>("medium");
  QTest::addColumn<bool>("backupThere");
  QTest::addColumn<QString>("reason");
  // The new backup is a new file (it replaces the old one whole, never in
  // place), and a new file needs room; fusefat answers a write that finds
  // none with EPERM.
  QTest::newRow("tmpfs, no backup yet") << "tmpfs" << false << "le support est plein";
  QTest::newRow("FAT, no backup yet") << "fat" << false << "accès refusé";
  // An existing backup stays as it was.
  QTest::newRow("tmpfs, backup there") << "tmpfs" << true << "le support est plein";
  QTest::newRow("FAT, backup there") << "fat" << true << "accès refusé";
}

void TestVolumeFaults::backupToAFullFolder() {
  QFETCH(QString, medium);
  QFETCH(bool, backupThere);
  QFETCH(QString, reason);
  // The program runs from a full volume; the player is a plain folder here.
  // The old backup is longer than 621 bytes, as a backup may be.
  const QByteArray oldBackup = cleanSettingsFile(31) + patternBytes(79, 31);
  QString image;
  QString programFolder;
  if (medium == QStringLiteral("fat")) {
    const QString file = scratch_->filePath(QStringLiteral("PROGRAM.img"));
    QCOMPARE(run(findTool(QStringLiteral("mkfs.fat")), {QStringLiteral("-C"), QStringLiteral("-n"),
                                                        QStringLiteral("PROGRAM"), file, QStringLiteral("2048")})
                 .exitCode,
             0);
    if (backupThere) {
      writeBytes(file + QStringLiteral(".backup"), oldBackup);
      QCOMPARE(run(QStringLiteral("mcopy"),
                   {QStringLiteral("-i"), file, file + QStringLiteral(".backup"), QStringLiteral("::settings.dat")})
                   .exitCode,
               0);
    }
    QString why;
    std::unique_ptr<Mount> mount = Mount::fat(file, folder(QStringLiteral("PROGRAM")), true, &why);
    QVERIFY2(mount, qPrintable(why));
    programFolder = mount->point();
    mounts_.push_back(std::move(mount));
    image = file;
  } else {
    Mount* mount = mountTmpfs(QStringLiteral("PROGRAM"), 64 * 1024);
    QVERIFY(mount);
    programFolder = mount->point();
    if (backupThere) writeBytes(programFolder + QStringLiteral("/settings.dat"), oldBackup);
  }
  fill(programFolder);
  QCOMPARE(QStorageInfo(programFolder).bytesAvailable(), 0);

  const QString playerFile = folder(QStringLiteral("player")) + QStringLiteral("/settings.dat");
  writeBytes(playerFile, cleanSettingsFile(32));
  FakePlatform platform;
  platform.addVolume(scratch_->filePath(QStringLiteral("player")));
  platform.setProgramFolder(programFolder);
  SettingsWindow window(platform);
  QVERIFY(runStartup(window));
  QCOMPARE(window.readBackupButton->isEnabled(), backupThere);
  QTest::mouseClick(window.writeBackupButton, Qt::LeftButton);

  const bool upperCase = medium == QStringLiteral("fat") && backupThere;  // mcopy named it SETTINGS.DAT
  // The backup replaces the file that is there, in its own name.
  const QString backupName = upperCase ? QStringLiteral("SETTINGS.DAT") : QStringLiteral("settings.dat");
  QCOMPARE(platform.messages, QStringList{backupFailed(programFolder + QStringLiteral("/") + backupName, reason)});
  QCOMPARE(window.statusLine->text(), text::kFileLoaded);
  QCOMPARE(window.readBackupButton->isEnabled(), backupThere);
  // Neither a partial new backup nor a temporary file is left behind; the
  // old backup is whole.
  QStringList expected{QStringLiteral("FILLER.BIN")};
  if (backupThere) expected << (upperCase ? QStringLiteral("SETTINGS.DAT") : QStringLiteral("settings.dat"));
  expected.sort();
  const auto names = [&] {
    QStringList listed = QDir(programFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (medium == QStringLiteral("fat"))
      listed.removeOne(QStringLiteral("PROGRAM"));  // fusefat lists the volume label as a file
    return listed;
  };
  // The kernel tells FUSE of a close after the close has returned: a
  // temporary file removed right after it is closed may still be open for
  // libfuse, which then hides it (.fuse_hidden…) until the close reaches it
  // (a second name was listed once so, on a loaded machine). Hence a few
  // moments to settle.
  QTRY_COMPARE(names(), expected);
  if (backupThere) QCOMPARE(readBytes(programFolder + QStringLiteral("/") + expected.last()), oldBackup);
  SettingsWindow next(platform);
  QVERIFY(runStartup(next));
  QCOMPARE(next.readBackupButton->isEnabled(), backupThere);
  QCOMPARE(readBytes(playerFile), cleanSettingsFile(32));
  if (medium == QStringLiteral("fat")) {
    QVERIFY(mounts_.back()->unmount());
    // (No fsck here: fusefat itself records FILLER.BIN longer than its clusters.)
    QCOMPARE(imageFile(image, QStringLiteral("settings.dat")), backupThere ? oldBackup : QByteArray());
  }
}

void TestVolumeFaults::pulledOutBeforeStartup() {
  // A player pulled out while mounted, then the program started: the dead
  // volume is passed over, and there is no other player.
  Mount* player = mountPlayer(QStringLiteral("PLAYER"), cleanSettingsFile(26), true);
  QVERIFY(player);
  player->killDriver();
  if (const QString other = otherPlayer(player->point()); !other.isEmpty())
    QSKIP(qPrintable(QStringLiteral("another volume of this machine holds a settings.dat: ") + other));
  FakePlatform platform;
  SettingsWindow window(platform);
  QVERIFY(!start(platform, window));
  QCOMPARE(platform.messages, QStringList{kNotFound});
  QVERIFY(platform.quitRequested);
}

void TestVolumeFaults::unmountedBeforeTheWrite() {
  const QByteArray original = cleanSettingsFile(23);
  QString image;
  Mount* player = mountPlayer(QStringLiteral("PLAYER"), original, true, &image);
  QVERIFY(player);
  FakePlatform platform;
  SettingsWindow window(platform);
  QVERIFY(startOn(player, platform, window));
  QTest::mouseClick(window.srsPageButton, Qt::LeftButton);
  choose(window.srs.headphonesGroup->button(window.srs.headphonesGroup->selected() == 1 ? 2 : 1));
  const QString root = player->point() + QStringLiteral("/");
  // The FUSE FAT driver gives no volume serial: the player cannot be told again.
  const QStringList gone{text::playerGone(root, false)};
  // Whatever the window has heard of the mounts, a write goes to the
  // player's file alone.
  auto refused = [&] {
    const WriteOutcome write = test::WindowAccess::player(window).write(window.image().fileBytes());
    return write.kind == WriteOutcome::Kind::kNotThePlayer;
  };

  // Unmounted (the user ejected the player): its mount point is a folder of
  // the machine's own disk now, and a stale settings.dat lies in it.
  QVERIFY(player->unmount());
  const QByteArray stale = cleanSettingsFile(27);
  writeBytes(root + QStringLiteral("SETTINGS.DAT"), stale);
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(platform.messages, gone);
  QCOMPARE(window.statusLine->text(), text::playerAway(true));
  QVERIFY(!window.writePlayerButton->isEnabled());  // waiting for the player
  QCOMPARE(readBytes(root + QStringLiteral("SETTINGS.DAT")), stale);
  QVERIFY(QFile::remove(root + QStringLiteral("SETTINGS.DAT")));

  // Another disk mounted at the same place, with a settings.dat of its own.
  Mount* other = mountTmpfs(QStringLiteral("PLAYER"), 64 * 1024);
  QVERIFY(other);
  writeBytes(root + QStringLiteral("SETTINGS.DAT"), stale);
  platform.volumesChanged();
  QVERIFY(!window.writePlayerButton->isEnabled());
  QVERIFY(refused());
  QCOMPARE(readBytes(root + QStringLiteral("SETTINGS.DAT")), stale);
  QVERIFY(other->unmount());

  // The player again, at the same place: the FUSE FAT driver gives no
  // volume serial, so a new mount cannot be told from another disk, and the
  // window says so; "lire ovaro" (or a new start of the program) takes it.
  std::unique_ptr<Mount> again = Mount::fat(image, player->point(), true, nullptr);
  QVERIFY(again);
  platform.volumesChanged();
  QVERIFY(!window.writePlayerButton->isEnabled());
  QCOMPARE(window.statusLine->text(), text::cannotTellPlayer(root, true));
  QVERIFY(refused());
  QCOMPARE(platform.messages, gone);
  QVERIFY(again->unmount());
  QCOMPARE(imageFile(image, QStringLiteral("settings.dat")), original);
}

void TestVolumeFaults::pulledOut_data() {
  // The player's FUSE driver goes away with the volume still mounted: every
  // access to it fails from then on, as when a mounted player is pulled out.
  QTest::addColumn<bool>("duringTheWrite");  // else before "Ecrire ovaro", which "lire ovaro" follows
  QTest::newRow("before the write") << false;
  QTest::newRow("during the write, once the old bytes are read") << true;
}

void TestVolumeFaults::pulledOut() {
  QFETCH(bool, duringTheWrite);
  const QByteArray original = cleanSettingsFile(24);
  QString image;
  Mount* player = mountPlayer(QStringLiteral("PLAYER"), original, true, &image);
  QVERIFY(player);
  FakePlatform platform;
  SettingsWindow window(platform);
  QVERIFY(startOn(player, platform, window));
  test::WindowAccess::image(window).encodeFrequency(2, 99900);
  if (duringTheWrite)
    platform.writeOverride = [&](const QByteArray& bytes, const FakePlatform::RealWrite& write) {
      player->killDriver();
      return write(bytes);
    };
  else
    player->killDriver();
  {
    const Deadline deadline(30, QStringLiteral("\"Ecrire ovaro\" on a pulled-out player"));
    QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
    if (!duringTheWrite) QTest::mouseClick(window.reloadButton, Qt::LeftButton);  // "lire ovaro"
  }
  const QString root = player->point() + QStringLiteral("/");
  if (duringTheWrite) {
    // Nothing can be read back: the program says it cannot tell what the player holds.
    QCOMPARE(platform.messages,
             QStringList{playerWriteFailed(root + QStringLiteral("SETTINGS.DAT"), text::kDeviceGone) + kUnknownLeft});
    QVERIFY(window.statusLine->text() != text::kWrittenToPlayer);
  } else {
    // Every access fails, even to the file's name: the player is gone, and
    // "lire ovaro" says so rather than blame the file.
    QCOMPARE(platform.messages, (QStringList{text::playerGone(root, false), text::playerNotPlugged(root)}));
    QVERIFY(!window.writePlayerButton->isEnabled());  // waiting for the player
  }
  QVERIFY(player->unmount());
  QCOMPARE(imageFile(image, QStringLiteral("settings.dat")), original);
}

void TestVolumeFaults::programFolderReadOnly() {
  // The program's folder seen through a read-only bind mount (as root,
  // permission bits would not stop a write). One backup is there already.
  const QString writable = folder(QStringLiteral("program-rw"));
  const QByteArray oldBackup = cleanSettingsFile(41);
  writeBytes(writable + QStringLiteral("/settings.dat"), oldBackup);
  QString why;
  std::unique_ptr<Mount> bind = Mount::readOnlyBind(writable, folder(QStringLiteral("program")), &why);
  QVERIFY2(bind, qPrintable(why));
  const QString programFolder = bind->point();
  mounts_.push_back(std::move(bind));

  const QString playerFile = folder(QStringLiteral("player")) + QStringLiteral("/settings.dat");
  writeBytes(playerFile, cleanSettingsFile(42));
  FakePlatform platform;
  platform.addVolume(scratch_->filePath(QStringLiteral("player")));
  platform.setProgramFolder(programFolder);
  SettingsWindow window(platform);
  QVERIFY(runStartup(window));
  QVERIFY(window.readBackupButton->isEnabled());

  QTest::mouseClick(window.writeBackupButton, Qt::LeftButton);  // "Sauvegarde "
  QCOMPARE(platform.messages,
           QStringList{backupFailed(programFolder + QStringLiteral("/settings.dat"), text::kReadOnlyMedium)});
  QCOMPARE(window.statusLine->text(), text::kFileLoaded);
  QCOMPARE(readBytes(writable + QStringLiteral("/settings.dat")), oldBackup);
  // Reading the backup still works, and writing to the player too.
  QTest::mouseClick(window.readBackupButton, Qt::LeftButton);
  QCOMPARE(window.image().fileBytes(), oldBackup);
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(platform.messages.size(), 1);
  QCOMPARE(window.statusLine->text(), text::kWrittenToPlayer);
  QCOMPARE(readBytes(playerFile), oldBackup);
}

void TestVolumeFaults::strangeSettingsFile_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QStringList>("messages");  // "%1": the entry's own length
  QTest::addColumn<bool>("found");
  QTest::newRow("a folder") << "folder" << QStringList{kNotFound} << false;
  QTest::newRow("a FIFO") << QStringLiteral("fifo")
                          << QStringList{QStringLiteral("attention 0"), kNotRecognised, kFailedRead} << true;
  QTest::newRow("a device") << QStringLiteral("device")
                            << QStringList{QStringLiteral("attention 0"), kNotRecognised, kFailedRead} << true;
  QTest::newRow("a link to a file elsewhere")
      << QStringLiteral("link") << QStringList{QStringLiteral("attention %1"), kNotRecognised, kFailedRead} << true;
  // The link's own length is 621: only the read can tell.
  QTest::newRow("a link of 621 bytes") << "link621" << QStringList{kFailedRead} << true;
  QTest::newRow("a sparse file of 1 GiB")
      << QStringLiteral("sparse") << QStringList{QStringLiteral("attention 1073741824"), kNotRecognised, kFailedRead}
      << true;
}

void TestVolumeFaults::strangeSettingsFile() {
  QFETCH(QString, kind);
  QFETCH(QStringList, messages);
  QFETCH(bool, found);
  Mount* volume = mountTmpfs(QStringLiteral("PLAYER"), 1024 * 1024);
  QVERIFY(volume);
  if (const QString other = otherPlayer(volume->point()); !other.isEmpty())
    QSKIP(qPrintable(QStringLiteral("another volume of this machine holds a settings.dat: ") + other));
  const QString entry = volume->point() + QStringLiteral("/settings.dat");
  const QByteArray native = QFile::encodeName(entry);
  const QString elsewhere = folder(QStringLiteral("elsewhere")) + QStringLiteral("/settings.dat");
  writeBytes(elsewhere, cleanSettingsFile(51));
  qint64 ownLength = 0;
  if (kind == QStringLiteral("folder")) {
    QVERIFY(QDir().mkpath(entry));
  } else if (kind == QStringLiteral("fifo")) {
    QCOMPARE(::mkfifo(native.constData(), 0666), 0);
  } else if (kind == QStringLiteral("device")) {
    QCOMPARE(::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 5)), 0);  // as /dev/zero
  } else if (kind == QStringLiteral("link") || kind == QStringLiteral("link621")) {
    QString target = elsewhere;
    // Extra slashes name the same file.
    if (kind == QStringLiteral("link621")) {
      const QString dir = QFileInfo(elsewhere).path();
      target = dir + QString(kFileSize - dir.size() - 12, QLatin1Char('/')) + QStringLiteral("settings.dat");
      QCOMPARE(target.size(), kFileSize);
    }
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), native.constData()), 0);
    ownLength = target.size();
  } else if (kind == QStringLiteral("sparse")) {
    QFile file(entry);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 30));
  }
  for (QString& text : messages)
    if (text.contains(QStringLiteral("%1"))) text = text.arg(ownLength);

  FakePlatform platform;
  platform.setProgramFolder(folder(QStringLiteral("program")));
  const QStringList before = snapshot(scratch_->path(), volume->point());
  const qint64 readBefore = bytesReadSoFar();
  SettingsWindow window(platform);
  bool started = false;
  {
    const Deadline deadline(60, QStringLiteral("start-up"));
    started = runStartup(window);
    if (started) QTest::mouseClick(window.reloadButton, Qt::LeftButton);  // "lire ovaro": the same refusal again
  }
  const qint64 read = bytesReadSoFar() - readBefore;

  if (started) messages << kFailedRead;
  QCOMPARE(platform.messages, messages);
  QCOMPARE(started, found);
  QCOMPARE(platform.quitRequested, !found);
  if (found) {
    QCOMPARE(window.playerRootLabel->path(), volume->point() + QStringLiteral("/"));
    QVERIFY(!window.writePlayerButton->isEnabled());
    QVERIFY(window.statusLine->text() != text::kFileLoaded);
  }
  // Not read whole: far less than the gigabyte (the count covers every read of this process).
  QVERIFY2(read < 64 * 1024 * 1024, qPrintable(QString::number(read)));
  // Nothing outside the volume was written, the file a link points to least of all.
  QCOMPARE(snapshot(scratch_->path(), volume->point()), before);
  QCOMPARE(readBytes(elsewhere), cleanSettingsFile(51));
}

QTEST_MAIN(TestVolumeFaults)
#include "tst_volume_faults.moc"
