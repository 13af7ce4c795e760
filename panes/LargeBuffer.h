// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

// Asks the kernel to back a large buffer that is about to be filled with huge pages. Filling a
// text of many megabytes otherwise costs one page fault for every 4 KB, which on some machines
// takes longer than converting the text. Call it after allocating and before writing; small
// buffers and kernels without transparent huge pages are left alone.
inline void AdviseLargeBuffer(const void *data, std::size_t bytes)
{
    constexpr std::size_t Threshold = std::size_t(4) << 20;
    constexpr std::uintptr_t PageMask = 4095;
    if (bytes < Threshold)
        return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + PageMask) & ~PageMask;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~PageMask;
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}
