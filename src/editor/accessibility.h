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
class QObject;

namespace ovaro {

// Makes Qt use these descriptions; calling it again changes nothing.
void installAccessibleInterfaces();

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
