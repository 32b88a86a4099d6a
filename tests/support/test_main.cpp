#include "test_main.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace corvane::test {
namespace {

// Filled while static objects are constructed, before main runs; a function-local static is
// built on first use, whatever order the files' initialisers run in.
std::map<std::string, TestRun> &registeredTests()
{
    static std::map<std::string, TestRun> tests;
    return tests;
}

std::string testName(const char *sourceFile)
{
    std::string name = sourceFile;
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

int listTests(const char *program)
{
    std::fprintf(stderr, "usage: %s <test> [QTest options]\ntests:\n", program);
    for (const auto &[name, run] : registeredTests())
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}

} // namespace

bool registerTest(const char *sourceFile, TestRun run)
{
    registeredTests().emplace(testName(sourceFile), run);
    return true;
}

} // namespace corvane::test

int main(int argc, char **argv)
{
    using namespace corvane::test;
    const auto &tests = registeredTests();
    // The test's name comes first; a program of one test needs none.
    auto chosen = tests.end();
    if (argc > 1)
        chosen = tests.find(argv[1]);
    if (chosen != tests.end()) {
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    } else if (tests.size() == 1 && (argc < 2 || argv[1][0] == '-')) {
        chosen = tests.begin();
    } else {
        return listTests(argv[0]);
    }
    // Tests draw off screen unless told otherwise, also when started by hand.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    return chosen->second(argc, argv);
}
