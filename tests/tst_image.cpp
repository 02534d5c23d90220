// The settings image: field codecs, and reading and writing real files.
#include "image/settings_image.h"
#include "image/storage.h"
#include "messages.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace ovaro;
using ovaro::test::bytesOf;
using ovaro::test::FakePlatform;
using ovaro::test::patternBytes;
using ovaro::test::readBytes;
using ovaro::test::writeBytes;

namespace {

// Copies count cells starting at from, so that a test can compare stored bytes with a literal
// list. The caller keeps from + count within kImageCells, as nothing here checks it.
QByteArray cells(const SettingsImage& image, int from, int count) {
  QByteArray out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(image[from + i]);
  return out;
}

// An image whose every cell holds a distinct-looking byte, so that a stray
// write anywhere shows.
SettingsImage filledImage(unsigned seed = 7) {
  SettingsImage image;
  // The noise depends on the seed, so a test that needs content different from the image takes
  // another one. A byte written later can by chance equal the noise it replaces, which is why
  // tests on a filled image check where cells changed, or at most how many, and not an exact
  // count.
  const QByteArray noise = patternBytes(kImageCells, seed);
  for (int i = 0; i < kImageCells; ++i) image[i] = static_cast<std::uint8_t>(noise[i]);
  return image;
}

// Cells that differ between two images.
QList<int> changedCells(const SettingsImage& a, const SettingsImage& b) {
  // Runs over the whole image, past the part that fileBytes() returns, and lists the cells in
  // ascending order. The order matters where the result is compared with range().
  QList<int> changed;
  for (int i = 0; i < kImageCells; ++i)
    if (a[i] != b[i]) changed << i;
  return changed;
}

// Consecutive cell numbers in the order changedCells() gives them: range(429, 3) is 429, 430, 431.
QList<int> range(int from, int count) {
  QList<int> r;
  for (int i = 0; i < count; ++i) r << from + i;
  return r;
}

}  // namespace

// Two groups of tests that share no state, as the class has no fields. The codec tests set cells
// or call an encoder, then compare raw bytes and decoded values. The file tests build a Storage
// over a fake platform and an image: readImage() fills that same image and writeImage() writes it
// out, inside a temporary folder. Offsets are mostly written as plain numbers rather than taken
// from the layout, so a field that moves makes a test fail. Qt Test runs a slot once for each row
// of its _data function.
class TestImage : public QObject {
  Q_OBJECT

 private slots:
  void layoutCoversTheKnownBytes();
  void frequencyEncoding_data();
  void frequencyEncoding();
  void frequencyDecodingUsesAllThreeBytes();
  void gainEncoding_data();
  void gainEncoding();
  void gainDecoding_data();
  void gainDecoding();
  void gainAddresses();
  void levelCodec();
  void contrastCodec_data();
  void contrastCodec();
  void indexFields();

  void readingFiles_data();
  void readingFiles();
  void failedReadThenGoodRead();
  void writingFiles_data();
  void writingFiles();
  void failedBackupLeavesTheOldOneWhole();
  void replacesAReadOnlyBackup_data();
  void replacesAReadOnlyBackup();
  void refusesWhatIsNotARegularFile_data();
  void refusesWhatIsNotARegularFile();
  void backupPath_data();
  void backupPath();
};

// The total is the sum of the fields: 10 frequencies of 3 bytes (30), 11 times 5 gains of 3 bytes
// (165), 2 levels of 3 bytes (6), the contrast byte and 11 index fields of one byte, so 30 + 165 +
// 6 + 1 + 11 = 213. The two lists then probe field edges, where an offset wrong by one would show:
// 431 is the last gain byte and 432 is outside.
void TestImage::layoutCoversTheKnownBytes() {
  int covered = 0;
  for (int i = 0; i < kFileSize; ++i) covered += coveredByField(i) ? 1 : 0;
  QCOMPARE(covered, 213);
  for (int uncovered : {0, 110, 112, 123, 124, 125, 179 + 1, 432, 578, 582, 620})
    QVERIFY2(!coveredByField(uncovered), qPrintable(QString::number(uncovered)));
  for (int c : {111, 120, 122, 174, 176, 267, 431, 579, 581, 597, 599, 615}) QVERIFY(coveredByField(c));
}

