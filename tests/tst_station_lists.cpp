// The station directory on the FM page, through the real controls: the
// cities in cityList, the stations in stationList, and copying a station into the
// target box.
#include "messages.h"
#include "stations/station_file.h"
#include "stations/station_records.h"
#include "support/settings_files.h"
#include "support/window_fixture.h"

#include <QAbstractItemView>
#include <QPaintEngine>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace ovaro;
using namespace ovaro::test;

namespace {

// Chooses a city as a user does with the keyboard: focus the list, move to it.
void chooseCity(SettingsWindow& window, int index) {
  window.fm.cityList->setFocus();
  while (window.fm.cityList->currentIndex() < index) QTest::keyClick(window.fm.cityList, Qt::Key_Down);
  while (window.fm.cityList->currentIndex() > index) QTest::keyClick(window.fm.cityList, Qt::Key_Up);
}

// A text as UTF-16 little-endian, after its byte order mark when marked.
QByteArray utf16le(const QString& text, bool marked = true) {
  QByteArray bytes = marked ? QByteArray("\xFF\xFE") : QByteArray();
  for (const QChar c : text) {
    bytes += char(c.unicode() & 0xFF);
    bytes += char(c.unicode() >> 8);
  }
  return bytes;
}

// A line of stations longer than the reader keeps: "KEY;Note" and pairs up to
// about length characters.
QString longLine(const QString& key, int length) {
  QString line = key + QStringLiteral(";Note");
  for (int i = 0; line.size() < length; ++i)
    line += QStringLiteral(";%1.%2;Radio %3").arg(88 + i % 20).arg(i % 10).arg(i);
  return line;
}

// Double-clicks line i of stationList.
void doubleClickLine(SettingsWindow& window, int i) {
  QListWidgetItem* item = window.fm.stationList->item(i);
  const QRect rect = window.fm.stationList->visualItemRect(item);
  QTest::mouseClick(window.fm.stationList->viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(window.fm.stationList->viewport(), Qt::LeftButton, {}, rect.center());
}

// Passes everything on to the list's own delegate, and counts the entries it
// is asked to measure.
class MeasureCounter : public QStyledItemDelegate {
 public:
  explicit MeasureCounter(QAbstractItemDelegate* own) : QStyledItemDelegate(own), own_(own) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    own_->paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ++measured;
    return own_->sizeHint(option, index);
  }
  mutable int measured = 0;

 private:
  QAbstractItemDelegate* own_;
};

// A paint device that keeps the texts painted on it, as they are drawn.
class DrawnTexts : public QPaintDevice {
 public:
  QStringList texts;
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
      case PdmHeight: return 1000;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      default: return QPaintDevice::metric(metric);
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(QStringList& texts) : texts_(texts) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts_ << item.text(); }
    Type type() const override { return User; }

   private:
    QStringList& texts_;
  };
  mutable Engine engine_{texts};
};

// What a widget shows of its text: the texts it draws.
QStringList drawnBy(QWidget* widget) {
  DrawnTexts device;
  QPainter painter(&device);
  widget->render(&painter);
  painter.end();
  return device.texts;
}

}  // namespace

class TestStationLists : public QObject {
  Q_OBJECT

 private slots:
  void stationLines_data();
  void stationLines();
  void laterRecordOfTheSameCityWins();
  void commaInAFrequencySplitsTheRecord();
  void missingOrEmptyDirectory_data();
  void missingOrEmptyDirectory();
  void oddFilesReadAlikeAtStartAndOnSelection_data();
  void oddFilesReadAlikeAtStartAndOnSelection();
  void everySelectionReadsTheFileAgain();
  void newSelectionWhileFilling();
  void transferFromAToTAndBack();
  void transferAfterChoosingABox();
  void transferOfOddLines();
  void doubleClickWithNoLineSelected();
  void theShippedDirectory();
  void openingTheCityListMeasuresOnlyWhatItShows();
  void longCityNamesShowWhole();
};

