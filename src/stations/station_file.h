// Reading station_fm2.csv record by record.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>

namespace ovaro {

// Cuts a station file into records, streaming it in large chunks:
// - a record ends at a comma or at a line end (CR LF, a lone LF or a lone CR);
//   the delimiter belongs to no record, so a comma right before a line end
//   and an empty line each give an empty record;
// - blanks and tabs before a record are skipped; blanks at its end stay;
// - a record that begins with a double quote runs to the next double quote,
//   commas and line ends included, without the quotes; what stands between
//   the closing quote and the next delimiter is dropped;
// - the end of the file ends the last record; nothing but blanks and tabs
//   after the last delimiter gives no further record.
// A file that is valid UTF-8 and not plain ASCII is read as UTF-8 (a leading
// byte order mark is skipped), any other as Windows-1252. The choice is made at
// the first byte above 127, by checking the rest of the file before anything
// past that byte is handed out.
//
// The device is open for reading, at its start, and seekable.
class StationReader {
 public:
  // Raw bytes read at a time.
  static constexpr qint64 kChunkBytes = 64 * 1024;

  explicit StationReader(QIODevice& device);

  // The next record into record. False at the end of the file, or on a read
  // error (then failed() says so, and a record cut short is not handed out).
  bool next(QString& record);
  bool failed() const { return failed_; }

 private:
  enum class Encoding { Undecided, Utf8, Windows1252 };

  // Decodes the next chunk into chars_. False at the end or on an error.
  bool refill();
  bool stop(bool failed);
  bool restIsUtf8(qint64 from, bool& valid);
  void consumeDelimiter();

  QIODevice& device_;
  QStringDecoder decoder_;  // UTF-8; Windows-1252 has a table of its own
  Encoding encoding_ = Encoding::Undecided;
  QByteArray bytes_;
  QString chars_;
  const QChar* pos_ = nullptr;
  const QChar* end_ = nullptr;
  bool done_ = false;
  bool failed_ = false;
};

}  // namespace ovaro
