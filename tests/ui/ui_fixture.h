// Every case starts from a fresh application: no windows, timers, requests, script or failures.
#pragma once

#include <gtest/gtest.h>

#include "ui/application.h"
#include "ui/scripted_input.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app().reset();
    app().setReaperTimeout(5);
  }
  void TearDown() override {
    EXPECT_TRUE(app().waitForWorkers(5));
    app().reset();
  }
  static ui::Application& app() { return ui::Application::shared(); }
  static ui::ScriptedInput& script() { return app().script(); }
  static std::string failureText() {
    std::string s;
    for (auto& f : app().failures()) s += f + "\n";
    return s;
  }
};

// A responder that records the actions it performs.
class Recorder : public ui::Responder {
 public:
  std::vector<std::string> log;
  void answer(const std::string& selector) {
    registerAction(selector, [this, selector](cf::Object*) { log.push_back(selector); });
  }
};
