// A station directory that is outside input gone wrong: a line of 100 MB,
// binary noise, a file removed or replaced after start-up. The program does
// not crash and the window stays usable: the lists open and draw, a city can
// be chosen, the FM boxes still validate.
#include "support/volumes.h"
#include "support/window_fixture.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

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
void typeAndValidate(SettingsWindow& form, const QString& text) {
  QLineEdit* box = form.fm.boxes[0];
  QTest::mouseClick(box, Qt::LeftButton);
  box->selectAll();
  QTest::keyClicks(box, text);
  QTest::mouseClick(form.fm.validateButton, Qt::LeftButton);
}

// Opens the city list, has it drawn, and closes it again.
void openAndDrawCities(SettingsWindow& form) {
  form.fm.cityList->showPopup();
  form.fm.cityList->view()->grab();  // paints the lines it shows
  form.fm.cityList->hidePopup();
}

// Chooses a city in the open list, as a user scrolls to it and clicks.
void clickCity(SettingsWindow& form, int index) {
  form.fm.cityList->showPopup();
  QAbstractItemView* view = form.fm.cityList->view();
  const QModelIndex item = view->model()->index(index, form.fm.cityList->modelColumn());
  view->scrollTo(item);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
}

// Chooses a city with the keyboard, as a user does.
void chooseCity(SettingsWindow& form, int index) {
  form.fm.cityList->setFocus();
  while (form.fm.cityList->currentIndex() < index) QTest::keyClick(form.fm.cityList, Qt::Key_Down);
  while (form.fm.cityList->currentIndex() > index) QTest::keyClick(form.fm.cityList, Qt::Key_Up);
}

}  // namespace

class TestStationFaults : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void longLine_data();
  void longLine();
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
  const int stations = pairs ? int((file.size() - head.size()) / unit.size()) : 1;
  file += "\r\n" + kParis + "\r\n" + kLyon + "\r\n";
  std::unique_ptr<StartedWindow> w;
  {
    const Deadline deadline(180, QStringLiteral("start-up"));
    w = std::make_unique<StartedWindow>(cleanSettingsFile(71), QByteArray(), file);
  }
  file.clear();  // on disk now
  file.squeeze();
  SettingsWindow& form = w->window();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTest::mouseClick(form.fmPageButton, Qt::LeftButton);
  QCOMPARE(form.fm.cityList->count(), 3);
  QCOMPARE(form.fm.stationList->count(), stations);  // the long line's city, chosen at start-up

  {
    // Generous, but a list that measures each of millions of lines takes longer.
    const Deadline deadline(60, QStringLiteral("using the lists"));
    form.fm.stationList->grab();
    chooseCity(form, 1);
    QCOMPARE(form.fm.stationList->count(), 2);
    QCOMPARE(form.fm.stationList->item(1)->text(), QStringLiteral("104.3 RTL"));
    form.fm.stationList->grab();
    chooseCity(form, 0);
    QCOMPARE(form.fm.stationList->count(), stations);
    form.fm.stationList->grab();
  }
  typeAndValidate(form, QStringLiteral("101,3"));
  QCOMPARE(form.image().frequency(0), 101300);
  QCOMPARE(w->platform().messages, QStringList());

  // An entry of millions of characters is shown shortened; its city is still its whole text.
  for (int i = 0; i < form.fm.cityList->count(); ++i) QVERIFY(form.fm.cityList->itemText(i).size() <= 1001);
  {
    const Deadline deadline(60, QStringLiteral("opening the city list"));
    openAndDrawCities(form);
  }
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
  SettingsWindow& form = w->window();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTest::mouseClick(form.fmPageButton, Qt::LeftButton);
  QVERIFY(form.fm.cityList->count() > 2);
  QCOMPARE(form.fm.cityList->itemText(0), QStringLiteral("Paris (Paris)"));
  {
    const Deadline deadline(120, QStringLiteral("using the lists"));
    openAndDrawCities(form);
    for (int i : {1, 2, form.fm.cityList->count() / 2, form.fm.cityList->count() - 1}) {
      clickCity(form, i);
      QCOMPARE(form.fm.cityList->currentIndex(), i);
      QVERIFY(form.fm.stationList->count() >= 1);
      form.fm.stationList->grab();
    }
  }
  typeAndValidate(form, QStringLiteral("95.5"));
  QCOMPARE(form.image().frequency(0), 95500);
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
  SettingsWindow& form = w.window();
  form.show();
  QTest::mouseClick(form.fmPageButton, Qt::LeftButton);
  QCOMPARE(form.fm.stationList->count(), 2);
  QVERIFY(QFile::remove(w.stationsPath()));
  if (what == QStringLiteral("folder")) QVERIFY(QDir().mkpath(w.stationsPath()));
  if (what == QStringLiteral("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(w.stationsPath()).constData(), 0666), 0);

  {
    const Deadline deadline(60, QStringLiteral("choosing a city"));
    chooseCity(form, 1);
  }
  // The cities read at start-up stay; the stations cannot be read any more.
  QCOMPARE(form.fm.cityList->count(), 2);
  QCOMPARE(form.fm.cityList->currentIndex(), 1);
  QCOMPARE(form.fm.stationList->count(), 0);
  // A double-click on the empty list copies nothing.
  QTest::mouseDClick(form.fm.stationList->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QCOMPARE(form.nextFmBox(), qint16(0));
  typeAndValidate(form, QStringLiteral("88,4"));
  QCOMPARE(form.image().frequency(0), 88400);
  QCOMPARE(w.platform().messages, QStringList());
}

QTEST_MAIN(TestStationFaults)
#include "tst_station_faults.moc"
