// The Linux mount table's own spelling (/proc/self/mountinfo, /proc/mounts).
#pragma once

#include <QByteArray>

namespace ovaro {

// A field of the mount table as the kernel writes it: blanks, tabs, new
// lines and backslashes in octal (a blank is \040), decoded to its bytes.
QByteArray unescapeMountField(const QByteArray& field);

}  // namespace ovaro
