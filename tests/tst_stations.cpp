// The station directory: reading station_fm2.csv into records, the text
// routines, city entries and station lines, and the directory as shipped.
#include "stations/station_file.h"
#include "stations/station_records.h"
#include "stations/windows1252.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace ovaro;
using ovaro::test::FakePlatform;
using ovaro::test::writeBytes;

namespace {

// No conversion takes place, whatever the bytes: rows in Windows-1252 go through here too. The
// text ends at its first NUL, as for a C string, so rows that need NUL bytes build them with an
// explicit length instead, as QByteArray("a\0", 2) does.
QByteArray utf8(const char* text) { return QByteArray(text); }

// Every record of a file, read through the same door as the program's.
QStringList recordsOfFile(const QString& path, bool* failed = nullptr) {
  // The platform and the device are declared before the reader, so they are destroyed after it. A
  // file that cannot be opened ends the whole run through qFatal: an empty list would look like an
  // empty file.
  FakePlatform platform;
  const std::unique_ptr<QIODevice> device = platform.openForReading(path);
  if (!device) qFatal("cannot open %s", qPrintable(path));
  StationReader reader(*device);
  QStringList records;
  QString record;
  while (reader.next(record)) records << record;
  // next() returns false both at the end of the file and at a read error, so the two can be told
  // apart only here, once the loop is over.
  if (failed) *failed = reader.failed();
  return records;
}

// The records of a station file holding these bytes.
QStringList records(const QByteArray& bytes, bool* failed = nullptr) {
  // The directory and its file are deleted when this returns; the records handed back are strings
  // of their own and outlive them. Inside TestStations the slot records() hides this function,
  // hence the "::records" in the tests.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("station_fm2.csv"));
  writeBytes(path, bytes);
  return recordsOfFile(path, failed);
}

// cityList as start-up fills it.
QStringList entriesOf(const QStringList& records) {
  // A record without a key gives no entry and is passed over, so this list can be shorter than the
  // records and its indexes need not match theirs. File order is kept and duplicates stay.
  QStringList entries;
  for (const QString& r : records)
    if (const std::optional<QString> entry = cityEntry(r)) entries << *entry;
  return entries;
}

// stationList after choosing an entry: every record is looked at, the last match wins.
QStringList linesOf(const QStringList& records, const QString& entry) {
  // Only the city goes into the search, not the note: with LYON1;Rhône and LYON2;Ain in the file,
  // choosing "LYON (Rhône)" looks for LYON and ends on the LYON2 record. When nothing matches,
  // chosen stays empty, and the rows below expect a single line " " for that.
  const QString city = cityOfEntry(entry);
  QString chosen;
  for (const QString& r : records)
    if (recordIsCity(r, city)) chosen = r;
  return stationLines(chosen);
}

// A name as the stations lists write it: upper case, no accents, "_" for a
// blank in a city's name (SAINT-ETIENNE, LE_HAVRE).
QString asInTheLists(const QString& name, QChar blank = u' ') {
  // Form D splits an accented letter into the letter and its combining mark, and dropping the
  // marks leaves the plain letter: "Saint-Étienne" becomes "SAINT-ETIENNE". A letter that has no
  // such decomposition, "œ" for one, keeps its shape and is merely put in upper case.
  QString plain;
  for (const QChar c : name.normalized(QString::NormalizationForm_D))
    if (c.category() != QChar::Mark_NonSpacing) plain += c;
  return plain.toUpper().replace(u' ', blank);
}

// n short records "Pad1;pad", CR LF ended.
QByteArray padLines(int n) { return QByteArray("Pad1;pad\r\n").repeated(n); }

// Lines of 'P' that fill exactly n bytes (n >= 2), each CR LF ended and
// well under StationReader::kLongestRecord; lines: how many.
QByteArray paddingOf(int n, int& lines) {
  // The loop's lines are 1001 bytes each. It goes on while more than 1003 bytes are wanted, so at
  // least 3 are left for the last line: one P and its CR LF. For n = 2500 it adds two lines, 498
  // bytes remain, and the last line is 496 P and CR LF, which makes lines = 3.
  QByteArray bytes;
  lines = 0;
  for (; n - bytes.size() > 1003; ++lines) bytes += QByteArray(999, 'P') + "\r\n";
  bytes += QByteArray(n - bytes.size() - 2, 'P') + "\r\n";
  ++lines;
  return bytes;
}

// Fails every read once pos reaches failAt.
class FailingDevice : public QIODevice {
 public:
  FailingDevice(QByteArray bytes, qint64 failAt) : bytes_(std::move(bytes)), failAt_(failAt) {
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so the reader's
    // requests reach readData directly and pos() there is the place of the request.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  // QIODevice's own size() is 0 for a random-access device, and bytesAvailable() and atEnd() are
  // worked out from it; without this override the device would seem to be at its end from the
  // start.
  qint64 size() const override { return bytes_.size(); }

 protected:
  // The end is tested before the failure, so a failAt equal to the size gives a device that never
  // fails, which the "no failure" row uses. A read that would run past failAt is shortened to stop
  // there: the bytes before it are delivered, and the next read returns -1.
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 at = pos();
    if (at >= bytes_.size()) return 0;
    if (at >= failAt_) return -1;
    const qint64 n = std::min({maxSize, failAt_ - at, qint64(bytes_.size()) - at});
    std::memcpy(data, bytes_.constData() + at, static_cast<size_t>(n));
    return n;
  }
  // QIODevice leaves writeData pure virtual, so a read-only device has to define it all the same.
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 failAt_;
};

// Hands out at most piece bytes per read, as a slow or odd device may.
class PieceDevice : public QIODevice {
 public:
  // It opens itself unbuffered for the same reason as FailingDevice: a buffer in between would
  // gather the pieces before the reader saw them.
  PieceDevice(QByteArray bytes, qint64 piece) : bytes_(std::move(bytes)), piece_(piece) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  qint64 size() const override { return bytes_.size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    // The smallest of three limits: what is asked for, the piece, and what is left. At the end the
    // last one is 0 and the read returns 0, which is an end and not an error.
    const qint64 n = std::min({maxSize, piece_, qint64(bytes_.size()) - pos()});
    if (n <= 0) return 0;
    std::memcpy(data, bytes_.constData() + pos(), static_cast<size_t>(n));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 piece_;
};

}  // namespace

// Qt Test pairs slots by name: x_data() fills a table and x() runs once per row of it, fetching
// the columns by the names they were added under. A slot without a _data partner runs once. A
// column name or type that differs between the two is found at run time, not by the compiler.
class TestStations : public QObject {
  Q_OBJECT

 private slots:
  void textRoutines_data();
  void textRoutines();
  void records_data();
  void records();
  void chunkBoundaries_data();
  void chunkBoundaries();
  void longRecords_data();
  void longRecords();
  void shortReads_data();
  void shortReads();
  void encoding_data();
  void encoding();
  void windows1252Table();
  void windows1252AnywhereInABuffer();
  void readErrors_data();
  void readErrors();
  void entriesAndLines_data();
  void entriesAndLines();
  void shippedDirectory();
  void shippedDirectoryCoversTheLists();
};

// One text goes through three routines that know nothing of each other: two split at the first ";"
// and one at the first blank. A row therefore gives a value for each, even where the text is of
// interest to one of them only.
void TestStations::textRoutines_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("first");        // firstField
  QTest::addColumn<QString>("rest");         // afterFirstField
  QTest::addColumn<QString>("beforeBlank");  // beforeFirstBlank
  QTest::newRow("fields") << "LYON1;Rhône;88.4"
                          << "LYON1"
                          << "Rhône;88.4"
                          << "LYON1;Rhône;88.4";
  // Without a separator the whole text is the first field and the rest is empty. The rest of "x;"
  // is empty as well, so a caller cannot tell from it whether a ";" was there.
  QTest::newRow("no separator") << "NICE1"
                                << "NICE1"
                                << ""
                                << "NICE1";
  QTest::newRow("leading separator") << ";x;y"
                                     << ""
                                     << "x;y"
                                     << ";x;y";
  QTest::newRow("trailing separator") << "x;"
                                      << "x"
                                      << ""
                                      << "x;";
  // Only the first ";" is taken away: the rest of ";;" is ";", which still holds an empty field
  // for the next call.
  QTest::newRow("two separators") << ";;"
                                  << ""
                                  << ";"
                                  << ";;";
  QTest::newRow("empty") << ""
                         << ""
                         << ""
                         << "";
  QTest::newRow("station line") << "88.4 Radio Une"
                                << "88.4 Radio Une"
                                << ""
                                << "88.4";
  // The blank is not skipped: what stands before it is nothing, so the answer is empty rather than
  // 88.4.
  QTest::newRow("line starting with a blank") << " 88.4 Radio"
                                              << " 88.4 Radio"
                                              << ""
                                              << "";
  QTest::newRow("line of a single blank") << " "
                                          << " "
                                          << ""
                                          << "";
  QTest::newRow("tab is not a blank") << "88.4\tRadio"
                                      << "88.4\tRadio"
                                      << ""
                                      << "88.4\tRadio";
  QTest::newRow("no-break space is not a blank")
      << QStringLiteral("88.4\u00A0Radio;x") << QStringLiteral("88.4\u00A0Radio") << QStringLiteral("x")
      << QStringLiteral("88.4\u00A0Radio;x");
  // U+037E looks like ";" and Unicode normalization turns it into one. It must stay an ordinary
  // character here, so the routines have to compare the text as it stands, without normalizing it
  // first.
  QTest::newRow("greek question mark is not a separator")
      << QStringLiteral("a\u037Eb;c") << QStringLiteral("a\u037Eb") << QStringLiteral("c")
      << QStringLiteral("a\u037Eb;c");
}

