// SettingsImage: the in-memory image of the player's settings file.
#pragma once

#include "fields.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>

namespace ovaro {

// 801 cells, all 0 at start. Cell k is the byte at file offset k; cells 621
// to 800 only ever receive bytes from an over-long file and are never written
// out. Decoders return what the bytes hold; judging a value is the loader's work.
class SettingsImage {
 public:
  std::uint8_t operator[](int cell) const { return cells_.at(static_cast<std::size_t>(cell)); }
  std::uint8_t& operator[](int cell) { return cells_.at(static_cast<std::size_t>(cell)); }
  bool operator==(const SettingsImage& other) const { return cells_ == other.cells_; }
  bool operator!=(const SettingsImage& other) const { return !(*this == other); }

  // Index fields: the byte as it stands (0..255), and one byte written.
  int index(IndexField f) const { return cells_[static_cast<std::size_t>(f.offset)]; }
  void setIndex(IndexField f, int buttonIndex);
  static bool isValid(IndexField f, int value) { return value >= 0 && value <= f.maxIndex; }

  // FM slot k (0..9): kHz from all three bytes, no range check (0..16777215).
  int frequency(int slot) const;
  // Refuses (and writes nothing) outside 87500..108000 kHz.
  bool encodeFrequency(int slot, long long khz);

  // Gain of preset p, band b: from the low byte alone, above 80 it is negative.
  int gain(int preset, int band) const;
  // v in -12..20; all three bytes written (24-bit two's complement).
  void encodeGain(int preset, int band, int v);

  // Level from the high byte alone; no level for a high byte outside kLevelCodes.
  std::optional<int> level(LevelField f) const;
  void encodeLevel(LevelField f, int level);

  // Slider value: byte / 10, halves to even; no value above byte 100.
  std::optional<int> contrast() const;
  void encodeContrast(int sliderValue);

  // Puts a file's bytes into cells 0..n-1. A content longer than 800 bytes is
  // refused and leaves every cell as it was.
  bool load(QByteArrayView fileBytes);
  // Cells 0 to 620, the bytes of the settings file.
  QByteArray fileBytes() const;

 private:
  std::array<std::uint8_t, kImageCells> cells_{};
};

}  // namespace ovaro
