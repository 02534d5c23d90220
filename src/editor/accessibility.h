// What a screen reader is told of the window's own kinds of control, where
// Qt's default would mislead: a level slider announces the level the window
// shows (the bar underneath runs the other way), the status line is a
// status bar, announced as such when its text changes, and buttons that
// stand loose on their page or window are heard inside a group of their own.
#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

class QAbstractButton;
class QAbstractItemView;
class QObject;

namespace ovaro {

// Makes Qt use these descriptions; calling it again changes nothing.
void installAccessibleInterfaces();

// Qt reports the current item of a list as having the focus whether the
// list has it or not, and a combo box's closed list keeps the entry last
// chosen there as its current item: a screen reader would find two objects
// with the focus. The view's current item is set aside while the view has
// not the focus (and put back when it takes it again); a closed pop-up's
// list, which the combo box sets on its own, has none.
void currentItemOnlyWithFocus(QAbstractItemView* view);

// The buttons stand on one container (a window or a frame) beside other
// controls, with no frame of their own: a screen reader hears them inside a
// group of this role and name, represented by the object group, which takes
// their place among the container's children.
// - QAccessible::PageTabList: the buttons are its page tabs, the checked one
//   selected; a tab's action clicks its button.
// - QAccessible::Grouping: option buttons, heard as radio buttons.
// Call it before anything asks for the buttons' accessible interfaces.
void presentAsGroup(QObject* group, const QList<QAbstractButton*>& members, QAccessible::Role role,
                    const QString& name);

}  // namespace ovaro
