/*
 * Decodes octal escapes in one left-to-right pass, so decoded bytes are never decoded again.
 */
#include "mount_table.h"

namespace ovaro {

QByteArray unescapeMountField(const QByteArray& field) {
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      bool ok = false;
      const int code = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        out += static_cast<char>(code);
        // With the loop's own ++i, \040 consumes four bytes and yields one.
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

}  // namespace ovaro
