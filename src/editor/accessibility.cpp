#include "accessibility.h"

#include "controls.h"

#include <QAccessibleWidget>

namespace ovaro {
namespace {

// A slider, whose value is the level (the negated value of the bar).
class LevelSliderInterface : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit LevelSliderInterface(LevelScrollBar* bar) : QAccessibleWidget(bar, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QString::number(bar()->level());
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return bar()->level(); }
  void setCurrentValue(const QVariant& value) override { bar()->setLevel(value.toInt()); }
  QVariant maximumValue() const override { return bar()->topLevel(); }
  QVariant minimumValue() const override { return bar()->bottomLevel(); }
  QVariant minimumStepSize() const override { return 1; }

 private:
  LevelScrollBar* bar() const { return static_cast<LevelScrollBar*>(widget()); }
};

// A status bar named by its text: QLabel::setText reports each new text as
// a change of name.
class StatusLineInterface : public QAccessibleWidget {
 public:
  explicit StatusLineInterface(StatusLine* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
  if (className == QLatin1String(LevelScrollBar::staticMetaObject.className()))
    return new LevelSliderInterface(static_cast<LevelScrollBar*>(object));
  if (className == QLatin1String(StatusLine::staticMetaObject.className()))
    return new StatusLineInterface(static_cast<StatusLine*>(object));
  return nullptr;
}

}  // namespace

void installAccessibleInterfaces() { QAccessible::installFactory(interfaceFor); }

}  // namespace ovaro