// QCOMPARE takes a null QString and an empty one as equal, so an expected "" holds for either.
void TestStations::textRoutines() {
  QFETCH(QString, text);
  QFETCH(QString, first);
  QFETCH(QString, rest);
  QFETCH(QString, beforeBlank);
  QCOMPARE(firstField(text), first);
  QCOMPARE(afterFirstField(text), rest);
  QCOMPARE(beforeFirstBlank(text), beforeBlank);
}

// The rules of the reader, one per row. A record ends at a comma or a line end, blanks and tabs
// before it are skipped, and a quote counts only as its first character. The file as a whole is
// the input, so rows show what one record leaves for the next.
void TestStations::records_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("empty file") << QByteArray() << QStringList{};
  QTest::newRow("CR LF lines") << utf8("a;1\r\nb;2\r\n") << QStringList{QStringLiteral("a;1"), QStringLiteral("b;2")};
  QTest::newRow("LF lines") << utf8("a;1\nb;2\n") << QStringList{QStringLiteral("a;1"), QStringLiteral("b;2")};
  QTest::newRow("lone CR lines") << utf8("a;1\rb;2\r") << QStringList{QStringLiteral("a;1"), QStringLiteral("b;2")};
  // The first CR ends "a". The second CR and the LF form one pair, which ends an empty record. A
  // reader that took the three bytes as a single line end would lose that empty record.
  QTest::newRow("CR CR LF is two line ends")
      << utf8("a\r\r\nb") << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")};
  QTest::newRow("LF CR is two line ends")
      << utf8("a\n\rb") << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")};
  QTest::newRow("last record without line end")
      << utf8("a;1\r\nb;2") << QStringList{QStringLiteral("a;1"), QStringLiteral("b;2")};
  QTest::newRow("single record, no line end") << utf8("a") << QStringList{QStringLiteral("a")};
  // A delimiter ends a record even if nothing stands before it, so this file holds one empty
  // record, whereas an empty file holds none.
  QTest::newRow("line end alone") << utf8("\r\n") << QStringList{QStringLiteral("")};
  QTest::newRow("empty lines") << utf8("a\r\n\r\n\nb\r\n")
                               << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral(""),
                                              QStringLiteral("b")};
  QTest::newRow("commas split a line") << utf8("a,b;c,d\r\ne")
                                       << QStringList{QStringLiteral("a"), QStringLiteral("b;c"), QStringLiteral("d"),
                                                      QStringLiteral("e")};
  // The comma ends "a" and the line end then ends a second, empty record. Compare "a," at the end
  // of the file below: nothing ends a record after that comma, so there is none.
  QTest::newRow("comma before line end")
      << utf8("a,\r\nb") << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")};
  QTest::newRow("two commas") << utf8("a,,b")
                              << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")};
  QTest::newRow("comma at the very end") << utf8("a,") << QStringList{QStringLiteral("a")};
  QTest::newRow("blanks and tabs before records skipped")
      << utf8("  \ta;1\r\n\t b;2, \tc")
      << QStringList{QStringLiteral("a;1"), QStringLiteral("b;2"), QStringLiteral("c")};
  QTest::newRow("blanks at the end kept")
      << utf8("a;1  \r\nb \t") << QStringList{QStringLiteral("a;1  "), QStringLiteral("b \t")};
  QTest::newRow("blanks inside kept") << utf8("a ; b\tc") << QStringList{QStringLiteral("a ; b\tc")};
  QTest::newRow("line of blanks is an empty record")
      << utf8("a\r\n  \t\r\nb") << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")};
  // Blanks skipped before a record do not make one. With a line end after them, as in the row
  // above, they give an empty record; at the end of the file they give nothing.
  QTest::newRow("blanks after the last line end") << utf8("a\r\n  \t") << QStringList{QStringLiteral("a")};
  QTest::newRow("quoted record keeps its commas")
      << utf8("\"a,b;c\",e\r\n") << QStringList{QStringLiteral("a,b;c"), QStringLiteral("e")};
  // A quote is closed on its line or not at all: a quote left open does not
  // swallow the lines after it.
  QTest::newRow("quote not closed on its line ends there")
      << utf8("\"a,b\r\nc;d\",e\r\n")
      << QStringList{QStringLiteral("a,b"), QStringLiteral("c;d\""), QStringLiteral("e")};
  QTest::newRow("quote not closed before a lone LF")
      << utf8("\"a,b\nc,d") << QStringList{QStringLiteral("a,b"), QStringLiteral("c"), QStringLiteral("d")};
  QTest::newRow("quote not closed before a lone CR")
      << utf8("\"a\rb") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
  // The quote opens a record and the line end closes it at once, so an empty record is given and
  // "b" is read outside of quotes.
  QTest::newRow("quote not closed on a line of its own")
      << utf8("\"\r\nb") << QStringList{QStringLiteral(""), QStringLiteral("b")};
  QTest::newRow("quoted record after blanks")
      << utf8("  \"a,b\"\r\nc") << QStringList{QStringLiteral("a,b"), QStringLiteral("c")};
  // After the closing quote the reader passes over everything up to the next delimiter, ";"
  // included: x y;z is lost, and "b" after the comma is a record again. The blank after "c" goes
  // the same way.
  QTest::newRow("text after the closing quote dropped")
      << utf8("\"a\"x y;z,b\r\n\"c\" \r\nd")
      << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
  QTest::newRow("empty quotes") << utf8("\"\",a") << QStringList{QStringLiteral(""), QStringLiteral("a")};
  QTest::newRow("closing quote ends the file") << utf8("\"a,b\"") << QStringList{QStringLiteral("a,b")};
  QTest::newRow("unclosed quote on the last line runs to the end")
      << utf8("a\r\n\"b,c") << QStringList{QStringLiteral("a"), QStringLiteral("b,c")};
  // Since these quotes are not the first character of a record, they stay in the text and the
  // comma between them still splits it in two.
  QTest::newRow("quote inside a record is a character")
      << utf8("a\"b,c\"d\r\n") << QStringList{QStringLiteral("a\"b"), QStringLiteral("c\"d")};
}

void TestStations::records() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, expected);
  // Starts as true so that the check below also shows that the reader's answer was written into
  // it.
  bool failed = true;
  QCOMPARE(::records(file, &failed), expected);
  QVERIFY(!failed);
}

