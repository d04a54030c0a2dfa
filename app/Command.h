// The edge of every command. Menu items, buttons and shortcuts are
// connected through Command, so that an error a command raises stops there
// and goes to the application object's message box: it never unwinds
// through Qt's own frames, whose clean-up the Qt libraries (built without
// exception tables) would skip.
#pragma once

#include <functional>

// Runs Body; an error it raises is shown, after the warnings of the saves
// Body made. Returns false when Body raised.
bool RunCommand(const std::function<void()>& body);

// A question such as "may the window close?" asked at a command's edge:
// Body's answer, or false when Body raised (the error is shown).
bool RunQuestion(const std::function<bool()>& body);

// A slot that runs Body through RunCommand; Args are the signal's arguments
// Body takes (none for most commands).
template <class... Args, class Body>
auto Command(Body body) {
  return [body = std::move(body)](Args... args) { RunCommand([&] { body(args...); }); };
}
