#pragma once
// Memory made ready before it is filled.
#include <cstddef>

namespace platform {

// Makes the pages of [at, at + size) in one call to the system, where it can (Linux 5.14 and
// later): memory written for the first time otherwise stops at the first touch of each of its
// pages, dear on a virtual machine (several ms for a window's pixels). Where the system cannot,
// nothing changes: the pages are made as they are first touched.
void makePages(void* at, std::size_t size);

}  // namespace platform
