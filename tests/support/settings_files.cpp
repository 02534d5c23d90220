#include "settings_files.h"

#include "image/settings_image.h"
#include "stations/windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace ovaro::test {

void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // The program leaves the player's file read-only: the test stands for the
  // player rewriting its own file, which a user other than root may not do
  // through the permission bits alone.
  if (file.exists()) file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    qFatal("cannot write %s", qPrintable(path));
}

QByteArray readBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QByteArray bytesOf(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

QByteArray windows1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const QChar c : text) {
    const int byte = toWindows1252(c.unicode());
    // A test that meant to write this character would go on with other bytes.
    if (byte < 0) qFatal("windows1252(): no Windows-1252 byte for U+%04X", unsigned(c.unicode()));
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

QByteArray patternBytes(int n, unsigned seed) {
  QRandomGenerator rng(seed);
  QByteArray bytes(n, Qt::Uninitialized);
  for (char& c : bytes) c = static_cast<char>(rng.bounded(256));
  return bytes;
}

QByteArray edited(QByteArray bytes, const Edits& edits) {
  for (const auto& [offset, byte] : edits) bytes[offset] = static_cast<char>(byte);
  return bytes;
}

QByteArray cleanSettingsFile(unsigned seed) {
  QRandomGenerator rng(seed);
  SettingsImage image;
  image.load(patternBytes(kFileSize, seed));
  for (const IndexField& f : kIndexFields) image.setIndex(f, int(rng.bounded(f.maxIndex + 1)));
  for (int k = 0; k < kFmSlots; ++k) image.encodeFrequency(k, kMinFrequencyKhz + 100 * rng.bounded(206));
  for (int p = 0; p < kPresets; ++p)
    for (int b = 0; b < kBands; ++b) image.encodeGain(p, b, kMinGain + int(rng.bounded(kMaxGain - kMinGain + 1)));
  image.encodeLevel(field::sound3dLevel, int(rng.bounded(kMaxLevel + 1)));
  image.encodeLevel(field::trubassLevel, int(rng.bounded(kMaxLevel + 1)));
  image.encodeContrast(int(rng.bounded(kMaxContrast + 1)));
  return image.fileBytes();
}

QByteArray contrastingSettingsFile(int variant) {
  const bool second = variant % 2 == 1;
  SettingsImage image;
  // Index 0 in one, the last button in the other: every group has two or more.
  for (const IndexField& f : kIndexFields) image.setIndex(f, second ? f.maxIndex : 0);
  for (int k = 0; k < kFmSlots; ++k) image.encodeFrequency(k, second ? 100000 + 700 * k : 88000 + 1000 * k);
  constexpr int kGainSpan = kMaxGain - kMinGain + 1;
  for (int p = 0; p < kPresets; ++p)
    for (int b = 0; b < kBands; ++b)
      image.encodeGain(p, b, kMinGain + (3 * p + 7 * b + (second ? 5 : 0)) % kGainSpan);
  image.encodeLevel(field::sound3dLevel, second ? 8 : 2);
  image.encodeLevel(field::trubassLevel, second ? 4 : 7);
  image.encodeContrast(second ? 9 : 3);
  return image.fileBytes();
}

}  // namespace ovaro::test
