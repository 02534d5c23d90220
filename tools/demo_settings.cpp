// ovaro-demo-settings FILE: writes the settings.dat of the demo player
// (tools/demo-player), for trying the program without a player at hand.
//
// The bytes come from the program's own encoders, so the file follows the
// field layout wherever it goes. Every field holds a value the loader accepts
// (an FM slot left at 0 would show as ",0" and fail when the frequencies are
// validated); the bytes no field covers stay 0.
#include "image/fields.h"
#include "image/settings_image.h"

#include <QByteArray>
#include <QFile>

#include <array>
#include <cstdio>

namespace ovaro {
namespace {

// Rows "A" to "J": Paris stations, in kHz.
constexpr std::array<int, kFmSlots> kDemoStations = {
    87800,   // France Inter
    105500,  // franceinfo
    91700,   // France Musique
    93500,   // France Culture
    105100,  // FIP
    92100,   // Mouv'
    107100,  // ici Paris
    104300,  // RTL
    104700,  // Europe 1
    101100,  // Radio Classique
};

constexpr bool allEncodable(const std::array<int, kFmSlots>& stations) {
  for (int khz : stations)
    if (khz < kMinFrequencyKhz || khz > kMaxFrequencyKhz) return false;
  return true;
}
static_assert(allEncodable(kDemoStations), "the frequency encoder would refuse a demo station");

SettingsImage demoSettings() {
  SettingsImage image;
  image.setIndex(field::fmPreset, 0);          // row "A"
  image.setIndex(field::equalizerMode, 0);     // "Normal"
  image.setIndex(field::repeatMode, 0);        // "Normal"
  image.setIndex(field::autoOff, 0);           // "désactivé"
  image.setIndex(field::usbMode, 0);           // "Ovaro +charge"
  image.setIndex(field::backlight, 1);         // "5 Sec."
  image.setIndex(field::scrollSpeed, 0);       // "X 1"
  image.setIndex(field::abRecKey, 0);          // "SRS-WOW"
  image.setIndex(field::recordingQuality, 2);  // "16 Khz"
  image.setIndex(field::focus, 0);             // "graves"
  image.setIndex(field::headphones, 1);        // "Ecouteurs"
  for (int k = 0; k < kFmSlots; ++k) image.encodeFrequency(k, kDemoStations[static_cast<std::size_t>(k)]);
  // The presets as the player ships them.
  for (int p = 0; p < kPresets; ++p)
    for (int b = 0; b < kBands; ++b)
      image.encodeGain(p, b, kBuiltInGains[static_cast<std::size_t>(p)][static_cast<std::size_t>(b)]);
  image.encodeContrast(5);  // mid-scale: byte 50
  image.encodeLevel(field::sound3dLevel, 5);
  image.encodeLevel(field::trubassLevel, 5);
  return image;
}

}  // namespace
}  // namespace ovaro

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n  writes a %d-byte settings.dat with sensible values in every field\n",
                 argc > 0 ? argv[0] : "ovaro-demo-settings", ovaro::kFileSize);
    return 2;
  }
  const QByteArray bytes = ovaro::demoSettings().fileBytes();
  QFile file(QFile::decodeName(argv[1]));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(file.errorString()));
    return 1;
  }
  file.close();
  return 0;
}