void TestStations::chunkBoundaries_data() {
  QTest::addColumn<QByteArray>("tail");
  // How the tail gives these eight: the quoted text keeps its comma and loses the " x" after it;
  // the comma there starts the Lyon1 record, whose inner blanks stay; an empty line follows; the
  // euro line loses its leading blanks; its final comma, just before the line end, gives the
  // second empty record; CR, LF and the end of the file close the last three.
  const QStringList expected{QStringLiteral("Saint-Étienne1;Loire, 42"),
                             QStringLiteral("Lyon1 ;\tRhône"),
                             QStringLiteral(""),
                             QStringLiteral("€1;x"),
                             QStringLiteral(""),
                             QStringLiteral("A1;b"),
                             QStringLiteral("B1;c"),
                             QStringLiteral("C1")};
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("UTF-8") << utf8(
                                "\"Saint-\xC3\x89tienne1;Loire, 42\" x,Lyon1 ;\tRh\xC3\xB4ne\r\n\r\n  \t\xE2\x82\xAC"
                                "1;x,\r\n"
                                "A1;b\rB1;c\nC1")
                         << expected;
  QTest::newRow("Windows-1252") << utf8(
                                       "\"Saint-\xC9tienne1;Loire, 42\" x,Lyon1 ;\tRh\xF4ne\r\n\r\n  \t\x80"
                                       "1;x,\r\nA1;b\rB1;c\nC1")
                                << expected;
  // Byte order marks at line starts, as two files joined with cat leave them.
  QTest::newRow("byte order marks at line starts")
      << utf8(
             "\xEF\xBB\xBF\"Saint-\xC3\x89tienne1;Loire, 42\" x,Lyon1 ;\tRh\xC3\xB4ne\r\n\xEF\xBB\xBF\r\n  \t"
             "\xE2\x82\xAC"
             "1;x,\r\n\xEF\xBB\xBF"
             "A1;b\r\xEF\xBB\xBF"
             "B1;c\n\xEF\xBB\xBF"
             "C1")
      << expected;
  // The first comma of the other rows is a CR LF here. Encoding is decided by line, so É in UTF-8
  // and ô in Windows-1252 need separate lines; the list of records comes out the same.
  QTest::newRow("UTF-8 and Windows-1252 lines")
      << utf8(
             "\"Saint-\xC3\x89tienne1;Loire, 42\" x\r\nLyon1 ;\tRh\xF4ne\r\n\r\n  \t"
             "\xE2\x82\xAC"
             "1;x,\r\nA1;b\rB1;c\nC1")
      << expected;
}

// The tail of the file is moved across the end of the first chunk one byte at
// a time: line ends, quotes, blanks and multi-byte characters cut in two by
// the chunk must read the same.
void TestStations::chunkBoundaries() {
  // The tail is read by itself first. Should that fail, the row's expectation is at fault or the
  // reader is, and not the place of a chunk's end.
  QFETCH(QByteArray, tail);
  QFETCH(QStringList, expected);
  QCOMPARE(::records(tail), expected);
  // The padding is one chunk less shift bytes. At shift 0 the tail starts exactly at the chunk's
  // end, at 1 its first byte is still inside, and at tail.size() it ends exactly with the chunk.
  // Each cut between two of its bytes is thus met once. The chunk must be at least two bytes
  // longer than the tail, as paddingOf needs.
  for (int shift = 0; shift <= tail.size(); ++shift) {
    int lines = 0;
    const QStringList got = ::records(paddingOf(int(StationReader::kChunkBytes) - shift, lines) + tail);
    const QString where = QStringLiteral("tail starting %1 bytes before the chunk end").arg(shift);
    // The size is tested first, which keeps got[lines - 1] within the list. Finding a P line there
    // shows that the padding gave one record a line, so mid(lines) below starts at the tail's
    // first record.
    QVERIFY2(got.size() > lines && got[lines - 1].startsWith(u'P'), qPrintable(where));
    QVERIFY2(got.mid(lines) == expected,
             qPrintable(where + QStringLiteral(": ") + got.mid(lines).join(QStringLiteral(" | "))));
  }
}

void TestStations::longRecords_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("expected");
  QTest::addColumn<QList<qint64>>("lines");  // the line of each record
  QTest::addColumn<QList<bool>>("cut");      // whether each record was cut
  // The expected texts are built from the reader's own limit, so the rows follow if it is changed.
  // The limit is measured in QString units, UTF-16 code units, and not in bytes of the file.
  constexpr int kLongest = int(StationReader::kLongestRecord);
  const QByteArray longest(kLongest, 'a');
  const QString kept(kLongest, u'a');
  QTest::newRow("the longest record stays whole") << longest + "\r\nb" << QStringList{kept, QStringLiteral("b")}
                                                  << QList<qint64>{1, 2} << QList<bool>{false, false};
  QTest::newRow("one character more is cut") << longest + "a\r\nb" << QStringList{kept, QStringLiteral("b")}
                                             << QList<qint64>{1, 2} << QList<bool>{true, false};
  QTest::newRow("cut up to its comma, the next record on its line whole")
      << longest + "aaaa,b;1\r\nc" << QStringList{kept, QStringLiteral("b;1"), QStringLiteral("c")}
      << QList<qint64>{1, 1, 2} << QList<bool>{true, false, false};
  // Twice kLongest characters, half of them commas. The reader must remember that it is inside
  // quotes even after it has stopped keeping text: otherwise the commas past the limit would split
  // off records of their own.
  const QByteArray commas = QByteArray("a,").repeated(kLongest);
  QTest::newRow("a quoted record, its commas counted")
      << "\"" + commas + "\"x,y\r\nc"
      << QStringList{QString::fromLatin1(commas.left(kLongest)), QStringLiteral("y"), QStringLiteral("c")}
      << QList<qint64>{1, 1, 2} << QList<bool>{true, false, false};
  QTest::newRow("a quote not closed, cut, ends at its line's end")
      << "\"" + commas + "\r\nc" << QStringList{QString::fromLatin1(commas.left(kLongest)), QStringLiteral("c")}
      << QList<qint64>{1, 2} << QList<bool>{true, false};
  // Passing over the rest of the record runs through several chunk ends before the LF. The "b"
  // after it shows that nothing was lost or read twice on the way.
  QTest::newRow("three chunks long, read past to the line end")
      << QByteArray(3 * int(StationReader::kChunkBytes), 'a') + "\nb" << QStringList{kept, QStringLiteral("b")}
      << QList<qint64>{1, 2} << QList<bool>{true, false};
  QTest::newRow("lines counted at CR LF, LF and lone CR")
      << "a\r\nb\nc\rd\r\n\r\n" + longest + "aa\r\ne"
      << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                     QStringLiteral("d"), QString(),           kept,
                     QStringLiteral("e")}
      << QList<qint64>{1, 2, 3, 4, 5, 6, 7} << QList<bool>{false, false, false, false, false, true, false};
  // One place is left when the emoji comes, and it takes two. Keeping its first half would leave a
  // lone surrogate, so the record stops at kLongest - 1 characters and is still said to be cut.
  QTest::newRow("a surrogate pair across the limit goes whole")
      << longest.left(kLongest - 1) + "\xF0\x9F\x98\x80" << QStringList{kept.left(kLongest - 1)} << QList<qint64>{1}
      << QList<bool>{true};
  // é is two bytes in UTF-8. The first line is 2 * kLongest bytes and stays whole; the second has
  // one character more and is cut to the same length.
  QTest::newRow("characters counted, not bytes (UTF-8)")
      << QByteArray("\xC3\xA9").repeated(kLongest) + "\r\n" + QByteArray("\xC3\xA9").repeated(kLongest + 1)
      << QStringList{QString(kLongest, u'é'), QString(kLongest, u'é')} << QList<qint64>{1, 2}
      << QList<bool>{false, true};
  // The loop runs to kLongest inclusive, which makes one character too many. The explicit length 2
  // is needed because "a\0" as a plain C string would stop before its NUL.
  QByteArray utf16("\xFF\xFE");
  for (int i = 0; i <= kLongest; ++i) utf16 += QByteArray("a\0", 2);
  QTest::newRow("UTF-16, the same limit") << utf16 << QStringList{kept} << QList<qint64>{1} << QList<bool>{true};
  // What a sparse file reads as: one record of NUL characters.
  QTest::newRow("a file of NUL bytes") << QByteArray(100000, '\0') << QStringList{QString(kLongest, QChar(0))}
                                       << QList<qint64>{1} << QList<bool>{true};
}

// A record longer than the reader keeps is cut, said cut, and read past to
// its delimiter; the line of every record is counted through it.
void TestStations::longRecords() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, expected);
  QFETCH(QList<qint64>, lines);
  QFETCH(QList<bool>, cut);
  // QBuffer works on the array itself and not on a copy, so file has to stay alive and unchanged
  // for as long as the reader is used.
  QBuffer buffer(&file);
  QVERIFY(buffer.open(QIODevice::ReadOnly));
  StationReader reader(buffer);
  QStringList got;
  QList<qint64> gotLines;
  QList<bool> gotCut;
  QString record;
  while (reader.next(record)) {
    got << record;
    // line() and wasCut() speak of the record just handed out. They have to be asked before the
    // next call of next(), which moves on to another record.
    gotLines << reader.line();
    gotCut << reader.wasCut();
  }
  QVERIFY(!reader.failed());
  QCOMPARE(got, expected);
  QCOMPARE(gotLines, lines);
  QCOMPARE(gotCut, cut);
}

