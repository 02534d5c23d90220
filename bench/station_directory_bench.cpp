// The station directory: the start-up load into cityList and a city selection
// on a directory of every commune of France, each beside its floor, and the
// memory they take.
#include "bench.h"
#include "commune_directory.h"

#include "editor/settings_window.h"
#include "stations/station_file.h"
#include "stations/station_records.h"
#include "support/settings_files.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>

namespace ovaro::bench {
namespace {

// Notes that a widget has been painted.
class PaintWatch : public QObject {
 public:
  bool seen = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) seen = true;
    return false;
  }
};

QString readAndDecode(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringDecoder decode("windows-1252");
  return decode(file.readAll());
}

// Floor of the load: the file read and decoded whole, and the entries, made
// beforehand, given to cityList in one call. Returns the characters decoded.
qsizetype loadFloor(SettingsWindow& window, const QString& path, const QStringList& entries) {
  const QString text = readAndDecode(path);
  const QSignalBlocker quiet(window.fm.cityList);
  window.fm.cityList->addItems(entries);
  return text.size();
}

// Cuts text into records at commas and line ends, a CR LF being one line end
// also across two pieces of text. Counts the records ended.
class Splitter {
 public:
  void cut(QStringView text) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t u = text[i].unicode();
      if (u != u',' && u != u'\n' && u != u'\r') continue;
      const bool lineFeedOfCrLf = u == u'\n' && (i > 0 ? text[i - 1] == u'\r' : afterCr_);
      if (!lineFeedOfCrLf) ++records_;  // the record ended: text.mid(start, i - start)
      start = i + 1;
    }
    afterCr_ = !text.isEmpty() && text.back() == u'\r';
    open_ = start < text.size() || (open_ && start == 0);
  }
  qsizetype records() const { return records_ + (open_ ? 1 : 0); }

 private:
  qsizetype records_ = 0;
  bool afterCr_ = false;
  bool open_ = false;
};

// Floor of a selection: the file read in chunks of the reader's size,
// decoded as they come and cut into records. Returns the number of records.
qsizetype selectionFloor(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  QStringDecoder decode("windows-1252");
  QByteArray bytes(StationReader::kChunkBytes, Qt::Uninitialized);
  QString chars;
  Splitter splitter;
  for (;;) {
    const qint64 n = file.read(bytes.data(), bytes.size());
    if (n <= 0) break;
    const qsizetype room = decode.requiredSpace(n);
    if (chars.size() < room) chars.resize(room);
    const QChar* end = decode.appendToBuffer(chars.data(), QByteArrayView(bytes.constData(), n));
    splitter.cut(QStringView(chars.constData(), end));
  }
  return splitter.records();
}

// The same, read whole with QFile::readAll and decoded in one go.
qsizetype wholeFileSelectionFloor(const QString& path) {
  Splitter splitter;
  splitter.cut(readAndDecode(path));
  return splitter.records();
}

