#pragma once
// Owning handles for GLib's C resources: GObjects, boxed and reference-counted GLib types, memory
// from g_malloc, and GError out-parameters. Every toolkit call that hands us a reference or a
// buffer puts it into one of these at once, so no return path forgets (or repeats) the release.
//
// All handles are move-only: one owner holds one reference. To share a GObject, take a further
// reference explicitly (`GObjectPtr<T>::ref(p)`), never by copying a handle.
//
//   auto view = zq_webview::adopt(WEBKIT_WEB_VIEW(webkit_web_view_new()));  // we own it
//   zq_webview::GErrorPtr error;
//   if (!g_file_get_contents(path, zq_webview::out(contents), nullptr, zq_webview::out(error)))
//       log(error->message);
//
// Ownership follows the toolkit's documentation: "transfer full" results are adopted, "transfer
// none" results are borrowed (or ref'ed when kept). A floating reference (GtkWidget, GVariant
// built by g_variant_new) is sunk with `adopt_floating` if we keep it ourselves.

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <string>

namespace zq_webview {

// Calls `Release` on a non-null pointer; the deleter of every handle below.
template <auto Release>
struct CallRelease {
    template <class T>
    void operator()(T* p) const noexcept {
        if (p) Release(p);
    }
};

// A C resource released by `Release` (webkit_user_script_unref, g_key_file_unref, …).
template <class T, auto Release>
using UniqueC = std::unique_ptr<T, CallRelease<Release>>;

using GCharPtr = UniqueC<char, g_free>;
using GStrvPtr = UniqueC<char*, g_strfreev>;
using GErrorPtr = UniqueC<GError, g_error_free>;
using GBytesPtr = UniqueC<GBytes, g_bytes_unref>;
using GVariantPtr = UniqueC<GVariant, g_variant_unref>;

// One reference to a GObject (or anything derived from it).
template <class T>
class GObjectPtr {
  public:
    using pointer = T*;
    GObjectPtr() noexcept = default;
    GObjectPtr(std::nullptr_t) noexcept {}
    // Takes over a reference the caller owns ("transfer full").
    static GObjectPtr adopt(T* owned) noexcept { return GObjectPtr(owned); }
    // Takes a new reference to an object someone else owns ("transfer none").
    static GObjectPtr ref(T* borrowed) noexcept {
        if (borrowed) g_object_ref(borrowed);
        return GObjectPtr(borrowed);
    }
    // Sinks a floating reference (or adds one to an already sunk object) and owns it.
    static GObjectPtr adopt_floating(T* object) noexcept {
        if (object) g_object_ref_sink(object);
        return GObjectPtr(object);
    }

    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    GObjectPtr(GObjectPtr&& other) noexcept : p_(other.release()) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~GObjectPtr() { reset(); }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    // Gives up ownership without releasing: the caller now owns the reference.
    [[nodiscard]] T* release() noexcept {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    void reset(T* owned = nullptr) noexcept {
        T* old = p_;
        p_ = owned;
        if (old) g_object_unref(old);
    }

  private:
    explicit GObjectPtr(T* p) noexcept : p_(p) {}
    T* p_ = nullptr;
};

template <class T>
GObjectPtr<T> adopt(T* owned) noexcept {
    return GObjectPtr<T>::adopt(owned);
}

// Fills an owning handle through a C out-parameter (`T**`): the handle takes whatever the call
// stored once the full expression ends. The handle is emptied first.
template <class Handle>
class OutParam {
  public:
    using pointer = typename Handle::pointer;
    explicit OutParam(Handle& owner) noexcept : owner_(owner) { owner_.reset(); }
    ~OutParam() { owner_.reset(raw_); }
    OutParam(const OutParam&) = delete;
    OutParam& operator=(const OutParam&) = delete;
    operator pointer*() noexcept { return &raw_; }

  private:
    Handle& owner_;
    pointer raw_ = nullptr;
};

template <class T, class D>
OutParam<std::unique_ptr<T, D>> out(std::unique_ptr<T, D>& owner) noexcept {
    return OutParam<std::unique_ptr<T, D>>(owner);
}

template <class T>
OutParam<GObjectPtr<T>> out(GObjectPtr<T>& owner) noexcept {
    return OutParam<GObjectPtr<T>>(owner);
}

// The message of an error out-parameter, or `fallback` when the call set none.
inline std::string error_text(const GErrorPtr& error, const char* fallback) {
    return error && error->message ? std::string(error->message) : std::string(fallback);
}

}  // namespace zq_webview
