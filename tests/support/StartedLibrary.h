// A test fixture that starts the support library over a settings file of its
// own in a temporary folder, and ends it after the test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "support/Startup.h"
#include "tests/TempFolder.h"

class StartedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QUARNEL_REGISTRY", RegistryFileName().c_str(), 1);
    Start();
  }
  void TearDown() override {
    End();
    ::unsetenv("QUARNEL_REGISTRY");
  }

  void Start() { library_.emplace(); }
  void End() { library_.reset(); }
  std::string RegistryFileName() const { return folder_ / "registry.reg"; }

  TempFolder folder_;
  std::optional<TSupportLibrary> library_;
};
