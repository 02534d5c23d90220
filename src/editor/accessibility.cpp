#include "accessibility.h"

#include "settings_window.h"

#include "controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>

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

// --- Buttons heard inside a group of their own ----------------------------------
// A member button names its group, the group its role, name and container,
// and the container says that it holds groups: all as properties, so that
// they go with the objects.
constexpr char kGroupOfMember[] = "ovaroAccessibleGroup";
constexpr char kGroupRole[] = "ovaroAccessibleGroupRole";
constexpr char kGroupName[] = "ovaroAccessibleGroupName";
constexpr char kGroupContainer[] = "ovaroAccessibleGroupContainer";
constexpr char kHoldsGroups[] = "ovaroHoldsAccessibleGroups";

// One of those properties, or none. Qt asks for the interface of every
// widget that changes while the window is built (200 of them), and
// QObject::property looks through all of a class's own properties before the
// dynamic ones: most objects have no dynamic property at all.
QVariant mark(const QObject* object, const char* name) {
  return object->dynamicPropertyNames().contains(name) ? object->property(name) : QVariant();
}

QObject* groupOf(const QObject* member) { return mark(member, kGroupOfMember).value<QObject*>(); }

QString captionOf(const QAbstractButton* button) {
  if (!button->accessibleName().isEmpty()) return button->accessibleName();
  QString caption = button->text();
  return caption.remove(QLatin1Char('&'));
}

QList<QWidget*> childWidgets(const QWidget* container) {
  QList<QWidget*> out;
  for (QObject* child : container->children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) out << w;
  return out;
}

// What a screen reader finds in a container: its child widgets, with each
// group in the place of its first member and its other members left out.
QList<QAccessibleInterface*> accessibleChildren(const QWidget* container) {
  QList<QAccessibleInterface*> out;
  QList<QObject*> groups;
  for (QWidget* w : childWidgets(container)) {
    QObject* group = groupOf(w);
    if (group && groups.contains(group)) continue;
    if (group) groups << group;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(group ? group : w)) out << iface;
  }
  return out;
}

// A window or a frame that holds groups.
class ContainerInterface : public QAccessibleWidget {
 public:
  ContainerInterface(QWidget* container, QAccessible::Role role) : QAccessibleWidget(container, role) {}

  int childCount() const override { return int(accessibleChildren(widget()).size()); }
  QAccessibleInterface* child(int index) const override { return accessibleChildren(widget()).value(index); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return int(accessibleChildren(widget()).indexOf(const_cast<QAccessibleInterface*>(child)));
  }
};

// The group itself, which has no widget: its members are its children.
class GroupInterface : public QAccessibleObject {
 public:
  explicit GroupInterface(QObject* group) : QAccessibleObject(group) {}

  bool isValid() const override { return QAccessibleObject::isValid() && container() != nullptr; }
  QAccessible::Role role() const override { return QAccessible::Role(mark(object(), kGroupRole).toInt()); }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? mark(object(), kGroupName).toString() : QString();
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = true;  // while none of its members is seen
    for (QWidget* w : members())
      if (w->isVisible()) state.invisible = false;
    return state;
  }
  QWindow* window() const override { return container()->window()->windowHandle(); }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(container()); }
  int childCount() const override { return int(members().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> all = members();
    return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? int(members().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
  }
  QRect rect() const override {
    QRect all;
    for (QWidget* w : members()) all |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    return all;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (QWidget* w : members())
      if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(x, y))
        return QAccessible::queryAccessibleInterface(w);
    return nullptr;
  }

 private:
  QWidget* container() const { return qobject_cast<QWidget*>(mark(object(), kGroupContainer).value<QObject*>()); }
  QList<QWidget*> members() const {
    QList<QWidget*> out;
    for (QWidget* w : childWidgets(container()))
      if (groupOf(w) == object()) out << w;
    return out;
  }
};

// A member button: its parent is its group.
class MemberButtonInterface : public QAccessibleWidget {
 public:
  MemberButtonInterface(QAbstractButton* button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(groupOf(widget())); }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return captionOf(button());
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (role() == QAccessible::PageTab) {
      state.selectable = true;
      state.selected = button()->isChecked();
    } else {
      state.checkable = true;
      state.checked = button()->isChecked();
    }
    return state;
  }
  // A tab is pressed, an option toggled, as Qt names them; both click the
  // button, which runs what a click of the mouse runs.
  QStringList actionNames() const override {
    QStringList names;
    if (button()->isEnabled()) names << (role() == QAccessible::PageTab ? pressAction() : toggleAction());
    return names + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action != pressAction() && action != toggleAction()) return QAccessibleWidget::doAction(action);
    if (button()->isEnabled()) button()->click();
  }

 private:
  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// See currentItemOnlyWithFocus. The current item is set aside once the
