#include "windows1252.h"

namespace ovaro {
namespace {

// 0x80..0x9F.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Every byte's character: one load a byte, no branch, for the station
// directory's megabytes.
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
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n; ++i) out[i] = QChar(kTable.of[b[i]]);
  return out + n;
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
