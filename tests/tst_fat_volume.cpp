// A real FAT volume: an image made with dosfstools and mtools, mounted through
// FUSE (fusefat), found by the real platform among the machine's real mounts,
// read, written in place, unmounted and checked byte by byte with mtools.
#include "editor/settings_window.h"
#include "messages.h"
#include "startup/startup.h"
#include "support/fake_platform.h"
#include "support/volumes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace ovaro;
using ovaro::test::cleanSettingsFile;
using ovaro::test::FakePlatform;
using ovaro::test::findTool;
using ovaro::test::isMounted;
using ovaro::test::patternBytes;
using ovaro::test::readBytes;
using ovaro::test::run;
using ovaro::test::writeBytes;

namespace {
// The test's volume stays inside it (as root): another test's volumes are not
// found by its drive scan, nor its volume by theirs.
const bool kPrivateMounts = ovaro::test::enterPrivateMounts();
}  // namespace

class TestFatVolume : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void findReadAndWriteInPlace();
  void cleanup();

 private:
  QTemporaryDir dir_;
  QString image_, mountPoint_;
};

void TestFatVolume::initTestCase() {
  const QString missing = ovaro::test::missingTool({"mkfs.fat", "mcopy", "mattrib", "fusefat", "fusermount"});
  if (!missing.isEmpty())
    QSKIP(qPrintable("no FUSE FAT volume here: " + missing + " is missing (dosfstools, mtools, fusefat)"));
  if (!QFile::exists("/dev/fuse")) QSKIP("no FUSE FAT volume here: /dev/fuse is missing");
  if (!kPrivateMounts) qInfo("no mount namespace of its own: the test's volume is seen machine-wide");
  image_ = dir_.filePath("player.img");
  mountPoint_ = dir_.filePath("PLAYER");
  QVERIFY(QDir().mkpath(mountPoint_));
}

void TestFatVolume::cleanup() {
  if (!mountPoint_.isEmpty() && isMounted(mountPoint_)) run("fusermount", {"-u", mountPoint_});
}

void TestFatVolume::findReadAndWriteInPlace() {
  QCOMPARE(run(findTool("mkfs.fat"), {"-C", "-n", "OVARO", image_, "2048"}).exitCode, 0);
  const QByteArray original = cleanSettingsFile(42);
  writeBytes(dir_.filePath("settings.dat"), original);
  QCOMPARE(run("mcopy", {"-i", image_, dir_.filePath("settings.dat"), "::settings.dat"}).exitCode, 0);
  QCOMPARE(run("mattrib", {"-i", image_, "+h", "+s", "+r", "::settings.dat"}).exitCode, 0);

  const ovaro::test::Run mount = run("fusefat", {"-o", "rw+", image_, mountPoint_});
  for (int i = 0; i < 50 && !isMounted(mountPoint_); ++i) QThread::msleep(100);
  if (!isMounted(mountPoint_))
    QSKIP(qPrintable("fusefat could not mount the image here: " + QString::fromLocal8Bit(mount.output)));

  // The real drive list, the real files; only the dialogs are recorded.
  FakePlatform platform;
  QVERIFY(QDir().mkpath(dir_.filePath("program")));
  platform.setProgramFolder(dir_.filePath("program"));
  SettingsWindow form(platform);
  QVERIFY(runStartup(form));
  QCOMPARE(platform.messages, QStringList());
  QCOMPARE(form.playerRootLabel->path(), mountPoint_ + "/");
  QCOMPARE(form.storage.playerFilePath, mountPoint_ + "/SETTINGS.DAT");  // FAT shows 8.3 names upper case
  QCOMPARE(form.image.fileBytes(), original);

  // Edit a few bytes and write twice in place, then read back through the program.
  form.image[0] = 0xA5;
  form.image.encodeFrequency(3, 101300);
  form.image[620] = 0x5A;
  QTest::mouseClick(form.writePlayerButton, Qt::LeftButton);
  form.image.encodeGain(4, 2, -7);
  QTest::mouseClick(form.writePlayerButton, Qt::LeftButton);
  QCOMPARE(platform.messages.join("|"), QString());
  QCOMPARE(form.statusLine->text(), text::kWrittenToPlayer);
  const QByteArray expected = form.image.fileBytes();
  form.image = SettingsImage();
  form.loadControlsFromImage();
  QCOMPARE(form.image.fileBytes(), expected);

  QCOMPARE(run("fusermount", {"-u", mountPoint_}).exitCode, 0);
  QVERIFY(!isMounted(mountPoint_));
  const QString copied = dir_.filePath("after.dat");
  QCOMPARE(run("mcopy", {"-n", "-i", image_, "::settings.dat", copied}).exitCode, 0);
  QCOMPARE(readBytes(copied), expected);
  // The attributes survive (this FUSE driver offers no way to change them).
  const ovaro::test::Run attributes = run("mattrib", {"-i", image_, "::settings.dat"});
  QVERIFY2(attributes.output.contains("SHR"), attributes.output.constData());
  const QString fsck = findTool("fsck.fat");
  if (!fsck.isEmpty()) {
    const ovaro::test::Run check = run(fsck, {"-n", image_});
    QVERIFY2(check.exitCode == 0, check.output.constData());
  }
}

QTEST_MAIN(TestFatVolume)
#include "tst_fat_volume.moc"