QStringList entriesOf(const QComboBox* combo) {
  QStringList out;
  out.reserve(combo->count());
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

QStringList linesOf(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

double megabytes(qint64 kb) { return double(kb) * 1024 / 1e6; }

// What the window must show for a directory: its cityList entries and, for
// each, the stationList lines.
struct Expected {
  QByteArray bytes;
  QString what;  // for the heading
  qsizetype records = 0;
  QStringList entries;
  QList<QStringList> lines;
};

Expected generated(const Sizes& sizes) {
  const CommuneDirectory directory = makeCommuneDirectory(sizes.communes, sizes.stationsEach);
  Expected expected;
  expected.bytes = directory.bytes;
  expected.what = QStringLiteral("%1 records of %2 stations").arg(sizes.communes).arg(sizes.stationsEach);
  expected.records = directory.communes.size();
  for (qsizetype i = 0; i < directory.communes.size(); ++i) {
    expected.entries << directory.entry(i);
    expected.lines << directory.communes[i].stations;
  }
  return expected;
}

// A real directory: the entries and lines as the program's record routines
// give them, the last record of a city winning.
std::optional<Expected> fromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  Expected expected;
  expected.bytes = file.readAll();
  QBuffer buffer(&expected.bytes);
  buffer.open(QIODevice::ReadOnly);
  StationReader reader(buffer);
  QStringList records;
  QString record;
  while (reader.next(record)) records << record;
  if (reader.failed()) return std::nullopt;
  expected.records = records.size();
  qsizetype stations = 0;
  for (const QString& r : records) {
    const std::optional<QString> entry = cityEntry(r);
    if (!entry) continue;
    QString chosen;
    for (const QString& other : records)
      if (recordIsCity(other, cityOfEntry(*entry))) chosen = other;
    expected.entries << *entry;
    expected.lines << stationLines(chosen);
    stations += (r.count(u';') - 1) / 2;
  }
  expected.what =
      QStringLiteral("%1: %2 records, %3 stations").arg(QFileInfo(path).fileName()).arg(records.size()).arg(stations);
  return expected;
}

// Opens a combo box's list as a click does and times it until the list has
// been painted; then closes it again.
double millisecondsToOpen(QComboBox* combo) {
  // The offscreen platform says at every opening that it cannot raise a window or grab the keyboard.
  static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith(QLatin1String("This plugin does not support"))) previous(type, context, message);
  });
  QAbstractItemView* const view = combo->view();
  PaintWatch painted;
  view->viewport()->installEventFilter(&painted);
  const double ms = millisecondsOf([&] {
    combo->showPopup();
    QElapsedTimer waited;
    waited.start();
    while (!painted.seen && waited.elapsed() < 120000) QCoreApplication::processEvents();
  });
  view->viewport()->removeEventFilter(&painted);
  combo->hidePopup();
  QCoreApplication::processEvents();
  return painted.seen ? ms : -1;
}

// The floor of an opening: the same opening of a combo box beside cityList,
// of its size and style, holding only as many of its entries as its list
// shows at once.
class OpeningFloor {
 public:
  explicit OpeningFloor(QComboBox* cities) : combo_(cities->parentWidget()) {
    combo_.setStyle(cities->style());
    combo_.setGeometry(cities->geometry());
    for (int i = 0; i < qMin(cities->count(), cities->maxVisibleItems()); ++i) shown_ << cities->itemText(i);
    combo_.show();
    QCoreApplication::processEvents();
  }
  ~OpeningFloor() { combo_.hide(); }
  // Its entries given again, as the load gives cityList its entries.
  double open() {
    combo_.clear();
    combo_.addItems(shown_);
    QCoreApplication::processEvents();
    return millisecondsToOpen(&combo_);
  }

 private:
  QComboBox combo_;
  QStringList shown_;
};

// Opens cityList of a window shown on its FM page, each time right after
// loading the directory again (a list lays its entries out once after they
// change, so the first opening is the one a user meets), runs times, and
// adds the figure beside its floor. The layout takes a time in proportion to
// the entries, however short, so the target is a time a click waits without
// feeling it, not a ratio to ten entries.
void benchOpening(SettingsWindow& window, int runs, const QString& what, Report& report) {
  OpeningFloor floor(window.fm.cityList);
  const int entries = window.fm.cityList->count();
  QList<double> openings, again, floors;
  for (int run = 0; run < runs; ++run) {
    window.fm.cityList->clear();
    window.loadStationDirectory();
    QCoreApplication::processEvents();
    if (window.fm.cityList->count() != entries)
      return report.fail(QStringLiteral("the directory loaded again differs"));
    openings << millisecondsToOpen(window.fm.cityList);
    again << millisecondsToOpen(window.fm.cityList);
    floors << floor.open();
  }
  if (openings.contains(-1) || again.contains(-1) || floors.contains(-1))
    return report.fail(QStringLiteral("a list never painted"));
  report.add({what,
              median(openings),
              QStringLiteral("ms"),
              median(floors),
              QStringLiteral("the same opening of a combo box holding the %1 entries its list shows")
                  .arg(qMin(entries, window.fm.cityList->maxVisibleItems())),
              {},
              100.0,
              runs});
  report.note(QStringLiteral("(the first opening after the load; the second: %1 ms)").arg(median(again), 0, 'f', 2));
}