void TestImage::frequencyEncoding_data() {
  QTest::addColumn<int>("slot");
  QTest::addColumn<int>("khz");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<QByteArray>("stored");
  // The value in kHz is stored in three bytes, lowest first: 204 + 85 * 256 + 1 * 65536 = 87500.
  // Both ends of the accepted range, 87500 and 108000, are tried along with the value just outside
  // each.
  QTest::newRow("87500 lowest") << 0 << 87500 << true << bytesOf({204, 85, 1});
  QTest::newRow("101300 in slot 1") << 1 << 101300 << true << bytesOf({180, 139, 1});
  QTest::newRow("108000 highest") << 9 << 108000 << true << bytesOf({224, 165, 1});
  QTest::newRow("87499 refused") << 0 << 87499 << false << QByteArray();
  QTest::newRow("108001 refused") << 9 << 108001 << false << QByteArray();
  QTest::newRow("negative refused") << 3 << -1 << false << QByteArray();
}

void TestImage::frequencyEncoding() {
  QFETCH(int, slot);
  QFETCH(int, khz);
  QFETCH(bool, accepted);
  QFETCH(QByteArray, stored);
  const SettingsImage before = filledImage();
  SettingsImage image = before;
  QCOMPARE(image.encodeFrequency(slot, khz), accepted);
  if (!accepted) {
    // A refused value leaves the image as it was, with no byte half written.
    QCOMPARE(image, before);
    return;
  }
  // Slots are six cells apart but only the first three hold the frequency: slot 1 is at 126 to
  // 128, slot 9 at 174 to 176.
  const int at = 120 + 6 * slot;
  QCOMPARE(cells(image, at, 3), stored);
  // At most three and not exactly three, since a stored byte may equal the noise that was there.
  QCOMPARE(changedCells(before, image).size() <= 3, true);
  for (int c : changedCells(before, image)) QVERIFY(c >= at && c < at + 3);  // 123+6k..125+6k untouched
  QCOMPARE(image.frequency(slot), khz);
}

// Decoding applies no range check, unlike encoding: three bytes of 255 give 16777215, far above
// what encodeFrequency() accepts. The second value, 244 + 1 * 256 = 500, shows the byte order, and
// slot 0 still reads 0 because a new image holds zeros there.
void TestImage::frequencyDecodingUsesAllThreeBytes() {
  SettingsImage image;
  image[126] = 255;
  image[127] = 255;
  image[128] = 255;
  QCOMPARE(image.frequency(1), 16777215);
  image[126] = 244;
  image[127] = 1;
  image[128] = 0;
  QCOMPARE(image.frequency(1), 500);
  QCOMPARE(image.frequency(0), 0);
}

void TestImage::gainEncoding_data() {
  QTest::addColumn<int>("gain");
  QTest::addColumn<QByteArray>("stored");
  // A negative gain is stored as a 24-bit two's complement number, lowest byte first: -1 fills all
  // three bytes with 255, and -12 gives 256 - 12 = 244 followed by two bytes of 255.
  QTest::newRow("-1") << -1 << bytesOf({255, 255, 255});
  QTest::newRow("-12") << -12 << bytesOf({244, 255, 255});
  QTest::newRow("0") << 0 << bytesOf({0, 0, 0});
  QTest::newRow("+20") << 20 << bytesOf({20, 0, 0});
}

void TestImage::gainEncoding() {
  QFETCH(int, gain);
  QFETCH(QByteArray, stored);
  const SettingsImage before = filledImage();
  SettingsImage image = before;
  image.encodeGain(3, 2, gain);
  // 15 cells for each first index (five gains of three bytes), then 3 for each second index: 267 +
  // 45 + 6 = 318 here.
  const int at = 267 + 15 * 3 + 3 * 2;
  QCOMPARE(cells(image, at, 3), stored);
  for (int c : changedCells(before, image)) QVERIFY(c >= at && c < at + 3);
  QCOMPARE(image.gain(3, 2), gain);
}