void TestStationLists::stationLines_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QStringList>("stations");
  QTest::newRow("two stations") << "LYON1;Rhône;88.4;Radio Une;101.3;Radio Deux" << QStringLiteral("LYON (Rhône)")
                                << QStringList{QStringLiteral("88.4 Radio Une"), QStringLiteral("101.3 Radio Deux")};
  QTest::newRow("last name missing") << "LYON1;Rhône;88.4;Radio Une;101.3" << QStringLiteral("LYON (Rhône)")
                                     << QStringList{QStringLiteral("88.4 Radio Une"), QStringLiteral("101.3 ")};
  QTest::newRow("empty name") << "LYON1;Rhône;88.4;;101.3;Radio Deux" << QStringLiteral("LYON (Rhône)")
                              << QStringList{QStringLiteral("88.4 "), QStringLiteral("101.3 Radio Deux")};
  QTest::newRow("one closing ;") << "LYON1;Rhône;88.4;Radio Une;" << QStringLiteral("LYON (Rhône)")
                                 << QStringList{QStringLiteral("88.4 Radio Une")};
  QTest::newRow("two closing ;") << "LYON1;Rhône;88.4;Radio Une;;" << QStringLiteral("LYON (Rhône)")
                                 << QStringList{QStringLiteral("88.4 Radio Une"), QStringLiteral(" ")};
  QTest::newRow("no station") << "NICE1;Alpes" << QStringLiteral("NICE (Alpes)") << QStringList{QStringLiteral(" ")};
  QTest::newRow("no note") << "NICE1" << QStringLiteral("NICE ()") << QStringList{QStringLiteral(" ")};
  QTest::newRow("one-letter key") << "X;Divers;95.0;Radio Trois" << QStringLiteral(" (Divers)")
                                  << QStringList{QStringLiteral("95.0 Radio Trois")};
  QTest::newRow("blanks around key and note")
      << "  LYON1  ; Rhône ;88.4;Radio Une" << QStringLiteral("LYON (Rhône)") << QStringList{QStringLiteral(" ")};
  QTest::newRow("a name with a blank") << "PAU1;Béarn;102.5;Radio Une Deux" << QStringLiteral("PAU (Béarn)")
                                       << QStringList{QStringLiteral("102.5 Radio Une Deux")};
}

void TestStationLists::stationLines() {
  QFETCH(QString, line);
  QFETCH(QString, entry);
  QFETCH(QStringList, stations);
  StartedWindow w(cleanSettingsFile(), {}, windows1252(line + QStringLiteral("\r\n")));
  QCOMPARE(cityEntries(w.window()), QStringList{entry});
  QCOMPARE(w->fm.cityList->currentIndex(), 0);  // start-up selected it already
  QCOMPARE(test::stationLines(w.window()), stations);
  QCOMPARE(w.platform().messages, QStringList());
}

void TestStationLists::laterRecordOfTheSameCityWins() {
  StartedWindow w(cleanSettingsFile(), {},
                  windows1252(QStringLiteral("LYON1;Rhône;88.4;Radio Une\r\nLYON2;Ain;99.9;Radio Ain\r\n")));
  QCOMPARE(cityEntries(w.window()), (QStringList{QStringLiteral("LYON (Rhône)"), QStringLiteral("LYON (Ain)")}));
  QCOMPARE(test::stationLines(w.window()), QStringList{QStringLiteral("99.9 Radio Ain")});
  chooseCity(w.window(), 1);
  QCOMPARE(test::stationLines(w.window()), QStringList{QStringLiteral("99.9 Radio Ain")});
}

void TestStationLists::commaInAFrequencySplitsTheRecord() {
  StartedWindow w(cleanSettingsFile(), {}, windows1252(QStringLiteral("LYON1;Rhône;88,4;Radio Une\r\n")));
  QCOMPARE(cityEntries(w.window()), (QStringList{QStringLiteral("LYON (Rhône)"), QStringLiteral(" (Radio Une)")}));
  QCOMPARE(test::stationLines(w.window()), QStringList{QStringLiteral("88 ")});
}

void TestStationLists::missingOrEmptyDirectory_data() {
  QTest::addColumn<QByteArray>("file");  // null: no file at all
  QTest::newRow("missing") << QByteArray();
  QTest::newRow("empty") << QByteArray("");
  QTest::newRow("only empty lines") << QByteArray("\r\n\r\n");
}

void TestStationLists::missingOrEmptyDirectory() {
  QFETCH(QByteArray, file);
  StartedWindow w(cleanSettingsFile(), {}, file);
  QCOMPARE(w.platform().messages, QStringList());
  QCOMPARE(w->fm.cityList->count(), 0);
  QCOMPARE(w->fm.stationList->count(), 0);
  // The FM boxes keep working.
  w->fm.boxes[0]->setText(QStringLiteral("101.3"));
  QTest::mouseClick(w->fm.validateButton, Qt::LeftButton);
  QCOMPARE(w->image().frequency(0), 101300);
}

