// The player: the rule that tells its file from any other, and the write to
// it, on real files in temporary folders (the fake platform gives their
// volumes serials and tells of volumes going away).
#include "image/fields.h"
#include "messages.h"
#include "player/player.h"
#include "player/recognition.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>
#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <sys/types.h>

using namespace ovaro;
using ovaro::test::FakePlatform;
using ovaro::test::patternBytes;
using ovaro::test::readBytes;
using ovaro::test::writeBytes;

Q_DECLARE_METATYPE(ovaro::FileIdentity)
Q_DECLARE_METATYPE(ovaro::Continuity)
Q_DECLARE_METATYPE(ovaro::Recognition)
Q_DECLARE_METATYPE(ovaro::FileLeft)
Q_DECLARE_METATYPE(ovaro::ChangedFileAnswer)

namespace {

// A new file of these bytes renamed over the one at path (QFile::rename
// never replaces a file).
void renameOver(const QByteArray& bytes, const QString& path) {
  const QString fresh = path + QStringLiteral(".new");
  writeBytes(fresh, bytes);
#ifdef Q_OS_WIN
  QVERIFY(MoveFileExW(reinterpret_cast<const wchar_t*>(fresh.utf16()), reinterpret_cast<const wchar_t*>(path.utf16()),
                      MOVEFILE_REPLACE_EXISTING));
#else
  QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
#endif
}

// Whether the system gives a watch on a volume (Linux: inotify; Windows: none).
bool systemWatchesVolumes() {
  QTemporaryDir dir;
  writeBytes(dir.filePath(QStringLiteral("file")), "x");
  SystemPlatform platform;
  FileResult failure;
  const std::unique_ptr<HeldFile> file = platform.openFile(dir.filePath(QStringLiteral("file")), failure);
  return file && file->watchVolume() != nullptr;
}

constexpr quint32 kPlayerSerial = 0x1234ABCD;
constexpr quint32 kOtherSerial = 0x5678EF01;

// A file as the system tells it: device, mount and inode, and its volume.
FileIdentity fileOf(quint64 device, quint64 mount, quint64 inode, std::optional<quint32> serial, bool atRoot = true,
                    const QString& medium = {}, qint64 size = 0) {
  FileIdentity id;
  id.device = device;
  id.mount = mount;
  id.file = inode;
  id.volume.serial = serial;
  id.volume.medium = medium;
  id.volume.size = size;
  id.atVolumeRoot = atRoot;
  return id;
}

// A machine with one volume, the player, whose root holds settings.dat.
struct PlayerVolume {
  explicit PlayerVolume(std::optional<quint32> serial = kPlayerSerial, const QByteArray& bytes = patternBytes(621, 1))
      : root(dir.filePath(QStringLiteral("player/"))), file(root + QStringLiteral("settings.dat")) {
    writeBytes(file, bytes);
    platform.addVolume(root);
    platform.setSerial(root, serial);
  }
  PlayerFile found() const { return {root, QStringLiteral("settings.dat"), {}, {}}; }
  // The player's file replaced by another one renamed over it, as editors and sync tools save.
  void replaceFile(const QByteArray& bytes) const { renameOver(bytes, file); }

  QTemporaryDir dir;
  FakePlatform platform;
  QString root;
  QString file;
};

}  // namespace

class TestPlayer : public QObject {
  Q_OBJECT

 private slots:
  void recognition_data();
  void recognition();
  void writeToPlayer();
  void writeToPlayerFaults_data();
  void writeToPlayerFaults();
  void writesOnlyToThePlayersFile_data();
  void writesOnlyToThePlayersFile();
  void asksBeforeWritingOverAChangedFile_data();
  void asksBeforeWritingOverAChangedFile();
  void fileReplacedWhileTheQuestionIsOpen_data();
  void fileReplacedWhileTheQuestionIsOpen();
  void fileReplacedDuringTheWrite();
  void readTakesUpWhatIsAtItsPlace();
};