void TestStations::shortReads_data() {
  QTest::addColumn<QByteArray>("file");
  QByteArray utf16;
  // Low byte first, so little-endian. The text is 30 characters, 600 after repeating and 1200
  // bytes in this form, more than the 512 from which a missing mark is made up for. With short
  // reads those 512 bytes arrive over many calls.
  for (const QChar c : QStringLiteral("Orléans1;Loiret\r\nNîmes1;Gard\r\n").repeated(20))
    utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  QTest::newRow("UTF-16 without byte order mark") << utf16;
  QTest::newRow("UTF-16 with its mark") << QByteArray("\xFF\xFE") + utf16;
  // Three lines, each with a mark: the first in UTF-8, the second in Windows-1252, the third empty
  // but for its mark. Small pieces cut through the marks and through é.
  QTest::newRow("byte order marks at line starts") << utf8(
                                                          "\xEF\xBB\xBFOrl\xC3\xA9"
                                                          "ans1;Loiret\r\n\xEF\xBB\xBFN\xEEmes1;Gard\r\n"
                                                          "\xEF\xBB\xBF\r\n")
                                                          .repeated(20);
  // The first line is long but made of short records, "a" each time, then an empty one before the
  // line end. The quote that follows is not closed and its record goes 50 characters over the
  // limit, so cutting is tried with short reads as well.
  QTest::newRow("a long record") << QByteArray("a,").repeated(int(StationReader::kLongestRecord)) + "\r\n\"" +
                                        QByteArray(int(StationReader::kLongestRecord) + 50, 'q') + "\r\nLyon1;x";
}

// The same records whatever the device hands out at a time: the file's
// form, each line's encoding and its mark are told from the bytes, not from
// where the reads stop.
void TestStations::shortReads() {
  QFETCH(QByteArray, file);
  const QStringList whole = ::records(file);
  // Guards the comparison below: two empty lists would be equal and prove nothing.
  QVERIFY(whole.size() > 1);
  // One byte at a time cuts through everything that can be cut. 3 and 7 are odd and so split
  // UTF-16 units in two, while 2 and 100 leave them whole and end the reads in other places.
  for (const qint64 piece : {1, 2, 3, 7, 100}) {
    PieceDevice device(file, piece);
    StationReader reader(device);
    QStringList got;
    QString record;
    while (reader.next(record)) got << record;
    QVERIFY(!reader.failed());
    QVERIFY2(got == whole, qPrintable(QStringLiteral("%1 bytes a read").arg(piece)));
  }
}