void TestStationLists::oddFilesReadAlikeAtStartAndOnSelection_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("entries");
  QTest::addColumn<QList<QStringList>>("lines");  // the stations of each entry, once chosen
  QTest::addColumn<QList<qint64>>("cutLines");    // the lines told cut on standard error
  QTest::addColumn<int>("moreCut");               // and how many more, in one line

  const QStringList orleansNimes{QStringLiteral("Orléans (Loiret)"), QStringLiteral("Nîmes (Gard)")};
  const QList<QStringList> unDeux{{QStringLiteral("88.4 Un")}, {QStringLiteral("99.9 Deux")}};
  const QString orleans = QStringLiteral("Orléans1;Loiret;88.4;Un\r\n");
  const QString nimes = QStringLiteral("Nîmes1;Gard;99.9;Deux\r\n");
  const QByteArray mark = "\xEF\xBB\xBF";
  QTest::newRow("two UTF-8 files with a byte order mark joined")
      << mark + orleans.toUtf8() + mark + nimes.toUtf8() << orleansNimes << unDeux << QList<qint64>{} << 0;
  QTest::newRow("a UTF-8 file with a byte order mark joined to a Windows-1252 one")
      << windows1252(orleans) + mark + nimes.toUtf8() << orleansNimes << unDeux << QList<qint64>{} << 0;
  QTest::newRow("two UTF-16 files joined")
      << utf16le(orleans) + utf16le(nimes) << orleansNimes << unDeux << QList<qint64>{} << 0;
  QTest::newRow("UTF-16 without its byte order mark")
      << utf16le(orleans + nimes, false) << orleansNimes << unDeux << QList<qint64>{} << 0;

  const QString tooLong = longLine(QStringLiteral("Long1"), 5000);
  const QStringList keptStations = ovaro::stationLines(tooLong.left(StationReader::kLongestRecord));
  QTest::newRow("a line of 5000 characters")
      << windows1252(QStringLiteral("Paris1;Paris;87.8;France Inter\r\n") + tooLong + QStringLiteral("\r\n") + nimes)
      << QStringList{QStringLiteral("Paris (Paris)"), QStringLiteral("Long (Note)"), QStringLiteral("Nîmes (Gard)")}
      << QList<QStringList>{{QStringLiteral("87.8 France Inter")}, keptStations, {QStringLiteral("99.9 Deux")}}
      << QList<qint64>{2} << 0;
  QString twelve;
  QStringList twelveEntries;
  QList<QStringList> twelveLines;
  QList<qint64> tenLines;
  for (int i = 0; i < 12; ++i) {
    const QString line = longLine(QStringLiteral("Ville %1x").arg(i), 5000);
    twelve += line + QStringLiteral("\r\n\r\n");  // on lines 1, 3, 5...
    twelveEntries << QStringLiteral("Ville %1 (Note)").arg(i);
    twelveLines << ovaro::stationLines(line.left(StationReader::kLongestRecord));
    if (i < 10) tenLines << 2 * i + 1;
  }
  QTest::newRow("twelve long lines: ten told, then how many more")
      << windows1252(twelve) << twelveEntries << twelveLines << tenLines << 2;
}

// What the start-up load makes of a file, each selection makes of it too:
// the city chosen finds its record, and standard error was told once.
void TestStationLists::oddFilesReadAlikeAtStartAndOnSelection() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, entries);
  QFETCH(QList<QStringList>, lines);
  QFETCH(QList<qint64>, cutLines);
  QFETCH(int, moreCut);
  StartedWindow w(cleanSettingsFile(), {}, file);
  QCOMPARE(cityEntries(w.window()), entries);
  QCOMPARE(test::stationLines(w.window()), lines.first());  // chosen at start-up
  for (int i = int(entries.size()) - 1; i >= 0; --i) {
    chooseCity(w.window(), i);
    QCOMPARE(test::stationLines(w.window()), lines[i]);
  }
  QStringList told;
  for (const qint64 line : cutLines)
    told << text::stationRecordCut(w.stationsPath(), line, StationReader::kLongestRecord);
  if (moreCut > 0) told << text::moreStationRecordsCut(w.stationsPath(), moreCut, StationReader::kLongestRecord);
  QCOMPARE(w.platform().warnings, told);
  QCOMPARE(w.platform().messages, QStringList());
}

