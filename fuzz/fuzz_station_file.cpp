// fuzz_station_file: any bytes (up to 16 KiB, room for records longer than
// the reader keeps) as station_fm2.csv, through the start-up load of the city
// list, a city selection and a station transfer.
//
// The window reads the file in pieces whose size comes from the input, so
// that record ends, CR LF pairs, quotes and UTF-8 sequences fall across the
// reader's chunk boundaries; the expected records are read from the same
// bytes in one piece. The first bytes also choose the city, the line and the
// target box. Checked:
// - the reader gives the same records wherever its reads stop;
// - cityList holds one entry per record with a city key, in the file's order;
// - standard error was told the line of each record cut (the first ten, then
//   how many more), by the start-up load alone;
// - a selection lists the stations of the last record of that city, at least
//   one line;
// - a transfer copies beforeFirstBlank of the selected line into the target box, and
//   nextFmBox moves on to the next box, within 0..19;
// - every reading closes its file, and nothing is shown in a message box.
#include "fuzz_window.h"
#include "support/window_access.h"
#include "support/window_fixture.h"

#include "messages.h"
#include "stations/station_file.h"
#include "stations/station_records.h"
#include "support/settings_files.h"

#include <QBuffer>
#include <QTest>

#include <cstdint>

using namespace ovaro;
using ovaro::fuzz::check;

