// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>

// An object made the first time it is used, by the factory it was given, and kept from then on.
// Reads like a plain pointer to it. For parts that are costly to make and not needed at start-up
// (file, font and print dialogs). The object belongs to whatever the factory gives it to.
template <typename T>
class Deferred
{
public:
    void setFactory(std::function<T *()> make) { m_make = std::move(make); }

    T *get()
    {
        if (!m_object && m_make)
            m_object = m_make();
        return m_object;
    }
    operator T *() { return get(); }
    T *operator->() { return get(); }

    // The object if it has been made, else null; makes nothing.
    T *ifMade() const { return m_object; }

private:
    std::function<T *()> m_make;
    T *m_object = nullptr;
};