void TestStationLists::everySelectionReadsTheFileAgain() {
  StartedWindow w(cleanSettingsFile(), {},
                  windows1252(QStringLiteral("PAU1;Béarn;102.5;Un\r\nTAU1;X;90.0;Deux\r\n")));
  const int opened = w.platform().textFilesOpened;
  writeBytes(w.stationsPath(),
             windows1252(QStringLiteral("PAU1;Béarn;102.5;Un;103.5;Trois\r\nNEW1;Y;91.0;Quatre\r\n")));
  chooseCity(w.window(), 1);
  chooseCity(w.window(), 0);
  QCOMPARE(w.platform().textFilesOpened, opened + 2);
  QCOMPARE(
      test::stationLines(w.window()),
      (QStringList{QStringLiteral("102.5 Un"), QStringLiteral("103.5 Trois")}));  // the stations as the file is now
  QCOMPARE(cityEntries(w.window()),
           (QStringList{QStringLiteral("PAU (Béarn)"), QStringLiteral("TAU (X)")}));  // the cities as at start-up
  // The same entry again reads the file again and rebuilds the same lines.
  w->fm.cityList->setCurrentIndex(-1);
  w->fm.cityList->setCurrentIndex(0);
  QCOMPARE(test::stationLines(w.window()), (QStringList{QStringLiteral("102.5 Un"), QStringLiteral("103.5 Trois")}));
}

void TestStationLists::newSelectionWhileFilling() {
  // A long file on a slow medium: reading it serves events, and a new
  // choice made meanwhile stops that reading before another one opens.
  QString big = QStringLiteral("BIG1;Long");
  for (int i = 0; i < 20000; ++i) big += QStringLiteral(";%1.%2;Station %3").arg(88 + i % 20).arg(i % 10).arg(i);
  StartedWindow w(cleanSettingsFile(), {},
                  windows1252(QStringLiteral("SMALL1;Court;95.5;Seule\r\n") + big +
                              QStringLiteral("\r\nTINY1;Petit;99.1;Autre\r\n")));
  w.platform().textReadDelayMs = 30;
  w.platform().mostTextFilesOpen = 0;
  bool switched = false;
  QTimer::singleShot(0, &w.window(), [&] {
    switched = true;
    w->fm.cityList->setCurrentIndex(2);
  });
  w->fm.cityList->setCurrentIndex(1);  // BIG: its reading serves the event above
  QVERIFY(switched);
  QCOMPARE(w->fm.cityList->currentIndex(), 2);
  QCOMPARE(test::stationLines(w.window()), QStringList{QStringLiteral("99.1 Autre")});
  QCOMPARE(w.platform().mostTextFilesOpen, 1);
  QCOMPARE(w.platform().textFilesOpen, 0);
}

void TestStationLists::transferFromAToTAndBack() {
  StartedWindow w(cleanSettingsFile(), {},
                  windows1252(QStringLiteral("PAU1;Béarn;102.5;Radio Une Deux;88.1;Autre\r\n")));
  w->show();
  QTest::mouseClick(w->fmPageButton, Qt::LeftButton);
  QCOMPARE(w->nextFmBox(), qint16(0));
  for (int n = 0; n < 20; ++n) {
    doubleClickLine(w.window(), n % 2);
    const int filled = n;
    const int next = (n + 1) % 20;
    QCOMPARE(w->fm.boxes[filled]->text(), n % 2 ? QStringLiteral("88.1") : QStringLiteral("102.5"));
    QCOMPARE(int(w->nextFmBox()), next);
    QCOMPARE(boxColour(w->fm.boxes[next]), kBoxNextTarget);
    QCOMPARE(boxColour(w->fm.boxes[filled]), kBoxWhite);
  }
  // From "T" the target went back to "A": the next station fills "A".
  doubleClickLine(w.window(), 1);
  QCOMPARE(w->fm.boxes[0]->text(), QStringLiteral("88.1"));
  QCOMPARE(w->nextFmBox(), qint16(1));
  QCOMPARE(w->statusLine->text(), text::kUnsavedWarning);  // setting a box's text warns
  // Rows "K" to "T" show what they got but are never stored.
  QCOMPARE(w->fm.boxes[15]->text(), QStringLiteral("88.1"));
}

