// A real FAT volume: an image made with dosfstools and mtools, mounted through
// FUSE (fusefat), found by the real platform among the machine's real mounts,
// read, written in place, unmounted and checked byte by byte with mtools.
#include "editor/settings_window.h"
#include "messages.h"
#include "startup/startup.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"
#include "support/volumes.h"
#include "support/window_access.h"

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
  const QString missing =
      ovaro::test::missingTool({QStringLiteral("mkfs.fat"), QStringLiteral("mcopy"), QStringLiteral("mattrib"),
                                QStringLiteral("fusefat"), QStringLiteral("fusermount")});
  if (!missing.isEmpty())
    QSKIP(qPrintable(QStringLiteral("no FUSE FAT volume here: ") + missing +
                     QStringLiteral(" is missing (dosfstools, mtools, fusefat)")));
  if (!QFile::exists(QStringLiteral("/dev/fuse"))) QSKIP("no FUSE FAT volume here: /dev/fuse is missing");
  if (!kPrivateMounts) qInfo("no mount namespace of its own: the test's volume is seen machine-wide");
  image_ = dir_.filePath(QStringLiteral("player.img"));
  mountPoint_ = dir_.filePath(QStringLiteral("PLAYER"));
  QVERIFY(QDir().mkpath(mountPoint_));
}

void TestFatVolume::cleanup() {
  if (!mountPoint_.isEmpty() && isMounted(mountPoint_))
    run(QStringLiteral("fusermount"), {QStringLiteral("-u"), mountPoint_});
}

void TestFatVolume::findReadAndWriteInPlace() {
  QCOMPARE(run(findTool(QStringLiteral("mkfs.fat")),
               {QStringLiteral("-C"), QStringLiteral("-n"), QStringLiteral("OVARO"), image_, QStringLiteral("2048")})
               .exitCode,
           0);
  const QByteArray original = cleanSettingsFile(42);
  writeBytes(dir_.filePath(QStringLiteral("settings.dat")), original);
  QCOMPARE(run(QStringLiteral("mcopy"), {QStringLiteral("-i"), image_, dir_.filePath(QStringLiteral("settings.dat")),
                                         QStringLiteral("::settings.dat")})
               .exitCode,
           0);
  QCOMPARE(run(QStringLiteral("mattrib"), {QStringLiteral("-i"), image_, QStringLiteral("+h"), QStringLiteral("+s"),
                                           QStringLiteral("+r"), QStringLiteral("::settings.dat")})
               .exitCode,
           0);

  const ovaro::test::Run mount =
      run(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), image_, mountPoint_});
  for (int i = 0; i < 50 && !isMounted(mountPoint_); ++i) QThread::msleep(100);
  if (!isMounted(mountPoint_))
    QSKIP(qPrintable(QStringLiteral("fusefat could not mount the image here: ") +
                     QString::fromLocal8Bit(mount.output)));

  // The real drive list, the real files; only the dialogs are recorded.
  FakePlatform platform;
  QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("program"))));
  platform.setProgramFolder(dir_.filePath(QStringLiteral("program")));
  SettingsWindow window(platform);
  QVERIFY(runStartup(window));
  QCOMPARE(platform.messages, QStringList());
  QCOMPARE(window.playerRootLabel->path(), mountPoint_ + QStringLiteral("/"));
  QCOMPARE(window.player().filePath(),
           mountPoint_ + QStringLiteral("/SETTINGS.DAT"));  // FAT shows 8.3 names upper case
  QCOMPARE(window.image().fileBytes(), original);

  // Edit a few bytes and write twice in place, then read back through the program.
  test::WindowAccess::image(window)[0] = 0xA5;
  test::WindowAccess::image(window).encodeFrequency(3, 101300);
  test::WindowAccess::image(window)[620] = 0x5A;
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  test::WindowAccess::image(window).encodeGain(4, 2, -7);
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(platform.messages.join(QStringLiteral("|")), QString());
  QCOMPARE(window.statusLine->text(), text::kWrittenToPlayer);
  const QByteArray expected = window.image().fileBytes();
  test::WindowAccess::image(window) = SettingsImage();
  window.loadControlsFromImage();
  QCOMPARE(window.image().fileBytes(), expected);

  QCOMPARE(run(QStringLiteral("fusermount"), {QStringLiteral("-u"), mountPoint_}).exitCode, 0);
  QVERIFY(!isMounted(mountPoint_));
  const QString copied = dir_.filePath(QStringLiteral("after.dat"));
  QCOMPARE(run(QStringLiteral("mcopy"),
               {QStringLiteral("-n"), QStringLiteral("-i"), image_, QStringLiteral("::settings.dat"), copied})
               .exitCode,
           0);
  QCOMPARE(readBytes(copied), expected);
  // The attributes survive (this FUSE driver offers no way to change them).
  const ovaro::test::Run attributes =
      run(QStringLiteral("mattrib"), {QStringLiteral("-i"), image_, QStringLiteral("::settings.dat")});
  QVERIFY2(attributes.output.contains("SHR"), attributes.output.constData());
  const QString fsck = findTool(QStringLiteral("fsck.fat"));
  if (!fsck.isEmpty()) {
    const ovaro::test::Run check = run(fsck, {QStringLiteral("-n"), image_});
    QVERIFY2(check.exitCode == 0, check.output.constData());
  }
}

QTEST_MAIN(TestFatVolume)
#include "tst_fat_volume.moc"
