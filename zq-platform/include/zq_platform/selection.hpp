#pragma once
// The desktop's text selections: reading the text the clipboard holds, and offering a text as the
// primary selection, the one that terminals such as xterm paste with Shift+Insert.

#include <memory>
#include <optional>
#include <string>
#include <zq/result.hpp>

namespace zq_platform {

class TextSelections {
  public:
    virtual ~TextSelections() = default;
    // The text the clipboard holds now, in UTF-8. None when nobody owns the clipboard or its owner
    // offers no text (an image, say); an error text when the owner does not answer in time.
    virtual zq::Result<std::optional<std::string>, std::string> clipboard_text() = 0;
    // Takes the primary selection and serves `text` from it until another client takes it; the
    // selection held before is not given back. An error text when it could not be taken.
    virtual zq::Status<std::string> offer_primary(std::string text) = 0;
};

// Over two X display connections of its own: one read from the caller's thread, one served by a
// thread of the object's own. Error text when there is no X display.
zq::Result<std::unique_ptr<TextSelections>, std::string> open_x11_text_selections(
    const char* display_name = nullptr);

}  // namespace zq_platform
