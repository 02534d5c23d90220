// A station directory that is outside input gone wrong: a line of 100 MB, a
// line of a gigabyte under a memory limit, binary noise, a file removed or
// replaced after start-up. The program does not crash and the window stays
// usable: the lists open and draw, a city can be chosen, the FM boxes still
// validate.
#include "messages.h"
#include "startup/startup.h"
#include "stations/station_file.h"
#include "stations/station_records.h"
#include "support/settings_files.h"
#include "support/volumes.h"
#include "support/window_fixture.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTest>
#include <QThread>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace ovaro;
using namespace ovaro::test;

namespace {

constexpr int kLineBytes = 100'000'000;

const QByteArray kParis = "Paris1;Paris;87.8;France Inter;104.3;RTL";
const QByteArray kLyon = "Lyon1;Rhone;88.4;Radio Une";

// One line of kLineBytes bytes that begins with head and repeats unit after it.
QByteArray makeLongLine(const QByteArray& head, const QByteArray& unit) {
  QByteArray line;
  line.reserve(kLineBytes + unit.size());
  line += head;
  while (line.size() < kLineBytes) line += unit;
  return line;
}

// The FM boxes still validate: a typed frequency reaches the image.
void typeAndValidate(SettingsWindow& window, const QString& text) {
  QLineEdit* box = window.fm.boxes[0];
  QTest::mouseClick(box, Qt::LeftButton);
  box->selectAll();
  QTest::keyClicks(box, text);
  QTest::mouseClick(window.fm.validateButton, Qt::LeftButton);
}

// Opens the city list, has it drawn, and closes it again.
void openAndDrawCities(SettingsWindow& window) {
  window.fm.cityList->showPopup();
  window.fm.cityList->view()->grab();  // paints the lines it shows
  window.fm.cityList->hidePopup();
}

// Chooses a city in the open list, as a user scrolls to it and clicks.
void clickCity(SettingsWindow& window, int index) {
  window.fm.cityList->showPopup();
  QAbstractItemView* view = window.fm.cityList->view();
  const QModelIndex item = view->model()->index(index, window.fm.cityList->modelColumn());
  view->scrollTo(item);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
}

// Chooses a city with the keyboard, as a user does.
void chooseCity(SettingsWindow& window, int index) {
  window.fm.cityList->setFocus();
  while (window.fm.cityList->currentIndex() < index) QTest::keyClick(window.fm.cityList, Qt::Key_Down);
  while (window.fm.cityList->currentIndex() > index) QTest::keyClick(window.fm.cityList, Qt::Key_Up);
}

// The gigabyte line, made on disk by the test and read by a process of its
// own under a memory limit: where the child finds its folder.
const char* const kGigabyteFolder = "OVARO_TEST_GIGABYTE_FOLDER";
constexpr qint64 kGigabyte = qint64(1) << 30;
// The one text of that line, again and again: an accent, so that the reader
// checks the whole line as UTF-8 before it decodes it; no comma and no line
// end, so that it is one record; no NUL byte, so that it is no UTF-16.
const QByteArray kGigabyteHead =
    "G\xC3\xA9"
    "ante1;";
const QByteArray kGigabyteUnit = "note sans virgule \xC3\xA9 ";

// The address space this process has mapped now (VmSize), in bytes; -1 when unknown.
qint64 addressSpace() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
  return -1;
}

// The tests' platform, whose lines for standard error also reach it, through
// the real platform's door.
class TellingPlatform : public FakePlatform {
 public:
  void warn(const QString& text) override {
    FakePlatform::warn(text);
    real_.warn(text);
  }

 private:
  SystemPlatform real_;
};

}  // namespace

class TestStationFaults : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void longLine_data();
  void longLine();
  void gigabyteLineUnderAMemoryLimit();
  void gigabyteLineChild();
  void binaryNoise();
  void goneAfterStartup_data();
  void goneAfterStartup();
};

void TestStationFaults::init() {
  // Qt says so when it cannot lay a text out: such a list is not drawn.
  QTest::failOnWarning(QRegularExpression(QStringLiteral("place-holder glyph")));
}

void TestStationFaults::longLine_data() {
  // The line is made in the test: head, then unit again and again up to 100 MB.
  QTest::addColumn<QByteArray>("head");
  QTest::addColumn<QByteArray>("unit");
  QTest::addColumn<bool>("pairs");  // unit is a station: how many the city has
  QTest::newRow("a city named by 100 MB") << QByteArray() << QByteArray("Grande ville ") << false;
  QTest::newRow("a note of 100 MB") << QByteArray("BIG1;") << QByteArray("Notes ") << false;
  QTest::newRow("a station named by 100 MB") << QByteArray("BIG1;Note;99.9;") << QByteArray("Radio ") << false;
  QTest::newRow("100 MB of stations") << QByteArray("BIG1;Note") << QByteArray(";101.1;Radio Une Deux") << true;
}