void TestImage::gainDecoding_data() {
  QTest::addColumn<QByteArray>("stored");
  QTest::addColumn<int>("gain");
  // Only the low byte is decoded: up to 80 it is the gain itself, and from 81 on 256 is taken off,
  // so 81 reads as 81 - 256 = -175. The upper bytes that encodeGain() fills have no say in the
  // sign, as 255,0,0 still reads -1.
  QTest::newRow("5,1,0 ignores the upper bytes") << bytesOf({5, 1, 0}) << 5;
  QTest::newRow("80 is the last positive") << bytesOf({80, 0, 0}) << 80;
  QTest::newRow("81 is negative") << bytesOf({81, 0, 0}) << -175;
  QTest::newRow("255,0,0") << bytesOf({255, 0, 0}) << -1;
}

void TestImage::gainDecoding() {
  QFETCH(QByteArray, stored);
  QFETCH(int, gain);
  SettingsImage image;
  // 417 is where gain(10, 0) starts: 267 + 15 * 10.
  for (int i = 0; i < 3; ++i) image[417 + i] = static_cast<std::uint8_t>(stored[i]);
  QCOMPARE(image.gain(10, 0), gain);
}

void TestImage::gainAddresses() {
  QCOMPARE(gainOffset(0, 0), 267);
  QCOMPARE(gainOffset(10, 0), 417);
  QCOMPARE(gainOffset(10, 4), 429);
  SettingsImage image;
  image.encodeGain(10, 4, -12);
  // An exact list works here because the image starts at zero in these cells and -12 stores 244,
  // 255, 255, none of them zero, so all three show as changed.
  QCOMPARE(changedCells(SettingsImage(), image), range(429, 3));
}

// A level k from 0 to 10 is stored as 6 + 838860 * k in three bytes, lowest first. Level 10 gives
// 8388606, the bytes 254, 255, 127. Both level fields go through the same checks.
void TestImage::levelCodec() {
  for (LevelField f : {field::sound3dLevel, field::trubassLevel}) {
    const SettingsImage before = filledImage();
    SettingsImage image = before;
    image.encodeLevel(f, 0);
    QCOMPARE(cells(image, f.offset, 3), bytesOf({6, 0, 0}));
    image.encodeLevel(f, 10);
    QCOMPARE(cells(image, f.offset, 3), bytesOf({254, 255, 127}));
    // Compared after both encodings, so a stray write by either one shows.
    for (int c : changedCells(before, image)) QVERIFY(c >= f.offset && c < f.offset + 3);
    for (int k = 0; k <= 10; ++k) {
      image.encodeLevel(f, k);
      QCOMPARE(image.level(f), std::optional<int>(k));
      const int value = image[f.offset] + 256 * image[f.offset + 1] + 65536 * image[f.offset + 2];
      QCOMPARE(value, 6 + 838860 * k);
    }
    // Only the high byte counts.
    image[f.offset] = 0;
    // With the two low bytes cleared, the high byte must decide alone. Level 5 is stored as
    // 4194306, whose high byte is 64, so 64 reads as 5. 63 belongs to no level (level 4 has 51)
    // and 128 lies past the 127 of level 10: both give no value rather than the nearest level.
    image[f.offset + 1] = 0;
    image[f.offset + 2] = 64;
    QCOMPARE(image.level(f), std::optional<int>(5));
    image[f.offset + 2] = 63;
    QCOMPARE(image.level(f), std::nullopt);
    image[f.offset + 2] = 128;
    QCOMPARE(image.level(f), std::nullopt);
  }
}