namespace {

constexpr int kMaxInput = 16 * 1024;

fuzz::FuzzWindow* window = nullptr;  // the process's window

// The records of a station file, and the lines of those cut.
struct Records {
  QStringList records;
  QList<qint64> cutLines;
  bool operator==(const Records& other) const { return records == other.records && cutLines == other.cutLines; }
};

// The records of a station file, read in pieces of this size (0: whole).
Records recordsOf(const QByteArray& bytes, qint64 piece) {
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(bytes);
  check(buffer->open(QIODevice::ReadOnly), "cannot open a buffer");
  const std::unique_ptr<QIODevice> device = fuzz::inPieces(std::move(buffer), piece);
  StationReader reader(*device);
  Records read;
  QString record;
  while (reader.next(record)) {
    check(record.size() <= StationReader::kLongestRecord, "a record longer than the reader keeps", record.size());
    read.records << record;
    if (reader.wasCut()) read.cutLines << reader.line();
  }
  check(!reader.failed(), "reading from memory failed");
  return read;
}

// What standard error is told of the cut records of the file at path.
QStringList cutRecordsTold(const QString& path, const QList<qint64>& lines) {
  constexpr qsizetype kNamed = 10;
  QStringList told;
  for (const qint64 line : lines.mid(0, kNamed))
    told << text::stationRecordCut(path, line, StationReader::kLongestRecord);
  if (lines.size() > kNamed)
    told << text::moreStationRecordsCut(path, lines.size() - kNamed, StationReader::kLongestRecord);
  return told;
}

// The entries of cityList, each whole: the list shows an entry of more than
// a thousand characters shortened, and keeps its whole text as its
// Qt::UserRole data.
QStringList wholeEntries(const SettingsWindow& window) {
  QStringList entries;
  for (int i = 0; i < window.fm.cityList->count(); ++i) {
    const QString shown = window.fm.cityList->itemText(i);
    const QVariant whole = window.fm.cityList->itemData(i, Qt::UserRole);
    check(shown.size() <= 1001, "an entry shown whole that is too long to show", shown.size());
    entries << (whole.isValid() ? whole.toString() : shown);
  }
  return entries;
}

int byteAt(const std::uint8_t* data, std::size_t size, std::size_t i) { return i < size ? data[i] : 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::startApplication(argc, argv, kMaxInput);
  window = &fuzz::startWindow(test::cleanSettingsFile(1));  // no station file at start-up
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;
  const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  fuzz::FuzzWindow& w = *window;
  SettingsWindow& window = w.window();
  fuzz::FuzzPlatform& platform = w.platform();

  // The FM page as start-up leaves it before the directory is read.
  {
    const QSignalBlocker quiet(window.fm.cityList);
    window.fm.cityList->clear();
  }
  window.fm.stationList->clear();
  platform.messages.clear();
  platform.warnings.clear();
  test::writeBytes(w.stationsPath(), file);
  platform.stationReadPiece = byteAt(data, size, 0) % 64;  // 0: whole chunks

  window.loadStationDirectory();

  const Records read = recordsOf(file, 0);
  const QStringList& records = read.records;
  check(recordsOf(file, platform.stationReadPiece) == read, "the records depend on where the reads stop",
        platform.stationReadPiece);
  const QStringList told = cutRecordsTold(w.stationsPath(), read.cutLines);
  check(platform.warnings == told, "standard error was not told the lines of the records cut",
        platform.warnings.size());
  QStringList entries;
  for (const QString& record : records)
    if (const std::optional<QString> entry = cityEntry(record)) entries << *entry;
  check(wholeEntries(window) == entries, "the city list is not one entry per record with a city key",
        window.fm.cityList->count());
  check(platform.textFilesOpen == 0, "the start-up load left the station file open");

  if (entries.isEmpty()) {
    check(window.fm.cityList->currentIndex() == -1 && window.fm.stationList->count() == 0,
          "an empty directory filled a list");
  } else {
    check(window.fm.cityList->currentIndex() == 0, "start-up did not choose the first city");
    const int city = byteAt(data, size, 1) % int(entries.size());
    window.fm.cityList->setCurrentIndex(city);
    QString chosen;
    const QString name = cityOfEntry(entries[city]);
    for (const QString& record : records)
      if (recordIsCity(record, name)) chosen = record;
    const QStringList lines = test::stationLines(window);
    check(!lines.isEmpty(), "a selection left stationList empty", city);
    check(lines == stationLines(chosen), "the station list does not list the stations of the city's last record",
          city);
    check(platform.textFilesOpen == 0, "a selection left the station file open");
  }

  // The transfer: a double-click on a line, or Enter on it.
  const int target = byteAt(data, size, 2) % 20;
  test::WindowAccess::nextFmBox(window) = static_cast<qint16>(target);  // as a click on that box leaves it
  const QString boxBefore = window.fm.boxes[target]->text();
  const int how = byteAt(data, size, 3);
  if (window.fm.stationList->count() > 0) {
    QListWidgetItem* line = window.fm.stationList->item((how >> 1) % window.fm.stationList->count());
    window.fm.stationList->scrollToItem(line);
    const QPoint at = window.fm.stationList->visualItemRect(line).center();
    QTest::mouseClick(window.fm.stationList->viewport(), Qt::LeftButton, {}, at);
    check(window.fm.stationList->currentItem() == line && line->isSelected(), "a click did not select the line");
    if (how & 1) QTest::mouseDClick(window.fm.stationList->viewport(), Qt::LeftButton, {}, at);
  }
  if (window.fm.stationList->count() == 0 || !(how & 1)) QTest::keyClick(window.fm.stationList, Qt::Key_Return);
  if (window.fm.stationList->count() > 0) {
    const QString expected = beforeFirstBlank(window.fm.stationList->currentItem()->text());
    check(window.fm.boxes[target]->text() == expected, "the box did not receive beforeFirstBlank of the line",
          target);
    check(window.nextFmBox() == (target + 1) % kFmBoxes, "the target did not move on to the next box",
          window.nextFmBox());
    check(window.fm.boxes[window.nextFmBox()]->palette().color(QPalette::Base) == kBoxNextTarget,
          "the next target box is not light cyan", window.nextFmBox());
    check(window.fm.boxes[target]->palette().color(QPalette::Base) == kBoxWhite, "the filled box is not white",
          target);
  } else {
    check(window.nextFmBox() == target && window.fm.boxes[target]->text() == boxBefore,
          "a transfer with no line moved");
  }
  check(window.nextFmBox() >= 0 && window.nextFmBox() <= 19, "the target box beyond 0..19", window.nextFmBox());
  check(platform.messages.isEmpty(), "the station directory showed a message");
  check(platform.warnings == told, "a selection told standard error again", platform.warnings.size());
  return 0;
}
