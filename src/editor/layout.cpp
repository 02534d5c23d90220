#include "layout.h"

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ovaro {
namespace {

// Relative luminance, with the sRGB curve.
double luminance(const QColor& c) {
  auto channel = [](double s) { return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Dark texts on light backgrounds, for windows, text boxes and buttons alike.
bool isLight(const QPalette& p) {
  const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {{QPalette::Window, QPalette::WindowText},
                                                                       {QPalette::Base, QPalette::Text},
                                                                       {QPalette::Button, QPalette::ButtonText}};
  for (const auto& [back, text] : pairs)
    if (luminance(p.color(QPalette::Active, back)) <= luminance(p.color(QPalette::Active, text))) return false;
  return true;
}

constexpr double kReadableContrast = 4.5;

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white).
double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Where a control's text is drawn, and how it is laid out there.
struct TextPlace {
  QString text;
  QRect room;
  int flags = 0;
};

TextPlace textPlace(QWidget* w) {
  QStyleOptionButton option;
  option.initFrom(w);
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    option.text = button->text();
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect contents = w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
    if (qobject_cast<WrappingButton*>(w))  // drawn two pixels inside, wrapped
      return {button->text(), contents.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap};
    return {button->text(), contents, Qt::AlignCenter | Qt::TextShowMnemonic};
  }
  if (auto* radio = qobject_cast<QRadioButton*>(w)) {
    option.text = radio->text();
    return {radio->text(), w->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, w),
            Qt::AlignLeft | Qt::AlignVCenter};
  }
  if (auto* label = qobject_cast<QLabel*>(w)) {
    const int m = label->margin();
    return {label->text(), label->contentsRect().adjusted(m, m, -m, -m),
            int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0)};
  }
  return {};
}

// Where the text is drawn and the rectangle it takes there.
struct TextNeed {
  TextPlace place;
  QRect needed;
  bool fits() const { return place.text.isEmpty() || place.room.contains(needed); }
};

TextNeed measure(QWidget* w) {
  TextNeed need{textPlace(w), {}};
  if (!need.place.text.isEmpty())
    need.needed = w->fontMetrics().boundingRect(need.place.room, need.place.flags, need.place.text);
  return need;
}

bool textFits(QWidget* w) { return measure(w).fits(); }

// Moves an edge of a control outwards from `from`, where its text does not
// fit, to the least place up to `limit` where it fits (a text that fits
// fits in any larger room), or to `limit` when it fits nowhere. Each place
// tried lays the text out, so they are few: `guess`, and the pixel before
// it when the text fits there, then halves. Returns whether the text fits
// where the edge is left.
bool moveEdgeToFit(QWidget* control, int from, int limit, int guess, const std::function<void(int)>& moveTo) {
  if (limit <= from) return false;
  int lo = from;   // the text does not fit with the edge here
  int hi = limit;  // the edge goes no further; the text fits here when fitsAtHi
  bool fitsAtHi = false;
  auto tryAt = [&](int edge) {
    moveTo(edge);
    if (textFits(control)) {
      hi = edge;
      fitsAtHi = true;
    } else {
      lo = edge;
    }
  };
  auto found = [&] { return lo >= hi || (fitsAtHi && hi == lo + 1); };
  tryAt(std::clamp(guess, lo + 1, hi));
  if (!found() && fitsAtHi) tryAt(hi - 1);
  while (!found()) tryAt(lo + (hi - lo + 1) / 2);
  moveTo(hi);
  return fitsAtHi;
}

}  // namespace

