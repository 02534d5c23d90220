// The layout of the player's settings.dat: which bytes hold which setting.
//
// The file is 621 bytes long and carries no signature or checksum. Sixteen
// fields cover 213 of its bytes; every other byte is carried through untouched.
#pragma once

#include <array>
#include <cstdint>

namespace ovaro {

inline constexpr int kFileSize = 621;    // settings.dat on the player
inline constexpr int kImageCells = 801;  // cells of tab_reglages, 0..800
inline constexpr int kMaxReadBytes = 800; // a longer file is refused

inline constexpr int kFmSlots = 10;    // frequences_fm: rows "A" to "J"
inline constexpr int kFmSlotSize = 6;  // 3 bytes of frequency, 3 never interpreted
inline constexpr int kPresets = 11;    // table_egaliseur: presets 0 ("normal") to 10 ("perso")
inline constexpr int kBands = 5;       // 62, 250, 1K, 4K, 16K

inline constexpr int kMinFrequencyKhz = 87500;
inline constexpr int kMaxFrequencyKhz = 108000;
inline constexpr int kMinGain = -12;
inline constexpr int kMaxGain = 20;
inline constexpr int kMaxLevel = 10;     // niveau_3d, niveau_trubass
inline constexpr int kMaxContrast = 10;  // contrast slider; stored ×10

// A setting chosen from an option group: one byte, the 0-based index of the
// chosen button. Valid while not above maxIndex.
struct IndexField {
  int offset;
  int maxIndex;
};

// An SRS level: three bytes holding one row of table_niveaux.
struct LevelField {
  int offset;
};

namespace field {
inline constexpr IndexField indice_fm{111, 19};
inline constexpr int frequences_fm = 120;  // slot k: 120 + 6k, low byte first
inline constexpr IndexField indice_egaliseur{195, 11};
inline constexpr IndexField indice_repetition{213, 5};
inline constexpr IndexField indice_extinction{222, 4};
inline constexpr IndexField indice_usb{240, 1};
inline constexpr IndexField indice_retroeclairage{258, 5};
inline constexpr int table_egaliseur = 267;  // preset p, band b: 267 + 15p + 3b
inline constexpr IndexField indice_defilement{447, 5};
inline constexpr IndexField indice_abrec{456, 5};
inline constexpr IndexField indice_qualite{570, 6};
inline constexpr LevelField niveau_3d{579};
inline constexpr IndexField indice_focus{588, 1};
inline constexpr LevelField niveau_trubass{597};
inline constexpr IndexField indice_ecouteurs{606, 5};
inline constexpr int contraste = 615;  // slider value × 10
}  // namespace field

// The eleven index fields, in order of offset.
inline constexpr std::array<IndexField, 11> kIndexFields = {
    field::indice_fm,         field::indice_egaliseur,      field::indice_repetition,
    field::indice_extinction, field::indice_usb,            field::indice_retroeclairage,
    field::indice_defilement, field::indice_abrec,          field::indice_qualite,
    field::indice_focus,      field::indice_ecouteurs};

// Level k (0..10) as its low, middle and high byte: the 24-bit value 6 + 838860k.
inline constexpr std::array<std::array<std::uint8_t, 3>, 11> table_niveaux = {{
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

inline constexpr int frequencyOffset(int slot) { return field::frequences_fm + kFmSlotSize * slot; }
inline constexpr int gainOffset(int preset, int band) {
  return field::table_egaliseur + 3 * kBands * preset + 3 * band;
}

// True when the byte at this file offset belongs to one of the sixteen fields.
bool coveredByField(int offset);

}  // namespace ovaro
