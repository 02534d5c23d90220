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
// - a record that begins with a double quote runs to the next double quote
//   on its line, commas included, without the quotes; what stands between
//   the closing quote and the next delimiter is dropped. A quote not closed
//   on its line ends the record at the line's end;
// - the end of the file ends the last record; nothing but blanks and tabs
//   after the last delimiter gives no further record;
// - a record longer than kLongestRecord characters is cut to its first
//   kLongestRecord (a character outside the BMP is not cut in two), and
//   wasCut() says so; the rest of it up to its delimiter is read past,
//   never held, so that a file of one line of a gigabyte takes no more
//   memory than a small one.
// Users edit the file in whatever their editor saves, and add lines to the
// shipped Windows-1252 file in UTF-8: each line is read on its own, as UTF-8
// when it is valid UTF-8 and holds a byte above 127, as Windows-1252
// otherwise (an ASCII line reads the same either way). A line's encoding is
// chosen at its first byte above 127, by checking the rest of the line
// before anything past that byte is handed out. A file that begins with a
// UTF-16 byte order mark (Notepad's "Unicode") is read as UTF-16, little- or
// big-endian as the mark says; so is a file without the mark whose first
// 512 bytes are mostly pairs of a NUL and a character, the NUL second
// (little-endian) or first (big-endian). A byte order mark at the start of
// a line, the first or a later one (two files joined), is skipped: in UTF-8
// the line's encoding is then that of the rest of it.
//
// The device is open for reading, at its start, and seekable.
class StationReader {
 public:
  // Raw bytes read at a time.
  static constexpr qint64 kChunkBytes = 64 * 1024;
  // The most characters of a record handed out. The longest line of the
  // shipped directory is 880 characters (48 stations, about 18 characters
  // each); at that rate 4096 characters hold 220 stations, more than the
  // 206 frequencies of the FM band from 87.5 to 108.0 MHz.
  static constexpr qsizetype kLongestRecord = 4096;

  explicit StationReader(QIODevice& device);

  // The next record into record. False at the end of the file, or on a read
  // error (then failed() says so, and a record cut short is not handed out).
  bool next(QString& record);
  bool failed() const { return failed_; }
  // Of the last record handed out: the line of the file it stands on,
  // counted from 1 (CR LF, a lone LF and a lone CR each end one), and
  // whether it was longer than kLongestRecord and cut.
  qint64 line() const { return recordLine_; }
  bool wasCut() const { return cut_; }
  // The characters gone through so far, delimiters and what a cut left out
  // included: the work done.
  qint64 charactersRead() const { return decoded_ - (end_ - pos_); }

 private:
  enum class Form { Unknown, Bytes, Utf16LE, Utf16BE };  // the whole file's
  enum class Encoding { Ascii, Utf8, Windows1252 };      // the current line's, so far

  // What the first bytes of a file tell of it without a byte order mark:
  // UTF-16 when more than half its pairs of bytes are a character and a NUL
  // (little-endian) or a NUL and a character (big-endian), bytes otherwise.
  static constexpr qint64 kFormBytes = 512;
  static Form formWithoutMark(const unsigned char* bytes, qsizetype n);

  // Decodes the next chunk into chars_. False at the end or on an error.
  bool refill();
  // Reads the next chunk of bytes (at the start of the file, its form looked
  // at). False at the end or on an error.
  bool readChunk();
  // Decodes bytes_ from next_ to its end, line by line, at out. A read
  // error while choosing a line's encoding ends the decoding at that line's
  // first byte above 127, and the reading with the next refill.
  QChar* decodeLines(QChar* out);
  // Whether the line that goes on at bytes_[from] is valid UTF-8 from there
  // to its end; notes where that end is. Reads ahead (and seeks back) when
  // the line goes on past the chunk; failed on a read error.
  // marked: whether the line begins there with a UTF-8 byte order mark.
  bool lineIsUtf8(qsizetype from, bool& failed, bool& marked);
  // Steps i over what is left of a byte order mark that begins the line;
  // true when that takes it to n, the chunk's end.
  bool skipMark(qsizetype& i, qsizetype n);
  // Drops each byte order mark that begins a line from the UTF-16 text
  // [begin, end); returns the new end.
  QChar* dropLineStartMarks(QChar* begin, QChar* end);
  bool stop(bool failed);
  void consumeDelimiter();
  // Appends [from, to) to record, up to kLongestRecord characters in all.
  void keep(QString& record, const QChar* from, const QChar* to);

  QIODevice& device_;
  QStringDecoder utf8_;   // for UTF-8 lines (and ASCII); Windows-1252 has a table of its own
  QStringDecoder utf16_;  // for a UTF-16 file
  Form form_ = Form::Unknown;
  Encoding line_ = Encoding::Ascii;
  qint64 lineEnd_ = -1;  // file offset of a UTF-8 line's line end; -1: the end of the file
  QByteArray bytes_;     // the chunk
  QByteArray ahead_;     // bytes read ahead to check a line
  qint64 chunkAt_ = 0;   // file offset of bytes_[0]
  qsizetype size_ = 0;   // bytes in the chunk
  qsizetype next_ = 0;   // the first not yet decoded
  QString chars_;
  const QChar* pos_ = nullptr;
  const QChar* end_ = nullptr;
  bool done_ = false;
  bool failed_ = false;
  bool readFailed_ = false;        // a read ahead of the decoding failed: the reading stops at the next refill
  unsigned char lastByte_ = '\n';  // the last byte decoded; the start of the file begins a line
  qsizetype markLeft_ = 0;         // bytes of a line's byte order mark not yet skipped
  QChar lastChar_ = u'\n';         // the same for a UTF-16 file: the last character decoded
  qint64 linesEnded_ = 0;          // line ends read past so far
  qint64 decoded_ = 0;             // characters decoded so far
  qint64 recordLine_ = 0;
  bool cut_ = false;
};

}  // namespace ovaro