// The city list of a directory of a million cities with one station each:
// its load, and its opening.
void benchBigCityList(const Sizes& sizes, Report& report) {
  const CommuneDirectory directory = makeCommuneDirectory(sizes.bigCities, 1);
  report.heading(QStringLiteral("City list: %1 records of 1 station, %2 MB (Windows-1252, CR LF)")
                     .arg(sizes.bigCities)
                     .arg(double(directory.bytes.size()) / 1e6, 0, 'f', 1));
  QTemporaryDir scratch;
  const QString folder = scratch.filePath(QStringLiteral("program"));
  test::writeBytes(folder + QStringLiteral("/station_fm2.csv"), directory.bytes);
  test::FakePlatform platform;
  platform.setProgramFolder(folder);
  SettingsWindow window(platform);
  window.showPage(Page::Fm);
  window.show();
  QCoreApplication::processEvents();
  const double load = millisecondsOf([&] { window.loadStationDirectory(); });
  if (window.fm.cityList->count() != directory.communes.size() ||
      window.fm.cityList->itemText(window.fm.cityList->count() - 1) != directory.entry(directory.communes.size() - 1))
    return report.fail(QStringLiteral("the big directory did not load whole"));
  report.note(QStringLiteral("(its start-up load, with the selection of entry 0: %1 ms)").arg(load, 0, 'f', 0));
  QCoreApplication::processEvents();
  benchOpening(window, sizes.bigRuns, QStringLiteral("opening of the list of %1 cities").arg(sizes.bigCities),
               report);
}

// What the memory child measured.
struct ChildMemory {
  qint64 baselineKb = -1;  // with the window shown, before the directory
  qint64 peakKb = -1;      // after the load and two selections
  double loadMs = -1;      // the start-up load, with its selection of entry 0
};

// Runs the memory child on the directory at path.
std::optional<ChildMemory> memoryOf(const QString& path, Report& report) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-child"), path});
  if (!child.waitForFinished(600000) || child.exitCode() != 0) {
    report.fail(QStringLiteral("the memory child failed: ") + QString::fromLocal8Bit(child.readAllStandardError()));
    return std::nullopt;
  }
  ChildMemory memory;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> words = line.split(' ');
    if (words.size() != 2) continue;
    if (words[0] == "baseline_kb") memory.baselineKb = words[1].toLongLong();
    if (words[0] == "peak_kb") memory.peakKb = words[1].toLongLong();
    if (words[0] == "load_ms") memory.loadMs = words[1].toDouble();
  }
  if (memory.baselineKb < 0 || memory.peakKb < 0) {
    report.fail(QStringLiteral("the memory child printed no peak"));
    return std::nullopt;
  }
  return memory;
}

// A directory no one meant to write: one line of sizes.longLineBytes with no
// comma between two cities, UTF-8 with an accent in every few words (so that
// the whole line is checked before it is decoded) and no NUL. The peak memory
// of a fresh process that loads it and chooses two cities: the reader keeps
// 4096 characters of the line and reads past the rest.
void benchLongRecord(const Sizes& sizes, Report& report) {
  report.heading(QStringLiteral("Station directory: one line of %1 MiB with no comma, between two cities")
                     .arg(sizes.longLineBytes >> 20));
  QTemporaryDir scratch;
  const QString folder = scratch.filePath(QStringLiteral("program"));
  const QString path = folder + QStringLiteral("/station_fm2.csv");
  QDir().mkpath(folder);
  {
    QFile file(path);
    const QByteArray unit = "note sans virgule \xC3\xA9 ";
    const QByteArray block = unit.repeated(int((1 << 20) / unit.size()));
    bool written = file.open(QIODevice::WriteOnly) && file.write(
                                                          "Paris1;Paris;87.8;France Inter\r\nG\xC3\xA9"
                                                          "ante1;") > 0;
    for (qint64 n = 0; written && n < sizes.longLineBytes; n += block.size())
      written = file.write(block.left(int(qMin<qint64>(block.size(), sizes.longLineBytes - n)))) > 0;
    written = written && file.write("\r\nLyon1;Rhone;88.4;Radio Une\r\n") > 0;
    if (!written) return report.fail(QStringLiteral("cannot write ") + path);
  }
  const std::optional<ChildMemory> memory = memoryOf(path, report);
  if (!memory) return;
  report.add({QStringLiteral("peak memory (VmHWM), load + 2 selections"),
              megabytes(memory->peakKb),
              QStringLiteral("MB"),
              {},
              {},
              {},
              150.0,
              0});
  report.note(QStringLiteral("(the line adds %1 MB to the fresh process; its start-up load with the selection of "
                             "entry 0 took %2 ms)")
                  .arg(megabytes(memory->peakKb - memory->baselineKb), 0, 'f', 1)
                  .arg(memory->loadMs, 0, 'f', 0));
}

}  // namespace

