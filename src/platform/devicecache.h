#pragma once
// What the system keeps in memory of a disk's device, let go of, so that a file read next comes
// from the disk itself.
#include <QString>

namespace platform {

// Whether the file `path` is on a disk whose driver runs as a program of its own (FUSE): every
// byte of a file read there, its cache let go of, is asked of that driver.
bool onDriverOfItsOwn(const QString& path);

// For a file on a disk whose driver runs as a program of its own over the disk's device (FUSE:
// some exFAT, NTFS and FAT drivers): that driver reads and writes the device through the system's
// memory of the device, which outlives the file's own cache, so that a file read back can come
// from that memory and never reach the disk. This writes that memory through to the device and
// lets go of it. True when done; false where there is nothing of the kind (the kernel's own
// drivers, whose files a direct read reaches) or it cannot be done: the driver names no device
// (it works over an image file), or this process may not open the device to read (only the
// administrator and the device's group, `disk`, may).
bool letGoOfDeviceCache(const QString& path);

}  // namespace platform