void TestStationFaults::longLine() {
  QFETCH(QByteArray, head);
  QFETCH(QByteArray, unit);
  QFETCH(bool, pairs);
  QByteArray file = makeLongLine(head, unit);
  // The reader keeps the first characters of the line, and the city lists the stations of those.
  const QString kept = QString::fromLatin1(file.left(StationReader::kLongestRecord));
  const int stations = pairs ? int(stationLines(kept).size()) : 1;
  QVERIFY(!pairs || stations > 100);
  file += "\r\n" + kParis + "\r\n" + kLyon + "\r\n";
  std::unique_ptr<StartedWindow> w;
  {
    const Deadline deadline(180, QStringLiteral("start-up"));
    w = std::make_unique<StartedWindow>(cleanSettingsFile(71), QByteArray(), file);
  }
  file.clear();  // on disk now
  file.squeeze();
  SettingsWindow& window = w->window();
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTest::mouseClick(window.fmPageButton, Qt::LeftButton);
  QCOMPARE(window.fm.cityList->count(), 3);
  QCOMPARE(window.fm.stationList->count(), stations);  // the long line's city, chosen at start-up

  {
    // Generous, but a list that measures each of millions of lines takes longer.
    const Deadline deadline(60, QStringLiteral("using the lists"));
    window.fm.stationList->grab();
    chooseCity(window, 1);
    QCOMPARE(window.fm.stationList->count(), 2);
    QCOMPARE(window.fm.stationList->item(1)->text(), QStringLiteral("104.3 RTL"));
    window.fm.stationList->grab();
    chooseCity(window, 0);
    QCOMPARE(window.fm.stationList->count(), stations);
    window.fm.stationList->grab();
  }
  typeAndValidate(window, QStringLiteral("101,3"));
  QCOMPARE(window.image().frequency(0), 101300);
  QCOMPARE(w->platform().messages, QStringList());
  // Told once on standard error, by the start-up load; the selections read it cut without a word.
  QCOMPARE(w->platform().warnings,
           QStringList{text::stationRecordCut(w->stationsPath(), 1, StationReader::kLongestRecord)});

  // An entry of thousands of characters is shown shortened; its city is still its whole text.
  for (int i = 0; i < window.fm.cityList->count(); ++i) QVERIFY(window.fm.cityList->itemText(i).size() <= 1001);
  {
    const Deadline deadline(60, QStringLiteral("opening the city list"));
    openAndDrawCities(window);
  }
}

// A line of a gigabyte with no comma, read by the window in a process of
// its own whose address space may grow by half a gigabyte at most: a reader
// that held the line would need twice its size (UTF-16) and end on
// std::bad_alloc. The file is made here, once, and removed at the end.
void TestStationFaults::gigabyteLineUnderAMemoryLimit() {
#ifdef OVARO_SANITIZED
  QSKIP("built with AddressSanitizer: its shadow memory takes terabytes of address space, which no limit can bound");
#endif
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  if (QStorageInfo(dir.path()).bytesAvailable() < 2 * kGigabyte)
    QSKIP(qPrintable(QStringLiteral("a gigabyte line needs 2 GB free in %1").arg(QDir::tempPath())));
  const QString stations = dir.filePath(QStringLiteral("program/station_fm2.csv"));
  QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("program"))));
  {
    QFile file(stations);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray block = kGigabyteUnit.repeated(int((1 << 20) / kGigabyteUnit.size()));
    QVERIFY(file.write(kParis + "\r\n" + kGigabyteHead) > 0);
    for (qint64 written = 0; written < kGigabyte; written += block.size()) QCOMPARE(file.write(block), block.size());
    QVERIFY(file.write("\r\n" + kLyon + "\r\n") > 0);
  }
  writeBytes(dir.filePath(QStringLiteral("player/settings.dat")), cleanSettingsFile(74));

  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kGigabyteFolder), dir.path());
  // Each thread of glibc's allocator reserves an arena of 64 MB of address
  // space: two arenas in all, so that the limit bounds the reading and not
  // the number of cores.
  environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("gigabyteLineChild")});
  QVERIFY(child.waitForStarted());
  const bool ended = child.waitForFinished(240'000);
  if (!ended) child.kill();
  const QByteArray out = child.readAllStandardOutput();
  const QByteArray err = child.readAllStandardError();
  QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, (out + err).constData());
  QVERIFY2(out.contains("PASS   : TestStationFaults::gigabyteLineChild()"), out.constData());
  // Standard error named the line.
  const QByteArray told = text::stationRecordCut(stations, 2, StationReader::kLongestRecord).toLocal8Bit();
  QVERIFY2(err.contains(told + '\n'), err.constData());
  QCOMPARE(err.count("ovaro-parametrage : "), 1);
}

