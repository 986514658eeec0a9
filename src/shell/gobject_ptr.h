/*
 * Ties GLib's manual memory rules to C++ scopes: a GObject reference, a GLib string and a GError
 * are each released when their holder is destroyed. Copying a GObjectPtr adds a reference, moving
 * one leaves the source empty, and the other two holders cannot be copied. What `get()` returns is
 * borrowed and must not be released by the caller.
 */
#pragma once

#include <glib-object.h>

#include <utility>

namespace vessaro::shell {

// Owns one reference to a GObject. Adopting takes over a reference the caller already owns
// (the "transfer full" results of GLib constructors); `retain` adds one.
template <typename T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
    static GObjectPtr retain(T* object) {
        if (object) {
            g_object_ref(object);
        }
        return GObjectPtr(object);
    }
    GObjectPtr(const GObjectPtr& other) : m_object(other.m_object) {
        if (m_object) {
            g_object_ref(m_object);
        }
    }
    GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    // Taking `other` by value serves both copy and move assignment: after the swap, the
    // parameter's destructor releases the old reference. Self-assignment works too, because the
    // copy holds its own reference meanwhile.
    GObjectPtr& operator=(GObjectPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GObjectPtr() {
        if (m_object) {
            g_object_unref(m_object);
        }
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    explicit GObjectPtr(T* object) : m_object(object) {}
    T* m_object = nullptr;
};

// Owns a string allocated by GLib.
class GCharPtr {
public:
    explicit GCharPtr(char* text = nullptr) : m_text(text) {}
    GCharPtr(const GCharPtr&) = delete;
    GCharPtr& operator=(const GCharPtr&) = delete;
    ~GCharPtr() { g_free(m_text); }
    const char* get() const { return m_text; }
    explicit operator bool() const { return m_text != nullptr; }

private:
    char* m_text;
};

// Owns a GError, filled through `out()`.
class GErrorPtr {
public:
    GErrorPtr() = default;
    GErrorPtr(const GErrorPtr&) = delete;
    GErrorPtr& operator=(const GErrorPtr&) = delete;
    ~GErrorPtr() {
        if (m_error) {
            g_error_free(m_error);
        }
    }
    // GLib expects the error slot to be null when a call begins, so use a fresh GErrorPtr for each
    // call that can fail.
    GError** out() { return &m_error; }
    GError* get() const { return m_error; }
    explicit operator bool() const { return m_error != nullptr; }
    const char* message() const { return m_error ? m_error->message : ""; }

private:
    GError* m_error = nullptr;
};

}  // namespace vessaro::shell
