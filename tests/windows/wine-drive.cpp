// Gives a drive letter to a Linux folder, or takes it back, through Wine's
// mount manager, as Wine's own configuration does when a drive is added:
// the drive list, the drive's type (floppy, which makes Wine read the
// volume's serial from a .windows-serial file at its root) and its serial
// change at once in every program of the Wine session, which a link made
// in the prefix's dosdevices folder does not do until Wine starts again.
//   ovaro-wine-drive.exe LETTER FOLDER   gives LETTER: to FOLDER (a Linux path)
//   ovaro-wine-drive.exe LETTER          takes LETTER: back
//   ovaro-wine-drive.exe --arrived LETTER
//       tells every window that a volume arrived at LETTER: (WM_DEVICECHANGE),
//       as Wine does for the disks that the desktop mounts, not for these
// A test tool for Wine only: Windows has no such request.
#include <windows.h>

// After windows.h, which they need.
#include <dbt.h>
#include <winioctl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Wine's request and its data (Wine's include/ddk/mountmgr.h).
constexpr DWORD kDefineUnixDrive = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
struct UnixDrive {
  ULONG size;
  ULONG type;  // a DRIVE_* type; DRIVE_NO_ROOT_DIR takes the letter back
  ULONG fsType;
  DWORD serial;
  ULONGLONG unixDevice;
  WCHAR letter;
  USHORT mountPointOffset;  // the Linux folder, in bytes from the start, ending with a 0
  USHORT deviceOffset;
  USHORT labelOffset;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--arrived") == 0 && std::strlen(argv[2]) == 1) {
    const char letter = static_cast<char>(argv[2][0] & ~0x20);
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = DWORD(1) << (letter - 'A');
    volume.dbcv_flags = DBTF_MEDIA;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume),
                        SMTO_ABORTIFHUNG, 5000, &result);
    return 0;
  }
  if (argc < 2 || argc > 3 || std::strlen(argv[1]) != 1) {
    std::fprintf(stderr, "usage: ovaro-wine-drive LETTER [LINUX_FOLDER]\n");
    return 2;
  }
  const char* folder = argc == 3 ? argv[2] : nullptr;
  std::vector<char> request(sizeof(UnixDrive) + (folder ? std::strlen(folder) + 1 : 0), 0);
  auto* drive = reinterpret_cast<UnixDrive*>(request.data());
  drive->size = static_cast<ULONG>(request.size());
  drive->letter = static_cast<WCHAR>(argv[1][0]);
  // A removable disk: Wine records a drive of that type as a floppy.
  drive->type = folder ? DRIVE_REMOVABLE : DRIVE_NO_ROOT_DIR;
  if (folder) {
    drive->mountPointOffset = sizeof(UnixDrive);
    std::strcpy(request.data() + sizeof(UnixDrive), folder);
  }
  HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "ovaro-wine-drive: no mount manager (error %lu): not Wine?\n", GetLastError());
    return 1;
  }
  DWORD returned = 0;
  const BOOL ok = DeviceIoControl(manager, kDefineUnixDrive, request.data(), static_cast<DWORD>(request.size()),
                                  nullptr, 0, &returned, nullptr);
  const DWORD err = GetLastError();
  CloseHandle(manager);
  if (!ok) {
    std::fprintf(stderr, "ovaro-wine-drive: the mount manager refused (error %lu)\n", err);
    return 1;
  }
  // The mount manager reads the new volume's serial a moment later (about a
  // second); until then its files have none. Wait for it, so that what
  // follows sees the disk as any program will.
  if (!folder) return 0;
  const wchar_t root[4] = {drive->letter, L':', L'\\', 0};
  for (int i = 0; i < 100; ++i) {
    HANDLE h = CreateFileW(root, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info) && info.dwVolumeSerialNumber;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (known) return 0;
    Sleep(50);
  }
  std::fprintf(stderr, "ovaro-wine-drive: %lc: has no serial after 5 s\n", drive->letter);
  return 1;
}