// Rows compare city entries rather than raw records. An entry shows the first field without its
// last character and the second in brackets, so an accent in either field that is decoded wrongly
// changes the text.
void TestStations::encoding_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("entries");
  const QStringList orleansNimes{QStringLiteral("Orléans (Loiret)"), QStringLiteral("Nîmes (Gard)")};
  // The literal is broken after \xE9 on purpose: a hexadecimal escape takes in all the hex digits
  // that follow, so "\xE9ans" would be read as \xE9a. The same goes for the other broken literals
  // here; "N\xEEmes" needs no break since m is not such a digit.
  QTest::newRow("Windows-1252") << utf8(
                                       "Orl\xE9"
                                       "ans1;Loiret\r\nN\xEEmes1;Gard\r\n")
                                << orleansNimes;
  QTest::newRow("UTF-8") << utf8(
                                "Orl\xC3\xA9"
                                "ans1;Loiret\r\nN\xC3\xAEmes1;Gard\r\n")
                         << orleansNimes;
  QTest::newRow("UTF-8 with byte order mark") << utf8(
                                                     "\xEF\xBB\xBFOrl\xC3\xA9"
                                                     "ans1;Loiret\r\nN\xC3\xAEmes1;Gard\r\n")
                                              << orleansNimes;
  QTest::newRow("ASCII") << utf8("Orleans1;Loiret\r\n") << QStringList{QStringLiteral("Orleans (Loiret)")};
  // Each line in its own encoding: a city added in UTF-8 to the shipped
  // Windows-1252 file, and the other way round.
  QTest::newRow("a UTF-8 line in a Windows-1252 file")
      << utf8(
             "Orl\xE9"
             "ans1;Loiret\r\n\xC3\x89tretat1;Seine-Maritime\r\n"
             "N\xEEmes1;Gard\r\n")
      << QStringList{QStringLiteral("Orléans (Loiret)"), QStringLiteral("Étretat (Seine-Maritime)"),
                     QStringLiteral("Nîmes (Gard)")};
  QTest::newRow("a Windows-1252 line in a UTF-8 file") << utf8(
                                                              "Orl\xC3\xA9"
                                                              "ans1;Loiret\r\nN\xEEmes1;Gard\r\n")
                                                       << orleansNimes;
  QTest::newRow("lines ended by LF and lone CR")
      << utf8(
             "Orl\xE9"
             "ans1;Loiret\n\xC3\x89tretat1;Seine\rN\xEEmes1;Gard")
      << QStringList{QStringLiteral("Orléans (Loiret)"), QStringLiteral("Étretat (Seine)"),
                     QStringLiteral("Nîmes (Gard)")};
  // One invalid byte anywhere on a line makes the whole line Windows-1252.
  QTest::newRow("valid UTF-8, then an invalid byte on the same line")
      << utf8(
             "Orl\xC3\xA9"
             "ans1;Loir\xE9t")
      << QStringList{QStringLiteral("OrlÃ©ans (Loirét)")};
  // C3 announces a second byte that never comes. The last line is therefore not valid UTF-8 and C3
  // becomes Ã, while the line before it keeps its own decoding.
  QTest::newRow("UTF-8 sequence cut short at the end")
      << utf8(
             "Orl\xC3\xA9"
             "ans1;Loiret\r\nNice1;Alpes\xC3")
      << QStringList{QStringLiteral("Orléans (Loiret)"), QStringLiteral("Nice (AlpesÃ)")};
  // C3 A9 would be é if the bytes were joined, but the line end stands between them. Either line
  // is then invalid on its own: C3 gives Ã at the end of the first and A9 gives © at the start of
  // the second.
  QTest::newRow("UTF-8 sequence cut by a line end")
      << utf8(
             "Orleans1;Loir\xC3\r\n\xA9"
             "t1;c")
      << QStringList{QStringLiteral("Orleans (LoirÃ)"), QStringLiteral("©t (c)")};
  // ED A0 80 follows the UTF-8 pattern for U+D800, but surrogates are not allowed in UTF-8. The
  // line falls back to Windows-1252, where the bytes are í, a no-break space and the euro sign.
  QTest::newRow("surrogate in UTF-8 form") << utf8(
                                                  "a\xED\xA0\x80"
                                                  "b1;c")
                                           << QStringList{QStringLiteral("aí\u00A0\u20ACb (c)")};
  // F4 90 80 80 would be U+110000, one past the last code point, so the four bytes are read one by
  // one. Windows-1252 gives 90 no printable character, and it comes out as U+0090.
  QTest::newRow("beyond U+10FFFF") << utf8(
                                          "a\xF4\x90\x80\x80"
                                          "b1;c")
                                   << QStringList{QStringLiteral("aô\u0090\u20AC\u20ACb (c)")};
  QTest::newRow("four bytes, U+1F600") << utf8(
                                              "a\xF0\x9F\x98\x80"
                                              "b1;c")
                                       << QStringList{QStringLiteral("a\U0001F600b (c)")};
  // Notepad's "Unicode": UTF-16 after its byte order mark, either way round.
  const QString utf16Text = QStringLiteral("Orléans1;Loiret\r\nNîmes1;Gard\r\n");
  QByteArray le("\xFF\xFE");
  QByteArray be("\xFE\xFF");
  // Both byte orders are built from the same text: in le the low byte goes first, in be the high
  // one. The rows without a mark reuse these arrays through mid(2), which takes the two mark bytes
  // off.
  for (const QChar c : utf16Text) {
    le += char(c.unicode() & 0xFF);
    le += char(c.unicode() >> 8);
    be += char(c.unicode() >> 8);
    be += char(c.unicode() & 0xFF);
  }
  QTest::newRow("UTF-16 little-endian") << le << orleansNimes;
  QTest::newRow("UTF-16 big-endian") << be << orleansNimes;
  // Without the mark, told by the NUL in every other byte of its first 512.
  QTest::newRow("UTF-16 little-endian without byte order mark") << le.mid(2) << orleansNimes;
  QTest::newRow("UTF-16 big-endian without byte order mark") << be.mid(2) << orleansNimes;
  QByteArray manyLe;
  QStringList many;
  for (int i = 0; i < 100; ++i) {
    // In this byte order U+0100 is 00 01, its NUL in the other half of the pair, and U+20AC is AC
    // 20 with no NUL at all. The detection must put up with such pairs among many ordinary ones.
    // The x after the number is what cityEntry drops from the key.
    const QString line = QStringLiteral("Ville %1x;Note \u0100\u20AC\r\n").arg(i);  // two characters without a NUL
    for (const QChar c : line) manyLe.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    many << QStringLiteral("Ville %1 (Note \u0100\u20AC)").arg(i);
  }
  QTest::newRow("UTF-16 without byte order mark, some characters without a NUL") << manyLe << many;
  // The key is the single character "a", and without its last character nothing is left of it:
  // hence " ()". Read as two separate bytes, the key would be "a" and a NUL, and the entry "a ()".
  QTest::newRow("one UTF-16 character without byte order mark")
      << QByteArray("a\0", 2) << QStringList{QStringLiteral(" ()")};
  // A NUL here and there is a byte like another, and so is a file of NULs.
  const QByteArray nul(1, '\0');
  QTest::newRow("NUL bytes in a Windows-1252 file")
      << utf8("Orl\xE9") + nul + utf8("ans1;Loiret") + nul + utf8("\r\nN\xEEmes1;Gard")
      << QStringList{QStringLiteral("Orl\u00E9\u0000ans (Loiret\u0000)"), QStringLiteral("Nîmes (Gard)")};
  // 600 bytes are more than the 512 looked at, so that whole stretch is NUL in both halves of each
  // pair, and this must not pass for UTF-16. One record of 600 characters results, less the last
  // one in the entry.
  QTest::newRow("a file of NUL bytes") << QByteArray(600, '\0')
                                       << QStringList{QString(599, QChar(0)) + QStringLiteral(" ()")};
  // Two files joined with cat: the mark of the second starts a later line.
  QTest::newRow("UTF-8 byte order mark at the start of a later line")
      << utf8(
             "\xEF\xBB\xBFOrl\xC3\xA9"
             "ans1;Loiret\r\n\xEF\xBB\xBFN\xC3\xAEmes1;Gard\r\n")
      << orleansNimes;
  QTest::newRow("UTF-8 byte order mark before an ASCII line")
      << utf8("Orleans1;Loiret\n\xEF\xBB\xBFNimes1;Gard")
      << QStringList{QStringLiteral("Orleans (Loiret)"), QStringLiteral("Nimes (Gard)")};
  QTest::newRow("UTF-8 byte order mark before a Windows-1252 line") << utf8(
                                                                           "Orl\xE9"
                                                                           "ans1;Loiret\r\xEF\xBB\xBFN\xEEmes1;Gard")
                                                                    << orleansNimes;
  // With their marks taken off, the first two lines are empty records and give no entry. A mark
  // left in place would be a key of one character and show up as " ()".
  QTest::newRow("UTF-8 byte order mark on a line of its own")
      << utf8("\xEF\xBB\xBF\r\n\xEF\xBB\xBF\r\nNice1;Alpes") << QStringList{QStringLiteral("Nice (Alpes)")};
  // Anywhere else it is the character it stands for (a zero-width no-break space).
  QTest::newRow("UTF-8 byte order mark inside a line")
      << utf8(
             "Nice1;\xEF\xBB\xBF"
             "Alpes,\xEF\xBB\xBF"
             "Cannes1;x")
      << QStringList{QStringLiteral("Nice (\uFEFFAlpes)"), QStringLiteral("\uFEFFCannes (x)")};
  // A mark counts only as the very first bytes of a line. The blank before this one is skipped,
  // but U+FEFF is not a blank to the reader and stays at the start of the key.
  QTest::newRow("UTF-8 byte order mark after blanks")
      << utf8(
             "Nice1;Alpes\r\n \xEF\xBB\xBF"
             "Cannes1;x")
      << QStringList{QStringLiteral("Nice (Alpes)"), QStringLiteral("\uFEFFCannes (x)")};
  // One mark is taken off, not a run of them: the second is already text.
  QTest::newRow("two UTF-8 byte order marks at a line start") << utf8(
                                                                     "\xEF\xBB\xBF\xEF\xBB\xBF"
                                                                     "Cannes1;x")
                                                              << QStringList{QStringLiteral("\uFEFFCannes (x)")};
  // The second file's mark lands at the start of a line in the middle of the data and must vanish
  // there too, in either byte order. Left in, it would stand before the second Orléans.
  QTest::newRow("two UTF-16 little-endian files joined") << le + le << orleansNimes + orleansNimes;
  QTest::newRow("two UTF-16 big-endian files joined") << be + be << orleansNimes + orleansNimes;
  // The mark does not settle the encoding, not even for its own line: a lone E9 makes that line
  // Windows-1252, and the next line is judged afresh and is UTF-8.
  QTest::newRow("UTF-8 byte order mark, then Windows-1252") << utf8(
                                                                   "\xEF\xBB\xBFOrl\xE9"
                                                                   "ans1;Loiret\r\nN\xC3\xAEmes1;Gard\r\n")
                                                            << orleansNimes;
  // ÿþ at the start of a Windows-1252 file is a UTF-16 mark all the same;
  // elsewhere, two characters.
  QTest::newRow("\xFF\xFE after the start") << utf8(
                                                   "a\xFF\xFE"
                                                   "b1;c")
                                            << QStringList{QStringLiteral("aÿþb (c)")};
  // C0 AF spells "/" in two bytes where one is enough. UTF-8 forbids such forms, so the bytes are
  // taken as À and ¯ and no slash appears.
  QTest::newRow("overlong UTF-8 form") << utf8(
                                              "a\xC0\xAF"
                                              "b1;c")
                                       << QStringList{QStringLiteral("aÀ¯b (c)")};
  QTest::newRow("Windows-1252 euro and oe") << utf8("C\x9Cur1;\x80") << QStringList{QStringLiteral("Cœur (€)")};

  // The first byte above 127 far into the file: the reader has handed out
  // records already when it meets it.
  const int pad = int(StationReader::kChunkBytes / 10) + 100;  // more than a chunk of short lines
  QStringList pads;
  for (int i = 0; i < pad; ++i) pads << QStringLiteral("Pad (pad)");
  QTest::newRow("UTF-8 after a chunk of ASCII") << padLines(pad) + utf8(
                                                                       "Orl\xC3\xA9"
                                                                       "ans1;Loiret\r\n")
                                                << pads + QStringList{QStringLiteral("Orléans (Loiret)")};
  QTest::newRow("UTF-8 in the second chunk, Windows-1252 in the third")
      << padLines(pad) +
             utf8(
                 "Orl\xC3\xA9"
                 "ans1;Loiret\r\n") +
             padLines(pad) + utf8("B\xE9ziers1;H\xE9rault")
      << pads + QStringList{QStringLiteral("Orléans (Loiret)")} + pads +
             QStringList{QStringLiteral("Béziers (Hérault)")};
  // A line longer than a chunk: its encoding is that of the whole line,
  // read ahead beyond the chunk (the record itself is cut, and its last
  // accent with it).
  const QByteArray longNote(int(StationReader::kChunkBytes) * 2, 'x');
  // The cut record is kLongestRecord characters, key and "1;" included, so the x fill what the key
  // leaves. "Orléans1;" is 9 characters; its Windows-1252 reading "OrlÃ©ans1;" is 10 and leaves
  // one x less. The bracket is added by the entry, after the cut.
  const auto cutNote = [](const QString& key) {
    return QString(StationReader::kLongestRecord - key.size(), u'x') + QStringLiteral(")");
  };
  QTest::newRow("a long UTF-8 line") << utf8(
                                            "Orl\xC3\xA9"
                                            "ans1;") +
                                            longNote + utf8("\xC3\xA9\r\nN\xEEmes1;Gard")
                                     << QStringList{
                                            QStringLiteral("Orléans (") + cutNote(QStringLiteral("Orléans1;")),
                                            QStringLiteral("Nîmes (Gard)")};
  // Differs from the row above in its last accent only, E9 in place of C3 A9, two chunks after the
  // first one. That single byte changes how the start of the line reads: "OrlÃ©ans" and not
  // "Orléans".
  QTest::newRow("a long line, valid UTF-8 until its last byte")
      << utf8(
             "Orl\xC3\xA9"
             "ans1;") +
             longNote + utf8("\xE9\r\nN\xEEmes1;Gard")
      << QStringList{QStringLiteral("OrlÃ©ans (") + cutNote(QStringLiteral("OrlÃ©ans1;")),
                     QStringLiteral("Nîmes (Gard)")};
  QTest::newRow("UTF-8 in the second chunk, valid to the end")
      << padLines(pad) +
             utf8(
                 "Orl\xC3\xA9"
                 "ans1;Loiret\r\n") +
             padLines(pad) + utf8("B\xC3\xA9ziers1;H\xC3\xA9rault")
      << pads + QStringList{QStringLiteral("Orléans (Loiret)")} + pads +
             QStringList{QStringLiteral("Béziers (Hérault)")};
}

