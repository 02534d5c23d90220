// The demo player's settings.dat (tools/ovaro-demo-settings): every field holds
// a value the loader accepts, and the program reads the file without a word.
#include "editor/settings_window.h"
#include "image/fields.h"
#include "image/settings_image.h"
#include "messages.h"
#include "startup/startup.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ovaro;
using ovaro::test::FakePlatform;
using ovaro::test::patternBytes;
using ovaro::test::readBytes;
using ovaro::test::writeBytes;

namespace {

struct Run {
  int exitCode;
  QByteArray errors;
};

Run generate(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(OVARO_DEMO_SETTINGS), args);
  if (!p.waitForFinished(30000)) return {-1, "timed out"};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
}

}  // namespace

class TestDemoSettings : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void everyFieldIsValid();
  void uncoveredBytesAreZero();
  void startupReadsItCleanly();
  void badArguments_data();
  void badArguments();

 private:
  QTemporaryDir dir_;
  QString player_;  // the fake player's root, ending with "/"
  QByteArray bytes_;
};

void TestDemoSettings::initTestCase() {
  QVERIFY(dir_.isValid());
  player_ = dir_.filePath(QStringLiteral("player")) + QStringLiteral("/");
  // A longer file already there: the generator replaces it, not just its start.
  writeBytes(player_ + QStringLiteral("settings.dat"), patternBytes(700, 3));
  const Run run = generate({player_ + QStringLiteral("settings.dat")});
  QVERIFY2(run.exitCode == 0, run.errors.constData());
  QVERIFY2(run.errors.isEmpty(), run.errors.constData());
  bytes_ = readBytes(player_ + QStringLiteral("settings.dat"));
  QCOMPARE(bytes_.size(), kFileSize);
}

void TestDemoSettings::everyFieldIsValid() {
  SettingsImage image;
  QVERIFY(image.load(bytes_));
  for (const IndexField& f : kIndexFields)
    QVERIFY2(SettingsImage::isValid(f, image.index(f)),
             qPrintable(QStringLiteral("index at offset %1 is %2").arg(f.offset).arg(image.index(f))));
  // Every slot, not only the first ones: a 0 would show as ",0" and be refused
  // when the frequencies are validated.
  for (int k = 0; k < kFmSlots; ++k) {
    const int khz = image.frequency(k);
    QVERIFY2(khz >= kMinFrequencyKhz && khz <= kMaxFrequencyKhz,
             qPrintable(QStringLiteral("slot %1 holds %2 kHz").arg(k).arg(khz)));
  }
  for (int p = 0; p < kPresets; ++p)
    for (int b = 0; b < kBands; ++b)
      QCOMPARE(image.gain(p, b), kBuiltInGains[static_cast<std::size_t>(p)][static_cast<std::size_t>(b)]);
  QCOMPARE(image.level(field::sound3dLevel), std::optional<int>(5));
  QCOMPARE(image.level(field::trubassLevel), std::optional<int>(5));
  QCOMPARE(int(image[field::contrast]), 50);

  // Canonical throughout: encoding the decoded values again changes no byte,
  // so the loader's write-backs leave the image as the file holds it.
  SettingsImage again = image;
  for (int p = 0; p < kPresets; ++p)
    for (int b = 0; b < kBands; ++b) again.encodeGain(p, b, image.gain(p, b));
  again.encodeLevel(field::sound3dLevel, 5);
  again.encodeLevel(field::trubassLevel, 5);
  again.encodeContrast(*image.contrast());
  QCOMPARE(again.fileBytes(), bytes_);
}

void TestDemoSettings::uncoveredBytesAreZero() {
  for (int offset = 0; offset < kFileSize; ++offset)
    if (!coveredByField(offset))
      QVERIFY2(bytes_[offset] == 0,
               qPrintable(QStringLiteral("byte %1 is %2").arg(offset).arg(quint8(bytes_[offset]))));
}

void TestDemoSettings::startupReadsItCleanly() {
  FakePlatform platform;
  QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("program"))));
  platform.setProgramFolder(dir_.filePath(QStringLiteral("program")));
  platform.addVolume(dir_.filePath(QStringLiteral("player")));
  SettingsWindow window(platform);
  QVERIFY(runStartup(window));
  QCOMPARE(platform.messages, QStringList());
  QCOMPARE(window.player().filePath(), player_ + QStringLiteral("settings.dat"));
  QCOMPARE(window.statusLine->text(), text::kFileLoaded);
  QVERIFY(window.writePlayerButton->isEnabled());
  QCOMPARE(window.image().fileBytes(), bytes_);
  // The ten FM boxes as loaded pass "    valide les fréquences FM" and store
  // the same frequencies again.
  window.fm.validateButton->click();
  QCOMPARE(platform.messages, QStringList());
  QCOMPARE(window.image().fileBytes(), bytes_);
}

void TestDemoSettings::badArguments_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("exitCode");
  QTest::newRow("no file named") << QStringList() << 2;
  QTest::newRow("two files") << QStringList{QStringLiteral("a.dat"), QStringLiteral("b.dat")} << 2;
  QTest::newRow("folder missing") << QStringList{QStringLiteral("no/such/folder/settings.dat")} << 1;
  QTest::newRow("a folder in the way") << QStringList{QStringLiteral("folder")} << 1;
}

void TestDemoSettings::badArguments() {
  QFETCH(QStringList, args);
  QFETCH(int, exitCode);
  QTemporaryDir scratch;
  QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("folder")));
  for (QString& a : args) a = scratch.filePath(a);
  const Run run = generate(args);
  QCOMPARE(run.exitCode, exitCode);
  QVERIFY(!run.errors.isEmpty());
  // Nothing written anywhere but the folder that was there.
  QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
           QStringList{QStringLiteral("folder")});
  QVERIFY(QDir(scratch.filePath(QStringLiteral("folder"))).isEmpty());
}

QTEST_MAIN(TestDemoSettings)
#include "tst_demo_settings.moc"