void TestPlayer::recognition_data() {
  QTest::addColumn<FileIdentity>("player");
  QTest::addColumn<Continuity>("continuity");
  QTest::addColumn<FileIdentity>("candidate");
  QTest::addColumn<Recognition>("expected");
  const auto watched = Continuity::kWatched;
  const auto unwatched = Continuity::kUnwatched;
  const auto broken = Continuity::kBroken;
  const FileIdentity player = fileOf(8, 40, 3, kPlayerSerial);
  const FileIdentity fuse = fileOf(44, 72, 2, std::nullopt);  // FUSE: no serial, no birth time
  FileIdentity mountedOver = player;
  mountedOver.mountedOver = true;

  QTest::newRow("still mounted: the same file") << player << watched << player << Recognition::kPlayer;
  QTest::newRow("still mounted: a file saved over it")
      << player << watched << fileOf(8, 40, 9, kPlayerSerial) << Recognition::kPlayer;
  QTest::newRow("still mounted, no serial: a file saved over it")
      << fuse << watched << fileOf(44, 72, 5, std::nullopt) << Recognition::kPlayer;
  QTest::newRow("a file mounted over its name") << player << watched << mountedOver << Recognition::kNotThePlayer;
  QTest::newRow("no watch: the very same file") << fuse << unwatched << fuse << Recognition::kPlayer;
  QTest::newRow("no watch: another file, no serial")
      << fuse << unwatched << fileOf(44, 72, 5, std::nullopt) << Recognition::kCannotTell;
  QTest::newRow("no serial, mounted again: the same numbers (FUSE on Linux 6.1)")
      << fuse << broken << fuse << Recognition::kCannotTell;
  QTest::newRow("no serial, still mounted, another disk elsewhere")
      << fuse << watched << fileOf(45, 73, 2, std::nullopt) << Recognition::kNotThePlayer;
  QTest::newRow("no serial, a disk with one at its place")
      << fuse << broken << fileOf(44, 72, 2, kOtherSerial) << Recognition::kOtherPlayer;
  QTest::newRow("serial 0 is no serial")
      << fileOf(8, 40, 3, 0u) << broken << fileOf(8, 40, 4, 0u) << Recognition::kCannotTell;
  QTest::newRow("plugged in again: the serial, at the root")
      << player << broken << fileOf(8, 40, 4, kPlayerSerial) << Recognition::kPlayer;
  QTest::newRow("plugged in again elsewhere")
      << player << broken << fileOf(9, 41, 3, kPlayerSerial) << Recognition::kPlayer;
  QTest::newRow("the same numbers, mounted again: the serial decides")
      << player << broken << fileOf(8, 40, 3, kOtherSerial) << Recognition::kOtherPlayer;
  QTest::newRow("another player's serial")
      << player << broken << fileOf(9, 41, 3, kOtherSerial) << Recognition::kOtherPlayer;
  QTest::newRow("a disk without a serial where the player has one")
      << player << broken << fileOf(8, 40, 4, std::nullopt) << Recognition::kNotThePlayer;
  QTest::newRow("the same serial, another size (a second player of the model)")
      << fileOf(8, 40, 3, kPlayerSerial, true, QString(), 16 << 20) << broken
      << fileOf(8, 40, 4, kPlayerSerial, true, QString(), 32 << 20) << Recognition::kOtherPlayer;
  QTest::newRow("the same serial, another medium")
      << fileOf(8, 40, 3, kPlayerSerial, true, QStringLiteral("Ovaro|Plus|A1|32768")) << broken
      << fileOf(8, 40, 4, kPlayerSerial, true, QStringLiteral("Ovaro|Plus|B2|32768")) << Recognition::kOtherPlayer;
  QTest::newRow("the same serial and medium")
      << fileOf(8, 40, 3, kPlayerSerial, true, QStringLiteral("O|P|A1|8")) << broken
      << fileOf(9, 41, 3, kPlayerSerial, true, QStringLiteral("O|P|A1|8")) << Recognition::kPlayer;
  QTest::newRow("a folder of the volume bound over a root")
      << player << broken << fileOf(8, 41, 7, kPlayerSerial, false) << Recognition::kNotThePlayer;
  QTest::newRow("a player named as a folder: followed only while mounted")
      << fileOf(8, 40, 3, kPlayerSerial, false) << broken << fileOf(8, 40, 4, kPlayerSerial, false)
      << Recognition::kNotThePlayer;
}

void TestPlayer::recognition() {
  QFETCH(FileIdentity, player);
  QFETCH(Continuity, continuity);
  QFETCH(FileIdentity, candidate);
  QFETCH(Recognition, expected);
  QCOMPARE(recognise(player, continuity, candidate), expected);
}

