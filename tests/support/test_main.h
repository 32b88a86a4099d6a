#pragma once

#include "support/test_metatypes.h"

#include <QTest>

// The tests of a layer are linked into one program. Each test file registers its class under the
// file's name; the program runs the one named by its first argument, so CTest still gives every
// test a process of its own.
namespace corvane::test {

using TestRun = int (*)(int argc, char **argv);

bool registerTest(const char *sourceFile, TestRun run);

} // namespace corvane::test

#define CORVANE_TEST_JOIN_(a, b) a##b
#define CORVANE_TEST_JOIN(a, b) CORVANE_TEST_JOIN_(a, b)

// Stands where QTEST_MAIN would: registers TestObject for the program's main.
#define CORVANE_TEST_MAIN(TestObject)                                                              \
    [[maybe_unused]] static const bool CORVANE_TEST_JOIN(corvaneTestRegistered, __COUNTER__)       \
        = ::corvane::test::registerTest(__FILE__, [](int argc, char **argv) {                      \
              TestObject test;                                                                     \
              return QTest::qExec(&test, argc, argv);                                              \
          });