void TestImage::contrastCodec_data() {
  QTest::addColumn<int>("byte");
  QTest::addColumn<int>("slider");  // -1: out of range
  // The byte is divided by ten and rounded to the nearest position, a tie going to the even one: 5
  // gives 0, 15 gives 2, 25 gives 2 and 35 gives 4. The rows sit on both sides of these limits, so
  // plain half-up rounding would fail at 5, 25, 45, 65 and 85. Above 100 there is no position.
  const int expected[][2] = {{0, 0},  {5, 0},  {6, 1},  {14, 1},  {15, 2},   {25, 2},   {26, 3},  {34, 3}, {35, 4},
                             {45, 4}, {46, 5}, {47, 5}, {54, 5},  {55, 6},   {65, 6},   {66, 7},  {74, 7}, {75, 8},
                             {85, 8}, {86, 9}, {94, 9}, {95, 10}, {100, 10}, {101, -1}, {255, -1}};
  for (const auto& row : expected) QTest::addRow("byte %d", row[0]) << row[0] << row[1];
}

void TestImage::contrastCodec() {
  QFETCH(int, byte);
  QFETCH(int, slider);
  SettingsImage image;
  image[615] = static_cast<std::uint8_t>(byte);
  QCOMPARE(image.contrast(), slider < 0 ? std::nullopt : std::optional<int>(slider));
  if (slider >= 0) {
    image.encodeContrast(slider);
    // Encoding stores the exact multiple of ten, so a byte between two multiples does not survive
    // a round trip: 47 reads as 5 and is written back as 50.
    QCOMPARE(int(image[615]), 10 * slider);
  }
}

void TestImage::indexFields() {
  QVERIFY(SettingsImage::isValid(field::fmPreset, 19));
  QVERIFY(!SettingsImage::isValid(field::fmPreset, 20));
  QVERIFY(SettingsImage::isValid(field::autoOff, 4));
  QVERIFY(!SettingsImage::isValid(field::autoOff, 5));
  // Largest accepted index of each field, itself included, in the order of kIndexFields. The loop
  // runs to the size of kIndexFields, so a field added there needs its entry here at the same
  // place.
  const int largest[] = {19, 11, 5, 4, 1, 5, 5, 5, 6, 1, 5};
  for (std::size_t i = 0; i < kIndexFields.size(); ++i) QCOMPARE(kIndexFields[i].maxIndex, largest[i]);
  const SettingsImage before = filledImage();
  SettingsImage image = before;
  image.setIndex(field::repeatMode, 2);
  // One cell at most: an index takes a single byte, and the noise may already hold the 2 that is
  // written.
  QCOMPARE(changedCells(before, image).size() <= 1, true);
  QCOMPARE(image.index(field::repeatMode), 2);
  QCOMPARE(int(image[213]), 2);
}

// --- Files ------------------------------------------------------------------

void TestImage::readingFiles_data() {
  QTest::addColumn<int>("length");  // -1: no file at all
  QTest::addColumn<bool>("succeeds");
  QTest::newRow("621 bytes") << 621 << true;
  QTest::newRow("600 bytes") << 600 << true;
  QTest::newRow("800 bytes") << 800 << true;
  // An empty file is a successful read that changes no cell. The upper limit is 800 bytes: 801 is
  // refused as a whole, not cut short.
  QTest::newRow("0 bytes") << 0 << true;
  QTest::newRow("801 bytes") << 801 << false;
  QTest::newRow("5000 bytes") << 5000 << false;
  QTest::newRow("missing") << -1 << false;
}

void TestImage::readingFiles() {
  QFETCH(int, length);
  QFETCH(bool, succeeds);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.dat"));
  // -1 stands for a missing file, so the length is raised to 0 before it is used as a size. The
  // seed differs from the one of filledImage(), which lets cells that were read be told from cells
  // left alone.
  const QByteArray content = patternBytes(qMax(length, 0), 3);
  if (length >= 0) writeBytes(path, content);
  FakePlatform platform;
  const SettingsImage before = filledImage();
  SettingsImage image = before;
  Storage storage(platform, image);
  QCOMPARE(storage.readImage(path), succeeds);
  if (!succeeds) {
    QCOMPARE(image, before);  // a failed read changes no cell
    return;
  }
  QCOMPARE(cells(image, 0, length), content);
  // A short file replaces only as many cells as it has bytes: after 600 bytes, the cells from 600
  // on keep their earlier content.
  for (int i = length; i < kImageCells; ++i) QCOMPARE(image[i], before[i]);
}

