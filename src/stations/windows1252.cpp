#include "windows1252.h"

#include <QStringDecoder>

#include <cstring>

namespace ovaro {
namespace {

// 0x80..0x9F.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Every byte's character, for the one-byte look-ups: one load, no
// branch.
struct Table {
  char16_t of[256];
};
constexpr Table makeTable() {
  Table t{};
  for (int b = 0; b < 256; ++b) t.of[b] = (b & 0xE0) == 0x80 ? kHigh[b - 0x80] : char16_t(b);
  return t;
}
constexpr Table kTable = makeTable();

}  // namespace

char16_t fromWindows1252(unsigned char byte) { return kTable.of[byte]; }

QChar* fromWindows1252(QByteArrayView bytes, QChar* out) {
  // The code page is Latin-1 but for 0x80..0x9F: Qt's Latin-1 decoder widens
  // every byte (with the processor's vector instructions), and the bytes of
  // that range are then put right. Most of a station file is ASCII, skipped
  // eight bytes at a time.
  QStringDecoder latin1(QStringDecoder::Latin1);
  QChar* const end = latin1.appendToBuffer(out, bytes);
  const char* const p = bytes.data();
  const qsizetype n = bytes.size();
  const auto putRight = [p, out](qsizetype i) {
    const auto byte = static_cast<unsigned char>(p[i]);
    if ((byte & 0xE0) == 0x80) out[i] = QChar(kHigh[byte - 0x80]);
  };
  constexpr quint64 kHighBits = 0x8080808080808080ULL;
  qsizetype i = 0;
  for (; i + 8 <= n; i += 8) {
    quint64 word;
    std::memcpy(&word, p + i, sizeof word);
    if ((word & kHighBits) == 0) continue;
    for (qsizetype j = i; j < i + 8; ++j) putRight(j);
  }
  for (; i < n; ++i) putRight(i);
  return end;
}

QString fromWindows1252(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  fromWindows1252(bytes, text.data());
  return text;
}

int toWindows1252(char16_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return character;
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == character) return 0x80 + i;
  return -1;
}

}  // namespace ovaro
