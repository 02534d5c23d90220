// Positions on the window are given in twips: 15 twips make a pixel at 96 dpi.
// Qt scales these logical pixels on denser screens.
#pragma once

#include <QRect>
#include <QtGlobal>

namespace ovaro {

constexpr int twipsToPixels(int twips) { return (twips * 2 + 15) / 30; }  // rounded

inline QRect twipsRect(int left, int top, int width, int height) {
  return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

}  // namespace ovaro