void TestStationLists::transferAfterChoosingABox() {
  StartedWindow w(cleanSettingsFile(), {},
                  windows1252(QStringLiteral("PAU1;Béarn;102.5;Un;88.1;Deux;90.9;Trois\r\n")));
  w->show();
  QTest::mouseClick(w->fmPageButton, Qt::LeftButton);
  QTest::mouseClick(w->fm.boxes[2], Qt::LeftButton);  // "C"
  for (int i = 0; i < 3; ++i) doubleClickLine(w.window(), i);
  QCOMPARE(w->fm.boxes[2]->text(), QStringLiteral("102.5"));
  QCOMPARE(w->fm.boxes[3]->text(), QStringLiteral("88.1"));
  QCOMPARE(w->fm.boxes[4]->text(), QStringLiteral("90.9"));
  QCOMPARE(w->nextFmBox(), qint16(5));
  QCOMPARE(boxColour(w->fm.boxes[5]), kBoxNextTarget);
  for (int k : {2, 3, 4}) QCOMPARE(boxColour(w->fm.boxes[k]), kBoxWhite);
  // Validated, the copied frequencies reach the image.
  for (int k : {0, 1, 5, 6, 7, 8, 9}) w->fm.boxes[k]->setText(QStringLiteral("100.0"));
  QTest::mouseClick(w->fm.validateButton, Qt::LeftButton);
  QCOMPARE(w.platform().messages, QStringList());
  QCOMPARE(w->image().frequency(3), 88100);
}

void TestStationLists::transferOfOddLines() {
  // A frequency field that begins with a blank, and the single-blank line of
  // a city without stations: both empty the target box and move it on.
  StartedWindow w(cleanSettingsFile(), {}, windows1252(QStringLiteral("PAU1;Béarn; 102.5;Un\r\nNICE1;Alpes\r\n")));
  w->show();
  QTest::mouseClick(w->fmPageButton, Qt::LeftButton);
  QCOMPARE(test::stationLines(w.window()), QStringList{QStringLiteral(" 102.5 Un")});
  doubleClickLine(w.window(), 0);
  QCOMPARE(w->fm.boxes[0]->text(), QString());
  QCOMPARE(w->nextFmBox(), qint16(1));
  chooseCity(w.window(), 1);
  QCOMPARE(test::stationLines(w.window()), QStringList{QStringLiteral(" ")});
  doubleClickLine(w.window(), 0);
  QCOMPARE(w->fm.boxes[1]->text(), QString());
  QCOMPARE(w->nextFmBox(), qint16(2));
}

void TestStationLists::doubleClickWithNoLineSelected() {
  StartedWindow w(cleanSettingsFile(), {}, windows1252(QStringLiteral("PAU1;Béarn;102.5;Un\r\n")));
  w->show();
  QTest::mouseClick(w->fmPageButton, Qt::LeftButton);
  const QString before = w->fm.boxes[0]->text();
  // Below the only line: no line is there to select.
  const QPoint empty = w->fm.stationList->visualItemRect(w->fm.stationList->item(0)).bottomLeft() + QPoint(5, 40);
  QTest::mouseDClick(w->fm.stationList->viewport(), Qt::LeftButton, {}, empty);
  QCOMPARE(w->fm.boxes[0]->text(), before);
  QCOMPARE(w->nextFmBox(), qint16(0));
}

void TestStationLists::theShippedDirectory() {
  // data/station_fm2.csv as the program run from its build folder shows it.
  StartedWindow w(cleanSettingsFile(), {}, readBytes(QStringLiteral(OVARO_SOURCE_DIR "/data/station_fm2.csv")));
  const QStringList entries = cityEntries(w.window());
  QVERIFY2(entries.size() >= 81, qPrintable(QString::number(entries.size())));
  QCOMPARE(entries.first(), QStringLiteral("Aix-en-Provence (Bouches-du-Rhône)"));
  const int leHavre = int(entries.indexOf(QStringLiteral("Le Havre (Seine-Maritime)")));
  QVERIFY(leHavre > 0);

  chooseCity(w.window(), leHavre);
  const QStringList lines = test::stationLines(w.window());
  QVERIFY2(lines.size() >= 20, qPrintable(lines.join(QStringLiteral(" | "))));
  QVERIFY(lines.contains(QStringLiteral("88.9 France Inter")));
  QVERIFY(lines.contains(QStringLiteral("104.3 RTL")));
  QVERIFY(!lines.join(u'|').contains(QStringLiteral("France Bleu")));
  doubleClickLine(w.window(), 0);
  QCOMPARE(w->fm.boxes[0]->text(), lines.first().section(u' ', 0, 0));

  // Villeurbanne hears Lyon's transmitters.
  const int lyon = int(entries.indexOf(QStringLiteral("Lyon (Rhône)")));
  const int villeurbanne = int(entries.indexOf(QStringLiteral("Villeurbanne (Rhône)")));
  QVERIFY(lyon > 0 && villeurbanne > lyon);
  chooseCity(w.window(), lyon);
  const QStringList lyonLines = test::stationLines(w.window());
  QVERIFY(lyonLines.contains(QStringLiteral("92.0 Radio Scoop")));
  chooseCity(w.window(), villeurbanne);
  QCOMPARE(test::stationLines(w.window()), lyonLines);
}