// The same Storage and image serve both reads, so anything the refused file left behind would
// spoil the second one.
void TestImage::failedReadThenGoodRead() {
  QTemporaryDir dir;
  FakePlatform platform;
  SettingsImage image;
  Storage storage(platform, image);
  writeBytes(dir.filePath(QStringLiteral("long.dat")), patternBytes(801, 1));
  writeBytes(dir.filePath(QStringLiteral("good.dat")), patternBytes(621, 2));
  QVERIFY(!storage.readImage(dir.filePath(QStringLiteral("long.dat"))));
  QVERIFY(storage.readImage(dir.filePath(QStringLiteral("good.dat"))));
  QCOMPARE(image.fileBytes(), patternBytes(621, 2));
}

void TestImage::writingFiles_data() {
  QTest::addColumn<qint64>("existing");  // -1: no file yet
  QTest::addColumn<int>("lengthAfter");
  QTest::newRow("missing file is created") << qint64(-1) << 621;
  QTest::newRow("700 bytes keep their tail") << qint64(700) << 700;
  QTest::newRow("500 bytes grow") << qint64(500) << 621;
  QTest::newRow("621 bytes") << qint64(621) << 621;
  QTest::newRow("800 bytes, the longest read") << qint64(800) << 800;
  // Beyond what a read takes: only bytes 621..799 are kept, so that the new
  // backup can be read back.
  QTest::newRow("801 bytes") << qint64(801) << 800;
  QTest::newRow("5000 bytes") << qint64(5000) << 800;
  // Sparse: only its first kilobyte is written. Reading it whole would
  // need 20 GB of memory.
  QTest::newRow("20 GB") << (qint64(20) << 30) << 800;
}

void TestImage::writingFiles() {
  QFETCH(qint64, existing);
  QFETCH(int, lengthAfter);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.dat"));
  // At most 5000 bytes are really written. A missing file (-1) gives an empty array, and the 20 GB
  // row gives 5000 bytes that the resize below then extends.
  const QByteArray old = patternBytes(int(qBound(qint64(0), existing, qint64(5000))), 11);
  if (existing >= 0) {
    writeBytes(path, old);
    if (existing > old.size()) QVERIFY(QFile::resize(path, existing));
    // Read and write for the owner, read for the group: the set that the check at the end expects
    // to find on the new file.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  }
  FakePlatform platform;
  SettingsImage image = filledImage(5);
  Storage storage(platform, image);
  QVERIFY(storage.writeImage(path));
  const QByteArray after = readBytes(path);
  QCOMPARE(after.size(), lengthAfter);
  QCOMPARE(after.left(621), image.fileBytes());
  // Only the bytes from 621 to 799 of the old file follow the image, at most 179. A file of 700
  // bytes brings 79 of them; one of 5000 brings 179, hence a length of 800.
  if (existing > 621) QCOMPARE(after.mid(621), old.mid(621, 800 - 621));
  // What was written reads back.
  SettingsImage reread;
  QVERIFY(Storage(platform, reread).readImage(path));
  QCOMPARE(reread.fileBytes(), image.fileBytes());
  // A new file took the old one's place; nothing else is left in the folder.
  QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("settings.dat")});
#ifndef Q_OS_WIN  // permission bits as POSIX has them
  // The mask 0x7077 leaves out Qt's "user" bits (0x0700), which describe what the current user may
  // do and not a class of the file's mode.
  if (existing >= 0)
    QCOMPARE(QFile::permissions(path) & 0x7077,  // owner, group, others: kept
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
#endif
}

