// The station directory on the FM page: the cities in cityList, the stations of
// the chosen city in stationList, and a double-click that copies a station's
// frequency into the target box.
//
// The file is read again at every selection. The window keeps being served
// while a long file is read: pending events run at least every 40 ms of work,
// and a new selection made meanwhile stops the running reading, which closes
// its file, before the new one opens it. A record the reader cuts is told on
// standard error by the start-up load; the selections read it cut the same
// way, and say nothing more.
#include "settings_window.h"

#include "layout.h"
#include "messages.h"

#include "stations/station_file.h"
#include "stations/station_records.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace ovaro {
namespace {

constexpr qint64 kServeEventsEveryMs = 40;
// The clock is read after this many characters of work (some tens of
// microseconds), not after every record: the load of a directory of small
// records read it 36,000 times.
constexpr qsizetype kCharactersBetweenClockReadings = 16 * 1024;

// An entry of thousands of characters (a record the reader cut) is no use
// whole in a list: such an entry is shown shortened in the middle, and its
// whole text stays with it for the selection.
constexpr qsizetype kLongestShownEntry = 1000;
constexpr int kWholeEntryRole = Qt::UserRole;

// Adds the entries to the city list, and empties them.
void addCityEntries(QComboBox* cities, QStringList& entries) {
  const int first = cities->count();
  QList<std::pair<int, QString>> shortened;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    QString& entry = entries[i];
    if (entry.size() <= kLongestShownEntry) continue;
    shortened.append({first + int(i), entry});
    entry = entry.left(kLongestShownEntry / 2) + QChar(0x2026) + entry.right(kLongestShownEntry / 2);
  }
  cities->addItems(entries);
  for (const auto& [index, whole] : shortened) cities->setItemData(index, whole, kWholeEntryRole);
  entries.clear();
}

QString wholeEntry(const QComboBox* cities, int index) {
  const QVariant whole = cities->itemData(index, kWholeEntryRole);
  return whole.isValid() ? whole.toString() : cities->itemText(index);
}

// Tells of each record the reader cut, by its line, on standard error: the
// first few on a line each, the others in one line at the end, so that a
// file of a million long lines does not flood the terminal.
class CutRecords {
 public:
  static constexpr qint64 kNamed = 10;
  CutRecords(Platform& platform, QString path) : platform_(platform), path_(std::move(path)) {}
  void note(const StationReader& reader) {
    if (!reader.wasCut()) return;
    if (++count_ <= kNamed)
      platform_.warn(text::stationRecordCut(path_, reader.line(), StationReader::kLongestRecord));
  }
  void finish() {
    if (count_ > kNamed)
      platform_.warn(text::moreStationRecordsCut(path_, count_ - kNamed, StationReader::kLongestRecord));
  }

 private:
  Platform& platform_;
  QString path_;
  qint64 count_ = 0;
};

// Serves pending events when the work since the last time has taken long enough.
class EventServer {
 public:
  EventServer() { timer_.start(); }
  // True once enough work has been done since events were last served;
  // characters: the work done since the last call, one more counted for it.
  bool due(qsizetype characters) {
    work_ += characters + 1;
    if (work_ < kCharactersBetweenClockReadings) return false;
    work_ = 0;
    return timer_.elapsed() >= kServeEventsEveryMs;
  }
  // The same for a reading: the work is what the reader went through since
  // the last call, the part of a record it cut off included.
  bool due(const StationReader& reader) {
    const qint64 read = reader.charactersRead();
    const qint64 work = read - read_;
    read_ = read;
    return due(qsizetype(work));
  }
  void serve() {
    QCoreApplication::processEvents();
    timer_.restart();
  }

 private:
  QElapsedTimer timer_;
  qsizetype work_ = 0;
  qint64 read_ = 0;
};

}  // namespace

void SettingsWindow::loadStationDirectory() {
  stationFilePath_ = platform_.stationFolder() + QStringLiteral("station_fm2.csv");
  {
    // A missing or unreadable directory leaves the lists empty.
    const std::unique_ptr<QIODevice> file = platform_.openForReading(stationFilePath_);
    if (!file) return;
    const QSignalBlocker quiet(fm.cityList);  // no selection before the whole list is in
    StationReader reader(*file);
    EventServer events;
    CutRecords cut(platform_, stationFilePath_);
    QStringList entries;
    QString record;
    while (reader.next(record)) {
      cut.note(reader);
      if (std::optional<QString> entry = cityEntry(record)) entries << std::move(*entry);
      if (events.due(reader)) {
        addCityEntries(fm.cityList, entries);
        events.serve();
      }
    }
    addCityEntries(fm.cityList, entries);
    fm.cityList->setCurrentIndex(-1);
    cut.finish();
  }
  if (fm.cityList->count() > 0) fm.cityList->setCurrentIndex(0);  // lists the first city's stations
}

void SettingsWindow::selectCity() {
  if (cityFillRunning_) {
    cityFillRestart_ = true;  // the running reading stops and starts again on the new choice
    return;
  }
  cityFillRunning_ = true;
  do {
    cityFillRestart_ = false;
    fillStationList();
  } while (cityFillRestart_);
  cityFillRunning_ = false;
}

void SettingsWindow::fillStationList() {
  const QString city = cityOfEntry(wholeEntry(fm.cityList, fm.cityList->currentIndex()));
  fm.stationList->clear();
  const std::unique_ptr<QIODevice> file = platform_.openForReading(stationFilePath_);
  if (!file) return;
  EventServer events;
  StationReader reader(*file);
  QString record;
  QString chosen;  // the last record of that city
  while (reader.next(record)) {
    if (recordIsCity(record, city)) chosen = record;
    if (events.due(reader)) events.serve();
    if (cityFillRestart_) return;
  }
  QStringList pending;
  for (const QString& line : stationLines(chosen)) {
    pending << line;
    if (events.due(line.size())) {
      fm.stationList->addItems(pending);
      pending.clear();
      events.serve();
    }
    if (cityFillRestart_) return;
  }
  fm.stationList->addItems(pending);
}

void SettingsWindow::transferStation() {
  const EditStep step(*this);
  const QListWidgetItem* line = fm.stationList->currentItem();
  if (line == nullptr || !line->isSelected()) return;  // nothing chosen: nothing to copy
  const int filled = nextFmBox_;
  fm.boxes[filled]->setText(beforeFirstBlank(line->text()));
  nextFmBox_ = static_cast<qint16>((filled + 1) % kFmBoxes);
  setBoxColour(fm.boxes[nextFmBox_], kBoxNextTarget);
  setBoxColour(fm.boxes[filled], kBoxWhite);
  describeTargetBox();
}

}  // namespace ovaro