void TestStationLists::openingTheCityListMeasuresOnlyWhatItShows() {
  // A directory of many cities, one of them with a long name: the list that
  // opens measures no more entries than it shows, and drops down below the
  // box, as wide as it, instead of widening over the window to the longest
  // entry (which measures the text of every entry at each opening).
  QString file;
  for (int i = 0; i < 5000; ++i) file += QStringLiteral("Ville %1x;Note;88.%2;Radio\r\n").arg(i).arg(i % 10);
  file += QString(300, u'L') + QStringLiteral("x;Longue\r\n");
  StartedWindow w(cleanSettingsFile(), {}, windows1252(file));
  QCOMPARE(w->fm.cityList->count(), 5001);
  w->showPage(Page::Fm);
  w->move(0, 0);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
  QAbstractItemView* list = w->fm.cityList->view();
  auto* counter = new MeasureCounter(list->itemDelegate());
  list->setItemDelegate(counter);

  w->fm.cityList->showPopup();
  QCoreApplication::processEvents();
  QWidget* popup = list->window();
  QVERIFY(popup->isVisible());
  QVERIFY2(counter->measured <= 2 * w->fm.cityList->maxVisibleItems(),
           qPrintable(QString::number(counter->measured)));
  const QRect box(w->fm.cityList->mapToGlobal(QPoint(0, 0)), w->fm.cityList->size());
  const QRect opened = popup->frameGeometry();
  // Below the box or above it (sharing at most its edge row), never over it.
  QVERIFY2(opened.top() >= box.bottom() || opened.bottom() <= box.top(),
           qPrintable(QStringLiteral("over the box: %1,%2 %3x%4")
                          .arg(opened.x())
                          .arg(opened.y())
                          .arg(opened.width())
                          .arg(opened.height())));
  QCOMPARE(opened.width(), box.width());
  QCOMPARE(list->currentIndex().row(), 0);  // the chosen city, at the top
  w->fm.cityList->hidePopup();
}

void TestStationLists::longCityNamesShowWhole() {
  // A name longer than the box is shown cut, with "…", and whole in the
  // box's tooltip; in the list that opens, the entry under the pointer has
  // its whole name as its tooltip. A short name is shown whole, with none.
  StartedWindow w(cleanSettingsFile(), {},
                  windows1252(QStringLiteral("SAINT-REMY-DE-PROVENCE1;Bouches-du-Rhône;90.2;Radio Une\r\n"
                                             "PAU1;Béarn;102.5;Radio Deux\r\n")));
  QComboBox* box = w->fm.cityList;
  w->showPage(Page::Fm);
  w->move(0, 0);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
  const QString longName = QStringLiteral("SAINT-REMY-DE-PROVENCE (Bouches-du-Rhône)");
  QCOMPARE(test::cityEntries(w.window()), (QStringList{longName, QStringLiteral("PAU (Béarn)")}));
  QVERIFY(box->fontMetrics().horizontalAdvance(longName) > box->width());
  QCOMPARE(box->currentText(), longName);
  const QStringList drawn = drawnBy(box);
  QCOMPARE(drawn.size(), 1);
  QVERIFY2(drawn.first().endsWith(QChar(0x2026)) && longName.startsWith(drawn.first().chopped(1)),
           qPrintable(drawn.first()));
  QVERIFY(box->fontMetrics().horizontalAdvance(drawn.first()) < box->width());
  QCOMPARE(box->toolTip(), longName);
  box->setCurrentIndex(1);
  QCOMPARE(drawnBy(box), QStringList{QStringLiteral("PAU (Béarn)")});
  QCOMPARE(box->toolTip(), QString());

  box->showPopup();
  QCoreApplication::processEvents();
  QAbstractItemView* list = box->view();
  auto tipOver = [list](int row) {
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  QCOMPARE(tipOver(1), QString());
  QCOMPARE(tipOver(0), longName);
  tipOver(1);
  QTRY_VERIFY(!QToolTip::isVisible());  // the tooltip goes, after its delay
  box->hidePopup();
}

QTEST_MAIN(TestStationLists)
#include "tst_station_lists.moc"