// The window on the gigabyte line, run by gigabyteLineUnderAMemoryLimit in a
// process of its own: the address space may grow by 256 MiB from what the
// test program has mapped before the window is made, and by 16 MiB more for
// each thread Qt's pool may start (the window's images are converted there;
// a thread's stack takes 8 MiB).
void TestStationFaults::gigabyteLineChild() {
  const QString folder = qEnvironmentVariable(kGigabyteFolder);
  if (folder.isEmpty()) QSKIP("run by gigabyteLineUnderAMemoryLimit, in a process of its own");
  const qint64 before = addressSpace();
  QVERIFY(before > 0);
  const rlim_t most = rlim_t(before + kGigabyte / 4 + QThread::idealThreadCount() * (qint64(16) << 20));
  const rlimit limit{most, most};
  QCOMPARE(::setrlimit(RLIMIT_AS, &limit), 0);

  TellingPlatform platform;
  platform.setProgramFolder(folder + QStringLiteral("/program"));
  platform.addVolume(folder + QStringLiteral("/player"));
  SettingsWindow window(platform);
  QVERIFY(runStartup(window));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTest::mouseClick(window.fmPageButton, Qt::LeftButton);
  const QString city = QStringLiteral("G\u00E9ante");
  QCOMPARE(window.fm.cityList->count(), 3);
  QCOMPARE(window.fm.cityList->itemText(0), QStringLiteral("Paris (Paris)"));
  QVERIFY(window.fm.cityList->itemText(1).startsWith(city + QStringLiteral(" (note sans virgule \u00E9 note")));
  QCOMPARE(window.fm.cityList->itemText(2), QStringLiteral("Lyon (Rhone)"));
  chooseCity(window, 1);
  QCOMPARE(test::stationLines(window), QStringList{QStringLiteral(" ")});  // the cut line has no station
  chooseCity(window, 2);
  QCOMPARE(test::stationLines(window), QStringList{QStringLiteral("88.4 Radio Une")});
  openAndDrawCities(window);
  QCOMPARE(platform.messages, QStringList());
  QCOMPARE(platform.warnings, QStringList{text::stationRecordCut(folder + QStringLiteral("/program/station_fm2.csv"),
                                                                 2, StationReader::kLongestRecord)});
  qInfo("address space: %lld MB before the window, %lld MB now (limit %lld MB)", before >> 20, addressSpace() >> 20,
        qint64(limit.rlim_cur) >> 20);
}

void TestStationFaults::binaryNoise() {
  // Noise cut at its commas and line ends: many cities nobody would name
  // (and a double quote in it runs a record on to the next one).
  const QByteArray noise = patternBytes(4 * 1024 * 1024, 72);
  std::unique_ptr<StartedWindow> w;
  {
    const Deadline deadline(120, QStringLiteral("start-up"));
    w = std::make_unique<StartedWindow>(cleanSettingsFile(72), QByteArray(),
                                        kParis + "\r\n" + noise + "\r\n" + kLyon);
  }
  SettingsWindow& window = w->window();
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTest::mouseClick(window.fmPageButton, Qt::LeftButton);
  QVERIFY(window.fm.cityList->count() > 2);
  QCOMPARE(window.fm.cityList->itemText(0), QStringLiteral("Paris (Paris)"));
  {
    const Deadline deadline(120, QStringLiteral("using the lists"));
    openAndDrawCities(window);
    for (int i : {1, 2, window.fm.cityList->count() / 2, window.fm.cityList->count() - 1}) {
      clickCity(window, i);
      QCOMPARE(window.fm.cityList->currentIndex(), i);
      QVERIFY(window.fm.stationList->count() >= 1);
      window.fm.stationList->grab();
    }
  }
  typeAndValidate(window, QStringLiteral("95.5"));
  QCOMPARE(window.image().frequency(0), 95500);
  QCOMPARE(w->platform().messages, QStringList());
}

void TestStationFaults::goneAfterStartup_data() {
  QTest::addColumn<QString>("what");
  QTest::newRow("removed") << "removed";
  QTest::newRow("a folder now") << "folder";
  QTest::newRow("a FIFO now") << "fifo";
}

void TestStationFaults::goneAfterStartup() {
  QFETCH(QString, what);
  StartedWindow w(cleanSettingsFile(73), QByteArray(), kParis + "\r\n" + kLyon + "\r\n");
  SettingsWindow& window = w.window();
  window.show();
  QTest::mouseClick(window.fmPageButton, Qt::LeftButton);
  QCOMPARE(window.fm.stationList->count(), 2);
  QVERIFY(QFile::remove(w.stationsPath()));
  if (what == QStringLiteral("folder")) QVERIFY(QDir().mkpath(w.stationsPath()));
  if (what == QStringLiteral("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(w.stationsPath()).constData(), 0666), 0);

  {
    const Deadline deadline(60, QStringLiteral("choosing a city"));
    chooseCity(window, 1);
  }
  // The cities read at start-up stay; the stations cannot be read any more.
  QCOMPARE(window.fm.cityList->count(), 2);
  QCOMPARE(window.fm.cityList->currentIndex(), 1);
  QCOMPARE(window.fm.stationList->count(), 0);
  // A double-click on the empty list copies nothing.
  QTest::mouseDClick(window.fm.stationList->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QCOMPARE(window.nextFmBox(), qint16(0));
  typeAndValidate(window, QStringLiteral("88,4"));
  QCOMPARE(window.image().frequency(0), 88400);
  QCOMPARE(w.platform().messages, QStringList());
}

QTEST_MAIN(TestStationFaults)
#include "tst_station_faults.moc"
