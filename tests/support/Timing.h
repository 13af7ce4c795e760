// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Time bounds of checks that something happens "at once" (a job that does not wait for another,
// a program that ends promptly). ThreadSanitizer slows a program unevenly, five to fifteen times,
// so there a bound is ten times as long: it still catches a wait for a timeout or a hang, and the
// order checks beside it still hold the meaning.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define LEXORANT_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LEXORANT_UNDER_TSAN 1
#endif
#endif

constexpr long long TimingBoundMs(long long ms)
{
#ifdef LEXORANT_UNDER_TSAN
    return ms * 10;
#else
    return ms;
#endif
}
