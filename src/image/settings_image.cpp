#include "settings_image.h"

#include <algorithm>
#include <cassert>

namespace ovaro {

void SettingsImage::setIndex(IndexField f, int buttonIndex) {
  assert(buttonIndex >= 0 && buttonIndex <= 255);
  (*this)[f.offset] = static_cast<std::uint8_t>(buttonIndex);
}

int SettingsImage::frequency(int slot) const {
  assert(slot >= 0 && slot < kFmSlots);
  const int at = frequencyOffset(slot);
  return (*this)[at] + 256 * (*this)[at + 1] + 65536 * (*this)[at + 2];
}

bool SettingsImage::encodeFrequency(int slot, long long khz) {
  assert(slot >= 0 && slot < kFmSlots);
  if (khz < kMinFrequencyKhz || khz > kMaxFrequencyKhz) return false;
  const long long high = khz / 65536;
  const long long middle = (khz - 65536 * high) / 256;
  const long long low = khz - 65536 * high - 256 * middle;
  const int at = frequencyOffset(slot);
  (*this)[at] = static_cast<std::uint8_t>(low);
  (*this)[at + 1] = static_cast<std::uint8_t>(middle);
  (*this)[at + 2] = static_cast<std::uint8_t>(high);
  return true;
}

int SettingsImage::gain(int preset, int band) const {
  assert(preset >= 0 && preset < kPresets && band >= 0 && band < kBands);
  const int low = (*this)[gainOffset(preset, band)];
  return low > 80 ? low - 256 : low;
}

void SettingsImage::encodeGain(int preset, int band, int v) {
  assert(preset >= 0 && preset < kPresets && band >= 0 && band < kBands);
  assert(v >= kMinGain && v <= kMaxGain);
  const int at = gainOffset(preset, band);
  if (v >= 0) {
    (*this)[at] = static_cast<std::uint8_t>(v);
    (*this)[at + 1] = 0;
    (*this)[at + 2] = 0;
  } else {
    (*this)[at] = static_cast<std::uint8_t>(v + 256);
    (*this)[at + 1] = 255;
    (*this)[at + 2] = 255;
  }
}

std::optional<int> SettingsImage::level(LevelField f) const {
  const std::uint8_t high = (*this)[f.offset + 2];
  for (int k = 0; k <= kMaxLevel; ++k)
    if (kLevelCodes[static_cast<std::size_t>(k)][2] == high) return k;
  return std::nullopt;
}

void SettingsImage::encodeLevel(LevelField f, int level) {
  assert(level >= 0 && level <= kMaxLevel);
  const auto& row = kLevelCodes[static_cast<std::size_t>(level)];
  for (int i = 0; i < 3; ++i) (*this)[f.offset + i] = row[static_cast<std::size_t>(i)];
}

std::optional<int> SettingsImage::contrast() const {
  const int byte = (*this)[field::contrast];
  if (byte > 10 * kMaxContrast) return std::nullopt;
  // byte / 10 rounded to the nearest whole number, a half going to the even one.
  const int whole = byte / 10;
  const int rest = byte % 10;
  if (rest < 5) return whole;
  if (rest > 5) return whole + 1;
  return whole % 2 == 0 ? whole : whole + 1;
}

void SettingsImage::encodeContrast(int sliderValue) {
  assert(sliderValue >= 0 && sliderValue <= kMaxContrast);
  (*this)[field::contrast] = static_cast<std::uint8_t>(10 * sliderValue);
}

bool SettingsImage::load(QByteArrayView fileBytes) {
  if (fileBytes.size() > kMaxReadBytes) return false;
  std::copy(fileBytes.begin(), fileBytes.end(), cells_.begin());
  return true;
}

QByteArray SettingsImage::fileBytes() const {
  return QByteArray(reinterpret_cast<const char*>(cells_.data()), kFileSize);
}

bool coveredByField(int offset) {
  for (const IndexField& f : kIndexFields)
    if (offset == f.offset) return true;
  for (int k = 0; k < kFmSlots; ++k)
    if (offset >= frequencyOffset(k) && offset < frequencyOffset(k) + 3) return true;
  if (offset >= field::equalizerGains && offset < gainOffset(kPresets, 0)) return true;
  for (LevelField f : {field::sound3dLevel, field::trubassLevel})
    if (offset >= f.offset && offset < f.offset + 3) return true;
  return offset == field::contrast;
}

}  // namespace ovaro
