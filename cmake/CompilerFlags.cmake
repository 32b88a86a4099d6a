# Flags every target of the project shares, carried by one interface target.
add_library(corvane_flags INTERFACE)
target_compile_options(corvane_flags INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# GCC 12 reports std::optional<QString> moves as maybe-uninitialized; the warning is a known false positive.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(corvane_flags INTERFACE -Wno-maybe-uninitialized)
endif()
target_compile_definitions(corvane_flags INTERFACE
    QT_NO_KEYWORDS
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_TO_ASCII
    QT_STRICT_ITERATORS
    QT_NO_FOREACH)
if(CORVANE_SANITIZE)
    target_compile_options(corvane_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(corvane_flags INTERFACE -fsanitize=address,undefined)
endif()
# QCoro's awaitables need coroutine support switched on explicitly with GCC 12.
target_compile_options(corvane_flags INTERFACE -fcoroutines)
# GNU ld spends seconds resolving Qt's symbols for every test program; lld links the same
# program in a fraction of that, which adds up over dozens of test executables.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" CORVANE_HAVE_LLD)
if(CORVANE_HAVE_LLD)
    target_link_options(corvane_flags INTERFACE -fuse-ld=lld)
endif()