QPalette lightPalette(const QPalette& desktop) {
  // Qt derives the other colours from the button face: black texts, white
  // boxes, greys for the bevels and the disabled texts.
  QPalette standard(QColor(240, 240, 240));
  standard.setColor(QPalette::Highlight, QColor(0, 120, 215));
  standard.setColor(QPalette::Link, QColor(0, 102, 204));
  const QPalette& from = isLight(desktop) ? desktop : standard;
  QPalette out;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto r = static_cast<QPalette::ColorRole>(role);
      if (r != QPalette::NoRole) out.setBrush(group, r, from.brush(group, r));
    }
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    QColor highlight = out.color(group, QPalette::Highlight);
    const QColor text = out.color(group, QPalette::HighlightedText);
    const bool darken = luminance(text) > 0.5;
    for (int step = 0; step < 40 && contrastRatio(highlight, text) < kReadableContrast; ++step)
      highlight = darken ? highlight.darker(110) : highlight.lighter(110);
    out.setColor(group, QPalette::Highlight, highlight);
  }
  return out;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, QRect geometry) {
  return place(new QPushButton(caption, parent), name, geometry);
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
  auto* label = place(new QLabel(text, parent), name, geometry);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& caption, QRect geometry) {
  auto* frame = place(new QGroupBox(caption, parent), name, geometry);
  // Qt would name a frame inside a frame after the outer one: "X 1" needs
  // "Vitesse défilement des titres" around it, not "Parametres".
  frame->setAccessibleName(caption);
  return frame;
}

OptionArray* makeOptionArray(QWidget* parent, const OptionGroupInfo& group, int left, int top, int pitch, int width,
                             int height) {
  auto* array = new OptionArray(QLatin1String(group.name), parent);
  for (int i = 0; i < group.captions.size(); ++i) {
    auto* button = new QRadioButton(group.captions[i], parent);
    array->add(button);
    button->setGeometry(twipsRect(left, top + pitch * i, width, height));
  }
  array->select(0);  // one button is always selected; its handler is not connected yet
  return array;
}

QLabel* makeValueLabel(QWidget* parent, const QString& name, QRect geometry) {
  auto* label = place(new QLabel(parent), name, geometry);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::Box);
  paintBackground(label, parent->palette().color(QPalette::Button));
  return label;
}

void fitText(QWidget* control, const QRect& room) {
  TextNeed need = measure(control);
  if (need.fits()) return;
  if (qobject_cast<QLabel*>(control) && !room.isEmpty()) {
    QRect at = control->geometry();
    if (room.right() > at.right()) {
      // On one line the text takes its whole width.
      const int line = control->fontMetrics()
                           .boundingRect(need.place.room, need.place.flags & ~Qt::TextWordWrap, need.place.text)
                           .width();
      const auto moveRight = [&](int right) {
        at.setRight(right);
        control->setGeometry(at);
      };
      if (moveEdgeToFit(control, at.right(), room.right(), at.right() + line - need.place.room.width(), moveRight))
        return;
      need = measure(control);
    }
    // At this width the text takes the height it is measured to need.
    const auto moveBottom = [&](int bottom) {
      at.setBottom(bottom);
      control->setGeometry(at);
    };
    const int bottom = at.bottom() + need.needed.bottom() - need.place.room.bottom();
    if ((need.place.flags & Qt::AlignVertical_Mask) == Qt::AlignTop) {
      // Its lines stay where they are as it grows down, so that measure is
      // where it fits; a line too wide for it fits at no height.
      const bool across =
          need.needed.left() >= need.place.room.left() && need.needed.right() <= need.place.room.right();
      if (room.bottom() > at.bottom()) moveBottom(across ? std::min(bottom, room.bottom()) : room.bottom());
      if (across && bottom <= room.bottom()) return;
    } else if (moveEdgeToFit(control, at.bottom(), room.bottom(), bottom, moveBottom)) {
      return;
    }
  }
  // The text does not fit yet.
  QFont font = control->font();
  while (font.pointSizeF() > 6) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    control->setFont(font);
    if (textFits(control)) return;
  }
}

void setBoxColour(QWidget* box, const QColor& colour) {
  QPalette pal = box->palette();
  pal.setColor(QPalette::Base, colour);
  box->setPalette(pal);
}

void paintBackground(QWidget* widget, const QColor& colour) {
  QPalette pal = widget->palette();
  pal.setColor(QPalette::Window, colour);
  widget->setPalette(pal);
  widget->setAutoFillBackground(true);
}

}  // namespace ovaro