void TestPlayer::writeToPlayer() {
  PlayerVolume volume;
  QFile::setPermissions(volume.file, QFile::ReadOwner | QFile::ReadGroup);  // read-only, as on the player
  Player player(volume.platform);
  player.record(volume.found(), {});
  const QByteArray image = patternBytes(621, 4);
  const WriteOutcome outcome = player.write(image);
  QCOMPARE(outcome.kind, WriteOutcome::Kind::kWritten);
  QCOMPARE(outcome.left, FileLeft::kNewBytes);
  QCOMPARE(readBytes(volume.file), image);
  QCOMPARE(player.lastBytes(), std::optional<QByteArray>(image));
  QCOMPARE(volume.platform.attributeCalls, (QList<int>{kHidden | kSystem, kHidden | kSystem | kReadOnly}));
  // Off a FAT volume, read-only is the lack of any write permission.
  struct stat st {};
  QCOMPARE(::stat(QFile::encodeName(volume.file).constData(), &st), 0);
  QCOMPARE(st.st_mode & 0222, 0u);
}

void TestPlayer::writeToPlayerFaults_data() {
  QTest::addColumn<QString>("fault");
  QTest::addColumn<FileLeft>("left");
  QTest::newRow("the write is refused") << "refused" << FileLeft::kOldBytes;
  QTest::newRow("the write claims success, nothing lands") << "silent" << FileLeft::kOldBytes;
  QTest::newRow("half lands, then an error: undone") << "half" << FileLeft::kOldBytes;
  QTest::newRow("half lands, and undoing fails too") << "half-always" << FileLeft::kUnknown;
  QTest::newRow("an error, but every byte landed") << "late-error" << FileLeft::kNewBytes;
}

void TestPlayer::writeToPlayerFaults() {
  QFETCH(QString, fault);
  QFETCH(FileLeft, left);
  const QByteArray old = patternBytes(621, 1);
  PlayerVolume volume(kPlayerSerial, old);
  const QByteArray wanted = patternBytes(621, 4);
  int writes = 0;
  volume.platform.writeOverride = [&](const QByteArray& bytes, const FakePlatform::RealWrite& real) {
    const bool first = writes++ == 0;
    const FileResult full = FileResult::failure(text::kMediumFull);
    if (fault == QStringLiteral("refused")) return full;
    if (fault == QStringLiteral("silent")) return FileResult::success();
    // The medium takes the bytes (all, or the first 300) and then reports a failure.
    if (fault == QStringLiteral("late-error")) return (void)real(bytes), full;
    if (fault.startsWith(QStringLiteral("half")) && first) return (void)real(bytes.left(300) + old.mid(300)), full;
    if (fault == QStringLiteral("half-always")) return full;  // the medium takes nothing more
    return real(bytes);
  };
  Player player(volume.platform);
  player.record(volume.found(), {});
  const WriteOutcome outcome = player.write(wanted);
  QCOMPARE(outcome.kind, WriteOutcome::Kind::kFailed);
  QVERIFY(!outcome.reason.isEmpty());
  QCOMPARE(outcome.left, left);
  QCOMPARE(volume.platform.attributeCalls.last(), kHidden | kSystem | kReadOnly);  // given back after a failure too
  if (left == FileLeft::kOldBytes) QCOMPARE(readBytes(volume.file), old);
  if (left == FileLeft::kNewBytes) QCOMPARE(readBytes(volume.file), wanted);
}

void TestPlayer::writesOnlyToThePlayersFile_data() {
  // What happens between start-up and "Ecrire ovaro", whether the player's
  // file is at its volume's root or in a folder the user named, and whether
  // its volume has a serial.
  QTest::addColumn<QString>("change");
  QTest::addColumn<bool>("atVolumeRoot");
  QTest::addColumn<bool>("serial");
  QTest::addColumn<bool>("written");
  QTest::newRow("nothing") << "none" << true << false << true;
  QTest::newRow("nothing, a serial") << "none" << true << true << true;
  QTest::newRow("nothing, in a folder the user named") << "none" << false << false << true;
  QTest::newRow("the volume's root is gone") << "gone" << true << true << false;
  QTest::newRow("the file is gone") << "file-gone" << true << true << false;
  QTest::newRow("a file stands where the root was") << "file" << true << true << false;
  QTest::newRow("no file at start-up, one made since") << "unrecorded" << true << true << false;
  QTest::newRow("saved over, still mounted, no serial") << "recreated" << true << false << true;
  QTest::newRow("unplugged, another disk in its place, no serial") << "remounted" << true << false << false;
  QTest::newRow("plugged in again: the serial, at the root") << "remounted" << true << true << true;
  QTest::newRow("the serial, but in a folder the user named") << "remounted" << false << true << false;
  QTest::newRow("another disk's serial at the same place") << "other-serial" << true << true << false;
  QTest::newRow("the folder swapped for another of the volume") << "swapped" << false << false << false;
}