void TestStations::encoding() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, entries);
  QCOMPARE(entriesOf(::records(file)), entries);
}

// The program's own table against the system's decoder of the code page: ICU
// through Qt on Linux, the Windows code page 1252 on Windows. Every byte, and
// each character back to its byte.
void TestStations::windows1252Table() {
  // The index is the byte value, so position b in each decoded string is the character for byte b.
  // This holds because the code page gives one character for one byte, which the size checks
  // confirm.
  QByteArray all(256, Qt::Uninitialized);
  for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
#ifdef Q_OS_WIN
  // No terminator is written, and byte 0 is itself a NUL, so lengths are passed explicitly on both
  // calls.
  wchar_t wide[256];
  QCOMPARE(MultiByteToWideChar(1252, 0, all.constData(), 256, wide, 256), 256);
  const QString system = QString::fromWCharArray(wide, 256);
#else
  // Qt itself knows the UTF encodings and Latin-1 by name; others come from ICU. A Qt without it
  // has nothing to compare with, so the test is skipped rather than failed.
  QStringDecoder icu("windows-1252");
  if (!icu.isValid()) QSKIP("this Qt has no Windows-1252 decoder (built without ICU)");
  const QString system = icu(all);
  QVERIFY(!icu.hasError());
#endif
  QCOMPARE(system.size(), 256);
  const QString ours = fromWindows1252(all);
  for (int b = 0; b < 256; ++b) {
    // The two forms of fromWindows1252, for one byte and for a buffer, are held against each other
    // as well as against the system. The way back to b for each of the 256 bytes also shows that
    // no two bytes share a character.
    const char16_t u = fromWindows1252(static_cast<unsigned char>(b));
    QVERIFY2(ours.at(b).unicode() == u, qPrintable(QString::number(b, 16)));
    QVERIFY2(u == system.at(b).unicode(), qPrintable(QStringLiteral("byte %1: U+%2 here, U+%3 from the system")
                                                         .arg(b, 2, 16)
                                                         .arg(unsigned(u), 4, 16)
                                                         .arg(unsigned(system.at(b).unicode()), 4, 16)));
    QCOMPARE(toWindows1252(u), b);
  }
  // U+0080 and U+009F must not be passed through as bytes 80 and 9F: those bytes are the euro sign
  // and Ÿ. -1 lies outside 0 to 255 and cannot be mistaken for a byte.
  for (char16_t none : {u'\u0080', u'\u009F', u'\u0100', u'\u2603', u'\uFFFD'}) QCOMPARE(toWindows1252(none), -1);
  // The reader takes the same table: every byte above 127, after a byte that
  // no UTF-8 has.
  QCOMPARE(::records("\xFF" + all.mid(128)), QStringList{QChar(0xFF) + ours.mid(128)});
}

// The decoder skips ASCII eight bytes at a time: every byte above 127 at
// every place of buffers of every length around that step comes out as the
// table says, and its neighbours stay as they were.
void TestStations::windows1252AnywhereInABuffer() {
  // 25 is three steps of eight and one byte more, so the accent falls in a first, middle or last
  // step and in the leftover bytes as well. Buffers shorter than eight have no full step at all.
  for (int length = 1; length <= 25; ++length) {
    for (int at = 0; at < length; ++at) {
      for (int b = 128; b < 256; ++b) {
        QByteArray bytes(length, 'a');
        bytes[at] = static_cast<char>(b);
        QString expected(length, QLatin1Char('a'));
        expected[at] = QChar(fromWindows1252(static_cast<unsigned char>(b)));
        // A plain comparison first, so that the message is built just for a mismatch: the loops go
        // through 325 places times 128 bytes, 41,600 buffers.
        if (fromWindows1252(bytes) != expected)
          QFAIL(qPrintable(QStringLiteral("byte %1 at %2 of %3").arg(b, 2, 16).arg(at).arg(length)));
      }
    }
  }
}

// failAt is the number of bytes the device delivers before it fails. A record whose delimiter has
// not been reached by then is dropped: its text may be half of the real one.
void TestStations::readErrors_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("failAt");
  QTest::addColumn<QStringList>("expected");
  QTest::addColumn<bool>("failed");
  const QByteArray ascii = utf8("a;1\r\nb;2\r\nc;3");
  QTest::newRow("no failure") << ascii << int(ascii.size())
                              << QStringList{QStringLiteral("a;1"), QStringLiteral("b;2"), QStringLiteral("c;3")}
                              << false;
  QTest::newRow("at the start") << ascii << 0 << QStringList{} << true;
  // "a;1" and its CR LF take bytes 0 to 4. The seven bytes delivered end with "b;", which is not
  // handed out as a record.
  QTest::newRow("inside a record") << ascii << 7 << QStringList{QStringLiteral("a;1")} << true;
  // Ten bytes include the CR LF after "b;2", so that record is complete. Nothing of "c;3" has been
  // read, yet the end must be reported as a failure and not as the end of the file.
  QTest::newRow("right after a line end")
      << ascii << 10 << QStringList{QStringLiteral("a;1"), QStringLiteral("b;2")} << true;
  QTest::newRow("inside a quoted record") << utf8("a\r\n\"b,c\"") << 6 << QStringList{QStringLiteral("a")} << true;
  // A line's encoding is known once the line is: the failure cuts the
  // line after it short.
  QTest::newRow("after a UTF-8 line") << utf8(
                                             "a;1\r\nOrl\xC3\xA9"
                                             "ans1;Loiret\r\nB\xE9ziers1")
                                      << 24
                                      << QStringList{QStringLiteral("a;1"), QStringLiteral("Orl\u00E9ans1;Loiret")}
                                      << true;
  // Valid UTF-8 up to the failure: nothing past the line's first accent is
  // handed out before the rest of the line has been checked.
  QTest::newRow("while choosing a line's encoding") << utf8(
                                                           "a;1\r\nOrl\xC3\xA9"
                                                           "ans1;Loiret\r\nB\xE9ziers1")
                                                    << 12 << QStringList{QStringLiteral("a;1")} << true;
}

void TestStations::readErrors() {
  QFETCH(QByteArray, file);
  QFETCH(int, failAt);
  QFETCH(QStringList, expected);
  QFETCH(bool, failed);
  FailingDevice device(file, failAt);
  StationReader reader(device);
  QStringList got;
  QString record;
  while (reader.next(record)) got << record;
  QCOMPARE(got, expected);
  QCOMPARE(reader.failed(), failed);
  // Asked once more after the end or the failure, the reader must again say no, without starting
  // over or handing out the piece it dropped.
  QVERIFY(!reader.next(record));  // and it stays at its end
}

