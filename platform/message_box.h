#pragma once
// Modal error boxes, for the few messages a person at the screen must see.

namespace platform {

class Window;

// True when a box would reach a person: a display is there and the program is not running
// under CI (the CI variable set).
bool messageBoxesAllowed();

// Shows `text` in a modal box titled `title` with one OK button, over `parent` when given.
// False when no box could be shown (the caller has already written the text elsewhere).
bool showErrorBox(const char* title, const char* text, const Window* parent);

} // namespace platform
