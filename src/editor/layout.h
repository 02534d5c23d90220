// Building the window from positions in twips (15 twips make a pixel at
// 96 dpi; Qt scales these logical pixels on denser screens).
#pragma once

#include "controls.h"
#include "settings_text/option_groups.h"

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QString>

namespace ovaro {

inline constexpr int kTwipsPerPixel = 15;
// Rounded to the nearest pixel.
constexpr int twipsToPixels(int twips) { return (twips * 2 + kTwipsPerPixel) / (2 * kTwipsPerPixel); }

// Where the first row of controls stands in a page frame: under its caption.
inline constexpr int kPageTop = 300;

inline QRect twipsRect(int left, int top, int width, int height) {
  return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// Each widget keeps its form name as its object name: a name written in the
// code is a Latin-1 literal; the names of a control array are built.
template <typename W>
W* place(W* widget, const QString& name, const QRect& geometry) {
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  return widget;
}
template <typename W>
W* place(W* widget, const char* name, const QRect& geometry) {
  return place(widget, QString(QLatin1String(name)), geometry);
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, QRect geometry);
inline QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  return makeButton(parent, QLatin1String(name), caption, geometry);
}
// A label as on the form: text at the top left, wrapped within its rectangle.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QRect geometry);
inline QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  return makeLabel(parent, QLatin1String(name), text, geometry);
}
QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& caption, QRect geometry);
inline QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  return makeFrame(parent, QLatin1String(name), caption, geometry);
}

// The buttons of an option group, with its captions, one under the other
// from (left, top), pitch apart.
OptionArray* makeOptionArray(QWidget* parent, const OptionGroupInfo& group, int left, int top, int pitch, int width,
                             int height = 255);

// A value label under a slider: single-line border, text centred, the
// default control colour.
QLabel* makeValueLabel(QWidget* parent, const QString& name, QRect geometry);
inline QLabel* makeValueLabel(QWidget* parent, const char* name, QRect geometry) {
  return makeValueLabel(parent, QLatin1String(name), geometry);
}

// The colours the window is drawn in. Its pages have light backgrounds of
// their own, so their texts, buttons, frames and selections must be light
// theme colours too, whatever the desktop's: the desktop's palette when it
// is light, otherwise the light one of Windows (black on a light grey; the
// style's standard palette follows the desktop's theme). Every colour is set,
// so a palette the desktop changes later leaves the window as it is; a
// selection is darkened until its text stands out from it (4.5:1).
QPalette lightPalette(const QPalette& desktop);

// Makes a control's text whole where its style draws it (a button's or an
// option's caption, a label's text). A label first grows, to the right and
// then down, the least its text needs, within `room` (in its parent's
// coordinates; none when empty); then the font of any of them shrinks half a
// point at a time, down to 6 points, until the text fits. The layout's sizes
// are those of the font it was drawn with: a wider one needs this.
void fitText(QWidget* control, const QRect& room = {});

// The background of a text box.
void setBoxColour(QWidget* box, const QColor& colour);

// Fills a widget's background with a colour its children show through.
void paintBackground(QWidget* widget, const QColor& colour);

}  // namespace ovaro
