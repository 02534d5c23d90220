// What a screen reader is told of the window's own kinds of control, where
// Qt's default would mislead: a level slider announces the level the window
// shows (the bar underneath runs the other way), and the status line is a
// status bar, announced as such when its text changes.
#pragma once

namespace ovaro {

// Makes Qt use these descriptions; calling it again changes nothing.
void installAccessibleInterfaces();

}  // namespace ovaro
