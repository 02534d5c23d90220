#include "controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace ovaro {

OptionArray::OptionArray(const QString& name, QObject* parent) : QObject(parent) {
  setObjectName(name);
  group_.setExclusive(true);
  connect(&group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (!checked) return;
    // Tab enters the group at its selected button; the arrows move from there.
    // A disabled button takes no focus (nor says that it could).
    for (QRadioButton* b : buttons_)
      b->setFocusPolicy(!b->isEnabled() ? Qt::NoFocus : b == buttons_.at(id) ? Qt::StrongFocus : Qt::ClickFocus);
    emit chosen(id);
  });
}

void OptionArray::add(QRadioButton* button) {
  const int index = int(buttons_.size());
  button->setObjectName(objectName() + QLatin1Char('_') + QString::number(index));
  group_.addButton(button, index);
  buttons_.append(button);
}

LevelScrollBar::LevelScrollBar(int bottom, int top, QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setRange(-top, -bottom);
  setSingleStep(1);
  setPageStep(1);
  setTracking(false);               // nothing runs while the thumb is dragged, only on release
  setFocusPolicy(Qt::StrongFocus);  // reachable with Tab, moved with the arrows
  connect(this, &QScrollBar::valueChanged, this, [this](int value) { emit levelChanged(-value); });
}

void LevelScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (!hasFocus()) return;
  // The style draws no focus on a scroll bar: show the keyboard where it is.
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void WrappingButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 2, -2, -2);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text());
}

void PathLabel::setPath(const QString& path) {
  path_ = path;
  setToolTip(path);
  refresh();
}

void PathLabel::setWidthLimits(int minimum, int maximum) {
  minimumWidth_ = minimum;
  maximumWidth_ = maximum;
  refresh();
}

void PathLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  showElided();
}

void PathLabel::showElided() {
  const QString shown = fontMetrics().elidedText(path_, Qt::ElideMiddle, contentsRect().width() - 4);
  if (shown != text()) setText(shown);
}

void PathLabel::refresh() {
  const int frame = width() - contentsRect().width();
  const int wanted = fontMetrics().horizontalAdvance(path_) + frame + 8;
  const int width = qBound(minimumWidth_, wanted, qMax(minimumWidth_, maximumWidth_));
  resize(width, height());
  showElided();
}

void FrequencyBox::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (isEnabled()) return;
  QPainter painter(this);
  QColor veil = palette().color(QPalette::Disabled, QPalette::Mid);
  veil.setAlpha(150);
  painter.fillRect(rect().adjusted(1, 1, -1, -1), veil);
}

namespace {

class FocusWhenEnabled : public QObject {
 public:
  explicit FocusWhenEnabled(QWidget* control) : QObject(control), policy_(control->focusPolicy()) { apply(control); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) apply(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  void apply(QWidget* control) const { control->setFocusPolicy(control->isEnabled() ? policy_ : Qt::NoFocus); }
  Qt::FocusPolicy policy_;
};

}  // namespace

void takeFocusOnlyWhenEnabled(QWidget* control) { control->installEventFilter(new FocusWhenEnabled(control)); }

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
  QLabel::mouseReleaseEvent(event);
}

}  // namespace ovaro
