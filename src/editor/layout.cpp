#include "layout.h"

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>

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

bool textFits(QWidget* w) {
  const TextPlace place = textPlace(w);
  return place.text.isEmpty() ||
         place.room.contains(w->fontMetrics().boundingRect(place.room, place.flags, place.text));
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
  if (textFits(control)) return;
  if (qobject_cast<QLabel*>(control) && !room.isEmpty()) {
    QRect at = control->geometry();
    while (!textFits(control) && at.right() < room.right()) {
      at.setRight(at.right() + 1);
      control->setGeometry(at);
    }
    while (!textFits(control) && at.bottom() < room.bottom()) {
      at.setBottom(at.bottom() + 1);
      control->setGeometry(at);
    }
  }
  QFont font = control->font();
  while (!textFits(control) && font.pointSizeF() > 6) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    control->setFont(font);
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
