#include "station_file.h"

#include "windows1252.h"

#include <algorithm>
#include <cstring>

namespace ovaro {

namespace {

// Every delimiter sorts at or below the comma: one test turns most
// characters away.
inline bool isDelimiter(QChar c) {
  const char16_t u = c.unicode();
  return u <= u',' && (u == u',' || u == u'\n' || u == u'\r');
}

inline bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }

inline bool isLeadingSpace(QChar c) { return c == u' ' || c == u'\t'; }

using Bytes = const unsigned char*;

// Eight bytes at a time.
constexpr quint64 kOnes = 0x0101010101010101ULL;
constexpr quint64 kHighBits = 0x8080808080808080ULL;
inline quint64 word(Bytes p) {
  quint64 w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
// Whether a byte of w equals the byte repeated in pattern (no false answers).
inline bool hasByte(quint64 w, quint64 pattern) {
  const quint64 x = w ^ pattern;
  return ((x - kOnes) & ~x & kHighBits) != 0;
}

// The index of the first byte above 127 in b[i..n), or n.
qsizetype firstHighByte(Bytes b, qsizetype i, qsizetype n) {
  while (i + 8 <= n && (word(b + i) & kHighBits) == 0) i += 8;
  while (i < n && b[i] < 0x80) ++i;
  return i;
}

// The index of the first CR or LF in b[i..n), or n.
qsizetype firstLineEnd(Bytes b, qsizetype i, qsizetype n) {
  while (i + 8 <= n) {
    const quint64 w = word(b + i);
    if (hasByte(w, kOnes * '\n') || hasByte(w, kOnes * '\r')) break;
    i += 8;
  }
  while (i < n && b[i] != '\n' && b[i] != '\r') ++i;
  return i;
}

// Checks UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing past
// U+10FFFF) up to a line end, across as many pieces as it is given.
class Utf8Check {
 public:
  enum class Verdict { kLineEnd, kInvalid, kMore };
  // Checks b[0..n); at kLineEnd, at is the index of the CR or LF.
  Verdict run(Bytes b, qsizetype n, qsizetype& at) {
    static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
    for (qsizetype i = 0; seen_ < 3 && i < n; ++i, ++seen_) marked_ = marked_ && b[i] == kMark[seen_];
    for (qsizetype i = 0; i < n; ++i) {
      const unsigned char c = b[i];
      if (need_ > 0) {
        if (c < low_ || c > high_) return Verdict::kInvalid;  // a line end included
        --need_;
        low_ = 0x80;
        high_ = 0xBF;
      } else if (c < 0x80) {
        if (c == '\n' || c == '\r') {
          at = i;
          return Verdict::kLineEnd;
        }
      } else if (c >= 0xC2 && c < 0xE0) {
        need_ = 1;
      } else if (c >= 0xE0 && c < 0xF0) {
        need_ = 2;
        if (c == 0xE0) low_ = 0xA0;
        if (c == 0xED) high_ = 0x9F;
      } else if (c >= 0xF0 && c < 0xF5) {
        need_ = 3;
        if (c == 0xF0) low_ = 0x90;
        if (c == 0xF4) high_ = 0x8F;
      } else {
        return Verdict::kInvalid;  // a continuation byte first, an overlong start, or beyond U+10FFFF
      }
    }
    return Verdict::kMore;
  }
  // At the end of the file: whether no sequence was left open.
  bool complete() const { return need_ == 0; }
  // Whether the bytes checked begin with a UTF-8 byte order mark.
  bool startsWithMark() const { return seen_ == 3 && marked_; }

 private:
  int seen_ = 0;  // of the first three bytes
  bool marked_ = true;
  int need_ = 0;
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

}  // namespace

StationReader::Form StationReader::formWithoutMark(const unsigned char* b, qsizetype n) {
  // No station file of bytes holds a NUL, where UTF-16 has one in every
  // other byte for each character of Latin-1; a file of NULs alone (a
  // sparse file) has neither pattern.
  const qsizetype pairs = n / 2;
  qsizetype nulSecond = 0;  // a character, then a NUL
  qsizetype nulFirst = 0;   // a NUL, then a character
  for (qsizetype i = 0; i < pairs; ++i) {
    const bool first = b[2 * i] == 0;
    const bool second = b[2 * i + 1] == 0;
    if (second && !first) ++nulSecond;
    if (first && !second) ++nulFirst;
  }
  if (2 * nulSecond > pairs) return Form::Utf16LE;
  if (2 * nulFirst > pairs) return Form::Utf16BE;
  return Form::Bytes;
}

StationReader::StationReader(QIODevice& device)
    : device_(device),
      utf8_(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom),
      bytes_(kChunkBytes, Qt::Uninitialized) {}

bool StationReader::stop(bool failed) {
  done_ = true;
  failed_ = failed;
  pos_ = end_ = nullptr;
  return false;
}

bool StationReader::readChunk() {
  chunkAt_ = device_.pos();
  qint64 n = device_.read(bytes_.data(), kChunkBytes);
  if (n < 0) return stop(true);
  next_ = 0;
  if (form_ == Form::Unknown) {
    // The file's form from its first bytes, the same however few the device
    // hands out at a time. A read error among them ends the reading after
    // what was read.
    while (n > 0 && n < kFormBytes) {
      const qint64 more = device_.read(bytes_.data() + n, kChunkBytes - n);
      if (more < 0) readFailed_ = true;
      if (more <= 0) break;
      n += more;
    }
    const auto* b = reinterpret_cast<Bytes>(bytes_.constData());
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
      form_ = Form::Utf16LE;
      next_ = 2;
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
      form_ = Form::Utf16BE;
      next_ = 2;
    } else {
      form_ = formWithoutMark(b, qMin<qint64>(n, kFormBytes));
    }
    if (form_ != Form::Bytes) {
      utf16_ = QStringDecoder(form_ == Form::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                              QStringDecoder::Flag::ConvertInitialBom);
    }
  }
  if (n == 0) return stop(false);
  size_ = static_cast<qsizetype>(n);
  return true;
}

bool StationReader::lineIsUtf8(qsizetype from, bool& failed, bool& marked) {
  Utf8Check check;
  qsizetype at = 0;
  const auto* b = reinterpret_cast<Bytes>(bytes_.constData());
  const Utf8Check::Verdict first = check.run(b + from, size_ - from, at);
  marked = check.startsWithMark();
  switch (first) {
    case Utf8Check::Verdict::kInvalid: return false;
    case Utf8Check::Verdict::kLineEnd: lineEnd_ = chunkAt_ + from + at; return true;
    case Utf8Check::Verdict::kMore: break;
  }
  // The line goes on past the chunk: read on to its end, then come back.
  const qint64 resume = device_.pos();
  if (ahead_.isEmpty()) ahead_.resize(kChunkBytes);
  const auto* a = reinterpret_cast<Bytes>(ahead_.constData());
  bool utf8 = false;
  for (qint64 offset = resume;;) {
    const qint64 n = device_.read(ahead_.data(), kChunkBytes);
    if (n < 0) {
      failed = true;
      return false;
    }
    if (n == 0) {  // the end of the file ends the line
      utf8 = check.complete();
      lineEnd_ = -1;
      break;
    }
    const Utf8Check::Verdict verdict = check.run(a, static_cast<qsizetype>(n), at);
    marked = check.startsWithMark();
    if (verdict == Utf8Check::Verdict::kInvalid) break;
    if (verdict == Utf8Check::Verdict::kLineEnd) {
      utf8 = true;
      lineEnd_ = offset + at;
      break;
    }
    offset += n;
  }
  if (!device_.seek(resume)) failed = true;
  return utf8;
}

QChar* StationReader::decodeLines(QChar* out) {
  const auto* b = reinterpret_cast<Bytes>(bytes_.constData());
  const qsizetype n = size_;
  qsizetype i = next_;
  while (i < n) {
    switch (line_) {
      case Encoding::Ascii: {
        // Up to the line's first byte above 127 it reads the same either way.
        const qsizetype high = firstHighByte(b, i, n);
        out = utf8_.appendToBuffer(out, QByteArrayView(b + i, high - i));
        i = high;
        if (i == n) break;
        const unsigned char before = i > 0 ? b[i - 1] : lastByte_;
        bool failed = false;
        bool marked = false;
        line_ = lineIsUtf8(i, failed, marked) ? Encoding::Utf8 : Encoding::Windows1252;
        if (failed) {
          // What came before the line's first byte above 127 is handed out;
          // the reading stops there.
          readFailed_ = true;
          next_ = n;
          return out;
        }
        // A byte order mark that begins a line (a file with one joined to
        // the end of another) is no character of it: it is skipped, and the
        // rest of the line has the encoding the whole line has.
        if (marked && (before == '\n' || before == '\r')) markLeft_ = 3;
        break;
      }
      case Encoding::Utf8: {
        if (skipMark(i, n)) break;
        // To its line end, found by the check; the line end itself is ASCII.
        const qsizetype end = lineEnd_ < 0 ? n : static_cast<qsizetype>(qMin<qint64>(n, lineEnd_ - chunkAt_));
        out = utf8_.appendToBuffer(out, QByteArrayView(b + i, end - i));
        i = end;
        if (i < n) line_ = Encoding::Ascii;
        break;
      }
      case Encoding::Windows1252: {
        if (skipMark(i, n)) break;
        const qsizetype end = firstLineEnd(b, i, n);
        out = fromWindows1252(QByteArrayView(b + i, end - i), out);
        i = end;
        if (i < n) line_ = Encoding::Ascii;
        break;
      }
    }
  }
  lastByte_ = b[n - 1];
  next_ = n;
  return out;
}

bool StationReader::skipMark(qsizetype& i, qsizetype n) {
  const qsizetype skipped = qMin(markLeft_, n - i);
  i += skipped;
  markLeft_ -= skipped;
  return i == n;
}

bool StationReader::refill() {
  pos_ = end_ = nullptr;
  if (done_) return false;
  for (;;) {
    if (readFailed_) return stop(true);
    if (next_ == size_ && !readChunk()) return false;
    // UTF-8 gives at most one character per byte, UTF-16 one per two, and
    // a decoder may hold back a few bytes from the chunk before.
    const qsizetype room = size_ - next_ + 8;
    if (chars_.size() < room) chars_.resize(room);
    QChar* const begin = chars_.data();
    QChar* end = nullptr;
    if (form_ == Form::Bytes) {
      end = decodeLines(begin);
    } else {
      end = dropLineStartMarks(
          begin, utf16_.appendToBuffer(begin, QByteArrayView(bytes_.constData() + next_, size_ - next_)));
      next_ = size_;
    }
    if (end != begin) {
      pos_ = begin;
      end_ = end;
      decoded_ += end - begin;
      return true;
    }
    // A chunk that decodes to nothing (a byte order mark alone): read on.
  }
}

QChar* StationReader::dropLineStartMarks(QChar* begin, QChar* end) {
  constexpr QChar kMark(0xFEFF);
  QChar* at = std::find(begin, end, kMark);
  if (at == end) {
    if (begin != end) lastChar_ = end[-1];
    return end;
  }
  const QChar last = end[-1];
  QChar before = at == begin ? lastChar_ : at[-1];
  QChar* out = at;
  for (; at != end; ++at) {
    const QChar c = *at;
    if (c != kMark || !isLineEnd(before)) *out++ = c;
    before = c;
  }
  lastChar_ = last;
  return out;
}

void StationReader::consumeDelimiter() {
  const QChar c = *pos_++;
  if (c == u',') return;
  ++linesEnded_;
  if (c != u'\r') return;
  // CR LF is one line end, also when the chunk ends between the two.
  if (pos_ == end_ && !refill()) return;
  if (*pos_ == u'\n') ++pos_;
}

void StationReader::keep(QString& record, const QChar* from, const QChar* to) {
  if (cut_) return;
  const qsizetype room = kLongestRecord - record.size();
  if (to - from <= room) {
    record.append(from, to - from);
    return;
  }
  record.append(from, room);
  cut_ = true;
  if (!record.isEmpty() && record.back().isHighSurrogate()) record.chop(1);  // not half a character
}

bool StationReader::next(QString& record) {
  record.resize(0);
  cut_ = false;

  // Blanks and tabs before the record.
  for (;;) {
    if (pos_ == end_ && !refill()) return false;
    while (pos_ != end_ && isLeadingSpace(*pos_)) ++pos_;
    if (pos_ != end_) break;
  }
  recordLine_ = linesEnded_ + 1;

  if (*pos_ == u'"') {
    ++pos_;
    for (;;) {
      if (pos_ == end_ && !refill()) return !failed_;  // an unclosed quote on the last line runs to the end
      const QChar* start = pos_;
      while (pos_ != end_ && *pos_ != u'"' && !isLineEnd(*pos_)) ++pos_;
      keep(record, start, pos_);
      if (pos_ != end_) break;
    }
    if (isLineEnd(*pos_)) {  // a quote not closed on its line ends there
      consumeDelimiter();
      return true;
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
      keep(record, start, pos_);
      if (pos_ != end_) break;
      if (!refill()) return !failed_;  // the end of the file ends the record
    }
  }

  consumeDelimiter();
  return true;
}

}  // namespace ovaro
