/*
 * A window that records show, hide, unminimize and focus requests in calls and evaluated scripts
 * in scripts, so tests can compare them in order.
 */
#pragma once
// A window that only records what it was asked to do.
#include <string>
#include <vector>

#include "framework/window.h"

namespace op::testing {

class FakeWindow : public fw::Window {
 public:
  const std::string& label() const override { return label_; }
  void show() override { calls.push_back("show"); }
  void hide() override { calls.push_back("hide"); }
  void unminimize() override { calls.push_back("unminimize"); }
  void set_focus() override { calls.push_back("focus"); }
  // Always reports itself visible with a fixed local URL.
  bool is_visible() const override { return true; }
  void eval(const std::string& script) override { scripts.push_back(script); }
  std::string url() const override { return "http://localhost/index.html"; }

  std::vector<std::string> calls;
  std::vector<std::string> scripts;

 private:
  // Labelled "main", like the window the shell looks up.
  std::string label_ = "main";
};

}  // namespace op::testing