void TestImage::failedBackupLeavesTheOldOneWhole() {
  // A folder that takes no new file, with a backup of 700 bytes in it: the
  // new backup cannot be made, and the old one stays as it was.
#ifdef Q_OS_WIN
  QSKIP("a folder's permission bits stop no write on Windows");
#else
  // Asked of the effective user, as that is the one the system checks permissions against.
  if (::geteuid() == 0)
    QSKIP("as root, permission bits do not stop a write (tst_volume_faults covers a read-only folder)");
#endif
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("program"));
  const QString path = folder + QStringLiteral("/settings.dat");
  const QByteArray old = patternBytes(700, 12);
  writeBytes(path, old);
  // Read and search only: the old backup can still be opened and read, but no file can be created,
  // renamed or removed in the folder.
  QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
  FakePlatform platform;
  SettingsImage image = filledImage(6);
  Storage storage(platform, image);
  const FileResult written = storage.writeImage(path);
  // The write permission comes back before the first check, because a failed check leaves the
  // function at once and the temporary folder could then not be cleaned up.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QVERIFY(!written);
  QCOMPARE(written.reason, text::kAccessDenied);
  QCOMPARE(readBytes(path), old);
  QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("settings.dat")});
}

void TestImage::replacesAReadOnlyBackup_data() {
  QTest::addColumn<int>("mode");          // of the old backup
  QTest::addColumn<bool>("rootsBackup");  // the old one left by a run as root, replaced by another user
  QTest::addColumn<int>("after");         // of the new one
  // The new mode is the old one with read and write added for the owner: 0444 becomes 0644 and
  // 0460 becomes 0660. For mode 0000 the last column is not compared, since that write is expected
  // to fail.
  QTest::newRow("r--r--r--, a copy of the player's file") << 0444 << false << 0644;
  QTest::newRow("r--------") << 0400 << false << 0600;
  QTest::newRow("r--rw----") << 0460 << false << 0660;
  QTest::newRow("---------: its tail cannot be read") << 0000 << false << 0;
  QTest::newRow("rw-r--r--, root's") << 0644 << true << 0644;
  QTest::newRow("r--r--r--, root's") << 0444 << true << 0644;
}

// The old backup's permissions do not stop a new one: it is made beside the
// old one and renamed over it, and its owner may read and write it.
void TestImage::replacesAReadOnlyBackup() {
#ifdef Q_OS_WIN
  QSKIP("permission bits as POSIX has them (tst_windows_platform covers the read-only attribute)");
#else
  QFETCH(int, mode);
  QFETCH(bool, rootsBackup);
  QFETCH(int, after);
  const bool root = ::geteuid() == 0;
  if (rootsBackup && !root) QSKIP("making a file of root's needs root");
  constexpr uid_t kOtherUser = 65534;  // nobody
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.dat"));
  const QByteArray old = patternBytes(700, 13);
  writeBytes(path, old);
  QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
  FakePlatform platform;
  SettingsImage image = filledImage(8);
  Storage storage(platform, image);
  FileResult written;
  if (root) {
    // Permission bits stop no write of root's: the backup is written by
    // another user, whose folder it is (the old file is that user's too,
    // or root's). The saved user id lets the test become root again.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    // A group of -1 leaves the file's group unchanged. In the rows of root's backup the file stays
    // root's, so the other user has to replace a file that is not its own.
    if (!rootsBackup) QCOMPARE(::chown(QFile::encodeName(path).constData(), kOtherUser, gid_t(-1)), 0);
    // Real and effective user change while the saved one stays 0. The result of the write is only
    // stored until the process is root again: a check that failed in between would return and
    // leave the remaining tests running as the other user.
    QCOMPARE(::setresuid(kOtherUser, kOtherUser, 0), 0);
    written = storage.writeImage(path);
    QCOMPARE(::setresuid(0, 0, 0), 0);
  } else {
    written = storage.writeImage(path);
  }
  if (mode == 0) {
    // Its tail cannot be read: the backup fails and leaves it whole.
    QCOMPARE(written.reason, text::kAccessDenied);
    // The owner needs a read permission again before the test itself can look at the content.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    QCOMPARE(readBytes(path), old);
    return;
  }
  QVERIFY2(written, qPrintable(written.reason));
  struct stat st {};
  QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
  // The mask drops the file type from st_mode and keeps the permission bits with set-user-id,
  // set-group-id and sticky.
  QCOMPARE(int(st.st_mode & 07777), after);
  // The new file belongs to whoever wrote it, even where the old one was root's: the sign that it
  // was replaced and not rewritten in place.
  if (root) QCOMPARE(st.st_uid, kOtherUser);
  // The image's 621 bytes, then the 79 last bytes of the 700 in the old backup.
  QCOMPARE(readBytes(path), image.fileBytes() + old.mid(621));
  QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("settings.dat")});