// event at hand is served: a combo box closes its list, which takes the
// focus from it, before it reads the entry chosen there; and it sets its
// closed list's current entry itself to search it for a letter typed into
// the box, and leaves it so.
class CurrentItemWithFocus : public QObject {
 public:
  explicit CurrentItemWithFocus(QAbstractItemView* view) : QObject(view), view_(view) {
    view->installEventFilter(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now) {
      const QWidget* popup = view_->window();
      if (now.isValid() && popup->windowType() == Qt::Popup && !popup->isVisible()) setAsideLater();
    });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) setAsideLater();
    if (event->type() == QEvent::FocusIn && !view_->currentIndex().isValid() && aside_.isValid())
      view_->selectionModel()->setCurrentIndex(aside_, QItemSelectionModel::NoUpdate);
    return false;
  }

 private:
  void setAsideLater() {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (view_->hasFocus() || !view_->currentIndex().isValid()) return;
          aside_ = view_->currentIndex();
          view_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        },
        Qt::QueuedConnection);
  }

  QAbstractItemView* view_;
  QPersistentModelIndex aside_;  // the current item, while the view has not the focus
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
  if (QObject* group = groupOf(object)) {
    if (auto* button = qobject_cast<QAbstractButton*>(object)) {
      const bool tabs = mark(group, kGroupRole).toInt() == QAccessible::PageTabList;
      return new MemberButtonInterface(button, tabs ? QAccessible::PageTab : QAccessible::RadioButton);
    }
  }
  if (mark(object, kGroupRole).isValid()) return new GroupInterface(object);
  if (mark(object, kHoldsGroups).toBool()) {
    auto* container = static_cast<QWidget*>(object);
    const QAccessible::Role role = qobject_cast<QGroupBox*>(container) ? QAccessible::Grouping
                                   : container->isWindow()             ? QAccessible::Window
                                                                       : QAccessible::Client;
    return new ContainerInterface(container, role);
  }
  // The window itself: Qt would take a plain widget for a panel, while a
  // screen reader looks for its frame.
  if (className == QLatin1String(SettingsWindow::staticMetaObject.className()))
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  if (className == QLatin1String(LevelScrollBar::staticMetaObject.className()))
    return new LevelSliderInterface(static_cast<LevelScrollBar*>(object));
  if (className == QLatin1String(StatusLine::staticMetaObject.className()))
    return new StatusLineInterface(static_cast<StatusLine*>(object));
  return nullptr;
}

}  // namespace

void installAccessibleInterfaces() { QAccessible::installFactory(interfaceFor); }

void currentItemOnlyWithFocus(QAbstractItemView* view) { new CurrentItemWithFocus(view); }

void presentAsGroup(QObject* group, const QList<QAbstractButton*>& members, QAccessible::Role role,
                    const QString& name) {
  Q_ASSERT(!members.isEmpty());
  QWidget* container = members.first()->parentWidget();
  group->setProperty(kGroupRole, int(role));
  group->setProperty(kGroupName, name);
  group->setProperty(kGroupContainer, QVariant::fromValue<QObject*>(container));
  container->setProperty(kHoldsGroups, true);
  // While a screen reader listens, Qt makes each widget's interface as soon
  // as the widget says something (a button its caption, in its constructor),
  // and keeps it: those made before the properties were set go, and the
  // next query makes them anew.
  auto renew = [](QObject* object) {
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object);
    if (made && !dynamic_cast<ContainerInterface*>(made) && !dynamic_cast<MemberButtonInterface*>(made))
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  };
  renew(container);
  for (QAbstractButton* button : members) {
    Q_ASSERT(button->parentWidget() == container);
    button->setProperty(kGroupOfMember, QVariant::fromValue<QObject*>(group));
    renew(button);
    if (role != QAccessible::PageTabList) continue;
    // The tab shown is the one selected: say so when it changes.
    QObject::connect(button, &QAbstractButton::toggled, button, [button] {
      QAccessible::State changed;
      changed.selected = true;
      QAccessibleStateChangeEvent event(button, changed);
      QAccessible::updateAccessibility(&event);
    });
  }
}

}  // namespace ovaro
