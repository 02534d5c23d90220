#include "station_file.h"

#include "windows1252.h"

#include <cstring>

namespace ovaro {

namespace {

// Every delimiter sorts at or below the comma: one test turns most
// characters away.
inline bool isDelimiter(QChar c) {
  const char16_t u = c.unicode();
  return u <= u',' && (u == u',' || u == u'\n' || u == u'\r');
}

inline bool isLeadingSpace(QChar c) { return c == u' ' || c == u'\t'; }

bool isAscii(const char* p, qint64 n) {
  constexpr quint64 kHighBits = 0x8080808080808080ULL;
  quint64 any = 0;
  qint64 i = 0;
  for (; i + 8 <= n; i += 8) {
    quint64 word;
    std::memcpy(&word, p + i, sizeof word);
    any |= word;
  }
  for (; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
  return (any & kHighBits) == 0;
}

}  // namespace

StationReader::StationReader(QIODevice& device)
    : device_(device), decoder_(QStringDecoder::Utf8), bytes_(kChunkBytes, Qt::Uninitialized) {}

bool StationReader::stop(bool failed) {
  done_ = true;
  failed_ = failed;
  pos_ = end_ = nullptr;
  return false;
}

// Whether the bytes from offset from to the end of the file are valid UTF-8.
// Stops at the first invalid sequence. False when the file cannot be read.
bool StationReader::restIsUtf8(qint64 from, bool& valid) {
  if (!device_.seek(from)) return false;
  QStringDecoder check(QStringDecoder::Utf8);
  for (;;) {
    const qint64 n = device_.read(bytes_.data(), kChunkBytes);
    if (n < 0) return false;
    if (n == 0) break;
    const qsizetype room = check.requiredSpace(n);
    if (chars_.size() < room) chars_.resize(room);
    check.appendToBuffer(chars_.data(), QByteArrayView(bytes_.constData(), n));
    if (check.hasError()) {
      valid = false;
      return true;
    }
  }
  // A sequence left open at the very end only shows once something follows it.
  if (chars_.size() < 4) chars_.resize(4);
  check.appendToBuffer(chars_.data(), QByteArrayView("\n", 1));
  valid = !check.hasError();
  return true;
}

bool StationReader::refill() {
  pos_ = end_ = nullptr;
  if (done_) return false;
  for (;;) {
    const qint64 at = device_.pos();
    const qint64 n = device_.read(bytes_.data(), kChunkBytes);
    if (n < 0) return stop(true);
    if (n == 0) return stop(false);

    if (encoding_ == Encoding::Undecided && !isAscii(bytes_.constData(), n)) {
      // Everything before this chunk was ASCII and reads the same either way.
      bool utf8 = false;
      if (!restIsUtf8(at, utf8) || !device_.seek(at)) return stop(true);
      if (utf8) {
        encoding_ = Encoding::Utf8;  // the decoder goes on from where it was
      } else {
        encoding_ = Encoding::Windows1252;
      }
      continue;  // this chunk again, with the chosen decoder
    }

    const QByteArrayView chunk(bytes_.constData(), n);
    const bool utf8 = encoding_ != Encoding::Windows1252;  // ASCII so far reads as either
    const qsizetype room = utf8 ? decoder_.requiredSpace(n) : n;
    if (chars_.size() < room) chars_.resize(room);
    const QChar* begin = chars_.constData();
    const QChar* end = utf8 ? decoder_.appendToBuffer(chars_.data(), chunk) : fromWindows1252(chunk, chars_.data());
    if (end != begin) {
      pos_ = begin;
      end_ = end;
      return true;
    }
    // A chunk that decodes to nothing (a byte order mark alone): read on.
  }
}

void StationReader::consumeDelimiter() {
  const QChar c = *pos_++;
  if (c != u'\r') return;
  // CR LF is one line end, also when the chunk ends between the two.
  if (pos_ == end_ && !refill()) return;
  if (*pos_ == u'\n') ++pos_;
}

bool StationReader::next(QString& record) {
  record.resize(0);

  // Blanks and tabs before the record.
  for (;;) {
    if (pos_ == end_ && !refill()) return false;
    while (pos_ != end_ && isLeadingSpace(*pos_)) ++pos_;
    if (pos_ != end_) break;
  }

  if (*pos_ == u'"') {
    ++pos_;
    for (;;) {
      if (pos_ == end_ && !refill()) return !failed_;  // an unclosed quote runs to the end
      const QChar* start = pos_;
      while (pos_ != end_ && *pos_ != u'"') ++pos_;
      record.append(start, pos_ - start);
      if (pos_ != end_) break;
    }
    ++pos_;  // the closing quote
    // What follows it up to the delimiter is dropped.
    for (;;) {
      if (pos_ == end_ && !refill()) return !failed_;
      while (pos_ != end_ && !isDelimiter(*pos_)) ++pos_;
      if (pos_ != end_) break;
    }
  } else {
    for (;;) {
      const QChar* start = pos_;
      while (pos_ != end_ && !isDelimiter(*pos_)) ++pos_;
      record.append(start, pos_ - start);
      if (pos_ != end_) break;
      if (!refill()) return !failed_;  // the end of the file ends the record
    }
  }

  consumeDelimiter();
  return true;
}

}  // namespace ovaro
