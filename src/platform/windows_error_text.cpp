/*
 * Turns a Win32 error code into the words shown to the user. A switch gathers codes that mean the
 * same to a user under one text of the program; a code it does not list gets the system's own
 * message, and one the system has no message for gets a text built from the number. The file
 * operations pass their codes through here by way of failure(), so codes they return themselves,
 * such as ERROR_DISK_FULL for a write of 0 bytes, are worded like the system's.
 */
#include "windows_error_text.h"

#include "messages.h"

#include <windows.h>

namespace ovaro {

namespace {
// Codes of file operations that MinGW's winerror.h does not name.
constexpr unsigned long kVirusInfected = 225;       // ERROR_VIRUS_INFECTED
// Names without the ERROR_ prefix stay clear of the macros of a winerror.h that does define these
// codes.
constexpr unsigned long kVirusDeleted = 226;        // ERROR_VIRUS_DELETED
constexpr unsigned long kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED
}  // namespace

QString windowsErrorText(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return text::kNoSuchFile;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANT_ACCESS_FILE: return text::kAccessDenied;
    case ERROR_WRITE_PROTECT: return text::kReadOnlyMedium;
    case ERROR_FILE_READ_ONLY: return text::kFileReadOnly;
    // Also reached when WriteFile succeeds but takes 0 bytes: the write loops then return
    // ERROR_DISK_FULL themselves.
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded: return text::kMediumFull;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_DISK_OPERATION_FAILED: return text::kInputOutputError;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_DEVICE_REMOVED:
    case ERROR_MEDIA_CHANGED:
    case ERROR_WRONG_DISK:
    case ERROR_FILE_INVALID: return text::kDeviceGone;
    case ERROR_UNRECOGNIZED_VOLUME:
    case ERROR_UNRECOGNIZED_MEDIA:
    case ERROR_NOT_DOS_DISK: return text::kWrongMediumType;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return text::kHeldByAnotherProgram;
    // openRegularFollowingLinks returns this code itself for a folder, whose failed open would
    // otherwise give another code.
    case ERROR_DIRECTORY: return text::kIsFolder;
    case ERROR_FILENAME_EXCED_RANGE: return text::kNameTooLong;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return text::kInvalidName;
    case ERROR_CANT_RESOLVE_FILENAME: return text::kSymbolicLinks;
    case ERROR_TOO_MANY_OPEN_FILES: return text::kTooManyOpenFiles;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NONPAGED_SYSTEM_RESOURCES:
    case ERROR_PAGED_SYSTEM_RESOURCES:
    case ERROR_WORKING_SET_QUOTA:
    case ERROR_COMMITMENT_LIMIT: return text::kOutOfMemory;
    case ERROR_FILE_TOO_LARGE: return text::kFileTooBig;
    case ERROR_BUSY:
    case ERROR_DRIVE_LOCKED: return text::kBusy;
    case ERROR_DELETE_PENDING: return text::kBeingDeleted;
    case ERROR_OPERATION_ABORTED: return text::kCancelled;
    // writeNewFile gives ERROR_FILE_EXISTS too, after 100 random names were all taken.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return text::kAlreadyExists;
    case ERROR_DIR_NOT_EMPTY: return text::kFolderNotEmpty;
    case ERROR_NOT_SAME_DEVICE: return text::kOtherVolume;
    case ERROR_INVALID_PARAMETER: return text::kInvalidOperation;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED: return text::kNotSupported;
    case ERROR_INVALID_HANDLE: return text::kNotOpen;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return text::kReaderGone;
    case ERROR_LOCK_FAILED:
    case ERROR_NOT_LOCKED: return text::kNotLocked;
    case ERROR_FILE_CORRUPT:
    case ERROR_DISK_CORRUPT: return text::kDamaged;
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_BAD_NET_RESP:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_SEM_TIMEOUT: return text::kNetworkVolumeGone;
    case kVirusInfected:
    case kVirusDeleted: return text::kBlockedByAntivirus;
    default: break;
  }
  // Anything else in the words of the system, in the user's language.
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence the
  // cast of a pointer to a pointer. IGNORE_INSERTS leaves marks such as %1 as they are, since no
  // arguments are passed for them.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // System messages end in a line break, so trimming must come before the test for a full stop:
  // "Access is denied.\r\n" becomes "Access is denied". The text is copied here, before LocalFree
  // releases it.
  QString said = n ? QString::fromWCharArray(buffer, static_cast<qsizetype>(n)).trimmed() : QString();
  if (buffer) LocalFree(buffer);
  if (said.endsWith(QLatin1Char('.'))) said.chop(1);
  // Empty when FormatMessageW failed or gave only white space.
  return said.isEmpty() ? text::systemError(code) : said;
}

}  // namespace ovaro
