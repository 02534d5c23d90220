// The layout of the player's settings.dat: which bytes hold which setting.
//
// The file is 621 bytes long and carries no signature or checksum. Sixteen
// fields cover 213 of its bytes; every other byte is carried through untouched.
#pragma once

#include <array>
#include <cstdint>

namespace ovaro {

inline constexpr int kFileSize = 621;      // settings.dat on the player
inline constexpr int kImageCells = 801;    // cells of the image, 0..800
inline constexpr int kMaxReadBytes = 800;  // a longer file is refused

inline constexpr int kFmSlots = 10;    // fmFrequencies: rows "A" to "J"
inline constexpr int kFmBoxes = 20;    // the window's FM rows "A" to "T"; only the first kFmSlots are in the file
inline constexpr int kFmSlotSize = 6;  // 3 bytes of frequency, 3 never interpreted
inline constexpr int kPresets = 11;    // equalizerGains: presets 0 ("normal") to 10 ("perso")
inline constexpr int kBands = 5;       // 62, 250, 1K, 4K, 16K

inline constexpr int kMinFrequencyKhz = 87500;
inline constexpr int kMaxFrequencyKhz = 108000;
inline constexpr int kMinGain = -12;
inline constexpr int kMaxGain = 20;
inline constexpr int kMaxLevel = 10;     // sound3dLevel, trubassLevel
inline constexpr int kMaxContrast = 10;  // contrast slider; stored ×10
inline constexpr int kMiddleLevel = 5;   // where the contrast and SRS sliders start, and a bad value's fallback

// A setting chosen from an option group: one byte, the 0-based index of the
// chosen button. Valid while not above maxIndex.
struct IndexField {
  int offset;
  int maxIndex;
};

// An SRS level: three bytes holding one row of kLevelCodes.
struct LevelField {
  int offset;
};

namespace field {
inline constexpr IndexField fmPreset{111, 19};
inline constexpr int fmFrequencies = 120;  // slot k: 120 + 6k, low byte first
inline constexpr IndexField equalizerMode{195, 11};
inline constexpr IndexField repeatMode{213, 5};
inline constexpr IndexField autoOff{222, 4};
inline constexpr IndexField usbMode{240, 1};
inline constexpr IndexField backlight{258, 5};
inline constexpr int equalizerGains = 267;  // preset p, band b: 267 + 15p + 3b
inline constexpr IndexField scrollSpeed{447, 5};
inline constexpr IndexField abRecKey{456, 5};
inline constexpr IndexField recordingQuality{570, 6};
inline constexpr LevelField sound3dLevel{579};
inline constexpr IndexField focus{588, 1};
inline constexpr LevelField trubassLevel{597};
inline constexpr IndexField headphones{606, 5};
inline constexpr int contrast = 615;  // slider value × 10
}  // namespace field

// The index fields, in order of offset: the one list of them. Each is edited
// by one option group, a row of the table in settings_text/option_groups.cpp,
// which the window binds and the loader checks; that table must have one
// row for each field here, and the program stops at its first use otherwise.
inline constexpr std::array kIndexFields = {field::fmPreset,    field::equalizerMode, field::repeatMode,
                                            field::autoOff,     field::usbMode,       field::backlight,
                                            field::scrollSpeed, field::abRecKey,      field::recordingQuality,
                                            field::focus,       field::headphones};

// Level k (0..10) as its low, middle and high byte: the 24-bit value 6 + 838860k.
inline constexpr std::array<std::array<std::uint8_t, 3>, 11> kLevelCodes = {{
    {6, 0, 0},
    {210, 204, 12},
    {158, 153, 25},
    {106, 102, 38},
    {54, 51, 51},
    {2, 0, 64},
    {206, 204, 76},
    {154, 153, 89},
    {102, 102, 102},
    {50, 51, 115},
    {254, 255, 127},
}};

// The player's built-in band gains of presets 0..10, by preset then band.
inline constexpr std::array<std::array<int, kBands>, kPresets> kBuiltInGains = {{
    {0, 0, 0, 0, 0},       // normal
    {12, -2, -4, 0, 8},    // jazz
    {-4, 8, 8, -2, 0},     // pop
    {18, -4, -2, 14, 14},  // rock
    {8, 8, 8, -3, 0},      // classique
    {12, 12, 2, -7, -12},  // extrème basses
    {16, -2, 0, 13, 14},   // techno
    {14, 12, 10, -3, -2},  // danse
    {-3, 7, 7, 5, 2},      // live
    {0, -3, -1, 7, 0},     // Reggae
    {0, 0, 0, 0, 0},       // perso
}};

inline constexpr int frequencyOffset(int slot) { return field::fmFrequencies + kFmSlotSize * slot; }
inline constexpr int gainOffset(int preset, int band) {
  return field::equalizerGains + 3 * kBands * preset + 3 * band;
}

// True when the byte at this file offset belongs to one of the sixteen fields.
bool coveredByField(int offset);

}  // namespace ovaro