void TestPlayer::writesOnlyToThePlayersFile() {
  QFETCH(QString, change);
  QFETCH(bool, atVolumeRoot);
  QFETCH(bool, serial);
  QFETCH(bool, written);
  QTemporaryDir dir;
  // The player's volume, or a folder the user named in a volume.
  const QString volumeRoot = dir.filePath(QStringLiteral("volume/"));
  const QString root = atVolumeRoot ? volumeRoot : volumeRoot + QStringLiteral("player/");
  const QString file = root + QStringLiteral("settings.dat");
  const QString otherFolder = volumeRoot + QStringLiteral("other/");
  const QByteArray old = patternBytes(621, 3);
  if (change != QStringLiteral("unrecorded")) writeBytes(file, old);
  writeBytes(otherFolder + QStringLiteral("settings.dat"), old);
  FakePlatform platform;
  platform.addVolume(dir.filePath(QStringLiteral("disk")));
  platform.addVolume(volumeRoot);
  platform.setSerial(volumeRoot, serial ? std::optional<quint32>(kPlayerSerial) : std::nullopt);
  Player player(platform);
  player.record({root, QStringLiteral("settings.dat"), {}, {}}, {});
  if (change == QStringLiteral("gone") || change == QStringLiteral("file")) QVERIFY(QDir(root).removeRecursively());
  if (change == QStringLiteral("file")) writeBytes(dir.filePath(QStringLiteral("volume")), old);
  if (change == QStringLiteral("file-gone")) QVERIFY(QFile::remove(file));
  if (change == QStringLiteral("unrecorded")) writeBytes(file, old);
  if (change == QStringLiteral("remounted") || change == QStringLiteral("other-serial")) {
    // The volume unplugged, and a disk with the same bytes mounted in its place.
    platform.removeVolume(volumeRoot);
    platform.addVolume(volumeRoot);
  }
  if (change != QStringLiteral("none") && change != QStringLiteral("gone") && change != QStringLiteral("file") &&
      change != QStringLiteral("unrecorded") && change != QStringLiteral("swapped") &&
      change != QStringLiteral("file-gone")) {
    // Another file with the same bytes, renamed over it.
    renameOver(old, file);
  }
  if (change == QStringLiteral("other-serial")) platform.setSerial(volumeRoot, kOtherSerial);
  if (change == QStringLiteral("swapped")) {
    QVERIFY(QDir(volumeRoot).rename(QStringLiteral("player"), QStringLiteral("was-player")));
    QVERIFY(QDir(volumeRoot).rename(QStringLiteral("other"), QStringLiteral("player")));
  }
  // Without a watch on its volume (Windows), nothing vouches that the same
  // volume is still mounted: a new file there is told by its serial alone.
  if (change == QStringLiteral("recreated") && !serial && !systemWatchesVolumes()) written = false;
  const QByteArray image = patternBytes(621, 7);
  const WriteOutcome outcome = player.write(image);
  QCOMPARE(outcome.kind == WriteOutcome::Kind::kWritten, written);
  if (written) {
    QCOMPARE(readBytes(file), image);
    return;
  }
  QCOMPARE(outcome.kind, WriteOutcome::Kind::kNotThePlayer);
  QCOMPARE(platform.attributeCalls, QList<int>());  // nothing was even tried
  if (change == QStringLiteral("gone")) QVERIFY(!QFileInfo::exists(root));
  if (change == QStringLiteral("file-gone")) QVERIFY(!QFileInfo::exists(file));  // never created
  if (change != QStringLiteral("gone") && change != QStringLiteral("file-gone"))
    QCOMPARE(readBytes(change == QStringLiteral("file") ? dir.filePath(QStringLiteral("volume")) : file), old);
  if (change == QStringLiteral("swapped"))
    QCOMPARE(readBytes(volumeRoot + QStringLiteral("was-player/settings.dat")), old);
}