#endif
}

void TestImage::refusesWhatIsNotARegularFile_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("directory") << "directory";
#ifndef Q_OS_WIN  // FIFOs and symbolic links as POSIX has them
  QTest::newRow("fifo") << "fifo";
  QTest::newRow("symbolic link to a file") << "symlink";
  QTest::newRow("dangling symbolic link") << "dangling";
#endif
}

// Each kind of entry stands at the very path that is read and written. Both calls must fail, the
// read without changing a cell and the write with a reason to show.
void TestImage::refusesWhatIsNotARegularFile() {
  QFETCH(QString, kind);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.dat"));
  const QString elsewhere = dir.filePath(QStringLiteral("elsewhere/target.dat"));
  const QByteArray targetBytes = patternBytes(621, 9);
  if (kind == QStringLiteral("directory")) {
    QVERIFY(QDir().mkpath(path));
#ifndef Q_OS_WIN
  } else if (kind == QStringLiteral("fifo")) {
    // Opening a FIFO normally waits for its other end, and nothing opens that end here, so a plain
    // open would block the test.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
#endif
  } else {
    if (kind == QStringLiteral("symlink")) writeBytes(elsewhere, targetBytes);
    // The link is made at path and points to elsewhere. In the dangling case the target was not
    // created.
    QVERIFY(QFile::link(elsewhere, path));
  }
  FakePlatform platform;
  const SettingsImage before = filledImage();
  SettingsImage image = before;
  Storage storage(platform, image);
  // Neither may hang on a FIFO nor go through the link.
  QVERIFY(!storage.readImage(path));
  QCOMPARE(image, before);
  const FileResult written = storage.writeImage(path);
  QVERIFY(!written);
  QVERIFY(!written.reason.isEmpty());
  // The refusal has to reach the link's target too: an existing one keeps its bytes, and a missing
  // one is not created.
  if (kind == QStringLiteral("symlink")) QCOMPARE(readBytes(elsewhere), targetBytes);
  if (kind == QStringLiteral("dangling")) QVERIFY(!QFile::exists(elsewhere));
}

void TestImage::backupPath_data() {
  QTest::addColumn<QString>("programFolder");
  QTest::addColumn<QString>("backup");
  QTest::newRow("folder") << "/opt/outils"
                          << "/opt/outils/settings.dat";
  // Exactly one slash joins folder and file name, whether or not the folder ends with one; for the
  // root folder the result is "/settings.dat" and not "//settings.dat".
  QTest::newRow("folder with slash") << "/opt/outils/"
                                     << "/opt/outils/settings.dat";
  QTest::newRow("root") << "/"
                        << "/settings.dat";
}

void TestImage::backupPath() {
  QFETCH(QString, programFolder);
  QFETCH(QString, backup);
  FakePlatform platform;
  platform.setProgramFolder(programFolder);
  SettingsImage image;
  // Only the path is worked out: the folders in these rows need not exist.
  QCOMPARE(Storage(platform, image).backupPath(), backup);
}

// Runs on a QCoreApplication, without a display: nothing tested here needs a window.
QTEST_GUILESS_MAIN(TestImage)
#include "tst_image.moc"