void benchStationDirectory(const Sizes& sizes, Report& report, const QString& directoryFile) {
  Expected directory;
  if (directoryFile.isEmpty()) {
    directory = generated(sizes);
  } else if (const std::optional<Expected> real = fromFile(directoryFile)) {
    directory = *real;
  } else {
    return report.fail(QStringLiteral("cannot read ") + directoryFile);
  }
  if (directory.entries.isEmpty()) return report.fail(QStringLiteral("the directory has no city"));
  const QStringList& entries = directory.entries;

  report.heading(QStringLiteral("Station directory: %1, %2 (Windows-1252, CR LF)")
                     .arg(directory.what)
                     .arg(directory.bytes.size() >= 1000000
                              ? QStringLiteral("%1 MB").arg(double(directory.bytes.size()) / 1e6, 0, 'f', 1)
                              : QStringLiteral("%1 kB").arg(double(directory.bytes.size()) / 1e3, 0, 'f', 1)));
  QTemporaryDir scratch;
  const QString folder = scratch.filePath(QStringLiteral("program"));
  const QString path = folder + QStringLiteral("/station_fm2.csv");
  test::writeBytes(path, directory.bytes);
  test::FakePlatform platform;
  platform.setProgramFolder(folder);

  // The load alone: with cityList's signals blocked from outside, the blocker
  // inside the load restores them blocked, and its closing selection of
  // entry 0 runs no city selection. Runs of the three kinds take turns.
  QList<double> loads, loadFloors, fullLoads;
  for (int run = 0; run < sizes.loadRuns; ++run) {
    {
      SettingsWindow window(platform);
      window.fm.cityList->blockSignals(true);
      loads << millisecondsOf([&] { window.loadStationDirectory(); });
      window.fm.cityList->blockSignals(false);
      if (run == 0 && entriesOf(window.fm.cityList) != entries)
        report.fail(QStringLiteral("the load did not give the entries of the file"));
      if (window.fm.stationList->count() != 0) report.fail(QStringLiteral("a selection ran during the load alone"));
    }
    {
      SettingsWindow window(platform);
      qsizetype decoded = 0;
      loadFloors << millisecondsOf([&] { decoded = loadFloor(window, path, entries); });
      if (decoded == 0 || window.fm.cityList->count() != entries.size())
        report.fail(QStringLiteral("the load floor read nothing or lost entries"));
    }
    {
      SettingsWindow window(platform);
      fullLoads << millisecondsOf([&] { window.loadStationDirectory(); });
      if (linesOf(window.fm.stationList) != directory.lines.first())
        report.fail(QStringLiteral("the load did not list the first city's stations"));
    }
  }
  report.add({QStringLiteral("start-up load into the city list"),
              median(loads),
              QStringLiteral("ms"),
              median(loadFloors),
              QStringLiteral("QFile::readAll + decode + cityList->addItems of the same entries"),
              1.5,
              {},
              sizes.loadRuns});
  report.note(QStringLiteral("(the load without its closing selection of entry 0; with it, as start-up runs it: "
                             "%1 ms)")
                  .arg(median(fullLoads), 0, 'f', 2));

  // Selections on a loaded window shown on its FM page, the first and the
  // last city in turn, each beside a floor. Between two timed calls the
  // window is left to lay out and paint what the selection changed.
  SettingsWindow window(platform);
  window.loadStationDirectory();
  window.showPage(Page::Fm);
  window.show();
  QCoreApplication::processEvents();
  const int last = window.fm.cityList->count() - 1;
  QList<double> firsts, lasts, floors, wholeFloors;
  for (int run = 0; run < sizes.selectionRuns; ++run) {
    for (const int index : {last, 0}) {
      const double ms = millisecondsOf([&] { window.fm.cityList->setCurrentIndex(index); });
      (index == 0 ? firsts : lasts) << ms;
      if (linesOf(window.fm.stationList) != directory.lines.value(index))
        report.fail(QStringLiteral("selecting entry %1 did not list its stations").arg(index));
      QCoreApplication::processEvents();
    }
    qsizetype records = 0, wholeRecords = 0;
    floors << millisecondsOf([&] { records = selectionFloor(path); });
    wholeFloors << millisecondsOf([&] { wholeRecords = wholeFileSelectionFloor(path); });
    if (records != directory.records || wholeRecords != records)
      report.fail(QStringLiteral("the splitter miscounted the records"));
  }
  const QString splitter = QStringLiteral("the file read in 64 KB chunks, decoded, cut at , CR LF");
  report.add({QStringLiteral("selection of the first city"), median(firsts), QStringLiteral("ms"), median(floors),
              splitter, 3.0, 50.0, sizes.selectionRuns});
  report.add({QStringLiteral("selection of the last city"), median(lasts), QStringLiteral("ms"), median(floors),
              splitter, 3.0, 50.0, sizes.selectionRuns});
  report.note(QStringLiteral("(the same floor with the file read whole by QFile::readAll and decoded in one go: "
                             "%1 ms)")
                  .arg(median(wholeFloors), 0, 'f', 2));

  // The city list opened as a click opens it, on the same window.
  benchOpening(window, sizes.selectionRuns, QStringLiteral("opening of the city list"), report);

  if (directoryFile.isEmpty()) benchBigCityList(sizes, report);

  // Memory, in a process of its own, so that the peak is the directory's and
  // not this program's.
  const std::optional<ChildMemory> memory = memoryOf(path, report);
  if (!memory) return;
  report.add({QStringLiteral("peak memory (VmHWM), load + 2 selections"),
              megabytes(memory->peakKb),
              QStringLiteral("MB"),
              {},
              {},
              {},
              150.0,
              0});
  report.note(QStringLiteral("(a fresh process: %1 MB with the window shown and no directory, so the directory "
                             "adds %2 MB)")
                  .arg(megabytes(memory->baselineKb), 0, 'f', 1)
                  .arg(megabytes(memory->peakKb - memory->baselineKb), 0, 'f', 1));

  if (directoryFile.isEmpty()) benchLongRecord(sizes, report);
}

int memoryChild(const QString& path) {
  test::FakePlatform platform;
  platform.setProgramFolder(QFileInfo(path).absolutePath());
  SettingsWindow window(platform);
  window.showPage(Page::Fm);
  window.show();
  QCoreApplication::processEvents();
  const qint64 baseline = peakResidentKb();
  const double loadMs = millisecondsOf([&] { window.loadStationDirectory(); });
  QCoreApplication::processEvents();
  window.fm.cityList->setCurrentIndex(window.fm.cityList->count() - 1);
  QCoreApplication::processEvents();
  window.fm.cityList->setCurrentIndex(0);
  QCoreApplication::processEvents();
  const qint64 peak = peakResidentKb();
  if (window.fm.cityList->count() == 0 || window.fm.stationList->count() == 0) {
    std::fprintf(stderr, "the directory at %s did not load\n", qPrintable(path));
    return 1;
  }
  std::printf("baseline_kb %lld\npeak_kb %lld\nload_ms %.1f\n", static_cast<long long>(baseline),
              static_cast<long long>(peak), loadMs);
  return 0;
}

}  // namespace ovaro::bench