void TestPlayer::asksBeforeWritingOverAChangedFile_data() {
  QTest::addColumn<QString>("answer");
  QTest::newRow("write anyway") << "write";
  // Other bytes than the image (the player's file with the owner's changes in it).
  QTest::newRow("write the bytes of the answer") << "merged";
  QTest::newRow("... but no whole settings file: nothing") << "merged, cut short";
  QTest::newRow("read it instead") << "read";
  QTest::newRow("cancel") << "cancel";
}

void TestPlayer::asksBeforeWritingOverAChangedFile() {
  QFETCH(QString, answer);
  PlayerVolume volume;
  Player player(volume.platform);
  player.record(volume.found(), {});
  QByteArray bytes;
  QCOMPARE(player.read(bytes).kind, PlayerRead::Kind::kRead);
  QByteArray image = bytes;
  image[300] = 42;
  // Unchanged on the player: no question.
  int asked = 0;
  QByteArray seen;
  const QByteArray merged = patternBytes(621, 11);
  const auto ask = [&](const QByteArray& onPlayer) -> ChangedFileReply {
    ++asked;
    seen = onPlayer;
    if (answer == QStringLiteral("merged")) return {ChangedFileAnswer::kWriteMerged, merged};
    if (answer == QStringLiteral("merged, cut short")) return {ChangedFileAnswer::kWriteMerged, merged.left(620)};
    return answer == QStringLiteral("write")  ? ChangedFileAnswer::kWrite
           : answer == QStringLiteral("read") ? ChangedFileAnswer::kRead
                                              : ChangedFileAnswer::kCancel;
  };
  QCOMPARE(player.write(image, ask).kind, WriteOutcome::Kind::kWritten);
  QCOMPARE(asked, 0);
  // The player saves its own settings meanwhile.
  const QByteArray theirs = patternBytes(621, 9);
  writeBytes(volume.file, theirs);
  image[301] = 43;
  const WriteOutcome outcome = player.write(image, ask);
  QCOMPARE(asked, 1);
  QCOMPARE(seen, theirs);
  const bool written = answer == QStringLiteral("write") || answer == QStringLiteral("merged");
  const WriteOutcome::Kind expected = written                            ? WriteOutcome::Kind::kWritten
                                      : answer == QStringLiteral("read") ? WriteOutcome::Kind::kReadInstead
                                                                         : WriteOutcome::Kind::kCancelled;
  QCOMPARE(outcome.kind, expected);
  QCOMPARE(outcome.merged, answer == QStringLiteral("merged"));
  const QByteArray onPlayer = answer == QStringLiteral("write")    ? image
                              : answer == QStringLiteral("merged") ? merged
                                                                   : theirs;
  QCOMPARE(readBytes(volume.file), onPlayer);
  if (written) QCOMPARE(*player.lastBytes(), onPlayer);
  if (!written) QCOMPARE(volume.platform.attributeCalls.size(), 2);  // only the first write's
}

void TestPlayer::fileReplacedWhileTheQuestionIsOpen_data() {
  // With the question about a changed file open, the file is replaced by a
  // rename on the same volume; the answers to the questions, in order.
  QTest::addColumn<bool>("serial");
  QTest::addColumn<QList<ChangedFileAnswer>>("answers");
  QTest::addColumn<bool>("written");
  const QList<ChangedFileAnswer> writeTwice{ChangedFileAnswer::kWrite, ChangedFileAnswer::kWrite};
  QTest::newRow("asked again, written into the new file") << true << writeTwice << true;
  QTest::newRow("asked again, written into the new file, no serial") << false << writeTwice << true;
  QTest::newRow("asked again, cancelled")
      << true << QList<ChangedFileAnswer>{ChangedFileAnswer::kWrite, ChangedFileAnswer::kCancel} << false;
}

// Windows refuses to replace a file that a program holds open (a FAT volume
// has no other way): there the owner's editor fails to save instead.
#ifdef Q_OS_WIN
#define SKIP_WHERE_AN_OPEN_FILE_CANNOT_BE_REPLACED() \
  QSKIP("Windows does not replace a file that the program holds open: the other program's save fails instead")
#else
#define SKIP_WHERE_AN_OPEN_FILE_CANNOT_BE_REPLACED()
#endif

