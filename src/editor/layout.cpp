#include "layout.h"

#include <QApplication>
#include <QRadioButton>

namespace ovaro {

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
  paintBackground(label, QApplication::palette().color(QPalette::Button));
  return label;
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