// selected is the entry as the user would pick it from the list, and lines is what appears for it.
// The two can disagree with the entry's own record, and several rows exist to hold that down.
void TestStations::entriesAndLines_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("entries");
  QTest::addColumn<QString>("selected");
  QTest::addColumn<QStringList>("lines");

  // One line of the file each.
  struct Row {
    // The text of the line also names its row, so no two lines in the table may be alike.
    const char* line;
    QString entry;
    QStringList lines;
  };
  // Fields after the note go in pairs, frequency and name, joined by a blank. A missing name
  // leaves "101.3 ". One ";" at the end adds nothing, but ";;" holds an empty pair and adds " ". A
  // record with no stations gives that same single " ". The key X loses its only character, so the
  // city is empty.
  const Row table[] = {
      {"LYON1;Rhône;88.4;Radio Une;101.3;Radio Deux",
       QStringLiteral("LYON (Rhône)"),
       {QStringLiteral("88.4 Radio Une"), QStringLiteral("101.3 Radio Deux")}},
      {"LYON1;Rhône;88.4;Radio Une;101.3",
       QStringLiteral("LYON (Rhône)"),
       {QStringLiteral("88.4 Radio Une"), QStringLiteral("101.3 ")}},
      {"LYON1;Rhône;88.4;;101.3;Radio Deux",
       QStringLiteral("LYON (Rhône)"),
       {QStringLiteral("88.4 "), QStringLiteral("101.3 Radio Deux")}},
      {"LYON1;Rhône;88.4;Radio Une;", QStringLiteral("LYON (Rhône)"), {QStringLiteral("88.4 Radio Une")}},
      {"LYON1;Rhône;88.4;Radio Une;;",
       QStringLiteral("LYON (Rhône)"),
       {QStringLiteral("88.4 Radio Une"), QStringLiteral(" ")}},
      {"NICE1;Alpes", QStringLiteral("NICE (Alpes)"), {QStringLiteral(" ")}},
      {"NICE1", QStringLiteral("NICE ()"), {QStringLiteral(" ")}},
      {"X;Divers;95.0;Radio Trois", QStringLiteral(" (Divers)"), {QStringLiteral("95.0 Radio Trois")}},
  };
  for (const Row& row : table)
    QTest::newRow(row.line) << utf8(row.line) + "\r\n" << QStringList{row.entry} << row.entry << row.lines;

  // The entry has its blanks trimmed and leads to LYON, but the record is compared with its blanks
  // in place. It does not match, so the stations are not shown. In the next row the key has no
  // blanks and the same note does no harm.
  QTest::newRow("blanks around key and note")
      << utf8("  LYON1  ; Rhône ;88.4;Radio Une\r\n") << QStringList{QStringLiteral("LYON (Rhône)")}
      << QStringLiteral("LYON (Rhône)") << QStringList{QStringLiteral(" ")};
  QTest::newRow("blanks around the note only")
      << utf8("LYON1; Rhône ;88.4;Radio Une\r\n") << QStringList{QStringLiteral("LYON (Rhône)")}
      << QStringLiteral("LYON (Rhône)") << QStringList{QStringLiteral("88.4 Radio Une")};
  const QByteArray twoLyons =
      utf8("LYON1;Rhône;88.4;Radio Une\r\nNICE1;Alpes;99.0;Radio Nice\r\nLYON2;Ain;99.9;Radio Ain\r\n");
  const QStringList twoLyonsEntries{QStringLiteral("LYON (Rhône)"), QStringLiteral("NICE (Alpes)"),
                                    QStringLiteral("LYON (Ain)")};
  QTest::newRow("two LYON lines, the first chosen") << twoLyons << twoLyonsEntries << QStringLiteral("LYON (Rhône)")
                                                    << QStringList{QStringLiteral("99.9 Radio Ain")};
  QTest::newRow("two LYON lines, the second chosen")
      << twoLyons << twoLyonsEntries << QStringLiteral("LYON (Ain)") << QStringList{QStringLiteral("99.9 Radio Ain")};
  // Three keys that differ in case or accent are three cities. LYON must not fall on the Lÿon
  // record after it, which would win as the last match.
  QTest::newRow("a city is matched by case and accents")
      << utf8("Lyon1;Rhône;88.4;Radio Une\r\nLYON1;Rhône;99.9;Radio Deux\r\nLÿon1;Rhône;90.0;Trois\r\n")
      << QStringList{QStringLiteral("Lyon (Rhône)"), QStringLiteral("LYON (Rhône)"), QStringLiteral("Lÿon (Rhône)")}
      << QStringLiteral("LYON (Rhône)") << QStringList{QStringLiteral("99.9 Radio Deux")};
  // The comma in 88,4 ends the first record at "LYON1;Rhône;88" and starts a second, "4;Radio
  // Une". The key "4" loses its one character, which leaves an entry with an empty city. Choosing
  // LYON shows 88 with no name.
  QTest::newRow("comma in a frequency, the city")
      << utf8("LYON1;Rhône;88,4;Radio Une\r\n")
      << QStringList{QStringLiteral("LYON (Rhône)"), QStringLiteral(" (Radio Une)")} << QStringLiteral("LYON (Rhône)")
      << QStringList{QStringLiteral("88 ")};
  QTest::newRow("comma in a frequency, the rest of the line")
      << utf8("LYON1;Rhône;88,4;Radio Une\r\n")
      << QStringList{QStringLiteral("LYON (Rhône)"), QStringLiteral(" (Radio Une)")} << QStringLiteral(" (Radio Une)")
      << QStringList{QStringLiteral(" ")};
  // The blank after the comma is skipped, and "la deuxième" becomes the key of a new record: it
  // loses its last letter, and 101.3 takes the place of the note. Quoting the record, as the next
  // row does, avoids this split.
  QTest::newRow("comma in a station name")
      << utf8("LYON1;Rhône;88.4;Radio Une, la deuxième;101.3;Radio Deux\r\n")
      << QStringList{QStringLiteral("LYON (Rhône)"), QStringLiteral("la deuxièm (101.3)")}
      << QStringLiteral("LYON (Rhône)") << QStringList{QStringLiteral("88.4 Radio Une")};
  QTest::newRow("quoted record keeps its commas")
      << utf8("\"LYON1;Rhône;88,4;Radio Une, la deuxième\"\r\n") << QStringList{QStringLiteral("LYON (Rhône)")}
      << QStringLiteral("LYON (Rhône)") << QStringList{QStringLiteral("88,4 Radio Une, la deuxième")};
  QTest::newRow("frequency starting with a blank")
      << utf8("LYON1;Rhône; 88.4;Radio Une\r\n") << QStringList{QStringLiteral("LYON (Rhône)")}
      << QStringLiteral("LYON (Rhône)") << QStringList{QStringLiteral(" 88.4 Radio Une")};
  // The bracket in the note keeps the entry from leading back to its city, so nothing matches and
  // the single " " line is shown.
  QTest::newRow("note holding a parenthesis")
      << utf8("LYON1;Rhône (69);88.4;Radio Une\r\n") << QStringList{QStringLiteral("LYON (Rhône (69))")}
      << QStringLiteral("LYON (Rhône (69))") << QStringList{QStringLiteral(" ")};
  QTest::newRow("records without a key give no entry and match nothing")
      << utf8("\r\n;Ain;88.4;Radio Ain\r\nX;Divers;95.0;Radio Trois\r\n,\r\n")
      << QStringList{QStringLiteral(" (Divers)")} << QStringLiteral(" (Divers)")
      << QStringList{QStringLiteral("95.0 Radio Trois")};
  QTest::newRow("LF-only file") << utf8("LYON1;Rhône;88.4;Radio Une\nNICE1;Alpes;99.0;Radio Nice\n")
                                << QStringList{QStringLiteral("LYON (Rhône)"), QStringLiteral("NICE (Alpes)")}
                                << QStringLiteral("NICE (Alpes)") << QStringList{QStringLiteral("99.0 Radio Nice")};
  QTest::newRow("last line without line end")
      << utf8("LYON1;Rhône;88.4;Radio Une\r\nNICE1;Alpes;99.0;Radio Nice")
      << QStringList{QStringLiteral("LYON (Rhône)"), QStringLiteral("NICE (Alpes)")} << QStringLiteral("NICE (Alpes)")
      << QStringList{QStringLiteral("99.0 Radio Nice")};
  QTest::newRow("tab before the key") << utf8("\tLYON1;Rhône;88.4;Radio Une\r\n")
                                      << QStringList{QStringLiteral("LYON (Rhône)")} << QStringLiteral("LYON (Rhône)")
                                      << QStringList{QStringLiteral("88.4 Radio Une")};
  // Trimming does not take the tab, so it is the tab that counts as the key's last character and
  // is dropped, and the 1 stays in the name.
  QTest::newRow("tab after the key is not trimmed")
      << utf8("LYON1\t;Rhône;88.4;Radio Une\r\n") << QStringList{QStringLiteral("LYON1 (Rhône)")}
      << QStringLiteral("LYON1 (Rhône)") << QStringList{QStringLiteral("88.4 Radio Une")};
  QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringLiteral("")
                              << QStringList{QStringLiteral(" ")};
}

// What cityList offers for a file, and what stationList shows once an entry is chosen.
void TestStations::entriesAndLines() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, entries);
  QFETCH(QString, selected);
  QFETCH(QStringList, lines);
  const QStringList all = ::records(file);
  QCOMPARE(entriesOf(all), entries);
  QCOMPARE(linesOf(all, selected), lines);
}