void TestPlayer::fileReplacedWhileTheQuestionIsOpen() {
  SKIP_WHERE_AN_OPEN_FILE_CANNOT_BE_REPLACED();
  QFETCH(bool, serial);
  QFETCH(QList<ChangedFileAnswer>, answers);
  QFETCH(bool, written);
  PlayerVolume volume(serial ? std::optional<quint32>(kPlayerSerial) : std::nullopt);
  Player player(volume.platform);
  player.record(volume.found(), {});
  QByteArray bytes;
  QCOMPARE(player.read(bytes).kind, PlayerRead::Kind::kRead);
  const QByteArray theirs = patternBytes(621, 9);
  const QByteArray renamedIn = patternBytes(621, 10);
  writeBytes(volume.file, theirs);  // the player saved its own settings
  QList<QByteArray> seen;
  const auto ask = [&](const QByteArray& onPlayer) {
    seen << onPlayer;
    if (seen.size() == 1) volume.replaceFile(renamedIn);  // while the first question is open
    return answers.value(seen.size() - 1, ChangedFileAnswer::kCancel);
  };
  const QByteArray image = patternBytes(621, 4);
  const WriteOutcome outcome = player.write(image, ask);
  QCOMPARE(seen, (QList<QByteArray>{theirs, renamedIn}));
  QCOMPARE(outcome.kind, written ? WriteOutcome::Kind::kWritten : WriteOutcome::Kind::kCancelled);
  // Never the old, unlinked file believed to be the player's.
  QCOMPARE(readBytes(volume.file), written ? image : renamedIn);
}

void TestPlayer::fileReplacedDuringTheWrite() {
  // A slow medium: the file is replaced once the bytes are written to the
  // old one. The success is not believed; the new file is written, after
  // the question its other bytes call for.
  SKIP_WHERE_AN_OPEN_FILE_CANNOT_BE_REPLACED();
  PlayerVolume volume;
  Player player(volume.platform);
  player.record(volume.found(), {});
  QByteArray bytes;
  QCOMPARE(player.read(bytes).kind, PlayerRead::Kind::kRead);
  const QByteArray renamedIn = patternBytes(621, 10);
  bool replaced = false;
  volume.platform.writeOverride = [&](const QByteArray& written, const FakePlatform::RealWrite& real) {
    const FileResult result = real(written);
    if (!replaced) volume.replaceFile(renamedIn);
    replaced = true;
    return result;
  };
  int asked = 0;
  const QByteArray image = patternBytes(621, 4);
  const WriteOutcome outcome = player.write(image, [&](const QByteArray& onPlayer) {
    ++asked;
    [&] { QCOMPARE(onPlayer, renamedIn); }();
    return ChangedFileAnswer::kWrite;
  });
  QCOMPARE(asked, 1);
  QCOMPARE(outcome.kind, WriteOutcome::Kind::kWritten);
  QCOMPARE(readBytes(volume.file), image);
}

void TestPlayer::readTakesUpWhatIsAtItsPlace() {
  // A volume without a serial, unplugged and another mounted in its place:
  // nothing tells it from the player; once read, it is the player.
  PlayerVolume volume(std::nullopt);
  Player player(volume.platform);
  player.record(volume.found(), {volume.found()});
  // Unplugged: the volume and its folder go.
  volume.platform.removeVolume(volume.root);
  QVERIFY(QDir().rename(volume.root, volume.dir.filePath(QStringLiteral("gone"))));
  QCOMPARE(player.look().presence, Presence::kAway);
  // Another disk in its place.
  writeBytes(volume.file, patternBytes(621, 5));
  volume.platform.addVolume(volume.root);
  QCOMPARE(player.look().presence, Presence::kCannotTell);
  QCOMPARE(player.write(patternBytes(621, 6)).kind, WriteOutcome::Kind::kNotThePlayer);
  QCOMPARE(readBytes(volume.file), patternBytes(621, 5));
  QByteArray bytes;
  QCOMPARE(player.read(bytes).kind, PlayerRead::Kind::kRead);
  QCOMPARE(bytes, patternBytes(621, 5));
  QCOMPARE(player.presence(), Presence::kPresent);
  QCOMPARE(player.write(patternBytes(621, 6)).kind, WriteOutcome::Kind::kWritten);
  QCOMPARE(readBytes(volume.file), patternBytes(621, 6));
  // Unplugged for good: "lire ovaro" says so, it does not blame the file.
  volume.platform.removeVolume(volume.root);
  QVERIFY(QDir(volume.root).removeRecursively());
  QCOMPARE(player.read(bytes).kind, PlayerRead::Kind::kNotPlugged);
}

QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
