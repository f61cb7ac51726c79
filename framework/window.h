#pragma once
#include <string>

namespace fw {

// A top-level window with its web view. Requests report nothing back: the
// callers of this framework ignore their outcome.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void unminimize() = 0;
  virtual void set_focus() = 0;
  virtual bool is_visible() const = 0;
  // Evaluates `script` in the page currently shown; the result is dropped.
  virtual void eval(const std::string& script) = 0;
  virtual std::string url() const = 0;
  // Whether the window gave up on its page (it kept being lost) and shows its message
  // instead: nothing reaches a page there any more.
  virtual bool page_lost() const { return false; }
};

enum class PageLoad { Started, Finished };

class WindowEvent {
 public:
  enum class Kind { CloseRequested, Focused, Unfocused, Resized, Other };
  explicit WindowEvent(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  void prevent_close() { prevented_ = true; }
  bool close_prevented() const { return prevented_; }

 private:
  Kind kind_;
  bool prevented_ = false;
};

}  // namespace fw
