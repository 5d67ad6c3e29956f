#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Test classes of one folder are collected into one executable. Each test file
// registers its class with KD_TEST(ClassName); the shared main runs them all.
namespace kdtest {

using Factory = std::function<std::unique_ptr<QObject>()>;

int Register(const char* name, Factory factory);

}  // namespace kdtest

#define KD_TEST(Class)                   \
  static const int kdRegistered##Class = \
      ::kdtest::Register(#Class, [] { return std::unique_ptr<QObject>(std::make_unique<Class>()); });