// data/station_fm2.csv as it is shipped.
void TestStations::shippedDirectory() {
  const QString path = QStringLiteral(OVARO_SOURCE_DIR "/data/station_fm2.csv");
  // The file is read twice in this test: as raw bytes for the rules about its form, and below
  // through the reader for its contents.
  QFile file(path);
  QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
  const QByteArray bytes = file.readAll();

  // Windows-1252 with CR LF line ends, and no comma to cut a record.
  QVERIFY(!bytes.isEmpty());
  QVERIFY(bytes.endsWith("\r\n"));
  QVERIFY(!bytes.contains(','));
  // As many CR as CR LF pairs, and as many LF, means that neither stands alone. With no comma in
  // the file either, the pairs are the number of records, which the size check further down relies
  // on.
  QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
  QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
  // Calling the decoder only prepares the conversion; it runs when the result becomes a QString.
  // The cast below is there to make it run, since hasError() would otherwise have nothing to
  // report.
  QStringDecoder asUtf8(QStringDecoder::Utf8);
  (void)QString(asUtf8(bytes));
  QVERIFY2(asUtf8.hasError(), "the accents are in Windows-1252, not UTF-8");

  bool failed = true;
  const QStringList all = recordsOfFile(path, &failed);
  QVERIFY(!failed);
  QCOMPARE(all.size(), bytes.count("\r\n"));  // one record a line

  static const QRegularExpression pointForm(QStringLiteral("^[0-9]+\\.[0-9]$"));
  QStringList cities;
  for (const QString& record : all) {
    const std::optional<QString> entry = cityEntry(record);
    QVERIFY2(entry, qPrintable(record));
    // Each entry leads back to its own record: one record a city, no blank
    // before the first ";", no "(" in the note.
    const QString city = cityOfEntry(*entry);
    // The search is the one linesOf makes, last match included. A city that occurs twice fails
    // here for its earlier record, because the later one is found in its place.
    QString chosen;
    for (const QString& r : all)
      if (recordIsCity(r, city)) chosen = r;
    QVERIFY2(chosen == record, qPrintable(*entry));
    cities << city;

    const QStringList fields = record.split(u';');
    // The key and the note, then pairs of frequency and name: an even number, and at least one
    // pair. The loop below reads fields[i + 1] and depends on this.
    QVERIFY2(fields.size() >= 4 && fields.size() % 2 == 0, qPrintable(record));
    QVERIFY2(!fields[1].trimmed().isEmpty(), qPrintable(record));
    QSet<QString> frequencies;
    for (int i = 2; i < fields.size(); i += 2) {
      const QString& frequency = fields[i];
      const QString& name = fields[i + 1];
      const QString what = *entry + QStringLiteral(": ") + frequency + QStringLiteral(" ") + name;
      QVERIFY2(pointForm.match(frequency).hasMatch(), qPrintable(what));
      // "88.4" without its point is 884, so the limits of the FM band, 87.5 and 108.0 MHz, are
      // compared as whole numbers. remove() changes the string it is called on, hence the copy.
      const int tenths = QString(frequency).remove(u'.').toInt();
      QVERIFY2(tenths >= 875 && tenths <= 1080, qPrintable(what));
      QVERIFY2(!frequencies.contains(frequency), qPrintable(what + QStringLiteral(" (twice)")));
      frequencies.insert(frequency);
      QVERIFY2(!name.isEmpty() && name == name.trimmed(), qPrintable(what));
      // What a double-click copies from the line is the frequency.
      QCOMPARE(beforeFirstBlank(frequency + QStringLiteral(" ") + name), frequency);
    }
  }

  for (const char* city : {"Paris",      "Marseille", "Lyon",   "Toulouse", "Nice",         "Nantes", "Montpellier",
                           "Strasbourg", "Bordeaux",  "Lille",  "Rennes",   "Reims",        "Toulon", "Saint-Étienne",
                           "Grenoble",   "Dijon",     "Angers", "Nîmes",    "Villeurbanne", "Rouen",  "Le Havre"})
    QVERIFY2(cities.contains(QString::fromUtf8(city)), city);
}

// The shipped directory against the stations lists it is built from
// (data/fm-fr/, by tools/make-station-directory).
void TestStations::shippedDirectoryCoversTheLists() {
  const QString path = QStringLiteral(OVARO_SOURCE_DIR "/data/station_fm2.csv");
  const QStringList all = recordsOfFile(path);
  QVERIFY(!all.isEmpty());
  QHash<QString, QString> recordOfCity;  // as the lists write it: SAINT-ETIENNE, LE_HAVRE
  // insert() replaces an earlier value, so two cities that come out alike once accents and case
  // are gone would leave the later record here.
  for (const QString& record : all) recordOfCity.insert(asInTheLists(cityOfEntry(*cityEntry(record)), u'_'), record);

  QDir lists(QStringLiteral(OVARO_SOURCE_DIR "/data/fm-fr"));
  const QStringList files = lists.entryList({QStringLiteral("RADIOS_FM_FR_*.TXT")}, QDir::Files);
  // A list that is missing, or one whose name the pattern does not take, would otherwise just make
  // the loop shorter and pass unnoticed.
  QCOMPARE(files.size(), 81);
  // Where the earlier directory, checked later, gave the same station
  // another frequency (tools/make-station-directory --report).
  const QSet<QString> replaced{QStringLiteral("MARSEILLE 100.1"), QStringLiteral("REIMS 94.2"),
                               QStringLiteral("TOULOUSE 91.8")};
  QSet<QString> cutNames;  // the names the lists cut at 30 characters
  for (const QString& name : files) {
    // "RADIOS_FM_FR_" is 13 characters and ".TXT" is 4, so RADIOS_FM_FR_LE_HAVRE.TXT gives
    // LE_HAVRE, the form used as key in recordOfCity.
    const QString city = name.mid(13).chopped(4);
    QVERIFY2(recordOfCity.contains(city), qPrintable(city + QStringLiteral(" is missing")));
    QFile file(lists.filePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList fields = recordOfCity.value(city).split(u';');
    QSet<QString> frequencies;
    for (int i = 2; i < fields.size(); i += 2) frequencies.insert(fields[i]);
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (line.trimmed().isEmpty()) continue;
      // f=<Hz>,m=WFM,bw=200k,d=<name>
      const qint64 hertz = line.mid(2, line.indexOf(',') - 2).toLongLong();
      // f=88400000 gives 88 and then 884 % 10 = 4, so "88.4", written as the directory writes it
      // so that the two can be compared as text. Anything below a tenth is dropped and not
      // rounded.
      const QString frequency = QString::number(hertz / 1000000) + u'.' + QString::number(hertz / 100000 % 10);
      QVERIFY2(frequencies.contains(frequency) || replaced.contains(city + u' ' + frequency),
               qPrintable(city + QStringLiteral(" ") + frequency + QStringLiteral(" is missing")));
      // Splitting at LF leaves the CR of a CR LF at the end of the line. It has to go before the
      // length is taken, or a name of 29 characters would count as 30.
      QByteArray station = line.trimmed().mid(line.indexOf(",d=") + 3);
      if (station.size() == 30) cutNames.insert(asInTheLists(QString::fromLatin1(station)));
    }
  }
  // Without this the check for cut names further down could pass for lack of names to look for,
  // say after a change in the form of the lists.
  QVERIFY(!cutNames.isEmpty());

  static const QRegularExpression letter(QStringLiteral("\\p{L}"));
  for (const QString& record : all) {
    const QStringList fields = record.split(u';');
    // Names are the odd fields from 3 on, each with its frequency just before it at i - 1.
    for (int i = 3; i < fields.size(); i += 2) {
      const QString& name = fields[i];
      const QString what = fields[0] + QStringLiteral(": ") + fields[i - 1] + QStringLiteral(" ") + name;
      QVERIFY2(!asInTheLists(name).contains(QStringLiteral("FRANCE BLEU")),
               qPrintable(what + QStringLiteral(" (now ici)")));
      // Both sides go through asInTheLists, since the lists are in upper case without accents. A
      // name that is still the same 30 characters as in a list was not written out in full.
      QVERIFY2(!cutNames.contains(asInTheLists(name)), qPrintable(what + QStringLiteral(" (cut by the list)")));
      QVERIFY2(letter.match(name).hasMatch(), qPrintable(what + QStringLiteral(" (no name)")));
      QVERIFY2(!name.contains(u'"'), qPrintable(what));
      // Stations that share a frequency are joined with " / ". A part that is empty or has a blank
      // at its edge fails, as "A / " or a doubled blank after the slash would.
      for (const QString& shared : name.split(QStringLiteral(" / ")))
        QVERIFY2(!shared.trimmed().isEmpty() && shared == shared.trimmed(), qPrintable(what));
    }
  }
}

// The main() made here sets up a QCoreApplication and no window system, so the test runs without a
// display. The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestStations)
#include "tst_stations.moc"
